// The purchase return window on the document window frame: the supplier required before
// goods and locked while the return has lines, the save (amounts stored negative, settled
// by remainder, the log), the amounts after a line is deleted, the stock test at audit
// (refusal or question), the audit through the return's audit dialog with its posting,
// cancel-audit from the query page, the query lists shown positive, and the six templates
// rendered with data.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/posting/audit.h"
#include "core/posting/balance.h"
#include "core/posting/modidate.h"
#include "core/session/session.h"
#include "docframe/docaudit.h"
#include "docframe/docpending.h"
#include "docframe/docprint.h"
#include "docframe/docquery.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/reportcheck.h"
#include "tests/common/shippedreport.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/cgth.h"
#include "trading/partypanel.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;

namespace {

// The number the window shows for the first return of the session; saving it moves the window to
// the same number ending in 0002, as saveStoresNegativeAmounts checks.
const QString kNumber = QStringLiteral("CT16110310001");
// The only text F2 shows when the supplier field holds no supplier;
// goodsNeedASupplierWhichLinesLock compares the whole shown list against it.
const QString kNoSupplier = QStringLiteral("请选择供货商！");

// For a look by hand: JXC_REPORT_SHOTS=<folder> keeps pictures of the windows and the
// first pages of the reports tested.
void keepShot(QWidget *w, const QString &name)
{
    // The variable is read on every call, so an unset or empty value saves nothing and the tests
    // run the same either way.
    const QString dir = qEnvironmentVariable("JXC_REPORT_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(QStringLiteral("%1/%2.png").arg(dir, name));
}
// The report overload saves the report's first rendered page, not a widget grab, so it needs a
// report that has been loaded and filled.
void keepShot(const report::Report &r, const QString &name)
{
    const QString dir = qEnvironmentVariable("JXC_REPORT_SHOTS");
    if (!dir.isEmpty())
        r.document().pageImage(1, 110).save(QStringLiteral("%1/%2.png").arg(dir, name));
}


// Takes the highest id as the newest entry, so it returns the note written by the last logged
// action.
QString lastLog() { return value(QStringLiteral("select log_note from jxc_log order by id desc LIMIT 1")); }

// The shortage texts of the audit for goods A (named by its number).
QString shortText(bool question)
{
    // The tests compare this with QCOMPARE, so the line breaks and quotes must match the shown
    // message character for character; true gives the continue question, false the refusal.
    return QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“A”：") +
           (question ? QStringLiteral("退货将会出现负库存，是否继续？") : QStringLiteral("不能退货！"));
}

// Fills the return's audit dialog and confirms it with F5.
void auditInDialog(double paid, const QString &note, QString *shownDue = nullptr)
{
    // The handler has to be set up before the action that opens the dialog, as auditPending does
    // before auditSelected. The lambda copies the pointer, so the string it points to must live in
    // the caller until the dialog has run.
    testenv::inModal<TF_Cgth_Check>([=](TF_Cgth_Check *d) {
        // Joins the shown due, the received field and the settlement text with '/', for example
        // "￥24.00/0/余款记入应付帐款" in auditThroughTheDialogPostsAndCancelRestores.
        if (shownDue)
            *shownDue = d->findChild<QLabel *>(QStringLiteral("sh_yfje"))->text() + QLatin1Char('/') +
                        d->findChild<CurrencyEdit *>(QStringLiteral("tsfje"))->plainText() + QLatin1Char('/') +
                        d->findChild<QLabel *>(QStringLiteral("lJsfsText"))->text();
        keepShot(d, QStringLiteral("TF_Cgth_Check"));
        // The received amount is typed only after the shown values are read, so shownDue records
        // what the dialog opened with.
        d->findChild<CurrencyEdit *>(QStringLiteral("tsfje"))->setValue(paid);
        d->findChild<QTextEdit *>(QStringLiteral("tnote"))->setPlainText(note);
        // F5 confirms the dialog; its result is then checked through the database rows.
        QTest::keyClick(d, Qt::Key_F5);
    });
}

} // namespace

class TestCgth : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // This runs before each test function and each data row. It gives a fresh session, puts the
    // system parameters back to one known state, and creates supplier 200 and goods A, B and C
    // with stock 100.
    void init()
    {
        stockfixture::freshSession();
        modules::reset();
        menuOpen = QStringLiteral("0");
        SysPara.cs_shdj = QStringLiteral("False");
        SysPara.cs_cgje = QStringLiteral("0");
        SysPara.cs_kc = QStringLiteral("False");
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_djzddy = QStringLiteral("False");
        showCostPrice = true;
        stockfixture::supplier(QStringLiteral("200"));
        for (const char *g : {"A", "B", "C"})
            stockfixture::goods(QString::fromLatin1(g), 100, 1);
        // Each test gets a new window, and cleanup deletes it, so no entry lines or focus carry
        // over from one test to the next.
        w = new TF_Cgth;
        w->resize(1000, 700);
    }
    // This resets the globals that tests or the window change (the operator, addMode), and empties
    // the shown-message record so that each test's msg::shownTexts starts empty.
    void cleanup()
    {
        delete w;
        w = nullptr;
        curAdmin = QStringLiteral("admin");
        addMode.clear();
        msg::clearShown();
    }

