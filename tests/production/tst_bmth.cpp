// The department return window (LT): activation, the department combo fixed while the
// entry has lines, the fourth page with "整单退回" and "取消退回", the save, the pending
// and query lists.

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
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "production/bmth.h"
#include "production/bmthentry.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/reportcheck.h"
#include "tests/common/shippedreport.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/production/prodtest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;

namespace {

// Issue number shared by every test: each test calls auditedIssue at most once, so one issue with
// this number exists at a time, and returnLine links each return line to it.
const QString ly = QStringLiteral("LY16110210001");

// What the picker and line dialog were opened with: they are another engineer's windows,
// reached by name; here a stand-in records the hand-over.
QStringList opened;
// exec never shows the dialog or runs an event loop. It appends
// "objectName:addMode:seleMode:curGoodsSn" to opened and reports Accepted, so the calling window
// carries on as if the operator had confirmed. The globals are read at the moment of the call, so
// each string holds what the window set just before opening the dialog.
class Recorder : public QDialog
{
public:
    explicit Recorder(QWidget *parent) : QDialog(parent) {}
    int exec() override
    {
        opened << objectName() + QLatin1Char(':') + addMode + QLatin1Char(':') + seleMode + QLatin1Char(':') + curGoodsSn;
        return QDialog::Accepted;
    }
};
// The template on a character array's address gives each registered name its own class, so
// modules::registerClass can hold two distinct types. Setting objectName in the constructor is
// what puts the name first in each recorded string.
template <const char *Name>
class NamedRecorder : public Recorder
{
public:
    explicit NamedRecorder(QWidget *parent) : Recorder(parent) { setObjectName(QString::fromLatin1(Name)); }
};
// Names under which the return window looks up its picker and line dialog; init registers a
// NamedRecorder under each, and pickerAndLineDialogByName expects them as the first field of
// opened.
const char kPicker[] = "TF_Bmth_Add";
const char kLineDialog[] = "TF_Bmth_Sele";

// For a look by hand: JXC_WINDOW_SHOTS=<folder> keeps pictures of the pages and PDFs of
// the list templates.
using prodtest::keepShot;

// Writes "<dir>/<set>.pdf", named after the data set rather than the template file. The date
// variables carry their own single quotes because the template takes them as expressions, and
// their range, 2016-11-01 to 2016-11-03, matches the default dates that activation checks on page
// four.
void keepPdf(const QString &file, const QString &set, DataSet *rows)
{
    const QString dir = qEnvironmentVariable("JXC_WINDOW_SHOTS");
    // An unset or empty variable stops here, before any template is loaded, so ordinary runs
    // produce no files.
    if (dir.isEmpty())
        return;
    report::Report r;
    // A template that fails to load is skipped without failing the test: the PDFs are only for
    // inspection by hand, and templatesPrintRealData does its checks through report::recorded.
    if (r.load(apppaths::reportDir() + file) != report::Report::Loaded)
        return;
    r.setDataSet(set, rows);
    r.setVariable(QStringLiteral("date1"), QStringLiteral("'2016-11-01'"));
    r.setVariable(QStringLiteral("date2"), QStringLiteral("'2016-11-03'"));
    r.exportPdf(QStringLiteral("%1/%2.pdf").arg(dir, set));
}

// An audited issue of the department with its lines (quantity, price, factor); returns the
// lines' ids.
QList<qint64> auditedIssue(const QString &dept, const QList<std::tuple<QString, double, double, double>> &lines)
{
    // The issue header is dated 2016-11-02, one day before the returns the tests create on
    // 2016-11-03.
    stockfixture::departmentDoc(ly, dept, QStringLiteral("2016-11-02"));
    QList<qint64> ids;
    // The tuple order is goods, quantity, price, factor. For example, {"A", 2, 24, 12} is two
    // cartons of 12 at 24 each.
    for (const auto &[goods, qty, price, factor] : lines)
        ids << stockfixture::departmentLine(ly, goods, qty, price, factor);
    // qFatal stops the whole run rather than failing one test, since every caller's later steps
    // depend on the issue being posted.
    if (auditDocument(QStringLiteral("LY"), ly) != AuditResult::Posted)
        qFatal("issue not audited");
    // The ids are returned in the order the lines were given, so ids[0] is the first line passed
    // in.
    return ids;
}

// Every return line is for goods A and carries both the issue line's id and the issue number ly.
// For example, returnLine(n, ids[0], 4, 2) writes 4 at 2, an amount of 8 that
// departmentFixedWhileLines reads back as the entry total.
qint64 returnLine(const QString &number, qint64 issueLine, double qty, double price, double factor = 1)
{
    return stockfixture::departmentLine(number, QStringLiteral("A"), qty, price, factor, issueLine, ly);
}

} // namespace

