// The purchase line dialog as the operator meets it: the recalculation between price,
// quantity and amount, the unit list and its prices, the quantity refusal, the quantity
// kept between uses, the history by supplier, and the rows each job writes (basket rows
// for the picker, receipt lines through the receipt window).

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/pickerinput.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/cgjh.h"
#include "trading/cgjh_sele.h"
#include "trading/trading.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;
using pickerinput::type;
using pickerinput::pickUnit;

namespace {

// Columns of a basket row in the order the tests expect them: the expected strings list these
// values joined by slashes, with an empty last field for a row without a note.
const QString kBasketRow = QStringLiteral("select ts_dj,ts_sl,ts_zje,g_zhxs,ts_zsl,dw_name,g_sptm,t_ph from jxc_tempspxf");

} // namespace

// Each test slot runs between init and cleanup, so it starts from a fresh session with goods A and
// B, the same flag values and no dialog, goods or basket row left over from the test before.
class TestCgjhSele : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // A test that needs another flag value, supplier or price changes it after this setup and
    // before it opens the dialog.
    void init()
    {
        stockfixture::freshSession();
        modules::reset();
        trading::registerWindows();
        SysPara.cs_cgdj = QStringLiteral("0");
        SysPara.cs_fzdw = QStringLiteral("False");
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_employ = QStringLiteral("True");
        SysPara.cs_possk = QStringLiteral("True");
        showCostPrice = true;
        addMode = QStringLiteral("cgjh");
        // The supplier the history grid filters by in historyBySupplierAndHiddenPrices, where only
        // the receipt from 100001 is listed.
        curGhsSn = QStringLiteral("100001");
        stockfixture::goods(QStringLiteral("A"), 5, 2);
        stockfixture::goods(QStringLiteral("B"), 0, 0);
        // Goods A opens with price 3.5, so quantity 1 gives an amount of 3.5, and its barcode 6901
        // reaches the basket row.
        db::runSql(QStringLiteral("update jxc_goods set g_jj=3.5,g_sptm='6901' where g_sn='A'"));
        // Goods B has no price, so its amount comes only from what is typed, as in
        // amountWithoutPrice.
        db::runSql(QStringLiteral("update jxc_goods set g_jj=0 where g_sn='B'"));
    }
    // Clears the global dialog state, so the next open() does not inherit the mode, the goods or
    // the basket row under edit.
    void cleanup()
    {
        // The check guards the tests that never open the dialog, or that already closed it.
        if (F_Cgjh_Sele)
            F_Cgjh_Sele->reject();
        delete F_Cgjh;
        seleMode.clear();
        curGoodsSn.clear();
        // A test sets this to a basket row's id to edit that row; -1 puts it back to the value
        // every test starts with.
        linedialog::curLineId = -1;
        msg::clearShown();
    }

    void recalculationChain();
    void amountWithoutPrice();
    void extraUnitFactorAndBarcode();
    void zeroQuantityRefused();
    void baseUnitReplacesOpeningPrice();
    void quantityKeptAndBasketRowEdited();
    void basketRowOfThePickersGrid();
    void historyBySupplierAndHiddenPrices();
    void receiptLines();

private:
    // Mode and goods are set before the window is created, because the dialog shows that goods'
    // name, unit and price as soon as it opens. The wait for activation matters because tests
    // check focus and send keys. A failure only warns, so the test's own checks report it.
    TF_Cgjh_Sele *open(const QString &mode, const QString &goods)
    {
        seleMode = mode;
        curGoodsSn = goods;
        auto *d = testenv::moduleWindow<TF_Cgjh_Sele>("TF_Cgjh_Sele");
        d->show();
        d->activateWindow();
        if (!QTest::qWaitForWindowActive(d))
            qWarning("line dialog not active");
        return d;
    }
};