    void activation();
    void goodsNeedASupplierWhichLinesLock();
    void f2OverTheSupplierPanelGoesToItsSearch();
    void saveStoresNegativeAmounts_data();
    void saveStoresNegativeAmounts();
    void deletingALineCarriesItsAmount();
    void stockShortageAtAudit_data();
    void stockShortageAtAudit();
    void auditThroughTheDialogPostsAndCancelRestores();
    void queryListsShowReturnsPositive();
    void redateMovesThePendingReturn();
    void templatesRenderToPdf();

private:
    // The window's activation work runs when it is shown; activation checks the number, amounts
    // and defaults only after this call.
    void open()
    {
        w->show();
        QVERIFY(w->isVisible());
    }
    // Sets both the global supplier and the field text, as the chooser does; the text form
    // "供货商"+sn is what the templates later print as "供货商200".
    void chooseSupplier(const QString &sn)
    {
        curGhsSn = sn;
        w->tghs()->setText(QStringLiteral("供货商") + sn);
    }
    // A line of the return being entered, written as the picker writes it.
    void addLine(const QString &goods, double qty, double price)
    {
        // Writes the row under the number the window passes in. th_zje is qty times price and
        // th_zsl equals qty, because the rate is 1. For example, 2 at 10 gives th_zje 20 and
        // th_zsl 2.
        w->writeEntryLines([&](const QString &n) {
            db::insertRow(QStringLiteral("jxc_thsp"), {{"gl_djh", n}, {"g_sn", goods}, {"th_sl", qty}, {"th_dj", price},
                                                       {"th_zje", qty * price}, {"th_zsl", qty}, {"g_zhxs", 1},
                                                       {"a_name", curAdmin}});
        });
        // Without this recalculation the due total and the supplier lock would not follow the row
        // written straight into the table.
        w->updateBottomJe();
    }
    void save()
    {
        // Answers Yes to the save confirmation that btnOKClick asks, so the save goes ahead.
        msg::queueAnswer(msg::Answer::Yes);
        w->btnOKClick();
    }
    // The pending return audited through the audit dialog of the pending page.
    void auditPending(double paid, const QString &note = QString(), QString *shownDue = nullptr)
    {
        // Tab 1 is the pending page (退货审核); the check below needs at least one pending return
        // listed, or there is nothing to audit.
        w->cxPage()->setCurrentIndex(1);
        QVERIFY(w->pending()->listQuery()->rows().rowCount() > 0);
        auditInDialog(paid, note, shownDue);
        // This opens the audit dialog that auditInDialog is waiting for. A refused stock check can
        // still stop the posting after the dialog is confirmed.
        w->pending()->auditSelected();
    }
    TF_Cgth *w = nullptr;
};