class TestBmth : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        // Each test starts a fresh session with goods A and B, each holding 60 in stock from
        // 2016-11-01, at costs 2 and 3.
        prodtest::freshSession();
        stockfixture::goods(QStringLiteral("A"));
        stockfixture::goods(QStringLiteral("B"));
        stockfixture::opening(QStringLiteral("A"), QStringLiteral("2016-11-01"), 60, 2);
        stockfixture::opening(QStringLiteral("B"), QStringLiteral("2016-11-01"), 60, 3);
        // The document print lists lines whose goods have a class.
        stockfixture::goodsClass(1, 0, QStringLiteral("01"), QStringLiteral("材料"));
        // Without a class on the goods, the document print would leave the lines out, so every
        // goods row is given class 01.
        db::runSql(QStringLiteral("update jxc_goods set gc_sn='01',g_jy=0"));
        // Registration is repeated for every test because cleanup's modules::reset clears it.
        // Clearing opened means each test sees only its own hand-overs.
        modules::registerClass<NamedRecorder<kPicker>>(kPicker);
        modules::registerClass<NamedRecorder<kLineDialog>>(kLineDialog);
        opened.clear();
    }
    void cleanup()
    {
        modules::reset();
        msg::clearShown();
    }

    void activation();
    void departmentFixedWhileLines();
    void pickerAndLineDialogByName();
    void saveAndPendingList();
    void redatePendingReturn();
    void wholeIssueFromTheFourthPage();
    void wholeIssueRefusedForALineAlreadyThere();
    void consumedRestOfIssue_data();
    void consumedRestOfIssue();
    void queryLists();
    void templatesPrintRealData();

private:
    // Opens the window by its registered name on every call; activation checks that the global
    // F_Bmth then points at the same window.
    TF_Bmth *bmth() { return prodtest::openWindow<TF_Bmth>("TF_Bmth"); }
};

void TestBmth::activation()
{
    TF_Bmth *w = bmth();
    QCOMPARE(F_Bmth, w);
    QCOMPARE(w->windowTitle(), QStringLiteral("部门退回"));
    QCOMPARE(w->cxPage()->count(), 4);
    QCOMPARE(w->cxPage()->tabText(0), QStringLiteral("部门退回单"));
    QCOMPARE(w->cxPage()->tabText(1), QStringLiteral("待审核退回单"));
    QCOMPARE(w->cxPage()->tabText(2), QStringLiteral("部门退回查询"));
    QCOMPARE(w->cxPage()->tabText(3), QStringLiteral("待退回单据查询"));
    // This is the same number that redatePendingReturn and queryLists build by hand for a return
    // dated 2016-11-03 when no other return exists.
    QCOMPARE(w->gldjh()->text(), QStringLiteral("LT16110310001"));
    QCOMPARE(addMode, QStringLiteral("bmth"));
    QCOMPARE(w->handOver(), QStringLiteral("bmth"));
    QVERIFY(!w->barcodePanel()->isVisible());
    QVERIFY(w->comDept()->isEnabled());
    QCOMPARE(w->btnAddOld()->text(), QStringLiteral("退回商品添加(F2)"));
    QCOMPARE(w->lDept()->text(), QStringLiteral("退回部门："));
    QCOMPARE(w->cxGrid()->column(QStringLiteral("ly_sl"))->caption(), QStringLiteral("退回数量"));
    QVERIFY(!w->cxGrid()->column(QStringLiteral("color_name")));
    QCOMPARE(w->cxGrid()->view()->contextMenuPolicy(), Qt::NoContextMenu);
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("btnKit")));
    QCOMPARE(w->comDept4()->currentText(), QStringLiteral("所有部门"));
    QCOMPARE(w->tdate41()->date(), QDate(2016, 11, 1));
    QCOMPARE(w->tdate42()->date(), QDate(2016, 11, 3));
    keepShot(w, QStringLiteral("bmth_entry"));
    // With no lines in the entry, cancel asks nothing, so no answer is queued. The tests that
    // leave lines behind queue a No before cancelling.
    w->btnCancelClick();
}

