// The statistics and statement windows on a small seeded ledger: each window's kinds for
// a month, newest first, with net footers; parties and departments of the same number told
// apart; the party list over both; the kind filter on the loaded rows (export follows it,
// print does not); price rights; the document preview by prefix; copy; activation afresh
// after a print; Esc over the open party list.

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/posting/audit.h"
#include "core/session/session.h"
#include "docframe/partylist.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "platform/system/seams.h"
#include "stock/ledgerstats.h"
#include "stock/statswindows.h"
#include "tests/common/listprint.h"
#include "tests/common/modal.h"
#include "tests/common/reportcheck.h"
#include "tests/common/shippedreport.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/stock/statsparty.h"
#include "tests/stock/stockwindows.h"

#include <QClipboard>
#include <QDateEdit>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes one ledger row through the fixture and then fills in its party and goods details, so each
// seeded row carries a kind flag, a number, a date, a party code and name, and a goods name with
// initials.
void row(const char *flag, const char *number, const char *date, const char *goods, const char *party,
         const char *partyName, double qty, double amount, double price)
{
    // The fixture gives back the new row's id, and the update below uses that id to reach the same
    // row.
    const qint64 id = stockfixture::ledgerRow(QLatin1String(flag), QLatin1String(number), QLatin1String(date),
                                              QLatin1String(goods), qty, amount, price);
    // Goods A001 gets 可乐/KL and every other code gets 橙汁/CZ; the initials let the key "kl" find
    // the A001 receipts in queryRows. gl_note becomes 注 plus the number, e.g. 注CJ1611010001, which
    // the rktjb print is expected to show. The party column holds supplier, customer and
    // department codes alike, so 100002 appears both under the cj/ct rows and under the sc/st rows
    // of 生产部.
    db::runSql(QStringLiteral("update jxc_goodslist set ghs_sn=?,ghs_name=?,g_name=?,g_jm=?,gl_note=? where id=?"),
               {QLatin1String(party), QString::fromUtf8(partyName),
                QLatin1String(goods) == QLatin1String("A001") ? QStringLiteral("可乐") : QStringLiteral("橙汁"),
                QLatin1String(goods) == QLatin1String("A001") ? QStringLiteral("KL") : QStringLiteral("CZ"),
                QStringLiteral("注") + QLatin1String(number), id});
}

// Suppliers 100001 and 100002 (and a forbidden 100004), customers 100001 and 100003,
// departments 100002 生产部 and 100003 销售部: every kind in November 2016 (today is the
// 20th), one receipt of October and one of the 21st outside the month.
void seed()
{
    // Emptying the three party tables first makes the party list hold exactly the seeded parties,
    // so partyList can compare whole strings and counts.
    for (const char *t : {"jxc_ghsxx", "jxc_khxx", "jxc_dept"})
        db::runSql(QStringLiteral("delete from ") + QLatin1String(t));
    for (const char *s : {"100001", "100002", "100004"})
        stockfixture::supplier(QLatin1String(s));
    // The forbidden flag on 100004 keeps it out of the supplier list; partyList expects only
    // 100001 and 100002 before the departments.
    db::runSql(QStringLiteral("update jxc_ghsxx set ghs_forbid=1 where ghs_sn='100004'"));
    for (const char *s : {"100001", "100003"})
        stockfixture::customer(QLatin1String(s));
    // The department codes are the same numbers as a supplier (100002) and a customer (100003),
    // which is what the "d" prefixed party tests tell apart.
    db::insertRow(QStringLiteral("jxc_dept"), {{"de_sn", QStringLiteral("100002")}, {"de_name", QStringLiteral("生产部")}});
    db::insertRow(QStringLiteral("jxc_dept"), {{"de_sn", QStringLiteral("100003")}, {"de_name", QStringLiteral("销售部")}});
    // Dated before November, so it is outside the default month; it only shows once receiptWindow
    // moves the start date back to 2016-10-01.
    row("cj", "CJ1610300001", "2016-10-30", "A001", "100002", "供货商100002", 9, 18, 2);
    row("cj", "CJ1611010001", "2016-11-01", "A001", "100002", "供货商100002", 10, 20, 2);
    row("cj", "CJ1611020001", "2016-11-02", "A002", "100001", "供货商100001", 4, 12, 3);
    row("sc", "SC1611030001", "2016-11-03", "A001", "100002", "生产部", 5, 10, 2);
    row("ct", "CT1611040001", "2016-11-04", "A001", "100002", "供货商100002", -2, -4, 2);
    row("st", "ST1611050001", "2016-11-05", "A001", "100002", "生产部", -1, -2, 2);
    row("xs", "XS1611060001", "2016-11-06", "A001", "100003", "客户100003", 3, 9, 3);
    row("ly", "LY1611070001", "2016-11-07", "A001", "100003", "销售部", 1, 2, 2);
    row("xt", "XT1611080001", "2016-11-08", "A001", "100003", "客户100003", -1, -3, 3);
    row("lt", "LT1611090001", "2016-11-09", "A002", "100003", "销售部", -1, -2, 2);
    // With the end date on the 20th this row must still be in, so the whole end day counts.
    // Receipts in range then sum to 10+4+5+1 = 20 in quantity and 20+12+10+3 = 45 in amount, the
    // 20.00 and 45.00 footers below.
    row("cj", "CJ1611200002", "2016-11-20", "A002", "100001", "供货商100001", 1, 3, 3);   // the end day
    // One day past the end, so no query over 1–20 November returns it.
    row("cj", "CJ1611210001", "2016-11-21", "A001", "100002", "供货商100002", 1, 2, 2);
}