void TestCgth::activation()
{
    open();
    QCOMPARE(w->windowTitle(), QStringLiteral("采购退货"));
    QCOMPARE(w->jsn()->text(), kNumber);
    QCOMPARE(w->cxPage()->tabText(1), QStringLiteral("退货审核"));
    QCOMPARE(w->cxPage()->tabText(2), QStringLiteral("退货查询"));
    QCOMPARE(w->btnAddOld()->text(), QStringLiteral("添加商品(F2)"));
    // With no lines the due shows as zero, in the same format the grid uses.
    QCOMPARE(w->yfje()->text(), QStringLiteral("￥0.00"));
    QVERIFY(!w->lFlag()->isVisible());
    QVERIFY(w->tghs()->isEnabled());
    QVERIFY(!w->barcodePanel()->isVisible());
    // The default supplier, and a chooser that adds no supplier.
    QCOMPARE(curGhsSn, QStringLiteral("100001"));
    QVERIFY(!w->tghs()->text().isEmpty());
    QVERIFY(w->ghsPanel()->btnAdd()->isHidden());
    // The query period starts on the first day of the previous month.
    QCOMPARE(w->queryFrom(), QDate(2016, 10, 1));
    QCOMPARE(w->queryTo(), QDate(2016, 11, 3));
    // Showing the window sets the global picker mode, which the picker reads; cleanup clears it.
    QCOMPARE(addMode, QStringLiteral("cgth"));
}

void TestCgth::goodsNeedASupplierWhichLinesLock()
{
    open();
    // No supplier: the picker does not open.
    int pickerOpened = 0;
    // This factory replaces the picker with a plain dialog and counts each request, so the test
    // can see whether F2 asked for the picker without running it.
    modules::registerWindow(QStringLiteral("TF_Cgth_Add"), [&pickerOpened](QWidget *o) {
        ++pickerOpened;
        return new QDialog(o);
    });
    // A field holding only blanks counts as no supplier.
    w->tghs()->setText(QStringLiteral("  "));
    QTest::keyClick(w, Qt::Key_F2);
    QCOMPARE(msg::shownTexts(), QStringList{kNoSupplier});
    QCOMPARE(pickerOpened, 0);

    chooseSupplier(QStringLiteral("200"));
    addLine(QStringLiteral("A"), 1, 10);
    // Once a line exists, the supplier can no longer be changed, because the field is disabled and
    // its chooser button is hidden.
    QVERIFY(!w->tghs()->isEnabled());
    QVERIFY(w->btnSeleGhs()->isHidden());
    // The amount due in the grid's format; the separate "￥" stays hidden.
    QCOMPARE(w->yfje()->text(), QStringLiteral("￥10.00"));
    QVERIFY(!w->lFlag()->isVisible());
    QVERIFY(w->btnDel()->isVisible());
    addLine(QStringLiteral("B"), 1, 20);

    // Deleting one line keeps the lock; the last one releases it.
    for (int left : {1, 0}) {
        msg::queueAnswer(msg::Answer::Yes);
        w->btnDelClick();
        QCOMPARE(w->entryLineCount(), left);
        QCOMPARE(w->tghs()->isEnabled(), left == 0);
        QCOMPARE(w->btnSeleGhs()->isHidden(), left > 0);
    }
    // With no lines left the delete button is hidden again.
    QVERIFY(!w->btnDel()->isVisible());
}

// The supplier panel names F2 ("查找供货商(F2)"): while it is shown F2 goes to its search
// and no picker opens; without it F2 adds goods.
void TestCgth::f2OverTheSupplierPanelGoesToItsSearch()
{
    w->resize(1024, 768);
    open();
    int pickerOpened = 0;
    modules::registerWindow(QStringLiteral("TF_Cgth_Add"), [&pickerOpened](QWidget *o) {
        ++pickerOpened;
        return new QDialog(o);
    });
    w->tghs()->setFocus();
    w->tghs()->selectAll();
    // Typing into the supplier field brings up the supplier panel, which is what changes the
    // meaning of F2.
    QTest::keyClicks(w->tghs(), QStringLiteral("20"));
    QVERIFY(w->ghsPanel()->isVisible());
    QTest::keyClick(w->tghs(), Qt::Key_F2);
    QCOMPARE(pickerOpened, 0);
    // F2 moved the focus into the panel's key field, so the next keystroke lands in its search.
    QCOMPARE(w->focusWidget(), w->ghsPanel()->tkey());
    QTest::keyClick(w->focusWidget(), Qt::Key_2);
    QCOMPARE(w->ghsPanel()->tkey()->text(), QStringLiteral("2"));
    keepShot(w, QStringLiteral("cgth_f2_supplier_panel"));
    // Escape closes the panel, and after that F2 goes back to adding goods.
    QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
    QVERIFY(!w->ghsPanel()->isVisible());
    testenv::ModalCloser closer;
    QTest::keyClick(w->tnote(), Qt::Key_F2);
    QCOMPARE(pickerOpened, 1);
}

