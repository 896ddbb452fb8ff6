// The business database as created, cleared and first started, on both backends.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/schema/createtables.h"
#include "core/schema/schema.h"
#include "core/schema/seed.h"
#include "core/schema/startup.h"
#include "tests/common/testenv.h"

#include <QtTest>

namespace {

// Returns db::getSqlValue's text for the query, the form every comparison below is written
// against: a flag reads "True" or "False", a fraction "5.5", a number "0".
QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }
// The first row's cells as text, joined by "/" ("5.5", "True", "" for NULL).
QString rowText(const QString &sql)
{
    const RowSet rs = db::readRows(sql);
    QStringList cells;
    // The rowCount() test is in the loop condition, so an empty result gives an empty string
    // instead of reading row 0.
    for (int c = 0; c < rs.columnCount() && rs.rowCount() > 0; ++c)
        cells << rs.text(0, c);
    return cells.join(QLatin1Char('/'));
}
// The table name is pasted into the SQL, so only the fixed table names the tests pass belong here.
int count(const QString &table) { return value(QStringLiteral("select count(*) from ") + table).toInt(); }

// Names of the indexes that exist on a table, lower case.
QStringList indexNames(const QString &table, const QString &conn = db::ADOConn)
{
    // Each backend keeps its index list in its own catalogue; on PostgreSQL only the current
    // schema is searched, so indexes of other schemas on the server are never counted.
    const QString sql = testenv::isPg()
        ? QStringLiteral("select indexname from pg_indexes where schemaname=current_schema() and tablename=?")
        : QStringLiteral("select name from sqlite_master where type='index' and tbl_name=?");
    QStringList out;
    // The query runs on the given connection, db::ADOConn unless a caller names another.
    QSqlQuery q = db::openSelectOn(conn, sql, {table});
    while (q.next())
        out << q.value(0).toString().toLower();
    return out;
}

} // namespace

// Each test function starts from a freshly created database, except the rows of seedRows and
// columnCounts, which only read and share one database. fillBusiness gives the clearing tests a
// known set of rows to check what is removed and what is kept.
class TestSchema : public QObject
{
    Q_OBJECT
    QString m_readBy;   // the function that only reads whose rows run on the database made last

private slots:
    // Runs once before the first test function.
    void initTestCase() { JXC_INIT_DB_TEST(); }

    // Runs before every data row. For example, on seedRows' first row m_readBy becomes "seedRows"
    // and a fresh database is made; its later rows return early. The next function clears m_readBy
    // and gets a fresh database again, so writes from one function never reach another.
    void init()
    {
        // The rows of a function that only reads share the database its first row found.
        const char *function = QTest::currentTestFunction();
        const bool reads = qstrcmp(function, "seedRows") == 0 || qstrcmp(function, "columnCounts") == 0;
        if (reads && m_readBy == QLatin1String(function))
            return;
        m_readBy = reads ? QString::fromLatin1(function) : QString();
        // Dropping and recreating first, then creating every table, means each test starts with
        // only the seed rows that seedCounts counts.
        testenv::freshDatabase();
        schema::createAllTables();
    }

    // The columns are compared as ordered lists, so a column in the wrong place fails just as a
    // missing one does.
    void newDatabaseHasEveryTableInOrder()
    {
        QCOMPARE(schema::businessTables().size(), 52);
        for (const schema::Table &t : schema::businessTables()) {
            QVERIFY2(db::tableExists(t.name), qPrintable(t.name));
            QCOMPARE(db::columnNames(t.name), t.columnNames());
            for (const QString &index : t.indexes) {
                // The expected index name is "ix_", the table, "_" and the index's column list
                // with commas turned to underscores; "g_sn,gl_kdrq,id" on jxc_goodslist gives
                // ix_jxc_goodslist_g_sn_gl_kdrq_id.
                QString name = QStringLiteral("ix_") + t.name + QLatin1Char('_') + index;
                name.replace(QLatin1Char(','), QLatin1Char('_'));
                QVERIFY2(indexNames(t.name).contains(name), qPrintable(name));
            }
        }
    }

