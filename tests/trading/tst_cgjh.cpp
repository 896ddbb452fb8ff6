// The purchase receipt window on the document window frame: numbering at activation and
// after a save, the default date, barcode entry (prices, auxiliary units, unknown codes),
// the number check between operators, the date change, the amounts, the save with its
// questions, log and discount balancing in one transaction, audit on save, and the close
// question.

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/posting/audit.h"
#include "core/posting/auditguards.h"
#include "core/session/session.h"
#include "docframe/docentry.h"
#include "masterdata/masterdata.h"
#include "masterdata/spxxgl_add.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/cgjh.h"
#include "trading/cgjhentry.h"
#include "trading/partypanel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;

namespace {

// Expected text of the message for a scanned code that matches no goods. Tests compare it with
// msg::shownTexts() after each scan that must fail.
const QString kUnknown = QStringLiteral("没有找到与该条码匹配的商品，请检查！");

// Writes one session parameter into SysPara, chosen by its column name. A name not in the chain is
// ignored without notice, so a mistyped column leaves the parameter at the value init() gave it.
void setPara(const char *column, const QString &v)
{
    const QString c = QString::fromLatin1(column);
    // The flags are yes/no columns, the others text or numbers; the session reads them as text.
    if (c == QLatin1String("cs_djrq"))
        SysPara.cs_djrq = v;
    else if (c == QLatin1String("cs_cgje"))
        SysPara.cs_cgje = v;
    else if (c == QLatin1String("cs_xsjgts"))
        SysPara.cs_xsjgts = v;
    else if (c == QLatin1String("cs_shdj"))
        SysPara.cs_shdj = v;
    else if (c == QLatin1String("cs_fzdw"))
        SysPara.cs_fzdw = v;
    else if (c == QLatin1String("cs_activatets"))
        SysPara.cs_activatets = v;
}

// Counts the entry lines in jxc_jhsp under a document number. With an operator given, only lines
// whose a_name is that operator count, which lets tests tell one operator's unsaved lines from
// another's under the same number.
int lines(const QString &number, const QString &op = QString())
{
    if (op.isEmpty())
        return value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {number}).toInt();
    return value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=? and a_name=?"), {number, op}).toInt();
}

} // namespace

class TestCgjh : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Each test starts from a fresh session and module registry, with the parameters reset to: no
    // audit on save, today's date for each document, paid amount following the due amount, no
    // auxiliary units. Goods A costs 3.5 with barcode 6901 and goods B costs 2 with barcode 6902,
    // both at stock 0.
    void init()
    {
        stockfixture::freshSession();
        modules::reset();
        // The value "0" marks an opening from the main window. The date test expects activation to
        // clear it and expects the date to fall back to today when it is set again.
        menuOpen = QStringLiteral("0");
        setPara("cs_shdj", QStringLiteral("False"));
        setPara("cs_djrq", QStringLiteral("0"));
        setPara("cs_cgje", QStringLiteral("0"));
        setPara("cs_fzdw", QStringLiteral("False"));
        setPara("cs_activatets", QStringLiteral("1"));
        stockfixture::goods(QStringLiteral("A"), 0, 3.5);
        stockfixture::goods(QStringLiteral("B"), 0, 2);
        db::runSql(QStringLiteral("update jxc_goods set g_sptm='6901' where g_sn='A'"));
        db::runSql(QStringLiteral("update jxc_goods set g_sptm='6902' where g_sn='B'"));
        // A new window is built for every test and deleted in cleanup(), so nothing set by its
        // show events carries over to the next test.
        w = new TF_Cgjh;
        w->resize(1000, 700);
    }
    void cleanup()
    {
        delete w;
        w = nullptr;
        // Several tests switch the operator, so the default operator is restored here for the next
        // test.
        curAdmin = QStringLiteral("admin");
        msg::clearShown();
    }

    void numberAtActivationAndAfterSave();
    void dateFollowsThePreviousDocument();
    void scanningAddsOneLinePerScan();
    void auxiliaryUnitBarcode();
    void unknownAndEmptyCodes();
    void secondOperatorGetsTheNextNumber();
    void dateChangeMovesOnlyOwnLines();
    void paidFollowsDue();
    void deleteLine();
    void columnsFollowParametersAndPriceRight();
    void supplierChoice();
    void saveRefusalsQuestionsAndLog();
    void settlementBalancing_data();
    void settlementBalancing();
    void saveIsOneTransaction();
    void auditOnSave();
    void auditOnSaveMeetsTheStocktakingBarrier();
    void closeQuestion();
    void newGoodsHandBack();
    void newGoodsThroughTheGoodsEntry();