// The lines of a return belong to issues of the chosen department: the combo is locked
// while the entry has lines.
void TestBmth::departmentFixedWhileLines()
{
    // Department 100003 is the one the combos show as 设备部 in the later tests.
    const QList<qint64> ids = auditedIssue(QStringLiteral("100003"), {{QStringLiteral("A"), 10, 2, 1}});
    TF_Bmth *w = bmth();
    // writeEntryLines passes the entry's number to the callback, and the window then picks up the
    // line: the combo locks and the total becomes 4 × 2 = 8.
    w->writeEntryLines([&](const QString &n) { returnLine(n, ids[0], 4, 2); });
    QVERIFY(!w->comDept()->isEnabled());
    QCOMPARE(w->tsfje()->value(), 8.0);
    w->cxGrid()->setCurrentRow(0);
    // Yes answers the delete confirmation; once the only line is gone, the combo is enabled again.
    msg::queueAnswer(msg::Answer::Yes);
    w->btnDelClick();
    QCOMPARE(w->entryLineCount(), 0);
    QVERIFY(w->comDept()->isEnabled());
    w->btnCancelClick();
}

// F2 opens the return picker with addMode "bmth"; "修改" the line dialog with the issue
// line's id; the pending page's with "bmthsh" and "bmly_modi2".
void TestBmth::pickerAndLineDialogByName()
{
    const QList<qint64> ids = auditedIssue(QStringLiteral("100003"), {{QStringLiteral("A"), 10, 2, 1}});
    TF_Bmth *w = bmth();
    // F2 is pressed while the entry is empty, so the picker records addMode "bmth" with seleMode
    // and goods both empty. For the modify, the recorded goods field holds the issue line's id,
    // not a goods code.
    QTest::keyClick(w, Qt::Key_F2);
    w->writeEntryLines([&](const QString &n) { returnLine(n, ids[0], 4, 2); });
    w->cxGrid()->setCurrentRow(0);
    w->btnModiClick();
    QCOMPARE(opened, (QStringList{QStringLiteral("TF_Bmth_Add:bmth::"),
                                  QStringLiteral("TF_Bmth_Sele:bmth:bmly:") + QString::number(ids[0])}));
    // Both globals are empty again after the dialogs close, so the window clears them once exec
    // returns.
    QVERIFY(seleMode.isEmpty());
    QVERIFY(curGoodsSn.isEmpty());

    // Saved, the pending page offers the same dialogs on the saved return.
    w->btnOKClick();
    opened.clear();
    w->cxPage()->setCurrentIndex(1);
    w->pending()->listGrid()->setCurrentRow(0);
    // The lines of the selected pending return must be loaded before a line can be chosen and
    // passed to the line dialog.
    w->pending()->setLinesList();
    w->pending()->linesGrid()->setCurrentRow(0);
    w->pending()->addGoodsClick();
    w->pending()->modifyGoodsClick();
    QCOMPARE(opened, (QStringList{QStringLiteral("TF_Bmth_Add:bmthsh::"),
                                  QStringLiteral("TF_Bmth_Sele:bmth:bmly_modi2:") + QString::number(ids[0])}));
    QCOMPARE(addMode, QStringLiteral("bmth"));
    w->btnCancelClick();
}

