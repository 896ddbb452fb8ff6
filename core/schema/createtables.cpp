#include "core/schema/createtables.h"

#include "core/database/transaction.h"
#include "core/schema/schema.h"
#include "core/schema/seed.h"

#include <algorithm>

namespace schema {

namespace {

// Recreated by the business-data clearing, in this order.
const char *const kBusinessTables[] = {
    "jxc_importchk", "jxc_importdata", "jxc_goodslist", "jxc_jhsp",     "jxc_jhd",      "jxc_tempspxf",
    "jxc_wxfk",      "jxc_thd",        "jxc_thsp",      "jxc_log",      "jxc_lsxssp",   "jxc_lsxsd",
    "jxc_xsthsp",    "jxc_xsthd",      "jxc_dept",      "jxc_ysyfk",    "jxc_plxx",     "jxc_hjxx",
    "jxc_scrkd",     "jxc_scrksp",     "jxc_bmlyd",     "jxc_bmlysp",   "jxc_kcpd",     "jxc_kcpdsp",
    "jxc_jxchz",     "jxc_khbj",       "jxc_txm",       "jxc_tm",       "jxc_ysyfk_dj", "jxc_goodstm",
    "jxc_goodsdw",   "jxc_goodsdwtmp", "jxc_goodstmp",
};
// Recreated in addition by the full clearing.
const char *const kPartnerTables[] = {"jxc_ghsxx", "jxc_ghstype", "jxc_zone", "jxc_khxx", "jxc_khtype"};

// The seed rows of a table in as few statements as it takes: on the server each is a
// wait for its answer. The rows keep their order, and so their ids.
void insertSeedRows(const Table &t, const QString &conn)
{
    const seed::Rows &seeds = seed::rowsOf(t.name);
    if (seeds.rows.isEmpty())
        return;
    const QString head = QStringLiteral("insert into ") + t.name + QStringLiteral(" (") +
                         seeds.columns.join(QLatin1Char(',')) + QStringLiteral(") values ");
    const QString row = QLatin1Char('(') + QStringList(seeds.columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    const qsizetype per = db::rowsPerStatement(seeds.columns.size(), seeds.rows.size());
    for (qsizetype first = 0; first < seeds.rows.size(); first += per) {
        const qsizetype n = std::min(per, seeds.rows.size() - first);
        db::Params values;
        for (qsizetype i = first; i < first + n; ++i)
            values << seeds.rows[i];
        db::runSqlOn(conn, head + QStringList(n, row).join(QLatin1Char(',')), values);
    }
}

void zeroStock(const QString &conn) { db::runSqlOn(conn, QStringLiteral("update jxc_goods set g_kc=0")); }

// Drops the tables where they are there, creates them with their indexes and inserts their
// seed rows, in one transaction (a savepoint when one is open). On the server the tables'
// statements go as one anonymous block: one wait for the server, where a new database's
// tables, statement by statement, took hundreds. The server runs it statement by statement
// and fails it whole at the first error, with that error's own code (a lock held past the
// bound, a full disk), as the statement alone would have failed. (A text of several
// statements is no substitute: the driver takes the first statement's answer for the whole
// text's.) A new database is made from template0, which holds the block's language.
void recreate(const QList<const Table *> &tables, const QString &conn)
{
    Transaction tr(conn);
    QStringList statements;
    for (const Table *t : tables) {
        statements << QStringLiteral("drop table if exists ") + t->name;
        statements << createStatements(*t);
    }
    if (db::isPostgres()) {
        db::runSqlOn(conn, QStringLiteral("do $jxc$ begin ") + statements.join(QStringLiteral("; ")) +
                               QStringLiteral("; end $jxc$"));
    } else {
        for (const QString &sql : std::as_const(statements))
            db::runSqlOn(conn, sql);
    }
    for (const Table *t : tables)
        insertSeedRows(*t, conn);
    tr.commit();
}

const Table &described(const QString &table)
{
    const Table *t = findTable(table);
    if (!t)
        throw DbError(QStringLiteral("没有这个数据表：") + table);
    return *t;
}

template <size_t N>
QList<const Table *> described(const char *const (&names)[N])
{
    QList<const Table *> out;
    for (const char *name : names)
        out << &described(QString::fromLatin1(name));
    return out;
}

} // namespace

void createTable(const QString &table, const QString &conn) { recreate({&described(table)}, conn); }

void createSkin(const QString &conn) { createTable(QStringLiteral("jxc_skin"), conn); }
void createGoodsclass(const QString &conn) { createTable(QStringLiteral("jxc_goodsclass"), conn); }
void createGoods(const QString &conn) { createTable(QStringLiteral("jxc_goods"), conn); }
void createColor(const QString &conn) { createTable(QStringLiteral("jxc_color"), conn); }
void createDw(const QString &conn) { createTable(QStringLiteral("jxc_dw"), conn); }
void createGgxh(const QString &conn) { createTable(QStringLiteral("jxc_ggxh"), conn); }
void createGhsxx(const QString &conn) { createTable(QStringLiteral("jxc_ghsxx"), conn); }
void createImport(const QString &conn) { createTable(QStringLiteral("jxc_import"), conn); }
void createImportchk(const QString &conn) { createTable(QStringLiteral("jxc_importchk"), conn); }
void createImportdata(const QString &conn) { createTable(QStringLiteral("jxc_importdata"), conn); }
void createGhstype(const QString &conn) { createTable(QStringLiteral("jxc_ghstype"), conn); }
void createZone(const QString &conn) { createTable(QStringLiteral("jxc_zone"), conn); }
void createKhxx(const QString &conn) { createTable(QStringLiteral("jxc_khxx"), conn); }
void createKhtype(const QString &conn) { createTable(QStringLiteral("jxc_khtype"), conn); }
void createAdmin(const QString &conn) { createTable(QStringLiteral("jxc_admin"), conn); }
void createCompany(const QString &conn) { createTable(QStringLiteral("jxc_company"), conn); }
void createGoodslist(const QString &conn) { createTable(QStringLiteral("jxc_goodslist"), conn); }
void createJhsp(const QString &conn) { createTable(QStringLiteral("jxc_jhsp"), conn); }
void createJhd(const QString &conn) { createTable(QStringLiteral("jxc_jhd"), conn); }
void createTempspxf(const QString &conn) { createTable(QStringLiteral("jxc_tempspxf"), conn); }
void createWxfk(const QString &conn) { createTable(QStringLiteral("jxc_wxfk"), conn); }
void createThd(const QString &conn) { createTable(QStringLiteral("jxc_thd"), conn); }
void createThsp(const QString &conn) { createTable(QStringLiteral("jxc_thsp"), conn); }
void createLog(const QString &conn) { createTable(QStringLiteral("jxc_log"), conn); }
void createLsxssp(const QString &conn) { createTable(QStringLiteral("jxc_lsxssp"), conn); }
void createLsxsd(const QString &conn) { createTable(QStringLiteral("jxc_lsxsd"), conn); }
void createXsthsp(const QString &conn) { createTable(QStringLiteral("jxc_xsthsp"), conn); }
void createXsthd(const QString &conn) { createTable(QStringLiteral("jxc_xsthd"), conn); }
void createBackup(const QString &conn) { createTable(QStringLiteral("jxc_backup"), conn); }
void createNj(const QString &conn) { createTable(QStringLiteral("jxc_nj"), conn); }
void createRole(const QString &conn) { createTable(QStringLiteral("jxc_role"), conn); }
void createMryt(const QString &conn) { createTable(QStringLiteral("jxc_mryt"), conn); }
void createXtcs(const QString &conn) { createTable(QStringLiteral("jxc_xtcs"), conn); }
void createDept(const QString &conn) { createTable(QStringLiteral("jxc_dept"), conn); }
void createYsyfk(const QString &conn) { createTable(QStringLiteral("jxc_ysyfk"), conn); }
void createPlxx(const QString &conn) { createTable(QStringLiteral("jxc_plxx"), conn); }
void createHjxx(const QString &conn) { createTable(QStringLiteral("jxc_hjxx"), conn); }
void createScrkd(const QString &conn) { createTable(QStringLiteral("jxc_scrkd"), conn); }
void createScrksp(const QString &conn) { createTable(QStringLiteral("jxc_scrksp"), conn); }
void createBmlyd(const QString &conn) { createTable(QStringLiteral("jxc_bmlyd"), conn); }
void createBmlysp(const QString &conn) { createTable(QStringLiteral("jxc_bmlysp"), conn); }
void createKcpd(const QString &conn) { createTable(QStringLiteral("jxc_kcpd"), conn); }
void createKcpdsp(const QString &conn) { createTable(QStringLiteral("jxc_kcpdsp"), conn); }
void createJxchz(const QString &conn) { createTable(QStringLiteral("jxc_jxchz"), conn); }
void createKhbj(const QString &conn) { createTable(QStringLiteral("jxc_khbj"), conn); }
void createTxm(const QString &conn) { createTable(QStringLiteral("jxc_txm"), conn); }
void createTm(const QString &conn) { createTable(QStringLiteral("jxc_tm"), conn); }
void createYsyfkDj(const QString &conn) { createTable(QStringLiteral("jxc_ysyfk_dj"), conn); }
void createGoodstm(const QString &conn) { createTable(QStringLiteral("jxc_goodstm"), conn); }
void createGoodsdw(const QString &conn) { createTable(QStringLiteral("jxc_goodsdw"), conn); }
void createGoodsdwtmp(const QString &conn) { createTable(QStringLiteral("jxc_goodsdwtmp"), conn); }
void createGoodstmp(const QString &conn) { createTable(QStringLiteral("jxc_goodstmp"), conn); }

void createAllTables(const QString &conn)
{
    QList<const Table *> tables;
    for (const Table &t : businessTables())
        tables << &t;
    recreate(tables, conn);
}

void clearBusinessData(const QString &conn)
{
    Transaction tr(conn);
    zeroStock(conn);
    recreate(described(kBusinessTables), conn);
    tr.commit();
}

void clearAllData(const QString &conn)
{
    Transaction tr(conn);
    zeroStock(conn);
    recreate(described(kBusinessTables) + described(kPartnerTables), conn);
    tr.commit();
}

void createXtzt(const QString &conn) { createTable(QStringLiteral("jxc_xtzt"), conn); }

} // namespace schema
