// The sale line dialog as the operator meets it: the price the customer's type and quote
// propose, a unit's own level price, the discount rate between price and amount, the
// refusals of rate and quantity, an amount without price, the stock test of quantity ×
// factor, the two below-cost questions, the price right and the price-level picker, the
// history by customer, and the rows of the sale being entered and of a pending sale (priced
// by that sale's own customer).

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "masterdata/masterdata.h"
#include "masterdata/price.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/pickerinput.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/spxs.h"
#include "trading/spxs_add.h"
#include "trading/spxs_sele.h"
#include "trading/trading.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;
using pickerinput::type;
using pickerinput::pickUnit;
using pickerinput::customerOfType;

namespace {

const QString kBasketRow = QStringLiteral("select ts_dj,ts_sl,ts_zje,ts_dzl from jxc_tempspxf");
const QString kBelowBuying = QStringLiteral("打折后售价小于进价，继续销售吗?");
const QString kBelowCost = QStringLiteral("该商品销售价格低于其成本价格，是否继续销售?");

QString basketCount() { return value(QStringLiteral("select count(*) from jxc_tempspxf")); }

} // namespace

class TestSpxsSele : public QObject
{
    Q_OBJECT
private slots:
    // Runs once per process to set up the test database; every test then starts from init() below.
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Builds a fresh session and window registry before each test and resets the SysPara switches
    // the tests flip, so no test inherits another's settings or basket rows.
    void init()
    {
        stockfixture::freshSession();
        modules::reset();
        trading::registerWindows();
        masterdata::registerWindows();
        menuOpen = QStringLiteral("0");
        SysPara.cs_shdj = QStringLiteral("False");
        SysPara.cs_djrq = QStringLiteral("0");
        SysPara.cs_djzddy = QStringLiteral("False");
        SysPara.cs_fzdw = QStringLiteral("False");
        SysPara.cs_kc = QStringLiteral("True");
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_xgdj = QStringLiteral("True");
        SysPara.cs_possk = QStringLiteral("True");
        SysPara.cs_activate = QStringLiteral("False");
        showSalePrice = true;
        addMode = QStringLiteral("xs");
        // A: 20 in stock at cost 4; levels 10, 11, 11.5, 12. Z: no price, no cost.
        stockfixture::goods(QStringLiteral("A"), 20, 4);
        // Gives A four level prices so that each one can be recognised in a test: g_sj 10, g_sj1
        // 11, g_sj2 11.5 and g_sj3 12.
        db::runSql(QStringLiteral("update jxc_goods set g_sj=10,g_sj1=11,g_sj2=11.5,g_sj3=12 where g_sn='A'"));
        stockfixture::goods(QStringLiteral("Z"), 100, 0);
        // Only customers 100002 (type 1002) and 100003 (type 1003) are given a type; any other
        // customer number falls back to the base g_sj.
        customerOfType(QStringLiteral("100002"), QStringLiteral("1002"));
        customerOfType(QStringLiteral("100003"), QStringLiteral("1003"));
        // The default customer of the entry page; with type 1002 a new line of A proposes g_sj2,
        // which is 11.5.
        curKhSn = QStringLiteral("100002");
    }
    void cleanup()
    {
        // A dialog that a test left open is rejected first, so it cannot carry into the next test
        // through the module registry.
        if (F_Spxs_Sele)
            F_Spxs_Sele->reject();
        delete w;
        w = nullptr;
        // These globals pass the mode, goods and line to the dialog; clearing them and setting
        // curLineId to -1 keeps one test's line out of the next.
        seleMode.clear();
        curGoodsSn.clear();
        addMode.clear();
        linedialog::curLineId = -1;
        msg::clearShown();
    }

    void proposedPriceQuoteAndUnit();
    void rateBetweenPriceAndAmount();
    void newLineProposesOne();
    void refusalsAndNegativeQuantity();
    void amountWithoutPrice();
    void stockAgainstQuantityTimesFactor_data();
    void stockAgainstQuantityTimesFactor();
    void belowCostQuestions_data();
    void belowCostQuestions();
    void priceRightAndPriceLevelPicker();
    void historyByCustomer();
    void lineOfTheSaleBeingEntered();
    void pendingLinePricedByItsOwnCustomer();

private:
    // Sets the mode and goods globals before moduleWindow builds the dialog, then waits for it to
    // become active. The focus and hint checks depend on it being active.
    TF_Spxs_Sele *open(const QString &mode, const QString &goods)
    {
        seleMode = mode;
        curGoodsSn = goods;
        auto *d = testenv::moduleWindow<TF_Spxs_Sele>("TF_Spxs_Sele");
        d->show();
        d->activateWindow();
        // A failed wait only warns, so the test still runs and its own assertions report the
        // effect.
        if (!QTest::qWaitForWindowActive(d))
            qWarning("line dialog not active");
        return d;
    }
    // Keeps the sale window in w, which cleanup() deletes.
    TF_Spxs *saleWindow()
    {
        w = testenv::moduleWindow<TF_Spxs>("TF_Spxs");
        w->resize(1000, 700);
        w->show();
        return w;
    }
    TF_Spxs *w = nullptr;
};

