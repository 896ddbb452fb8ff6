// The department issue window (LY): activation and its four pages, barcode entry with
// its stock test, the kit issue, "删除" of a goods' lines, the save, the pending total,
// the query statements, 综合查询 and the templates.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/posting/audit.h"
#include "core/posting/modidate.h"
#include "core/posting/unaudit.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "docframe/docprint.h"
#include "docframe/docquery.h"
#include "docframe/kitissue.h"
#include "docframe/spxs_clsele.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "production/bmly.h"
#include "production/bmlyentry.h"
#include "production/bmlyoverview.h"
#include "tests/common/listprint.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/reportcheck.h"
#include "tests/common/shippedreport.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/production/prodtest.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using stockfixture::row;
using stockfixture::rows;
using stockfixture::value;

namespace {

// Number of the first issue on the fixture day (ly_rq 2016-11-03). The pending-page test shows how
// the number is formed: re-dating to 2016-11-05 gives LY16110510001, so the digits after LY carry
// the day as yymmdd. The running part 10001 is advanced to 10002 by a save.
const QString kLy = QStringLiteral("LY16110310001");

// Returns "stock/average cost" for one goods, because row joins the columns of one row with '/'.
// For example, "35/3.5" after the first audit in saveAndAudit.
QString goodsRow(const QString &sn)
{
    return row(QStringLiteral("select g_kc,g_pjjj from jxc_goods where g_sn=?"), {sn});
}

// For a look by hand: JXC_WINDOW_SHOTS=<folder> keeps pictures of the pages
// (prodtest::keepShot) and each template printed as a PDF.
void keepPdf(const QString &file, const QString &set, DataSet *rows, const QString &name)
{
    // Without the variable the helper returns at once, so an ordinary run writes no PDF files.
    const QString dir = qEnvironmentVariable("JXC_WINDOW_SHOTS");
    if (dir.isEmpty())
        return;
    report::Report r;
    // A template that fails to load is skipped silently; the PDF is only for a look by hand and
    // asserts nothing.
    if (r.load(apppaths::reportDir() + file) != report::Report::Loaded)
        return;
    // The rows are bound under the dataset name the template reads, which every caller passes as
    // the template's base name.
    r.setDataSet(set, rows);
    // The period is passed as quoted string literals, the same 2016-11-01 to 2016-11-03 span that
    // activation finds on the 综合查询 date edits.
    r.setVariable(QStringLiteral("date1"), QStringLiteral("'2016-11-01'"));
    r.setVariable(QStringLiteral("date2"), QStringLiteral("'2016-11-03'"));
    // The file lands at <dir>/<name>.pdf, so each call with a distinct name keeps its own file.
    r.exportPdf(QStringLiteral("%1/%2.pdf").arg(dir, name));
}

} // namespace

// QtTest class for the department issue window. init rebuilds the session and the goods and stock
// fixture before every test function, and cleanup drops registered modules, shown messages and the
// hand-over globals after each one.
class TestBmly : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test function, as QtTest calls initTestCase only once.
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        // A fresh session for every test function, so the document numbers restart at kLy each
        // time.
        prodtest::freshSession();
        // Registered so the kit picker can be opened by class name; dialogsAndKeys records it
        // opening that way.
        modules::registerClass<TF_Spxs_Clsele>("TF_Spxs_Clsele");
        stockfixture::goods(QStringLiteral("A"));
        stockfixture::goods(QStringLiteral("B"));
        // Opening stock: A 60 at 3.5 and B 10 at 2. The stock figures asserted later are traced
        // from these, e.g. 60 − 24 − 1 = 35 in saveAndAudit.
        stockfixture::opening(QStringLiteral("A"), QStringLiteral("2016-11-01"), 60, 3.5);
        stockfixture::opening(QStringLiteral("B"), QStringLiteral("2016-11-01"), 10, 2);
        // Only A gets the barcode 6901, which scan uses throughout.
        db::runSql(QStringLiteral("update jxc_goods set g_sptm='6901' where g_sn='A'"));
        // The document print lists lines whose goods have a class.
        stockfixture::goodsClass(1, 0, QStringLiteral("01"), QStringLiteral("材料"));
        db::runSql(QStringLiteral("update jxc_goods set gc_sn='01'"));
        // cs_kc "0" is the default for every test; barcodeStock shows that this value refuses a
        // short scan instead of asking.
        SysPara.cs_kc = QStringLiteral("0");
    }
    void cleanup()
    {
        // Clears the module registrations and the globals retValue and seleMode so a value handed
        // over in one test cannot reach the next.
        modules::reset();
        msg::clearShown();
        retValue.clear();
        seleMode.clear();
    }

    void activation();
    void dialogsAndKeys();
    void barcodeStock_data();
    void barcodeStock();
    void kitIssue();
    void kitIssueAsksWhateverCsKc();
    void kitIssueAddsUpAComponentListedTwice();
    void deleteTakesEveryLineOfTheGoods();
    void saveAndAudit();
    void auditRefusedOnShortStock();
    void cancelRefusedWhileReturnsPosted();
    void pendingPage();
    void queryStatements();
    void overview();
    void templatesPrintRealData();

