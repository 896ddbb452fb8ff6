// The customer return window on the document window frame: the customer required before
// goods and locked while the return has lines, the save (amounts stored negative, settled
// by remainder), the received amount by cs_xsje, the amounts after a line is deleted,
// the totals of a pending return after its lines changed, the pending search, the audit
// through the save and through the audit dialog with its posting, cancel-audit, the query
// lists shown positive, printing at once, and the six templates rendered with data.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/posting/audit.h"
#include "core/posting/balance.h"
#include "core/session/session.h"
#include "docframe/docaudit.h"
#include "docframe/docpending.h"
#include "docframe/docprint.h"
#include "docframe/docquery.h"
#include "docframe/partylist.h"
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
#include "trading/partypanel.h"
#include "trading/xsth.h"
#include "trading/xsthentry.h"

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

const QString kNumber = QStringLiteral("XT16110310001");
const QString kCustomer = QStringLiteral("300");

// A picker or line dialog stand-in: runs its act where the real one would show.
class FakeDialog : public QDialog
{
public:
    FakeDialog(QWidget *owner, std::function<void()> act) : QDialog(owner), m_act(std::move(act)) {}
    // Runs the stored act right away and returns Accepted, so the window goes on as if the
    // operator had confirmed the dialog. Tests use the act to count openings, record addMode, or
    // write lines straight into the tables.
    int exec() override
    {
        if (m_act)
            m_act();
        return Accepted;
    }

private:
    // May be empty; exec then only accepts.
    std::function<void()> m_act;
};

// For a look by hand: JXC_REPORT_SHOTS=<folder> keeps pictures of the windows and the
// first pages of the reports tested.
void keepShot(QWidget *w, const QString &name)
{
    // With the variable unset or empty, no picture is written, so normal runs leave no files
    // behind.
    const QString dir = qEnvironmentVariable("JXC_REPORT_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(QStringLiteral("%1/%2.png").arg(dir, name));
}

// The note of the row with the highest id, that is, what the most recent save, audit or cancel
// logged.
QString lastLog() { return value(QStringLiteral("select log_note from jxc_log order by id desc LIMIT 1")); }
// The customer's "kh" balance as a number; tests read it before and after an action and compare
// the difference.
double balance() { return getBalance(kCustomer, QStringLiteral("kh")).toDouble(); }

// What the return's audit dialog shows, then the amount received and note typed and F5.
void auditInDialog(double received, const QString &note, QString *shown = nullptr)
{
    // inModal acts on the TF_Xsth_Check once it shows as a modal dialog, so this must be called
    // before whatever opens the dialog; auditPending calls it just before auditSelected. When
    // shown is given, it gets the due label, the received edit and the settlement text joined by
    // '/', for example "￥100.00/100/余款记入应收帐款".
    testenv::inModal<TF_Xsth_Check>([=](TF_Xsth_Check *d) {
        if (shown)
            *shown = d->findChild<QLabel *>(QStringLiteral("sh_yfje"))->text() + QLatin1Char('/') +
                     d->findChild<CurrencyEdit *>(QStringLiteral("tssje"))->plainText() + QLatin1Char('/') +
                     d->findChild<QLabel *>(QStringLiteral("lJsfsText"))->text();
        keepShot(d, QStringLiteral("TF_Xsth_Check"));
        // The received amount is set before F5 so that the audit stores the typed value, not the
        // one the dialog opened with.
        d->findChild<CurrencyEdit *>(QStringLiteral("tssje"))->setValue(received);
        d->findChild<QTextEdit *>(QStringLiteral("tnote"))->setPlainText(note);
        QTest::keyClick(d, Qt::Key_F5);
    });
}

} // namespace

class TestXsth : public QObject
{
    Q_OBJECT
private slots:
    // The database is prepared once for the whole class; init then resets the per-test state on
    // top of it.
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Each test starts from a fresh session with default modules, customer kCustomer, goods A, B
    // and C, an empty report record and a new window. Parameters a test needs are changed after
    // init, and before open or save, as the test requires.
    void init()
    {
        stockfixture::freshSession();
        modules::reset();
        menuOpen = QStringLiteral("0");
        // With cs_shdj "False" a save leaves the return pending (th_status 0). Tests that want the
        // save to audit as well set it to "True".
        SysPara.cs_shdj = QStringLiteral("False");
        // With cs_xsje "0" the received amount follows the due, as the first row of
        // saveStoresNegativeAmounts_data shows (-30/-30).
        SysPara.cs_xsje = QStringLiteral("0");
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_djzddy = QStringLiteral("False");
        showSalePrice = true;
        stockfixture::customer(kCustomer);
        for (const char *g : {"A", "B", "C"})
            stockfixture::goods(QString::fromLatin1(g), 100, 1);
        // Only reports made by the current test are then counted in report::recorded().
        report::recorded().clear();
        // The window is built here but not shown; open() shows it, which is what activation
        // checks.
        w = new TF_Xsth;
        w->resize(1000, 700);
    }
    // Deleting the window and restoring the globals tests change (curAdmin, addMode,
    // showSalePrice, shown messages) keeps one test from leaking into the next.
    void cleanup()
    {
        delete w;
        w = nullptr;
        curAdmin = QStringLiteral("admin");
        addMode.clear();
        showSalePrice = true;
        msg::clearShown();
    }