// The save stores the total negative and the return flag; the pending list shows the
// quantity returned positive and the total negative; the pending total follows the lines.
void TestBmth::saveAndPendingList()
{
    // Two issue lines: 10 of A at 2 each, and 2 cartons of 12 at 24 each.
    const QList<qint64> ids = auditedIssue(QStringLiteral("100003"),
                                           {{QStringLiteral("A"), 10, 2, 1}, {QStringLiteral("A"), 2, 24, 12}});
    TF_Bmth *w = bmth();
    w->comDept()->setCurrentIndex(w->comDept()->findText(QStringLiteral("设备部")));
    const QString number = w->number();
    // The amounts are 4 × 2 = 8 and 1 × 24 = 24, giving 32, which the header stores as -32 with
    // flag -1 and status 0. The pending list's zsl counts base units: 4 + 1 × 12 = 16.
    w->writeEntryLines([&](const QString &n) {
        returnLine(n, ids[0], 4, 2);
        returnLine(n, ids[1], 1, 24, 12);
    });
    w->btnOKClick();
    QCOMPARE(row(QStringLiteral("select ly_zje,ly_flag,ly_status,de_sn from jxc_bmlyd where gl_djh=?"), {number}),
             QStringLiteral("-32/-1/0/100003"));
    QCOMPARE(value(QStringLiteral("select log_note from jxc_log order by id desc LIMIT 1")),
             QStringLiteral("增加未审核部门退回单") + number + QStringLiteral("，共2种商品"));
    w->cxPage()->setCurrentIndex(1);
    const RowSet &list = w->pending()->listQuery()->rows();
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.text(0, QStringLiteral("zsl")), QStringLiteral("16"));
    QCOMPARE(list.text(0, QStringLiteral("ly_zje")), QStringLiteral("-32"));
    QCOMPARE(list.text(0, QStringLiteral("de_name")), QStringLiteral("设备部"));

    // A line changed on the pending page: the header total follows, negative.
    db::runSql(QStringLiteral("update jxc_bmlysp set ly_zje=2 where gl_djh=? and id2=?"), {number, ids[0]});
    // With the first line's amount set to 2, the total becomes 2 + 24 = 26, and lineTotals writes
    // it to the header as -26.
    w->pending()->lineTotals(number);
    QCOMPARE(value(QStringLiteral("select ly_zje from jxc_bmlyd where gl_djh=?"), {number}), QStringLiteral("-26"));

    // The audit from the pending page posts the return.
    msg::queueAnswer(msg::Answer::Yes);
    w->pending()->listGrid()->setCurrentRow(0);
    w->pending()->auditSelected();
    QCOMPARE(value(QStringLiteral("select ly_status from jxc_bmlyd where gl_djh=?"), {number}), QStringLiteral("1"));
    // After the audit, the issue lines' ly_hhsl hold the returned quantities in each line's own
    // unit: 4 pieces and 1 carton, not 12. Ordering by id keeps the issue's line order.
    QCOMPARE(stockfixture::rows(QStringLiteral("select ly_hhsl from jxc_bmlysp where gl_djh=? order by id"), {ly}), QStringLiteral("4/1"));
    w->btnCancelClick();
}

// "更改日期" on the pending page moves the return and its lines to a number of the new day.
void TestBmth::redatePendingReturn()
{
    const QList<qint64> ids = auditedIssue(QStringLiteral("100003"), {{QStringLiteral("A"), 10, 2, 1}});
    const QString lt = QStringLiteral("LT16110310001");
    stockfixture::departmentDoc(lt, QStringLiteral("100003"), QStringLiteral("2016-11-03"));
    returnLine(lt, ids[0], 4, 2);
    TF_Bmth *w = bmth();
    w->cxPage()->setCurrentIndex(1);
    w->pending()->listGrid()->setCurrentRow(0);
    // The modal handler must be set up before redate is called, because redate blocks inside
    // TF_ModiDate. The handler sets the new day and presses F5 to confirm.
    testenv::inModal<TF_ModiDate>([](TF_ModiDate *d) {
        d->findChild<QDateEdit *>(QStringLiteral("dateCg"))->setDate(QDate(2016, 11, 5));
        QTest::keyClick(d, Qt::Key_F5);
    });
    w->pending()->redate();
    // Both the header and its line take the number of the new day; flag -1 and the link to the
    // issue line are kept.
    QCOMPARE(row(QStringLiteral("select gl_djh,ly_rq,ly_flag from jxc_bmlyd where ly_flag=-1")),
             QStringLiteral("LT16110510001/2016-11-05/-1"));
    QCOMPARE(row(QStringLiteral("select gl_djh,id2 from jxc_bmlysp where ly_flag=-1")),
             QStringLiteral("LT16110510001/") + QString::number(ids[0]));
    w->btnCancelClick();
}