// Traces the chain: typing "-4" gives quantity 4, and 4 × 3.5 = 14. Typing the amount 12 gives the
// price 12 / 4 = 3. F5 saves and closes the dialog. The basket row holds factor 1 and total
// quantity 4 × 1 = 4, and the note is trimmed, with its straight quote stored as ‘.
void TestCgjhSele::recalculationChain()
{
    TF_Cgjh_Sele *d = open(QStringLiteral("cgjh_add"), QStringLiteral("A"));
    QCOMPARE(d->windowTitle(), QStringLiteral("商品信息(采购进货)"));
    QCOMPARE(d->gname()->text(), QStringLiteral("商品A"));
    QCOMPARE(d->dwname()->text(), QStringLiteral("个"));
    QCOMPARE(d->tgpjjj()->value(), 3.5);
    QCOMPARE(d->tsl()->value(), 1.0);
    QCOMPARE(d->tzje()->value(), 3.5);
    QVERIFY(d->tsl()->hasFocus());
    // The minus sign does not reach the quantity.
    type(d->tsl(), QStringLiteral("-4"));
    QCOMPARE(d->tsl()->value(), 4.0);
    QCOMPARE(d->tzje()->value(), 14.0);
    // Enter moved on to the amount; an amount typed gives the price.
    QVERIFY(d->tzje()->hasFocus());
    type(d->tzje(), QStringLiteral("12"));
    QCOMPARE(d->tgpjjj()->value(), 3.0);
    QCOMPARE(d->tzje()->value(), 12.0);
    d->tnote()->setText(QStringLiteral(" a'b "));
    QTest::keyClick(d, Qt::Key_F5);
    QVERIFY(!d->isVisible());
    QCOMPARE(row(kBasketRow), QStringLiteral("3/4/12/1/4/个/6901/a‘b"));
    // The row is written under the logged-in operator of the fresh session.
    QCOMPARE(value(QStringLiteral("select a_name from jxc_tempspxf")), QStringLiteral("admin"));
}

// With a zero price, the typed amount divided by the quantity sets the price: 30 / 4 = 7.5.
void TestCgjhSele::amountWithoutPrice()
{
    TF_Cgjh_Sele *d = open(QStringLiteral("cgjh_add"), QStringLiteral("B"));
    QCOMPARE(d->tgpjjj()->value(), 0.0);
    type(d->tsl(), QStringLiteral("4"));
    type(d->tzje(), QStringLiteral("30"));
    d->btnOKClick();
    QCOMPARE(row(QStringLiteral("select ts_dj,ts_sl,ts_zje from jxc_tempspxf")), QStringLiteral("7.5/4/30"));
}

// A jxc_goodsdw row adds the unit 箱 with factor 12 and price 40. The unit list then holds the base
// unit at index 0 and 箱 at index 1.
void TestCgjhSele::extraUnitFactorAndBarcode()
{
    SysPara.cs_fzdw = QStringLiteral("True");
    db::insertRow(QStringLiteral("jxc_goodsdw"), {{"g_sn", "A"}, {"dw_name", QStringLiteral("箱")}, {"g_sptm", "BOX12"},
                                                 {"g_zhxs", 12}, {"g_pjjj", 40}, {"g_scjj", 0}, {"g_jj", 0}});
    TF_Cgjh_Sele *d = open(QStringLiteral("cgjh_add"), QStringLiteral("A"));
    QVERIFY(d->comDw()->isVisibleTo(d));
    QCOMPARE(d->comDw()->count(), 2);
    QCOMPARE(d->comDw()->currentIndex(), 0);
    pickUnit(d->comDw(), 1);
    QCOMPARE(d->tgpjjj()->value(), 40.0);
    type(d->tsl(), QStringLiteral("2"));
    // The price of 箱 times the quantity: 2 × 40 = 80.
    QCOMPARE(d->tzje()->value(), 80.0);
    // The price the unit put in leaves the next typed price its amount.
    type(d->tgpjjj(), QStringLiteral("41"));
    // The typed price 41 gives 2 × 41 = 82, so the price set by the unit does not block later
    // recalculation.
    QCOMPARE(d->tzje()->value(), 82.0);
    d->btnOKClick();
    // The total quantity is 2 × 12 = 24, and the barcode of 箱 replaces that of the goods.
    QCOMPARE(row(kBasketRow), QStringLiteral("41/2/82/12/24/箱/BOX12/"));
}

