// Print variables and line selects of the documents: the customer's balances on a sale
// print, amounts in capitals with their signs, the kinds that keep the report's variables,
// and the line selects of every kind on both backends.

#include "core/database/db.h"
#include "core/posting/printvars.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "core/text/capitals.h"
#include "platform/report/report.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QtTest>

namespace {

// Runs a UTF-8 SQL literal with optional bound parameters; the statements carry Chinese text, so
// fromUtf8 keeps it intact.
void run(const char *sql, const db::Params &p = {}) { db::runSql(QString::fromUtf8(sql), p); }

// Looks a variable up by name in the PrintVars result so the tests can compare it with expected
// text.
QString var(const PrintVars &v, const char *name) { return v.value(QString::fromLatin1(name)); }

// A customer with a balance in the receivable ledger.
void customerWithBalance(const QString &balance)
{
    // The sale and return rows below refer to customer 100002.
    run("insert into jxc_khxx (kh_sn,kh_name,kh_lxr,kh_tele,kh_address,kh_note) "
        "values ('100002','老王商行','王五','139','东街1号','月结')");
    // The balance goes into k_ljje of a 'kh' ledger row for that customer, dated two days before
    // the sale.
    run("insert into jxc_ysyfk (gl_djh,k_rq,k_ljje,k_type,k_ghskh) values ('YS16110110001','2016-11-01',?,'kh','100002')",
        {balance});
}

// Inserts sale XS16110310001 for customer 100002 with 500 due, 300 paid and no discount. Status
// and jsfs are bound: the tests use status 0 for pending and 1 for audited, and jsfs 1 for on
// account and 0 for settled by payment. The note's doubled quote is stored as it's.
void sale(int status, int jsfs)
{
    run("insert into jxc_lsxsd (gl_djh,kh_sn,ls_xsrq,ls_yfje,ls_sfje,ls_yhje,ls_status,ls_jsfs,ls_note) "
        "values ('XS16110310001','100002','2016-11-03',500,300,0,?,?,'it''s ok')",
        {status, jsfs});
}

} // namespace

