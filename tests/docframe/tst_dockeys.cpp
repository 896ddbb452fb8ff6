// The document windows' list pages: a party chooser open over the pending or query page
// takes F5 and Esc (neither the entry page's save nor the window's close), F2 searches
// the list page shown, the stocktaking closes with Esc from any page while F5 saves only
// from its entry page; each kind's pending page has its own note and right-click menu.
// The entry page is reached whole by the keyboard: Tab walks the party, the date, the
// lines, the note, the amounts and the buttons, and leaves the line grid (so do Ctrl+Tab
// and Shift+Ctrl+Tab, which keep the page), as it leaves the list pages' grids.

#include "core/database/listquery.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "docframe/docquery.h"
#include "docframe/docwindow.h"
#include "docframe/partylist.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "production/production.h"
#include "shell/modules.h"
#include "stock/stock.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/trading.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

// Each test function opens one document window by its class name, drives it with key clicks or
// menu triggers, and checks visibility, focus, list row counts and the recorded messages. The
// window lives in w for one test function or data row and is deleted in cleanup.
class TestDocKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Every test function starts from a fresh session. The module registry is emptied and refilled
    // by the trading, production and stock registrations so that open can find each TF_ class
    // name. The fixtures then add one document, dated 2016-11-03 with a line of goods A, for each
    // of the kinds CJ, CT, XS, XT, PD, SC and LY.
    void init()
    {
        stockfixture::freshSession();
        modules::reset();
        trading::registerWindows();
        production::registerWindows();
        stock::registerWindows();
        stockfixture::saleDefaults();
        SysPara.cs_cgje = QStringLiteral("0");
        stockfixture::goods(QStringLiteral("A"), 100, 2);
        stockfixture::supplier(QStringLiteral("200"));
        stockfixture::customer(QStringLiteral("300"));
        // The document numbers are the prefix, the two-digit year, month and day, and a five-digit
        // sequence. CJ16110310001 is the first CJ of 2016-11-03, which is the shape the searches
        // and selections below rely on.
        stockfixture::purchase(QStringLiteral("CJ16110310001"), QStringLiteral("200"), QStringLiteral("2016-11-03"), 6, 6);
        stockfixture::purchaseLine(QStringLiteral("CJ16110310001"), QStringLiteral("A"), 3, 2);
        stockfixture::purchaseReturn(QStringLiteral("CT16110310001"), QStringLiteral("200"), QStringLiteral("2016-11-03"), 2, 2);
        stockfixture::purchaseReturnLine(QStringLiteral("CT16110310001"), QStringLiteral("A"), 1, 2);
        stockfixture::sale(QStringLiteral("XS16110310001"), QStringLiteral("300"), QStringLiteral("2016-11-03"), 5, 5);
        stockfixture::saleLine(QStringLiteral("XS16110310001"), QStringLiteral("A"), 1, 5, 2);
        stockfixture::customerReturn(QStringLiteral("XT16110310001"), QStringLiteral("300"), QStringLiteral("2016-11-03"), 5, 5);
        stockfixture::customerReturnLine(QStringLiteral("XT16110310001"), QStringLiteral("A"), 1, 5, 2);
        stockfixture::stocktaking(QStringLiteral("PD16110310001"), QStringLiteral("2016-11-03"));
        stockfixture::stocktakingLine(QStringLiteral("PD16110310001"), QStringLiteral("A"), 99, 100);
        stockfixture::department(QStringLiteral("01"));
        stockfixture::productionDoc(QStringLiteral("SC16110310001"), QStringLiteral("01"), QStringLiteral("2016-11-03"));
        stockfixture::productionLine(QStringLiteral("SC16110310001"), QStringLiteral("A"), 1, 2);
        stockfixture::departmentDoc(QStringLiteral("LY16110310001"), QStringLiteral("01"), QStringLiteral("2016-11-03"));
        stockfixture::departmentLine(QStringLiteral("LY16110310001"), QStringLiteral("A"), 1, 2);
    }
    // Runs after every data row. The window and the recorded message texts are dropped so that the
    // next row's shownTexts comparison starts from an empty list.
    void cleanup()
    {
        // w is a QPointer, so it reads null if the window was already destroyed, and deleting null
        // does nothing.
        delete w;
        w = nullptr;
        msg::clearShown();
    }

    void listChoosersTakeF5AndEsc_data();
    void listChoosersTakeF5AndEsc();
    void f2OnThePendingPage_data();
    void f2OnThePendingPage();
    void stocktakingKeysOnTheListPages();
    void pendingNoteAndMenu_data();
    void pendingNoteAndMenu();
    void menuAuditOfTheDepartmentKinds_data();
    void menuAuditOfTheDepartmentKinds();
    void entryPageByKeyboard_data();
    void entryPageByKeyboard();

