#include "core/schema/upgrade.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/transaction.h"
#include "core/schema/createtables.h"
#include "core/schema/schema.h"
#include "core/schema/seed.h"
#include "core/text/pinyin.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace upgrade {

namespace {

Outcome *g_outcome = nullptr;
// The books a run works on: those open for the program, or books being restored on a
// connection of their own.
QString g_conn = db::ADOConn;

int runSql(const QString &sql, const db::Params &params = {}) { return db::runSqlOn(g_conn, sql, params); }

QString s(const char *text) { return QString::fromUtf8(text); }

// A probe succeeds when its select runs, whether or not the table has rows; when it fails
// the step's repair runs (and is recorded).
bool needsRepair(const char *key, const QString &probeSql)
{
    if (db::tryRunSql(probeSql, {}, g_conn))
        return false;
    g_outcome->repairsRun << QString::fromLatin1(key);
    return true;
}

bool hasColumn(const QString &table, const QString &column)
{
    return db::columnNames(table, g_conn).contains(column, Qt::CaseInsensitive);
}

const schema::Column &describedColumn(const QString &table, const QString &column)
{
    const schema::Table *t = schema::findTable(table);
    const schema::Column *c = t ? t->column(column) : nullptr;
    if (!c)
        throw DbError(QStringLiteral("数据结构中没有字段 ") + table + QLatin1Char('.') + column);
    return *c;
}

// Adds a column of the current schema and gives its rows the initial value (an SQL
// expression over the row). A column already there keeps its values, and a table that is
// not there yet is left to the later step that creates it whole: so a half-upgraded
// database does not stop the step for good.
void addColumn(const QString &table, const char *name, const QString &init = QString())
{
    const QString column = QString::fromLatin1(name);
    if (!db::tableExists(table, g_conn) || hasColumn(table, column))
        return;
    runSql(QStringLiteral("alter table ") + table + QStringLiteral(" add column ") +
           schema::columnDefinition(describedColumn(table, column)));
    if (!init.isEmpty())
        runSql(QStringLiteral("update ") + table + QStringLiteral(" set ") + column + QLatin1Char('=') + init);
    if (g_outcome)
        g_outcome->columnsAdded << table + QLatin1Char('.') + column;
}

// Widens a text column to its current length. SQLite keeps the length it was created with
// (it cannot alter a column); a SQLite database of this system has the current lengths.
void widenColumn(const QString &table, const char *name)
{
    if (!dialect::isPg())
        return;
    const schema::Column &c = describedColumn(table, QString::fromLatin1(name));
    runSql(QStringLiteral("alter table ") + table + QStringLiteral(" alter column ") + c.name +
           QStringLiteral(" type ") + dialect::textType(c.size));
}

// Statements whose failure does not matter, together under one savepoint.
void ignoringErrors(const std::function<void()> &work)
{
    try {
        Transaction sp(g_conn, Transaction::SavepointOnly);
        work();
        sp.commit();
    } catch (const DbError &) {
    }
}

// A correlated value of the line's goods (the joined updates of old, in portable SQL).
QString goodsValue(const QString &table, const QString &expr)
{
    return QStringLiteral("(select ") + expr + QStringLiteral(" from jxc_goods g where g.g_sn=") + table +
           QStringLiteral(".g_sn order by g.id") + dialect::limit(1) + QLatin1Char(')');
}

QString whereGoodsExists(const QString &table)
{
    return QStringLiteral(" where exists (select 1 from jxc_goods g where g.g_sn=") + table +
           QStringLiteral(".g_sn)");
}

const char *const kLineTables[] = {"jxc_lsxssp", "jxc_xsthsp", "jxc_jhsp", "jxc_thsp", "jxc_scrksp", "jxc_bmlysp"};

// --- the steps' work ---

void discountLines() // 2013-10-30
{
    schema::createNj(g_conn);
    if (!needsRepair("2013-10-30", QStringLiteral("select t_zp from jxc_lsxssp order by id desc") + dialect::limit(1)))
        return;
    addColumn(QStringLiteral("jxc_lsxssp"), "t_zp", QStringLiteral("''"));
    addColumn(QStringLiteral("jxc_goodslist"), "t_zp", QStringLiteral("''"));
    addColumn(QStringLiteral("jxc_tempspxf"), "t_zp", QStringLiteral("''"));
    runSql(QStringLiteral("update jxc_goods set g_iszp=0"));
}

void skinOwners() // 2013-12-08
{
    if (!needsRepair("2013-12-08", QStringLiteral("select a_name from jxc_skin order by id desc") + dialect::limit(1)))
        return;
    addColumn(QStringLiteral("jxc_skin"), "a_name", QStringLiteral("'admin'"));
    runSql(QStringLiteral("update jxc_xtcs set cs_xsjgts=1,cs_activatets=0"));
    runSql(QStringLiteral("update jxc_goodsclass set gc_sn='',gc_jm='' where gc_sn is null"));
}

void priceLevels() // 2013-12-15
{
    if (!needsRepair("2013-12-15", QStringLiteral("select g_sj1 from jxc_goods") + dialect::limit(1)))
        return;
    schema::createImport(g_conn);
    schema::createKhtype(g_conn);
    addColumn(QStringLiteral("jxc_khxx"), "kt_sn");
    addColumn(QStringLiteral("jxc_khxx"), "kt_name");
    runSql(QStringLiteral("update jxc_khxx set kt_sn='1000',kt_name=?"), {s("零售客户")});
    for (const char *c : {"g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5"})
        addColumn(QStringLiteral("jxc_goods"), c, QStringLiteral("g_sj"));
}

void discountInDue() // 2013-12-18
{
    runSql(QStringLiteral("update jxc_jhd set j_yfje=j_yfje+j_yhje where j_status=1 and j_yfje=j_sfje and j_yhje<>0"));
    runSql(QStringLiteral("update jxc_lsxsd set ls_yfje=ls_yfje+ls_yhje where ls_status=1 and ls_yfje=ls_sfje "
                          "and ls_yhje<>0"));
}

// The registrations become audited documents, entered and audited by their operator on
// their date.
void copyRegistrations()
{
    runSql(QStringLiteral(
        "insert into jxc_ysyfk_dj (gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,k_type,"
        "k_djlx,k_djtxt,k_note,k_check,k_checker,k_chkrq,u_sn,a_name,k_ghskh) "
        "select gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,k_type,k_djlx,k_djtxt,k_note,"
        "1,a_name,substr(k_rq,1,16),u_sn,a_name,k_ghskh from jxc_ysyfk "
        "where k_djlx in ('YF','FK','YS','SK') order by id"));
}

void fillZoneCodes()
{
    const RowSet zones = db::readRows(QStringLiteral("select id,z_name from jxc_zone order by id"), {}, g_conn);
    db::Statement update(QStringLiteral("update jxc_zone set z_jm=? where id=?"), g_conn);
    for (int r = 0; r < zones.rowCount(); ++r)
        update.exec({pinyin::getPyjm(zones.text(r, 1).trimmed()), zones.value(r, 0)});
}

void registrations() // 2014-01-01
{
    if (!needsRepair("2014-01-01", QStringLiteral("select z_jm from jxc_zone") + dialect::limit(1)))
        return;
    schema::createTxm(g_conn);
    schema::createTm(g_conn);
    schema::createImport(g_conn);
    schema::createYsyfkDj(g_conn);
    copyRegistrations();
    widenColumn(QStringLiteral("jxc_goods"), "g_name");
    widenColumn(QStringLiteral("jxc_goodslist"), "g_name");
    widenColumn(QStringLiteral("jxc_goods"), "g_sccs");
    widenColumn(QStringLiteral("jxc_goods"), "g_bz");
    addColumn(QStringLiteral("jxc_zone"), "z_jm");
    fillZoneCodes();
}

void parameterDefaults() // 2014-01-02
{
    if (!needsRepair("2014-01-02", QStringLiteral("select cs_cgje from jxc_xtcs") + dialect::limit(1)))
        return;
    schema::createXtcs(g_conn);
    schema::createImport(g_conn);
}

void backupDays() // 2014-02-08
{
    if (!needsRepair("2014-02-08", QStringLiteral("select back_days from jxc_backup")))
        return;
    addColumn(QStringLiteral("jxc_backup"), "back_days", QStringLiteral("0"));
}

void importMap() { schema::createImport(g_conn); } // 2014-02-09

void departmentReturns() // 2014-12-10
{
    if (!needsRepair("2014-12-10", QStringLiteral("select id2 from jxc_bmlysp order by id desc") + dialect::limit(1)))
        return;
    schema::createTempspxf(g_conn);
    const QString t = QStringLiteral("jxc_bmlysp");
    addColumn(t, "gl_djh2", QStringLiteral("''"));
    addColumn(t, "id2", QStringLiteral("id"));
    addColumn(t, "ly_hhsl", QStringLiteral("0"));
    addColumn(t, "ly_qxsl", QStringLiteral("0"));
    addColumn(QStringLiteral("jxc_bmlyd"), "ly_flag",
              QStringLiteral("CASE substr(gl_djh,1,2) WHEN 'LY' THEN 1 WHEN 'LT' THEN -1 END"));
}

// A flag or number column of jxc_xtcs that a step adds with its initial value.
void parameterColumn(const char *key, const char *column)
{
    if (!needsRepair(key, QStringLiteral("select ") + QString::fromLatin1(column) + QStringLiteral(" from jxc_xtcs")))
        return;
    addColumn(QStringLiteral("jxc_xtcs"), column, QStringLiteral("0"));
}

// The stock ledger and the outgoing lines take their cost from the goods' current
// average cost.
void pastCosts()
{
    struct Cost { const char *table, *price, *total, *qty; };
    for (const Cost &c : {Cost{"jxc_lsxssp", "ls_cbj", "ls_zcb", "ls_sl"}, Cost{"jxc_xsthsp", "th_cbj", "th_zcb", "th_sl"},
                          Cost{"jxc_goodslist", "gl_cbj", "gl_zcb", "gl_sl"}}) {
        const QString t = QString::fromLatin1(c.table);
        runSql(QStringLiteral("update ") + t + QStringLiteral(" set ") + QString::fromLatin1(c.price) + QLatin1Char('=') +
               goodsValue(t, QStringLiteral("g.g_pjjj")) + QLatin1Char(',') + QString::fromLatin1(c.total) +
               QLatin1Char('=') + goodsValue(t, t + QLatin1Char('.') + QString::fromLatin1(c.qty) + QStringLiteral("*g.g_pjjj")) +
               whereGoodsExists(t));
    }
}

// Each ledger row learns the line it came from.
void ledgerLineLinks()
{
    for (const char *name : kLineTables) {
        const QString t = QString::fromLatin1(name);
        const QString match = QStringLiteral(" from ") + t + QStringLiteral(" l where l.gl_djh=jxc_goodslist.gl_djh "
                                                                             "and l.g_sn=jxc_goodslist.g_sn");
        runSql(QStringLiteral("update jxc_goodslist set id2=(select l.id2") + match + QStringLiteral(" order by l.id") +
               dialect::limit(1) + QStringLiteral(") where exists (select 1") + match + QLatin1Char(')'));
    }
}

void multiUnits() // 2015-02-22
{
    if (!needsRepair("2015-02-22", QStringLiteral("select jh_zsl from jxc_jhsp")))
        return;
    schema::createTempspxf(g_conn);
    schema::createGoodstm(g_conn);
    schema::createGoodsdw(g_conn);
    schema::createGoodsdwtmp(g_conn);
    schema::createGoodstmp(g_conn);

    const QString gl = QStringLiteral("jxc_goodslist");
    addColumn(gl, "id2");
    addColumn(gl, "gl_cbj");
    addColumn(gl, "gl_zcb");
    runSql(QStringLiteral("update jxc_goodslist set gl_cbj=0,gl_zcb=0"));
    ignoringErrors([] { addColumn(QStringLiteral("jxc_xtcs"), "cs_fzdw", QStringLiteral("0")); });

    // Per line table: its whole-quantity column from the quantity, then the unit columns.
    struct Lines { const char *table, *zsl, *sl; bool setId2; };
    for (const Lines &l : {Lines{"jxc_jhsp", "jh_zsl", "jh_sl", true}, Lines{"jxc_thsp", "th_zsl", "th_sl", true},
                           Lines{"jxc_lsxssp", "ls_zsl", "ls_sl", true}, Lines{"jxc_xsthsp", "th_zsl", "th_sl", true},
                           Lines{"jxc_scrksp", "sc_zsl", "sc_sl", true}, Lines{"jxc_bmlysp", "ly_zsl", "ly_sl", false}}) {
        const QString t = QString::fromLatin1(l.table);
        if (t == QLatin1String("jxc_lsxssp")) {
            addColumn(t, "ls_cbj", QStringLiteral("0"));
            addColumn(t, "ls_zcb", QStringLiteral("0"));
        } else if (t == QLatin1String("jxc_xsthsp")) {
            addColumn(t, "th_cbj", QStringLiteral("0"));
            addColumn(t, "th_zcb", QStringLiteral("0"));
        }
        addColumn(t, l.zsl, QString::fromLatin1(l.sl));
        addColumn(t, "id2", l.setId2 ? QStringLiteral("id") : QString());
        addColumn(t, "dw_name");
        addColumn(t, "g_sptm");
        addColumn(t, "g_zhxs", QStringLiteral("1"));
    }
    pastCosts();
    ledgerLineLinks();
    for (const char *name : {"jxc_jhsp", "jxc_thsp", "jxc_lsxssp", "jxc_xsthsp", "jxc_scrksp", "jxc_bmlysp"})
        updateLineUnits(QString::fromLatin1(name));
}

// Every role but the administrator's gets one more granted position at the end of its
// purchasing and sales rights. A role without such rights (NULL) stays without.
void roleRights() // 2015-02-24
{
    runSql(QStringLiteral("update jxc_role set cggl=cggl || '1',xsgl=xsgl || '1' where r_sn<>'100001'"));
}

void onlinePayment() // 2015-03-16
{
    if (!needsRepair("2015-03-16", QStringLiteral("select cs_wxzf from jxc_xtcs")))
        return;
    schema::createWxfk(g_conn);
    const QString x = QStringLiteral("jxc_xtcs");
    addColumn(x, "cs_wxzf", QStringLiteral("0"));
    addColumn(x, "cs_mchid", QStringLiteral("''"));
    addColumn(x, "cs_key", QStringLiteral("''"));
    addColumn(QStringLiteral("jxc_lsxsd"), "ls_zftype");
    addColumn(QStringLiteral("jxc_lsxsd"), "ls_transactionid");
}

// The import wizard's work tables are kept per operator. Rows of an earlier run belong
// to nobody, so they go.
void importOperators() // 2026-12-12
{
    if (!needsRepair("2026-12-12", QStringLiteral("select a_name from jxc_importdata") + dialect::limit(1)))
        return;
    for (const char *name : {"jxc_importchk", "jxc_importdata"}) {
        const QString t = QString::fromLatin1(name);
        if (!db::tableExists(t, g_conn))
            continue;
        runSql(QStringLiteral("delete from ") + t);
        addColumn(t, "a_name");
    }
}

// Each expanded label names the goods it is for. Labels of an earlier print name none;
// every print expands the queue again, so they go.
void labelGoods() // 2026-12-14
{
    if (!needsRepair("2026-12-14", QStringLiteral("select g_sn from jxc_txm") + dialect::limit(1)))
        return;
    const QString t = QStringLiteral("jxc_txm");
    if (!db::tableExists(t, g_conn))
        return;
    runSql(QStringLiteral("delete from ") + t);
    addColumn(t, "g_sn");
}

// A year-end closing's opening rows say whether they state the goods' cost; those of
// closings before stay unmarked and are read as before.
void openingCostState() // 2026-12-15
{
    addColumn(QStringLiteral("jxc_goodslist"), "gl_cbzt");
}

// The document headers are found by their party too (the pickers list a party's goods
// through its own documents). Books of before get the index; a restored copy has it already.
void partyIndexes() // 2026-12-16
{
    for (const char *name : {"jxc_jhd", "jxc_thd", "jxc_lsxsd", "jxc_xsthd", "jxc_scrkd", "jxc_bmlyd"}) {
        const schema::Table *t = schema::findTable(QString::fromLatin1(name));
        if (!t || !db::tableExists(t->name, g_conn))
            continue;
        for (const QString &index : t->indexes)
            runSql(schema::indexStatement(*t, index, true));
    }
}

struct Step {
    const char *key;
    std::function<void()> work;
    // What the step brings that books of an earlier date lack: whole tables ("jxc_wxfk")
    // and columns ("jxc_goodslist.gl_cbzt"). A restore takes books that lack exactly
    // these, since the upgrade makes them.
    QStringList adds = {};
};

QStringList lineColumns(const char *table, std::initializer_list<const char *> columns)
{
    QStringList out;
    for (const char *c : columns)
        out << QString::fromLatin1(table) + QLatin1Char('.') + QString::fromLatin1(c);
    return out;
}

const QList<Step> &steps()
{
    static const QList<Step> list = {
        {"2013-10-30", discountLines, QStringList{"jxc_nj", "jxc_lsxssp.t_zp", "jxc_goodslist.t_zp", "jxc_tempspxf.t_zp"}},
        {"2013-12-08", skinOwners, {"jxc_skin.a_name"}},
        {"2013-12-15", priceLevels,
         QStringList{"jxc_import", "jxc_khtype", "jxc_khxx.kt_sn", "jxc_khxx.kt_name"} +
             lineColumns("jxc_goods", {"g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5"})},
        {"2013-12-18", discountInDue},
        {"2014-01-01", registrations, {"jxc_txm", "jxc_tm", "jxc_import", "jxc_ysyfk_dj", "jxc_zone.z_jm"}},
        {"2014-01-02", parameterDefaults, {"jxc_xtcs", "jxc_import"}},
        {"2014-02-08", backupDays, {"jxc_backup.back_days"}},
        {"2014-02-09", importMap, {"jxc_import"}},
        {"2014-12-10", departmentReturns,
         QStringList{"jxc_tempspxf", "jxc_bmlyd.ly_flag"} +
             lineColumns("jxc_bmlysp", {"gl_djh2", "id2", "ly_hhsl", "ly_qxsl"})},
        {"2015-02-21", [] { parameterColumn("2015-02-21", "cs_djrq"); }, {"jxc_xtcs.cs_djrq"}},
        {"2015-02-22", multiUnits,
         QStringList{"jxc_tempspxf", "jxc_goodstm", "jxc_goodsdw", "jxc_goodsdwtmp", "jxc_goodstmp",
                     "jxc_xtcs.cs_fzdw"} +
             lineColumns("jxc_goodslist", {"id2", "gl_cbj", "gl_zcb"}) +
             lineColumns("jxc_lsxssp", {"ls_cbj", "ls_zcb", "ls_zsl", "id2", "dw_name", "g_sptm", "g_zhxs"}) +
             lineColumns("jxc_xsthsp", {"th_cbj", "th_zcb", "th_zsl", "id2", "dw_name", "g_sptm", "g_zhxs"}) +
             lineColumns("jxc_jhsp", {"jh_zsl", "id2", "dw_name", "g_sptm", "g_zhxs"}) +
             lineColumns("jxc_thsp", {"th_zsl", "id2", "dw_name", "g_sptm", "g_zhxs"}) +
             lineColumns("jxc_scrksp", {"sc_zsl", "id2", "dw_name", "g_sptm", "g_zhxs"}) +
             lineColumns("jxc_bmlysp", {"ly_zsl", "id2", "dw_name", "g_sptm", "g_zhxs"})},
        {"2015-02-24", roleRights},
        {"2015-02-27", [] { parameterColumn("2015-02-27", "cs_hcj"); }, {"jxc_xtcs.cs_hcj"}},
        {"2015-03-10", [] { parameterColumn("2015-03-10", "cs_zjews"); }, {"jxc_xtcs.cs_zjews"}},
        {"2015-03-16", onlinePayment,
         {"jxc_wxfk", "jxc_xtcs.cs_wxzf", "jxc_xtcs.cs_mchid", "jxc_xtcs.cs_key", "jxc_lsxsd.ls_zftype",
          "jxc_lsxsd.ls_transactionid"}},
        {"2026-12-12", importOperators, {"jxc_importchk.a_name", "jxc_importdata.a_name"}},
        {"2026-12-14", labelGoods, {"jxc_txm.g_sn"}},
        {"2026-12-15", openingCostState, {"jxc_goodslist.gl_cbzt"}},
        {"2026-12-16", partyIndexes},
    };
    return list;
}

// Stores the step's date. A parameter table without its row gets the default row: without
// a stored date every login would run the steps that always change data again (and hand
// every role one more right each time).
void stampDate(const QString &key)
{
    if (runSql(QStringLiteral("update jxc_xtcs set cs_employdate=?"), {key}) > 0)
        return;
    db::insertRow(QStringLiteral("jxc_xtcs"), seed::xtcsDefaults(key), g_conn);
}

// Opens the run's transaction holding one lock of the books. SQLite: its write transaction
// (BEGIN IMMEDIATE) already admits no other writer. The server: a transaction advisory
// lock of this database (advisory keys are per database; the class is apart from the
// posting locks' 7401-7403). A run that waits past the bound tells why.
void beginLocked(std::optional<Transaction> &whole)
{
    try {
        whole.emplace(g_conn);
        if (dialect::isPg())
            db::readRows(QStringLiteral("select pg_advisory_xact_lock(7404,0)"), {}, g_conn);
    } catch (const DbError &e) {
        if (e.cause() != DbError::Cause::Busy)
            throw;
        throw DbError(QStringLiteral("其他工作站正在升级该帐套的数据结构，请稍后再登录！"), DbError::Cause::Busy,
                      e.driverText());
    }
}

} // namespace

