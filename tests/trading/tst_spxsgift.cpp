// Gifts of a sale through the sale window: the gift picker (gift goods only, the repeat
// refused, quick add, a new goods through the quick goods add), the gift line dialog
// (values of a gift line, its refusal and stock question, a gift line of the sale always
// opening it) and the copy of the basket into the sale being entered.

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/spxs.h"
#include "trading/spxs_add2.h"
#include "trading/spxs_sele2.h"
#include "trading/trading.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using stockfixture::row;
using stockfixture::rows;
using stockfixture::value;

namespace {

const QString kRepeat = QStringLiteral("该商品已加入，不能重复加入！");
const QString kNotPositive = QStringLiteral("数量不能为0或负数，重新输入！");
const QString kGiftShort = QStringLiteral("库存数量小于赠送数量，赠送后将产生负库存，继续赠送吗?");

QStringList listed(DataGrid *g)
{
    QStringList out;
    for (int i = 0; i < g->rowCount(); ++i)
        out << g->text(i, QStringLiteral("g_sn"));
    return out;
}

void focusGoods(DataGrid *g, const QString &sn)
{
    for (int i = 0; i < g->rowCount(); ++i)
        if (g->text(i, QStringLiteral("g_sn")) == sn)
            g->setCurrentRow(i);
}

// The gift line dialog, once it is up: the quantity and note typed, then "确定(F5)".
void confirmGift(double qty, const QString &note = QString())
{
    testenv::inModal<TF_Spxs_Sele2>([qty, note](TF_Spxs_Sele2 *d) {
        d->tsl()->setValue(qty);
        d->tnote()->setText(note);
        d->btnOKClick();
    });
}

// The quick goods add: it saves goods NEW (not a gift) and hands its number back.
class FakeQuickAdd : public QDialog
{
public:
    using QDialog::QDialog;
    int exec() override
    {
        stockfixture::goods(QStringLiteral("NEW"), 2, 1.5);
        db::runSql(QStringLiteral("update jxc_goods set g_jy=0,g_iszp=0 where g_sn='NEW'"));
        newGoodsSn = curGoodsSn = QStringLiteral("NEW");
        return Accepted;
    }
};

} // namespace

class TestSpxsGift : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockfixture::freshSession();
        stockfixture::saleDefaults();
        SysPara.cs_tmzdsc = QStringLiteral("False");
        SysPara.cs_hcj = QStringLiteral("True");
        SysPara.cs_activate = QStringLiteral("False");
        SysPara.cs_possk = QStringLiteral("True");
        // Gift goods: G1 (10 at 2.5), G2 (none), G3 (0.5); N is sold, never given.
        stockfixture::goods(QStringLiteral("G1"), 10, 2.5);
        stockfixture::goods(QStringLiteral("G2"), 0, 1);
        stockfixture::goods(QStringLiteral("G3"), 0.5, 2);
        stockfixture::goods(QStringLiteral("N"), 5, 4);
        db::runSql(QStringLiteral("update jxc_goods set g_jy=0,g_iszp=1,g_sj=8,g_sptm=g_sn||'-code'"));
        db::runSql(QStringLiteral("update jxc_goods set g_iszp=0 where g_sn='N'"));
        db::runSql(QStringLiteral("update jxc_goods set g_name='gift one',g_xspl=5 where g_sn='G1'"));
        db::runSql(QStringLiteral("update jxc_goods set g_xspl=9 where g_sn='G3'"));
        modules::reset();
        trading::registerWindows();
        modules::registerWindow(QStringLiteral("TF_Cgjh_Goods_Add"), [](QWidget *o) { return new FakeQuickAdd(o); });
        w = new TF_Spxs;
        w->resize(1000, 700);
        w->show();
        QVERIFY(w->isVisible());
        p = testenv::moduleWindow<TF_Spxs_Add2>("TF_Spxs_Add2");
        QVERIFY(p);
    }
    void cleanup()
    {
        if (p && p->isVisible())
            p->hide();
        delete w;
        w = nullptr;
        modules::reset();
        p = nullptr;
        curAdmin = QStringLiteral("admin");
        addMode.clear();
        msg::clearShown();
    }

    void listsHoldGiftGoods_data();
    void listsHoldGiftGoods();
    void giftLineIntoTheSale();
    void opensOnARowTheKeyboardReaches();
    void repeatRefusedButQuickAddTwice();
    void quickAddStockRules_data();
    void quickAddStockRules();
    void stockZeroWithStockRuleOn_data();
    void stockZeroWithStockRuleOn();
    void giftDialogRefusalAndQuestion();
    void newGoodsOpensTheGiftDialog();
    void giftLineOfTheSaleOpensTheGiftDialog();