void TestCgth::saveStoresNegativeAmounts_data()
{
    QTest::addColumn<QString>("cgje");
    QTest::addColumn<double>("paid");
    // cs_cgje "0" lets received follow due, giving -60; "1" keeps it as typed, which is 0 here
    // because nothing is typed.
    QTest::newRow("received follows due") << QStringLiteral("0") << -60.0;
    QTest::newRow("received as typed") << QStringLiteral("1") << 0.0;
}

void TestCgth::saveStoresNegativeAmounts()
{
    QFETCH(QString, cgje);
    QFETCH(double, paid);
    SysPara.cs_cgje = cgje;
    open();
    // Nothing to save yet.
    w->btnOKClick();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("单据中没有业务发生，不能保存！")});
    msg::clearShown();

    chooseSupplier(QStringLiteral("200"));
    addLine(QStringLiteral("A"), 1, 10);
    addLine(QStringLiteral("B"), 2, 10);
    addLine(QStringLiteral("C"), 3, 10);
    QCOMPARE(w->yfje()->text(), QStringLiteral("￥60.00"));
    // The blanks around the note are trimmed on save; the stored note is "破损".
    w->tnote()->setText(QStringLiteral("  破损  "));
    save();
    // cs_shdj is False, so the save asks the pending-save question and does not audit.
    QCOMPARE(msg::shownTexts().constFirst(), w->kind().pendingSaveQuestion);
    // The due is stored negative: 1×10 + 2×10 + 3×10 = 60 becomes -60. Status 0 marks a pending
    // return, and the note is stored trimmed.
    QCOMPARE(row(QStringLiteral("select ghs_sn,th_yfje,th_sfje,th_jsfs,th_status,th_note,th_thrq,a_name from jxc_thd "
                                "where gl_djh=?"),
                 {kNumber}),
             QStringLiteral("200/-60/%1/1/0/破损/2016-11-03/admin").arg(db::numberText(paid)));
    // The log counts the kinds of goods saved, here three.
    QCOMPARE(lastLog(), QStringLiteral("增加未审核退货单CT16110310001，共3种商品"));
    // A new, empty return.
    QCOMPARE(w->entryLineCount(), 0);
    // After a save the window starts a new return under the next number, with the supplier
    // unlocked.
    QCOMPARE(w->jsn()->text(), QStringLiteral("CT16110310002"));
    QVERIFY(w->tghs()->isEnabled());
}

void TestCgth::deletingALineCarriesItsAmount()
{
    SysPara.cs_cgje = QStringLiteral("1");
    open();
    chooseSupplier(QStringLiteral("200"));
    addLine(QStringLiteral("A"), 1, 10);
    addLine(QStringLiteral("B"), 1, 20);
    addLine(QStringLiteral("C"), 1, 30);
    // Received as typed: the lines leave it alone.
    QCOMPARE(w->tsfje()->value(), 0.0);
    msg::queueAnswer(msg::Answer::Yes);
    // Deleting the 30 line leaves 10 + 20 = 30 due, and received moves from 0 to 30 with it.
    w->btnDelClick();   // the current line is the last added, 30
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("您确定要删除当前选中的商品吗！")});
    QCOMPARE(w->yfje()->text(), QStringLiteral("￥30.00"));
    QCOMPARE(w->tsfje()->value(), 30.0);
    // No keeps the line and the amounts.
    msg::queueAnswer(msg::Answer::No);
    w->btnDelClick();
    QCOMPARE(w->entryLineCount(), 2);
    QCOMPARE(w->tsfje()->value(), 30.0);
}

void TestCgth::stockShortageAtAudit_data()
{
    // An empty cs_kc behaves like "False" and refuses; only "True" asks the question.
    QTest::addColumn<QString>("kc");
    QTest::addColumn<bool>("question");
    QTest::newRow("cs_kc off refuses") << QStringLiteral("False") << false;
    QTest::newRow("cs_kc empty refuses") << QString() << false;
    QTest::newRow("cs_kc on asks, No") << QStringLiteral("True") << true;
}