private:
    // Opens the window by class name; activation checks that the global F_Bmly then points at the
    // same window.
    TF_Bmly *bmly() { return prodtest::openWindow<TF_Bmly>("TF_Bmly"); }
    static void scan(TF_Bmly *w, const QString &code)
    {
        // The code is written into the barcode edit and tSptmKeyDown is called directly, so the
        // barcode handling runs without a key event.
        w->tSptm()->setText(code);
        w->tSptmKeyDown();
    }
    static void kit(const QString &kitSn)
    {
        // Every goods is first reset to g_tssp 0, so that K, set to 1 just below, is the only
        // goods with that flag.
        db::runSql(QStringLiteral("update jxc_goods set g_jy=0,g_tssp=0"));
        stockfixture::goods(kitSn, 5, 0);
        db::runSql(QStringLiteral("update jxc_goods set g_jy=0,g_tssp=1,g_name='套料K' where g_sn=?"), {kitSn});
        // Per set the kit takes 3 A and 0.5 B, both rows owned by admin; 4 sets therefore mean 12
        // A and 2 B, as kitIssue asserts.
        db::insertRow(QStringLiteral("jxc_plxx"), {{"g_sn", kitSn}, {"pl_gsn", "A"}, {"pl_sl", 3}, {"a_name", "admin"}});
        db::insertRow(QStringLiteral("jxc_plxx"), {{"g_sn", kitSn}, {"pl_gsn", "B"}, {"pl_sl", 0.5}, {"a_name", "admin"}});
    }
    // Kit K for n sets, the shortage question answered No: the lines stay as they were.
    static void shortQuestionDeclined(TF_Bmly *w, double sets)
    {
        // Earlier messages are cleared so the comparison sees only this question.
        msg::clearShown();
        // The picker handler must be queued before btnKitClick opens the modal dialog; the No
        // answer is queued the same way.
        chooseKit(QStringLiteral("K"), sets);
        msg::queueAnswer(msg::Answer::No);
        w->btnKitClick();
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("配料库存数量小于出库数量，出库后将产生负库存，继续出库吗?")});
        // Zero lines proves that a declined question writes nothing, even after earlier rounds.
        QCOMPARE(w->entryLineCount(), 0);
    }
    static void chooseKit(const QString &kitSn, double sets)
    {
        // Handles the next modal TF_Spxs_Clsele only; callers run it before the action that opens
        // the picker.
        testenv::inModal<TF_Spxs_Clsele>([kitSn, sets](TF_Spxs_Clsele *d) {
            QCOMPARE(seleMode, QStringLiteral("bmly"));
            // Scans every row and selects each match, so if the sn were listed twice the last
            // match would stay current.
            for (int i = 0; i < d->cxGrid()->rowCount(); ++i)
                if (d->cxGrid()->text(i, QStringLiteral("g_sn")) == kitSn)
                    d->cxGrid()->setCurrentRow(i);
            // The value entered is the number of sets, not a component quantity.
            d->tsl()->setValue(sets);
            d->btnOKClick();
        });
    }
};

void TestBmly::activation()
{
    TF_Bmly *w = bmly();
    QCOMPARE(F_Bmly, w);
    QCOMPARE(w->windowTitle(), QStringLiteral("部门领用"));
    QCOMPARE(w->cxPage()->count(), 4);
    QCOMPARE(w->cxPage()->tabText(0), QStringLiteral("部门领用单"));
    QCOMPARE(w->cxPage()->tabText(1), QStringLiteral("待审核领用单"));
    QCOMPARE(w->cxPage()->tabText(2), QStringLiteral("部门领用查询"));
    QCOMPARE(w->cxPage()->tabText(3), QStringLiteral("综合查询"));
    QCOMPARE(w->gldjh()->text(), QStringLiteral("LY16110310001"));
    // Opening the window sets the globals newGoodsSn and addMode to "bmly"; the cancel at the end
    // must clear newGoodsSn again.
    QCOMPARE(newGoodsSn, QStringLiteral("bmly"));
    QCOMPARE(addMode, QStringLiteral("bmly"));
    QCOMPARE(w->handOver(), QStringLiteral("bmly"));
    QCOMPARE(w->comDept()->currentText(), QStringLiteral("默认部门"));
    // The department combo always ends with the entry for adding a department, so real departments
    // come before it.
    QCOMPARE(w->comDept()->itemText(w->comDept()->count() - 1), QStringLiteral("添加新部门..."));
    QCOMPARE(w->query()->deptCombo()->currentText(), QStringLiteral("所有部门"));
    QCOMPARE(w->overview()->comDept4()->currentText(), QStringLiteral("所有部门"));
    // The 综合查询 period defaults to 2016-11-01 through 2016-11-03, matching the fixture dates.
    QCOMPARE(w->overview()->tdate41()->date(), QDate(2016, 11, 1));
    QCOMPARE(w->overview()->tdate42()->date(), QDate(2016, 11, 3));
    QVERIFY(w->barcodePanel()->isVisible());
    QCOMPARE(w->btnAddOld()->text(), QStringLiteral("领用商品添加(F2)"));
    QCOMPARE(w->btnKit()->text(), QStringLiteral("材料套料领用(F3)"));
    // Counts menu actions that are visible and not separators; exactly one must remain on this
    // window.
    int shown = 0;
    for (QAction *a : w->entryMenu()->actions())
        shown += a->isVisible() && !a->isSeparator();
    QCOMPARE(shown, 1);
    // Visiting each other page once asserts nothing, only that switching pages completes before
    // cancel.
    for (int page : {1, 2, 3})
        w->cxPage()->setCurrentIndex(page);
    w->btnCancelClick();
    QVERIFY(newGoodsSn.isEmpty());
}