void TestSpxsSele::proposedPriceQuoteAndUnit()
{
    TF_Spxs_Sele *d = open(QStringLiteral("spxs_add"), QStringLiteral("A"));
    QCOMPARE(d->windowTitle(), QStringLiteral("商品信息(商品销售)"));
    // For a new line the price customer is curKhSn itself.
    QCOMPARE(d->priceCustomer(), QStringLiteral("100002"));
    // Type 1002: g_sj2.
    QCOMPARE(d->tgsj()->value(), 11.5);
    QCOMPARE(d->tdzl()->value(), 1.0);
    // The amount is quantity × price × rate: 1 × 11.5 × 1.0 = 11.5.
    QCOMPARE(d->tzje()->value(), 11.5);
    QVERIFY(d->tsl()->hasFocus());
    QVERIFY(!d->lHint()->isVisible());
    // The hint label is visible only while the rate edit has focus; it hides again when focus
    // returns to the quantity.
    d->tdzl()->setFocus();
    QVERIFY(d->lHint()->isVisible());
    d->tsl()->setFocus();
    QVERIFY(!d->lHint()->isVisible());
    d->reject();

    // The customer's quote wins for a new line; an extra unit shows its own g_sj2.
    SysPara.cs_fzdw = QStringLiteral("True");
    // A quote of 11 for A and customer 100002. The box unit has factor 12, g_sj 100 and g_sj2 130.
    db::insertRow(QStringLiteral("jxc_khbj"), {{"g_sn", "A"}, {"kh_sn", "100002"}, {"kb_dj", 11}, {"kb_date", "2016-11-01"}});
    db::insertRow(QStringLiteral("jxc_goodsdw"), {{"g_sn", "A"}, {"dw_name", QStringLiteral("箱")}, {"g_sptm", "BOX12"},
                                                 {"g_zhxs", 12}, {"g_sj", 100}, {"g_sj2", 130}});
    d = open(QStringLiteral("spxs_add"), QStringLiteral("A"));
    // The quote of 11 overrides the type's level price of 11.5.
    QCOMPARE(d->tgsj()->value(), 11.0);
    // Two units: the base unit of A and the box added above.
    QCOMPARE(d->comDw()->count(), 2);
    pickUnit(d->comDw(), 1);
    // Type 1002 takes the box's own g_sj2 of 130, not its g_sj of 100; one box gives an amount of
    // 130.
    QCOMPARE(d->tgsj()->value(), 130.0);
    QCOMPARE(d->tzje()->value(), 130.0);
    // Back to the base unit: its level price, the quote is not applied again.
    pickUnit(d->comDw(), 0);
    QCOMPARE(d->tgsj()->value(), 11.5);
    pickUnit(d->comDw(), 1);
    type(d->tsl(), QStringLiteral("1"));
    d->btnOKClick();
    // One box stores ts_zsl = 1 × 12 = 12 base units. The cost is 12 × 4 = 48 for both ts_cbj and
    // ts_zcb, and t_zp is left empty.
    QCOMPARE(row(QStringLiteral("select ts_dj,ts_sl,ts_zje,g_zhxs,ts_zsl,dw_name,g_sptm,ts_cbj,ts_zcb,t_zp,a_name "
                                "from jxc_tempspxf")),
             QStringLiteral("130/1/130/12/12/箱/BOX12/48/48//admin"));
}

