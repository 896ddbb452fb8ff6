// The purchase goods picker window over the receipt window: the basket emptied at opening,
// the lists with the class tree and the supplier filter, the search, the sort by re-query,
// the selection (line dialog for one goods, repeat question once for several), basket
// edits, the copy into the receipt being entered (renumbered when the number is taken) or
// into a pending receipt, and the close question.

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "masterdata/classtree.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/pickerinput.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/cgjh.h"
#include "trading/cgjh_add.h"
#include "trading/tradepickers.h"
#include "trading/trading.h"

#include <QCheckBox>
#include <QHeaderView>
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

namespace {

// The first number of 2016-11-03, the day these tests run on: CJ, then 161103, then 10001.
const QString kNumber = QStringLiteral("CJ16110310001");
const QString kRepeat = QStringLiteral("该商品已添加，需要重复添加吗？");
const QString kClose = QStringLiteral("当前单据还未保存，是否保存？");

// The basket's goods in the order they were added, "g_sn:quantity".
QString basket(const QString &op = QStringLiteral("admin"))
{
    // Rows are read for one operator only and in id order, one "g_sn:ts_sl" entry each, joined by
    // commas. An empty basket gives an empty string.
    QStringList out;
    const RowSet r = db::readRows(QStringLiteral("select g_sn,ts_sl from jxc_tempspxf where a_name=? order by id"), {op});
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, 0) + QLatin1Char(':') + r.text(i, 1);
    return out.join(QLatin1Char(','));
}

// A stand-in for the line dialog: it records the hand-over and appends the basket row of
// a new line at quantity 2.
struct LineCalls {
    // Each call the dialogs receive, in order.
    QStringList seen;
};
LineCalls lineCalls;

class FakeLineDialog : public QDialog
{
public:
    using QDialog::QDialog;
    int exec() override
    {
        // In cgjh_modi mode the call also records the picker's current basket id after '#', so
        // tests can check which row was handed over.
        QString call = seleMode + QLatin1Char('/') + curGoodsSn;
        if (seleMode == QLatin1String("cgjh_modi"))
            call += QLatin1Char('#') + QString::number(GoodsPickerWindow::shown()->currentBasketId());
        lineCalls.seen << call;
        // Only cgjh_add appends a basket row (quantity 2, price 1, amount 2), so a modify call
        // leaves the basket unchanged.
        if (seleMode == QLatin1String("cgjh_add"))
            db::insertRow(QStringLiteral("jxc_tempspxf"), {{"g_sn", curGoodsSn}, {"a_name", curAdmin}, {"ts_sl", 2},
                                                          {"ts_dj", 1}, {"ts_zje", 2}, {"ts_dzl", 1}});
        return Accepted;
    }
};

// A stand-in for the goods entry: it saves goods G100 and hands its number back, or,
// cancelled, leaves the hand-over as it found it.
bool entrySaves = true;
// Whether the dialog saves is chosen by entrySaves, which is not reset in init(); the one test
// that sets it leaves it true.
class FakeGoodsEntry : public QDialog
{
public:
    using QDialog::QDialog;
    int exec() override
    {
        // Records the hand-over as it was on entry. A rejected entry leaves newGoodsSn as it was.
        lineCalls.seen << QStringLiteral("goods:") + newGoodsSn;
        if (!entrySaves)
            return Rejected;
        stockfixture::goods(QStringLiteral("G100"));
        // g_jy is set to 0 on G100 just as init() sets it on the other goods.
        db::runSql(QStringLiteral("update jxc_goods set g_jy=0 where g_sn='G100'"));
        newGoodsSn = QStringLiteral("G100");
        return Accepted;
    }
};

} // namespace