// The picker and the line dialog are opened by name with the hand-over strings set; F2
// searches on the other pages, F3 is the kit issue on the entry page only.
void TestBmly::dialogsAndKeys()
{
    // Records each named dialog as it opens, as the class name followed by four hand-over values
    // joined by '/'. Each expect() is called before the action that should open one.
    prodtest::DialogRecorder dialogs{"TF_Bmly_Add", "TF_Bmly_Sele", "TF_Spxs_Clsele"};

    TF_Bmly *w = bmly();
    dialogs.expect();
    // F2 on the entry page opens the picker, the first entry in the recorded list.
    QTest::keyClick(w, Qt::Key_F2);
    dialogs.expect();
    QTest::keyClick(w, Qt::Key_F3);
    // Line A is written straight to the table, and refreshEntry reloads the grid so btnModiClick
    // has a current line.
    stockfixture::departmentLine(w->number(), QStringLiteral("A"), 1, 2);
    w->refreshEntry();
    dialogs.expect();
    w->btnModiClick();
    // Once the line dialog closes, both seleMode and curGoodsSn are empty again.
    QVERIFY(seleMode.isEmpty() && curGoodsSn.isEmpty());
    // cs_shdj is not set here, so the save leaves the issue pending and the pending page lists
    // exactly one.
    w->btnOKClick();
    w->cxPage()->setCurrentIndex(1);
    QCOMPARE(w->pending()->listQuery()->rows().rowCount(), 1);
    dialogs.expect();
    w->pending()->addGoodsClick();
    // addMode reads "bmly" again after the picker closes, although the recorded entry for this
    // opening carries "bmlysh".
    QCOMPARE(addMode, QStringLiteral("bmly"));
    dialogs.expect();
    w->pending()->modifyGoodsClick();
    // No dialog from F3 away from the entry page.
    for (int page : {1, 2, 3}) {
        w->cxPage()->setCurrentIndex(page);
        QTest::keyClick(w, Qt::Key_F3);
        QTest::keyClick(w, Qt::Key_F2);
    }
    w->btnCancelClick();
    QCOMPARE(dialogs.opened, (QStringList{"TF_Bmly_Add:bmly/bmly//", "TF_Spxs_Clsele:bmly/bmly/bmly/",
                                  "TF_Bmly_Sele:bmly/bmly/bmly/A", "TF_Bmly_Add:bmly/bmlysh//",
                                  "TF_Bmly_Sele:bmly/bmly/bmly_modi2/A"}));
}

void TestBmly::barcodeStock_data()
{
    QTest::addColumn<double>("stock");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("csKc");
    // Rows queue their answer only when a question is expected.
    QTest::addColumn<int>("answer");   // -1 none expected, else msg::Answer
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("line");  // "" nothing added
    const QString refused = QStringLiteral("库存数量小于领用数量，不能出库！");
    const QString asked = QStringLiteral("库存数量小于领用数量，领用后将产生负库存，继续领用吗?");
    // The "0" and "False" rows behave alike: both spellings refuse the scan.
    QTest::newRow("half a piece, cs_kc off") << 0.5 << "6901" << "0" << -1 << refused << "";
    QTest::newRow("half a piece, cs_kc False") << 0.5 << "6901" << "False" << -1 << refused << "";
    // Stock equal to one piece passes. The line reads factor 1, base quantity 1, price 3.5 and
    // amount 3.5.
    QTest::newRow("exactly one") << 1.0 << "6901" << "0" << -1 << "" << "A:个:1:1:3.5:3.5:1:6901";
    // One carton of BOX12 is 12 pieces, which is more than the stock of 10, so cs_kc "0" refuses
    // it.
    QTest::newRow("carton of 12 over 10, refused") << 10.0 << "BOX12" << "0" << -1 << refused << "";
    QTest::newRow("carton of 12 over 10, declined") << 10.0 << "BOX12" << "1" << int(msg::Answer::No) << asked << "";
    // Accepted: the carton line has factor 12 and base quantity 12, at the carton's own cost of 40
    // for an amount of 40.
    QTest::newRow("carton of 12 over 10, accepted")
        << 10.0 << "BOX12" << "1" << int(msg::Answer::Yes) << asked << "A:箱:12:12:40:40:1:BOX12";
}

// The scan's own stock test: one piece of the scanned unit against the goods' stock.
void TestBmly::barcodeStock()
{
    QFETCH(double, stock);
    QFETCH(QString, code);
    QFETCH(QString, csKc);
    QFETCH(int, answer);
    QFETCH(QString, shown);
    QFETCH(QString, line);
    SysPara.cs_fzdw = QStringLiteral("True");
    SysPara.cs_kc = csKc;
    // A carton unit for A: 12 pieces, cost 40, barcode BOX12.
    db::insertRow(QStringLiteral("jxc_goodsdw"), {{"g_sn", "A"}, {"dw_name", QStringLiteral("箱")}, {"g_sptm", "BOX12"},
                                                 {"g_zhxs", 12}, {"g_pjjj", 40}, {"g_scjj", 0}, {"g_jj", 0}});
    // The stock is overwritten for each row, after init's opening stock.
    db::runSql(QStringLiteral("update jxc_goods set g_kc=? where g_sn='A'"), {stock});
    TF_Bmly *w = bmly();
    if (answer >= 0)
        msg::queueAnswer(msg::Answer(answer));
    scan(w, code);
    QCOMPARE(msg::shownTexts(), shown.isEmpty() ? QStringList() : QStringList{shown});
    // The scanned line is in jxc_bmlysp at once, before any save.
    QCOMPARE(rows(QStringLiteral("select g_sn,dw_name,g_zhxs,ly_zsl,ly_dj,ly_zje,ly_flag,g_sptm from jxc_bmlysp")), line);
    QCOMPARE(w->entryLineCount(), line.isEmpty() ? 0 : 1);
    // The barcode edit is cleared only when a line is added; a refused or declined scan keeps the
    // code.
    QCOMPARE(w->tSptm()->text(), line.isEmpty() ? code : QString());
    // A No is queued for a question the cancel may show, so the scanned line is not kept.
    msg::queueAnswer(msg::Answer::No);
    w->btnCancelClick();
}