private:
    // Builds the window with no parent through the module registry, sizes it and shows it. The
    // later key clicks and isVisible checks need a shown, laid-out window.
    void open(const char *className)
    {
        w = qobject_cast<DocWindow *>(modules::window(QString::fromLatin1(className), nullptr));
        QVERIFY(w);
        w->resize(1100, 720);
        w->show();
        QVERIFY(w->isVisible());
    }
    // A guarded pointer: it clears itself when the window is destroyed, so cleanup never deletes a
    // dangling window.
    QPointer<DocWindow> w;
};

// The page column indexes cxPage: 1 is the pending list and 2 is the query list. partyName is the
// name as it appears in the chooser grid and, after F5, in the page's name field.
void TestDocKeys::listChoosersTakeF5AndEsc_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("partyName");
    // The purchase windows gave these keys to the entry page; the sale windows did not.
    QTest::newRow("receipt pending") << "TF_Cgjh" << 1 << "供货商200";
    QTest::newRow("receipt query") << "TF_Cgjh" << 2 << "供货商200";
    QTest::newRow("return pending") << "TF_Cgth" << 1 << "供货商200";
    QTest::newRow("return query") << "TF_Cgth" << 2 << "供货商200";
    QTest::newRow("sale pending") << "TF_Spxs" << 1 << "客户300";
    QTest::newRow("customer return pending") << "TF_Xsth" << 1 << "客户300";
}

// The test opens the chooser and presses Esc, expecting the panel to hide while the window stays
// shown. It then reopens the chooser, makes the matching party row current, and presses F5,
// expecting the panel to hide and the name to be copied.
void TestDocKeys::listChoosersTakeF5AndEsc()
{
    QFETCH(QString, window);
    QFETCH(int, page);
    QFETCH(QString, partyName);
    open(window.toLatin1().constData());
    w->cxPage()->setCurrentIndex(page);
    QToolButton *chooserButton = nullptr;
    PartyListPanel *panel = nullptr;
    QLineEdit *party = nullptr;
    // The pending page and the query page expose their chooser button, panel and name field under
    // different accessor names, so the three pointers are filled from whichever page is under
    // test.
    if (page == 1) {
        DocPending *p = w->findChild<DocPending *>();
        chooserButton = p->btnSearchGhs();
        panel = p->partyPanel();
        party = p->tPartyName();
    } else {
        DocQuery *q = w->findChild<DocQuery *>();
        chooserButton = q->btnPartySele();
        panel = q->partyPanel();
        party = q->tPartyName();
    }

    chooserButton->click();
    QVERIFY(panel->isVisible());
    // The key goes to the window, not to the panel, so the window itself must hand Esc to the open
    // chooser instead of closing.
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
    QVERIFY(w->isVisible());

    chooserButton->click();
    QVERIFY(panel->isVisible());
    DataGrid *g = panel->grid();
    // The name sits in one column or the other depending on the kind, so both are compared. If
    // several rows matched, the last one would stay current.
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->text(r, QStringLiteral("ghs_name")) == partyName || g->text(r, QStringLiteral("kh_name")) == partyName)
            g->setCurrentRow(r);
    // F5 is also sent to the window, so the test shows it reaches the chooser rather than the
    // entry page's save.
    QTest::keyClick(w, Qt::Key_F5);
    QVERIFY(!panel->isVisible());
    QCOMPARE(party->text(), partyName);
    QVERIFY(w->isVisible());
    // Nothing was saved or asked: the entry page has no lines to speak of.
    QCOMPARE(msg::shownTexts(), QStringList());
}