private:
    void open()
    {
        // Showing the window runs its activation: the document number, the default supplier and
        // the settlement index are set there. A failing QVERIFY inside this helper returns only
        // from the helper, not from the calling test.
        w->show();
        QVERIFY(w->isVisible());
    }
    void reopenFromMainWindow()
    {
        // Hiding first and setting menuOpen back to "0" makes the next show count as a fresh
        // opening from the main window, not a return within the same opening.
        w->hide();
        menuOpen = QStringLiteral("0");
        w->show();
    }
    void scan(const QString &code)
    {
        // Puts the code into the barcode field and calls the field's key handler directly, which
        // processes the code as a scan would.
        w->tSptm()->setText(code);
        w->tSptmKeyDown();
    }
    TF_Cgjh *w = nullptr;
};

void TestCgjh::numberAtActivationAndAfterSave()
{
    open();
    // The number is CJ, then the document date as yymmdd, then a sequence: 2016-11-03 gives
    // CJ161103 plus 10001. After the save the sequence steps to 10002.
    QCOMPARE(w->jsn()->text(), QStringLiteral("CJ16110310001"));
    QCOMPARE(w->tghs()->text(), QStringLiteral("普通供货商"));
    QCOMPARE(curGhsSn, QStringLiteral("100001"));
    QCOMPARE(w->comJsfs()->currentIndex(), 1);
    // Activating again without saving gives the same number and the same lines.
    scan(QStringLiteral("6901"));
    w->hide();
    w->show();
    QCOMPARE(w->jsn()->text(), QStringLiteral("CJ16110310001"));
    QCOMPARE(w->entryLineCount(), 1);
    w->btnOKClick();
    // With cs_shdj off, the saved header keeps j_status 0, that is, not yet audited.
    QCOMPARE(value(QStringLiteral("select j_status from jxc_jhd where gl_djh='CJ16110310001'")), QStringLiteral("0"));
    QCOMPARE(w->jsn()->text(), QStringLiteral("CJ16110310002"));
    QCOMPARE(w->entryLineCount(), 0);
    // After the save the window holds no lines, so the save button stays enabled and the modify
    // button is hidden.
    QVERIFY(w->btnOK()->isEnabled());
    QVERIFY(!w->btnModi()->isVisibleTo(w));
}

void TestCgjh::dateFollowsThePreviousDocument()
{
    setPara("cs_djrq", QStringLiteral("1"));
    open();
    // The first opening uses today, which is 2016-11-03 in these tests.
    QCOMPARE(w->dateCg()->date(), QDate(2016, 11, 3));
    QVERIFY(menuOpen.isEmpty());
    w->dateCg()->setDate(QDate(2016, 10, 31));
    // Changing the date renumbers at once: 2016-10-31 gives CJ161031 followed by the first
    // sequence, 10001.
    QCOMPARE(w->jsn()->text(), QStringLiteral("CJ16103110001"));
    scan(QStringLiteral("6901"));
    w->btnOKClick();
    QCOMPARE(row(QStringLiteral("select gl_djh,j_jhrq from jxc_jhd")), QStringLiteral("CJ16103110001/2016-10-31"));
    // The next document of this opening keeps the date.
    QCOMPARE(w->dateCg()->date(), QDate(2016, 10, 31));
    QCOMPARE(w->jsn()->text(), QStringLiteral("CJ16103110002"));
    // Opened again from the main window: today.
    reopenFromMainWindow();
    // A fresh opening from the main window drops the kept date and returns to today's first
    // number.
    QCOMPARE(w->dateCg()->date(), QDate(2016, 11, 3));
    QCOMPARE(w->jsn()->text(), QStringLiteral("CJ16110310001"));

    // Without the parameter every document starts today.
    setPara("cs_djrq", QStringLiteral("0"));
    // The parameter is switched off in the middle of an opening, so this checks that the date is
    // chosen again after each save.
    w->dateCg()->setDate(QDate(2016, 10, 30));
    scan(QStringLiteral("6901"));
    w->btnOKClick();
    QCOMPARE(w->dateCg()->date(), QDate(2016, 11, 3));
}