// Quantity 0 gives amount 0. OK then shows one message and keeps the dialog open, with no row
// written.
void TestCgjhSele::zeroQuantityRefused()
{
    TF_Cgjh_Sele *d = open(QStringLiteral("cgjh_add"), QStringLiteral("A"));
    type(d->tsl(), QStringLiteral("0"));
    QCOMPARE(d->tzje()->value(), 0.0);
    d->btnOKClick();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("数量不能为0！")});
    QCOMPARE(msg::shown().constFirst().caption, QStringLiteral("系统提示"));
    QVERIFY(d->isVisible());
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_tempspxf")), QStringLiteral("0"));
    // Esc leaves without writing.
    type(d->tsl(), QStringLiteral("2"));
    QTest::keyClick(d, Qt::Key_Escape);
    QVERIFY(!d->isVisible());
    // Esc closes the dialog and writes nothing, even with a valid quantity typed.
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_tempspxf")), QStringLiteral("0"));
}

// In cgjh_new the opening price is g_jj, here 6, so quantity 2 gives 12. Picking the base unit
// replaces the price with 2, so 2 × 2 = 4.
void TestCgjhSele::baseUnitReplacesOpeningPrice()
{
    db::runSql(QStringLiteral("update jxc_goods set g_jj=6 where g_sn='A'"));
    TF_Cgjh_Sele *d = open(QStringLiteral("cgjh_new"), QStringLiteral("A"));
    type(d->tsl(), QStringLiteral("2"));
    QCOMPARE(d->tgpjjj()->value(), 6.0);
    QCOMPARE(d->tzje()->value(), 12.0);
    // Choosing the base unit takes the average cost g_pjjj.
    pickUnit(d->comDw(), 0);
    QCOMPARE(d->tgpjjj()->value(), 2.0);
    QCOMPARE(d->tzje()->value(), 4.0);
    // The same unit again brings the same price; the price typed next still sets the amount.
    pickUnit(d->comDw(), 0);
    type(d->tgpjjj(), QStringLiteral("5"));
    // After the same unit is picked again, the typed price 5 still gives 2 × 5 = 10.
    QCOMPARE(d->tzje()->value(), 10.0);
}

void TestCgjhSele::basketRowOfThePickersGrid()
{
    // Two basket rows of one goods, the older one current in the picker's basket grid.
    for (int qty : {1, 2})
        db::insertRow(QStringLiteral("jxc_tempspxf"), {{"g_sn", "A"}, {"a_name", "admin"}, {"ts_dj", 3.5}, {"ts_sl", qty},
                                                      {"ts_zje", 3.5 * qty}, {"ts_dzl", 1}, {"dw_name", QStringLiteral("个")}});
    ListQuery *basket = TF_DataModule::instance()->query(QStringLiteral("Q_Tempspxf"));
    // Newest first: row 0 holds quantity 2 and row 1 holds quantity 1.
    basket->open(QStringLiteral("select * from jxc_tempspxf order by id desc"));
    QWidget picker;
    auto *grid = new DataGrid(&picker);
    grid->setDataSet(basket);
    grid->addColumn(QStringLiteral("ts_sl"), QStringLiteral("数量"));
    picker.show();
    // curLineId is -1 after cleanup, so in cgjh_modi the dialog takes the grid's current row: the
    // quantity 1 checked below.
    grid->setCurrentRow(1);

    TF_Cgjh_Sele *d = open(QStringLiteral("cgjh_modi"), QStringLiteral("A"));
    QCOMPARE(d->tsl()->value(), 1.0);
    type(d->tsl(), QStringLiteral("4"));
    d->btnOKClick();
    // The older row comes first by id and now reads 4 and 4 × 3.5 = 14.
    QCOMPARE(row(QStringLiteral("select ts_sl,ts_zje from jxc_tempspxf order by id")), QStringLiteral("4/14"));
    // The basket the picker shows is read again.
    QCOMPARE(basket->rows().text(1, QStringLiteral("ts_sl")), QStringLiteral("4"));
    // The basket query is shared through the data module, so it is closed before the next test.
    basket->close();
}