// 4 sets of 3 A and 0.5 B: the operator's lines replaced by A 12 and B 2 at their
// averages in component order, and the note naming the kit.
void TestBmly::kitIssue()
{
    kit(QStringLiteral("K"));
    SysPara.cs_zjews = QStringLiteral("1");
    TF_Bmly *w = bmly();
    // This scanned line belongs to admin; it is the line the kit issue is allowed to replace.
    scan(w, QStringLiteral("6901"));
    // Another operator's line under the number stays.
    stockfixture::departmentLine(w->number(), QStringLiteral("B"), 1, 2);
    // Reassigning B to another operator puts it outside the a_name='admin' filter below, and it is
    // not removed.
    db::runSql(QStringLiteral("update jxc_bmlysp set a_name='other' where g_sn='B'"));
    chooseKit(QStringLiteral("K"), 4);
    // The scanned line gives way only once the operator agrees.
    msg::queueAnswer(msg::Answer::Yes);
    // F3 on the entry page runs the kit issue. Because a line already exists, it first asks
    // replaceQuestion, answered Yes here.
    QTest::keyClick(w, Qt::Key_F3);
    QCOMPARE(msg::shownTexts(), QStringList{kitissue::replaceQuestion()});
    // The kit issue leaves both hand-over globals empty.
    QVERIFY(seleMode.isEmpty() && retValue.isEmpty());
    // Worked: A 4 × 3 = 12 at 3.5 gives 42, and B 4 × 0.5 = 2 at 2 gives 4, in component order by
    // id. The scanned A line is gone.
    QCOMPARE(rows(QStringLiteral("select g_sn,ly_sl,ly_dj,ly_zje,ly_zsl,g_zhxs,dw_name from jxc_bmlysp where a_name='admin' "
                                 "order by id")),
             QStringLiteral("A:12:3.5:42:12:1:个/B:2:2:4:2:1:个"));
    QCOMPARE(w->tnote()->text(), QStringLiteral("套料K：【数量：4】  配料领用出库。"));
    // Only two lines are shown although three rows hold the number, so the other operator's B line
    // is not counted.
    QCOMPARE(w->entryLineCount(), 2);
    // The total 48 is 42 + 4, again without the other operator's line.
    QCOMPARE(w->tsfje()->value(), 48.0);
    msg::queueAnswer(msg::Answer::No);
    w->btnCancelClick();
}

// A component short of stock: the question whatever cs_kc says; No leaves the lines.
void TestBmly::kitIssueAsksWhateverCsKc()
{
    kit(QStringLiteral("K"));
    // A has 5 in stock against 2 sets × 3 = 6, so the kit issue is short.
    db::runSql(QStringLiteral("update jxc_goods set g_kc=5 where g_sn='A'"));
    TF_Bmly *w = bmly();
    // Both cs_kc values give the same question, unlike the scan, which refuses under "0".
    for (const char *kc : {"0", "1"}) {
        SysPara.cs_kc = QString::fromLatin1(kc);
        shortQuestionDeclined(w, 2);
    }
    // With Yes the two component lines are written despite the shortage.
    chooseKit(QStringLiteral("K"), 2);
    msg::queueAnswer(msg::Answer::Yes);
    w->btnKitClick();
    QCOMPARE(w->entryLineCount(), 2);
    msg::queueAnswer(msg::Answer::No);
    w->btnCancelClick();
}

// A listed twice at 3 a set, 10 in stock: 2 sets take 12 together though each line's 6
// would fit, so the question comes; 1 set takes 6 and asks nothing.
void TestBmly::kitIssueAddsUpAComponentListedTwice()
{
    kit(QStringLiteral("K"));
    // A second component row for A, so one set takes 3 + 3 = 6 of A.
    db::insertRow(QStringLiteral("jxc_plxx"), {{"g_sn", "K"}, {"pl_gsn", "A"}, {"pl_sl", 3}, {"a_name", "admin"}});
    // With A at 10: 2 sets need 12 in all, which is short; 1 set needs 6, which fits.
    db::runSql(QStringLiteral("update jxc_goods set g_kc=10 where g_sn='A'"));
    TF_Bmly *w = bmly();
    shortQuestionDeclined(w, 2);
    msg::clearShown();
    chooseKit(QStringLiteral("K"), 1);
    w->btnKitClick();
    QCOMPARE(msg::shownTexts(), QStringList());
    // A listed twice yields two separate lines in component order; they are not merged.
    QCOMPARE(rows(QStringLiteral("select g_sn,ly_sl from jxc_bmlysp order by id")), QStringLiteral("A:3/B:0.5/A:3"));
    msg::queueAnswer(msg::Answer::No);
    w->btnCancelClick();
}

void TestBmly::deleteTakesEveryLineOfTheGoods()
{
    TF_Bmly *w = bmly();
    // Two scans of A with a B line of 2 at 2 between them give three lines.
    scan(w, QStringLiteral("6901"));
    stockfixture::departmentLine(w->number(), QStringLiteral("B"), 2, 2);
    scan(w, QStringLiteral("6901"));
    w->refreshEntry();
    QCOMPARE(w->entryLineCount(), 3);
    w->cxGrid()->setCurrentRow(0);
    // Row 0 is an A line; deleting it must also take the second A line, leaving only B.
    w->btnDelClick();
    QCOMPARE(msg::shownTexts().last(), QStringLiteral("您确定要删除当前选中的产品吗！"));
    QCOMPARE(w->entryLineCount(), 1);
    QCOMPARE(value(QStringLiteral("select g_sn from jxc_bmlysp")), QStringLiteral("B"));
    // The remaining total is B's 2 × 2 = 4.
    QCOMPARE(w->tsfje()->value(), 4.0);
    msg::queueAnswer(msg::Answer::No);
    w->btnCancelClick();
}