    void activation();
    void goodsNeedACustomerWhichLinesLock();
    void f2OpensThePickerOnEveryPageButOverThePanel();
    void saveStoresNegativeAmounts_data();
    void saveStoresNegativeAmounts();
    void receivedAsTypedIsWhollyOwed();
    void deletingALineCarriesItsAmount();
    void pendingLineChangeRecomputes_data();
    void pendingLineChangeRecomputes();
    void pendingSearchMatchesTheNoteWithTheCustomer();
    void auditDialogChangesTheAmountReceived();
    void auditDialogHidesAmountsWithoutTheRight();
    void auditedMeanwhileIsNotPostedAgain();
    void saveWithAuditPostsAndCancelRestores();
    void barrierLeavesTheReturnPending();
    void printingAtOnceKeepsTheEntryPage();
    void templatesRenderToPdf();

private:
    // Showing the window runs its activation: F_Xsth points at it, the number is assigned and
    // addMode becomes "xsth".
    void open()
    {
        w->show();
        QVERIFY(w->isVisible());
    }
    // Leaves the global serial and the customer edit as a chosen customer would, without opening
    // the customer panel.
    void chooseCustomer()
    {
        curKhSn = kCustomer;
        w->tkh()->setText(QStringLiteral("客户") + kCustomer);
    }
    // A line of the return being entered, written as the picker and line dialog write it.
    void addLine(const QString &goods, double qty, double price, double factor = 1, double unitCost = 1)
    {
        // writeEntryLines passes the number of the return being entered. The row stores th_zje =
        // qty*price, th_zsl = qty*factor and th_zcb = qty*unitCost. For example, addLine("A", 2,
        // 30, 12, 18) writes th_zje 60, th_zsl 24 and th_zcb 36.
        w->writeEntryLines([&](const QString &n) {
            db::insertRow(QStringLiteral("jxc_xsthsp"),
                          {{"gl_djh", n}, {"g_sn", goods}, {"th_sl", qty}, {"th_dj", price}, {"th_zje", qty * price},
                           {"th_zsl", qty * factor}, {"g_zhxs", factor}, {"th_cbj", unitCost},
                           {"th_zcb", qty * unitCost}, {"a_name", curAdmin}});
        });
        // The lines were written behind the window's back, so the totals shown in lysje and tssje
        // are refreshed here before tests read them.
        w->updateBottomJe();
    }
    // The Yes is queued for the confirmation question the save asks; tests then compare the first
    // shown text with that question.
    void save()
    {
        msg::queueAnswer(msg::Answer::Yes);
        w->btnOKClick();
    }
    // The three lines of 10.00 of the worked example.
    void enterThirty()
    {
        // Three lines of 1 × 10.00, a due of 30.00.
        chooseCustomer();
        for (const char *g : {"A", "B", "C"})
            addLine(QString::fromLatin1(g), 1, 10);
    }
    void auditPending(double received, const QString &note = QString(), QString *shown = nullptr)
    {
        // The pending page must list at least one return; the dialog handler is set up before
        // auditSelected opens it.
        w->cxPage()->setCurrentIndex(1);
        QVERIFY(w->pending()->listQuery()->rows().rowCount() > 0);
        auditInDialog(received, note, shown);
        w->pending()->auditSelected();
    }
    TF_Xsth *w = nullptr;
};

// Checks the state right after activation: title, number, tab texts, empty due, and the customer
// controls enabled with both panels hidden.
void TestXsth::activation()
{
    open();
    QCOMPARE(F_Xsth, w);
    QCOMPARE(w->windowTitle(), QStringLiteral("顾客退货"));
    QCOMPARE(w->jsn()->text(), kNumber);
    QCOMPARE(w->cxPage()->tabText(0), QStringLiteral("销售退货"));
    QCOMPARE(w->cxPage()->tabText(1), QStringLiteral("待审核退货单"));
    QCOMPARE(w->cxPage()->tabText(2), QStringLiteral("退货查询"));
    QCOMPARE(w->btnAddOld()->text(), QStringLiteral("添加商品(F2)"));
    QCOMPARE(w->lysje()->text(), QStringLiteral("￥0.00"));
    QVERIFY(!w->lFlag()->isVisible());
    QVERIFY(w->tkh()->isEnabled());
    QVERIFY(w->btnSeleGhs()->isEnabled());
    QVERIFY(!w->barcodePanel()->isVisible());
    QVERIFY(w->khPanel()->btnAdd()->isHidden());
    QVERIFY(!w->khPanel()->isVisible());
    QVERIFY(w->findChild<QLabel *>(QStringLiteral("lJsfs"))->text() == QStringLiteral("余款记入应付帐款"));
    // The query range runs from 2016-10-01 to 2016-11-03, the date the saves in the other tests
    // store as th_xsrq.
    QCOMPARE(w->queryFrom(), QDate(2016, 10, 1));
    QCOMPARE(w->queryTo(), QDate(2016, 11, 3));
    QCOMPARE(addMode, QStringLiteral("xsth"));
}