void TestCgjh::scanningAddsOneLinePerScan()
{
    open();
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6901"));
    // Two scans of the same barcode give two lines of quantity 1; they are never merged into one
    // line of quantity 2.
    QCOMPARE(w->entryLineCount(), 2);
    QVERIFY(w->tSptm()->text().isEmpty());
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh='CJ16110310001' and g_sn='A' and "
                                  "jh_sl=1 and jh_dj=3.5 and jh_zje=3.5 and jh_zsl=1 and g_zhxs=1 and "
                                  "dw_name='个' and g_sptm='6901' and a_name='admin'")),
             QStringLiteral("2"));
    QVERIFY(w->btnModi()->isVisibleTo(w));
    // The due amount is 2 × 3.5 = 7.0.
    QCOMPARE(w->tyfje()->value(), 7.0);
    // The goods number scans too; the purchase-price parameter picks the column.
    db::runSql(QStringLiteral("update jxc_goods set g_scjj=4.25, g_jj=5 where g_sn='B'"));
    // Value "1" takes g_scjj (4.25) and value "2" takes g_jj (5), so the two B lines sum to 9.25.
    // The parameter goes back to "0" because init() does not reset cs_cgdj and later tests would
    // inherit it.
    SysPara.cs_cgdj = QStringLiteral("1");
    scan(QStringLiteral("B"));
    SysPara.cs_cgdj = QStringLiteral("2");
    scan(QStringLiteral("6902"));
    SysPara.cs_cgdj = QStringLiteral("0");
    QCOMPARE(value(QStringLiteral("select sum(jh_dj) from jxc_jhsp where g_sn='B'")), QStringLiteral("9.25"));
}

void TestCgjh::auxiliaryUnitBarcode()
{
    // A box unit of goods B with barcode BOX12, conversion factor 12 and purchase price 24.
    db::insertRow(QStringLiteral("jxc_goodsdw"), {{"g_sn", "B"}, {"dw_name", QStringLiteral("箱")}, {"g_sptm", "BOX12"},
                                                 {"g_zhxs", 12}, {"g_pjjj", 24}, {"g_scjj", 0}, {"g_jj", 0}});
    open();
    // Without auxiliary units the unit's barcode is unknown.
    scan(QStringLiteral("BOX12"));
    QCOMPARE(msg::shownTexts(), QStringList{kUnknown});
    setPara("cs_fzdw", QStringLiteral("True"));
    scan(QStringLiteral("BOX12"));
    // One box is entered: quantity 1 at 24, amount 24, and a base quantity of 1 × 12 = 12, with
    // the unit's barcode stored on the line.
    QCOMPARE(row(QStringLiteral("select g_sn,dw_name,jh_sl,jh_dj,jh_zje,g_zhxs,jh_zsl,g_sptm from jxc_jhsp")),
             QStringLiteral("B/箱/1/24/24/12/12/BOX12"));
}

