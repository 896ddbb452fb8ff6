// Session state, parameters, numbering, rights, log and the small shared lookups.

#include "core/database/db.h"
#include "core/session/classcodes.h"
#include "core/session/combos.h"
#include "core/session/lookups.h"
#include "core/session/numbering.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/system/seams.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QComboBox>
#include <QtTest>

// Each test slot runs on the session that init sets up. The expected numbers below, such as
// CJ161103…, the log time and the decimals, depend on the date and settings that fixture gives.
class TestSession : public QObject
{
    Q_OBJECT

    static QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }

    // A pending purchase receipt: header and n lines, for an operator.
    static qint64 draft(const QString &number, const QString &op, const QString &date, int lines = 1, int status = 0)
    {
        // The header carries the number, operator, date and status. Its id is what callers keep,
        // because fixDjhCollision may give the header another number, so the id is the only stable
        // way to find it again.
        const qint64 id = db::insertRow(QStringLiteral("jxc_jhd"), {{"gl_djh", number}, {"a_name", op},
                                                                    {"j_jhrq", date}, {"j_status", status}});
        // Lines carry only the number and the operator, not the header's id, so they follow
        // whichever header holds that pair. With lines = 0 only a header is written, which the
        // collision tests use as an empty copy.
        for (int i = 0; i < lines; ++i)
            db::insertRow(QStringLiteral("jxc_jhsp"), {{"gl_djh", number}, {"a_name", op}, {"g_sn", "1"}});
        return id;
    }