// Goods can only be added once a customer is chosen. Once the return has a line, the customer can
// no longer be changed until every line is deleted.
void TestXsth::goodsNeedACustomerWhichLinesLock()
{
    open();
    int pickerOpened = 0;
    // The picker is replaced by a FakeDialog that only counts how often it was opened.
    modules::registerWindow(QStringLiteral("TF_Xsth_Add"), [&pickerOpened](QWidget *o) {
        return new FakeDialog(o, [&pickerOpened] { ++pickerOpened; });
    });
    // A customer edit holding only spaces counts as empty: the message is shown and no picker
    // opens.
    w->tkh()->setText(QStringLiteral("  "));
    w->btnAddOldClick();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("请选择客户！")});
    QCOMPARE(pickerOpened, 0);

    chooseCustomer();
    w->btnAddOldClick();
    QCOMPARE(pickerOpened, 1);
    QCOMPARE(addMode, QStringLiteral("xsth"));
    addLine(QStringLiteral("A"), 1, 10);
    // One line is enough to disable both the customer edit and its button.
    QVERIFY(!w->tkh()->isEnabled());
    QVERIFY(!w->btnSeleGhs()->isEnabled());
    QCOMPARE(w->lysje()->text(), QStringLiteral("￥10.00"));
    QVERIFY(!w->lFlag()->isVisible());
    addLine(QStringLiteral("B"), 1, 20);
    // Deleting one line keeps the lock; the last one releases it.
    for (int left : {1, 0}) {
        msg::queueAnswer(msg::Answer::Yes);
        w->btnDelClick();
        QCOMPARE(w->entryLineCount(), left);
        QCOMPARE(w->tkh()->isEnabled(), left == 0);
        QCOMPARE(w->btnSeleGhs()->isEnabled(), left == 0);
    }
}

// F2 opens the picker in "xsth" mode from a control on any of the three pages. The exception is
// while the customer panel is shown, where F2 belongs to the panel.
void TestXsth::f2OpensThePickerOnEveryPageButOverThePanel()
{
    open();
    chooseCustomer();
    QStringList opened;
    modules::registerWindow(QStringLiteral("TF_Xsth_Add"), [&opened](QWidget *o) {
        return new FakeDialog(o, [&opened] { opened << addMode; });
    });
    for (int page : {0, 1, 2}) {
        w->cxPage()->setCurrentIndex(page);
        // From a control of the page, as the operator presses it.
        QWidget *focus = page == 0 ? static_cast<QWidget *>(w->tnote())
                         : page == 1 ? static_cast<QWidget *>(w->pending()->tchkKey())
                                     : static_cast<QWidget *>(w->query()->tPartyName());
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F2);
        QCOMPARE(opened.size(), page + 1);
    }
    QCOMPARE(opened, (QStringList{"xsth", "xsth", "xsth"}));
    // While the customer panel is shown F2 is its "查找客户(F2)": the search edit takes
    // the focus and what is typed next; no picker opens. Once Esc hid the panel, F2
    // adds goods again.
    w->resize(1024, 768);
    w->cxPage()->setCurrentIndex(0);
    w->tkh()->setFocus();
    w->tkh()->selectAll();
    // Typing into the customer edit brings up the customer panel.
    QTest::keyClicks(w->tkh(), QStringLiteral("30"));
    QVERIFY(w->khPanel()->isVisible());
    // The picker count stays at 3, and the focus moves to the panel's search edit.
    QTest::keyClick(w->tkh(), Qt::Key_F2);
    QCOMPARE(opened.size(), 3);
    QCOMPARE(w->focusWidget(), w->khPanel()->tkey());
    // The next key goes into the search edit, which proves the focus really moved there.
    QTest::keyClick(w->focusWidget(), Qt::Key_3);
    QCOMPARE(w->khPanel()->tkey()->text(), QStringLiteral("3"));
    keepShot(w, QStringLiteral("xsth_f2_customer_panel"));
    QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
    QVERIFY(!w->khPanel()->isVisible());
    // With the panel hidden again, F2 from the note opens the picker a fourth time.
    QTest::keyClick(w->tnote(), Qt::Key_F2);
    QCOMPARE(opened.size(), 4);
}

// Each row gives the cs_xsje value, the received amount typed, the stored th_yfje/th_sfje and the
// pending list's wfje. In "part received", 12.5 typed against a due of 30 stores -30/-12.5 and
// leaves -30 - (-12.5) = -17.5 owed.
void TestXsth::saveStoresNegativeAmounts_data()
{
    QTest::addColumn<QString>("xsje");
    QTest::addColumn<double>("typed");      // received typed before saving (-1: left as it is)
    QTest::addColumn<QString>("stored");    // th_yfje/th_sfje
    QTest::addColumn<QString>("owed");      // the pending list's wfje
    QTest::newRow("received follows due") << QStringLiteral("0") << -1.0 << QStringLiteral("-30/-30") << "0";
    QTest::newRow("received as typed") << QStringLiteral("1") << -1.0 << QStringLiteral("-30/0") << "-30";
    QTest::newRow("part received") << QStringLiteral("1") << 12.5 << QStringLiteral("-30/-12.5") << "-17.5";
}