void TestSpxsSele::rateBetweenPriceAndAmount()
{
    // 100001 has no type set in init(), so the proposed price is the base g_sj of 10.
    curKhSn = QStringLiteral("100001");
    TF_Spxs_Sele *d = open(QStringLiteral("spxs_add"), QStringLiteral("A"));
    QCOMPARE(d->tgsj()->value(), 10.0);
    type(d->tdzl(), QStringLiteral("0.8"));
    type(d->tsl(), QStringLiteral("3"));
    // 3 × 10 × 0.8 = 24.
    QCOMPARE(d->tzje()->value(), 24.0);
    // Enter moved on to the amount: an amount typed gives the rate.
    QVERIFY(d->tzje()->hasFocus());
    type(d->tzje(), QStringLiteral("27"));
    // The rate is worked back from the amount: 27 / (3 × 10) = 0.9. The price stays 10.
    QCOMPARE(d->tdzl()->value(), 0.9);
    QCOMPARE(d->tgsj()->value(), 10.0);
    QCOMPARE(d->tzje()->value(), 27.0);
    // F5 confirms the line just like OK, and the dialog closes once the line is written.
    QTest::keyClick(d, Qt::Key_F5);
    QVERIFY(!d->isVisible());
    QCOMPARE(row(kBasketRow), QStringLiteral("10/3/27/0.9"));

    // With cs_zjews the amount is kept to 2 places.
    SysPara.cs_zjews = QStringLiteral("True");
    d = open(QStringLiteral("spxs_add"), QStringLiteral("A"));
    // A price of more places than the edit shows (a quote, a level price).
    d->tgsj()->setValue(3.333);
    type(d->tsl(), QStringLiteral("3"));
    // 3 × 3.333 = 9.999, which is rounded to 2 places and gives 10.
    QCOMPARE(d->tzje()->value(), 10.0);
}

void TestSpxsSele::newLineProposesOne()
{
    curKhSn = QStringLiteral("100001");
    TF_Spxs_Sele *d = open(QStringLiteral("spxs_add"), QStringLiteral("A"));
    type(d->tsl(), QStringLiteral("5"));
    QTest::keyClick(d, Qt::Key_F5);
    QVERIFY(!d->isVisible());
    // The next goods starts at 1, not at the 5 just confirmed for other goods.
    d = open(QStringLiteral("spxs_add"), QStringLiteral("A"));
    QCOMPARE(d->tsl()->value(), 1.0);
    QCOMPARE(d->tzje()->value(), 10.0);
}

void TestSpxsSele::refusalsAndNegativeQuantity()
{
    curKhSn = QStringLiteral("100001");
    TF_Spxs_Sele *d = open(QStringLiteral("spxs_add"), QStringLiteral("A"));
    type(d->tsl(), QStringLiteral("2"));
    type(d->tdzl(), QStringLiteral("0"));
    // A rate of 0 leaves the amount.
    QCOMPARE(d->tzje()->value(), 20.0);
    d->btnOKClick();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("打折率错误，重新输入！")});
    QCOMPARE(msg::shown().constFirst().caption, msg::captionInfo);
    QVERIFY(d->isVisible());
    // Both refusals leave the dialog open and the basket empty.
    QCOMPARE(basketCount(), QStringLiteral("0"));

    msg::clearShown();
    type(d->tdzl(), QStringLiteral("1"));
    type(d->tsl(), QStringLiteral("0"));
    d->btnOKClick();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("数量不能为0，重新输入！")});
    QVERIFY(d->isVisible());
    QCOMPARE(basketCount(), QStringLiteral("0"));

    // A negative quantity goes through.
    msg::clearShown();
    type(d->tsl(), QStringLiteral("-2"));
    QCOMPARE(d->tsl()->value(), -2.0);
    // -2 × 10 = -20. The stored cost follows the sign: -2 × 4 = -8.
    QCOMPARE(d->tzje()->value(), -20.0);
    d->btnOKClick();
    QVERIFY(msg::shownTexts().isEmpty());
    QCOMPARE(row(QStringLiteral("select ts_sl,ts_zje,ts_zsl,ts_zcb from jxc_tempspxf")), QStringLiteral("-2/-20/-2/-8"));
}

void TestSpxsSele::amountWithoutPrice()
{
    TF_Spxs_Sele *d = open(QStringLiteral("spxs_add"), QStringLiteral("Z"));
    // Z has neither a price nor a cost, so the proposed price is 0.
    QCOMPARE(d->tgsj()->value(), 0.0);
    type(d->tsl(), QStringLiteral("5"));
    type(d->tzje(), QStringLiteral("50"));
    // With a price of 0 the typed amount leaves the rate at 1.
    QCOMPARE(d->tdzl()->value(), 1.0);
    // A price of 0 is not above a cost of 0: both questions come first.
    msg::queueAnswer(msg::Answer::Yes);
    msg::queueAnswer(msg::Answer::Yes);
    d->btnOKClick();
    QCOMPARE(msg::shownTexts(), (QStringList{kBelowBuying, kBelowCost}));
    // The price stored is the amount divided by the quantity, 50 / 5 = 10, although the edit
    // showed 0.
    QCOMPARE(row(kBasketRow), QStringLiteral("10/5/50/1"));
}