// Saved pending, then saved with the audit: the header as entered; the audit links each
// line to itself, posts positive 'ly' rows, lowers the stock and keeps the average.
void TestBmly::saveAndAudit()
{
    TF_Bmly *w = bmly();
    // Index 1 is the department 100002, which the saved header carries.
    w->comDept()->setCurrentIndex(1);
    // A: 2 cartons at 42 = 84; B: 3 at 2 = 6. The header total is 84 + 6 = 90.
    stockfixture::departmentLine(w->number(), QStringLiteral("A"), 2, 42, 12);
    stockfixture::departmentLine(w->number(), QStringLiteral("B"), 3, 2);
    w->refreshEntry();
    // The note is stored as 车间用, with the spaces trimmed and the single quote removed.
    w->tnote()->setText(QStringLiteral(" 车间'用 "));
    w->btnOKClick();
    QCOMPARE(row(QStringLiteral("select gl_djh,de_sn,ly_rq,ly_zje,ly_note,ly_status,ly_flag,a_name from jxc_bmlyd")),
             QStringLiteral("LY16110310001/100002/2016-11-03/90/车间用/0/1/admin"));
    QCOMPARE(value(QStringLiteral("select log_note from jxc_log order by id desc")),
             QStringLiteral("增加未审核部门领用单LY16110310001，共2种商品"));
    // After the save the window moves on to the next number of the day.
    QCOMPARE(w->gldjh()->text(), QStringLiteral("LY16110310002"));

    // With cs_shdj True the save also audits, so the header gets ly_status 1.
    SysPara.cs_shdj = QStringLiteral("True");
    // Index 0 is the default department, which the posted rows carry as ghs_sn 100001 and ghs_name
    // 默认部门.
    w->comDept()->setCurrentIndex(0);
    const QString second = w->number();
    // 2 cartons of 12 at 30 post as 24 pieces at 2.5, for an amount of 60.
    stockfixture::departmentLine(second, QStringLiteral("A"), 2, 30, 12);
    stockfixture::departmentLine(second, QStringLiteral("A"), 1, 3.5);
    w->refreshEntry();
    w->btnOKClick();
    QCOMPARE(value(QStringLiteral("select ly_status from jxc_bmlyd where gl_djh=?"), {second}), QStringLiteral("1"));
    // After the audit every line has id2 equal to its own id and zero ly_hhsl and ly_qxsl.
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_bmlysp where gl_djh=? and (id2<>id or ly_hhsl<>0 or "
                                  "ly_qxsl<>0)"),
                   {second}),
             QStringLiteral("0"));
    QCOMPARE(rows(QStringLiteral("select gl_flag,g_sn,gl_sl,gl_dj,gl_zje,ghs_sn,ghs_name from jxc_goodslist where gl_djh=? "
                                 "order by id"),
                  {second}),
             QStringLiteral("ly:A:24:2.5:60:100001:默认部门/ly:A:1:3.5:3.5:100001:默认部门"));
    // Each of the two posted rows points through id2 to a line of the same number.
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist a,jxc_bmlysp b where a.gl_djh=? and b.gl_djh=a.gl_djh "
                                  "and a.id2=b.id")
                       ,
                   {second}),
             QStringLiteral("2"));
    // A: 60 − 24 − 1 = 35, and the average stays 3.5 because an issue does not change it.
    QCOMPARE(goodsRow(QStringLiteral("A")), QStringLiteral("35/3.5"));
    QCOMPARE(value(QStringLiteral("select log_note from jxc_log order by id desc")),
             QStringLiteral("部门领用单") + second + QStringLiteral("通过审核，共2种商品"));
    // The pending issue audited from its page.
    w->cxPage()->setCurrentIndex(1);
    QCOMPARE(w->pending()->selectedNumber(), kLy);
    w->pending()->auditSelected();
    QCOMPARE(value(QStringLiteral("select ly_status from jxc_bmlyd where gl_djh=?"), {kLy}), QStringLiteral("1"));
    // The pending issue takes 24 more A (35 − 24 = 11) and 3 B (10 − 3 = 7).
    QCOMPARE(goodsRow(QStringLiteral("A")), QStringLiteral("11/3.5"));
    QCOMPARE(goodsRow(QStringLiteral("B")), QStringLiteral("7/2"));
    w->btnCancelClick();
}

// cs_kc off: the stock check refuses the audit and nothing is posted.
void TestBmly::auditRefusedOnShortStock()
{
    stockfixture::departmentDoc(kLy, QStringLiteral("100001"), QStringLiteral("2016-11-03"));
    // B 11 against a stock of 10 with cs_kc "0" from init, so the audit must refuse.
    stockfixture::departmentLine(kLy, QStringLiteral("B"), 11, 2);
    QCOMPARE(auditDocument(QStringLiteral("LY"), kLy), AuditResult::Refused);
    QCOMPARE(msg::shownTexts().size(), 1);
    QVERIFY2(msg::shownTexts().first().endsWith(QStringLiteral("：不能领用！")), qPrintable(msg::shownTexts().first()));
    // A refusal leaves the header pending, posts no rows and leaves B's stock at 10.
    QCOMPARE(value(QStringLiteral("select ly_status from jxc_bmlyd")), QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {kLy}), QStringLiteral("0"));
    QCOMPARE(goodsRow(QStringLiteral("B")), QStringLiteral("10/2"));
}