void TestXsth::saveStoresNegativeAmounts()
{
    QFETCH(QString, xsje);
    QFETCH(double, typed);
    QFETCH(QString, stored);
    QFETCH(QString, owed);
    SysPara.cs_xsje = xsje;
    open();
    enterThirty();
    QCOMPARE(w->lysje()->text(), QStringLiteral("￥30.00"));
    // The received edit starts at the due, 30, when cs_xsje is "0", and at 0 otherwise.
    QCOMPARE(w->tssje()->value(), xsje == QLatin1String("0") ? 30.0 : 0.0);
    if (typed >= 0)
        w->tssje()->setValue(typed);
    // The note is entered with leading and trailing spaces; the saved th_note shows it trimmed.
    w->tnote()->setText(QStringLiteral("  破损(A-1)  "));
    keepShot(w, QStringLiteral("TF_Xsth_entry"));
    save();
    QCOMPARE(msg::shownTexts().constFirst(), w->kind().pendingSaveQuestion);
    // row joins the columns with '/'. Besides the stored pair, the expected text pins th_jsfs to
    // 1, th_status to 0 (pending), the trimmed note, the date, a_name admin and an empty ck_sn,
    // which is the trailing '/'.
    QCOMPARE(row(QStringLiteral("select kh_sn,th_yfje,th_sfje,th_jsfs,th_status,th_note,th_xsrq,a_name,ck_sn "
                                "from jxc_xsthd where gl_djh=?"),
                 {kNumber}),
             QStringLiteral("300/%1/1/0/破损(A-1)/2016-11-03/admin/").arg(stored));
    QCOMPARE(lastLog(), QStringLiteral("增加未审核顾客退货单XT16110310001，共3种商品"));
    // A new, empty return.
    QCOMPARE(w->entryLineCount(), 0);
    QCOMPARE(w->jsn()->text(), QStringLiteral("XT16110310002"));
    QVERIFY(w->tkh()->isEnabled());

    // The pending list shows the amounts as stored.
    w->cxPage()->setCurrentIndex(1);
    keepShot(w, QStringLiteral("TF_Xsth_pending"));
    const RowSet &p = w->pending()->listQuery()->rows();
    QCOMPARE(p.rowCount(), 1);
    QCOMPARE(p.text(0, QStringLiteral("th_yfje")) + QLatin1Char('/') + p.text(0, QStringLiteral("th_sfje")), stored);
    QCOMPARE(p.text(0, QStringLiteral("wfje")), owed);
    QCOMPARE(w->pending()->linesQuery()->rows().rowCount(), 3);

    // 单据表 shows them positive, with what is still owed.
    QCOMPARE(auditDocument(QStringLiteral("XT"), kNumber), AuditResult::Posted);
    w->cxPage()->setCurrentIndex(2);
    keepShot(w, QStringLiteral("TF_Xsth_query"));
    const RowSet &d = w->query()->djbQuery()->rows();
    QCOMPARE(d.rowCount(), 1);
    // Flips the sign of a number held as text: "-30" becomes "30", "0" stays "0", and "30" becomes
    // "-30". This lets the positive figures in the 单据表 be checked against the stored negative
    // ones.
    const auto negated = [](const QString &v) { return v.startsWith(QLatin1Char('-')) ? v.mid(1) : v == QLatin1String("0") ? v : QLatin1Char('-') + v; };
    QCOMPARE(d.text(0, QStringLiteral("yfje")) + QLatin1Char('/') + d.text(0, QStringLiteral("sfje")),
             negated(stored.section(QLatin1Char('/'), 0, 0)) + QLatin1Char('/') + negated(stored.section(QLatin1Char('/'), 1, 1)));
    QCOMPARE(d.text(0, QStringLiteral("wfje")), negated(owed));
    QCOMPARE(d.text(0, QStringLiteral("gtype")), QStringLiteral("销售退货"));
}

// With cs_xsje "1" and nothing typed, the received amount stays 0. cs_shdj is switched on only
// after the lines are entered, yet the save still audits, so the parameter is read at save time.
// The customer's balance then drops by the whole 30.
void TestXsth::receivedAsTypedIsWhollyOwed()
{
    SysPara.cs_xsje = QStringLiteral("1");
    const double before = balance();
    open();
    enterThirty();
    QCOMPARE(w->tssje()->value(), 0.0);
    SysPara.cs_shdj = QStringLiteral("True");
    save();
    QCOMPARE(row(QStringLiteral("select th_status,th_yfje,th_sfje from jxc_xsthd where gl_djh=?"), {kNumber}),
             QStringLiteral("1/-30/0"));
    QCOMPARE(balance(), before - 30);
}

// Even though the received edit read 0 with cs_xsje "1", deleting a line leaves it at the new due,
// 20.00.
void TestXsth::deletingALineCarriesItsAmount()
{
    SysPara.cs_xsje = QStringLiteral("1");
    open();
    enterThirty();
    QCOMPARE(w->tssje()->value(), 0.0);
    msg::queueAnswer(msg::Answer::Yes);
    w->btnDelClick();   // the current line is the last added, 10.00
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("您确定要删除当前选中的商品吗！")});
    QCOMPARE(w->lysje()->text(), QStringLiteral("￥20.00"));
    QCOMPARE(w->tssje()->value(), 20.0);
    // No keeps the line and the amounts.
    msg::queueAnswer(msg::Answer::No);
    w->btnDelClick();
    QCOMPARE(w->entryLineCount(), 2);
    QCOMPARE(w->tssje()->value(), 20.0);
}

// Adding a line B of 1 × 10 to a pending return of -30/-5 brings the due to -40. With cs_xsje "1"
// only th_yfje changes (-40/-5); with "0" both become -40.
void TestXsth::pendingLineChangeRecomputes_data()
{
    QTest::addColumn<QString>("xsje");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cs_xsje on: the due only") << QStringLiteral("1") << QStringLiteral("-40/-5");
    QTest::newRow("cs_xsje off: both") << QStringLiteral("0") << QStringLiteral("-40/-40");
}

