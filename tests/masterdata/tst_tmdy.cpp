// Barcode labels: the queue (adding, accumulating, the count dialog, deleting), the
// chooser, and the print that expands the queue into one label per copy.

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/posting/recordguard.h"
#include "masterdata/goodscatalogue.h"
#include "masterdata/labels.h"
#include "masterdata/tmdy.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "shell/modules.h"
#include "tests/common/masterdatatest.h"
#include "tests/common/modal.h"
#include "tests/common/shippedreport.h"
#include "tests/common/testenv.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Returns the single value the query reads, with the parameters bound in order.
QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }

// Writes a goods row straight into jxc_goods under class 1000 at price 2.5, named 商品 plus its
// number (so 1003 becomes 商品1003, which the print tests count in report text). Passing jy 1 gives
// the goods these tests treat as disabled.
void addGoods(const QString &sn, const QString &barcode, int jy = 0)
{
    db::insertRow(QStringLiteral("jxc_goods"), {{"g_sn", sn}, {"g_name", QStringLiteral("商品") + sn}, {"gc_sn", "1000"},
                                                {"g_sptm", barcode}, {"g_sj", 2.5}, {"g_jy", jy}, {"g_jm", "SP"}});
}

// Renders jxc_tm in id order as "number=count" strings, for example 1001=5, so one comparison
// checks both the counts and the queue's order.
QStringList queue()
{
    const RowSet rs = db::readRows("select g_sn,tm_sl from jxc_tm order by id");
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.text(r, 0) + "=" + rs.text(r, 1);
    return out;
}

// Hides the window before showing it, so that showing takes effect again even when an earlier test
// left the window open.
TF_Tmdy *shownLabels()
{
    auto *w = qobject_cast<TF_Tmdy *>(modules::window(QStringLiteral("TF_Tmdy"), nullptr));
    w->hide();
    w->show();
    return w;
}

// Fills the number and count fields and presses F4, the key these tests use to add to the queue;
// any refusal shows up in msg::shownTexts.
void add(TF_Tmdy *w, const QString &sn, const QString &count)
{
    w->tgsn()->setText(sn);
    w->tsl()->setText(count);
    QTest::keyClick(w, Qt::Key_F4);
}

// The goods of the labels a print hands to the template, in print order.
QStringList printedGoods(const ListQuery *prin)
{
    QStringList out;
    for (int r = 0; r < prin->rows().rowCount(); ++r)
        out << prin->rows().text(r, QStringLiteral("g_sn"));
    return out;
}

// Another workstation's step, committed while the count dialog is open on goods 1001.
void meanwhile(const QString &step)
{
    // Steps are matched by their exact data-row text; the "nothing" row's empty step matches none,
    // so nothing changes.
    if (step == QLatin1String("removed"))
        labels::removeFromQueue("1001");
    else if (step == QLatin1String("removed and queued again")) {
        // Re-queueing after removal makes a new jxc_tm row with a later id, so the queue
        // afterwards lists 1002=1 before 1001=5.
        labels::removeFromQueue("1001");
        QCOMPARE(labels::queueLabels("1001", 5), QString());
    }
    else if (step == QLatin1String("goods deleted"))
        QCOMPARE(goodscatalogue::deleteGoods("1001"), QString());
    else if (step == QLatin1String("goods renumbered"))   // as the goods' modify window renames it
        for (const char *t : {"jxc_goods", "jxc_tm"})
            db::runSql(QStringLiteral("update ") + QLatin1String(t) + QStringLiteral(" set g_sn='1099' where g_sn='1001'"));
    else if (step == QLatin1String("count added"))
        QCOMPARE(labels::queueLabels("1001", 3), QString());
    else if (step == QLatin1String("count set"))
        QCOMPARE(labels::setLabelCount(value("select id from jxc_tm where g_sn='1001'").toLongLong(), "1001", 5, 6),
                 QString());
}

