// The sale goods picker over the sale window: lists without goods out of stock unless
// selling beyond stock is allowed, the stock answer of a selection, the price of a direct
// add by the customer's level and quote, rounding of the amount, one goods through the
// sale line dialog, the copy into the sale being entered (rate, discounted amount, cost)
// or into a pending sale, and the close question.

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
#include "trading/spxs.h"
#include "trading/spxs_add.h"
#include "trading/spxs_sele.h"
#include "trading/trading.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;
using pickerinput::listed;
using pickerinput::selectRows;
using pickerinput::customerOfType;
using pickerinput::type;

namespace {

// The picker's refusal text differs from the sale window's scan refusal.
const QString kRefused = QStringLiteral("库存数量小于销售数量，不能销售！");
const QString kNegative = QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?");
const QString kClose = QStringLiteral("所选商品还未保存，是否保存？");

// The basket's rows in the order they were added, "g_sn:ts_dj:ts_zje".
QString basket()
{
    QStringList out;
    // Rows of the current operator in the order they were added. An empty basket gives "".
    const RowSet r = db::readRows(QStringLiteral("select g_sn,ts_dj,ts_zje from jxc_tempspxf where a_name='admin' order by id"));
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, 0) + QLatin1Char(':') + r.text(i, 1) + QLatin1Char(':') + r.text(i, 2);
    return out.join(QLatin1Char(','));
}

} // namespace

// Init builds the sale window and the picker through the registry and shows only the window;
// openPicker shows the picker.
class TestSpxsAdd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockfixture::freshSession();
        modules::reset();
        // Registered again after the reset so moduleWindow and the window's keys find the trading
        // windows.
        trading::registerWindows();
        menuOpen = QStringLiteral("0");
        SysPara.cs_shdj = QStringLiteral("False");
        SysPara.cs_djrq = QStringLiteral("0");
        SysPara.cs_xsje = QStringLiteral("0");
        SysPara.cs_fzdw = QStringLiteral("False");
        SysPara.cs_kc = QStringLiteral("False");
        // cs_xsdj "0": a direct add uses the customer's level price; directPrice covers the other
        // values.
        SysPara.cs_xsdj = QStringLiteral("0");
        SysPara.cs_hcj = QStringLiteral("False");
        SysPara.cs_tmzdsc = QStringLiteral("False");
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_xgdj = QStringLiteral("True");
        SysPara.cs_djzddy = QStringLiteral("False");
        showSalePrice = true;
        // Stocks 10, 0.5, 0 and 1; sold most: A, then B, C, D.
        stockfixture::goods(QStringLiteral("A"), 10, 4);
        stockfixture::goods(QStringLiteral("B"), 0.5, 2);
        stockfixture::goods(QStringLiteral("C"), 0, 1);
        stockfixture::goods(QStringLiteral("D"), 1, 1);
        // Every goods gets g_jy 0, class 1000, 10 at g_sj and 12 at g_sj3.
        db::runSql(QStringLiteral("update jxc_goods set g_jy=0,gc_sn='1000',g_sj=10,g_sj3=12"));
        db::runSql(QStringLiteral("update jxc_goods set g_xspl=5 where g_sn='A'"));
        db::runSql(QStringLiteral("update jxc_goods set g_xspl=3 where g_sn='B'"));
        db::runSql(QStringLiteral("update jxc_goods set g_xspl=2 where g_sn='C'"));
        customerOfType(QStringLiteral("100003"), QStringLiteral("1003"));
        // The sale window is shown before the picker is created.
        w = testenv::moduleWindow<TF_Spxs>("TF_Spxs");
        w->resize(1000, 700);
        w->show();
        p = testenv::moduleWindow<TF_Spxs_Add>("TF_Spxs_Add");
    }
    void cleanup()
    {
        // Rejects any sale line dialog still open, so it cannot block the next test.
        if (F_Spxs_Sele)
            F_Spxs_Sele->reject();
        // The picker is deleted before the window it works over.
        delete p;
        delete w;
        p = nullptr;
        w = nullptr;
        modules::reset();
        curAdmin = QStringLiteral("admin");
        // addMode is global and read by the picker, so it is cleared.
        addMode.clear();
        msg::clearShown();
    }

    void listsKeepGoodsInStock();
    void stockAnswerOncePerSelection_data();
    void stockAnswerOncePerSelection();
    void directPrice_data();
    void directPrice();
    void oneGoodsThroughTheSaleLineDialog();
    void confirmIntoTheSale();
    void confirmIntoAPendingSale();
    void closeQuestion();