void TestCgjh::unknownAndEmptyCodes()
{
    open();
    scan(QStringLiteral("nosuch"));
    QCOMPARE(msg::shownTexts(), QStringList{kUnknown});
    QCOMPARE(msg::shown().constFirst().caption, msg::captionInfo);
    // The unknown code stays in the field, so the operator can correct it rather than type it
    // again.
    QCOMPARE(w->tSptm()->text(), QStringLiteral("nosuch"));
    // Goods without a barcode and the discount goods are no match for an empty or their code.
    db::runSql(QStringLiteral("update jxc_goods set g_sptm='' where g_sn='A'"));
    // Goods A now has an empty barcode, so a blank scan must not match it. "00000000" is the
    // discount goods' own number.
    scan(QStringLiteral("   "));
    scan(QStringLiteral("00000000"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp")), QStringLiteral("0"));
    // Nothing cleared the message list, so this count includes the message from the first unknown
    // code.
    QCOMPARE(msg::shownTexts().size(), 2);
}

void TestCgjh::secondOperatorGetsTheNextNumber()
{
    open();
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6902"));
    w->hide();
    curAdmin = QStringLiteral("B");
    w->show();
    // Nothing saved yet: the same number, none of A's lines shown.
    QCOMPARE(w->jsn()->text(), QStringLiteral("CJ16110310001"));
    QCOMPARE(w->entryLineCount(), 0);
    scan(QStringLiteral("6902"));
    // The first line B writes moves B to the next number, because 10001 already holds admin's
    // unsaved lines.
    QCOMPARE(w->jsn()->text(), QStringLiteral("CJ16110310002"));
    QCOMPARE(w->entryLineCount(), 1);
    QCOMPARE(lines(QStringLiteral("CJ16110310001"), QStringLiteral("admin")), 2);
    QCOMPARE(lines(QStringLiteral("CJ16110310001")), 2);
    QCOMPARE(lines(QStringLiteral("CJ16110310002"), QStringLiteral("B")), 1);
    // B's next lines stay under B's number.
    scan(QStringLiteral("6901"));
    QCOMPARE(lines(QStringLiteral("CJ16110310002"), QStringLiteral("B")), 2);

    // Any writer of entry lines gets the same check (picker, line dialog, import).
    curAdmin = QStringLiteral("C");
    // Operator C asks for 10001 while admin holds it and B holds 10002, so the entry writer hands
    // back 10003 and writes the line under that number.
    const docframe::DocWindowKind &k = docframe::docWindowKind(QStringLiteral("CJ"));
    QCOMPARE(docframe::entry::writeLines(k, QStringLiteral("CJ16110310001"), QDate(2016, 11, 3),
                                        [](const QString &n) { stockfixture::purchaseLine(n, QStringLiteral("A"), 1, 1); }),
             QStringLiteral("CJ16110310003"));
}

void TestCgjh::dateChangeMovesOnlyOwnLines()
{
    // Another operator's unsaved lines under the same number stay where they are.
    stockfixture::purchaseLine(QStringLiteral("CJ16110310001"), QStringLiteral("A"), 1, 1);
    db::runSql(QStringLiteral("update jxc_jhsp set a_name='B'"));
    open();
    // The line written beforehand belongs to operator B, so admin's first scan cannot use 10001.
    scan(QStringLiteral("6901"));   // CJ16110310001 is B's: admin's line goes under ...002
    QCOMPARE(w->jsn()->text(), QStringLiteral("CJ16110310002"));
    w->dateCg()->setDate(QDate(2016, 11, 1));
    // Moving to 2016-11-01 renumbers to that day's first number and moves only admin's line; B's
    // line stays under the old number.
    QCOMPARE(w->jsn()->text(), QStringLiteral("CJ16110110001"));
    QCOMPARE(lines(QStringLiteral("CJ16110110001"), QStringLiteral("admin")), 1);
    QCOMPARE(lines(QStringLiteral("CJ16110310001"), QStringLiteral("B")), 1);
    QCOMPARE(w->entryLineCount(), 1);
    // Back to the first date: the next free number of that date that no one else holds.
    w->dateCg()->setDate(QDate(2016, 11, 3));
    // Back on 2016-11-03, 10001 is still held by B, so admin gets 10002 again.
    QCOMPARE(w->jsn()->text(), QStringLiteral("CJ16110310002"));
    QCOMPARE(lines(QStringLiteral("CJ16110310002"), QStringLiteral("admin")), 1);
    QCOMPARE(lines(QStringLiteral("CJ16110310001")), 1);
}

void TestCgjh::paidFollowsDue()
{
    open();
    scan(QStringLiteral("6901"));
    // With cs_cgje at "0" from init(), a typed paid amount is overwritten by the next line: 3.5 +
    // 2 = 5.5.
    w->tsfje()->setValue(1);
    scan(QStringLiteral("6902"));
    QCOMPARE(w->tyfje()->value(), 5.5);
    QCOMPARE(w->tsfje()->value(), 5.5);
    // With the parameter off a typed amount stays.
    setPara("cs_cgje", QStringLiteral("1"));
    w->tsfje()->setValue(1);
    scan(QStringLiteral("6902"));
    // With cs_cgje at "1" the due amount still grows, 5.5 + 2 = 7.5, while the typed paid amount
    // of 1 is kept.
    QCOMPARE(w->tyfje()->value(), 7.5);
    QCOMPARE(w->tsfje()->value(), 1.0);
    // The amount due counts every operator's lines of the number, never the discount goods.
    db::insertRow(QStringLiteral("jxc_jhsp"), {{"gl_djh", w->jsn()->text()}, {"g_sn", "00000000"}, {"jh_zje", -3},
                                              {"a_name", "admin"}});
    // The discount line of -3 is left out, so the due amount stays 7.5. A number with no lines
    // gives an empty string, not "0".
    QCOMPARE(cgjh::dueText(w->jsn()->text()), QStringLiteral("7.5"));
    QCOMPARE(cgjh::dueText(QStringLiteral("CJ16110399999")), QString());
}

void TestCgjh::deleteLine()
{
    open();
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6902"));
    // Row 0 is A, the first line scanned, so the first confirmed delete leaves only B.
    w->cxGrid()->setCurrentRow(0);
    msg::queueAnswer(msg::Answer::No);
    w->btnDelClick();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("您确定要删除当前选中的商品吗！")});
    QCOMPARE(w->entryLineCount(), 2);
    // No answer is queued for this delete or the next one; the test expects both to go through.
    w->btnDelClick();
    QCOMPARE(row(QStringLiteral("select g_sn from jxc_jhsp")), QStringLiteral("B"));
    // Only B's line of 2 remains, and the due amount follows it.
    QCOMPARE(w->tyfje()->value(), 2.0);
    w->btnDelClick();
    QCOMPARE(w->entryLineCount(), 0);
    // With no lines left, the delete, modify and print buttons all hide.
    QVERIFY(!w->btnDel()->isVisibleTo(w) && !w->btnModi()->isVisibleTo(w) && !w->btnPrin()->isVisibleTo(w));
}