void TestCgth::stockShortageAtAudit()
{
    QFETCH(QString, kc);
    QFETCH(bool, question);
    // Stock 3 against a return of 4, so A is short by 1.
    db::runSql(QStringLiteral("update jxc_goods set g_kc=3 where g_sn='A'"));
    SysPara.cs_kc = kc;
    open();
    chooseSupplier(QStringLiteral("200"));
    addLine(QStringLiteral("A"), 4, 6);
    // Saving audits at once: the shortage stops the audit, the return stays pending.
    SysPara.cs_shdj = QStringLiteral("True");
    msg::queueAnswer(msg::Answer::Yes);   // the save question
    // In the refusal rows this queued No is never asked for.
    msg::queueAnswer(msg::Answer::No);    // the shortage question, when asked
    w->btnOKClick();
    const QList<msg::Shown> shown = msg::shown();
    // Exactly two messages: the save question, then the shortage text.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).text, shortText(question));
    QCOMPARE(shown.at(1).caption, question ? QStringLiteral("信息提醒") : QStringLiteral("系统提示"));
    // The refused audit leaves the return pending, writes no 'ct' stock rows and leaves A's stock
    // at 3.
    QCOMPARE(value(QStringLiteral("select th_status from jxc_thd where gl_djh=?"), {kNumber}), QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_flag='ct'")), QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A'")), QStringLiteral("3"));

    // The same through the pending page's audit dialog.
    msg::clearShown();
    msg::queueAnswer(msg::Answer::No);
    // The dialog's 24 is stored as -24 even though the stock check then stops the audit.
    auditPending(24);
    QCOMPARE(msg::shownTexts(), QStringList{shortText(question)});
    QCOMPARE(row(QStringLiteral("select th_status,th_sfje from jxc_thd where gl_djh=?"), {kNumber}),
             QStringLiteral("0/-24"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_flag='ct'")), QStringLiteral("0"));
}

void TestCgth::auditThroughTheDialogPostsAndCancelRestores()
{
    // Stock 20 at an average of 5.50 (value 110), last purchase price 7.
    stockfixture::opening(QStringLiteral("A"), QStringLiteral("2016-10-01"), 20, 5.5);
    db::runSql(QStringLiteral("update jxc_goods set g_cgpl=5,g_scjj=7 where g_sn='A'"));
    SysPara.cs_cgje = QStringLiteral("1");
    // The supplier balance before the audit; the checks below compare against it, not against a
    // fixed number.
    const double balanceBefore = getBalance(QStringLiteral("200"), QStringLiteral("ghs")).toDouble();
    open();
    chooseSupplier(QStringLiteral("200"));
    addLine(QStringLiteral("A"), 4, 6);
    keepShot(w, QStringLiteral("TF_Cgth_entry"));
    // cs_cgje is "1", so received stays 0 as typed.
    save();   // received 0
    QCOMPARE(row(QStringLiteral("select th_yfje,th_sfje from jxc_thd where gl_djh=?"), {kNumber}), QStringLiteral("-24/0"));

    // The dialog shows the amounts positive; the typed 120 is stored negative.
    QString shownDue;
    // A note with blanks and both quote characters still goes through the audit and its posting.
    auditPending(0, QStringLiteral(" 退回'瑕疵\"品 "), &shownDue);
    QCOMPARE(shownDue, QStringLiteral("￥24.00/0/余款记入应付帐款"));
    QCOMPARE(row(QStringLiteral("select th_status,th_checker,th_chkrq,th_sfje,th_yfje,th_jsfs from jxc_thd where gl_djh=?"),
                 {kNumber}),
             QStringLiteral("1/admin/2016-11-03/0/-24/1"));
    // The stock row is negative (-4, -24), and the stock after it is 20 - 4 = 16.
    QCOMPARE(row(QStringLiteral("select gl_sl,gl_zje,gl_kc from jxc_goodslist where gl_flag='ct' and gl_djh=?"), {kNumber}),
             QStringLiteral("-4/-24/16"));
    // The audit lowers g_cgpl by one (5 to 4) and leaves the last purchase price at 7.
    QCOMPARE(row(QStringLiteral("select g_kc,g_cgpl,g_scjj from jxc_goods where g_sn='A'")), QStringLiteral("16/4/7"));
    // The stock value falls by the return's amount: 110 - 4×6 = 86.
    const double value86 = value(QStringLiteral("select gl_kczje from jxc_goodslist where gl_flag='ct'")).toDouble();
    QCOMPARE(value86, 86.0);
    // The new average is 86 / 16 = 5.375, so ×100 gives 537.5, which qRound makes 538.
    QCOMPARE(qRound(value(QStringLiteral("select g_pjjj from jxc_goods where g_sn='A'")).toDouble() * 100), 538);
    // The audit lowers the supplier balance by the 24 returned.
    QCOMPARE(getBalance(QStringLiteral("200"), QStringLiteral("ghs")).toDouble(), balanceBefore - 24);
    QVERIFY(w->pending()->listQuery()->rows().rowCount() == 0);

    // Cancel-audit from the query page's 单据表 restores it.
    w->cxPage()->setCurrentIndex(2);
    DocQuery *q = w->query();
    QCOMPARE(q->currentNumber(), kNumber);
    QVERIFY(q->btnUnChk()->isEnabled());
    // Cancel-audit undoes the posting: the status goes back to pending, the stock to 20, the
    // balance to its earlier value, and a log entry is written.
    q->btnUnChk()->click();
    QCOMPARE(value(QStringLiteral("select th_status from jxc_thd where gl_djh=?"), {kNumber}), QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A'")), QStringLiteral("20"));
    QCOMPARE(getBalance(QStringLiteral("200"), QStringLiteral("ghs")).toDouble(), balanceBefore);
    QCOMPARE(lastLog(), QStringLiteral("取消审核采购退货单：") + kNumber);

    // Audited again with 120.00 received: stored −120, the due and mode left alone.
    msg::clearShown();
    // A second audit stores the new received amount negative, replaces the note with "x", and
    // leaves the due and the settlement mode as they were.
    auditPending(120, QStringLiteral("x"));
    QCOMPARE(row(QStringLiteral("select th_status,th_sfje,th_yfje,th_jsfs,th_note from jxc_thd where gl_djh=?"), {kNumber}),
             QStringLiteral("1/-120/-24/1/x"));
}

void TestCgth::queryListsShowReturnsPositive()
{
    stockfixture::opening(QStringLiteral("A"), QStringLiteral("2016-10-01"), 20, 5.5);
    open();
    chooseSupplier(QStringLiteral("200"));
    addLine(QStringLiteral("A"), 4, 6);
    save();
    w->cxPage()->setCurrentIndex(1);
    // The pending list as stored, with the amount still owed.
    const RowSet &p = w->pending()->listQuery()->rows();
    QCOMPARE(p.rowCount(), 1);
    // The pending list shows the stored signs; received followed due, because init set cs_cgje to
    // "0", so nothing is left owed.
    QCOMPARE(p.text(0, QStringLiteral("th_yfje")) + QLatin1Char('/') + p.text(0, QStringLiteral("th_sfje")) +
                 QLatin1Char('/') + p.text(0, QStringLiteral("wfje")),
             QStringLiteral("-24/-24/0"));
    // Lines are stored positive (qty × price), so the line total reads 24 with no sign change.
    QCOMPARE(w->pending()->linesQuery()->rows().text(0, QStringLiteral("th_zje")), QStringLiteral("24"));
    QVERIFY(w->pending()->linesGrid()->column(QStringLiteral("th_sl")));
    keepShot(w, QStringLiteral("TF_Cgth_pending"));
    // Audits directly, without the dialog, so that the query views have a posted return to list.
    QCOMPARE(auditDocument(QStringLiteral("CT"), kNumber), AuditResult::Posted);

    w->cxPage()->setCurrentIndex(2);
    DocQuery *q = w->query();
    keepShot(w, QStringLiteral("TF_Cgth_query"));
    const RowSet &d = q->djbQuery()->rows();
    QCOMPARE(d.rowCount(), 1);
    // The 单据表 view shows the stored -24 values as positive.
    QCOMPARE(d.text(0, QStringLiteral("yfje")) + QLatin1Char('/') + d.text(0, QStringLiteral("sfje")), QStringLiteral("24/24"));
    QCOMPARE(d.text(0, QStringLiteral("zflx")), QStringLiteral("采购退货"));
    const RowSet &dl = q->djbLinesQuery()->rows();
    QCOMPARE(dl.text(0, QStringLiteral("sl")) + QLatin1Char('/') + dl.text(0, QStringLiteral("zje")), QStringLiteral("4/24"));
    q->setView(DocQuery::View::Hzb);
    const RowSet &h = q->hzbQuery()->rows();
    QCOMPARE(h.text(0, QStringLiteral("sl")) + QLatin1Char('/') + h.text(0, QStringLiteral("zje")), QStringLiteral("4/24"));
    QCOMPARE(q->hzbLinesQuery()->rows().text(0, QStringLiteral("sl")), QStringLiteral("4"));
    q->setView(DocQuery::View::Mxb);
    const RowSet &m = q->mxbQuery()->rows();
    QCOMPARE(m.rowCount(), 1);
    QCOMPARE(m.text(0, QStringLiteral("sl")) + QLatin1Char('/') + m.text(0, QStringLiteral("zje")), QStringLiteral("4/24"));
    // "供货商/单据号": the key finds the return by its number in every view, and a number
    // that is not there lists nothing.
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lPartyKey"))->text(), QStringLiteral("供货商/单据号："));
    // Each view is paired with its own list query, so the search result is read from the list that
    // view shows.
    const QList<std::pair<DocQuery::View, ListQuery *>> views{
        {DocQuery::View::Djb, q->djbQuery()}, {DocQuery::View::Hzb, q->hzbQuery()}, {DocQuery::View::Mxb, q->mxbQuery()}};
    for (const auto &[view, list] : views) {
        q->setView(view);
        // A number that exists lists one row and one that does not exist lists none, in each of
        // the three views.
        for (const auto &[key, count] : {std::pair{kNumber, 1}, std::pair{QStringLiteral("CT16110310009"), 0}}) {
            q->tPartyName()->setText(key);
            q->search();
            QCOMPARE(list->rows().rowCount(), count);
        }
    }
    // Clears the key and searches again. The view is still 明细表, the last one in the loop, so the
    // cancel-audit below is refused.
    q->tPartyName()->clear();
    q->search();
    // Cancel-audit only in 单据表.
    q->btnUnChk()->click();
    QCOMPARE(msg::shownTexts().constLast(), QStringLiteral("取消审核只能在单据表进行！"));
}

void TestCgth::redateMovesThePendingReturn()
{
    // A pending return with one line of A at 5, seeded directly into the tables.
    stockfixture::purchaseReturn(kNumber, QStringLiteral("200"), QStringLiteral("2016-11-03"), -5, -5);
    stockfixture::purchaseReturnLine(kNumber, QStringLiteral("A"), 1, 5);
    // A line of the new day's first number already stands (another pending return's).
    stockfixture::purchaseReturnLine(QStringLiteral("CT16110510001"), QStringLiteral("B"), 1, 1);
    open();
    w->cxPage()->setCurrentIndex(1);
    QCOMPARE(w->pending()->btnDate()->text(), QStringLiteral("更改日期"));
    // The dialog is handled before redate opens it: the date changes and the party choice stays
    // None.
    testenv::inModal<TF_ModiDate>([](TF_ModiDate *d) {
        // Date only: the supplier stays.
        QCOMPARE(d->partyChoice(), TF_ModiDate::PartyChoice::None);
        QCOMPARE(d->number(), kNumber);
        d->findChild<QDateEdit *>(QStringLiteral("dateCg"))->setDate(QDate(2016, 11, 5));
        QTest::keyClick(d, Qt::Key_F5);
    });
    // The header and its line move to the new number; the seeded B line keeps its own number, so
    // the new number counts one line.
    w->pending()->redate();
    QCOMPARE(row(QStringLiteral("select gl_djh,th_thrq,ghs_sn from jxc_thd")), QStringLiteral("CT16110510002/2016-11-05/200"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_thsp where gl_djh='CT16110510002'")), QStringLiteral("1"));
    // After the move the pending page selects the return under its new number.
    QCOMPARE(w->pending()->selectedNumber(), QStringLiteral("CT16110510002"));
}

void TestCgth::templatesRenderToPdf()
{
    // The text checks read the PDFs through pdftotext, so without it the test is skipped, not
    // failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    for (const char *t : {"cgth.fr3", "cgth2.fr3", "cgthdsh.fr3", "cgthdjb.fr3", "cgthhzb.fr3", "cgthmxb.fr3"})
        QVERIFY(testenv::useShippedReport(QString::fromLatin1(t)));
    // The company name is printed on the document template and checked there.
    SysPara.c_name = QStringLiteral("华信商贸");
    stockfixture::opening(QStringLiteral("A"), QStringLiteral("2016-10-01"), 20, 5.5);
    open();
    chooseSupplier(QStringLiteral("200"));
    // 4 at 6.50 makes the 26.00 looked for in each report.
    addLine(QStringLiteral("A"), 4, 6.5);
    save();
    QTemporaryDir dir;
    const auto render = [&](report::Report &r, const QString &name, std::initializer_list<const char *> texts) {
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        QVERIFY(r.exportPdf(pdf));
        keepShot(r, name);
        // (pdftotext may break a long number in a narrow column: the page's own text has it whole.)
        const QString text = testenv::pdfText(pdf) + r.document().pageText(1);
        for (const char *s : texts)
            QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(name + QStringLiteral(": ") + s + QStringLiteral(" in\n") + text));
    };

    // The pending list, then the document with and without prices.
    w->cxPage()->setCurrentIndex(1);
    {
        report::Report r;
        QVERIFY(r.load(apppaths::reportDir() + QStringLiteral("cgthdsh.fr3")) == report::Report::Loaded);
        // The pending list is still stored negative, so this report looks for -26.00.
        r.setDataSet(docframe::pending::listDataSet(w->kind()), w->pending()->listQuery());
        render(r, QStringLiteral("cgthdsh"), {"待审核采购退货单", "CT16110310001", "供货商200", "-26.00"});
    }
    {
        report::Report r;
        // Chooses the template from the session's permissions; before the role change below this
        // is cgth.fr3.
        QVERIFY(docframe::docprint::setStoredDocument(r, kNumber));
        QVERIFY(r.fileName().endsWith(QStringLiteral("/cgth.fr3")));
        render(r, QStringLiteral("cgth"), {"华信商贸", "采购退货单", "供货商200", "2016-11-03", "商品A", "4.00", "6.50", "26.00"});
        // Releases the document's lines before the next report loads them again.
        docframe::docprint::closeLines();
    }
    // After the role's qtcz changes, the same stored-document call chooses cgth2.fr3 instead.
    db::runSql(QStringLiteral("update jxc_role set qtcz='111111111111011' where r_sn=?"), {curRole});
    {
        report::Report r;
        QVERIFY(docframe::docprint::setStoredDocument(r, kNumber));
        QVERIFY(r.fileName().endsWith(QStringLiteral("/cgth2.fr3")));
        render(r, QStringLiteral("cgth2"), {"采购退货单", "商品A", "4.00"});
        docframe::docprint::closeLines();
    }

    // The three query views after the audit.
    QCOMPARE(auditDocument(QStringLiteral("CT"), kNumber), AuditResult::Posted);
    w->cxPage()->setCurrentIndex(2);
    DocQuery *q = w->query();
    const auto listReport = [&](const char *file, const char *set, ListQuery *list, std::initializer_list<const char *> texts) {
        report::Report r;
        QVERIFY(r.load(apppaths::reportDir() + QString::fromLatin1(file)) == report::Report::Loaded);
        r.setDataSet(QString::fromLatin1(set), list);
        // The values are given as quoted expressions, the form these report variables expect.
        r.setVariable(QStringLiteral("bTitle"), QStringLiteral("'供货商采购退货单据表'"));
        r.setVariable(QStringLiteral("date1"), QStringLiteral("'2016-10-01'"));
        r.setVariable(QStringLiteral("date2"), QStringLiteral("'2016-11-03'"));
        render(r, QString::fromLatin1(set), texts);
    };
    listReport("cgthdjb.fr3", "cgthdjb", q->djbQuery(), {"供货商采购退货单据表", "2016-10-01", "CT16110310001", "26.00", "admin"});
    q->setView(DocQuery::View::Hzb);
    // 16.00 is the stock left after the return, 20 - 4.
    listReport("cgthhzb.fr3", "cgthhzb", q->hzbQuery(), {"采购退货汇总表", "商品A", "4.00", "26.00", "16.00"});
    q->setView(DocQuery::View::Mxb);
    listReport("cgthmxb.fr3", "cgthmxb", q->mxbQuery(), {"采购退货明细表", "CT16110310001", "商品A", "4.00", "26.00"});
}

// Builds the test's main function, which runs TestCgth's slots in the order they are declared.
QTEST_MAIN(TestCgth)
#include "tst_cgth.moc"