// "整单退回": the issue's outstanding lines with their remainder replace the operator's
// lines; the department of the issue is chosen and locked; the entry page shows them.
void TestBmth::wholeIssueFromTheFourthPage()
{
    // Issued quantities are 5 and 3, and returned quantities are set to 2 and 3. That leaves 3 and
    // 0 outstanding, so page four lists one issue with dtsl 3 and one outstanding line.
    const QList<qint64> ids = auditedIssue(QStringLiteral("100003"),
                                           {{QStringLiteral("A"), 5, 2, 1}, {QStringLiteral("A"), 3, 2, 1}});
    db::runSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=2 where id=?"), {ids[0]});
    db::runSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=3 where id=?"), {ids[1]});
    TF_Bmth *w = bmth();
    // The operator's own line of B, 1 at 3, must be replaced: afterwards the entry holds one line
    // and the total is 3 × 2 = 6.
    w->writeEntryLines([&](const QString &n) { stockfixture::departmentLine(n, QStringLiteral("B"), 1, 3); });
    w->cxPage()->setCurrentIndex(3);
    QCOMPARE(w->issuesQuery()->rows().rowCount(), 1);
    QCOMPARE(w->issuesQuery()->rows().text(0, QStringLiteral("dtsl")), QStringLiteral("3"));
    QCOMPARE(w->issueLinesQuery()->rows().rowCount(), 1);
    keepShot(w, QStringLiteral("bmth_tab4"));
    w->btnZdrk4Click();
    QCOMPARE(w->cxPage()->currentIndex(), 0);
    QCOMPARE(w->entryLineCount(), 1);
    QCOMPARE(row(QStringLiteral("select g_sn,ly_sl,ly_dj,ly_zje,a_name,id2,gl_djh2 from jxc_bmlysp where gl_djh=?"),
                 {w->number()}),
             QStringLiteral("A/3/2/6/") + curAdmin + QLatin1Char('/') + QString::number(ids[0]) + QLatin1Char('/') + ly);
    QCOMPARE(w->comDept()->currentText(), QStringLiteral("设备部"));
    QVERIFY(!w->comDept()->isEnabled());
    QCOMPARE(w->tsfje()->value(), 6.0);
    // No answers the question that cancel asks while the entry holds lines.
    msg::queueAnswer(msg::Answer::No);
    w->btnCancelClick();
}

// A return holds one line per issue line: another operator's line of the issue line under
// the number refuses "整单退回" and leaves the entry as it was.
void TestBmth::wholeIssueRefusedForALineAlreadyThere()
{
    const QList<qint64> ids = auditedIssue(QStringLiteral("100003"), {{QStringLiteral("A"), 5, 2, 1}});
    TF_Bmth *w = bmth();
    w->writeEntryLines([&](const QString &n) { stockfixture::departmentLine(n, QStringLiteral("B"), 1, 3); });
    // This row has the same id2 as the issue line but a different a_name, and it sits under the
    // entry's number. Together with the operator's B line, that makes the 2 rows counted after the
    // refusal.
    db::insertRow(QStringLiteral("jxc_bmlysp"), {{"gl_djh", w->number()}, {"g_sn", "A"}, {"ly_sl", 1}, {"ly_flag", -1},
                                                 {"a_name", "other"}, {"ly_hhsl", 0}, {"ly_qxsl", 0}, {"id2", ids[0]}});
    w->cxPage()->setCurrentIndex(3);
    // Clearing the shown messages here leaves only the refusal for the check that follows.
    msg::clearShown();
    w->btnZdrk4Click();
    QCOMPARE(msg::shownTexts(), QStringList{production::bmth::secondLineText(QStringLiteral("A"))});
    // The refusal keeps the window on page four instead of switching to the entry page.
    QCOMPARE(w->cxPage()->currentIndex(), 3);
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_bmlysp where gl_djh=?"), {w->number()}), QStringLiteral("2"));
    msg::queueAnswer(msg::Answer::No);
    w->btnCancelClick();
}

// "取消退回" asks for no right of its own: a role that holds the return window, with or
// without the audit right, declares the rest of the issue consumed after the question,
// nothing posted, the step logged; the issue leaves the list.
void TestBmth::consumedRestOfIssue_data()
{
    QTest::addColumn<QString>("xsgl");
    // An empty value leaves the role as the fresh session made it; the other value is written into
    // the role's xsgl before the window opens.
    QTest::newRow("with the audit right") << QString();
    QTest::newRow("return window alone") << QStringLiteral("11111110");
}