void TestSpxsSele::stockAgainstQuantityTimesFactor_data()
{
    QTest::addColumn<QString>("kc");
    QTest::addColumn<int>("answer");   // -1 no question
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("written");
    // With cs_kc False there is no question, only a refusal. With True the operator is asked and
    // the answer decides whether the line is written.
    QTest::newRow("refused") << "False" << -1 << QStringLiteral("库存数量小于销售数量，不能出库！") << "0";
    QTest::newRow("declined") << "True" << 0 << QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?") << "0";
    QTest::newRow("accepted") << "True" << 1 << QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?") << "1";
}

void TestSpxsSele::stockAgainstQuantityTimesFactor()
{
    QFETCH(QString, kc);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(QString, written);
    SysPara.cs_fzdw = QStringLiteral("True");
    SysPara.cs_kc = kc;
    db::insertRow(QStringLiteral("jxc_goodsdw"), {{"g_sn", "A"}, {"dw_name", QStringLiteral("箱")}, {"g_sptm", "BOX12"},
                                                 {"g_zhxs", 12}, {"g_sj2", 130}});
    TF_Spxs_Sele *d = open(QStringLiteral("spxs_add"), QStringLiteral("A"));
    pickUnit(d->comDw(), 1);
    // One box (12) against 20 passes; two (24) exceed it.
    type(d->tsl(), QStringLiteral("2"));
    if (answer >= 0)
        msg::queueAnswer(answer ? msg::Answer::Yes : msg::Answer::No);
    d->btnOKClick();
    QCOMPARE(msg::shownTexts(), QStringList{message});
    QCOMPARE(basketCount(), written);
    // The dialog stays open exactly when nothing was written.
    QCOMPARE(d->isVisible(), written == QLatin1String("0"));
    if (d->isVisible()) {
        msg::clearShown();
        // In the cases that were refused or declined, one box (12 of 20) then goes through without
        // any question.
        type(d->tsl(), QStringLiteral("1"));
        d->btnOKClick();
        QVERIFY(msg::shownTexts().isEmpty());
    }
    // Every case ends with a box line whose unit cost is 12 × 4 = 48.
    QCOMPARE(value(QStringLiteral("select max(ts_cbj) from jxc_tempspxf")), QStringLiteral("48"));
}

void TestSpxsSele::belowCostQuestions_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("written");
    // A No to the first question stops there, and the second question is never asked.
    QTest::newRow("no") << QList<int>{0} << QStringList{kBelowBuying} << "0";
    QTest::newRow("yes, no") << QList<int>{1, 0} << QStringList{kBelowBuying, kBelowCost} << "0";
    QTest::newRow("yes, yes") << QList<int>{1, 1} << QStringList{kBelowBuying, kBelowCost} << "1";
}

void TestSpxsSele::belowCostQuestions()
{
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QString, written);
    // Sets A's g_pjjj to 8, so that a typed price of 8 is not above it and both questions come up.
    db::runSql(QStringLiteral("update jxc_goods set g_pjjj=8 where g_sn='A'"));
    TF_Spxs_Sele *d = open(QStringLiteral("spxs_add"), QStringLiteral("A"));
    type(d->tgsj(), QStringLiteral("8"));
    for (int a : answers)
        msg::queueAnswer(a ? msg::Answer::Yes : msg::Answer::No);
    d->btnOKClick();
    QCOMPARE(msg::shownTexts(), asked);
    // The first message, the buying-price question, carries the question caption.
    QCOMPARE(msg::shown().constFirst().caption, msg::captionQuestion);
    QCOMPARE(basketCount(), written);
    QCOMPARE(d->isVisible(), written == QLatin1String("0"));
    // Above cost nothing is asked.
    if (d->isVisible()) {
        msg::clearShown();
        // 8.01 is above the cost of 8, so the line is written without a question.
        type(d->tgsj(), QStringLiteral("8.01"));
        d->btnOKClick();
        QVERIFY(msg::shownTexts().isEmpty());
        QCOMPARE(basketCount(), QStringLiteral("1"));
    }
}