const QStringList &stepKeys()
{
    static const QStringList keys = [] {
        QStringList k;
        for (const Step &st : steps())
            k << QString::fromLatin1(st.key);
        return k;
    }();
    return keys;
}

QSet<QString> addedAfter(const QString &date)
{
    QSet<QString> out;
    for (const Step &st : steps())
        if (date < QLatin1String(st.key))
            for (const QString &a : st.adds)
                out.insert(a);
    return out;
}

QString datedByLayout(const std::function<bool(const QString &added)> &holds)
{
    QSet<QString> earlier;
    QString date;
    for (const Step &st : steps()) {
        QStringList own;
        for (const QString &a : st.adds)
            if (!earlier.contains(a))
                own << a;
        for (const QString &a : st.adds)
            earlier.insert(a);
        if (!own.isEmpty() && std::all_of(own.cbegin(), own.cend(), holds))
            date = QString::fromLatin1(st.key);
    }
    return date;
}

void updateLineUnits(const QString &table)
{
    runSql(QStringLiteral("update ") + table + QStringLiteral(" set dw_name=") + goodsValue(table, QStringLiteral("g.dw_name")) +
           QStringLiteral(",g_sptm=") + goodsValue(table, QStringLiteral("g.g_sptm")) + whereGoodsExists(table));
}

