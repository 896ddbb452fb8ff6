#include "core/schema/createtables.h"

#include "core/database/transaction.h"
#include "core/schema/schema.h"
#include "core/schema/seed.h"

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

void insertSeedRows(const QString &table, const QString &conn)
{
    const seed::Rows &seeds = seed::rowsOf(table);
    if (seeds.rows.isEmpty())
        return;
    const QString sql = QStringLiteral("insert into ") + table + QStringLiteral(" (") +
                        seeds.columns.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                        QStringList(seeds.columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    for (const QVariantList &row : seeds.rows)
        db::runSqlOn(conn, sql, row);
}

void zeroStock(const QString &conn) { db::runSqlOn(conn, QStringLiteral("update jxc_goods set g_kc=0")); }

} // namespace

void createTable(const QString &table, const QString &conn)
{
    const Table *t = findTable(table);
    if (!t)
        throw DbError(QStringLiteral("没有这个数据表：") + table);
    Transaction tr(conn);
    db::dropTable(t->name, conn);
    for (const QString &sql : createStatements(*t))
        db::runSqlOn(conn, sql);
    insertSeedRows(t->name, conn);
    tr.commit();
}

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
    Transaction tr(conn);
    for (const Table &t : businessTables())
        createTable(t.name, conn);
    tr.commit();
}

void clearBusinessData(const QString &conn)
{
    Transaction tr(conn);
    zeroStock(conn);
    for (const char *name : kBusinessTables)
        createTable(QString::fromLatin1(name), conn);
    tr.commit();
}

void clearAllData(const QString &conn)
{
    Transaction tr(conn);
    zeroStock(conn);
    clearBusinessData(conn);
    for (const char *name : kPartnerTables)
        createTable(QString::fromLatin1(name), conn);
    tr.commit();
}

void createXtzt(const QString &conn) { createTable(QStringLiteral("jxc_xtzt"), conn); }

} // namespace schema