private:
    void openPicker()
    {
        addMode = QStringLiteral("xs");
        p->show();
        QVERIFY(p->isVisible());
    }
    TF_Spxs *w = nullptr;
    TF_Spxs_Add2 *p = nullptr;
};

void TestSpxsGift::listsHoldGiftGoods_data()
{
    QTest::addColumn<QString>("kc");
    QTest::addColumn<QStringList>("goods");
    // Most sold first; without the stock rule only goods in stock.
    QTest::newRow("cs_kc off") << QStringLiteral("False") << QStringList{"G3", "G1"};
    QTest::newRow("cs_kc on") << QStringLiteral("True") << QStringList{"G3", "G1", "G2"};
    // Only "0" and "False" switch the rule off.
    QTest::newRow("cs_kc empty") << QString() << QStringList{"G3", "G1", "G2"};
}

void TestSpxsGift::listsHoldGiftGoods()
{
    QFETCH(QString, kc);
    QFETCH(QStringList, goods);
    SysPara.cs_kc = kc;
    openPicker();
    QCOMPARE(p->windowTitle(), QStringLiteral("增加商品(商品赠送)"));
    QCOMPARE(p->Label5()->text(), QStringLiteral("输入商品编号或名称查询："));
    QVERIFY(!p->chkGhs()->isVisible());
    QCOMPARE(listed(p->gridGoods1()), goods);
    // The search runs as typed (cs_hcj on notwithstanding), trimmed but not upper-cased.
    p->tkey()->setText(QStringLiteral("  one "));
    QCOMPARE(listed(p->gridGoods1()), QStringList{"G1"});
    p->tkey()->setText(QString());
    QCOMPARE(listed(p->gridGoods1()), goods);
}

void TestSpxsGift::opensOnARowTheKeyboardReaches()
{
    openPicker();
    DataGrid *g = p->gridGoods1();
    QVERIFY(g->rowCount() > 0);
    // "加入所选商品" acts on the first goods without a click in the list first.
    QCOMPARE(g->currentRow(), 0);
    const QString first = g->text(0, QStringLiteral("g_sn"));
    confirmGift(1);
    p->btnSeleClick();
    QCOMPARE(rows(QStringLiteral("select g_sn from jxc_tempspxf")), first);
    // Down from the search box goes on into the list.
    p->tkey()->setFocus();
    QTest::keyClick(p->tkey(), Qt::Key_Down);
    QCOMPARE(p->focusWidget(), static_cast<QWidget *>(g->view()));
    QVERIFY(g->currentRow() >= 0);
}

void TestSpxsGift::giftLineIntoTheSale()
{
    openPicker();
    focusGoods(p->gridGoods1(), QStringLiteral("G1"));
    confirmGift(3, QStringLiteral(" for 'you' "));
    p->btnSeleClick();
    QCOMPARE(rows(QStringLiteral("select g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,t_zp,g_zhxs,ts_zsl,dw_name,g_sptm,ts_cbj,ts_zcb,a_name "
                                 "from jxc_tempspxf")),
             QStringLiteral("G1:0:3:0:1:(赠品):1:3:个:G1-code:2.5:7.5:admin"));
    QVERIFY(curGoodsSn.isEmpty() && seleMode.isEmpty());
    p->btnOKClick();
    QVERIFY(!p->isVisible());
    QCOMPARE(rows(QStringLiteral("select gl_djh,ls_dj,ls_sl,ls_zje,ls_zhje,ls_dzl,t_zp,ls_zsl,ls_cbj,ls_zcb from jxc_lsxssp")),
             QStringLiteral("XS16110310001:0:3:0:0:1:(赠品):3:2.5:7.5"));
    // The note is trimmed and made safe.
    QVERIFY(!value(QStringLiteral("select t_ph from jxc_lsxssp")).contains(QLatin1Char('\'')));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_tempspxf")), QStringLiteral("0"));
    QCOMPARE(w->entryLineCount(), 1);
    QVERIFY(w->cxGrid()->text(0, QStringLiteral("g_name")).endsWith(QStringLiteral("(赠品)")));
    QCOMPARE(w->tyfje()->value(), 0.0);
}