Outcome run(const QString &conn)
{
    Outcome out;
    struct OnBooks {
        explicit OnBooks(const QString &c) { g_conn = c; }
        ~OnBooks() { g_conn = db::ADOConn; }
    } onBooks(conn);
    const QString readDate = QStringLiteral("select cs_employdate from jxc_xtcs") + dialect::limit(1);
    // Books already current need no lock: the date only grows, so a current one stays so.
    if (!(db::getSqlValueOn(g_conn, readDate) < stepKeys().last()))
        return out;
    // The whole run holds one lock of the books, and the date is read again under it: a
    // second workstation logging in meanwhile waits and then finds the steps done. Steps
    // that change data every time they run (the rights of 2015-02-24) thus run once.
    std::optional<Transaction> whole;
    beginLocked(whole);
    // Read once: a step that rebuilds the parameter row must not make the later steps
    // compare with its empty date.
    const QString stored = db::getSqlValueOn(g_conn, readDate);
    struct Guard {
        explicit Guard(Outcome *o) { g_outcome = o; }
        ~Guard() { g_outcome = nullptr; }
    } guard(&out);
    for (const Step &st : steps()) {
        const QString key = QString::fromLatin1(st.key);
        if (!(stored < key))
            continue;
        try {
            Transaction step(g_conn);
            st.work();
            // After the work: the parameter rebuild of 2014-01-02 empties the date.
            stampDate(key);
            step.commit();
        } catch (...) {
            // The steps done so far stay done; this one and the later ones run at the
            // next login. The step's own failure is what the operator reads.
            try {
                whole->commit();
            } catch (const DbError &) {
            }
            throw;
        }
        out.stepsRun << key;
    }
    whole->commit();
    return out;
}

} // namespace upgrade

void updateDatabase() { upgrade::run(); }