// Joins the gl_djh column of a result set with commas, so a whole ordered result compares as one
// string; an empty set gives an empty string.
QString numbers(const RowSet &rows)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.text(r, QStringLiteral("gl_djh"));
    return out.join(QLatin1Char(','));
}

// Same join as numbers(), but read from the grid's rows, so it reflects what the window shows
// after a party choice or a kind filter.
QString shownNumbers(DataGrid *g)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->text(r, QStringLiteral("gl_djh"));
    return out.join(QLatin1Char(','));
}

// A stand-in template for a document kind whose shipped template is not there: the
// preview is recorded under its file name.
void standInTemplate(const QString &name)
{
    // The file goes straight into the report folder under the template's own name, so the preview
    // finds it by that name.
    QFile f(apppaths::reportDir() + name);
    // Inside a void helper, a failed QVERIFY returns from this helper and marks the test failed;
    // the write below is then skipped.
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A minimal template with one variable and one band on frxDBDataset1 listing g_sn, enough for
    // a preview to be recorded under this file name.
    f.write("<html><body><p>[jhDate]</p><table><tr band=\"frxDBDataset1\"><td>[g_sn]</td></tr></table></body></html>");
}

} // namespace

class TestLedgerStats : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Runs before every test function, so each one starts from a fresh session and the same seeded
    // ledger, whatever the previous test changed.
    void init()
    {
        stockwindows::freshSession();
        SysPara.cs_ys = QStringLiteral("1");
        SysPara.cs_possk = QStringLiteral("1");
        // The XS and XT previews in preview_data expect exactly these template names (spxs.fr3 and
        // xsth.fr3).
        spxsReport = QStringLiteral("spxs.fr3");
        xsthReport = QStringLiteral("xsth.fr3");
        seed();
    }
    // Resets the module state after each test function.
    void cleanup() { modules::reset(); }

    // An empty party or key means no filter on it. A party of "d" plus a code picks the
    // department, and a bare code picks the supplier or customer with that number.
    void queryRows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Receipts are the cj and sc kinds. Newest first over 1–20 November gives 11-20, 11-03,
        // 11-02, 11-01; the rows of 10-30 and 11-21 drop out.
        QTest::newRow("receipts") << "TF_Rktj" << "" << ""
                                  << "CJ1611200002,SC1611030001,CJ1611020001,CJ1611010001";
        // The same number 100002 as a supplier and as a department.
        QTest::newRow("receipts, supplier 100002") << "TF_Rktj" << "100002" << "" << "CJ1611010001";
        // The "d" prefix selects the sc row of 生产部, while plain 100002 above gives only the
        // supplier's cj row.
        QTest::newRow("receipts, department 100002") << "TF_Rktj" << "d100002" << "" << "SC1611030001";
        // Lower-case "kl" still matches the initials KL, so the in-range A001 receipts come back
        // and the A002 ones do not.
        QTest::newRow("receipts, key on initials") << "TF_Rktj" << "" << "kl" << "SC1611030001,CJ1611010001";
        // The key also matches the goods code: A002 finds the two A002 receipts.
        QTest::newRow("receipts, key on number") << "TF_Rktj" << "" << "A002" << "CJ1611200002,CJ1611020001";
        QTest::newRow("returns") << "TF_Rkthtj" << "" << "" << "ST1611050001,CT1611040001";
        QTest::newRow("returns, department") << "TF_Rkthtj" << "d100002" << "" << "ST1611050001";
        QTest::newRow("issues") << "TF_Cktj" << "" << "" << "LY1611070001,XS1611060001";
        QTest::newRow("issues, customer 100003") << "TF_Cktj" << "100003" << "" << "XS1611060001";
        QTest::newRow("issues, department 100003") << "TF_Cktj" << "d100003" << "" << "LY1611070001";
        QTest::newRow("returns to stock") << "TF_Cktktj" << "" << "" << "LT1611090001,XT1611080001";
        // A statement puts receipts and returns together for one party. Supplier 100002 gets its
        // cj and ct rows, not the department's sc and st.
        QTest::newRow("goods received, supplier") << "TF_Shdzd" << "100002" << ""
                                                  << "CT1611040001,CJ1611010001";
        QTest::newRow("goods received, department") << "TF_Shdzd" << "d100002" << ""
                                                    << "ST1611050001,SC1611030001";
        // With no party, all four receipts and both returns in range come back, newest first.
        QTest::newRow("goods received, all")
            << "TF_Shdzd" << "" << "" << "CJ1611200002,ST1611050001,CT1611040001,SC1611030001,CJ1611020001,CJ1611010001";
        QTest::newRow("goods delivered, customer") << "TF_Fhdzd" << "100003" << ""
                                                   << "XT1611080001,XS1611060001";
        QTest::newRow("goods delivered, department") << "TF_Fhdzd" << "d100003" << ""
                                                     << "LT1611090001,LY1611070001";
        QTest::newRow("goods delivered, all")
            << "TF_Fhdzd" << "" << "" << "LT1611090001,XT1611080001,LY1611070001,XS1611060001";
    }
    // Newest first; the whole end day is in, the day after and the month before are not.
    void queryRows()
    {
        QFETCH(QString, window);
        QFETCH(QString, party);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The SQL comes from the window's config with the period fixed to 1–20 November, so these
        // rows do not depend on the session's date.
        const ledgerstats::Sql s = ledgerstats::querySql(ledgerstats::config(window), QDate(2016, 11, 1),
                                                         QDate(2016, 11, 20), key, party);
        QCOMPARE(numbers(db::readRows(s.text, s.params)), expected);
    }

    // Active parties by code, then the departments with their "d" codes.
    void partyList()
    {
        // The supplier-side list (false) takes the active suppliers by code and then the
        // departments under "d" codes, all in the ghs_sn/ghs_name columns.
        const RowSet ghs = db::readRows(ledgerstats::partyListSql(false));
        QStringList codes;
        for (int r = 0; r < ghs.rowCount(); ++r)
            codes << ghs.text(r, QStringLiteral("ghs_sn")) + QLatin1Char('=') + ghs.text(r, QStringLiteral("ghs_name"));
        QCOMPARE(codes.join(QLatin1Char(',')),
                 QStringLiteral("100001=供货商100001,100002=供货商100002,d100002=生产部,d100003=销售部"));
        // The customer side gives 100001, 100003, d100002 and d100003. So index 1 is customer
        // 100003 and index 3 is the department 销售部.
        const RowSet kh = db::readRows(ledgerstats::partyListSql(true));
        QCOMPARE(kh.rowCount(), 4);
        QCOMPARE(kh.text(1, QStringLiteral("kh_sn")), QStringLiteral("100003"));
        QCOMPARE(kh.text(3, QStringLiteral("kh_name")), QStringLiteral("销售部"));
    }

    // The receipt window for the month: rows newest first, "记录数：" alone under 单据号
    // and the count under the date, net sums; a department picked lists its sc rows only.
    // The kind filter hides rows from the export, not from the print; the print's
    // activation starts afresh (no party, no filter, this month).
    void receiptWindow()
    {
        // The window needs its list template to print; with rktjb.fr3 in place, the print further
        // down is recorded.
        QVERIFY(testenv::useShippedReport(QStringLiteral("rktjb.fr3")));
        // The export below writes its .xls here, and the directory is removed when the test ends.
        QTemporaryDir dir;
        auto *w = testenv::moduleWindow<TF_Rktj>("TF_Rktj");
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("F_Rktj"));
        // The lambda is handed over before w->exec() opens the window, and its checks run against
        // the open window.
        testenv::inModal<TF_Rktj>([&](TF_Rktj *m) {
            DataGrid *g = m->grid();
            QCOMPARE(m->windowTitle(), QStringLiteral("入库统计表"));
            // Opening sets the start to the first of the month, and the seeded rows take the 20th
            // as today.
            QCOMPARE(m->tdate1()->date(), QDate(2016, 11, 1));
            QCOMPARE(shownNumbers(g), QStringLiteral("CJ1611200002,SC1611030001,CJ1611020001,CJ1611010001"));
            QCOMPARE(g->column(QStringLiteral("gl_kdrq"))->caption(), QStringLiteral("入库日期"));
            QVERIFY(g->column(QStringLiteral("gl_note")));
            // The footer puts the label alone under the number column and the count under the date
            // column.
            QCOMPARE(g->footerText(QStringLiteral("gl_djh")), QStringLiteral("记录数："));
            QCOMPARE(g->footerText(QStringLiteral("gl_kdrq")), QStringLiteral("4"));
            QCOMPARE(g->footerText(QStringLiteral("gl_sl")), QStringLiteral("20.00"));
            QCOMPARE(g->footerText(QStringLiteral("gl_zje")), QStringLiteral("45.00"));
            // The screenshot is taken only when JXC_WINDOW_SHOTS names a folder, so normal runs
            // skip it.
            const QString shots = qEnvironmentVariable("JXC_WINDOW_SHOTS");
            if (!shots.isEmpty())
                m->grab().save(shots + QStringLiteral("/rktj.png"));

            // Picking the department fills the name edit and the global curGhsSn with the "d"
            // code, and the grid is requeried to the sc row alone.
            stockwindows::chooseParty(m, QStringLiteral("d100002"));
            QCOMPARE(m->tGhsName()->text(), QStringLiteral("生产部"));
            QCOMPARE(curGhsSn, QStringLiteral("d100002"));
            QCOMPARE(shownNumbers(g), QStringLiteral("SC1611030001"));
            // Supplier 100002 has only one receipt in range: its ct row is a return and its cj
            // rows of 10-30 and 11-21 are out of the period.
            stockwindows::chooseParty(m, QStringLiteral("100002"));
            QCOMPARE(shownNumbers(g), QStringLiteral("CJ1611010001"));
            // A name typed without picking keeps the choice; an emptied edit drops it.
            m->tGhsName()->setText(QStringLiteral("生产"));
            // A search with a typed name that was never picked keeps the earlier choice of 100002,
            // so the grid still shows its single row.
            m->btnSearch2Click();
            QCOMPARE(shownNumbers(g), QStringLiteral("CJ1611010001"));
            m->tGhsName()->clear();
            // An emptied name edit clears curGhsSn, and the search brings back all four receipts.
            m->btnSearch2Click();
            QVERIFY(curGhsSn.isEmpty());
            QCOMPARE(g->rowCount(), 4);

            // 生产入库单: the sc row alone, in the grid and in the export.
            QCOMPARE(m->filterMenu()->actions().size(), 3);
            // The third action is the production receipt kind.
            QCOMPARE(m->filterMenu()->actions().at(2)->text(), QStringLiteral("生产入库单(&Z)"));
            m->filterMenu()->actions().at(2)->trigger();
            QCOMPARE(shownNumbers(g), QStringLiteral("SC1611030001"));
            // Gives the file name the save dialog would return; the export adds .xls, which is why
            // the file read below ends in .xls.
            seams::setFileAnswer(dir.filePath(QStringLiteral("入库")));
            m->btn_ExportClick();
            const spreadsheet::Sheet sheet = spreadsheet::readXls(dir.filePath(QStringLiteral("入库.xls")));
            // The export holds only the filtered sc row, so the export follows the kind filter on
            // the loaded rows.
            QCOMPARE(sheet.rows.rowCount(), 1);
            QCOMPARE(sheet.rows.text(0, QStringLiteral("单据号")), QStringLiteral("SC1611030001"));
            // Export headers use the screen captions in screen order: 入库日期 comes right after 单据号.
            QCOMPARE(sheet.rows.columnNames().at(1), QStringLiteral("入库日期"));

            // Requerying for a party drops the kind filter set above, so the grid shows the
            // supplier's cj row again and not an empty result.
            stockwindows::chooseParty(m, QStringLiteral("100002"));   // a query clears the kind filter
            QCOMPARE(shownNumbers(g), QStringLiteral("CJ1611010001"));
            m->tGhsName()->clear();
            m->btnSearch2Click();
            // The second kind action leaves three of the four rows showing.
            m->filterMenu()->actions().at(1)->trigger();
            QCOMPARE(g->rowCount(), 3);
            // The recorded print still lists SC1611030001, which the filter hides, and the 45.00
            // total, so printing uses all loaded rows.
            m->btn_PrinClick();
            QCOMPARE(report::recorded().size(), 1);
            QVERIFY(report::recorded().at(0).file.endsWith(QStringLiteral("/rktjb.fr3")));
            testenv::verifyInOrder(report::recorded().at(0).text,
                                   {QStringLiteral("入库统计表"), QStringLiteral("2016-11-01"), QStringLiteral("2016-11-20"),
                                    QStringLiteral("CJ1611200002"), QStringLiteral("SC1611030001"),
                                    QStringLiteral("CJ1611010001"), QStringLiteral("45.00")});
            // After the print the window has reset, so all four rows are back even though a filter
            // was set before printing.
            QCOMPARE(g->rowCount(), 4);   // started afresh

            // A document preview starts afresh too.
            QVERIFY(testenv::useShippedReport(QStringLiteral("cgjh.fr3")));
            stockwindows::chooseParty(m, QStringLiteral("100002"));
            // Moving the start back to 1 October brings in the 10-30 receipt for supplier 100002
            // next to the 11-01 one.
            m->tdate1()->setDate(QDate(2016, 10, 1));
            m->btnSearch2Click();
            QCOMPARE(shownNumbers(g), QStringLiteral("CJ1611010001,CJ1610300001"));
            // The preview uses cgjh.fr3 and then resets party, start date and rows to the
            // defaults, the same as after a print.
            m->btn_ChaKanClick();
            QCOMPARE(report::recorded().size(), 2);
            QVERIFY(report::recorded().at(1).file.endsWith(QStringLiteral("/cgjh.fr3")));
            QVERIFY(m->tGhsName()->text().isEmpty());
            QVERIFY(curGhsSn.isEmpty());
            QCOMPARE(m->tdate1()->date(), QDate(2016, 11, 1));
            QCOMPARE(g->rowCount(), 4);
        });
        w->exec();
        // Closing leaves the rows in Q_Rktj.
        QCOMPARE(F_DataModule->query(QStringLiteral("Q_Rktj"))->rows().rowCount(), 4);
    }

    // In these rows, the receipt-side windows (Rktj, Rkthtj, Shdzd) show prices with the cost
    // right alone. The issue-side windows (Cktj, Cktktj, Fhdzd) show them only with both rights.
    void rights_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("cost");
        QTest::addColumn<bool>("sale");
        QTest::addColumn<bool>("shown");
        QTest::newRow("receipts, no cost") << "TF_Rktj" << false << true << false;
        QTest::newRow("receipts, cost only") << "TF_Rktj" << true << false << true;
        QTest::newRow("returns, no cost") << "TF_Rkthtj" << false << true << false;
        QTest::newRow("issues, cost only") << "TF_Cktj" << true << false << false;
        QTest::newRow("issues, both") << "TF_Cktj" << true << true << true;
        QTest::newRow("returns to stock, cost only") << "TF_Cktktj" << true << false << false;
        QTest::newRow("goods received, cost only") << "TF_Shdzd" << true << false << true;
        QTest::newRow("goods received, no cost") << "TF_Shdzd" << false << true << false;
        QTest::newRow("goods delivered, cost only") << "TF_Fhdzd" << true << false << false;
        QTest::newRow("goods delivered, both") << "TF_Fhdzd" << true << true << true;
    }
    // 单价 and 总金额 shown, and 打印 enabled, by the window's price rights; a disabled
    // 打印 prints nothing.
    void rights()
    {
        QFETCH(QString, window);
        QFETCH(bool, cost);
        QFETCH(bool, sale);
        QFETCH(bool, shown);
        // The globals are set before the window is built, since the window reads them when it lays
        // out its grid and button.
        showCostPrice = cost;
        showSalePrice = sale;
        const ledgerstats::Config &c = ledgerstats::config(window);
        // The list template is put in place so that, when 打印 is enabled, the print is recorded.
        QVERIFY(testenv::useShippedReport(c.listTemplate + QStringLiteral(".fr3")));
        auto *w = qobject_cast<StatsWindow *>(modules::window(window, nullptr));
        QVERIFY(w);
        testenv::inModal<StatsWindow>([&](StatsWindow *m) {
            for (const char *f : {"gl_dj", "gl_zje"})
                QCOMPARE(m->grid()->column(QLatin1String(f))->isVisible(), shown);
            // Quantity stays visible whatever the rights.
            QVERIFY(m->grid()->column(QStringLiteral("gl_sl"))->isVisible());
            QCOMPARE(m->btnPrin()->isEnabled(), shown);
            m->btn_PrinClick();
            // The click is made even when the button is disabled, to check that no report is
            // recorded then.
            QCOMPARE(report::recorded().size(), shown ? 1 : 0);
        });
        w->exec();
    }

    // Each statistics print has the columns of the view it prints, in the screen's order
    // and words, with the screen's footer.
    void listPrintsCarryTheirScreens_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("summary");
        // Every window gets a list row; a summary row is added only when the window's config names
        // a summary template.
        for (const char *w : {"TF_Rktj", "TF_Rkthtj", "TF_Cktj", "TF_Cktktj", "TF_Shdzd", "TF_Fhdzd", "TF_Xsmltj", "TF_Fhcb"}) {
            QTest::newRow(w) << QString::fromLatin1(w) << false;
            if (!ledgerstats::config(QString::fromLatin1(w)).summaryTemplate.isEmpty())
                QTest::newRow(qPrintable(QStringLiteral("%1 summary").arg(QString::fromLatin1(w))))
                    << QString::fromLatin1(w) << true;
        }
    }
    void listPrintsCarryTheirScreens()
    {
        QFETCH(QString, window);
        QFETCH(bool, summary);
        // Both rights are turned on so that every price column shows and can be matched against
        // the template.
        showCostPrice = showSalePrice = true;
        const ledgerstats::Config &c = ledgerstats::config(window);
        auto *w = qobject_cast<StatsWindow *>(modules::window(window, nullptr));
        QVERIFY(w);
        testenv::inModal<StatsWindow>([&](StatsWindow *m) {
            // Switching to the summary view first means the summary grid is the one compared with
            // the summary template.
            if (summary)
                m->rHzbClick();
            testenv::verifyPrintCarriesScreen(summary ? m->summaryGrid() : m->grid(),
                                              (summary ? c.summaryTemplate : c.listTemplate) + QStringLiteral(".fr3"));
        });
        w->exec();
    }

    void preview_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("costRight");
        QTest::addColumn<QString>("file");
        // The number's prefix chooses the template. Without the cost right, cj and ct use the
        // templates with a 2 in their names.
        QTest::newRow("CJ") << "TF_Rktj" << "CJ1611010001" << true << "cgjh.fr3";
        QTest::newRow("CJ without the cost right") << "TF_Rktj" << "CJ1611010001" << false << "cgjh2.fr3";
        QTest::newRow("SC") << "TF_Rktj" << "SC1611030001" << true << "scrkd.fr3";
        QTest::newRow("CT") << "TF_Rkthtj" << "CT1611040001" << true << "cgth.fr3";
        QTest::newRow("CT without the cost right") << "TF_Rkthtj" << "CT1611040001" << false << "cgth2.fr3";
        QTest::newRow("ST") << "TF_Rkthtj" << "ST1611050001" << true << "sctkd.fr3";
        QTest::newRow("XS") << "TF_Cktj" << "XS1611060001" << true << "spxs.fr3";
        QTest::newRow("LY") << "TF_Cktj" << "LY1611070001" << true << "bmlyd.fr3";
        QTest::newRow("XT") << "TF_Cktktj" << "XT1611080001" << true << "xsth.fr3";
        QTest::newRow("LT") << "TF_Cktktj" << "LT1611090001" << true << "bmthd.fr3";
        // The statement windows preview with the same template per kind as the statistics windows.
        QTest::newRow("statement CT") << "TF_Shdzd" << "CT1611040001" << true << "cgth.fr3";
        QTest::newRow("statement ST") << "TF_Shdzd" << "ST1611050001" << true << "sctkd.fr3";
        QTest::newRow("statement XT") << "TF_Fhdzd" << "XT1611080001" << true << "xsth.fr3";
        QTest::newRow("statement LY") << "TF_Fhdzd" << "LY1611070001" << true << "bmlyd.fr3";
    }
    void previewStoredDocument_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("file");
        // These numbers are dated 15 and 16 November, inside the default month up to the 20th, so
        // each is in the grid when the window opens.
        QTest::newRow("XT") << "TF_Cktktj" << "XT1611150001" << "xsth.fr3";
        QTest::newRow("LY") << "TF_Cktj" << "LY1611150001" << "bmlyd.fr3";
        QTest::newRow("LT") << "TF_Cktktj" << "LT1611160001" << "bmthd.fr3";
    }
    // An audited customer return, department issue and department return, previewed from
    // the statistics with their shipped templates: the lines of the stored document show
    // (the number stands in the page header, which the recorded body text leaves out).
    void previewStoredDocument()
    {
        QFETCH(QString, window);
        QFETCH(QString, number);
        QFETCH(QString, file);
        QVERIFY(testenv::useShippedReport(file));
        // Goods B001 is named 矿泉水 in class 01, and the preview text is searched for that name.
        stockfixture::goods(QStringLiteral("B001"), 100, 2);
        stockfixture::goodsClass(1, 0, QStringLiteral("01"), QStringLiteral("饮料"));
        db::runSql(QStringLiteral("update jxc_goods set g_name='矿泉水',gc_sn='01' where g_sn='B001'"));
        if (number.startsWith(QLatin1String("XT"))) {
            stockfixture::customerReturn(number, QStringLiteral("100003"), QStringLiteral("2016-11-15"), -30, -30);
            stockfixture::customerReturnLine(number, QStringLiteral("B001"), 3, 10, 2);
        } else {
            // An issue LY1611150001 is built in both non-XT cases. An LT return refers to the
            // issued line and its number, so the issue is audited before the return is written.
            stockfixture::departmentDoc(QStringLiteral("LY1611150001"), QStringLiteral("100003"), QStringLiteral("2016-11-15"));
            const qint64 issued = stockfixture::departmentLine(QStringLiteral("LY1611150001"), QStringLiteral("B001"), 10, 2);
            QCOMPARE(auditDocument(QStringLiteral("LY"), QStringLiteral("LY1611150001")), AuditResult::Posted);
            if (number.startsWith(QLatin1String("LT"))) {
                stockfixture::departmentDoc(number, QStringLiteral("100003"), QStringLiteral("2016-11-16"));
                stockfixture::departmentLine(number, QStringLiteral("B001"), 4, 2, 1, issued, QStringLiteral("LY1611150001"));
            }
        }
        // The issue is already audited, and every other document is audited here with its
        // two-letter prefix as the kind.
        if (!number.startsWith(QLatin1String("LY")))
            QCOMPARE(auditDocument(number.left(2), number), AuditResult::Posted);
        auto *w = qobject_cast<StatsWindow *>(modules::window(window, nullptr));
        testenv::inModal<StatsWindow>([&](StatsWindow *m) {
            DataGrid *g = m->grid();
            // Finds the row with that number; if it is not there, at stays -1 and the QVERIFY
            // below fails.
            int at = -1;
            for (int r = 0; r < g->rowCount(); ++r)
                if (g->text(r, QStringLiteral("gl_djh")) == number)
                    at = r;
            QVERIFY(at >= 0);
            g->setCurrentRow(at);
            m->btn_ChaKanClick();
            QCOMPARE(report::recorded().size(), 1);
            const report::Recorded &r = report::recorded().at(0);
            QVERIFY2(r.file.endsWith(QLatin1Char('/') + file), qPrintable(r.file));
            // The preview must have produced at least one page.
            QVERIFY(r.pages >= 1);
            QVERIFY2(r.text.contains(QStringLiteral("矿泉水")), qPrintable(r.text));
            // A return's amounts in capitals read as the amount given back, not a negative.
            QVERIFY2(!r.text.contains(QStringLiteral("负")), qPrintable(r.text));
        });
        w->exec();
    }
    // "查看单据" (and a double-click) on the row of that number previews it with its
    // kind's template; the templates not shipped yet stand in by name.
    void preview()
    {
        QFETCH(QString, window);
        QFETCH(QString, number);
        QFETCH(bool, costRight);
        QFETCH(QString, file);
        if (!costRight) {
            // Changes the rights string of the session's role and turns off the cost flag, so the
            // window builds without the cost right.
            db::runSql(QStringLiteral("update jxc_role set qtcz='111111111111011' where r_sn=?"), {curRole});
            showCostPrice = false;
        }
        // When the named template is not in the report folder, a minimal one is written under that
        // name so the chosen file can still be checked.
        if (!testenv::useShippedReport(file))
            standInTemplate(file);
        auto *w = qobject_cast<StatsWindow *>(modules::window(window, nullptr));
        testenv::inModal<StatsWindow>([&](StatsWindow *m) {
            DataGrid *g = m->grid();
            int at = -1;
            for (int r = 0; r < g->rowCount(); ++r)
                if (g->text(r, QStringLiteral("gl_djh")) == number)
                    at = r;
            QVERIFY(at >= 0);
            g->setCurrentRow(at);
            m->btn_ChaKanClick();
            QCOMPARE(report::recorded().size(), 1);
            QVERIFY2(report::recorded().at(0).file.endsWith(QLatin1Char('/') + file),
                     qPrintable(report::recorded().at(0).file));
            // The row is selected again before the double-click, and the double-click has to
            // record a second preview just like the button does.
            g->setCurrentRow(at);
            emit g->rowDoubleClicked(g->currentRow());
            QCOMPARE(report::recorded().size(), 2);
        });
        w->exec();
        // After the window closes, Q_GoodsPrin holds no rows.
        QCOMPARE(TF_DataModule::instance()->query(QStringLiteral("Q_GoodsPrin"))->rows().rowCount(), 0);
    }

    // Each list template over its window's rows of the month: title, period, the rows and
    // the net sums, in a PDF too. JXC_REPORT_SHOTS=<folder> keeps the pages for a look.
    void listTemplates_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("needles");
        QTest::newRow("rktjb") << "TF_Rktj" << "入库统计表"
                               << QStringList{"入库日期", "CJ1611200002", "生产部", "注CJ1611010001", "20.00", "45.00"};
        QTest::newRow("thtjb") << "TF_Rkthtj" << "退货统计表" << QStringList{"退货日期", "ST1611050001", "-3.00", "-6.00"};
        QTest::newRow("cktjb") << "TF_Cktj" << "出库统计表" << QStringList{"出库日期", "LY1611070001", "4.00", "11.00"};
        QTest::newRow("tktjb") << "TF_Cktktj" << "退库统计表" << QStringList{"退库日期", "LT1611090001", "-2.00", "-5.00"};
        QTest::newRow("shdzd") << "TF_Shdzd" << "收货对帐单" << QStringList{"开单日期", "CJ1611200002", "17.00", "39.00"};
        QTest::newRow("fhdzd") << "TF_Fhdzd" << "发货对帐单" << QStringList{"出库日期", "LT1611090001", "2.00", "6.00"};
    }
    void listTemplates()
    {
        QFETCH(QString, window);
        QFETCH(QString, title);
        QFETCH(QStringList, needles);
        const ledgerstats::Config &c = ledgerstats::config(window);
        // A missing template makes this check fail before any report is prepared.
        QVERIFY(testenv::useShippedReport(c.listTemplate + QStringLiteral(".fr3")));
        const ledgerstats::Sql s = ledgerstats::querySql(c, QDate(2016, 11, 1), QDate(2016, 11, 20), QString(), QString());
        report::Report r;
        // The report is filled from the same SQL the window uses, over the same 1–20 November
        // period as queryRows.
        QCOMPARE(r.load(apppaths::reportDir() + c.listTemplate + QStringLiteral(".fr3")), report::Report::Loaded);
        r.setDataSet(c.listTemplate, db::readRows(s.text, s.params));
        // Variable values are quoted strings, so the caption and dates are passed wrapped in
        // single quotes.
        r.setVariable(QStringLiteral("title"), QLatin1Char('\'') + c.caption + QLatin1Char('\''));
        r.setVariable(QStringLiteral("date1"), QStringLiteral("'2016-11-01'"));
        r.setVariable(QStringLiteral("date2"), QStringLiteral("'2016-11-20'"));
        QVERIFY(r.prepare());
        // Expected amounts follow the seed: returns −2−1 = −3 and −4−2 = −6. Issues 3+1 = 4 and
        // 9+2 = 11. Received is 20−3 = 17 and 45−6 = 39. Delivered is 4−2 = 2 and 11−5 = 6.
        testenv::verifyInOrder(r.document().pageText(1), QStringList{title, QStringLiteral("2016-11-01")} + needles);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(c.listTemplate + QStringLiteral(".pdf"));
        QVERIFY(r.exportPdf(pdf));
        const QString text = testenv::pdfText(pdf);
        // When pdfText gives an empty string, the PDF contents are not checked, and only the
        // successful export above counts.
        if (!text.isEmpty())
            QVERIFY2(text.contains(QStringLiteral("2016-11-20")) && text.contains(QStringLiteral("记录数")), qPrintable(text));
        const QString shots = qEnvironmentVariable("JXC_REPORT_SHOTS");
        // Page images and PDF copies are kept only when JXC_REPORT_SHOTS names a folder.
        if (!shots.isEmpty()) {
            r.document().pageImage(1, 110).save(QStringLiteral("%1/%2.png").arg(shots, c.listTemplate));
            QFile::copy(pdf, QStringLiteral("%1/%2.pdf").arg(shots, c.listTemplate));
        }
    }

    // "复制单据号(&Z)" copies the current row's number; Esc closes the window while the
    // party list is open; 发货对帐单 closes Q_Rktj and refills it when opened again, and
    // prints with its caption as the title.
    void copyEscapeAndStatement()
    {
        auto *w = testenv::moduleWindow<TF_Cktj>("TF_Cktj");
        testenv::inModal<TF_Cktj>([&](TF_Cktj *m) {
            // Row 1 of the issue rows, newest first, is XS1611060001, behind LY1611070001.
            m->grid()->setCurrentRow(1);
            QCOMPARE(m->rowMenu()->actions().at(0)->text(), QStringLiteral("复制单据号(&Z)"));
            m->rowMenu()->actions().at(0)->trigger();
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("XS1611060001"));
            // The customer side searches name and initials, not the code.
            m->tGhsName()->setText(QStringLiteral("销售"));
            m->btnGhsSeleClick();
            QVERIFY(m->partyPanel()->isVisible());
            const QString shots = qEnvironmentVariable("JXC_WINDOW_SHOTS");
            if (!shots.isEmpty())
                m->grab().save(shots + QStringLiteral("/cktj-party.png"));
            QCOMPARE(m->partyPanel()->grid()->rowCount(), 1);
            // Esc on the open party list's grid closes the whole window, not just the list.
            QTest::keyClick(m->partyPanel()->grid()->view(), Qt::Key_Escape);
            QVERIFY(!m->isVisible());
        });
        w->exec();

        QVERIFY(testenv::useShippedReport(QStringLiteral("fhdzd.fr3")));
        auto *f = testenv::moduleWindow<TF_Fhdzd>("TF_Fhdzd");
        // Two passes check that each opening reloads the rows, even though closing empties Q_Rktj.
        for (int pass = 0; pass < 2; ++pass) {
            testenv::inModal<TF_Fhdzd>([&](TF_Fhdzd *m) {
                // Delivered rows are xs, ly, xt and lt. The net quantity is 3+1−1−1 = 2 and the
                // net amount is 9+2−3−2 = 6.
                QCOMPARE(m->grid()->rowCount(), 4);
                QCOMPARE(m->grid()->footerText(QStringLiteral("gl_sl")), QStringLiteral("2.00"));
                QCOMPARE(m->grid()->footerText(QStringLiteral("gl_zje")), QStringLiteral("6.00"));
                // Contains-kind filter: 顾客退货单 keeps the xt row.
                m->filterMenu()->actions().at(2)->trigger();
                QCOMPARE(shownNumbers(m->grid()), QStringLiteral("XT1611080001"));
                m->btn_PrinClick();
                QCOMPARE(report::recorded().size(), pass + 1);
                // The print still has LT1611090001 and XS1611060001, which the filter hides, so
                // here too printing ignores the kind filter.
                testenv::verifyInOrder(report::recorded().last().text,
                                       {QStringLiteral("发货对帐单"), QStringLiteral("LT1611090001"),
                                        QStringLiteral("XS1611060001")});
            });
            f->exec();
            // After each close, Q_Rktj is empty, yet the next pass opens with four rows again.
            QCOMPARE(F_DataModule->query(QStringLiteral("Q_Rktj"))->rows().rowCount(), 0);
        }
    }
};

QTEST_MAIN(TestLedgerStats)
#include "tst_ledgerstats.moc"