// An issue with an audited return stays audited; once the return is cancelled the issue
// can be cancelled.
void TestBmly::cancelRefusedWhileReturnsPosted()
{
    const QString lt = QStringLiteral("LT16110310001");
    stockfixture::departmentDoc(kLy, QStringLiteral("100001"), QStringLiteral("2016-11-03"));
    // departmentLine returns the line id, which the return line below refers to.
    const qint64 line = stockfixture::departmentLine(kLy, QStringLiteral("A"), 10, 3.5);
    QCOMPARE(auditDocument(QStringLiteral("LY"), kLy), AuditResult::Posted);
    stockfixture::departmentDoc(lt, QStringLiteral("100001"), QStringLiteral("2016-11-03"));
    // A return of 4 A whose line references the issue line id and the issue number.
    stockfixture::departmentLine(lt, QStringLiteral("A"), 4, 3.5, 1, line, kLy);
    QCOMPARE(auditDocument(QStringLiteral("LT"), lt), AuditResult::Posted);
    // Posting the return raises ly_hhsl on the issue line to 4.
    QCOMPARE(value(QStringLiteral("select ly_hhsl from jxc_bmlysp where id=?"), {line}), QStringLiteral("4"));
    // A snapshot of the posted rows, which the refused cancel must leave unchanged.
    const QString before = rows(QStringLiteral("select gl_djh,g_sn,gl_sl from jxc_goodslist order by id"));
    msg::clearShown();

    QVERIFY(!unauditBmly(kLy));
    QCOMPARE(msg::shownTexts().size(), 1);
    QVERIFY(msg::shownTexts().first().contains(kLy));
    QVERIFY(msg::shownTexts().first().contains(QStringLiteral("不能取消审核")));
    QCOMPARE(value(QStringLiteral("select ly_status from jxc_bmlyd where gl_djh=?"), {kLy}), QStringLiteral("1"));
    QCOMPARE(rows(QStringLiteral("select gl_djh,g_sn,gl_sl from jxc_goodslist order by id")), before);
    // 60 − 10 + 4 = 54: the issue and the return both still stand.
    QCOMPARE(goodsRow(QStringLiteral("A")), QStringLiteral("54/3.5"));

    // The return must be cancelled first; after that the issue cancels and A goes back to 60.
    QVERIFY(unauditBmth(lt));
    QVERIFY(unauditBmly(kLy));
    QCOMPARE(value(QStringLiteral("select ly_status from jxc_bmlyd where gl_djh=?"), {kLy}), QStringLiteral("0"));
    QCOMPARE(goodsRow(QStringLiteral("A")), QStringLiteral("60/3.5"));
}

// The pending list holds issues with lines only; a changed line sets the header total.
void TestBmly::pendingPage()
{
    stockfixture::departmentDoc(kLy, QStringLiteral("100002"), QStringLiteral("2016-11-03"));
    stockfixture::departmentLine(kLy, QStringLiteral("A"), 2, 3.5);
    // A header without lines, which the pending list must leave out.
    stockfixture::departmentDoc(QStringLiteral("LY16110310002"), QStringLiteral("100002"), QStringLiteral("2016-11-03"));
    TF_Bmly *w = bmly();
    w->cxPage()->setCurrentIndex(1);
    DocPending *p = w->pending();
    QCOMPARE(p->listQuery()->rows().rowCount(), 1);
    // Department 100002 is named 生产部.
    QCOMPARE(p->listQuery()->rows().text(0, QStringLiteral("de_name")), QStringLiteral("生产部"));
    QCOMPARE(p->listGrid()->column(QStringLiteral("ly_zje"))->caption(), QStringLiteral("总金额"));
    // All lines are set to 9 directly; lineTotals must then write their sum, 9 from the single
    // line, into the header.
    db::runSql(QStringLiteral("update jxc_bmlysp set ly_zje=9"));
    w->pending()->lineTotals(kLy);
    QCOMPARE(value(QStringLiteral("select ly_zje from jxc_bmlyd where gl_djh=?"), {kLy}), QStringLiteral("9"));
    prodtest::keepShot(w, QStringLiteral("bmly_pending"));
    // Re-dated: header and lines move to a number of the new day.
    testenv::inModal<TF_ModiDate>([](TF_ModiDate *d) {
        QCOMPARE(d->number(), kLy);
        d->findChild<QDateEdit *>(QStringLiteral("dateCg"))->setDate(QDate(2016, 11, 5));
        QTest::keyClick(d, Qt::Key_F5);
    });
    p->redate();
    // The first header of 100002 by id is kLy, now renumbered for the new day with the new date.
    QCOMPARE(row(QStringLiteral("select gl_djh,ly_rq from jxc_bmlyd where de_sn='100002' order by id")),
             QStringLiteral("LY16110510001/2016-11-05"));
    // The only line moved to the new number together with its header.
    QCOMPARE(value(QStringLiteral("select gl_djh from jxc_bmlysp")), QStringLiteral("LY16110510001"));
    QCOMPARE(p->selectedNumber(), QStringLiteral("LY16110510001"));
    w->btnCancelClick();
}