void TestSpxsSele::priceRightAndPriceLevelPicker()
{
    // The price-level picker writes its level into the price; the amount follows.
    TF_Spxs_Sele *d = open(QStringLiteral("spxs_add"), QStringLiteral("A"));
    type(d->tsl(), QStringLiteral("2"));
    QVERIFY(d->btnSpsj()->isEnabled());
    // The handler is set up before btnSpsj is clicked, and its checks run in the picker that the
    // click opens. retValue carries "spxs" to the picker, and level 3 is chosen.
    testenv::inModal<TF_Price>([](TF_Price *p) {
        QCOMPARE(retValue, QStringLiteral("spxs"));
        QCOMPARE(p->gsn()->text(), QStringLiteral("A"));
        p->choosePrice(3);
    });
    d->btnSpsj()->click();
    // retValue is empty again after the pick. Level 3 is g_sj3 = 12, so the amount is 2 × 12 = 24.
    QVERIFY(retValue.isEmpty());
    QCOMPARE(d->tgsj()->value(), 12.0);
    QCOMPARE(d->tzje()->value(), 24.0);
    d->reject();

    // Without cs_xgdj the proposed price cannot be changed.
    SysPara.cs_xgdj = QStringLiteral("False");
    d = open(QStringLiteral("spxs_add"), QStringLiteral("A"));
    // Only the price and its picker are locked; the rate can still change the amount.
    QVERIFY(!d->tgsj()->isEnabled());
    QVERIFY(!d->btnSpsj()->isEnabled());
    QVERIFY(d->tdzl()->isEnabled());
    d->reject();
    // Without the sale-price right neither price nor history prices show; the price stays.
    showSalePrice = false;
    d = open(QStringLiteral("spxs_add"), QStringLiteral("A"));
    // isVisibleTo shows that the price widgets are hidden within the dialog itself, not just left
    // unshown.
    QVERIFY(!d->tgsj()->isVisibleTo(d));
    QVERIFY(!d->btnSpsj()->isVisibleTo(d));
    QVERIFY(!d->historyGrid()->column(QStringLiteral("ls_dj"))->isVisible());
    QVERIFY(!d->historyGrid()->column(QStringLiteral("ls_zje"))->isVisible());
    type(d->tsl(), QStringLiteral("2"));
    d->btnOKClick();
    // The hidden price still applies: type 1002 gives 11.5, and 2 × 11.5 = 23.
    QCOMPARE(row(kBasketRow), QStringLiteral("11.5/2/23/1"));
}

void TestSpxsSele::historyByCustomer()
{
    // Two earlier sales of A: one to 100003 at 12, then a later one to 100002 at 11.5.
    stockfixture::sale(QStringLiteral("XS16110100001"), QStringLiteral("100003"), QStringLiteral("2016-11-01"), 0, 0);
    stockfixture::saleLine(QStringLiteral("XS16110100001"), QStringLiteral("A"), 1, 12, 4);
    stockfixture::sale(QStringLiteral("XS16110200001"), QStringLiteral("100002"), QStringLiteral("2016-11-02"), 0, 0);
    stockfixture::saleLine(QStringLiteral("XS16110200001"), QStringLiteral("A"), 2, 11.5, 4);
    TF_Spxs_Sele *d = open(QStringLiteral("spxs_add"), QStringLiteral("A"));
    QCOMPARE(d->historyGrid()->rowCount(), 2);
    // Without cs_activate both sales are listed, the later one first.
    QCOMPARE(d->historyGrid()->text(0, QStringLiteral("gl_djh")), QStringLiteral("XS16110200001"));
    QCOMPARE(d->historyGrid()->column(QStringLiteral("ls_xsrq"))->caption(), QStringLiteral("销售日期"));
    d->reject();
    SysPara.cs_activate = QStringLiteral("True");
    d = open(QStringLiteral("spxs_add"), QStringLiteral("A"));
    // With cs_activate on, only the sale of the current customer 100002 is left.
    QCOMPARE(d->historyGrid()->rowCount(), 1);
    QCOMPARE(d->historyGrid()->text(0, QStringLiteral("ls_xsrq")), QStringLiteral("2016-11-02"));
}