void TestDocKeys::f2OnThePendingPage_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("number");
    QTest::newRow("receipt") << "TF_Cgjh" << "CJ16110310001";
    QTest::newRow("purchase return") << "TF_Cgth" << "CT16110310001";
    QTest::newRow("sale") << "TF_Spxs" << "XS16110310001";
    QTest::newRow("stocktaking") << "TF_Kcpd" << "PD16110310001";
}

// The fixture leaves exactly one document on the kind's pending page. F2 with a key that matches
// nothing must empty the list, and F2 with the number's sequence must bring the row back. This
// shows that each F2 reruns the list query with the current key.
void TestDocKeys::f2OnThePendingPage()
{
    QFETCH(QString, window);
    QFETCH(QString, number);
    open(window.toLatin1().constData());
    w->cxPage()->setCurrentIndex(1);
    DocPending *p = w->findChild<DocPending *>();
    QCOMPARE(p->listQuery()->rows().rowCount(), 1);
    p->tchkKey()->setText(QStringLiteral("NOSUCH"));
    QTest::keyClick(w, Qt::Key_F2);
    QCOMPARE(p->listQuery()->rows().rowCount(), 0);
    // For example, "CJ16110310001".right(5) gives "10001".
    p->tchkKey()->setText(number.right(5));
    QTest::keyClick(w, Qt::Key_F2);
    QCOMPARE(p->listQuery()->rows().rowCount(), 1);
    QCOMPARE(msg::shownTexts(), QStringList());
}

// F5 is pressed on both list pages and must show no message and keep the window. Esc is then
// pressed on the pending page and must hide the whole window.
void TestDocKeys::stocktakingKeysOnTheListPages()
{
    open("TF_Kcpd");
    for (int page : {1, 2}) {
        w->cxPage()->setCurrentIndex(page);
        // F5 saves from the entry page only: here it neither saves nor refuses.
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(msg::shownTexts(), QStringList());
        QVERIFY(w->isVisible());
    }
    w->cxPage()->setCurrentIndex(1);
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
}

// note is the text of the pending page's label named lNote, with QString() where the kind's page
// has no such label. menu is the pending list's action texts in order, mnemonic markers included.
void TestDocKeys::pendingNoteAndMenu_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QStringList>("menu");
    const QString purchaseNote = QStringLiteral("说明：“待审核”的采购单只有变成“已审核”状态后，才能使库存量、账务等信息发生变化。"
                                                "“已审核”状态的单据不允许再修改，“待审核”的允许修改。");
    // The same verbs carry different mnemonic letters in the two lists, so comparing whole texts
    // pins the letters as well as the order.
    const QStringList full{"单据审核(&W)", "查看单据(&X)", "删除单据(&Y)", "导出Excel表(&E)", "打印(&Z)"};
    const QStringList viewAndAudit{"查看单据(&Y)", "审核单据(&Z)"};
    QTest::newRow("receipt") << "TF_Cgjh" << purchaseNote << full;
    QTest::newRow("purchase return") << "TF_Cgth" << purchaseNote << viewAndAudit;
    QTest::newRow("sale") << "TF_Spxs"
                          << QStringLiteral("说明：“待审核”的销售单不会使库存减少，不影响帐务，且允许修改。"
                                            "“已审核”的单据会影响帐务，且不允许修改。")
                          << full;
    QTest::newRow("customer return") << "TF_Xsth" << QString() << viewAndAudit;
    QTest::newRow("production receipt") << "TF_Scrk" << QString() << viewAndAudit;
    QTest::newRow("rework") << "TF_Sctk" << QString() << viewAndAudit;
    QTest::newRow("department issue") << "TF_Bmly" << QString() << QStringList{"查看单据(&Y)", "单据审核(&Z)"};
    QTest::newRow("department return") << "TF_Bmth" << QString() << QStringList{"查看单据(&Y)", "单据审核(&Z)"};
    QTest::newRow("stocktaking") << "TF_Kcpd" << QString()
                                 << QStringList{"查看单据(&X)", "删除单据(&Y)", "审核单据(&Z)"};
}