class TestCgjhAdd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        // Stocks are A 5, B 9 and C 1, and prices A 3.5, B 2 and C 1. Only A and B are in class
        // 1000. The purchase counts give the list order C (3), B (2), A (0).
        stockfixture::freshSession();
        registerWindows();
        menuOpen = QStringLiteral("0");
        SysPara.cs_shdj = QStringLiteral("False");
        SysPara.cs_cgdj = QStringLiteral("0");
        SysPara.cs_hcj = QStringLiteral("False");
        SysPara.cs_tmzdsc = QStringLiteral("False");
        SysPara.cs_zjews = QStringLiteral("False");
        stockfixture::goods(QStringLiteral("A"), 5, 3.5);
        stockfixture::goods(QStringLiteral("B"), 9, 2);
        stockfixture::goods(QStringLiteral("C"), 1, 1);
        db::runSql(QStringLiteral("update jxc_goods set g_jy=0"));
        db::runSql(QStringLiteral("update jxc_goods set gc_sn='1000' where g_sn in ('A','B')"));
        // Most purchased first: C, B, A.
        db::runSql(QStringLiteral("update jxc_goods set g_cgpl=3 where g_sn='C'"));
        db::runSql(QStringLiteral("update jxc_goods set g_cgpl=2 where g_sn='B'"));
        lineCalls.seen.clear();
        // Both windows come from the module registry. At the registerWindows() call above, w and p
        // were still null, so the entries that return them were not added yet.
        w = testenv::moduleWindow<TF_Cgjh>("TF_Cgjh");
        w->resize(1000, 700);
        w->show();
        p = testenv::moduleWindow<TF_Cgjh_Add>("TF_Cgjh_Add");
    }
    void cleanup()
    {
        // The picker is deleted before the receipt window it was opened over.
        delete p;
        delete w;
        p = nullptr;
        w = nullptr;
        modules::reset();
        curAdmin = QStringLiteral("admin");
        addMode.clear();
        msg::clearShown();
    }

    void openingEmptiesTheBasketAndLoadsTheLists();
    void searchUpperCasesTheKey();
    void supplierFilter();
    void sortByRequery();
    void severalGoodsAskTheRepeatQuestionOnce_data();
    void severalGoodsAskTheRepeatQuestionOnce();
    void oneGoodsThroughTheLineDialog();
    void basketEdits();
    void newGoodsThroughTheGoodsEntry();
    void confirmRenumbersATakenNumber();
    void confirmIntoAPendingReceipt();
    void closeQuestion();

private:
    // The receipt window and the picker as the program registers them; the line dialog a
    // stand-in.
    void registerWindows()
    {
        // Registers the program's trading windows and replaces only the line dialog. Once w or p
        // exist, the module names return these instances, so windows the program opens by name are
        // the ones the tests hold.
        modules::reset();
        trading::registerWindows();
        QVERIFY(modules::isAvailable(QStringLiteral("TF_Cgjh_Add")));
        modules::registerWindow(QStringLiteral("TF_Cgjh_Sele"), [](QWidget *o) { return new FakeLineDialog(o); });
        if (w)
            modules::registerWindow(QStringLiteral("TF_Cgjh"), [this](QWidget *) { return w; });
        if (p)
            modules::registerWindow(QStringLiteral("TF_Cgjh_Add"), [this](QWidget *) { return p; });
    }
    void openPicker(const QString &mode = QStringLiteral("cgjh"))
    {
        // The mode is set before showing, because the picker reads it when it opens. "cgjh" means
        // the receipt being entered.
        addMode = mode;
        p->show();
        QVERIFY(p->isVisible());
    }
    TF_Cgjh *w = nullptr;
    TF_Cgjh_Add *p = nullptr;
};