void TestXsth::pendingLineChangeRecomputes()
{
    QFETCH(QString, xsje);
    QFETCH(QString, expected);
    SysPara.cs_xsje = xsje;
    stockfixture::customerReturn(kNumber, kCustomer, QStringLiteral("2016-11-03"), -30, -5);
    stockfixture::customerReturnLine(kNumber, QStringLiteral("A"), 3, 10, 1);
    // An audited return of the same number is posted and stays as it is.
    stockfixture::customerReturn(kNumber, kCustomer, QStringLiteral("2016-11-02"), -7, -7);
    // The audited row is picked by its amount, since both rows share the number.
    db::runSql(QStringLiteral("update jxc_xsthd set th_status=1 where th_yfje=-7"));
    open();
    w->cxPage()->setCurrentIndex(1);
    // The picker's pending mode adds a line; the window recomputes the header.
    QString modeSeen;
    // While the picker is open, the act records addMode and writes line B straight into the
    // pending return.
    modules::registerWindow(QStringLiteral("TF_Xsth_Add"), [&modeSeen](QWidget *o) {
        return new FakeDialog(o, [&modeSeen] {
            modeSeen = addMode;
            stockfixture::customerReturnLine(kNumber, QStringLiteral("B"), 1, 10, 1);
        });
    });
    w->pending()->addGoodsClick();
    // The pending page opens the picker in "xsth_wsh" mode and sets addMode back to "xsth"
    // afterwards.
    QCOMPARE(modeSeen, QStringLiteral("xsth_wsh"));
    QCOMPARE(addMode, QStringLiteral("xsth"));
    QCOMPARE(row(QStringLiteral("select th_yfje,th_sfje from jxc_xsthd where gl_djh=? and th_status=0"), {kNumber}),
             expected);
    QCOMPARE(row(QStringLiteral("select th_yfje,th_sfje from jxc_xsthd where gl_djh=? and th_status=1"), {kNumber}),
             QStringLiteral("-7/-7"));
}

// Two pending returns: 0001 for customer 300 with a note naming 客户300, and 0002 for customer 301.
// The cases below show how the number box and the customer box combine.
void TestXsth::pendingSearchMatchesTheNoteWithTheCustomer()
{
    stockfixture::customer(QStringLiteral("301"));
    stockfixture::customerReturn(QStringLiteral("XT16110210001"), kCustomer, QStringLiteral("2016-11-02"), -1, -1);
    stockfixture::customerReturn(QStringLiteral("XT16110210002"), QStringLiteral("301"), QStringLiteral("2016-11-02"), -2, -2);
    db::runSql(QStringLiteral("update jxc_xsthd set th_note='客户300门店' where gl_djh='XT16110210001'"));
    open();
    w->cxPage()->setCurrentIndex(1);
    DocPending *p = w->pending();
    // Fills both boxes, searches, and returns the last digit of each listed number in list order,
    // for example "2,1".
    const auto found = [p](const QString &key, const QString &customer) {
        p->tchkKey()->setText(key);
        p->tPartyName()->setText(customer);
        p->search();
        QStringList numbers;
        for (int r = 0; r < p->listQuery()->rows().rowCount(); ++r)
            numbers << p->listQuery()->rows().text(r, QStringLiteral("gl_djh")).right(1);
        return numbers.join(QLatin1Char(','));
    };
    // With both boxes empty, both returns are listed, 0002 first.
    QCOMPARE(found(QString(), QString()), QStringLiteral("2,1"));
    QCOMPARE(found(QString(), QStringLiteral("301")), QStringLiteral("2"));
    // The number box alone does not narrow a list whose returns carry notes: the note is
    // matched with the (empty) customer box.
    QCOMPARE(found(QStringLiteral("0002"), QString()), QStringLiteral("2,1"));
    QCOMPARE(found(QStringLiteral("0002"), QStringLiteral("客户301")), QStringLiteral("2"));
    // The customer box finds the note: a number that matches nothing still lists it.
    QCOMPARE(found(QStringLiteral("9999"), QStringLiteral("客户300")), QStringLiteral("1"));
    QCOMPARE(found(QStringLiteral("9999"), QStringLiteral("客户301")), QString());
}

// A pending return with a due of 100 is audited in the dialog with 80 received and a note longer
// than 100 characters. The stored th_sfje becomes -80, and the balance drops by 100 - 80 = 20.
void TestXsth::auditDialogChangesTheAmountReceived()
{
    stockfixture::customerReturn(kNumber, kCustomer, QStringLiteral("2016-11-03"), -100, -100);
    stockfixture::customerReturnLine(kNumber, QStringLiteral("A"), 10, 10, 1);
    const double before = balance();
    open();
    QString shown;
    const QString note = QStringLiteral("退货-(瑕疵)/A+B");
    // The note is the given text followed by 120 'x', so only its first 100 characters can be
    // kept.
    auditPending(80, note + QString(120, QLatin1Char('x')), &shown);
    QCOMPARE(shown, QStringLiteral("￥100.00/100/余款记入应收帐款"));
    QCOMPARE(row(QStringLiteral("select th_status,th_checker,th_chkrq,th_yfje,th_sfje,th_jsfs from jxc_xsthd where gl_djh=?"),
                 {kNumber}),
             QStringLiteral("1/admin/2016-11-03/-100/-80/1"));
    // The note keeps its signs and is cut to 100 characters.
    const QString stored = value(QStringLiteral("select th_note from jxc_xsthd where gl_djh=?"), {kNumber});
    QCOMPARE(stored.size(), 100);
    QVERIFY(stored.startsWith(note));
    QCOMPARE(balance(), before - 20);
    QCOMPARE(lastLog(), QStringLiteral("顾客退货单XT16110310001通过审核，共1种商品"));
    // The audited return leaves the pending list.
    QCOMPARE(w->pending()->listQuery()->rows().rowCount(), 0);
}