private slots:
    // Runs once before all slots, unlike init below, which runs before each slot.
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        // Reset before every slot, so curAdmin, curRole and SysPara changes made by one test do
        // not carry into the next.
        stockfixture::freshSession();   // administrator, 2016-11-03, decimals 2
    }

    // Checks what loadSysPara leaves in SysPara and in the globals beside it when the seeded
    // parameter row is untouched.
    void parameterDefaults()
    {
        loadSysPara();
        QCOMPARE(SysPara.cs_kc, QStringLiteral("True"));
        QCOMPARE(SysPara.cs_shdj, QStringLiteral("False"));
        QCOMPARE(SysPara.cs_xsjgts, QStringLiteral("1"));
        QCOMPARE(SysPara.cs_cbjs, QStringLiteral("2"));
        QCOMPARE(SysPara.cs_mchid, QString());
        QCOMPARE(amountDecimals, 2);
        QCOMPARE(qtyDecimals, 2);
        QVERIFY(showCostPrice);
        QVERIFY(showSalePrice);
        QCOMPARE(spxsReport, QStringLiteral("spxs.fr3"));
        QVERIFY(!SysPara.c_name.isEmpty());
        // No backup row yet: empty texts, interval 0.
        QCOMPARE(SysPara.back_auto, QString());
        QCOMPARE(SysPara.back_exit, QString());
        QCOMPARE(SysPara.back_sj, 0);
    }

    void parameterEdgeValues()
    {
        // A NULL decimals setting reads as 0 decimals, and a NULL stock flag as empty text rather
        // than "False".
        db::runSql(QStringLiteral("update jxc_xtcs set cs_xsws=NULL, cs_kc=NULL"));
        // The backup columns are read differently: back_auto 1 comes back as "1", back_exit 0 as
        // "False", and back_sj as a number.
        db::runSql(QStringLiteral("insert into jxc_backup (back_auto,back_sj,back_exit) values (1,4,0)"));
        // Fourteen '1's grant every right up to position 14, so cost prices stay shown while
        // anything past the text counts as denied.
        db::runSql(QStringLiteral("update jxc_role set qtcz=? where r_sn='100001'"), {QString(14, QLatin1Char('1'))});
        loadSysPara();
        QCOMPARE(amountDecimals, 0);
        QCOMPARE(SysPara.cs_kc, QString());
        QCOMPARE(SysPara.back_auto, QStringLiteral("1"));
        QCOMPARE(SysPara.back_exit, QStringLiteral("False"));
        QCOMPARE(SysPara.back_sj, 4);
        // Right 15 is beyond the shortened text: sale prices hidden, the other templates.
        QVERIFY(showCostPrice);
        QVERIFY(!showSalePrice);
        QCOMPARE(spxsReport, QStringLiteral("spxs4.fr3"));
        QCOMPARE(xsthReport, QStringLiteral("xsth4.fr3"));
    }

    void serials()
    {
        // The expected value is computed from the seed's current maximum, so the test holds
        // whatever the seed contains.
        QCOMPARE(getNextSn(QStringLiteral("jxc_zone"), QStringLiteral("z_sn")),
                 QString::number(value(QStringLiteral("select max(z_sn) from jxc_zone")).toInt() + 1));
        db::runSql(QStringLiteral("delete from jxc_zone"));
        // On an empty table numbering starts at 100001. After 100099 it gives 100100, so the next
        // number is the maximum plus one.
        QCOMPARE(getNextSn(QStringLiteral("jxc_zone"), QStringLiteral("z_sn")), QStringLiteral("100001"));
        db::runSql(QStringLiteral("insert into jxc_zone (z_sn,z_name) values ('100099','x')"));
        QCOMPARE(getNextSn(QStringLiteral("jxc_zone"), QStringLiteral("z_sn")), QStringLiteral("100100"));
    }

    void documentNumbers()
    {
        const QString t = QStringLiteral("jxc_jhsp"), c = QStringLiteral("gl_djh"), p = QStringLiteral("CJ");
        // The number is the prefix, the session date as yyMMdd (161103), then a counter that
        // starts at 10001 for a date with no numbers yet.
        QCOMPARE(getDjh(t, c, p), QStringLiteral("CJ16110310001"));
        draft(QStringLiteral("CJ16110310001"), QStringLiteral("admin"), QStringLiteral("2016-11-03"));
        // The draft from the line above now holds …10001 for that date, so the next number is
        // …10002.
        QCOMPARE(getDjh(t, c, p), QStringLiteral("CJ16110310002"));
        QCOMPARE(getDjhByDate(t, c, p, QStringLiteral("2016-11-04")), QStringLiteral("CJ16110410001"));
        // The test expects this stray line, CJ16110509999, to still leave …10001 as the next
        // number for 2016-11-05.
        db::runSql(QStringLiteral("insert into jxc_jhsp (gl_djh) values ('CJ16110509999')"));
        QCOMPARE(getDjhByDate(t, c, p, QStringLiteral("2016-11-05")), QStringLiteral("CJ16110510001"));
        // Another prefix on the same table counts on its own.
        QCOMPARE(getDjhByDate(t, c, QStringLiteral("CT"), QStringLiteral("2016-11-03")), QStringLiteral("CT16110310001"));
        // A date not written as yyyy-MM-dd is refused with a DbError rather than producing a
        // number.
        QVERIFY_THROWS_EXCEPTION(DbError, getDjhByDate(t, c, p, QStringLiteral("03/11/2016")));
    }

    void registrationNumbersLookAtBothTables()
    {
        db::runSql(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq) values ('YS16110310005','2016-11-03')"));
        db::runSql(QStringLiteral("insert into jxc_ysyfk_dj (gl_djh) values ('YS16110310007')"));
        // For the YS prefix both tables count, and the highest counter wins. 10005 in jxc_ysyfk
        // and 10007 in jxc_ysyfk_dj give 10008.
        QCOMPARE(getDjh(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), QStringLiteral("YS")),
                 QStringLiteral("YS16110310008"));
        // Other prefixes do not look at the registrations table.
        db::runSql(QStringLiteral("insert into jxc_ysyfk_dj (gl_djh) values ('CJ16110310007')"));
        QCOMPARE(getDjh(QStringLiteral("jxc_jhsp"), QStringLiteral("gl_djh"), QStringLiteral("CJ")),
                 QStringLiteral("CJ16110310001"));
    }

    void numberTaken()
    {
        const QString t = QStringLiteral("jxc_jhsp"), c = QStringLiteral("gl_djh");
        QVERIFY(!isDjhTaken(t, c, QStringLiteral("CJ16110310001")));
        draft(QStringLiteral("CJ16110310001"), QStringLiteral("admin"), QStringLiteral("2016-11-03"));
        // A number held only by the current operator's own draft does not count as taken.
        QVERIFY(!isDjhTaken(t, c, QStringLiteral("CJ16110310001")));
        curAdmin = QStringLiteral("王五");
        // Once another operator is current, the same draft makes the number taken.
        QVERIFY(isDjhTaken(t, c, QStringLiteral("CJ16110310001")));
    }

    void collisionRenumbersTheLaterOperator()
    {
        const QString n = QStringLiteral("CJ16110310001");
        const qint64 first = draft(n, QStringLiteral("admin"), QStringLiteral("2016-11-03"), 2);
        const qint64 second = draft(n, QStringLiteral("李四"), QStringLiteral("2016-11-04 10:00"), 3);
        // admin's draft keeps the number. 李四's draft, dated 2016-11-04 10:00, is renumbered by
        // that date, and the time of day plays no part.
        fixDjhCollision(n, QStringLiteral("CJ"));
        QCOMPARE(value(QStringLiteral("select gl_djh from jxc_jhd where id=?"), {first}), n);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=? and a_name='admin'"), {n}),
                 QStringLiteral("2"));
        // The other operator's header and lines move to a number of their own date.
        QCOMPARE(value(QStringLiteral("select gl_djh from jxc_jhd where id=?"), {second}), QStringLiteral("CJ16110410001"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh='CJ16110410001' and a_name=?"),
                       {QStringLiteral("李四")}), QStringLiteral("3"));
        // Only admin's two lines remain on the original number, and 李四's three moved with their
        // header.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {n}), QStringLiteral("2"));
    }

    void collisionWithAuditedHeader()
    {
        const QString n = QStringLiteral("CJ16110310001");
        draft(n, QStringLiteral("admin"), QStringLiteral("2016-11-03"), 1, 1);        // audited
        draft(n, QStringLiteral("admin"), QStringLiteral("2016-11-03"), 0, 0);        // auditor's surplus copy
        const qint64 other = draft(n, QStringLiteral("李四"), QStringLiteral("2016-11-03"), 1);
        const qint64 otherCopy = draft(n, QStringLiteral("李四"), QStringLiteral("2016-11-03"), 0);
        // Expected outcome: the audited header alone keeps the number. admin's empty copy and 李四's
        // empty copy are removed, and 李四's header with one line moves to a fresh number of
        // 2016-11-03.
        fixDjhCollision(n, QStringLiteral("CJ"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhd where gl_djh=?"), {n}), QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {n}), QStringLiteral("1"));
        const QString moved = value(QStringLiteral("select gl_djh from jxc_jhd where id=?"), {other});
        QVERIFY(moved.startsWith(QStringLiteral("CJ161103")) && moved != n);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhd where id=?"), {otherCopy}), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {moved}), QStringLiteral("1"));
    }

    // A chosen draft keeps the number for its operator, also when it is neither the first
    // operator's nor that operator's first copy; beside an audited header it survives
    // under a fresh number.
    void collisionKeepsTheChosenDraft()
    {
        const QString n = QStringLiteral("CJ16110310001");
        const qint64 first = draft(n, QStringLiteral("admin"), QStringLiteral("2016-11-03"), 2);
        const qint64 otherCopy = draft(n, QStringLiteral("李四"), QStringLiteral("2016-11-03"), 3);
        const qint64 chosen = draft(n, QStringLiteral("李四"), QStringLiteral("2016-11-03"), 0);
        fixDjhCollision(n, QStringLiteral("CJ"), chosen);
        QCOMPARE(value(QStringLiteral("select gl_djh from jxc_jhd where id=?"), {chosen}), n);
        // These three lines are the ones written with otherCopy. Lines go by number and operator,
        // so they now belong with the chosen header.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {n}), QStringLiteral("3"));
        // The first operator's draft moves to the next free number of the same date, …10002, and
        // takes its two lines along.
        QCOMPARE(value(QStringLiteral("select gl_djh from jxc_jhd where id=?"), {first}), QStringLiteral("CJ16110310002"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh='CJ16110310002'")), QStringLiteral("2"));
        // The chosen operator's other copy is left for the audit to remove.
        QCOMPARE(value(QStringLiteral("select gl_djh from jxc_jhd where id=?"), {otherCopy}), n);

        const QString m = QStringLiteral("CJ16110310005");
        draft(m, QStringLiteral("admin"), QStringLiteral("2016-11-03"), 1, 1);   // audited
        draft(m, QStringLiteral("李四"), QStringLiteral("2016-11-03"), 2);
        const qint64 chosen2 = draft(m, QStringLiteral("李四"), QStringLiteral("2016-11-03"), 0);
        fixDjhCollision(m, QStringLiteral("CJ"), chosen2);
        const QString moved = value(QStringLiteral("select gl_djh from jxc_jhd where id=?"), {chosen2});
        QVERIFY(moved.startsWith(QStringLiteral("CJ161103")) && moved != m);
        // Only the chosen header holds the new number, yet 李四's two lines, written with the other
        // copy, moved there too.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhd where gl_djh=?"), {moved}), QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {moved}), QStringLiteral("2"));
        // The audited header stays alone on the original number.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhd where gl_djh=?"), {m}), QStringLiteral("1"));
    }

    void rights_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("granted");
        // Positions are 1-based: in "0101", position 2 is '1' (granted) and position 3 is '0'
        // (denied).
        QTest::newRow("granted") << "0101" << 2 << true;
        QTest::newRow("denied") << "0101" << 3 << false;
        // A position past the end of the text, or any position in an empty text, is denied.
        QTest::newRow("beyond the text") << "11111111111" << 12 << false;
        QTest::newRow("empty") << "" << 1 << false;
    }
    void rights()
    {
        QFETCH(QString, rights);
        QFETCH(int, position);
        QFETCH(bool, granted);
        db::runSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl) values ('100002','仓管',?)"), {rights});
        db::runSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn) values ('100002','张三','100002')"));
        // hasRight reads the rights of curRole, while hasRightOf finds the role through the
        // operator's name (张三 → 100002). Both must agree.
        curRole = QStringLiteral("100002");
        QCOMPARE(hasRight(QStringLiteral("cggl"), position), granted);
        QCOMPARE(hasRightOf(QStringLiteral("cggl"), position, QStringLiteral("张三")), granted);
        curRole = QStringLiteral("999999");
        // An unknown role and an unknown rights column both give false rather than an exception.
        QVERIFY(!hasRight(QStringLiteral("cggl"), 1));
        QVERIFY(!hasRight(QStringLiteral("no_such_column"), 1));
    }

    void log()
    {
        curAdmin = QStringLiteral("张三");
        writeLog(QStringLiteral("登录系统"));
        const RowSet rs = db::readRows(QStringLiteral("select log_time,a_name,log_note from jxc_log"));
        QCOMPARE(rs.rowCount(), 1);
        // The time is the fixed one the test session supplies, not the wall clock, which is why an
        // exact match can be asserted.
        QCOMPARE(rs.text(0, 0), QStringLiteral("2016-11-03 09:30:00"));
        QCOMPARE(rs.text(0, 1), QStringLiteral("张三"));
        QCOMPARE(rs.text(0, 2), QStringLiteral("登录系统"));
    }

    void classCodes()
    {
        // The seed holds the root (node 1) and 默认类别 1000.
        auto addClass = [](int cid, int pid, const QString &name) {
            db::runSql(QStringLiteral("insert into jxc_goodsclass (gc_cid,gc_pid,gc_name,gc_sn) values (?,?,?,'')"),
                       {cid, pid, name});
        };
        addClass(50, 1, QStringLiteral("电脑配件"));
        // The seed already holds 1000 under the root, so a new child of the root gets 1001.
        QCOMPARE(getNextClassSn(QStringLiteral("50")), QStringLiteral("1001"));
        setClassSnJm(QStringLiteral("50"));
        QCOMPARE(value(QStringLiteral("select gc_sn from jxc_goodsclass where gc_cid=50")), QStringLiteral("1001"));
        // setClassSnJm writes both the class number and its short code, built from the initials of
        // the name (电脑配件 → DNPJ).
        QCOMPARE(value(QStringLiteral("select gc_jm from jxc_goodsclass where gc_cid=50")), QStringLiteral("DNPJ"));
        addClass(51, 50, QStringLiteral("内存"));
        // A child's number is its parent's number followed by a counter starting at 100: 1001 →
        // 1001100.
        QCOMPARE(getNextClassSn(QStringLiteral("51")), QStringLiteral("1001100"));
        setClassSnJm(QStringLiteral("51"));
        addClass(52, 50, QStringLiteral("硬盘"));
        // Class 51 was given its number on the line before. That step is needed for sibling 52 to
        // count past it to 1001101.
        QCOMPARE(getNextClassSn(QStringLiteral("52")), QStringLiteral("1001101"));
    }

    void goodsNumbers()
    {
        auto addGoods = [](const QString &sn, int cid) {
            db::runSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,gc_cid) values (?,'x',?)"), {sn, cid});
        };
        // A goods number is the class code followed by a seven-digit counter. An empty class
        // starts at 0000001.
        QCOMPARE(getNextGoodsSn(QStringLiteral("7")), QStringLiteral("70000001"));
        addGoods(QStringLiteral("70000001"), 7);
        QCOMPARE(getNextGoodsSn(QStringLiteral("7")), QStringLiteral("70000002"));
        addGoods(QStringLiteral("54000009"), 54);
        // Counting continues from the class's highest number, so 54000009 → 54000010.
        QCOMPARE(getNextGoodsSn(QStringLiteral("54")), QStringLiteral("54000010"));
        addGoods(QStringLiteral("ABC"), 2);   // a text number does not count
        QCOMPARE(getNextGoodsSn(QStringLiteral("2")), QStringLiteral("20000001"));
        // Maps an import column's display name to the table's column name. An unknown name gives
        // empty text.
        QCOMPARE(getImportFieldId(QStringLiteral("商品编号"), QStringLiteral("jxc_goods")), QStringLiteral("g_sn"));
        QCOMPARE(getImportFieldId(QStringLiteral("没有"), QStringLiteral("jxc_goods")), QString());
        // White space counts on neither side; a character more than the map's names does.
        QCOMPARE(getImportFieldId(QStringLiteral(" 商品\r\n编号\t\u3000"), QStringLiteral("jxc_goods")), QStringLiteral("g_sn"));
        // A name of white space alone matches nothing.
        QCOMPARE(getImportFieldId(QStringLiteral("\n \t"), QStringLiteral("jxc_goods")), QString());
        QCOMPARE(getImportFieldId(QStringLiteral("商品编号") + QString(40, QLatin1Char(' ')) + QStringLiteral("x"),
                                  QStringLiteral("jxc_goods")),
                 QString());
    }

    void combosAndDefaults()
    {
        QComboBox combo;
        fillComboBox(&combo, QStringLiteral("jxc_dw"), QStringLiteral("dw_name"), QStringLiteral("增加新单位..."),
                     QStringLiteral("1"), QStringLiteral("id desc"));
        // fillComboBox puts an empty entry first, then the add-new text, then the rows in the
        // given order (here id desc).
        QCOMPARE(combo.itemText(0), QString());
        QCOMPARE(combo.itemText(1), QStringLiteral("增加新单位..."));
        QCOMPARE(combo.itemText(2), QStringLiteral("套"));
        fillCxComboBox(&combo, QStringLiteral("jxc_dw"), QStringLiteral("dw_name"), QStringLiteral("全部"),
                       QStringLiteral("1"), QStringLiteral("id"));
        QCOMPARE(combo.itemText(0), QStringLiteral("全部"));
        // fillCxComboBox puts the "all" text first, and the test expects an empty entry after it.
        QCOMPARE(combo.itemText(1), QString());
        fillCodeComboBoxWhere(&combo, QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_name"), QStringLiteral("添加..."),
                              QString(), QStringLiteral("id"), QStringLiteral("ghs_sn"));
        QCOMPARE(combo.itemText(combo.count() - 1), QStringLiteral("普通供货商"));
        // With a code column, getComboCode returns the row's code for an item (100001 for item 0
        // here).
        QCOMPARE(getComboCode(&combo, 0), QStringLiteral("100001"));
        fillCodeComboBox(&combo, QStringLiteral("jxc_khtype"), QStringLiteral("kt_name"), QStringLiteral("所有"),
                         QStringLiteral("id"), QStringLiteral("kt_sn"));
        // In fillCodeComboBox the leading "all" entry carries the code -1. An index past the end
        // gives empty text.
        QCOMPARE(getComboCode(&combo, 0), QStringLiteral("-1"));
        QCOMPARE(getComboCode(&combo, 1), QStringLiteral("1000"));
        QCOMPARE(getComboCode(&combo, 99), QString());
        fillJsfsCombo(&combo, QStringLiteral("cg"));
        QCOMPARE(combo.itemText(1), QStringLiteral("余款记入应付帐"));

        QCOMPARE(getDefaultGhsSn(), QStringLiteral("100001"));
        QCOMPARE(getDefaultKhName(), QStringLiteral("普通客户"));
        db::runSql(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_default,ghs_forbid) values ('100002','乙',0,0)"));
        db::runSql(QStringLiteral("update jxc_ghsxx set ghs_forbid=1 where ghs_sn='100001'"));
        // When the default supplier is forbidden, the first one not forbidden is returned instead.
        QCOMPARE(getDefaultGhsSn(), QStringLiteral("100002"));
        db::runSql(QStringLiteral("update jxc_ghsxx set ghs_forbid=1"));
        // With every supplier forbidden there is no default, so the result is empty text.
        QCOMPARE(getDefaultGhsSn(), QString());
    }

    void basketAndZones()
    {
        db::runSql(QStringLiteral("insert into jxc_tempspxf (a_name,g_sn) values ('admin','1'),('李四','2')"));
        // Only the current operator's rows (admin's) are cleared, which leaves 李四's one row.
        clearTempSpxf();
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_tempspxf")), QStringLiteral("1"));

        db::runSql(QStringLiteral("delete from jxc_zone"));
        ensureZone(QStringLiteral("华东地区"));
        ensureZone(QStringLiteral("华东地区"));
        ensureZone(QString());
        // Repeating a name, or passing an empty one, adds no zone.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_zone")), QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("select z_sn from jxc_zone")), QStringLiteral("100001"));
        QCOMPARE(value(QStringLiteral("select z_jm from jxc_zone")), QStringLiteral("HDDQ"));
        // The first zone gets 100001 and the initials of its name (HDDQ), and it is not marked as
        // the default.
        QCOMPARE(value(QStringLiteral("select z_default from jxc_zone")), QStringLiteral("False"));
    }

    void units()
    {
        db::runSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,dw_name,g_sptm,g_pjjj) values ('G1','笔','支','690',2.5)"));
        db::runSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_zhxs,g_sptm) values ('G1','盒',12,'691')"));
        // The goods' own unit has factor 1, and an extra unit takes its factor from jxc_goodsdw.
        QCOMPARE(getUnitFactor(QStringLiteral("G1"), QStringLiteral("支")), 1.0);
        QCOMPARE(getUnitFactor(QStringLiteral("G1"), QStringLiteral("盒")), 12.0);
        QCOMPARE(getAvgCost(QStringLiteral("G1")), 2.5);
        QComboBox combo;
        SysPara.cs_fzdw = QStringLiteral("False");
        fillGoodsUnits(&combo, QStringLiteral("G1"));
        QCOMPARE(combo.count(), 1);
        // With extra units switched off, only the base unit is listed, and 盒's barcode falls back
        // to the goods' own 690.
        QCOMPARE(getUnitBarcode(QStringLiteral("G1"), QStringLiteral("盒")), QStringLiteral("690"));
        SysPara.cs_fzdw = QStringLiteral("True");
        fillGoodsUnits(&combo, QStringLiteral("G1"));
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.itemText(1), QStringLiteral("盒"));
        // With extra units on, both units are listed and 盒 has its own barcode, 691.
        QCOMPARE(getUnitBarcode(QStringLiteral("G1"), QStringLiteral("盒")), QStringLiteral("691"));
        QCOMPARE(getLastPrice(QStringLiteral("100001"), QStringLiteral("G1")), QString());
        // With no earlier record the last price is empty, and an unknown customer's type falls
        // back to 1000.
        QCOMPARE(getKhTypeSn(QStringLiteral("nobody")), QStringLiteral("1000"));
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