// After quantity 5 is saved for A, a new line for B opens with quantity 5 and amount 0, since B's
// price is 0.
void TestCgjhSele::quantityKeptAndBasketRowEdited()
{
    TF_Cgjh_Sele *d = open(QStringLiteral("cgjh_add"), QStringLiteral("A"));
    type(d->tsl(), QStringLiteral("5"));
    d->btnOKClick();
    // The next new line opens with the quantity of the one before.
    d = open(QStringLiteral("cgjh_add"), QStringLiteral("B"));
    QCOMPARE(d->tsl()->value(), 5.0);
    QCOMPARE(d->tzje()->value(), 0.0);
    d->reject();

    // Editing the basket row: its values shown, then written back to the same row.
    const qint64 id = value(QStringLiteral("select id from jxc_tempspxf")).toLongLong();
    db::runSql(QStringLiteral("update jxc_tempspxf set t_ph='x'"));
    // Points the edit at this row explicitly, rather than at a picker grid's current row.
    linedialog::curLineId = id;
    d = open(QStringLiteral("cgjh_modi"), QStringLiteral("A"));
    QCOMPARE(d->tgpjjj()->value(), 3.5);
    QCOMPARE(d->tsl()->value(), 5.0);
    // Price 3.5 × quantity 5 = 17.5. The note shows the row's t_ph value.
    QCOMPARE(d->tzje()->value(), 17.5);
    QCOMPARE(d->tnote()->text(), QStringLiteral("x"));
    type(d->tsl(), QStringLiteral("6"));
    d->btnOKClick();
    // One row is still there, updated to 6 × 3.5 = 21 with total quantity 6 × 1 = 6, so editing
    // replaced the row rather than adding one.
    QCOMPARE(row(QStringLiteral("select count(*),max(ts_sl),max(ts_zje),max(ts_zsl) from jxc_tempspxf")),
             QStringLiteral("1/6/21/6"));
}

// A has one purchase of quantity 2 from 100002 and one of quantity 4 from 100001. The history
// lists only the current supplier's purchases, and none for 100003.
void TestCgjhSele::historyBySupplierAndHiddenPrices()
{
    stockfixture::purchase(QStringLiteral("CJ16110100001"), QStringLiteral("100002"), QStringLiteral("2016-11-01"), 0, 0);
    stockfixture::purchaseLine(QStringLiteral("CJ16110100001"), QStringLiteral("A"), 2, 3);
    stockfixture::purchase(QStringLiteral("CJ16110200001"), QStringLiteral("100001"), QStringLiteral("2016-11-02"), 0, 0);
    stockfixture::purchaseLine(QStringLiteral("CJ16110200001"), QStringLiteral("A"), 4, 3);
    TF_Cgjh_Sele *d = open(QStringLiteral("cgjh_add"), QStringLiteral("A"));
    QCOMPARE(d->historySupplier(), QStringLiteral("100001"));
    QCOMPARE(d->historyGrid()->rowCount(), 1);
    QCOMPARE(d->historyGrid()->text(0, QStringLiteral("gl_djh")), QStringLiteral("CJ16110200001"));
    d->reject();
    // Another supplier without purchases of the goods: an empty history.
    curGhsSn = QStringLiteral("100003");
    d = open(QStringLiteral("cgjh_add"), QStringLiteral("A"));
    QCOMPARE(d->historyGrid()->rowCount(), 0);
    d->reject();

    SysPara.cs_employ = QStringLiteral("False");
    showCostPrice = false;
    SysPara.cs_possk = QStringLiteral("False");
    // With these three flags off, the history lists both purchases, and its footer sums 2 + 4 = 6.
    // Price, amount, note and unit list are hidden, and only the quantity stays visible.
    d = open(QStringLiteral("cgjh_add"), QStringLiteral("A"));
    QCOMPARE(d->historyGrid()->rowCount(), 2);
    QCOMPARE(d->historyGrid()->footerText(QStringLiteral("jh_sl")).toDouble(), 6.0);
    QVERIFY(!d->tgpjjj()->isVisibleTo(d));
    QVERIFY(!d->tzje()->isVisibleTo(d));
    QVERIFY(!d->historyGrid()->column(QStringLiteral("jh_dj"))->isVisible());
    QVERIFY(!d->tnote()->isVisibleTo(d));
    QVERIFY(!d->comDw()->isVisibleTo(d));
    QVERIFY(d->tsl()->isVisibleTo(d));
}