void TestCgjh::columnsFollowParametersAndPriceRight()
{
    // These three settings together hide the colour, batch, price and amount columns and both
    // amount fields. They are read at activation, which is why the test hides and shows the window
    // before checking the other settings.
    SysPara.cs_ys = QStringLiteral("False");
    SysPara.cs_possk = QStringLiteral("0");
    showCostPrice = false;
    open();
    const auto shown = [this](const char *f) { return w->cxGrid()->column(QString::fromLatin1(f))->isVisible(); };
    QVERIFY(!shown("color_name") && !shown("t_ph") && !shown("jh_dj") && !shown("jh_zje"));
    QVERIFY(shown("jh_sl") && shown("g_name"));
    QVERIFY(!w->tyfje()->isVisibleTo(w) && !w->tsfje()->isVisibleTo(w));
    w->hide();
    SysPara.cs_ys = QStringLiteral("");
    SysPara.cs_possk = QStringLiteral("True");
    showCostPrice = true;
    w->show();
    QVERIFY(shown("color_name") && shown("t_ph") && shown("jh_dj") && shown("jh_zje"));
    QVERIFY(w->tyfje()->isVisibleTo(w) && w->tsfje()->isVisibleTo(w));
    // Amounts display with the currency sign and thousands separators, with the minus sign placed
    // before the currency sign for negatives.
    QCOMPARE(w->cxGrid()->column(QStringLiteral("jh_zje"))->displayFormat(), QStringLiteral("￥,0.00;-￥,0.00"));
}

void TestCgjh::supplierChoice()
{
    stockfixture::supplier(QStringLiteral("100002"));
    // The telephone is set so that a search on "555" finds supplier 100002 by telephone alone.
    // Supplier 100003 is disabled, so it must never be listed.
    db::runSql(QStringLiteral("update jxc_ghsxx set ghs_tele='020-555' where ghs_sn='100002'"));
    stockfixture::supplier(QStringLiteral("100003"));
    db::runSql(QStringLiteral("update jxc_ghsxx set ghs_forbid=1 where ghs_sn='100003'"));
    open();
    QVERIFY(!w->ghsPanel()->isVisible());
    // Typing in the supplier field opens the chooser filtered on name, code, telephone ...
    w->tghs()->clear();
    QTest::keyClicks(w->tghs(), QStringLiteral("555"));
    QVERIFY(w->ghsPanel()->isVisible());
    // Only 100002 matches: the default supplier does not match the text, and disabled suppliers
    // are left out.
    QCOMPARE(w->ghsPanel()->grid()->rowCount(), 1);
    // ... without disabled suppliers; F5 takes the current row.
    QTest::keyClick(w, Qt::Key_F5);
    QVERIFY(!w->ghsPanel()->isVisible());
    QCOMPARE(w->tghs()->text(), QStringLiteral("供货商100002"));
    QCOMPARE(curGhsSn, QStringLiteral("100002"));
    // The button opens the whole list on the chosen supplier, not the search typed before.
    w->btnSeleGhsClick();
    QCOMPARE(w->ghsPanel()->tkey()->text(), QString());
    QCOMPARE(w->ghsPanel()->grid()->rowCount(), 2);
    QCOMPARE(w->ghsPanel()->query()->rows().text(w->ghsPanel()->grid()->currentRow(), QStringLiteral("ghs_sn")),
             QStringLiteral("100002"));
    // Escape closes only the chooser; the window stays open and keeps the chosen supplier.
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!w->ghsPanel()->isVisible());
    QVERIFY(w->isVisible());
    QCOMPARE(curGhsSn, QStringLiteral("100002"));
}