void TestBmth::consumedRestOfIssue()
{
    QFETCH(QString, xsgl);
    // One carton of the two has been returned; the issue list shows this as 12 base units.
    const QList<qint64> ids = auditedIssue(QStringLiteral("100003"), {{QStringLiteral("A"), 2, 24, 12}});
    db::runSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=1 where id=?"), {ids[0]});
    if (!xsgl.isEmpty())
        db::runSql(QStringLiteral("update jxc_role set xsgl=? where r_sn=?"), {xsgl, curRole});
    // The ledger row count is taken before the window opens, so the later check shows that
    // cancelling posts nothing.
    const QString ledger = value(QStringLiteral("select count(*) from jxc_goodslist"));
    TF_Bmth *w = bmth();
    w->cxPage()->setCurrentIndex(3);
    QVERIFY(w->btnQxck()->isEnabled());
    QVERIFY(w->btnZdrk4()->isEnabled());
    QCOMPARE(w->issuesQuery()->rows().text(0, QStringLiteral("hhsl")), QStringLiteral("12"));
    // No: nothing changes.
    msg::queueAnswer(msg::Answer::No);
    w->btnQxckClick();
    // Answering No leaves ly_qxsl at 0.
    QCOMPARE(row(QStringLiteral("select ly_qxsl from jxc_bmlysp where id=?"), {ids[0]}), QStringLiteral("0"));
    // Clearing here means the first shown text is the question from the second click, not the
    // first.
    msg::clearShown();
    msg::queueAnswer(msg::Answer::Yes);
    w->btnQxckClick();
    QCOMPARE(msg::shownTexts().first(),
             QStringLiteral("您的操作将取消当前单据所有未退回的商品，\r\n\r\n将当前单据未退回的商品作为消耗品处理，\r\n\r\n无需退回，确认吗？"));
    // The outstanding carton moves into ly_qxsl, while ly_sl and ly_hhsl stay as they were: 2 = 1
    // returned + 1 cancelled.
    QCOMPARE(row(QStringLiteral("select ly_sl,ly_hhsl,ly_qxsl from jxc_bmlysp where id=?"), {ids[0]}), QStringLiteral("2/1/1"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist")), ledger);
    QVERIFY(value(QStringLiteral("select log_note from jxc_log order by id desc LIMIT 1")).contains(ly));
    // With nothing left outstanding, both the issue list and its lines list become empty.
    QCOMPARE(w->issuesQuery()->rows().rowCount(), 0);
    QCOMPARE(w->issueLinesQuery()->rows().rowCount(), 0);
    w->btnCancelClick();
}

// The query page lists audited returns: quantities returned positive in the documents,
// totals and ledger rows negative.
void TestBmth::queryLists()
{
    const QList<qint64> ids = auditedIssue(QStringLiteral("100003"), {{QStringLiteral("A"), 2, 24, 12}});
    const QString lt = QStringLiteral("LT16110310001");
    stockfixture::departmentDoc(lt, QStringLiteral("100003"), QStringLiteral("2016-11-03"));
    // One carton of 12 at 24 is returned. The document list shows zsl 12 and an amount of -24, and
    // its lines keep ly_sl in cartons, 1.
    returnLine(lt, ids[0], 1, 24, 12);
    QCOMPARE(auditDocument(QStringLiteral("LT"), lt), AuditResult::Posted);
    TF_Bmth *w = bmth();
    w->cxPage()->setCurrentIndex(2);
    DocQuery *q = w->query();
    QCOMPARE(q->djbQuery()->rows().rowCount(), 1);
    QCOMPARE(q->djbQuery()->rows().text(0, QStringLiteral("zsl")), QStringLiteral("12"));
    QCOMPARE(q->djbQuery()->rows().text(0, QStringLiteral("zje")), QStringLiteral("-24"));
    QCOMPARE(q->djbLinesQuery()->rows().text(0, QStringLiteral("ly_sl")), QStringLiteral("1"));
    q->rHzb()->click();
    QCOMPARE(q->hzbQuery()->rows().text(0, QStringLiteral("zsl")), QStringLiteral("12"));
    QCOMPARE(q->hzbLinesQuery()->rows().text(0, QStringLiteral("gl_djh")), lt);
    q->rMxb()->click();
    // In the detail list the ledger quantity is negative, -12, and the department name is shown in
    // ghs_name.
    QCOMPARE(q->mxbQuery()->rows().text(0, QStringLiteral("gl_sl")), QStringLiteral("-12"));
    QCOMPARE(q->mxbQuery()->rows().text(0, QStringLiteral("ghs_name")), QStringLiteral("设备部"));
    // Cancelling the audit here takes the returned quantity back from the issue line.
    QVERIFY(unauditBmth(lt));
    QCOMPARE(value(QStringLiteral("select ly_hhsl from jxc_bmlysp where id=?"), {ids[0]}), QStringLiteral("0"));
    w->btnCancelClick();
}

void TestBmth::templatesPrintRealData()
{
    // Each of the five templates must be found among the shipped reports before anything prints.
    for (const char *t : {"bmthd.fr3", "bmthdsh.fr3", "bmthdjb.fr3", "bmthhzb.fr3", "bmthmxb.fr3"})
        QVERIFY(testenv::useShippedReport(QString::fromLatin1(t)));
    // Clearing the record means rec[0] to rec[4] follow this test's print order: the document
    // preview, the pending list, then the three query lists.
    report::recorded().clear();
    const QList<qint64> ids = auditedIssue(QStringLiteral("100003"), {{QStringLiteral("A"), 2, 24, 12}});
    const QString audited = QStringLiteral("LT16110310001");
    const QString pendingNo = QStringLiteral("LT16110310002");
    stockfixture::departmentDoc(audited, QStringLiteral("100003"), QStringLiteral("2016-11-03"));
    returnLine(audited, ids[0], 1, 24, 12);
    QCOMPARE(auditDocument(QStringLiteral("LT"), audited), AuditResult::Posted);
    // The second return stays pending, under department 100002, which the pending list prints as
    // 生产部. It uses the same issue line as the audited return.
    stockfixture::departmentDoc(pendingNo, QStringLiteral("100002"), QStringLiteral("2016-11-03"));
    returnLine(pendingNo, ids[0], 1, 24, 12);

    // The audited return is previewed through the document print path rather than through the
    // window; this is rec[0].
    QVERIFY(docframe::docprint::previewDocument(audited, {QStringLiteral("LT")}));
    TF_Bmth *w = bmth();
    w->cxPage()->setCurrentIndex(1);
    w->pending()->printList();
    // The PDF, written only when the shot folder is set, uses the same query rows the list just
    // printed.
    keepPdf(QStringLiteral("bmthdsh.fr3"), QStringLiteral("bmthdsh"), w->pending()->listQuery());
    w->cxPage()->setCurrentIndex(2);
    DocQuery *q = w->query();
    q->btnPrin()->click();
    keepPdf(QStringLiteral("bmthdjb.fr3"), QStringLiteral("bmthdjb"), q->djbQuery());
    q->rHzb()->click();
    q->btnPrin()->click();
    keepPdf(QStringLiteral("bmthhzb.fr3"), QStringLiteral("bmthhzb"), q->hzbQuery());
    q->rMxb()->click();
    q->btnPrin()->click();
    keepPdf(QStringLiteral("bmthmxb.fr3"), QStringLiteral("bmthmxb"), q->mxbQuery());
    w->btnCancelClick();

    const QList<report::Recorded> &rec = report::recorded();
    QCOMPARE(rec.size(), 5);
    QVERIFY(rec[0].file.endsWith(QStringLiteral("bmthd.fr3")));
    // The checks that follow look for each string in the printed text, in the order given.
    testenv::verifyInOrder(rec[0].text, {"退回数量", "商品A", "1.00", "24.00", "24.00", "备注：备注", "收料："});
    QVERIFY(rec[1].file.endsWith(QStringLiteral("bmthdsh.fr3")));
    testenv::verifyInOrder(rec[1].text, {pendingNo, "2016-11-03", "-24.00", "生产部", "记录数：1"});
    QVERIFY(rec[2].file.endsWith(QStringLiteral("bmthdjb.fr3")));
    testenv::verifyInOrder(rec[2].text, {audited, "12.00", "-24.00", "设备部"});
    QVERIFY(rec[3].file.endsWith(QStringLiteral("bmthhzb.fr3")));
    testenv::verifyInOrder(rec[3].text, {"设备部", "商品A", "12.00", "24.00"});
    QVERIFY(rec[4].file.endsWith(QStringLiteral("bmthmxb.fr3")));
    testenv::verifyInOrder(rec[4].text, {audited, "商品A", "2.00", "-12.00", "-24.00", "设备部"});

    // The stored document as a PDF.
    prodtest::verifyStoredDocumentPdf(audited, {QStringLiteral("部门退回单"), QStringLiteral("退回部门：设备部"), QStringLiteral("2016-11-03"),
                                                audited, QStringLiteral("商品A")},
                                      QStringLiteral("bmthd"));
}

QTEST_MAIN(TestBmth)
#include "tst_bmth.moc"