class TestPrintVars : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockfixture::freshSession();   // administrator, 2016-11-03, decimals 2
    }

    void pendingSaleOnAccount()
    {
        customerWithBalance(QStringLiteral("200"));
        sale(0, 1);
        const PrintVars v = printVariables(QStringLiteral("XS16110310001"), QStringLiteral("spxs"));
        // In the pending on-account case, khqk is the 200 already owed. ljqkje adds the unpaid 500
        // - 300 = 200 to it, giving 400.
        QCOMPARE(var(v, "khqk"), QStringLiteral("200"));
        QCOMPARE(var(v, "ljqkje"), QStringLiteral("400"));
        QCOMPARE(var(v, "xxyf"), QStringLiteral("500"));
        QCOMPARE(var(v, "xxsf"), QStringLiteral("300"));
        QCOMPARE(var(v, "xxyh"), QStringLiteral("0"));
        QCOMPARE(var(v, "yf"), capitals::amountToCapital(QStringLiteral("500")));
        QCOMPARE(var(v, "sf"), capitals::amountToCapital(QStringLiteral("300")));
        QCOMPARE(var(v, "jhDate"), QStringLiteral("2016-11-03"));
        QCOMPARE(var(v, "khName"), QStringLiteral("老王商行"));
        QCOMPARE(var(v, "khNote"), QStringLiteral("月结"));
        QCOMPARE(var(v, "comName"), SysPara.c_name);
        // A sale print sets clearFirst; reportGetsTheVariables shows the effect, because a
        // variable set earlier is gone after setPrintVars.
        QVERIFY(v.clearFirst);
    }

    // After the audit the ledger holds the sale: the same two figures.
    void auditedSaleOnAccount()
    {
        customerWithBalance(QStringLiteral("200"));
        // Once audited, the sale has a ledger row of its own, yet both figures must stay at 200
        // and 400, as in the pending case.
        run("insert into jxc_ysyfk (gl_djh,k_rq,k_ljje,k_type,k_ghskh) "
            "values ('XS16110310001','2016-11-03',400,'kh','100002')");
        sale(1, 1);
        const PrintVars v = printVariables(QStringLiteral("XS16110310001"), QStringLiteral("spxs"));
        QCOMPARE(var(v, "khqk"), QStringLiteral("200"));
        QCOMPARE(var(v, "ljqkje"), QStringLiteral("400"));
    }

    void saleSettledByPaymentShowsCurrentBalance()
    {
        customerWithBalance(QStringLiteral("200.5"));
        // With jsfs 0 nothing is added for the sale, so both figures equal the ledger balance, and
        // the fraction 200.5 comes back as written.
        sale(0, 0);
        const PrintVars v = printVariables(QStringLiteral("XS16110310001"), QStringLiteral("spxs"));
        QCOMPARE(var(v, "khqk"), QStringLiteral("200.5"));
        QCOMPARE(var(v, "ljqkje"), QStringLiteral("200.5"));
    }

    void returnsPrintTheirAmounts()
    {
        // A customer return's amounts are stored negative, yet yf and sf print the capitals of the
        // positive 100 and 60.5.
        run("insert into jxc_xsthd (gl_djh,kh_sn,th_xsrq,th_yfje,th_sfje) values ('XT16110310001','100002','2016-11-03',-100,-60.5)");
        PrintVars v = printVariables(QStringLiteral("XT16110310001"), QStringLiteral("xsth"));
        QCOMPARE(var(v, "yf"), capitals::amountToCapital(QStringLiteral("100")));
        QCOMPARE(var(v, "sf"), capitals::amountToCapital(QStringLiteral("60.5")));
        QVERIFY(!v.value(QStringLiteral("yf")).isEmpty());
        // The values list is searched directly, because var() would give an empty string either
        // way; a return print must carry no khNote entry at all.
        QVERIFY(std::none_of(v.values.begin(), v.values.end(), [](const auto &p) { return p.first == QLatin1String("khNote"); }));

        // Unlike the customer return, a supplier return keeps the sign in its capitals (-100).
        // Supplier 100001 is not inserted here, so its name must already be in the fresh database.
        run("insert into jxc_thd (gl_djh,ghs_sn,th_thrq,th_yfje,th_sfje) values ('CT16110310001','100001','2016-11-03',-100,-100)");
        v = printVariables(QStringLiteral("CT16110310001"), QStringLiteral("cgth"));
        QCOMPARE(var(v, "yf"), capitals::amountToCapital(QStringLiteral("-100")));
        QCOMPARE(var(v, "ghsName"), QStringLiteral("普通供货商"));
    }

    // The report receives text constants: a quote in a note survives.
    void reportGetsTheVariables()
    {
        customerWithBalance(QStringLiteral("200"));
        sale(0, 1);
        report::Report r;
        // A variable left from an earlier print must be gone after setPrintVars for a sale.
        r.setVariable(QStringLiteral("stale"), QStringLiteral("'x'"));
        setPrintVars(r, QStringLiteral("XS16110310001"), QStringLiteral("spxs"));
        QCOMPARE(r.variable(QStringLiteral("stale")), QString());
        // Variables are held as quoted text constants: reportText doubles an inner quote and wraps
        // the text in single quotes, and variable() reads the plain text back, so the note's quote
        // survives the round trip.
        QCOMPARE(r.variable(QStringLiteral("Note")), QStringLiteral("it's ok"));
        QCOMPARE(r.variable(QStringLiteral("ljqkje")), QStringLiteral("400"));
        QCOMPARE(reportText(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    }

    // Production, department and stocktaking prints add to the report's variables.
    void kindsThatKeepVariables_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("deName");
        // Departments 100002 and 100003, inserted in the test below, are expected to have these
        // names in the fresh database; a stocktaking print has no department, so an empty name.
        QTest::newRow("scrk") << "scrk" << "SC16110310001" << "生产部";
        QTest::newRow("bmly") << "bmly" << "LT16110310001" << "设备部";
        QTest::newRow("kcpd") << "kcpd" << "PD16110310001" << "";
        // ysk stands for a kind that adds no variables at all, so only the preset one remains.
        QTest::newRow("other") << "ysk" << "YS16110310001" << "";
    }
    void kindsThatKeepVariables()
    {
        QFETCH(QString, kind);
        QFETCH(QString, number);
        QFETCH(QString, deName);
        // All three documents are inserted in every row, so each kind finds its header whichever
        // one is printed.
        run("insert into jxc_scrkd (gl_djh,de_sn,sc_rq,sc_note) values ('SC16110310001','100002','2016-11-03','返工')");
        run("insert into jxc_bmlyd (gl_djh,de_sn,ly_rq,ly_note) values ('LT16110310001','100003','2016-11-03','返工')");
        run("insert into jxc_kcpd (gl_djh,pd_rq,pd_note) values ('PD16110310001','2016-11-03','返工')");
        report::Report r;
        r.setVariable(QStringLiteral("comName"), QStringLiteral("'kept'"));
        setPrintVars(r, number, kind);
        // The preset comName survives, unlike the stale variable in the sale case, so these kinds
        // add to the variables instead of clearing them.
        QCOMPARE(r.variable(QStringLiteral("comName")), QStringLiteral("kept"));
        const bool known = kind != QLatin1String("ysk");
        // The counts include the kept comName: production and department prints add four,
        // stocktaking adds two, and ysk adds none.
        QCOMPARE(r.variables().size(), known ? (kind == QLatin1String("kcpd") ? 3 : 5) : 1);
        if (!known)
            return;
        QCOMPARE(r.variable(QStringLiteral("jhDate")), QStringLiteral("2016-11-03"));
        QCOMPARE(r.variable(QStringLiteral("Note")), QStringLiteral("返工"));
        QCOMPARE(r.variable(QStringLiteral("deName")), deName);
    }

    void saleLinesJoinTheGiftTag()
    {
        run("insert into jxc_goods (g_sn,g_name,gc_sn) values ('A','螺丝','1000')");
        // The first line has the gift tag and a rate of 0.9, the second has no tag, and the third
        // uses goods code 00000000 with an empty tag.
        run("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_dzl,t_zp) values ('XS1','A',10,0.9,'(赠)')");
        run("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_dzl) values ('XS1','A',10,1)");
        run("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_dzl,t_zp) values ('XS1','00000000',0,1,'')");
        const PrintLines lines = getPrintLineSql(QStringLiteral("XS1"), QStringLiteral("XS"));
        const RowSet rs = db::readRows(lines.sql, lines.params);
        QCOMPARE(rs.rowCount(), 3);
        // The tag is appended to the goods name; a line without a tag keeps the plain name.
        QCOMPARE(rs.text(0, QStringLiteral("g_name")), QStringLiteral("螺丝(赠)"));
        QCOMPARE(rs.text(1, QStringLiteral("g_name")), QStringLiteral("螺丝"));
        // Goods code 00000000 is not in jxc_goods, yet it prints under the name 优惠商品.
        QCOMPARE(rs.text(2, QStringLiteral("g_name")), QStringLiteral("优惠商品"));
        // The price of 10 with ls_dzl 0.9 gives sj 9.
        QCOMPARE(rs.text(0, QStringLiteral("sj")), QStringLiteral("9"));
    }

    void lineSelectsOfEveryKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");
        QTest::newRow("XT") << "XT" << "jxc_xsthsp" << 2;
        QTest::newRow("CJ") << "CJ" << "jxc_jhsp" << 2;
        QTest::newRow("CT") << "CT" << "jxc_thsp" << 2;
        QTest::newRow("PD") << "PD" << "jxc_kcpdsp" << 2;
        QTest::newRow("SC") << "SC" << "jxc_scrksp" << 2;
        // ST reads the same line table as SC, and LT the same as LY; otherKindsHaveNoLines checks
        // that ST's select equals SC's.
        QTest::newRow("ST") << "ST" << "jxc_scrksp" << 2;
        QTest::newRow("LY") << "LY" << "jxc_bmlysp" << 2;
        QTest::newRow("LT") << "LT" << "jxc_bmlysp" << 2;
    }
    void lineSelectsOfEveryKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(int, rows);
        run("insert into jxc_goods (g_sn,g_name,gc_sn) values ('A','螺丝','1000')");
        for (int i = 1; i <= 2; ++i)
            db::runSql(QStringLiteral("insert into ") + table + QStringLiteral(" (gl_djh,g_sn) values ('D1','A')"));
        // Another document's line and a line without goods stay out.
        db::runSql(QStringLiteral("insert into ") + table + QStringLiteral(" (gl_djh,g_sn) values ('D2','A')"));
        // A D1 line with an empty goods code must also drop out, leaving exactly the two rows.
        db::runSql(QStringLiteral("insert into ") + table + QStringLiteral(" (gl_djh,g_sn) values ('D1','')"));
        const PrintLines lines = getPrintLineSql(QStringLiteral("D1"), kind);
        const RowSet rs = db::readRows(lines.sql, lines.params);
        QCOMPARE(rs.rowCount(), rows);
        QCOMPARE(rs.text(0, QStringLiteral("g_name")), QStringLiteral("螺丝"));
        // Department issue and return selects (LY and LT) also bring the category name; goods
        // category 1000 is expected to be 默认类别 in the fresh database.
        if (kind.startsWith(QLatin1Char('L')))
            QCOMPARE(rs.text(0, QStringLiteral("gc_name")), QStringLiteral("默认类别"));
    }

    // A printed slip signs with the operator who made it and, once audited, its auditor;
    // a pending document leaves 审核 blank.
    void slipShowsMakerAndAuditor_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("kind");       // print variables
        QTest::addColumn<QString>("lineKind");   // line select
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("checker");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("auditor");
        QTest::newRow("sale audited") << "spxs.fr3" << "spxs" << "XS" << "jxc_lsxsd" << "ls_checker" << "jxc_lsxssp" << "张审";
        // This is the same sale with an empty checker, so its slip must show 审核： followed by
        // whitespace.
        QTest::newRow("sale pending") << "spxs.fr3" << "spxs" << "XS" << "jxc_lsxsd" << "ls_checker" << "jxc_lsxssp" << "";
        QTest::newRow("sale, small slip") << "spxs4.fr3" << "spxs" << "XS" << "jxc_lsxsd" << "ls_checker" << "jxc_lsxssp" << "张审";
        QTest::newRow("customer return") << "xsth.fr3" << "xsth" << "XT" << "jxc_xsthd" << "th_checker" << "jxc_xsthsp" << "张审";
        QTest::newRow("purchase receipt") << "cgjh.fr3" << "cgjh" << "CJ" << "jxc_jhd" << "j_checker" << "jxc_jhsp" << "张审";
        QTest::newRow("purchase return") << "cgth2.fr3" << "cgth" << "CT" << "jxc_thd" << "th_checker" << "jxc_thsp" << "张审";
        QTest::newRow("production receipt") << "scrkd.fr3" << "scrk" << "SC" << "jxc_scrkd" << "sc_checker" << "jxc_scrksp" << "张审";
        QTest::newRow("department issue") << "bmlyd.fr3" << "bmly" << "LY" << "jxc_bmlyd" << "ly_checker" << "jxc_bmlysp" << "张审";
    }
    void slipShowsMakerAndAuditor()
    {
        QFETCH(QString, templ);
        QFETCH(QString, kind);
        QFETCH(QString, lineKind);
        QFETCH(QString, header);
        QFETCH(QString, checker);
        QFETCH(QString, lines);
        QFETCH(QString, auditor);
        // The number is built from the line kind, so each header gets a number of its own kind.
        const QString number = lineKind + QStringLiteral("16110310001");
        run("insert into jxc_goods (g_sn,g_name,gc_sn) values ('A','螺丝','1000')");
        // The checker column differs for each header table, so the statement is assembled from the
        // row's header and checker names; the maker in every row is 李制.
        db::runSql(QStringLiteral("insert into ") + header + QStringLiteral(" (gl_djh,a_name,") + checker +
                       QStringLiteral(") values (?,'李制',?)"),
                   {number, auditor});
        db::runSql(QStringLiteral("insert into ") + lines + QStringLiteral(" (gl_djh,g_sn,a_name) values (?,'A','李制')"),
                   {number});
        report::Report r;
        // Templates are read from the source tree's report folder; if loading fails, the test
        // stops here.
        QCOMPARE(r.load(testenv::runtimeSourceDir() + QStringLiteral("/report/") + templ), report::Report::Loaded);
        const PrintLines pl = getPrintLineSql(number, lineKind);
        // The line rows are bound under frxDBDataset1, the dataset name the templates are prepared
        // against.
        r.setDataSet(QStringLiteral("frxDBDataset1"), db::readRows(pl.sql, pl.params));
        setPrintVars(r, number, kind);
        QVERIFY(r.prepare());
        // Only the first page's text is searched, and it is printed if a check fails.
        const QString text = r.document().pageText(1);
        QVERIFY2(text.contains(QStringLiteral("制单：李制")), qPrintable(text));
        // A pending document leaves nothing after the label, so a whitespace character must follow
        // 审核：.
        if (auditor.isEmpty())
            QVERIFY2(text.contains(QRegularExpression(QStringLiteral("审核：\\s"))), qPrintable(text));
        else
            QVERIFY2(text.contains(QStringLiteral("审核：") + auditor), qPrintable(text));
    }

    void stocktakingLinesNewestFirstWithDifference()
    {
        run("insert into jxc_goods (g_sn,g_name) values ('A','螺丝')");
        // Two lines on the same goods: 5 counted against 8 in stock, then 9 against 8.
        run("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl) values ('PD1','A',5,8)");
        run("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl) values ('PD1','A',9,8)");
        const PrintLines lines = getPrintLineSql(QStringLiteral("PD1"), QStringLiteral("PD"));
        const RowSet rs = db::readRows(lines.sql, lines.params);
        // The newest line comes first: the later line gives cysl 9 - 8 = 1, then the earlier one
        // gives 5 - 8 = -3.
        QCOMPARE(rs.text(0, QStringLiteral("cysl")), QStringLiteral("1"));
        QCOMPARE(rs.text(1, QStringLiteral("cysl")), QStringLiteral("-3"));
    }

    void otherKindsHaveNoLines()
    {
        // YS has no line select, so isEmpty reports that there is nothing to read.
        QVERIFY(getPrintLineSql(QStringLiteral("YS1"), QStringLiteral("YS")).isEmpty());
        QVERIFY(!getPrintLineSql(QStringLiteral("ST1"), QStringLiteral("ST")).isEmpty());
        QCOMPARE(getPrintLineSql(QStringLiteral("ST1"), QStringLiteral("ST")).sql,
                 getPrintLineSql(QStringLiteral("SC1"), QStringLiteral("SC")).sql);
    }
};

QTEST_MAIN(TestPrintVars)
#include "tst_printvars.moc"