void TestCgjh::saveRefusalsQuestionsAndLog()
{
    open();
    w->btnOKClick();
    // A document without lines is refused before any question is asked.
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("单据中没有业务发生，不能保存！")});
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6902"));
    // A supplier name of only spaces counts as empty and the save is refused.
    w->tghs()->setText(QStringLiteral("  "));
    msg::clearShown();
    w->btnOKClick();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("请选择供货商！")});

    // A typed name that was never chosen: the stored supplier is the one chosen last.
    w->tghs()->setText(QStringLiteral("随便写的"));
    msg::clearShown();
    msg::queueAnswer(msg::Answer::No);
    w->btnOKClick();
    // With cs_shdj off, the question warns that the document will be saved unaudited. Answering No
    // leaves jxc_jhd untouched.
    const QString pendingQuestion = QStringLiteral(
        "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的采购单，可以在“待审核采\r\n\r\n购单”面板中，进行修改及审核操作！");
    QCOMPARE(msg::shown().constFirst().caption, msg::captionQuestion);
    QCOMPARE(msg::shownTexts(), QStringList{pendingQuestion});
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhd")), QStringLiteral("0"));

    w->tnote()->setText(QStringLiteral("  到货两箱  "));
    // No answer is queued, and the test expects this save to go through.
    w->btnOKClick();
    // The header keeps supplier 100001, the one last chosen, although another name was typed. The
    // note is stored trimmed, the due and paid amounts are both 5.5, the status is 0 and the
    // settlement index is 1.
    QCOMPARE(row(QStringLiteral("select gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,a_name,j_status,j_checker,"
                                "j_yhje,j_th,j_jsfs from jxc_jhd")),
             QStringLiteral("CJ16110310001/100001//2016-11-03/5.5/5.5//到货两箱/admin/0//0/0/1"));
    QCOMPARE(msg::shownTexts().constLast(), pendingQuestion);
    // The log entry names the number and counts the two goods lines.
    QCOMPARE(value(QStringLiteral("select log_note from jxc_log order by id desc LIMIT 1")),
             QStringLiteral("增加未审核进货单CJ16110310001，共2种商品"));

    // With audit on save, the save asks a different question, which announces that the document
    // will be audited.
    setPara("cs_shdj", QStringLiteral("True"));
    scan(QStringLiteral("6901"));
    msg::clearShown();
    msg::queueAnswer(msg::Answer::No);
    w->btnOKClick();
    QCOMPARE(msg::shownTexts(),
             QStringList{QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“采购入库查询”中取消审核！")});
}

void TestCgjh::settlementBalancing_data()
{
    // Each row gives the settlement index, the cs_xsjgts value, the expected header as
    // due/paid/settlement index, and the line amounts in id order.
    QTest::addColumn<int>("jsfs");
    QTest::addColumn<QString>("xsjgts");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("lineAmounts");
    // Two lines of 50 give a due amount of 100 against a paid amount of 90. At index 0 the gap of
    // 10 is balanced either by a discount line of -10 with the due amount kept at 100, or by
    // spreading it over the lines (45 each) and lowering the due amount to 90. At index 1 nothing
    // is balanced.
    QTest::newRow("index 0, discount line") << 0 << "1" << "100/90/0" << "50/50/-10";
    QTest::newRow("index 0, spread over the lines") << 0 << "0" << "90/90/0" << "45/45";
    QTest::newRow("index 1, remainder payable") << 1 << "1" << "100/90/1" << "50/50";
}

void TestCgjh::settlementBalancing()
{
    QFETCH(int, jsfs);
    QFETCH(QString, xsjgts);
    QFETCH(QString, header);
    QFETCH(QString, lineAmounts);
    setPara("cs_xsjgts", xsjgts);
    // With g_pjjj set to 50, each scanned line costs 50.
    db::runSql(QStringLiteral("update jxc_goods set g_pjjj=50"));
    open();
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6902"));
    // The parameter is switched only after both scans, so the paid amount typed next is not
    // replaced by the due amount.
    setPara("cs_cgje", QStringLiteral("1"));
    w->tsfje()->setValue(90);
    w->comJsfs()->setCurrentIndex(jsfs);
    w->btnOKClick();
    QCOMPARE(row(QStringLiteral("select j_yfje,j_sfje,j_jsfs from jxc_jhd")), header);
    const RowSet r = db::readRows(QStringLiteral("select jh_zje from jxc_jhsp order by id"));
    QStringList amounts;
    for (int i = 0; i < r.rowCount(); ++i)
        amounts << r.text(i, 0);
    QCOMPARE(amounts.join(QLatin1Char('/')), lineAmounts);
}

void TestCgjh::saveIsOneTransaction()
{
    // The due amount is 3.5 and the paid amount 3, so the save must insert a discount line of
    // -0.5. The injected failure on INSERT into jxc_jhsp hits that step.
    setPara("cs_xsjgts", QStringLiteral("1"));
    open();
    scan(QStringLiteral("6901"));
    setPara("cs_cgje", QStringLiteral("1"));
    w->tsfje()->setValue(3);
    w->comJsfs()->setCurrentIndex(0);
    QVERIFY(testenv::injectFailure(QStringLiteral("jxc_jhsp"), QStringLiteral("INSERT")));
    // The exception leaves btnOKClick, and everything the save wrote in its transaction is rolled
    // back: no header and no log entry.
    QVERIFY_THROWS_EXCEPTION(std::exception, w->btnOKClick());
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhd")), QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_log where log_note like '增加未审核%'")), QStringLiteral("0"));
    // The scanned line is still there with its amount unchanged at 3.5, so no balancing change
    // survived the rollback.
    QCOMPARE(row(QStringLiteral("select gl_djh,jh_zje from jxc_jhsp")), QStringLiteral("CJ16110310001/3.5"));
    // The save button stays disabled until the next activation.
    QVERIFY(!w->btnOK()->isEnabled());
}