void TestBmly::queryStatements()
{
    stockfixture::departmentDoc(kLy, QStringLiteral("100002"), QStringLiteral("2016-11-03"));
    stockfixture::departmentLine(kLy, QStringLiteral("A"), 2, 30, 12);
    // The audited issue is 2 cartons of 12 at 30, posted as 24 at 2.5 for 60.
    QCOMPARE(auditDocument(QStringLiteral("LY"), kLy), AuditResult::Posted);
    // A pending issue of the period: only the 汇总表's detail lists it.
    stockfixture::departmentDoc(QStringLiteral("LY16110310002"), QStringLiteral("100002"), QStringLiteral("2016-11-03"));
    stockfixture::departmentLine(QStringLiteral("LY16110310002"), QStringLiteral("A"), 1, 3.5);
    const QDate d(2016, 11, 3);
    const docframe::DocWindowKind &k = bmly::kind();
    // The department filter "-1" lists the issue just as "100002" does, while "100003" lists
    // nothing.
    docframe::query::Sql s = docframe::query::djbSql(k, d, d, {QString(), QStringLiteral("-1"), QString()});
    // The 单据表 reports the entered quantity 2, not the 24 pieces, with the amount 60. The pending
    // issue is left out.
    QCOMPARE(rows(QStringLiteral("select gl_djh,zsl,zje,de_name from (") + s.text + QStringLiteral(") t"), s.params),
             QStringLiteral("LY16110310001:2:60:生产部"));
    s = docframe::query::djbSql(k, d, d, {QString(), QStringLiteral("100003"), QString()});
    QCOMPARE(db::readRows(s.text, s.params).rowCount(), 0);
    // The third filter value restricts to goods A; the summary counts 24 pieces.
    s = docframe::query::hzbSql(k, d, d, {QString(), QStringLiteral("-1"), QStringLiteral("A")});
    QCOMPARE(rows(QStringLiteral("select de_name,zsl,zje from (") + s.text + QStringLiteral(") t"), s.params),
             QStringLiteral("生产部:24:60"));
    // The detail reports the posted piece quantity and price, 24 at 2.5.
    s = docframe::query::mxbSql(k, d, d, {QString(), QStringLiteral("100002"), QString()});
    QCOMPARE(rows(QStringLiteral("select gl_djh,gl_sl,gl_dj,gl_zje from (") + s.text + QStringLiteral(") t"), s.params),
             QStringLiteral("LY16110310001:24:2.5:60"));

    TF_Bmly *w = bmly();
    w->cxPage()->setCurrentIndex(2);
    DocQuery *q = w->query();
    QCOMPARE(q->djbQuery()->rows().rowCount(), 1);
    QCOMPARE(q->currentNumber(), kLy);
    QCOMPARE(q->djbLinesQuery()->rows().rowCount(), 1);
    // Switching to the summary view fills the heading with department and goods.
    q->setView(DocQuery::View::Hzb);
    QCOMPARE(q->gname()->text(), QStringLiteral("生产部--商品A"));
    // Two lines: the audited issue and the pending one, which only this detail includes.
    QCOMPARE(q->hzbLinesQuery()->rows().rowCount(), 2);
    prodtest::keepShot(w, QStringLiteral("bmly_query"));
    w->btnCancelClick();
}

// 综合查询: an issue line of 10 with 4 returned and the rest consumed shows 10, 4 and 6.
void TestBmly::overview()
{
    stockfixture::departmentDoc(kLy, QStringLiteral("100002"), QStringLiteral("2016-11-03"));
    const qint64 line = stockfixture::departmentLine(kLy, QStringLiteral("A"), 10, 3.5);
    stockfixture::departmentLine(kLy, QStringLiteral("B"), 1, 2);
    QCOMPARE(auditDocument(QStringLiteral("LY"), kLy), AuditResult::Posted);
    const QString lt = QStringLiteral("LT16110310001");
    stockfixture::departmentDoc(lt, QStringLiteral("100002"), QStringLiteral("2016-11-03"));
    stockfixture::departmentLine(lt, QStringLiteral("A"), 4, 3.5, 1, line, kLy);
    QCOMPARE(auditDocument(QStringLiteral("LT"), lt), AuditResult::Posted);
    // ly_qxsl is set directly to 6, so the line reads 10 issued, 4 returned and 6 consumed.
    db::runSql(QStringLiteral("update jxc_bmlysp set ly_qxsl=6 where id=?"), {line});
    // Pending issues are not listed.
    stockfixture::departmentDoc(QStringLiteral("LY16110310002"), QStringLiteral("100002"), QStringLiteral("2016-11-03"));
    stockfixture::departmentLine(QStringLiteral("LY16110310002"), QStringLiteral("A"), 1, 3.5);

    SysPara.cs_ys = QStringLiteral("1");   // the colour column shown, as the print shows it
    TF_Bmly *w = bmly();
    w->cxPage()->setCurrentIndex(3);
    BmlyOverview *o = w->overview();
    const RowSet &r = o->listQuery()->rows();
    // Both lines of the audited issue are listed; the pending issue's line is not.
    QCOMPARE(r.rowCount(), 2);
    QCOMPARE(r.text(0, QStringLiteral("g_sn")) + QLatin1Char('/') + r.text(0, QStringLiteral("ly_sl")) + QLatin1Char('/') +
                 r.text(0, QStringLiteral("ly_hhsl")) + QLatin1Char('/') + r.text(0, QStringLiteral("ly_qxsl")),
             QStringLiteral("A/10/4/6"));
    QCOMPARE(o->grid()->column(QStringLiteral("ly_hhsl"))->summary().kind(), GridSummary::Kind::Sum);
    testenv::verifyPrintCarriesScreen(o->grid(), QStringLiteral("bmlyzhb.fr3"));   // the print is the list
    prodtest::keepShot(w, QStringLiteral("bmly_overview"));
    // The key and the department filter.
    o->tKey4()->setText(QStringLiteral("B"));
    // F2 on this page runs the search with the key B, leaving only B's line.
    QTest::keyClick(w, Qt::Key_F2);
    QCOMPARE(o->listQuery()->rows().rowCount(), 1);
    o->tKey4()->clear();
    // Index 3 is a department with no issue in the period, so the search finds nothing.
    o->comDept4()->setCurrentIndex(3);
    o->search();
    QCOMPARE(o->listQuery()->rows().rowCount(), 0);
    w->btnCancelClick();
}