void TestDocKeys::pendingNoteAndMenu()
{
    QFETCH(QString, window);
    QFETCH(QString, note);
    QFETCH(QStringList, menu);
    open(window.toLatin1().constData());
    DocPending *p = w->findChild<DocPending *>();
    auto *label = p->findChild<QLabel *>(QStringLiteral("lNote"));
    // A missing label compares as an empty QString. A present label with empty text would match
    // those rows too.
    QCOMPARE(label ? label->text() : QString(), note);
    QStringList entries;
    // The menu's actions are read in insertion order, which is the order compared against the data
    // row.
    for (const QAction *a : p->listMenu()->actions())
        entries << a->text();
    QCOMPARE(entries, menu);
}

void TestDocKeys::menuAuditOfTheDepartmentKinds_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("number");
    QTest::newRow("production receipt") << "TF_Scrk" << "SC16110310001";
    QTest::newRow("department issue") << "TF_Bmly" << "LY16110310001";
}

// The pending page starts with the fixture's document selected. The &Z action is found by its
// suffix rather than by its position. The queued No lets the confirmation be shown without
// auditing, so the list keeps its one row.
void TestDocKeys::menuAuditOfTheDepartmentKinds()
{
    QFETCH(QString, window);
    QFETCH(QString, number);
    open(window.toLatin1().constData());
    w->cxPage()->setCurrentIndex(1);
    DocPending *p = w->findChild<DocPending *>();
    QCOMPARE(p->selectedNumber(), number);
    // &Z audits the selected document (answered No here: it stays pending), never prints.
    const QList<QAction *> actions = p->listMenu()->actions();
    const auto z = std::find_if(actions.cbegin(), actions.cend(), [](QAction *a) { return a->text().endsWith("(&Z)"); });
    QVERIFY(z != actions.cend());
    // The answer is queued before the trigger so that the confirmation the trigger raises finds it
    // waiting.
    msg::queueAnswer(msg::Answer::No);
    (*z)->trigger();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("您确定要审核当前选中的单据吗！")});
    QCOMPARE(p->listQuery()->rows().rowCount(), 1);
}

// Each expected list is one space-separated string split into stop names. The tab-bar name and the
// two-stop barcode group are spliced in with arg only for the kinds that show them.
void TestDocKeys::entryPageByKeyboard_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("fields");
    // What Tab stops at from the line grid ("lines"), in order, until it comes round to
    // the grid again (the line buttons stay hidden while there are no lines).
    const QString tabs = QStringLiteral("qt_tabwidget_tabbar");
    // The barcode group is expected only for the receipt, the sale, the production receipt and the
    // department issue.
    const QString barcode = QStringLiteral("tSptm btnPanelClose");
    QTest::newRow("receipt") << "TF_Cgjh"
                             << QStringLiteral("lines tnote tsfje comJsfs btnAddOld btnAddNew btnInOut btnOK btnCancel "
                                               "%1 %2 tghs btnSeleGhs dateCg").arg(tabs, barcode).split(' ');
    QTest::newRow("purchase return")
        << "TF_Cgth" << QStringLiteral("lines tnote tsfje btnAddOld btnOK btnCancel %1 tghs btnSeleGhs dateCg").arg(tabs).split(' ');
    QTest::newRow("sale") << "TF_Spxs"
                          << QStringLiteral("lines tnote tssje comJsfs btnAddOld btnAddNew btnInOut btnZpAdd btnOK "
                                            "btnCancel %1 %2 tkh btnSeleGhs dateCg").arg(tabs, barcode).split(' ');
    QTest::newRow("customer return")
        << "TF_Xsth" << QStringLiteral("lines tnote tssje btnAddOld btnOK btnCancel %1 tkh btnSeleGhs dateCg").arg(tabs).split(' ');
    QTest::newRow("production receipt")
        << "TF_Scrk" << QStringLiteral("lines tnote tsfje btnAddOld btnOK btnCancel %1 %2 comDept dateCg").arg(tabs, barcode).split(' ');
    QTest::newRow("rework") << "TF_Sctk"
                            << QStringLiteral("lines tnote tsfje btnAddOld btnOK btnCancel %1 comDept dateCg").arg(tabs).split(' ');
    QTest::newRow("department issue")
        << "TF_Bmly"
        << QStringLiteral("lines tnote tsfje btnAddOld btnTlly btnOK btnCancel %1 %2 comDept dateCg").arg(tabs, barcode).split(' ');
    QTest::newRow("department return")
        << "TF_Bmth" << QStringLiteral("lines tnote tsfje btnAddOld btnOK btnCancel %1 comDept dateCg").arg(tabs).split(' ');
    QTest::newRow("stocktaking") << "TF_Kcpd"
                                 << QStringLiteral("lines tnote btnAddOld btnImport btnOK btnCancel %1 dateCg").arg(tabs).split(' ');
}