void TestSpxsGift::repeatRefusedButQuickAddTwice()
{
    // A gift already on the sale does not count: only the basket does.
    stockfixture::saleLine(QStringLiteral("XS16110310001"), QStringLiteral("G1"), 1, 0, 2.5, QStringLiteral("(赠品)"));
    openPicker();
    focusGoods(p->gridGoods1(), QStringLiteral("G1"));
    confirmGift(1);
    p->btnSeleClick();
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_tempspxf")), QStringLiteral("1"));
    testenv::ModalCloser closer;
    p->btnSeleClick();
    QCOMPARE(msg::shownTexts(), QStringList{kRepeat});
    QVERIFY(closer.closed().isEmpty());
    // Quick add has no repeat check.
    SysPara.cs_tmzdsc = QStringLiteral("True");
    p->AutoSelect();
    p->AutoSelect();
    QCOMPARE(rows(QStringLiteral("select g_sn,ts_sl,ts_zje,t_zp,ts_cbj,ts_zcb,t_ph from jxc_tempspxf order by id")),
             QStringLiteral("G1:1:0:(赠品):2.5:2.5:/G1:1:0:(赠品):2.5:2.5:/G1:1:0:(赠品):2.5:2.5:"));
}

void TestSpxsGift::quickAddStockRules_data()
{
    QTest::addColumn<QString>("kc");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("added");
    QTest::newRow("cs_kc off refuses") << QStringLiteral("False") << 0
                                       << QStringLiteral("库存数量小于出库数量，不能出库！") << QStringLiteral("0");
    QTest::newRow("cs_kc on, No") << QStringLiteral("True") << int(msg::Answer::No)
                                  << QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?") << QStringLiteral("0");
    QTest::newRow("cs_kc on, Yes") << QStringLiteral("True") << int(msg::Answer::Yes)
                                   << QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?") << QStringLiteral("1");
    QTest::newRow("cs_kc 0 refuses") << QStringLiteral("0") << 0
                                     << QStringLiteral("库存数量小于出库数量，不能出库！") << QStringLiteral("0");
    QTest::newRow("cs_kc empty, Yes") << QString() << int(msg::Answer::Yes)
                                      << QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?") << QStringLiteral("1");
}

void TestSpxsGift::quickAddStockRules()
{
    QFETCH(QString, kc);
    QFETCH(int, answer);
    QFETCH(QString, shown);
    QFETCH(QString, added);
    SysPara.cs_kc = kc;
    SysPara.cs_tmzdsc = QStringLiteral("True");
    openPicker();
    // G3 has 0.5: below the one a quick add takes.
    focusGoods(p->gridGoods1(), QStringLiteral("G3"));
    if (answer)
        msg::queueAnswer(msg::Answer(answer));
    p->AutoSelect();
    QCOMPARE(msg::shownTexts(), QStringList{shown});
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_tempspxf")), added);
}

void TestSpxsGift::stockZeroWithStockRuleOn_data()
{
    QTest::addColumn<QString>("kc");
    QTest::newRow("True") << QStringLiteral("True");
    // Empty is not off: the goods listed at stock 0 can be picked.
    QTest::newRow("empty") << QString();
}

void TestSpxsGift::stockZeroWithStockRuleOn()
{
    QFETCH(QString, kc);
    SysPara.cs_kc = kc;
    openPicker();
    QVERIFY(listed(p->gridGoods1()).contains(QStringLiteral("G2")));
    // Selected, a gift of stock 0 opens the dialog; its quantity above the stock asks, with
    // cs_kc on as with it off.
    focusGoods(p->gridGoods1(), QStringLiteral("G2"));
    msg::queueAnswer(msg::Answer::Yes);
    confirmGift(2);
    p->btnSeleClick();
    QCOMPARE(msg::shownTexts(), QStringList{kGiftShort});
    QCOMPARE(rows(QStringLiteral("select g_sn,ts_sl,ts_zcb from jxc_tempspxf")), QStringLiteral("G2:2:2"));
    // A stale row of stock 0 with the rule off is refused at selection.
    SysPara.cs_kc = QStringLiteral("False");
    msg::clearShown();
    testenv::ModalCloser closer;
    p->btnSeleClick();
    QCOMPARE(msg::shownTexts(), QStringList{kRepeat});
    db::runSql(QStringLiteral("delete from jxc_tempspxf"));
    p->openBasket();
    msg::clearShown();
    p->btnSeleClick();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("库存为零不能销售！")});
    QVERIFY(closer.closed().isEmpty());
}