// Waits up to 60 seconds and returns only standard output; a program that fails to start or times
// out yields whatever output exists, possibly none.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestTmdy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        testenv::freshMasterdata();
        report::recorded().clear();
        QVERIFY(testenv::useShippedReport(QStringLiteral("txm.fr3")));
    }

    // The first add queues 1001=5; a repeat add asks whether to accumulate. The No answer keeps 5.
    // The second prompt finds no queued answer and accumulates, giving 5 + 3 = 8. The footer then
    // counts one goods holding 8 labels.
    void addingAccumulatesOnYes()
    {
        addGoods("1001", "6901234567892");
        TF_Tmdy *w = shownLabels();
        QCOMPARE(w->tsl()->text(), QStringLiteral("1"));
        add(w, "1001", "5");
        QCOMPARE(queue(), QStringList{"1001=5"});
        QVERIFY(w->tgsn()->text().isEmpty());
        QCOMPARE(w->tsl()->text(), QStringLiteral("5"));   // the count keeps its value
        msg::queueAnswer(msg::Answer::No);
        add(w, "1001", "3");
        QCOMPARE(queue(), QStringList{"1001=5"});
        add(w, "1001", "3");
        QCOMPARE(queue(), QStringList{"1001=8"});
        QCOMPARE(msg::shownTexts(), (QStringList{"商品编号已经存在，是否累加条码数量？", "商品编号已经存在，是否累加条码数量？"}));
        QCOMPARE(w->queueGrid()->footerText("g_sn"), QStringLiteral("商品合计：1"));
        QCOMPARE(w->queueGrid()->footerText("tm_sl"), QStringLiteral("8"));
    }

    // A blank number and an unknown number are refused, each with its own message. A disabled
    // goods without a barcode, typed with count 0, is queued silently as 1002=0.
    void addingRefusals()
    {
        addGoods("1002", "", 1);   // disabled, no barcode: accepted when typed
        TF_Tmdy *w = shownLabels();
        add(w, "  ", "2");
        add(w, "9999", "2");
        add(w, "1002", "0");
        QCOMPARE(msg::shownTexts(), (QStringList{"请输入商品编号！", "系统中没有所查询的商品，请核对后输入！"}));
        QCOMPARE(queue(), QStringList{"1002=0"});
    }

    // Goods numbers are stored as typed or read, signs and all; the typed number is looked
    // up in that form.
    void numbersWithSignsAreQueued()
    {
        // Each number holds a sign that could be read as an operator or pattern; all five must
        // queue, in the order added, with no message.
        const QStringList numbers{"A-003", "P1.5", "B/2", "C(1)", "D+1"};
        for (const QString &sn : numbers)
            addGoods(sn, "690");
        TF_Tmdy *w = shownLabels();
        for (const QString &sn : numbers)
            add(w, sn, "5");
        QCOMPARE(msg::shownTexts(), QStringList());
        QCOMPARE(queue(), (QStringList{"A-003=5", "P1.5=5", "B/2=5", "C(1)=5", "D+1=5"}));
    }

    // Typing 20 opens the chooser on the single match 2001. Clearing the text lists 1001 and 2001
    // only, because 1002 has no barcode and 1003 is disabled. Row 1 is 2001, and choosing it fills
    // the field and closes the chooser.
    void chooserOffersEnabledGoodsWithBarcode()
    {
        addGoods("1001", "6901234567892");
        addGoods("1002", "");
        addGoods("1003", "6901234567885", 1);
        addGoods("2001", "6901234567878");
        TF_Tmdy *w = shownLabels();
        QVERIFY(!w->chooser()->isVisibleTo(w));
        QTest::keyClicks(w->tgsn(), "20");
        QVERIFY(w->chooser()->isVisibleTo(w));
        QCOMPARE(w->chooserGrid()->rowCount(), 1);
        QTest::keyClick(w->tgsn(), Qt::Key_Backspace);
        QTest::keyClick(w->tgsn(), Qt::Key_Backspace);
        QCOMPARE(w->chooserGrid()->rowCount(), 2);
        w->chooserGrid()->setCurrentRow(1);
        w->chooseGoods();
        QCOMPARE(w->tgsn()->text(), QStringLiteral("2001"));
        QVERIFY(!w->chooser()->isVisibleTo(w));
    }

    // inModal runs the lambda once the count dialog opens. F5 with 0 is refused and the dialog
    // stays visible; 12 is then saved. The deletion afterwards is confirmed by the queued Yes.
    void countDialogRefusesZero()
    {
        addGoods("1001", "6901234567892");
        labels::queueLabels("1001", 5);
        TF_Tmdy *w = shownLabels();
        testenv::inModal<TF_Tmdy_Modi>([](TF_Tmdy_Modi *d) {
            QCOMPARE(d->gsn()->text(), QStringLiteral("1001"));
            QCOMPARE(d->tsl()->text(), QStringLiteral("5"));
            d->tsl()->setText("0");
            QTest::keyClick(d, Qt::Key_F5);
            QVERIFY(d->isVisible());
            d->tsl()->setText("12");
            QTest::keyClick(d, Qt::Key_F5);
        });
        w->btnModiClick();
        QCOMPARE(msg::shownTexts(), QStringList{"数量必须大于0！"});
        QCOMPARE(queue(), QStringList{"1001=12"});
        QCOMPARE(w->queueGrid()->footerText("tm_sl"), QStringLiteral("12"));

        msg::queueAnswer(msg::Answer::Yes);
        w->btnDelClick();
        QVERIFY(queue().isEmpty());
    }

    // The count dialog saves only onto the queue row it loaded, as it loaded it: a row
    // removed, re-queued, renumbered or recounted meanwhile, or its goods deleted, refuses
    // the save; the dialog stays open and the queue stays as the other workstation left it.
    void countDialogOnAStaleRow_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("queueAfter");
        // Every stale-row case except the deleted goods reports the same changed-record text.
        const QString changed = recordguard::changedText();
        // With no step, the save goes through and 1001's count becomes 12.
        QTest::newRow("nothing") << "" << "" << QStringList{"1001=12", "1002=1"};
        QTest::newRow("removed") << "removed" << changed << QStringList{"1002=1"};
        QTest::newRow("removed and queued again") << "removed and queued again" << changed
                                                  << QStringList{"1002=1", "1001=5"};
        QTest::newRow("goods deleted") << "goods deleted" << recordguard::goodsGoneText() << QStringList{"1002=1"};
        // The rename keeps the row's id, so 1099=5 stays first, still holding its old count.
        QTest::newRow("goods renumbered") << "goods renumbered" << changed << QStringList{"1099=5", "1002=1"};
        // Another workstation's add of 3 leaves 5 + 3 = 8, which the refused save of 12 must not
        // overwrite.
        QTest::newRow("count added") << "count added" << changed << QStringList{"1001=8", "1002=1"};
        QTest::newRow("count set") << "count set" << changed << QStringList{"1001=6", "1002=1"};
    }

    void countDialogOnAStaleRow()
    {
        QFETCH(QString, step);
        QFETCH(QString, refusal);
        QFETCH(QStringList, queueAfter);
        addGoods("1001", "6901234567892");
        addGoods("1002", "6901234567885");
        labels::queueLabels("1001", 5);
        labels::queueLabels("1002", 1);
        TF_Tmdy *w = shownLabels();
        bool openAfterSave = false;
        // Visibility is read inside the lambda, right after F5, because a successful save closes
        // the dialog; still open means refused.
        testenv::inModal<TF_Tmdy_Modi>([&](TF_Tmdy_Modi *d) {
            meanwhile(step);
            d->tsl()->setText("12");
            QTest::keyClick(d, Qt::Key_F5);
            openAfterSave = d->isVisible();
        });
        w->btnModiClick();
        QCOMPARE(openAfterSave, !refusal.isEmpty());
        QCOMPARE(msg::shownTexts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        QCOMPARE(queue(), queueAfter);
        // The window shows the queue as it now stands.
        QCOMPARE(w->queueGrid()->rowCount(), queueAfter.size());
    }

    // Each queued goods prints its own labels, its count of them, whatever barcodes the
    // other goods hold: none (the discount goods every books file holds has none either)
    // or one shared with another goods.
    void printIsTheQueuedGoodsOnly()
    {
        // The discount goods shipped with every books file has an empty barcode, as do 1003 and
        // 1005; 1007 and 1008 share 6907.
        QCOMPARE(value("select g_sptm from jxc_goods where g_sn='00000000'"), QString());
        addGoods("1003", "");
        addGoods("1005", "");
        addGoods("1007", "6907");
        addGoods("1008", "6907");
        TF_Tmdy *w = shownLabels();
        add(w, "1003", "2");
        add(w, "1007", "1");
        w->btnPrintClick();
        QCOMPARE(report::recorded().size(), 1);
        const QString text = report::recorded().at(0).text;
        QCOMPARE(text.count(QStringLiteral("商品1003")), 2);
        QCOMPARE(text.count(QStringLiteral("商品1007")), 1);
        for (const char *other : {"商品1005", "商品1008", "优惠商品"})
            QVERIFY2(!text.contains(QString::fromUtf8(other)), other);

        ListQuery *prin = TF_DataModule::instance()->query("Q_GoodsPrin");
        // Expansion gives one row per copy: 2 for 1003 plus 1 for 1007 makes 3.
        QCOMPARE(labels::expandLabels(prin), 3);
        QCOMPARE(printedGoods(prin), (QStringList{"1003", "1003", "1007"}));
        // The third label is 1007's and carries the shared 6907, while 1008 gets no label.
        QCOMPARE(prin->rows().text(2, QStringLiteral("tm_code")), QStringLiteral("6907"));
        prin->close();
    }

    // The goods are inserted as 1002 then 1001, but 1001 is queued first. Its 2 labels take the
    // lower jxc_txm ids ahead of 1002's 3, so labels follow queue order, not goods number.
    void printExpandsTheQueueInOrder()
    {
        addGoods("1002", "6901234567885");
        addGoods("1001", "6901234567892");
        addGoods("1003", "");
        TF_Tmdy *w = shownLabels();
        add(w, "1001", "2");
        add(w, "1002", "3");
        w->btnPrintClick();
        QStringList codes;
        const RowSet rs = db::readRows("select tm_code from jxc_txm order by id");
        for (int r = 0; r < rs.rowCount(); ++r)
            codes << rs.text(r, 0);
        QCOMPARE(codes, (QStringList{"6901234567892", "6901234567892", "6901234567885", "6901234567885", "6901234567885"}));
        QCOMPARE(report::recorded().size(), 1);
        QVERIFY(report::recorded().at(0).file.endsWith("txm.fr3"));
        const QString text = report::recorded().at(0).text;
        QCOMPARE(text.count(QStringLiteral("商品1001")), 2);
        QCOMPARE(text.count(QStringLiteral("商品1002")), 3);
        QVERIFY(text.indexOf(QStringLiteral("商品1001")) < text.indexOf(QStringLiteral("商品1002")));
        // The queue stays; a second print rebuilds the labels rather than adding.
        QCOMPARE(labels::expandLabels(), 5);
        QCOMPARE(value("select count(*) from jxc_txm"), QStringLiteral("5"));

        // "条码设置" opens the template in the designer.
        w->btnSetClick();
        QCOMPARE(report::recorded().last().kind, report::Recorded::Design);
        QVERIFY(report::recorded().last().file.endsWith("txm.fr3"));
    }

    void labelPdfScans()
    {
        // Skipped rather than failed where either external tool is absent.
        if (QStandardPaths::findExecutable("zbarimg").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("zbarimg or pdftoppm missing");
        addGoods("1001", "6901234567892");
        labels::queueLabels("1001", 1);
        labels::expandLabels();
        ListQuery *prin = TF_DataModule::instance()->query("Q_GoodsPrin");
        // Label rows are expanded into jxc_txm first and then read through printSql into the query
        // the template is bound to as frxDBDataset1.
        db::openQuery(prin, labels::printSql);
        report::Report r;
        QCOMPARE(r.load(apppaths::reportDir() + "txm.fr3"), report::Report::Loaded);
        r.setDataSet("frxDBDataset1", prin);
        const QString pdf = testenv::programDir() + "labels.pdf";
        QVERIFY(r.exportPdf(pdf));
        // The one label stands at the top of the page: its top 100 mm across the whole width
        // (2480 x 1181 dots at 300 dpi) are rendered and scanned, not the blank rest.
        run("pdftoppm", {"-r", "300", "-f", "1", "-l", "1", "-x", "0", "-y", "0", "-W", "2480", "-H", "1181", "-png",
                         "-singlefile", pdf, pdf + "-page"});
        // Quiet raw output is one decoded code per line; exactly the queued barcode must come
        // back, once.
        QCOMPARE(run("zbarimg", {"--raw", "-q", pdf + "-page.png"}).split('\n', Qt::SkipEmptyParts),
                 QStringList{"6901234567892"});
    }
};

// Builds the test executable's main function around TestTmdy.
QTEST_MAIN(TestTmdy)
#include "tst_tmdy.moc"