void TestCgjh::auditOnSave()
{
    setPara("cs_shdj", QStringLiteral("True"));
    // The audit on save needs no audit right.
    db::runSql(QStringLiteral("update jxc_role set cggl='10000000' where r_sn='100001'"));
    open();
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6901"));
    w->btnOKClick();
    QCOMPARE(row(QStringLiteral("select j_status,j_checker,j_chkrq from jxc_jhd")), QStringLiteral("1/admin/2016-11-03"));
    // Two scans of A raise its stock from 0 to 2.
    QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A'")), QStringLiteral("2"));
    const RowSet log = db::readRows(QStringLiteral("select log_note from jxc_log order by id"));
    // Only the audit entry is logged, with no separate entry for the unaudited save. It counts two
    // goods lines for the two scans of the same goods.
    QCOMPARE(log.rowCount(), 1);
    QCOMPARE(log.text(0, 0), QStringLiteral("进货单CJ16110310001通过审核，共2种商品"));
    QCOMPARE(w->jsn()->text(), QStringLiteral("CJ16110310002"));
}

void TestCgjh::auditOnSaveMeetsTheStocktakingBarrier()
{
    setPara("cs_shdj", QStringLiteral("True"));
    // An open stocktaking (pd_status 0) dated 2016-11-05, later than the receipt's date, is what
    // blocks the audit.
    db::insertRow(QStringLiteral("jxc_kcpd"), {{"gl_djh", "PD16110510001"}, {"pd_rq", "2016-11-05"}, {"pd_status", 0},
                                              {"a_name", "admin"}});
    open();
    scan(QStringLiteral("6901"));
    w->btnOKClick();
    // The receipt is still saved, but it stays unaudited and A's stock stays 0.
    QCOMPARE(value(QStringLiteral("select j_status from jxc_jhd")), QStringLiteral("0"));
    // The message shown must be exactly the one checkPdBeforeAudit returns for this number and
    // date, and that text is not "ok".
    const QString barrier = checkPdBeforeAudit(QStringLiteral("CJ16110310001"), QStringLiteral("2016-11-03"));
    QVERIFY(barrier != QLatin1String("ok"));
    QCOMPARE(msg::shownTexts().constLast(), barrier);
    QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A'")), QStringLiteral("0"));
}

void TestCgjh::closeQuestion()
{
    open();
    scan(QStringLiteral("6901"));
    // Another operator's line under the same number is not this operator's to drop.
    stockfixture::purchaseLine(QStringLiteral("CJ16110310001"), QStringLiteral("B"), 1, 1);
    db::runSql(QStringLiteral("update jxc_jhsp set a_name='other' where g_sn='B'"));
    msg::queueAnswer(msg::Answer::Cancel);
    // Escape asks the Yes/No/Cancel close question. Cancel keeps the window open and keeps both
    // lines.
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QCOMPARE(msg::shown().constLast().kind, msg::Kind::YesNoCancel);
    QCOMPARE(msg::shownTexts().constLast(), QStringLiteral("当前单据还未保存，是否保存？"));
    QCOMPARE(lines(QStringLiteral("CJ16110310001")), 2);
    msg::queueAnswer(msg::Answer::No);
    w->btnCancelClick();
    QVERIFY(!w->isVisible());
    // No drops only this operator's lines; the other operator's line under the same number stays
    // and no header is written.
    QCOMPARE(lines(QStringLiteral("CJ16110310001"), QStringLiteral("admin")), 0);
    QCOMPARE(lines(QStringLiteral("CJ16110310001"), QStringLiteral("other")), 1);
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhd")), QStringLiteral("0"));

    // Yes saves (with its own question) and closes.
    w->show();
    scan(QStringLiteral("6902"));
    msg::clearShown();
    // Two answers are queued: the first for the close question and the second for the save
    // question that Yes leads to. That makes two messages in all.
    msg::queueAnswer(msg::Answer::Yes);
    msg::queueAnswer(msg::Answer::Yes);
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QCOMPARE(msg::shownTexts().size(), 2);
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhd where j_status=0")), QStringLiteral("1"));
    // Without lines the window closes without a question.
    w->show();
    msg::clearShown();
    w->btnCancelClick();
    QVERIFY(!w->isVisible());
    QVERIFY(msg::shownTexts().isEmpty());
}