void TestDocKeys::entryPageByKeyboard()
{
    QFETCH(QString, window);
    QFETCH(QStringList, fields);
    // The amounts are there to be typed.
    showCostPrice = true;
    showSalePrice = true;
    open(window.toLatin1().constData());
    w->activateWindow();
    // Tab traversal and QApplication::focusWidget follow the active window, so the walk waits
    // until this window is active.
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTableView *lines = w->cxGrid()->view();
    // The grid's view is named "lines", because the comparison needs a stable name for it. Every
    // other stop is named by its objectName.
    const auto name = [lines](QWidget *f) { return f == lines ? QStringLiteral("lines") : f->objectName(); };

    // The date takes a Tab for each of its parts before it lets the focus go.
    QStringList walked;
    lines->setFocus(Qt::TabFocusReason);
    // A name is added only when focus has moved, so consecutive stops on the same widget appear
    // once. The cap of 60 keys ends the walk if focus never comes back to the grid, and the
    // comparison then shows where it went.
    for (int keys = 0; keys < 60; ++keys) {
        if (walked.isEmpty() || walked.last() != name(QApplication::focusWidget()))
            walked << name(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The walk stops on returning to the grid without recording it again, so "lines" appears
        // once, at the head of the list.
        if (QApplication::focusWidget() == lines)
            break;
    }
    QCOMPARE(walked, fields);

    // Out of the grid, either way, by Tab and by Ctrl+Tab; the page stays.
    const struct {
        Qt::KeyboardModifiers modifiers;
        QWidget *lands;
    } leaves[] = {{Qt::NoModifier, w->tnote()},
                  {Qt::ShiftModifier, w->dateCg()},
                  {Qt::ControlModifier, w->tnote()},
                  {Qt::ControlModifier | Qt::ShiftModifier, w->dateCg()}};
    for (const auto &leave : leaves) {
        lines->setFocus(Qt::TabFocusReason);
        QTest::keyClick(lines, Qt::Key_Tab, leave.modifiers);
        QCOMPARE(name(QApplication::focusWidget()), name(leave.lands));
        // Index 0 is the entry page. Ctrl+Tab can switch a QTabWidget's pages, so this shows the
        // grid's key handling moved focus without turning the page.
        QCOMPARE(w->cxPage()->currentIndex(), 0);
    }

    // The list pages' grids let the keys go the same way, and keep their page.
    for (int page : {1, 2}) {
        w->cxPage()->setCurrentIndex(page);
        // The pending page is checked through its list grid and the query page through whichever
        // result grid it currently shows.
        DataGrid *g = page == 1 ? w->findChild<DocPending *>()->listGrid() : w->findChild<DocQuery *>()->currentGrid();
        // Only the forward keys are tried here. The check is only that focus left the view and the
        // page stayed, not where focus landed.
        for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            g->view()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(g->view(), Qt::Key_Tab, modifiers);
            QVERIFY(QApplication::focusWidget() != g->view());
            QCOMPARE(w->cxPage()->currentIndex(), page);
        }
    }
    // None of the pages, walks or key presses above may have raised a message.
    QCOMPARE(msg::shownTexts(), QStringList());
}

QTEST_MAIN(TestDocKeys)
#include "tst_dockeys.moc"