// Without showSalePrice the dialog hides the due label and the received edit.
void TestXsth::auditDialogHidesAmountsWithoutTheRight()
{
    stockfixture::customerReturn(kNumber, kCustomer, QStringLiteral("2016-11-03"), -100, -60);
    stockfixture::customerReturnLine(kNumber, QStringLiteral("A"), 10, 10, 1);
    showSalePrice = false;
    TF_Xsth_Check d;
    // setDocument takes the id of the only return seeded.
    QVERIFY(d.setDocument(value(QStringLiteral("select id from jxc_xsthd")).toLongLong()));
    d.show();
    QVERIFY(!d.findChild<QLabel *>(QStringLiteral("sh_yfje"))->isVisible());
    QVERIFY(!d.findChild<CurrencyEdit *>(QStringLiteral("tssje"))->isVisible());
    // The audit still writes the amount the edit holds: the saved one.
    d.btnOKClick();
    QCOMPARE(d.result(), AuditResult::Posted);
    QCOMPARE(row(QStringLiteral("select th_yfje,th_sfje from jxc_xsthd where gl_djh=?"), {kNumber}), QStringLiteral("-100/-60"));
}

// The dialog is loaded before someone else audits the same return. Its own save then reports
// AlreadyAudited and writes nothing more.
void TestXsth::auditedMeanwhileIsNotPostedAgain()
{
    stockfixture::customerReturn(kNumber, kCustomer, QStringLiteral("2016-11-03"), -30, -30);
    stockfixture::customerReturnLine(kNumber, QStringLiteral("A"), 3, 10, 1);
    TF_Xsth_Check d;
    QVERIFY(d.setDocument(value(QStringLiteral("select id from jxc_xsthd")).toLongLong()));
    // Another operator audits it while the dialog is open.
    curAdmin = QStringLiteral("other");
    QCOMPARE(auditDocument(QStringLiteral("XT"), kNumber), AuditResult::Posted);
    curAdmin = QStringLiteral("admin");
    // The balance is read after the first audit, so the comparison shows that the dialog's save
    // added no second posting.
    const double before = balance();
    d.saveCheckedValueTab2();
    QCOMPARE(d.result(), AuditResult::AlreadyAudited);
    // Still one ledger row with flag 'xt', one header row, and th_checker still "other".
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_flag='xt'")), QStringLiteral("1"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_xsthd where gl_djh=?"), {kNumber}), QStringLiteral("1"));
    QCOMPARE(value(QStringLiteral("select th_checker from jxc_xsthd where gl_djh=?"), {kNumber}), QStringLiteral("other"));
    QCOMPARE(balance(), before);
}