void TestCgjhAdd::openingEmptiesTheBasketAndLoadsTheLists()
{
    // Rows left behind by this operator go; another operator's stay.
    db::insertRow(QStringLiteral("jxc_tempspxf"), {{"g_sn", "A"}, {"a_name", "admin"}, {"ts_sl", 1}, {"ts_dzl", 1}});
    db::insertRow(QStringLiteral("jxc_tempspxf"), {{"g_sn", "B"}, {"a_name", "other"}, {"ts_sl", 1}, {"ts_dzl", 1}});
    openPicker();
    QCOMPARE(p->windowTitle(), QStringLiteral("增加商品(采购进货)"));
    QCOMPARE(basket(), QString());
    QCOMPARE(basket(QStringLiteral("other")), QStringLiteral("B:1"));
    QCOMPARE(p->gridBasket()->rowCount(), 0);
    QCOMPARE(p->Label5()->text(), QStringLiteral("输入商品编号或名称查询商品："));
    QVERIFY(!p->chkGhs()->isChecked());
    // The supplier is taken from the receipt window's default, 100001.
    QCOMPARE(p->partySn(), QStringLiteral("100001"));
    QCOMPARE(p->cxPage()->currentIndex(), 0);
    QCOMPARE(listed(p->gridGoods1()), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    const QList<int> shown = p->gridGoods1()->visibleColumns();
    QCOMPARE(p->gridGoods1()->footerText(shown.at(0)), QStringLiteral("合计："));
    // The first visible column carries the total caption and the second the row count, 3.
    QCOMPARE(p->gridGoods1()->footerText(shown.at(1)), QStringLiteral("3"));

    // The class list: the tree starts below the root, on the first class without children.
    QCOMPARE(p->DBTreeView()->currentClass().name, QStringLiteral("默认类别"));
    p->cxPage()->setCurrentIndex(1);
    // Only A and B are in class 1000, listed in purchase-count order.
    QCOMPARE(listed(p->gridGoods2()), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    QCOMPARE(p->gridGoods2()->footerText(p->gridGoods2()->visibleColumns().at(0)), QStringLiteral("合计数量"));

    // Parameters read at each opening: search on Enter only; colour and note columns.
    p->hide();
    // The parameters are read when the picker opens, so they are changed while it is hidden and
    // then it is opened again.
    SysPara.cs_hcj = QStringLiteral("True");
    SysPara.cs_ys = QStringLiteral("False");
    SysPara.cs_possk = QStringLiteral("0");
    showCostPrice = false;
    openPicker();
    QCOMPARE(p->Label5()->text(), QStringLiteral("输入商品编号或名称,回车查询："));
    QCOMPARE(p->cxPage()->currentIndex(), 0);
    QVERIFY(!p->gridGoods1()->column(QStringLiteral("color_name"))->isVisible());
    QVERIFY(!p->gridGoods2()->column(QStringLiteral("g_jj"))->isVisible());
    QVERIFY(!p->gridBasket()->column(QStringLiteral("ts_zje"))->isVisible());
    QVERIFY(!p->gridBasket()->column(QStringLiteral("t_ph"))->isVisible());
    // showCostPrice is shared session state that init() does not reset, so it is put back here.
    showCostPrice = true;
}

void TestCgjhAdd::searchUpperCasesTheKey()
{
    db::runSql(QStringLiteral("update jxc_goods set g_name='小abc' where g_sn='A'"));
    db::runSql(QStringLiteral("update jxc_goods set g_sptm='9ABC' where g_sn='B'"));
    openPicker();
    // The leading space is dropped and the key is upper-cased before it goes into the LIKE filter
    // on every searched field.
    p->tkey()->setText(QStringLiteral(" abc"));
    const QString f = p->gridGoods1()->filter().text();
    for (const char *field : {"g_name", "g_jm", "g_sn", "g_sptm", "gg_name", "color_name"})
        QVERIFY2(f.contains(QString::fromLatin1(field) + QStringLiteral(" LIKE '%ABC%'")), qPrintable(f));
    // B matches by barcode and A by name, in purchase-count order.
    QCOMPARE(listed(p->gridGoods1()), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    p->tkey()->clear();
    QCOMPARE(p->gridGoods1()->rowCount(), 3);

    // Searching on Enter only.
    SysPara.cs_hcj = QStringLiteral("True");
    p->tkey()->setText(QStringLiteral("9a"));
    QCOMPARE(p->gridGoods1()->rowCount(), 3);
    QTest::keyClick(p->tkey(), Qt::Key_Return);
    QCOMPARE(listed(p->gridGoods1()), QStringList{QStringLiteral("B")});
    // Opening again clears the key and the filter.
    p->hide();
    openPicker();
    QVERIFY(p->tkey()->text().isEmpty());
    QCOMPARE(p->gridGoods1()->rowCount(), 3);
}

void TestCgjhAdd::supplierFilter()
{
    openPicker();
    // A supplier without audited receipts (a pending one does not count): both lists empty.
    stockfixture::purchase(QStringLiteral("CJ16110100001"), QStringLiteral("100001"), QStringLiteral("2016-11-01"), 0, 0);
    stockfixture::purchaseLine(QStringLiteral("CJ16110100001"), QStringLiteral("A"), 1, 1);
    p->chkGhs()->click();
    QCOMPARE(p->gridGoods1()->rowCount(), 0);
    p->cxPage()->setCurrentIndex(1);
    QCOMPARE(p->gridGoods2()->rowCount(), 0);
    db::runSql(QStringLiteral("update jxc_jhd set j_status=1"));
    // Clicking twice, off and then on, rebuilds the filtered lists now that the receipt is
    // audited. Only A, the goods on it, is listed.
    p->chkGhs()->click();
    p->chkGhs()->click();
    QCOMPARE(listed(p->gridGoods2()), QStringList{QStringLiteral("A")});
    p->cxPage()->setCurrentIndex(0);
    QCOMPARE(listed(p->gridGoods1()), QStringList{QStringLiteral("A")});
    p->chkGhs()->click();
    QCOMPARE(p->gridGoods1()->rowCount(), 3);
}

void TestCgjhAdd::sortByRequery()
{
    openPicker();
    DataGrid *g = p->gridGoods1();
    QHeaderView *h = g->view()->horizontalHeader();
    const int stock = g->model()->columnOf(QStringLiteral("kc_sl"));
    // Setting the sort indicator does what a header click does: the list is queried again with an
    // order by clause, here stock descending, B 9, A 5, C 1.
    h->setSortIndicator(stock, Qt::DescendingOrder);
    QVERIFY(p->allList()->sql().endsWith(QStringLiteral("order by g_kc desc")));
    QCOMPARE(listed(g), (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
    // The rows stand in the query's order: the grid does not sort them again.
    for (int i = 0; i < g->rowCount(); ++i)
        QCOMPARE(g->sourceRow(i), i);
    h->setSortIndicator(stock, Qt::AscendingOrder);
    QCOMPARE(listed(g), (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));

    // With the supplier filter every field is prefixed; a reload shows the usage order again.
    db::runSql(QStringLiteral("update jxc_jhd set j_status=1"));
    // With the supplier filter on, the query joins the receipts, so every order field gets the a.
    // prefix. Switching the filter resets the order to the purchase count.
    p->chkGhs()->click();
    QVERIFY(p->allList()->sql().endsWith(QStringLiteral("order by a.g_cgpl desc")));
    h->setSortIndicator(stock, Qt::DescendingOrder);
    QVERIFY(p->allList()->sql().endsWith(QStringLiteral("order by a.g_kc desc")));
    p->cxPage()->setCurrentIndex(1);
    QHeaderView *h2 = p->gridGoods2()->view()->horizontalHeader();
    h2->setSortIndicator(p->gridGoods2()->model()->columnOf(QStringLiteral("g_name")), Qt::AscendingOrder);
    QVERIFY(p->classList()->sql().endsWith(QStringLiteral("order by a.g_name")));
}

void TestCgjhAdd::severalGoodsAskTheRepeatQuestionOnce_data()
{
    // The answer to the repeat question and the basket expected afterwards.
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("added");
    // In list order (most purchased first).
    QTest::newRow("no") << false << QStringLiteral("C:1,A:1");
    QTest::newRow("yes") << true << QStringLiteral("C:1,B:1,A:1");
}

void TestCgjhAdd::severalGoodsAskTheRepeatQuestionOnce()
{
    QFETCH(bool, yes);
    QFETCH(QString, added);
    // B is already on the receipt being entered.
    stockfixture::purchaseLine(w->number(), QStringLiteral("B"), 1, 1);
    openPicker();
    DataGrid *g = p->gridGoods1();
    // The rows are selected in A, B, C order, but the test expects them to be added in list order.
    selectRows(g, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    msg::queueAnswer(yes ? msg::Answer::Yes : msg::Answer::No);
    // F8 adds all selected goods with one repeat question for the whole set, not one question per
    // goods.
    QTest::keyClick(p, Qt::Key_F8);
    QCOMPARE(msg::shownTexts(), QStringList{kRepeat});
    QCOMPARE(msg::shown().constFirst().caption, msg::captionQuestion);
    // Quick add at quantity 1; no line dialog.
    QCOMPARE(basket(), added);
    QVERIFY(lineCalls.seen.isEmpty());
    // The basket grid has one row per entry in the expected text: number of commas + 1.
    QCOMPARE(p->gridBasket()->rowCount(), int(added.count(QLatin1Char(',')) + 1));
    QVERIFY(curGoodsSn.isEmpty());
}

void TestCgjhAdd::oneGoodsThroughTheLineDialog()
{
    // Without a line dialog registered the goods goes in at the default values.
    modules::reset();
    openPicker();
    DataGrid *g = p->gridGoods1();
    g->setCurrentRow(0);
    p->btnSeleClick();
    QCOMPARE(basket(), QStringLiteral("C:1"));

    // Registering again brings the line dialog back and points the module names at w and p.
    registerWindows();
    g->setCurrentRow(2);
    // Return on row 2, which is A, opens the line dialog in add mode. The dialog adds A at
    // quantity 2.
    QTest::keyClick(g->view(), Qt::Key_Return);
    QCOMPARE(lineCalls.seen, QStringList{QStringLiteral("cgjh_add/A")});
    // All three hand-over globals are cleared after the dialog returns.
    QVERIFY(seleMode.isEmpty() && curGoodsSn.isEmpty() && retValue.isEmpty());
    QCOMPARE(basket(), QStringLiteral("C:1,A:2"));
    QCOMPARE(p->gridBasket()->rowCount(), 2);
    QVERIFY(msg::shownTexts().isEmpty());

    // Already in the basket: asked; No opens nothing.
    msg::queueAnswer(msg::Answer::No);
    // A is already in the basket, so the question comes first, and No opens no dialog.
    p->btnSeleClick();
    QCOMPARE(msg::shownTexts(), QStringList{kRepeat});
    QCOMPARE(lineCalls.seen.size(), 1);
    // Double-click with cs_tmzdsc on adds at once.
    SysPara.cs_tmzdsc = QStringLiteral("True");
    g->setCurrentRow(1);
    emit g->view()->doubleClicked(g->model()->index(1, 1));
    QCOMPARE(basket(), QStringLiteral("C:1,A:2,B:1"));
    QCOMPARE(lineCalls.seen.size(), 1);
}

void TestCgjhAdd::basketEdits()
{
    openPicker();
    // Buttons that need a row do nothing on an empty basket.
    p->btnModiClick();
    p->btnDelClick();
    p->btnRDelAllClick();
    QVERIFY(lineCalls.seen.isEmpty() && msg::shownTexts().isEmpty());

    goodspicker::addDirect(goodspicker::purchasePicker(), QStringLiteral("A"));
    goodspicker::addDirect(goodspicker::purchasePicker(), QStringLiteral("B"));
    // The basket grid is refreshed so that it shows the two rows added directly.
    p->openBasket();
    // Newest first: B, then A.
    DataGrid *b = p->gridBasket();
    // The grid shows the newest row first, while basket() reads in id order.
    QCOMPARE(b->text(0, QStringLiteral("g_sn")), QStringLiteral("B"));
    b->setCurrentRow(1);
    const QString idA = value(QStringLiteral("select id from jxc_tempspxf where g_sn='A'"));
    // F9 modifies the current row, A, and hands the line dialog A's basket id. The current row
    // stays on A afterwards.
    QTest::keyClick(p, Qt::Key_F9);
    QCOMPARE(lineCalls.seen, QStringList{QStringLiteral("cgjh_modi/A#") + idA});
    QVERIFY(seleMode.isEmpty() && curGoodsSn.isEmpty());
    QCOMPARE(p->currentBasketId(), idA.toLongLong());

    msg::queueAnswer(msg::Answer::No);
    QTest::keyClick(b->view(), Qt::Key_Delete);
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("您确定要删除当前选中的商品吗！")});
    QCOMPARE(basket(), QStringLiteral("A:1,B:1"));
    // No answer is queued for this delete, and the test expects it to go through.
    p->btnDelClick();
    QCOMPARE(basket(), QStringLiteral("B:1"));
    msg::clearShown();
    // Deleting all asks its own question; the test expects the delete to go through and the grid
    // to empty.
    p->btnRDelAllClick();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("您确定要删除当前全部商品吗！")});
    QCOMPARE(basket(), QString());
    QCOMPARE(b->rowCount(), 0);
}

void TestCgjhAdd::newGoodsThroughTheGoodsEntry()
{
    modules::registerWindow(QStringLiteral("TF_Spxxgl_Add"), [](QWidget *o) { return new FakeGoodsEntry(o); });
    openPicker();
    QVERIFY(p->btnAdd()->isVisibleTo(p));
    // A search key is set on the class page, so that the page switch and the kept search can be
    // checked after the save.
    p->cxPage()->setCurrentIndex(1);
    p->tkey()->setText(QStringLiteral("g1"));
    entrySaves = false;
    p->btnAddClick();
    QCOMPARE(lineCalls.seen, QStringList{QStringLiteral("goods:cgjh")});
    QVERIFY(newGoodsSn.isEmpty());
    // After a cancelled goods entry, no line dialog opens and the page stays as it was.
    QCOMPARE(p->cxPage()->currentIndex(), 1);

    // Saved: its line through the line dialog, and the list shows it, still searched.
    entrySaves = true;
    lineCalls.seen.clear();
    p->btnAddClick();
    // The saved goods goes straight to the line dialog in add mode, so it enters the basket at the
    // dialog's quantity of 2.
    QCOMPARE(lineCalls.seen, (QStringList{QStringLiteral("goods:cgjh"), QStringLiteral("cgjh_add/G100")}));
    QVERIFY(newGoodsSn.isEmpty() && seleMode.isEmpty() && curGoodsSn.isEmpty());
    QCOMPARE(basket(), QStringLiteral("G100:2"));
    QCOMPARE(p->cxPage()->currentIndex(), 0);
    QCOMPARE(listed(p->gridGoods1()), QStringList{QStringLiteral("G100")});
}

void TestCgjhAdd::confirmRenumbersATakenNumber()
{
    // An empty basket inserts nothing and keeps the number.
    openPicker();
    QCOMPARE(w->number(), kNumber);
    // Confirming an empty basket closes the picker without writing lines or showing a message.
    p->btnOKClick();
    QVERIFY(!p->isVisible());
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp")), QStringLiteral("0"));
    QCOMPARE(w->number(), kNumber);
    QVERIFY(msg::shownTexts().isEmpty());

    // Another operator's unsaved lines hold the shown number: the basket goes under the next.
    curAdmin = QStringLiteral("other");
    // This line is written while the operator is "other" and then marked as other's, so kNumber is
    // held by another operator's unsaved line.
    stockfixture::purchaseLine(kNumber, QStringLiteral("C"), 1, 1);
    db::runSql(QStringLiteral("update jxc_jhsp set a_name='other'"));
    curAdmin = QStringLiteral("admin");
    db::runSql(QStringLiteral("update jxc_goods set g_sptm='6901' where g_sn='A'"));
    // The callback runs once the picker is shown modally by the F2 key press that follows. F5 in
    // the picker confirms and closes it.
    testenv::inModal<TF_Cgjh_Add>([](TF_Cgjh_Add *picker) {
        QCOMPARE(picker->gridGoods1()->rowCount(), 3);
        goodspicker::addDirect(goodspicker::purchasePicker(), QStringLiteral("A"));
        goodspicker::addDirect(goodspicker::purchasePicker(), QStringLiteral("B"));
        picker->openBasket();
        QTest::keyClick(picker, Qt::Key_F5);
        QVERIFY(!picker->isVisible());
    });
    QTest::keyClick(w, Qt::Key_F2);
    // The basket's lines go under the next free number, 10002, because kNumber is taken.
    QCOMPARE(w->number(), QStringLiteral("CJ16110310002"));
    // Only the first of admin's lines is compared. It carries A's price, unit and the barcode set
    // just before.
    QCOMPARE(row(QStringLiteral("select gl_djh,g_sn,jh_dj,jh_sl,jh_zje,jh_zsl,g_zhxs,dw_name,g_sptm,a_name from jxc_jhsp "
                                "where a_name='admin' order by id")),
             QStringLiteral("CJ16110310002/A/3.5/1/3.5/1/1/个/6901/admin"));
    QCOMPARE(w->entryLineCount(), 2);
    QCOMPARE(basket(), QString());
    QVERIFY(w->btnModi()->isVisibleTo(w));
    // Confirming resets the mode to "cgjh".
    QCOMPARE(addMode, QStringLiteral("cgjh"));
}

void TestCgjhAdd::confirmIntoAPendingReceipt()
{
    stockfixture::supplier(QStringLiteral("100002"));
    stockfixture::purchase(QStringLiteral("CJ16110100001"), QStringLiteral("100002"), QStringLiteral("2016-11-01"), 0, 0);
    stockfixture::purchaseLine(QStringLiteral("CJ16110100001"), QStringLiteral("B"), 1, 2);
    // Page 1 is the pending receipts panel, and it selects the one pending receipt.
    w->cxPage()->setCurrentIndex(1);
    DocPending *pending = w->pending();
    QCOMPARE(pending->selectedNumber(), QStringLiteral("CJ16110100001"));
    testenv::inModal<TF_Cgjh_Add>([](TF_Cgjh_Add *picker) {
        // Adding goods from the panel opens the picker in mode cgjh_wsh with the pending receipt's
        // supplier.
        QCOMPARE(addMode, QStringLiteral("cgjh_wsh"));
        QCOMPARE(picker->partySn(), QStringLiteral("100002"));
        // B is on the pending receipt: the repeat question, answered No.
        msg::queueAnswer(msg::Answer::No);
        selectRows(picker->gridGoods1(), {QStringLiteral("A"), QStringLiteral("B")});
        picker->btnSeleClick();
        picker->btnOKClick();
    });
    // The callback above runs once this call opens the picker modally.
    pending->addGoodsClick();
    QCOMPARE(msg::shownTexts(), QStringList{kRepeat});
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh='CJ16110100001'")), QStringLiteral("2"));
    QCOMPARE(pending->linesQuery()->rows().rowCount(), 2);
    // Only A is added, and the due amount is worked out again from the lines: 2 for B + 3.5 for A
    // = 5.5.
    QCOMPARE(value(QStringLiteral("select j_yfje from jxc_jhd")), QStringLiteral("5.5"));
    // The receipt being entered keeps its number, because the lines went to the pending receipt.
    QCOMPARE(w->number(), kNumber);
    QCOMPARE(addMode, QStringLiteral("cgjh"));
}

void TestCgjhAdd::closeQuestion()
{
    openPicker();
    goodspicker::addDirect(goodspicker::purchasePicker(), QStringLiteral("A"));
    p->openBasket();
    // Cancel stays.
    msg::queueAnswer(msg::Answer::Cancel);
    // Cancel on the close question keeps the picker open and the basket intact.
    QTest::keyClick(p, Qt::Key_Escape);
    QVERIFY(p->isVisible());
    QCOMPARE(msg::shown().constLast().kind, msg::Kind::YesNoCancel);
    QCOMPARE(msg::shownTexts(), QStringList{kClose});
    QCOMPARE(basket(), QStringLiteral("A:1"));
    // No empties the basket and closes, nothing copied.
    msg::queueAnswer(msg::Answer::No);
    // No empties this operator's basket and copies nothing.
    p->btnCancelClick();
    QVERIFY(!p->isVisible());
    QCOMPARE(basket(), QString());
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp")), QStringLiteral("0"));
    // Yes copies into the receipt.
    openPicker();
    goodspicker::addDirect(goodspicker::purchasePicker(), QStringLiteral("B"));
    p->openBasket();
    msg::clearShown();
    msg::queueAnswer(msg::Answer::Yes);
    // close() goes through the same question as Escape; Yes copies the basket under kNumber and
    // empties it.
    p->close();
    QVERIFY(!p->isVisible());
    QCOMPARE(msg::shownTexts(), QStringList{kClose});
    QCOMPARE(row(QStringLiteral("select gl_djh,g_sn from jxc_jhsp")), kNumber + QStringLiteral("/B"));
    QCOMPARE(w->entryLineCount(), 1);
    QCOMPARE(basket(), QString());
    // An empty basket closes without a question.
    openPicker();
    msg::clearShown();
    // An empty basket closes without a question.
    p->btnCancelClick();
    QVERIFY(!p->isVisible());
    QVERIFY(msg::shownTexts().isEmpty());
}

// The moc include is needed because TestCgjhAdd, a Q_OBJECT class, is defined in this .cpp file.
QTEST_MAIN(TestCgjhAdd)
#include "tst_cgjh_add.moc"