private:
    void openPicker(const QString &mode = QStringLiteral("xs"))
    {
        // Set before showing. "xs" copies into the sale being entered and "sh" into the pending
        // sale, as confirmIntoAPendingSale traces.
        addMode = mode;
        p->show();
        QVERIFY(p->isVisible());
    }
    TF_Spxs *w = nullptr;
    TF_Spxs_Add *p = nullptr;
};

void TestSpxsAdd::listsKeepGoodsInStock()
{
    openPicker();
    QCOMPARE(p->windowTitle(), QStringLiteral("增加商品(商品销售)"));
    QCOMPARE(p->chkGhs()->text(), QStringLiteral("只显示当前客户的商品信息"));
    // The picker takes its customer from curKhSn.
    QCOMPARE(p->partySn(), curKhSn);
    QVERIFY(!p->btnAdd()->isVisibleTo(p));
    // cs_kc off: stock 0 is not listed; by sales frequency.
    QCOMPARE(listed(p->gridGoods1()), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")}));
    const QList<int> shown = p->gridGoods1()->visibleColumns();
    QCOMPARE(p->gridGoods1()->footerText(shown.at(0)), QStringLiteral("商品数："));
    // The footer counts the listed goods: 3.
    QCOMPARE(p->gridGoods1()->footerText(shown.at(1)), QStringLiteral("3"));
    QCOMPARE(p->gridGoods1()->column(QStringLiteral("g_sj"))->caption(), QStringLiteral("预设售价"));
    p->cxPage()->setCurrentIndex(1);
    QCOMPARE(listed(p->gridGoods2()), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")}));
    // The customer filter: goods of audited sales to the customer, still in stock.
    stockfixture::sale(QStringLiteral("XS16110100001"), curKhSn, QStringLiteral("2016-11-01"), 0, 0);
    stockfixture::saleLine(QStringLiteral("XS16110100001"), QStringLiteral("C"), 1, 10, 1);
    stockfixture::saleLine(QStringLiteral("XS16110100001"), QStringLiteral("D"), 1, 10, 1);
    db::runSql(QStringLiteral("update jxc_lsxsd set ls_status=1"));
    p->chkGhs()->click();
    QCOMPARE(listed(p->gridGoods2()), QStringList{QStringLiteral("D")});
    QVERIFY(p->classList()->sql().endsWith(QStringLiteral("order by a.g_xspl desc")));

    // Selling beyond stock allowed: every goods; the basket's rate and discounted price shown.
    p->hide();
    // With cs_kc on, all four are listed, C included.
    SysPara.cs_kc = QStringLiteral("True");
    openPicker();
    QCOMPARE(listed(p->gridGoods1()).size(), 4);
    DataGrid *b = p->gridBasket();
    QCOMPARE(b->column(QStringLiteral("ts_dzl"))->caption(), QStringLiteral("打折率"));
    QVERIFY(b->column(QStringLiteral("ts_dzl"))->isVisible());
    QCOMPARE(b->column(QStringLiteral("ts_dzl"))->displayFormat(), QStringLiteral("0.0000;0.00000"));
    QCOMPARE(b->column(QStringLiteral("g_sj"))->caption(), QStringLiteral("折后价"));
    QCOMPARE(b->column(QStringLiteral("ts_dj"))->caption(), QStringLiteral("单价"));
    // Prices follow the sale-price right.
    p->hide();
    // Without the sale-price right, every price column in the basket and the goods grid is hidden.
    showSalePrice = false;
    openPicker();
    for (const char *f : {"ts_dj", "g_sj", "ts_zje"})
        QVERIFY(!b->column(QString::fromLatin1(f))->isVisible());
    QVERIFY(!p->gridGoods1()->column(QStringLiteral("g_sj"))->isVisible());
}

void TestSpxsAdd::stockAnswerOncePerSelection_data()
{
    QTest::addColumn<QString>("kc");
    QTest::addColumn<int>("answer");   // -1 refused without a question, 0 No, 1 Yes
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("added");
    // With cs_kc off, the listed A, B, D and E are selected. B (0.5) and E (0.3) are short, so one
    // message refuses both and A, D are added. With cs_kc on, all five are selected and one
    // question covers B, C and E: No adds A and D, Yes adds all five.
    QTest::newRow("refused") << "False" << -1 << kRefused << "A,D";
    QTest::newRow("declined") << "True" << 0 << kNegative << "A,D";
    QTest::newRow("accepted") << "True" << 1 << kNegative << "A,B,C,D,E";
}

void TestSpxsAdd::stockAnswerOncePerSelection()
{
    QFETCH(QString, kc);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(QString, added);
    SysPara.cs_kc = kc;
    // E, stock 0.3, is a second goods short of stock in the same selection.
    stockfixture::goods(QStringLiteral("E"), 0.3, 1);
    db::runSql(QStringLiteral("update jxc_goods set g_jy=0,gc_sn='1000',g_sj=10,g_xspl=1 where g_sn='E'"));
    openPicker();
    DataGrid *g = p->gridGoods1();
    QStringList all = listed(g);
    // Every listed row is selected at once, so several short goods fall in one selection.
    selectRows(g, all);
    if (answer >= 0)
        msg::queueAnswer(answer ? msg::Answer::Yes : msg::Answer::No);
    p->btnSeleClick();
    // Refused or asked once; stock exactly 1 (D) passes without either.
    QCOMPARE(msg::shownTexts(), QStringList{message});
    QCOMPARE(msg::shown().constFirst().caption, answer < 0 ? msg::captionInfo : msg::captionQuestion);
    QStringList got;
    // Only goods codes are compared, sorted.
    for (const QString &b : basket().split(QLatin1Char(',')))
        got << b.section(QLatin1Char(':'), 0, 0);
    got.sort();
    QCOMPARE(got.join(QLatin1Char(',')), added);

    // The next selection starts without an answer: B again by double-click.
    msg::clearShown();
    SysPara.cs_tmzdsc = QStringLiteral("True");
    // In the accepted row, B is already in the basket, so the repeat question comes first and gets
    // Yes. The stock question then gets No. The refused row queues nothing because a refusal asks
    // nothing.
    if (answer == 1)
        msg::queueAnswer(msg::Answer::Yes);   // B is in the basket: the repeat question
    if (answer >= 0)
        msg::queueAnswer(msg::Answer::No);
    g->setCurrentRow(all.indexOf(QStringLiteral("B")));
    // The double-click is emitted on B's row, column 1, of the view.
    emit g->view()->doubleClicked(g->model()->index(all.indexOf(QStringLiteral("B")), 1));
    QCOMPARE(msg::shownTexts().constLast(), message);
    // In every row the basket keeps its size: B is not added again.
    QCOMPARE(basket().count(QLatin1Char(',')) + 1, added.count(QLatin1Char(',')) + 1);
}

void TestSpxsAdd::directPrice_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("xsdj");
    QTest::addColumn<bool>("round");
    QTest::addColumn<QString>("expected");   // ts_dj:ts_zje
    // For 100003 (type 1003, quoted 11), cs_xsdj "0" and "2" give the level price 12 and "1" gives
    // the quote 11. An unknown customer gets retail 10. The retail row keeps price 12.346 but
    // rounds the amount to 12.35.
    QTest::newRow("level 3") << "100003" << "0" << false << "12:12";
    QTest::newRow("quote ignored") << "100003" << "2" << false << "12:12";
    QTest::newRow("quote") << "100003" << "1" << false << "11:11";
    QTest::newRow("unknown customer") << "999999" << "1" << false << "10:10";
    QTest::newRow("rounded amount") << "100001" << "0" << true << "12.346:12.35";
}

void TestSpxsAdd::directPrice()
{
    QFETCH(QString, customer);
    QFETCH(QString, xsdj);
    QFETCH(bool, round);
    QFETCH(QString, expected);
    SysPara.cs_xsdj = xsdj;
    SysPara.cs_zjews = round ? QStringLiteral("True") : QStringLiteral("False");
    db::insertRow(QStringLiteral("jxc_khbj"), {{"g_sn", "A"}, {"kh_sn", "100003"}, {"kb_dj", 11}, {"kb_date", "2016-11-01"}});
    if (round)
        db::runSql(QStringLiteral("update jxc_goods set g_sj=12.346,g_pjjj=2.125 where g_sn='A'"));
    curKhSn = customer;
    openPicker();
    QCOMPARE(p->partySn(), customer);
    p->gridGoods1()->setCurrentRow(0);
    // AutoSelect adds the current row straight to the basket, without the sale line dialog.
    p->AutoSelect();
    QCOMPARE(basket(), QStringLiteral("A:") + expected);
    // Outside the rounding row the cost of 4 is stored unrounded.
    QCOMPARE(row(QStringLiteral("select ts_sl,ts_dzl,g_zhxs,ts_zsl,dw_name,ts_cbj,ts_zcb,t_zp from jxc_tempspxf")),
             round ? QStringLiteral("1/1/1/1/个/2.125/2.13/") : QStringLiteral("1/1/1/1/个/4/4/"));
}

void TestSpxsAdd::oneGoodsThroughTheSaleLineDialog()
{
    curKhSn = QStringLiteral("100003");
    openPicker();
    // The callback runs inside the next modal TF_Spxs_Sele, while the picker waits on it.
    testenv::inModal<TF_Spxs_Sele>([](TF_Spxs_Sele *d) {
        QCOMPARE(d->mode(), QStringLiteral("spxs_add"));
        QCOMPARE(d->priceCustomer(), QStringLiteral("100003"));
        // The shown price is 12 from g_sj3.
        QCOMPARE(d->tgsj()->value(), 12.0);
        type(d->tsl(), QStringLiteral("2"));
        type(d->tdzl(), QStringLiteral("0.5"));
        // 2 × 12 × 0.5 = 12.
        QCOMPARE(d->tzje()->value(), 12.0);
        QTest::keyClick(d, Qt::Key_F5);
    });
    // Enter in the list selects the goods under the cursor.
    p->gridGoods1()->setCurrentRow(0);
    // Return opens the dialog for row 0, A, in mode spxs_add.
    QTest::keyClick(p->gridGoods1()->view(), Qt::Key_Return);
    QCOMPARE(row(QStringLiteral("select g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_cbj,ts_zcb from jxc_tempspxf")),
             QStringLiteral("A/12/2/12/0.5/4/8"));
    QCOMPARE(p->gridBasket()->rowCount(), 1);
    // The basket query's g_sj is the price after the rate: 12 × 0.5 = 6.
    QCOMPARE(p->basketQuery()->rows().number(0, QStringLiteral("g_sj")), 6.0);
    QVERIFY(seleMode.isEmpty() && curGoodsSn.isEmpty());

    // F9 edits the basket row through the dialog.
    testenv::inModal<TF_Spxs_Sele>([](TF_Spxs_Sele *d) {
        QCOMPARE(d->mode(), QStringLiteral("spxs_modi"));
        QCOMPARE(d->tdzl()->value(), 0.5);
        QCOMPARE(d->tsl()->value(), 2.0);
        type(d->tdzl(), QStringLiteral("1"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    QTest::keyClick(p, Qt::Key_F9);
    // With the rate back at 1, the amount is 2 × 12 = 24 on the same single row.
    QCOMPARE(row(QStringLiteral("select count(*),max(ts_zje),max(ts_dzl) from jxc_tempspxf")), QStringLiteral("1/24/1"));
}

void TestSpxsAdd::confirmIntoTheSale()
{
    const QString first = w->number();
    // Another operator's unsaved lines hold the shown number: the basket goes under the next.
    stockfixture::saleLine(first, QStringLiteral("C"), 1, 10, 1);
    db::runSql(QStringLiteral("update jxc_lsxssp set a_name='other'"));
    db::runSql(QStringLiteral("update jxc_goods set g_sptm='6901' where g_sn='A'"));
    // F2 on the sale window opens the picker modally; this callback runs while it is open.
    testenv::inModal<TF_Spxs_Add>([](TF_Spxs_Add *picker) {
        QCOMPARE(addMode, QStringLiteral("xs"));
        selectRows(picker->gridGoods1(), {QStringLiteral("A"), QStringLiteral("D")});
        picker->btnSeleClick();
        // A's basket row is edited directly to rate 0.9 and amount 9.
        db::runSql(QStringLiteral("update jxc_tempspxf set ts_dzl=0.9,ts_zje=9 where g_sn='A'"));
        // F5 copies the basket into the sale and closes the picker.
        QTest::keyClick(picker, Qt::Key_F5);
        QVERIFY(!picker->isVisible());
    });
    QTest::keyClick(w, Qt::Key_F2);
    // The first number is held by the other operator's line, so the basket went under a new one.
    QVERIFY(w->number() != first);
    QCOMPARE(row(QStringLiteral("select gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zhje,ls_zsl,g_zhxs,dw_name,g_sptm,"
                                "ls_cbj,ls_zcb,t_zp from jxc_lsxssp where a_name='admin' and g_sn='A'")),
             w->number() + QStringLiteral("/A/10/1/9/0.9/9/1/1/个/6901/4/4/"));
    QCOMPARE(w->entryLineCount(), 2);
    // 9 for A plus 10 for D gives 19.
    QCOMPARE(w->tyfje()->value(), 19.0);
    // The basket is emptied, and addMode keeps "xs".
    QCOMPARE(basket(), QString());
    QCOMPARE(addMode, QStringLiteral("xs"));
}

void TestSpxsAdd::confirmIntoAPendingSale()
{
    // The sale window's pending page, with a pending sale of customer 100003 selected.
    DocPending *pending = spxs::pendingPage();
    // Reuses the sale window's pending page if one exists; otherwise builds one on its page.
    if (!pending)
        pending = new DocPending(w->kind(), w->pendingPage());
    stockfixture::sale(QStringLiteral("XS16110100001"), QStringLiteral("100003"), QStringLiteral("2016-11-01"), 10, 0);
    stockfixture::saleLine(QStringLiteral("XS16110100001"), QStringLiteral("B"), 1, 10, 2);
    // Searching lists the pending sale, and selecting row 0 makes it the pending number.
    pending->search();
    pending->listGrid()->setCurrentRow(0);
    QCOMPARE(spxs::pendingNumber(), QStringLiteral("XS16110100001"));
    const QString entryNumber = w->number();
    openPicker(QStringLiteral("sh"));
    // In "sh" mode the picker takes the pending sale's customer instead of curKhSn.
    QCOMPARE(p->partySn(), QStringLiteral("100003"));
    // B is on the pending sale: the repeat question, answered Yes; priced at level 3.
    msg::queueAnswer(msg::Answer::Yes);
    selectRows(p->gridGoods1(), {QStringLiteral("A"), QStringLiteral("B")});
    p->btnSeleClick();
    // B's repeat question gets Yes, then B is refused for stock (0.5 with cs_kc off), so only A
    // reaches the basket.
    QCOMPARE(msg::shownTexts(), (QStringList{QStringLiteral("该商品已添加，需要重复添加吗？"), kRefused}));
    p->btnOKClick();
    // The pending sale now holds B's old line plus A, priced 12 at level 3.
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_lsxssp where gl_djh='XS16110100001'")), QStringLiteral("2"));
    QCOMPARE(row(QStringLiteral("select ls_dj,ls_zhje from jxc_lsxssp where gl_djh='XS16110100001' and g_sn='A'")),
             QStringLiteral("12/12"));
    // The sale being entered is untouched.
    QCOMPARE(w->number(), entryNumber);
    QCOMPARE(w->entryLineCount(), 0);
    QCOMPARE(addMode, QStringLiteral("sh"));
}

void TestSpxsAdd::closeQuestion()
{
    openPicker();
    p->gridGoods1()->setCurrentRow(0);
    p->AutoSelect();
    msg::queueAnswer(msg::Answer::Cancel);
    QTest::keyClick(p, Qt::Key_Escape);
    // Cancel on the close question keeps the picker open with its basket.
    QVERIFY(p->isVisible());
    QCOMPARE(msg::shownTexts(), QStringList{kClose});
    msg::queueAnswer(msg::Answer::Yes);
    // Yes on closing saves the basket into the sale first: A at the retail 10.
    p->btnCancelClick();
    QVERIFY(!p->isVisible());
    QCOMPARE(row(QStringLiteral("select g_sn,ls_zje from jxc_lsxssp")), QStringLiteral("A/10"));
    QCOMPARE(w->entryLineCount(), 1);
    QCOMPARE(basket(), QString());
}

QTEST_MAIN(TestSpxsAdd)
#include "tst_spxs_add.moc"