// A return saved with cs_shdj "True" is audited at once. It posts into the ledger and stock in
// pieces, and cancel-audit from the query page undoes the stock and the g_xspl change.
void TestXsth::saveWithAuditPostsAndCancelRestores()
{
    stockfixture::opening(QStringLiteral("A"), QStringLiteral("2016-10-01"), 100, 1);
    db::runSql(QStringLiteral("update jxc_goods set g_xspl=3 where g_sn='A'"));
    SysPara.cs_shdj = QStringLiteral("True");
    open();
    chooseCustomer();
    // Two cases of 12 at 30.00 a case, costing 18.00 a case.
    addLine(QStringLiteral("A"), 2, 30, 12, 18);
    save();
    // With auditing on, the save asks auditSaveQuestion instead of pendingSaveQuestion.
    QCOMPARE(msg::shownTexts().constFirst(), w->kind().auditSaveQuestion());
    QCOMPARE(row(QStringLiteral("select th_status,th_checker from jxc_xsthd where gl_djh=?"), {kNumber}),
             QStringLiteral("1/admin"));
    // The ledger row is in pieces and negative: -24 pieces, -60 amount, -36 cost, and -24 profit
    // (-60 - (-36)). ghs_sn holds the customer, 300.
    QCOMPARE(row(QStringLiteral("select gl_sl,gl_zje,gl_zcb,gl_lr,ghs_sn from jxc_goodslist where gl_flag='xt' and gl_djh=?"),
                 {kNumber}),
             QStringLiteral("-24/-60/-36/-24/300"));
    // Stock goes from 100 to 100 + 24 = 124, and g_xspl goes from 3 to 2.
    QCOMPARE(row(QStringLiteral("select g_kc,g_xspl from jxc_goods where g_sn='A'")), QStringLiteral("124/2"));
    QCOMPARE(lastLog(), QStringLiteral("顾客退货单XT16110310001通过审核，共1种商品"));
    // No save log besides the audit's.
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_log where log_note like '增加未审核顾客退货单%'")),
             QStringLiteral("0"));

    // Cancel-audit from the query page's 单据表 restores it.
    w->cxPage()->setCurrentIndex(2);
    DocQuery *q = w->query();
    QCOMPARE(q->currentNumber(), kNumber);
    // Under the 单据表, the return's own lines: two cases at 30.00, not the ledger's 24 pieces.
    const RowSet &dl = q->djbLinesQuery()->rows();
    QCOMPARE(dl.text(0, QStringLiteral("sl")) + QLatin1Char('/') + dl.text(0, QStringLiteral("gl_dj")) + QLatin1Char('/') +
                 dl.text(0, QStringLiteral("zje")),
             QStringLiteral("2/30/60"));
    // A return pays out: its amounts read 应付/实付, and its key box refuses what a search edit refuses.
    QCOMPARE(q->djbGrid()->column(QStringLiteral("yfje"))->caption() + QLatin1Char('/') +
                 q->djbGrid()->column(QStringLiteral("sfje"))->caption(),
             QStringLiteral("应付金额/实付金额"));
    QCOMPARE(w->pending()->listGrid()->column(QStringLiteral("th_yfje"))->caption() + QLatin1Char('/') +
                 w->pending()->listGrid()->column(QStringLiteral("th_sfje"))->caption(),
             QStringLiteral("应付金额/实付金额"));
    // '%' and the quote are refused as they are typed, leaving "XT16".
    QTest::keyClicks(q->tPartyName(), QStringLiteral("XT%16'"));
    QCOMPARE(q->tPartyName()->text(), QStringLiteral("XT16"));
    q->tPartyName()->clear();
    q->partyPanel()->hide();
    q->setView(DocQuery::View::Hzb);
    const RowSet &h = q->hzbQuery()->rows();
    // Totalled in entry units.
    QCOMPARE(h.text(0, QStringLiteral("sl")) + QLatin1Char('/') + h.text(0, QStringLiteral("zje")), QStringLiteral("2/60"));
    QCOMPARE(q->hzbLinesQuery()->rows().text(0, QStringLiteral("sl")), QStringLiteral("24"));
    q->setView(DocQuery::View::Mxb);
    QCOMPARE(q->mxbQuery()->rows().text(0, QStringLiteral("zje")), QStringLiteral("60"));
    // Coming back to the page searches the view shown; a new activation shows 单据表.
    w->cxPage()->setCurrentIndex(0);
    q->mxbQuery()->close();
    w->cxPage()->setCurrentIndex(2);
    QCOMPARE(q->view(), DocQuery::View::Mxb);
    QCOMPARE(q->mxbQuery()->rows().rowCount(), 1);
    // A new activation resets the query page to the 单据表, where btnUnChk acts on the current
    // return.
    w->FormActivate();
    QCOMPARE(q->view(), DocQuery::View::Djb);
    q->btnUnChk()->click();
    // Cancel-audit puts th_status back to 0 and restores stock 100 and g_xspl 3.
    QCOMPARE(value(QStringLiteral("select th_status from jxc_xsthd where gl_djh=?"), {kNumber}), QStringLiteral("0"));
    QCOMPARE(row(QStringLiteral("select g_kc,g_xspl from jxc_goods where g_sn='A'")), QStringLiteral("100/3"));
    QCOMPARE(lastLog(), QStringLiteral("取消审核顾客退货单：") + kNumber);
}

// A stocktaking dated 2016-11-04 follows the return's date of 2016-11-03.
void TestXsth::barrierLeavesTheReturnPending()
{
    // A stocktaking dated after the return.
    stockfixture::stocktaking(QStringLiteral("PD16110410001"), QStringLiteral("2016-11-04"));
    SysPara.cs_shdj = QStringLiteral("True");
    open();
    enterThirty();
    save();
    // Besides the save question a second message is shown. The return stays pending with no ledger
    // rows.
    QCOMPARE(msg::shownTexts().size(), 2);
    QCOMPARE(value(QStringLiteral("select th_status from jxc_xsthd where gl_djh=?"), {kNumber}), QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_flag='xt'")), QStringLiteral("0"));
    // The pattern also covers the save's own "增加未审核顾客退货单" log, so neither a save log nor an audit
    // log was written.
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_log where log_note like '%顾客退货单%'")), QStringLiteral("0"));
}

// Printing straight from the entry page prints the unsaved return as entered, without a print
// dialog, and leaves every field of the page unchanged.
void TestXsth::printingAtOnceKeepsTheEntryPage()
{
    QVERIFY(testenv::useShippedReport(QStringLiteral("xsth.fr3")));
    // The global xsthReport names the template the print uses; the recorded file must end with it.
    xsthReport = QStringLiteral("xsth.fr3");
    open();
    enterThirty();
    w->tssje()->setValue(25);
    w->tnote()->setText(QStringLiteral("抽检"));
    w->btnPrin_WClick();
    QCOMPARE(report::recorded().size(), 1);
    const report::Recorded &r = report::recorded().constFirst();
    QCOMPARE(r.kind, report::Recorded::Print);
    QVERIFY(!r.dialog);
    QVERIFY(r.file.endsWith(QStringLiteral("/xsth.fr3")));
    // The page's own amounts and note, the due and received in capitals.
    for (const char *t : {"商品C", "叁拾元整", "贰拾伍元整", "抽检"})
        QVERIFY2(r.text.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + QStringLiteral(" in ") + r.text));
    // The entry page as it was.
    QCOMPARE(w->jsn()->text(), kNumber);
    QCOMPARE(w->entryLineCount(), 3);
    QCOMPARE(w->tkh()->text(), QStringLiteral("客户300"));
    QCOMPARE(w->tssje()->value(), 25.0);
    QCOMPARE(w->tnote()->text(), QStringLiteral("抽检"));
    // skipActivate still reads "0" after printing.
    QCOMPARE(w->skipActivate, QStringLiteral("0"));
}