void TestSpxsSele::lineOfTheSaleBeingEntered()
{
    saleWindow();
    curKhSn = QStringLiteral("100002");
    // The line is put on the number of the sale being entered; refreshEntry reloads it into
    // cxGrid, and row 0 is selected for btnModiClick.
    stockfixture::saleLine(w->number(), QStringLiteral("A"), 2, 10, 4);
    w->refreshEntry();
    w->cxGrid()->setCurrentRow(0);
    testenv::inModal<TF_Spxs_Sele>([](TF_Spxs_Sele *d) {
        QCOMPARE(d->mode(), QStringLiteral("spxs"));
        QCOMPARE(d->tgsj()->value(), 10.0);
        QCOMPARE(d->tsl()->value(), 2.0);
        type(d->tdzl(), QStringLiteral("0.5"));
        // 2 × 10 × 0.5 = 10.
        QCOMPARE(d->tzje()->value(), 10.0);
        QTest::keyClick(d, Qt::Key_F5);
    });
    // The click opens the line dialog in the "spxs" mode, and the handler above runs inside it.
    w->btnModiClick();
    QCOMPARE(row(QStringLiteral("select count(*),max(ls_dj),max(ls_zje),max(ls_dzl),max(ls_zhje),max(ls_zcb) from jxc_lsxssp")),
             QStringLiteral("1/10/10/0.5/10/8"));
    QCOMPARE(w->tyfje()->value(), 10.0);
    // After the change the dialog's mode and goods globals are cleared.
    QVERIFY(seleMode.isEmpty() && curGoodsSn.isEmpty());
}

void TestSpxsSele::pendingLinePricedByItsOwnCustomer()
{
    // A pending sale of the type-1003 customer, while the entry page has customer 100002 and
    // the pending page hands over addMode "xs".
    SysPara.cs_activate = QStringLiteral("True");
    saleWindow();
    // Uses the pending page of the sale window if there is one; otherwise builds one on the
    // window's pending tab.
    DocPending *pending = spxs::pendingPage();
    if (!pending)
        pending = new DocPending(w->kind(), w->pendingPage());
    stockfixture::sale(QStringLiteral("XS16110100001"), QStringLiteral("100003"), QStringLiteral("2016-11-01"), 20, 0);
    stockfixture::saleLine(QStringLiteral("XS16110100001"), QStringLiteral("A"), 2, 10, 4);
    stockfixture::sale(QStringLiteral("XS16110200001"), QStringLiteral("100002"), QStringLiteral("2016-11-02"), 0, 0);
    stockfixture::saleLine(QStringLiteral("XS16110200001"), QStringLiteral("A"), 1, 11.5, 4);
    // With ls_status 1 on the 100002 sale, the first row of the pending list is the 100003 sale,
    // as the checks below expect.
    db::runSql(QStringLiteral("update jxc_lsxsd set ls_status=1 where gl_djh='XS16110200001'"));
    w->cxPage()->setCurrentIndex(1);
    pending->search();
    pending->listGrid()->setCurrentRow(0);
    pending->setLinesList();
    pending->linesGrid()->setCurrentRow(0);
    // These are set after the pending page has been prepared, as the entry page's own customer and
    // mode.
    curKhSn = QStringLiteral("100002");
    addMode = QStringLiteral("xs");
    TF_Spxs_Sele *d = open(QStringLiteral("spxs_modish"), QStringLiteral("A"));
    QCOMPARE(d->priceCustomer(), QStringLiteral("100003"));
    // The proposed price is the pending line's stored price of 10, not a level price.
    QCOMPARE(d->tgsj()->value(), 10.0);
    // The unit's price is the pending sale's customer's level, the history that customer's.
    pickUnit(d->comDw(), 0);
    // Type 1003 gives the unit the level price g_sj3 = 12.
    QCOMPARE(d->tgsj()->value(), 12.0);
    QCOMPARE(d->historyGrid()->rowCount(), 1);
    QCOMPARE(d->historyGrid()->text(0, QStringLiteral("gl_djh")), QStringLiteral("XS16110100001"));
    d->btnOKClick();
    // The pending sale's own line is rewritten at 12: 2 × 12 = 24 for both ls_zje and ls_zhje.
    QCOMPARE(row(QStringLiteral("select ls_dj,ls_sl,ls_zje,ls_zhje from jxc_lsxssp where gl_djh='XS16110100001'")),
             QStringLiteral("12/2/24/24"));
    // The entry page's customer is left alone.
    QCOMPARE(curKhSn, QStringLiteral("100002"));
}

// QTEST_MAIN creates the application object that the dialogs and widgets need and runs every
// private slot as a test.
QTEST_MAIN(TestSpxsSele)
#include "tst_spxs_sele.moc"