    void columnCounts_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("columns");   // with id
        QTest::newRow("goods") << "jxc_goods" << 57;
        QTest::newRow("parameters") << "jxc_xtcs" << 59;
        QTest::newRow("stock ledger") << "jxc_goodslist" << 42;   // with gl_cbzt, a closing opening row's cost state
        QTest::newRow("sale lines") << "jxc_lsxssp" << 25;
        QTest::newRow("registrations") << "jxc_ysyfk_dj" << 21;
        QTest::newRow("basket") << "jxc_tempspxf" << 22;
        QTest::newRow("payment log") << "jxc_wxfk" << 20;
        QTest::newRow("auxiliary unit copy") << "jxc_goodsdwtmp" << 17;
    }
    // Counts the columns in the created database rather than the schema definition, so both are
    // held to the fixed numbers above.
    void columnCounts()
    {
        QFETCH(QString, table);
        QFETCH(int, columns);
        QCOMPARE(db::columnNames(table).size(), columns);
    }

    void lookupIndexes()
    {
        // Every table with a document number is found by it; no index is unique, since a
        // pending duplicate number is legal.
        for (const schema::Table &t : schema::businessTables())
            if (t.column(QStringLiteral("gl_djh")))
                QVERIFY2(t.indexes.contains(QStringLiteral("gl_djh")), qPrintable(t.name));
        // On PostgreSQL only indexes named with the ix_ pattern are counted, so indexes the schema
        // did not name are left out.
        const QString uniqueSql = testenv::isPg()
            ? QStringLiteral("select count(*) from pg_indexes where schemaname=current_schema() "
                             "and indexdef like 'CREATE UNIQUE%' and indexname like 'ix_%'")
            : QStringLiteral("select count(*) from sqlite_master where type='index' and sql like '%unique%'");
        QCOMPARE(value(uniqueSql), QStringLiteral("0"));
        // Multi-column indexes end in id, so rows with equal leading values still come back in a
        // fixed order.
        QVERIFY(indexNames(QStringLiteral("jxc_goodslist")).contains(QStringLiteral("ix_jxc_goodslist_g_sn_gl_kdrq_id")));
        QVERIFY(indexNames(QStringLiteral("jxc_ysyfk")).contains(QStringLiteral("ix_jxc_ysyfk_k_type_k_ghskh_k_rq_id")));
        // The barcode is looked up both on the goods table and on the extra barcode table.
        QVERIFY(indexNames(QStringLiteral("jxc_goods")).contains(QStringLiteral("ix_jxc_goods_g_sptm")));
        QVERIFY(indexNames(QStringLiteral("jxc_goodstm")).contains(QStringLiteral("ix_jxc_goodstm_g_sptm")));
    }

    // Tables missing from the hash must be empty, since value() defaults to 0.
    void seedCounts()
    {
        const QHash<QString, int> seeded{
            {QStringLiteral("jxc_goodsclass"), 2}, {QStringLiteral("jxc_goods"), 1},
            {QStringLiteral("jxc_color"), 2},      {QStringLiteral("jxc_dw"), 2},
            {QStringLiteral("jxc_ggxh"), 2},       {QStringLiteral("jxc_hjxx"), 1},
            {QStringLiteral("jxc_dept"), 5},       {QStringLiteral("jxc_ghsxx"), 1},
            {QStringLiteral("jxc_ghstype"), 3},    {QStringLiteral("jxc_zone"), 3},
            {QStringLiteral("jxc_khxx"), 1},       {QStringLiteral("jxc_khtype"), 6},
            {QStringLiteral("jxc_skin"), 1},       {QStringLiteral("jxc_admin"), 1},
            {QStringLiteral("jxc_role"), 1},       {QStringLiteral("jxc_company"), 1},
            {QStringLiteral("jxc_xtcs"), 1},       {QStringLiteral("jxc_mryt"), 6},
            {QStringLiteral("jxc_import"), 34}};
        // The total adds up only business tables, so it reaches
        // 2+1+2+2+2+1+5+1+3+3+1+6+1+1+1+1+1+6+34 = 74 only if every table named in the hash really
        // is a business table.
        int total = 0;
        for (const schema::Table &t : schema::businessTables()) {
            const int n = count(t.name);
            // The failure message carries the count actually found.
            QVERIFY2(n == seeded.value(t.name, 0), qPrintable(t.name + QStringLiteral(": %1").arg(n)));
            total += n;
        }
        QCOMPARE(total, 74);
    }

    // Each row concatenates columns with ||, which on both backends gives NULL if any part is
    // NULL. So a result like "100001||" also proves the last two fields are empty text, not NULL.
    void seedRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("discount goods")
            << "select g_name||'|'||g_jm||'|'||g_bz||'|'||ghs_sn||'|'||gc_sn||'|'||dw_name from jxc_goods "
               "where g_sn='00000000'"
            << "优惠商品|YHSP|在销售或进货有优惠时,平衡商品总额!|100001||";
        // Flag columns read back as "True"/"False" on either backend.
        QTest::newRow("discount goods disabled") << "select g_jy from jxc_goods" << "True";
        QTest::newRow("discount goods rate") << "select g_dzll from jxc_goods" << "1";
        QTest::newRow("discount goods class node") << "select gc_cid from jxc_goods" << "2";
        QTest::newRow("discount goods stock") << "select g_kc from jxc_goods" << "0";
        // Shows which goods fields the seed leaves NULL and which it sets to empty text.
        QTest::newRow("discount goods unset") << "select count(*) from jxc_goods where g_zbq is null "
                                                 "and g_clxs is null and g_sccs=''" << "1";
        QTest::newRow("root class") << "select gc_name||gc_jm||gc_sn||gc_pid from jxc_goodsclass where gc_cid=1"
                                    << "所有类别SYLB0";
        QTest::newRow("default class") << "select gc_name||gc_sn from jxc_goodsclass where gc_cid=2" << "默认类别1000";
        QTest::newRow("blue") << "select color_jm||color_date from jxc_color where color_sn='100002'"
                              << "MKE B2012-01-01";
        QTest::newRow("shelf") << "select hj_name||hj_wz||hj_flag from jxc_hjxx" << "默认货架默认位置1";
        QTest::newRow("last department") << "select de_name from jxc_dept where de_sn='100005'" << "其他部门";
        QTest::newRow("supplier") << "select ghs_name||ghs_jm||ghs_note from jxc_ghsxx"
                                  << "普通供货商PTGHS普通供货商为一些零碎的,不固定的商品供货商";
        QTest::newRow("default supplier") << "select ghs_default from jxc_ghsxx" << "True";
        QTest::newRow("customer type without name")
            << "select kt_sn||'|'||kt_name||'|'||kh_name from jxc_khxx" << "1000||普通客户";
        QTest::newRow("zone code") << "select z_jm from jxc_zone where z_sn='100002'" << "DSDQ";
        QTest::newRow("customer types") << "select kt_name from jxc_khtype where kt_sn='1005'" << "五级";
        QTest::newRow("type not default") << "select kt_default from jxc_khtype where kt_sn='1000'" << "False";
        QTest::newRow("admin") << "select a_sn||r_sn||'['||a_pwd||']' from jxc_admin where a_name='admin'"
                               << "100001100001[]";
        // The administrator role holds a string of 32 ones in cggl; the next row checks that all
        // seven right columns hold the same value.
        QTest::newRow("administrator role")
            << "select r_name||cggl from jxc_role where r_sn='100001'"
            << "系统管理员" + QString(32, QLatin1Char('1'));
        QTest::newRow("every right") << "select count(*) from jxc_role where cggl=xsgl and xsgl=kcgl and "
                                        "kcgl=wlzk and wlzk=tjgl and tjgl=rcgl and rcgl=qtcz" << "1";
        QTest::newRow("company") << "select c_sn||c_name from jxc_company where c_address is null"
                                 << "100001蔚枫岚栖软件有限公司";
        QTest::newRow("skin") << "select skin_name||a_name from jxc_skin" << "iMaginaryadmin";
        // The appended '|' keeps the tip's trailing blank inside the compared text, so a trimmed
        // value fails.
        QTest::newRow("sixth tip keeps its blank") << "select mr_ts||'|' from jxc_mryt where id=6"
                                                   << "系统对商品成本价，采用加权平均算法! |";
        QTest::newRow("tips unshown") << "select count(*) from jxc_mryt where mr_state='0' and mr_rq='2011-1-1'"
                                      << "6";
        QTest::newRow("import row 13") << "select i_fieldid||i_fieldname||i_tablename from jxc_import where id=13"
                                       << "g_lsj零售价jxc_goods";
        QTest::newRow("import last row") << "select i_fieldid||i_fieldname||i_tablename from jxc_import where id=34"
                                         << "kh_note备注jxc_khxx";
        QTest::newRow("supplier map") << "select count(*) from jxc_import where i_tablename='jxc_ghsxx'" << "7";
        QTest::newRow("no backup settings") << "select count(*) from jxc_backup" << "0";
        QTest::newRow("parameter flag on") << "select cs_xgdj from jxc_xtcs" << "True";
        QTest::newRow("parameter flag off") << "select cs_shdj from jxc_xtcs" << "False";
        QTest::newRow("parameter choice") << "select cs_xsjgts from jxc_xtcs" << "1";
        QTest::newRow("settlement mode") << "select cs_activatets from jxc_xtcs" << "1";
        QTest::newRow("decimals") << "select cs_cbjs||'/'||cs_xsws from jxc_xtcs" << "2/2";
        // "[]" needs empty text; a NULL date would make the whole concatenation NULL.
        QTest::newRow("schema date empty") << "select '['||cs_employdate||']' from jxc_xtcs" << "[]";
        QTest::newRow("tax") << "select cs_tax from jxc_xtcs" << "0";
    }
    void seedRows()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(value(sql), expected);
    }

    // The parameter defaults list each column in table order, so adding a column to the table
    // without a default, or the reverse, fails here.
    void parameterDefaultsCoverEveryColumn()
    {
        const schema::Table *t = schema::findTable(QStringLiteral("jxc_xtcs"));
        QStringList names;
        for (const auto &f : seed::xtcsDefaults())
            names << f.first;
        // The defaults hold every column but id, which comes first in the table.
        QCOMPARE(QStringList(QStringLiteral("id")) + names, t->columnNames());
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_xtcs where cs_posrq=0 and cs_mryt=1 and cs_tx=1 "
                                      "and cs_possk=1 and cs_zjbj=1 and cs_spbh=1 and cs_ct=1 and cs_xt=1 "
                                      "and cs_kc=1 and cs_mchid='' and cs_key='' and cs_ts=''")),
                 QStringLiteral("1"));
    }

    // A name registered as a flag is a flag in every table where it occurs, so a read of that
    // column is never treated as a flag in one table and as a number or text in another.
    void flagNamesAreFlagsEverywhere()
    {
        // Flags are registered by column name, so a name must not be a flag in one table
        // and a number or text in another.
        const QStringList flags = schema::flagColumnNames();
        for (const schema::Table &t : schema::businessTables())
            for (const schema::Column &c : t.columns)
                QVERIFY2((c.type == schema::Type::Flag) == flags.contains(c.name),
                         qPrintable(t.name + QLatin1Char('.') + c.name));
        QVERIFY(db::isFlagColumn(QStringLiteral("k_check")));
        // sc_flag is not a flag column, despite its name.
        QVERIFY(!db::isFlagColumn(QStringLiteral("sc_flag")));
    }

    // Limits count characters, not bytes: 128 copies of the same CJK character are accepted even
    // though they take 384 bytes in UTF-8.
    void textLengthsEnforced_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("telephone at limit") << "kh_tele" << QString(64, QLatin1Char('1')) << true;
        QTest::newRow("telephone too long") << "kh_tele" << QString(65, QLatin1Char('1')) << false;
        QTest::newRow("Chinese name at limit") << "kh_name" << QString(128, QChar(0x5BA2)) << true;
        QTest::newRow("Chinese name too long") << "kh_name" << QString(129, QChar(0x5BA2)) << false;
        QTest::newRow("contact too long") << "kh_lxr" << QString(33, QChar(0x674E)) << false;
    }
    void textLengthsEnforced()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        // Inserts as a new customer '100002' and updates the seeded customer '100001', so a limit
        // is checked on both kinds of write.
        const QString sql = QStringLiteral("insert into jxc_khxx (kh_sn,") + column + QStringLiteral(") values ('100002',?)");
        const QString update = QStringLiteral("update jxc_khxx set ") + column + QStringLiteral("=? where kh_sn='100001'");
        if (accepted) {
            db::runSql(sql, {text});
            // runSql returns the number of rows changed: the one seeded row.
            QCOMPARE(db::runSql(update, {text}), 1);
        } else {
            QVERIFY_THROWS_EXCEPTION(DbError, db::runSql(sql, {text}));
            QVERIFY_THROWS_EXCEPTION(DbError, db::runSql(update, {text}));
            // Neither rejected statement left anything behind: there is still only the seeded row,
            // its telephone still empty text and its name unchanged.
            QCOMPARE(count(QStringLiteral("jxc_khxx")), 1);
            QCOMPARE(value(QStringLiteral("select kh_tele||kh_name from jxc_khxx")), QStringLiteral("普通客户"));
        }
    }

    // (10*5+60)/(10+10) = 110/20 gives 5.5; integer columns would truncate it to 5.
    void amountsDivideWithoutTruncation()
    {
        db::runSql(QStringLiteral("insert into jxc_goods (g_sn,g_kc,g_pjjj) values ('1000001',10,5)"));
        QCOMPARE(value(QStringLiteral("select (g_kc*g_pjjj+60)/(g_kc+10) from jxc_goods where g_sn='1000001'")),
                 QStringLiteral("5.5"));
        // The quantity is bound as a double: 1.125/2 must read back as 0.5625 with no rounding.
        db::runSql(QStringLiteral("insert into jxc_bmlysp (g_sn,ly_hhsl) values ('1000001',?)"), {1.125});
        QCOMPARE(value(QStringLiteral("select ly_hhsl/2 from jxc_bmlysp")), QStringLiteral("0.5625"));
    }

    // Clearing business data keeps each goods row and its prices but sets its stock to 0, and
    // removes the satellite, document, ledger, log and basket rows. It resets departments and
    // shelves to their seeds and keeps partners with their balances.
    void clearBusinessData()
    {
        fillBusiness();
        schema::clearBusinessData();

        QCOMPARE(rowText(QStringLiteral("select g_kc,g_pjjj,g_hyj,g_scjj,g_cgpl,hj_name from jxc_goods "
                                        "where g_sn='1000001'")),
                 QStringLiteral("0/5/50/4/3/二号架"));
        // The seeded discount goods and the added one.
        QCOMPARE(count(QStringLiteral("jxc_goods")), 2);
        QCOMPARE(value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn='100002'")), QStringLiteral("100"));
        for (const char *gone : {"jxc_plxx", "jxc_goodstm", "jxc_goodsdw", "jxc_jhd", "jxc_jhsp", "jxc_goodslist",
                                 "jxc_ysyfk", "jxc_log", "jxc_khbj", "jxc_tempspxf"})
            QVERIFY2(count(QString::fromLatin1(gone)) == 0, gone);
        // The added department 100006 is gone, and the seeded one keeps its seeded name.
        QCOMPARE(count(QStringLiteral("jxc_dept")), 5);
        QCOMPARE(value(QStringLiteral("select de_name from jxc_dept where de_sn='100001'")), QStringLiteral("默认部门"));
        QCOMPARE(count(QStringLiteral("jxc_hjxx")), 1);
        // Kept: partners, dictionaries, system tables and the closing record.
        QCOMPARE(count(QStringLiteral("jxc_ghsxx")), 2);
        QCOMPARE(count(QStringLiteral("jxc_color")), 3);
        QCOMPARE(count(QStringLiteral("jxc_admin")), 2);
        QCOMPARE(count(QStringLiteral("jxc_nj")), 1);
        QCOMPARE(count(QStringLiteral("jxc_backup")), 1);
        QCOMPARE(count(QStringLiteral("jxc_import")), 34);
        // The renamed customer type keeps its new name here; clearAllData below resets it.
        QCOMPARE(value(QStringLiteral("select kt_name from jxc_khtype where kt_sn='1001'")), QStringLiteral("批发"));
    }

    // Clearing all data also resets partners and their types to the seed: the extra supplier and
    // customer go and the renamed type is named again. Goods, dictionaries and operators stay.
    void clearAllData()
    {
        fillBusiness();
        schema::clearAllData();

        // The goods keep their supplier number 100002 even though that supplier row is removed.
        QCOMPARE(rowText(QStringLiteral("select g_kc,ghs_sn from jxc_goods where g_sn='1000001'")),
                 QStringLiteral("0/100002"));
        QCOMPARE(count(QStringLiteral("jxc_ghsxx")), 1);
        // Only the seeded supplier remains, with its balance back at 0.
        QCOMPARE(rowText(QStringLiteral("select ghs_sn,ghs_lwje from jxc_ghsxx")), QStringLiteral("100001/0"));
        QCOMPARE(count(QStringLiteral("jxc_khxx")), 1);
        QCOMPARE(count(QStringLiteral("jxc_ghstype")), 3);
        QCOMPARE(count(QStringLiteral("jxc_zone")), 3);
        QCOMPARE(value(QStringLiteral("select kt_name from jxc_khtype where kt_sn='1001'")), QStringLiteral("一级"));
        QCOMPARE(count(QStringLiteral("jxc_dept")), 5);
        QCOMPARE(count(QStringLiteral("jxc_jhd")), 0);
        // Kept: goods, dictionaries, operators, closing record, backup settings.
        QCOMPARE(count(QStringLiteral("jxc_goods")), 2);
        QCOMPARE(count(QStringLiteral("jxc_color")), 3);
        QCOMPARE(count(QStringLiteral("jxc_admin")), 2);
        QCOMPARE(count(QStringLiteral("jxc_nj")), 1);
        QCOMPARE(count(QStringLiteral("jxc_backup")), 1);
    }

    // If any step fails, every earlier step is undone: after the error, stock, departments,
    // documents and suppliers are all as fillBusiness left them.
    void clearingIsAllOrNothing()
    {
        fillBusiness();
        // A view in the place of a table that the clearing recreates late makes it fail
        // after earlier tables were already recreated.
        db::runSql(QStringLiteral("drop table jxc_goodstmp"));
        db::runSql(QStringLiteral("create view jxc_goodstmp as select * from jxc_dw"));
        // The error reaches the caller as a DbError instead of leaving a half-cleared database.
        QVERIFY_THROWS_EXCEPTION(DbError, schema::clearAllData());
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='1000001'")), QStringLiteral("10"));
        QCOMPARE(count(QStringLiteral("jxc_dept")), 6);
        QCOMPARE(count(QStringLiteral("jxc_jhd")), 1);
        QCOMPARE(count(QStringLiteral("jxc_ghsxx")), 2);
    }

    // Asking for a table the schema does not define is an error, not a silent no-op.
    void unknownTableIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, schema::createTable(QStringLiteral("jxc_nosuch")));
    }

    // Recreating a table brings back its full seed: jxc_import again holds rows 1 to 34, numbered
    // from 1 and not after the kept rows. jxc_nj, which has no seed, comes back empty.
    void createRoutineRestoresSeeds()
    {
        db::runSql(QStringLiteral("delete from jxc_import where id>10"));
        db::runSql(QStringLiteral("insert into jxc_nj (nj_year) values ('2016')"));
        schema::createImport();
        schema::createNj();
        QCOMPARE(count(QStringLiteral("jxc_import")), 34);
        QCOMPARE(value(QStringLiteral("select min(id)||'-'||max(id) from jxc_import")), QStringLiteral("1-34"));
        QCOMPARE(count(QStringLiteral("jxc_nj")), 0);
    }

    // Both connections are closed and both databases dropped, so prepareDataFolder meets a first
    // start. It creates the business database with its seeds and the system database with one
    // default set of books.
    void firstStartMakesTheDatabases()
    {
        db::closeDb();
        db::closeZtDb();
        for (const QString &f : {QStringLiteral("jxc.mdb"), QStringLiteral("codeinfo.dll")})
            if (db::databaseExists(f))
                db::dropDatabase(f);

        startup::prepareDataFolder();
        db::connectDb(QStringLiteral("jxc.mdb"));
        db::connectZtDb();
        // The import map and the admin operator show the seeds were written.
        QCOMPARE(count(QStringLiteral("jxc_import")), 34);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_admin where a_name='admin'")), QStringLiteral("1"));
        QCOMPARE(db::getSqlValueZt(QStringLiteral("select zt_sn||'|'||zt_name||'|'||zt_dbname from jxc_xtzt")),
                 QStringLiteral("100001|总店|jxc.mdb"));
        QCOMPARE(db::getSqlValueZt(QStringLiteral("select zt_default from jxc_xtzt")), QStringLiteral("True"));
        QCOMPARE(db::getSqlValueZt(QStringLiteral("select zt_forbid from jxc_xtzt")), QStringLiteral("False"));

        // A later start leaves both databases as they are.
        db::runSql(QStringLiteral("insert into jxc_log (log_note) values ('kept')"));
        // A second set of books is added to the system database to see that a later start keeps
        // it.
        db::runSqlZt(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid) values ('100002','分店',0,0)"));
        db::closeDb();
        db::closeZtDb();
        startup::prepareDataFolder();
        db::connectDb(QStringLiteral("jxc.mdb"));
        db::connectZtDb();
        // jxc_log has no seed rows, so the single row is the one inserted before the restart.
        QCOMPARE(count(QStringLiteral("jxc_log")), 1);
        // With 0/1 flags the default set comes first in descending order.
        QCOMPARE(db::getSqlValueZt(QStringLiteral("select zt_name from jxc_xtzt order by zt_default desc, id")),
                 QStringLiteral("总店"));
        db::closeZtDb();
        // Leaves no system database behind for later tests; the business database stays connected.
        db::dropDatabase(QStringLiteral("codeinfo.dll"));
    }