void TestSpxsGift::giftDialogRefusalAndQuestion()
{
    openPicker();
    focusGoods(p->gridGoods1(), QStringLiteral("G1"));
    testenv::inModal<TF_Spxs_Sele2>([](TF_Spxs_Sele2 *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("商品信息(商品赠送)"));
        QCOMPARE(d->gkc()->text(), QStringLiteral("10"));
        QCOMPARE(d->tsl()->value(), 1.0);
        QVERIFY(!d->tgpjjj()->isVisible() && !d->tzje()->isVisible() && !d->comDw()->isVisible());
        d->tsl()->setValue(0);
        d->btnOKClick();
        QVERIFY(d->isVisible());
        // Above the stock: No keeps the dialog open, Yes writes.
        d->tsl()->setValue(12);
        msg::queueAnswer(msg::Answer::No);
        d->btnOKClick();
        QVERIFY(d->isVisible());
        msg::queueAnswer(msg::Answer::Yes);
        d->btnOKClick();
        QVERIFY(!d->isVisible());
    });
    p->btnSeleClick();
    QCOMPARE(msg::shownTexts(), (QStringList{kNotPositive, kGiftShort, kGiftShort}));
    QCOMPARE(rows(QStringLiteral("select ts_sl,ts_zcb from jxc_tempspxf")), QStringLiteral("12:30"));
    // A basket line changed through the dialog keeps its row.
    const QString id = value(QStringLiteral("select id from jxc_tempspxf"));
    confirmGift(4);
    p->btnModiClick();
    QCOMPARE(rows(QStringLiteral("select id,ts_sl,ts_zsl,ts_zcb,t_zp from jxc_tempspxf")), id + QStringLiteral(":4:4:10:(赠品)"));
}

void TestSpxsGift::newGoodsOpensTheGiftDialog()
{
    openPicker();
    confirmGift(1);
    p->btnAddClick();
    // NEW is not a gift goods, and still goes in as a gift; the lists stay as they were.
    QCOMPARE(rows(QStringLiteral("select g_sn,ts_sl,ts_zje,t_zp,ts_zcb from jxc_tempspxf")), QStringLiteral("NEW:1:0:(赠品):1.5"));
    QVERIFY(!listed(p->gridGoods1()).contains(QStringLiteral("NEW")));
    QVERIFY(curGoodsSn.isEmpty() && newGoodsSn.isEmpty() && seleMode.isEmpty());
}

void TestSpxsGift::giftLineOfTheSaleOpensTheGiftDialog()
{
    const QString number = w->number();
    stockfixture::saleLine(number, QStringLiteral("N"), 1, 10, 4);
    stockfixture::saleLine(number, QStringLiteral("G1"), 2, 0, 2.5, QStringLiteral("(赠品)"));
    w->refreshEntry();
    QCOMPARE(w->entryLineCount(), 2);
    // The gift line: the gift dialog, with the line's quantity; the price stays 0.
    w->cxGrid()->setCurrentRow(1);
    testenv::inModal<TF_Spxs_Sele2>([](TF_Spxs_Sele2 *d) {
        QCOMPARE(d->mode(), QStringLiteral("spxs"));
        QCOMPARE(d->tsl()->value(), 2.0);
        d->tsl()->setValue(5);
        d->btnOKClick();
    });
    w->btnModiClick();
    QCOMPARE(rows(QStringLiteral("select ls_dj,ls_sl,ls_zje,ls_zsl,ls_zcb,t_zp from jxc_lsxssp where g_sn='G1'")),
             QStringLiteral("0:5:0:5:12.5:(赠品)"));
    QCOMPARE(w->cxGrid()->text(1, QStringLiteral("ls_sl")).toDouble(), 5.0);
    // A sold line never opens it.
    w->cxGrid()->setCurrentRow(0);
    testenv::ModalCloser closer;
    w->btnModiClick();
    QVERIFY(!closer.closed().contains(QStringLiteral("TF_Spxs_Sele2")));
    QCOMPARE(rows(QStringLiteral("select ls_dj,ls_sl from jxc_lsxssp where g_sn='N'")), QStringLiteral("10:1"));
}

QTEST_MAIN(TestSpxsGift)
#include "tst_spxsgift.moc"