// Renders each of the six templates to PDF with one saved return of A, 4 × 6.50 = 26.00. The test
// is skipped when pdftotext, needed to read the PDFs back, is not installed.
void TestXsth::templatesRenderToPdf()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    for (const char *t : {"xsth.fr3", "xsth4.fr3", "xsthdsh.fr3", "xsthdjb.fr3", "xsthhzb.fr3", "xsthmxb.fr3"})
        QVERIFY(testenv::useShippedReport(QString::fromLatin1(t)));
    // The company name is set so the xsth template can be checked for it.
    SysPara.c_name = QStringLiteral("华信商贸");
    stockfixture::opening(QStringLiteral("A"), QStringLiteral("2016-10-01"), 100, 1);
    open();
    chooseCustomer();
    addLine(QStringLiteral("A"), 4, 6.5);
    w->tnote()->setText(QStringLiteral("包装破损"));
    // cs_shdj is "False" from init, so the return stays pending for the pending-list template.
    save();
    QTemporaryDir dir;
    // Exports to PDF and, when JXC_REPORT_SHOTS is set, also keeps an image of page 1. The text
    // searched is the PDF text plus the page text of page 1; every expected string must appear and
    // every string in absent must not.
    const auto render = [&](report::Report &r, const QString &name, std::initializer_list<const char *> texts,
                            std::initializer_list<const char *> absent = {}) {
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        QVERIFY(r.exportPdf(pdf));
        const QString dirKeep = qEnvironmentVariable("JXC_REPORT_SHOTS");
        if (!dirKeep.isEmpty())
            r.document().pageImage(1, 110).save(QStringLiteral("%1/%2.png").arg(dirKeep, name));
        const QString text = testenv::pdfText(pdf) + r.document().pageText(1);
        for (const char *s : texts)
            QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(name + QStringLiteral(": ") + s + QStringLiteral(" in\n") + text));
        for (const char *s : absent)
            QVERIFY2(!text.contains(QString::fromUtf8(s)), qPrintable(name + QStringLiteral(": not ") + s));
    };

    w->cxPage()->setCurrentIndex(1);
    {
        report::Report r;
        QVERIFY(r.load(apppaths::reportDir() + QStringLiteral("xsthdsh.fr3")) == report::Report::Loaded);
        r.setDataSet(docframe::pending::listDataSet(w->kind()), w->pending()->listQuery());
        // The pending list prints the due as stored, -26.00.
        render(r, QStringLiteral("xsthdsh"), {"待审核顾客退货单", "XT16110310001", "客户300", "-26.00", "包装破损"});
    }
    // The two single-return templates are loaded through setStoredDocument from the saved number.
    // xsth4 must show the quantity but neither the price nor the amount.
    for (const char *file : {"xsth.fr3", "xsth4.fr3"}) {
        xsthReport = QString::fromLatin1(file);
        report::Report r;
        QVERIFY(docframe::docprint::setStoredDocument(r, kNumber));
        QVERIFY(r.fileName().endsWith(QLatin1Char('/') + xsthReport));
        if (xsthReport == QLatin1String("xsth.fr3"))
            render(r, QStringLiteral("xsth"), {"华信商贸", "顾客退货单", "客户300", "2016-11-03", "商品A", "4.00", "6.50", "26.00", "贰拾陆元整"});
        else
            render(r, QStringLiteral("xsth4"), {"顾客退货单", "客户300", "商品A", "4.00"}, {"6.50", "26.00"});
        // Closed after each template, before the next setStoredDocument call.
        docframe::docprint::closeLines();
    }

    // The query page's lists only show the return once it is audited.
    QCOMPARE(auditDocument(QStringLiteral("XT"), kNumber), AuditResult::Posted);
    w->cxPage()->setCurrentIndex(2);
    DocQuery *q = w->query();
    // Loads a list template, binds the given query under the set name, and passes the date range
    // as quoted text variables.
    const auto listReport = [&](const char *file, const char *set, ListQuery *list, std::initializer_list<const char *> texts) {
        report::Report r;
        QVERIFY(r.load(apppaths::reportDir() + QString::fromLatin1(file)) == report::Report::Loaded);
        r.setDataSet(QString::fromLatin1(set), list);
        r.setVariable(QStringLiteral("date1"), QStringLiteral("'2016-10-01'"));
        r.setVariable(QStringLiteral("date2"), QStringLiteral("'2016-11-03'"));
        render(r, QString::fromLatin1(set), texts);
    };
    listReport("xsthdjb.fr3", "xsthdjb", q->djbQuery(), {"顾客退货单据表", "2016-10-01", "XT16110310001", "客户300", "26.00", "admin"});
    q->setView(DocQuery::View::Hzb);
    listReport("xsthhzb.fr3", "xsthhzb", q->hzbQuery(), {"顾客退货汇总表", "商品A", "4.00", "26.00", "104.00"});
    q->setView(DocQuery::View::Mxb);
    listReport("xsthmxb.fr3", "xsthmxb", q->mxbQuery(), {"顾客退货明细表", "XT16110310001", "商品A", "4.00", "26.00"});
}

QTEST_MAIN(TestXsth)
#include "tst_xsth.moc"