namespace {
// Stand-ins for the goods entry and the line dialog: they record the hand-over strings.
struct HandOver {
    // The hand-over strings in the order the dialogs were opened.
    QStringList seen;
};
HandOver handOver;

class FakeGoodsEntry : public QDialog
{
public:
    using QDialog::QDialog;
    int exec() override
    {
        // Records newGoodsSn as it stood when the dialog opened, then sets it to G100 as a saved
        // goods entry would.
        handOver.seen << QStringLiteral("goods:") + newGoodsSn;
        newGoodsSn = QStringLiteral("G100");
        return Accepted;
    }
};
class FakeLineDialog : public QDialog
{
public:
    using QDialog::QDialog;
    int exec() override
    {
        // Records the mode and the goods number handed over, then writes a line of goods A
        // (quantity 2, price 3) through the global receipt window's entry writer.
        handOver.seen << QStringLiteral("line:") + seleMode + QLatin1Char('/') + curGoodsSn;
        // The dialog writes its line through the window, under the checked number.
        F_Cgjh->writeEntryLines([](const QString &n) { stockfixture::purchaseLine(n, QStringLiteral("A"), 2, 3); });
        return Accepted;
    }
};
} // namespace

void TestCgjh::newGoodsHandBack()
{
    // Both dialogs are registered under the module names the window opens, so F9 reaches these
    // classes.
    modules::registerWindow(QStringLiteral("TF_Spxxgl_Add"), [](QWidget *o) { return new FakeGoodsEntry(o); });
    modules::registerWindow(QStringLiteral("TF_Cgjh_Sele"), [](QWidget *o) { return new FakeLineDialog(o); });
    handOver.seen.clear();
    open();
    QTest::keyClick(w, Qt::Key_F9);
    // The goods entry opens first with the hand-over value "cgjh". The line dialog then opens in
    // mode cgjh_new with the new goods number the entry set.
    QCOMPARE(handOver.seen, (QStringList{QStringLiteral("goods:cgjh"), QStringLiteral("line:cgjh_new/G100")}));
    // The window clears all three hand-over globals once the dialogs return.
    QVERIFY(newGoodsSn.isEmpty() && seleMode.isEmpty() && curGoodsSn.isEmpty());
    QCOMPARE(w->entryLineCount(), 1);
    // The dialog's line is 2 × 3 = 6.
    QCOMPARE(w->tyfje()->value(), 6.0);
    QVERIFY(w->btnDel()->isVisibleTo(w));
}

void TestCgjh::newGoodsThroughTheGoodsEntry()
{
    // The real goods entry is registered; only the line dialog is replaced.
    masterdata::registerWindows();
    modules::registerWindow(QStringLiteral("TF_Cgjh_Sele"), [](QWidget *o) { return new FakeLineDialog(o); });
    handOver.seen.clear();
    SysPara.cs_spbh = QStringLiteral("1");
    open();
    // The callback runs once the goods entry is shown modally, which happens when btnAddNewClick
    // is called below.
    testenv::inModal<TF_Spxxgl_Add>([](TF_Spxxgl_Add *g) {
        g->btnClassClick();
        g->classPick();
        g->gName()->setText(QStringLiteral("螺丝刀"));
        g->btnOKClick();
        QVERIFY(!g->isVisible());   // it closes after one save when a purchase window opened it
    });
    w->btnAddNewClick();
    // The new goods number is read back by name, because the goods entry assigns it.
    const QString sn = value(QStringLiteral("select g_sn from jxc_goods where g_name='螺丝刀'"));
    QVERIFY(!sn.isEmpty());
    QCOMPARE(handOver.seen, QStringList{QStringLiteral("line:cgjh_new/") + sn});
    QVERIFY(newGoodsSn.isEmpty() && seleMode.isEmpty() && curGoodsSn.isEmpty());

    // Cancelled: no goods, no line dialog.
    handOver.seen.clear();
    // The goods entry is rejected, so no goods is saved, no line dialog opens and newGoodsSn stays
    // empty.
    testenv::inModal<TF_Spxxgl_Add>([](TF_Spxxgl_Add *g) { g->reject(); });
    w->btnAddNewClick();
    QVERIFY(handOver.seen.isEmpty());
    QVERIFY(newGoodsSn.isEmpty());
}

// QTEST_MAIN provides main(). The moc include is needed because a Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(TestCgjh)
#include "tst_cgjh.moc"