void TestBmly::templatesPrintRealData()
{
    // Every template is swapped for the shipped one, so the recorded texts come from real
    // templates.
    for (const char *t : {"bmlyd.fr3", "bmlydsh.fr3", "bmlydjb.fr3", "bmlyhzb.fr3", "bmlymxb.fr3", "bmlyzhb.fr3"})
        QVERIFY(testenv::useShippedReport(QString::fromLatin1(t)));
    // The recorder is cleared so the count of exactly 7 covers only the prints below.
    report::recorded().clear();
    const QString audited = QStringLiteral("LY16110210001");
    const QString pendingNo = QStringLiteral("LY16110210002");
    stockfixture::departmentDoc(audited, QStringLiteral("100002"), QStringLiteral("2016-11-02"));
    // 2 cartons at 30 for 60, printed as 2.00, 30.00 and 60.00 in the first recording.
    stockfixture::departmentLine(audited, QStringLiteral("A"), 2, 30, 12);
    QCOMPARE(auditDocument(QStringLiteral("LY"), audited), AuditResult::Posted);
    stockfixture::departmentDoc(pendingNo, QStringLiteral("100003"), QStringLiteral("2016-11-02"));
    // A pending issue of department 100003, one B at 7, which is the only row the pending-list
    // print carries.
    stockfixture::departmentLine(pendingNo, QStringLiteral("B"), 1, 7, 1);

    // The stored document preview becomes recording 0.
    QVERIFY(docframe::docprint::previewDocument(audited, {QStringLiteral("LY")}));
    TF_Bmly *w = bmly();
    // 3 B at 7 = 21 with the note 加急, printed from the entry page as recording 1.
    stockfixture::departmentLine(w->number(), QStringLiteral("B"), 3, 7);
    w->refreshEntry();
    w->tnote()->setText(QStringLiteral("加急"));
    w->btnPrin_XClick();
    prodtest::keepShot(w, QStringLiteral("bmly_entry"));
    w->cxPage()->setCurrentIndex(1);
    w->pending()->printList();
    keepPdf(QStringLiteral("bmlydsh.fr3"), QStringLiteral("bmlydsh"), w->pending()->listQuery(), QStringLiteral("bmlydsh"));
    w->cxPage()->setCurrentIndex(2);
    DocQuery *q = w->query();
    // The start is moved to 2016-11-01 so the period covers the issues of 2016-11-02.
    q->tdate1()->setDate(QDate(2016, 11, 1));
    q->btnPrin()->click();
    keepPdf(QStringLiteral("bmlydjb.fr3"), QStringLiteral("bmlydjb"), q->djbQuery(), QStringLiteral("bmlydjb"));
    // Each radio button changes the view before the same print button runs again, giving
    // recordings 3 to 5.
    q->rHzb()->click();
    q->btnPrin()->click();
    keepPdf(QStringLiteral("bmlyhzb.fr3"), QStringLiteral("bmlyhzb"), q->hzbQuery(), QStringLiteral("bmlyhzb"));
    q->rMxb()->click();
    q->btnPrin()->click();
    keepPdf(QStringLiteral("bmlymxb.fr3"), QStringLiteral("bmlymxb"), q->mxbQuery(), QStringLiteral("bmlymxb"));
    w->cxPage()->setCurrentIndex(3);
    w->overview()->tdate41()->setDate(QDate(2016, 11, 1));
    w->overview()->search();
    w->overview()->btnPrin()->click();
    keepPdf(QStringLiteral("bmlyzhb.fr3"), QStringLiteral("bmlyzhb"), w->overview()->listQuery(), QStringLiteral("bmlyzhb"));
    // The entry page still holds the unsaved B line, so a No is queued for the cancel.
    msg::queueAnswer(msg::Answer::No);
    w->btnCancelClick();

    const QList<report::Recorded> &rec = report::recorded();
    // Seven prints: the preview, the entry, the pending list, the three query views and 综合查询.
    QCOMPARE(rec.size(), 7);
    QVERIFY(rec[0].file.endsWith(QStringLiteral("bmlyd.fr3")));
    testenv::verifyInOrder(rec[0].text, {"商品A", "2.00", "30.00", "60.00", "备注：备注"});
    QVERIFY(rec[1].file.endsWith(QStringLiteral("bmlyd.fr3")));
    testenv::verifyInOrder(rec[1].text, {"商品B", "3.00", "7.00", "21.00", "备注：加急"});
    QVERIFY(rec[2].file.endsWith(QStringLiteral("bmlydsh.fr3")));
    testenv::verifyInOrder(rec[2].text, {pendingNo, "2016-11-02", "7.00", "设备部", "记录数：1"});
    QVERIFY(rec[3].file.endsWith(QStringLiteral("bmlydjb.fr3")));
    testenv::verifyInOrder(rec[3].text, {audited, "60.00", "生产部"});
    QVERIFY(rec[4].file.endsWith(QStringLiteral("bmlyhzb.fr3")));
    testenv::verifyInOrder(rec[4].text, {"生产部", "商品A", "24.00", "60.00"});
    QVERIFY(rec[5].file.endsWith(QStringLiteral("bmlymxb.fr3")));
    testenv::verifyInOrder(rec[5].text, {audited, "商品A", "2.50", "24.00", "60.00", "生产部"});
    QVERIFY(rec[6].file.endsWith(QStringLiteral("bmlyzhb.fr3")));
    // 综合查询 prints the issued 2.00 with 0.00 returned and 0.00 consumed for the single audited
    // line.
    testenv::verifyInOrder(rec[6].text, {audited, "商品A", "2.00", "0.00", "0.00", "生产部", "记录数：1"});

    // The stored document as a PDF.
    prodtest::verifyStoredDocumentPdf(audited, {QStringLiteral("部门领用单"), QStringLiteral("领用部门：生产部"), QStringLiteral("2016-11-02"),
                                                audited, QStringLiteral("商品A")},
                                      QStringLiteral("bmlyd"));
}

// Builds main for TestBmly; the moc include below provides the slots QtTest runs.
QTEST_MAIN(TestBmly)
#include "tst_bmly.moc"