// Drives the dialog from the receipt window, for a new line and for edits of its lines.
void TestCgjhSele::receiptLines()
{
    auto *w = testenv::moduleWindow<TF_Cgjh>("TF_Cgjh");
    QVERIFY(w);
    w->show();
    const QString number = w->number();
    // A new goods' line goes under the receipt's number and shows in its grid.
    TF_Cgjh_Sele *d = open(QStringLiteral("cgjh_new"), QStringLiteral("A"));
    type(d->tsl(), QStringLiteral("2"));
    d->btnOKClick();
    QCOMPARE(w->entryLineCount(), 1);
    // The line is written under the receipt's own number: 2 × 3.5 = 7.
    QCOMPARE(row(QStringLiteral("select gl_djh,jh_dj,jh_sl,jh_zje,a_name from jxc_jhsp")), number + QStringLiteral("/3.5/2/7/admin"));

    // 修改 on the entry line: the dialog shows the line and writes it back.
    testenv::inModal<TF_Cgjh_Sele>([](TF_Cgjh_Sele *s) {
        QCOMPARE(s->mode(), QStringLiteral("cgjh"));
        QCOMPARE(s->tsl()->value(), 2.0);
        type(s->tsl(), QStringLiteral("3"));
        s->btnOKClick();
    });
    w->btnModiClick();
    // The window leaves the mode and goods globals empty after the dialog closes.
    QVERIFY(seleMode.isEmpty() && curGoodsSn.isEmpty());
    // The same line is rewritten: 3 × 3.5 = 10.5, total quantity 3.
    QCOMPARE(row(QStringLiteral("select count(*),max(jh_sl),max(jh_zje),max(jh_zsl) from jxc_jhsp")), QStringLiteral("1/3/10.5/3"));
    // The window's line query is read again after the edit.
    QCOMPARE(w->linesQuery()->rows().text(0, QStringLiteral("jh_sl")), QStringLiteral("3"));

    // 修改商品 on a pending receipt's line.
    stockfixture::supplier(QStringLiteral("100002"));
    stockfixture::purchase(QStringLiteral("CJ16110100001"), QStringLiteral("100002"), QStringLiteral("2016-11-01"), 7, 0);
    stockfixture::purchaseLine(QStringLiteral("CJ16110100001"), QStringLiteral("B"), 1, 7);
    // Switching to the pending page selects the only pending receipt.
    w->cxPage()->setCurrentIndex(1);
    DocPending *p = w->pending();
    QCOMPARE(p->selectedNumber(), QStringLiteral("CJ16110100001"));
    // On a pending line the mode is cgjh_modish. The history follows the receipt's supplier
    // 100002, not curGhsSn, and the price 7 comes from the line.
    testenv::inModal<TF_Cgjh_Sele>([](TF_Cgjh_Sele *s) {
        QCOMPARE(s->mode(), QStringLiteral("cgjh_modish"));
        QCOMPARE(s->historySupplier(), QStringLiteral("100002"));
        QCOMPARE(s->tgpjjj()->value(), 7.0);
        type(s->tsl(), QStringLiteral("2"));
        s->btnOKClick();
    });
    p->modifyGoodsClick();
    QCOMPARE(row(QStringLiteral("select jh_sl,jh_zje from jxc_jhsp where gl_djh='CJ16110100001'")), QStringLiteral("2/14"));
    // The new amount 2 × 7 = 14 is written to the line and also to the receipt's j_yfje.
    QCOMPARE(value(QStringLiteral("select j_yfje from jxc_jhd where gl_djh='CJ16110100001'")), QStringLiteral("14"));
}

QTEST_MAIN(TestCgjhSele)
#include "tst_cgjh_sele.moc"