private:
    // A goods with stock, satellites and postings; an extra department, shelf, colour,
    // supplier, customer and operator; a renamed customer type; a closing record and
    // backup settings.
    void fillBusiness()
    {
        // The goods points at supplier 100002 and shelf '二号架', both added below, so the clearing
        // tests can see what happens to the references.
        db::runSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_pjjj,g_hyj,g_scjj,g_cgpl,ghs_sn,hj_name) "
                                  "values ('1000001','螺丝',10,5,50,4,3,'100002','二号架')"));
        // Every document row shares the number CJ16110310001: a purchase order, its line, the
        // ledger posting and the payable.
        const QStringList statements{
            "insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('1000001','00000000',1)",
            "insert into jxc_goodstm (g_sn,g_sptm) values ('1000001','6900000000001')",
            "insert into jxc_goodsdw (g_sn,dw_name,g_zhxs) values ('1000001','箱',12)",
            "insert into jxc_jhd (gl_djh,ghs_sn,j_status) values ('CJ16110310001','100002',1)",
            "insert into jxc_jhsp (gl_djh,g_sn,jh_sl) values ('CJ16110310001','1000001',10)",
            "insert into jxc_goodslist (gl_flag,gl_djh,g_sn,gl_sl) values ('cj','CJ16110310001','1000001',10)",
            "insert into jxc_ysyfk (gl_djh,k_type,k_ghskh,k_yfje) values ('CJ16110310001','ghs','100002',100)",
            "insert into jxc_log (log_note) values ('登录系统')",
            "insert into jxc_khbj (g_sn,kh_sn,kb_dj) values ('1000001','100001',6)",
            "insert into jxc_tempspxf (g_sn,a_name) values ('1000001','admin')",
            "insert into jxc_dept (de_sn,de_name) values ('100006','销售部')",
            "insert into jxc_hjxx (hj_sn,hj_name) values ('100002','二号架')",
            "insert into jxc_color (color_sn,color_name) values ('100003','绿色')",
            "insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_lwje) values ('100002','五金厂',100)",
            "insert into jxc_khxx (kh_sn,kh_name,kh_lwje) values ('100002','张三',20)",
            "update jxc_khtype set kt_name='批发' where kt_sn='1001'",
            "insert into jxc_admin (a_sn,a_name,r_sn) values ('100002','李四','100001')",
            "insert into jxc_nj (nj_year,nj_xm) values ('2016','结转')",
            "insert into jxc_backup (back_auto,back_sj,back_days,back_exit) values (1,2,0,0)",
        };
        // Statements run one by one in list order; any failure throws out of the test.
        for (const QString &sql : statements)
            db::runSql(sql);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
