// The stocktaking's picker, count dialog and count import: the refusal of a goods already
// added (basket or stocktaking), quick add counted at the stock, the count dialog's preset,
// its negative refusal and zero, the copy under another operator's number, the import's
// statuses and summary (a goods twice in the sheet imports once), a count import beside
// another operator's unsaved lines of the same goods, and the template.

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "docframe/lineimport.h"
#include "platform/grid/datagrid.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "platform/widgets/currencyedit.h"
#include "stock/kcpd.h"
#include "stock/kcpd_add.h"
#include "stock/kcpd_import.h"
#include "stock/kcpd_sele.h"
#include "stock/stocktaking.h"
#include "tests/common/modal.h"
#include "tests/common/pickerinput.h"
#include "tests/common/testenv.h"
#include "tests/common/xlscaptions.h"
#include "tests/common/xlsxfixture.h"
#include "tests/stock/stockwindows.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;

using pickerinput::selectRows;

namespace {

// The refusal text is compared whole, CRLFs included, so any change to the picker's wording breaks
// repeatedGoodsAreRefused.
const QString kRepeat = QStringLiteral("该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！");

// The operator's basket as "goods:book/count", in the order added.
QString basket()
{
    // Reads the staging rows of the current operator only, ordered by id. ts_dj carries the book
    // quantity and ts_sl the count, so "A:5/5" is goods A with a book quantity of 5 counted as 5;
    // no rows gives an empty string.
    QStringList out;
    const RowSet r = db::readRows(QStringLiteral("select g_sn,ts_dj,ts_sl from jxc_tempspxf where a_name=? order by id"),
                                  {curAdmin});
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, 0) + ':' + r.text(i, 1) + '/' + r.text(i, 2);
    return out.join(',');
}

// The saved lines under one stocktaking number as "goods:book/count" (kc_sl then pd_sl), in id
// order so earlier lines come first, from every operator; an empty string when there are none.
QString lines(const QString &number)
{
    QStringList out;
    const RowSet r = db::readRows(QStringLiteral("select g_sn,kc_sl,pd_sl from jxc_kcpdsp where gl_djh=? order by id"),
                                  {number});
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, 0) + ':' + r.text(i, 1) + '/' + r.text(i, 2);
    return out.join(',');
}

} // namespace

class TestKcpdAdd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Each test starts from a fresh session with four goods whose stock is 5, 0, -2 and 12, so the
    // expected book quantities below follow from these figures.
    void init()
    {
        stockwindows::freshSession();
        // These globals are set before the window is built so every test opens it under the same
        // settings whatever an earlier test left.
        menuOpen = QStringLiteral("0");
        SysPara.cs_shdj = QStringLiteral("False");
        SysPara.cs_hcj = QStringLiteral("False");
        SysPara.cs_tmzdsc = QStringLiteral("False");
        stockfixture::goods(QStringLiteral("A"), 5, 2);
        stockfixture::goods(QStringLiteral("B"), 0, 3);
        stockfixture::goods(QStringLiteral("C"), -2, 1);
        stockfixture::goods(QStringLiteral("D"), 12, 1);
        db::runSql(QStringLiteral("update jxc_goods set g_jy=0"));
        w = testenv::moduleWindow<TF_Kcpd>("TF_Kcpd");
        w->resize(1000, 700);
        w->show();
    }
    // Restores the operator, clears recorded messages and empties the file answer, so a path set
    // by an import test cannot reach the next test's file dialog.
    void cleanup()
    {
        modules::reset();
        w = nullptr;
        curAdmin = QStringLiteral("admin");
        msg::clearShown();
        seams::setFileAnswer(QString());
    }

    void quickAddCountsAtTheStock();
    void repeatedGoodsAreRefused();
    void countDialog();
    void confirmUnderAnotherOperatorsNumber();
    void importRows();
    void importThroughTheWindow();
    void importBesideAnotherOperatorsDraft();
    void importTemplate();

private:
    TF_Kcpd *w = nullptr;
};

void TestKcpdAdd::quickAddCountsAtTheStock()
{
    // The handler is armed first and runs once the picker opens as a modal at btnAddOldClick
    // below; everything in the lambda happens inside that modal.
    testenv::inModal<TF_Kcpd_Add>([](TF_Kcpd_Add *p) {
        QVERIFY(!p->chkGhs()->isVisible());
        selectRows(p->gridGoods1(), {"A", "B", "C"});
        p->btnSeleClick();
        // Quick add takes the count straight from the stock, negative stock included: C's -2 is
        // counted as -2.
        QCOMPARE(basket(), QStringLiteral("A:5/5,B:0/0,C:-2/-2"));
        QCOMPARE(p->gridBasket()->rowCount(), 3);
        // The basket's footer sums the book quantities.
        QCOMPARE(p->gridBasket()->sum(QStringLiteral("ts_dj")), 3.0);
        // Enter in a goods list selects, as the picker's hint says: the count dialog of
        // the goods typed in the search box.
        QTest::keyClicks(p->tkey(), QStringLiteral("D"));
        QTest::keyClick(p->tkey(), Qt::Key_Down);
        // Typing D in the search box narrows the list to that one row, so the Return below acts on
        // D and opens its count dialog.
        QCOMPARE(p->gridGoods1()->rowCount(), 1);
        QCOMPARE(p->gridGoods1()->text(0, QStringLiteral("g_sn")), QStringLiteral("D"));
        testenv::inModal<TF_Kcpd_Sele>([](TF_Kcpd_Sele *d) {
            // The dialog presets the count to D's stock of 12; F5 confirms the changed count of
            // 11.
            QCOMPARE(d->tsl()->value(), 12.0);
            d->tsl()->setValue(11);
            QTest::keyClick(d, Qt::Key_F5);
        });
        QTest::keyClick(p->gridGoods1()->view(), Qt::Key_Return);
        QCOMPARE(basket(), QStringLiteral("A:5/5,B:0/0,C:-2/-2,D:12/11"));
        p->btnOKClick();
    });
    w->btnAddOldClick();
    // 确定 moves the basket onto the stocktaking: four lines, a book total of 5+0-2+12 = 15, and the
    // staging rows are gone.
    QCOMPARE(lines(w->number()), QStringLiteral("A:5/5,B:0/0,C:-2/-2,D:12/11"));
    QCOMPARE(w->entryLineCount(), 4);
    QCOMPARE(w->tkcsl()->value(), 15.0);
    QCOMPARE(basket(), QString());
}

void TestKcpdAdd::repeatedGoodsAreRefused()
{
    // This staged A never shows in the picker, since opening the picker clears the basket, as
    // checked at the first step inside the modal.
    kcpd::addAtStock("A");   // emptied by the picker's opening
    // A saved line for A with a count of 4 under the window's number; refreshEntry makes the
    // window load it.
    db::insertRow("jxc_kcpdsp", {{"gl_djh", w->number()}, {"g_sn", "A"}, {"pd_sl", 4}, {"kc_sl", 5}, {"a_name", "admin"}});
    w->refreshEntry();
    testenv::inModal<TF_Kcpd_Add>([](TF_Kcpd_Add *p) {
        QCOMPARE(basket(), QString());
        // One goods already on the stocktaking: the refusal, nothing added, no dialog.
        selectRows(p->gridGoods1(), {"A"});
        // With one row selected and current, btnSeleClick takes the single-goods path, which here
        // refuses instead of opening the count dialog.
        p->gridGoods1()->setCurrentRow(p->gridGoods1()->selectedRows().constFirst());
        p->btnSeleClick();
        QCOMPARE(msg::shownTexts(), QStringList{kRepeat});
        QCOMPARE(msg::shown().constFirst().caption, msg::captionInfo);
        QCOMPARE(basket(), QString());
        // Several with one already added: the refusal once, the others added.
        kcpd::addAtStock("B");
        msg::clearShown();
        selectRows(p->gridGoods1(), {"A", "B", "C", "D"});
        p->btnSeleClick();
        QCOMPARE(msg::shownTexts(), QStringList{kRepeat});
        QCOMPARE(basket(), QStringLiteral("B:0/0,C:-2/-2,D:12/12"));
        p->btnOKClick();
    });
    w->btnAddOldClick();
    // The saved A keeps its count of 4; the picker's goods are appended after it.
    QCOMPARE(lines(w->number()), QStringLiteral("A:5/4,B:0/0,C:-2/-2,D:12/12"));
}

void TestKcpdAdd::countDialog()
{
    testenv::inModal<TF_Kcpd_Add>([](TF_Kcpd_Add *p) {
        // D's count dialog: its stock label reads 12 and the count starts there.
        testenv::inModal<TF_Kcpd_Sele>([](TF_Kcpd_Sele *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("盘点商品设置"));
            QCOMPARE(d->gkc()->text(), QStringLiteral("12"));
            QCOMPARE(d->tsl()->value(), 12.0);
            QVERIFY(!d->tgpjjj()->isVisible());
            QVERIFY(!d->historyGrid()->isVisible());
            d->tsl()->setValue(-1);
            // A negative count is refused with a message and the dialog stays open; the count of
            // 10 is then accepted with F5.
            d->btnOKClick();
            QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("数量不能为负数！")});
            QVERIFY(d->isVisible());
            d->tsl()->setValue(10);
            QTest::keyClick(d, Qt::Key_F5);
            QVERIFY(!d->isVisible());
        });
        // Finds D's row, selects it and makes it current so btnSeleClick opens the armed dialog
        // for D.
        for (int i = 0; i < p->gridGoods1()->rowCount(); ++i)
            if (p->gridGoods1()->text(i, "g_sn") == "D")
                selectRows(p->gridGoods1(), {"D"}), p->gridGoods1()->setCurrentRow(i);
        p->btnSeleClick();
        QCOMPARE(basket(), QStringLiteral("D:12/10"));
        // A count of zero is a count.
        testenv::inModal<TF_Kcpd_Sele>([](TF_Kcpd_Sele *d) {
            // Modifying a basket row presets the dialog with the row's count (10), not the stock;
            // 0 is accepted.
            QCOMPARE(d->tsl()->value(), 10.0);
            d->tsl()->setValue(0);
            d->btnOKClick();
        });
        p->gridBasket()->setCurrentRow(0);
        p->btnModiClick();
        QCOMPARE(basket(), QStringLiteral("D:12/0"));
        p->btnOKClick();
    });
    w->btnAddOldClick();
    QCOMPARE(lines(w->number()), QStringLiteral("D:12/0"));

    // The window's 修改 changes the count of the entry line, never its book quantity.
    w->cxGrid()->setCurrentRow(0);
    testenv::inModal<TF_Kcpd_Sele>([](TF_Kcpd_Sele *d) {
        // The window's dialog starts from the line's saved count of 0; after confirming 11, kc_sl
        // stays 12.
        QCOMPARE(d->tsl()->value(), 0.0);
        d->tsl()->setValue(11);
        d->btnOKClick();
    });
    w->btnModiClick();
    QCOMPARE(lines(w->number()), QStringLiteral("D:12/11"));
    QCOMPARE(w->tpdsl()->value(), 11.0);
    // seleMode is left empty once the window's modify is done.
    QCOMPARE(seleMode, QString());
}

void TestKcpdAdd::confirmUnderAnotherOperatorsNumber()
{
    const QString number = w->number();
    // Another operator's unsaved B line under the number the window currently shows.
    db::insertRow("jxc_kcpdsp", {{"gl_djh", number}, {"g_sn", "B"}, {"pd_sl", 1}, {"kc_sl", 0}, {"a_name", "other"}});
    testenv::inModal<TF_Kcpd_Add>([](TF_Kcpd_Add *p) {
        // An empty basket: 确定 writes nothing.
        kcpd::addAtStock("A");
        p->openBasket();
        QTest::keyClick(p, Qt::Key_F5);
    });
    w->btnAddOldClick();
    // Because the shown number already holds another operator's line, the operator's lines go to a
    // fresh number with the same prefix, and the other line stays where it was.
    QVERIFY(w->number() != number);
    QVERIFY(w->number().startsWith(QStringLiteral("PD161120")));
    QCOMPARE(lines(w->number()), QStringLiteral("A:5/5"));
    QCOMPARE(lines(number), QStringLiteral("B:0/1"));
}

void TestKcpdAdd::importRows()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("counts.xlsx");
    // A saved D line under the target number makes D's sheet row a duplicate of the stocktaking.
    db::insertRow("jxc_kcpdsp", {{"gl_djh", "PD16112000001"}, {"g_sn", "D"}, {"pd_sl", 1}, {"kc_sl", 12}, {"a_name", "admin"}});
    QVERIFY(xlsxfixture::writeRows(path, {{"盘点数量", "商品编号"}, {"4", "A"}, {"", "B"}, {"3", "X9"}, {"", "X8"},
                                          {"-1", "C"}, {"0", "B"}, {"7", "A"}, {"2", "D"}}));
    // Each sheet row is staged with a status in ts_note and a code in ghs_sn (0 importable, 2
    // failed); ts_zje holds the book stock, 0 for an unknown goods. Of 8 rows only A with 4 and B
    // with 0 pass: empty, negative and unknown rows fail, the second A repeats the sheet and D
    // repeats the stocktaking.
    const lineimport::Counts c = lineimport::readSheet(lineimport::stocktaking(), path, curAdmin, "PD16112000001");
    QCOMPARE(c.rows, 8);
    QCOMPARE(c.failed, 6);
    const RowSet r = db::readRows("select g_sn,ghs_sn,ts_note,ts_sl,ts_zje from jxc_tempspxf where a_name=? order by id",
                                  {curAdmin});
    QStringList got;
    for (int i = 0; i < r.rowCount(); ++i)
        got << QStringList{r.text(i, 0), r.text(i, 1), r.text(i, 2), r.text(i, 3), r.text(i, 4)}.join('|');
    QCOMPARE(got, (QStringList{"A|0|可顺利导入|4|5", "B|2|数量不能为空||0", "X9|2|商品编号不正确|3|0",
                               "X8|2|商品编号不正确||0", "C|2|数量不能为负数|-1|-2", "B|0|可顺利导入|0|0",
                               "A|2|该商品已存在|7|5", "D|2|该商品已存在|2|12"}));
    // Only the importable rows are appended after the existing D line, and the staging rows are
    // cleared.
    lineimport::copyRows(lineimport::stocktaking(), "PD16112000001", curAdmin);
    QCOMPARE(lines("PD16112000001"), QStringLiteral("D:12/1,A:5/4,B:0/0"));
    QCOMPARE(basket(), QString());
}

void TestKcpdAdd::importThroughTheWindow()
{
    QTemporaryDir dir;
    auto *d = qobject_cast<LineImportWindow *>(modules::window(QStringLiteral("TF_Kcpd_Import"), w));
    QVERIFY(d);
    d->show();
    QCOMPARE(d->windowTitle(), QStringLiteral("盘点数据导入"));
    // F5 before any sheet is loaded refuses with the no-data message.
    QTest::keyClick(d, Qt::Key_F5);
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("模板中没有数据，不能进行导入操作！")});
    const QString path = dir.filePath("three.xlsx");
    QVERIFY(xlsxfixture::writeRows(path, {{"盘点数量", "商品编号"}, {"4", "A"}, {"", "B"}, {"3", "X9"}}));
    // The file dialog answers with this path, so F2 loads the sheet and F5 imports it: 3 rows, A
    // succeeds, B and X9 fail.
    seams::setFileAnswer(path);
    QTest::keyClick(d, Qt::Key_F2);
    QTest::keyClick(d, Qt::Key_F5);
    QCOMPARE(msg::shownTexts().constLast(), QStringLiteral("导入完毕\r\n\r\n共3条记录\r\n\r\n成功导入1条\r\n\r\n失败2条"));
    QCOMPARE(lines(w->number()), QStringLiteral("A:5/4"));
    // The window only shows the imported line after refreshEntry: one line with a count of 4.
    w->refreshEntry();
    QCOMPARE(w->entryLineCount(), 1);
    QCOMPARE(w->tpdsl()->value(), 4.0);
}

// Another operator's unsaved line of a goods under the number the window shows is not on
// this operator's stocktaking: the count imports, the lines move to a fresh number, and
// the other draft stays as it was. A goods on the operator's own lines is still refused.
void TestKcpdAdd::importBesideAnotherOperatorsDraft()
{
    const QString number = w->number();
    // op2's unsaved A line under the number the window shows.
    db::insertRow("jxc_kcpdsp", {{"gl_djh", number}, {"g_sn", "A"}, {"pd_sl", 9}, {"kc_sl", 5}, {"a_name", "op2"}});
    QTemporaryDir dir;
    const QString path = dir.filePath("counts.xlsx");
    QVERIFY(xlsxfixture::writeRows(path, {{"盘点数量", "商品编号"}, {"4", "A"}}));
    auto *d = qobject_cast<LineImportWindow *>(modules::window(QStringLiteral("TF_Kcpd_Import"), w));
    QVERIFY(d);
    d->show();
    // Reads the staged status of the current operator's single sheet row.
    const auto note = [] { return value("select ts_note from jxc_tempspxf where a_name=?", {curAdmin}); };
    seams::setFileAnswer(path);
    QTest::keyClick(d, Qt::Key_F2);
    QCOMPARE(note(), QStringLiteral("可顺利导入"));
    QTest::keyClick(d, Qt::Key_F5);
    QCOMPARE(msg::shownTexts().constLast(), QStringLiteral("导入完毕\r\n\r\n共1条记录\r\n\r\n成功导入1条\r\n\r\n失败0条"));
    // The import moves the operator's lines to a fresh number; op2's line keeps its count of 9
    // under the old one.
    QVERIFY(w->number() != number);
    QCOMPARE(lines(w->number()), QStringLiteral("A:5/4"));
    QCOMPARE(lines(number), QStringLiteral("A:5/9"));
    // The same sheet again: A stands on this operator's stocktaking now.
    d->show();
    QTest::keyClick(d, Qt::Key_F2);
    QCOMPARE(note(), QStringLiteral("该商品已存在"));
}

void TestKcpdAdd::importTemplate()
{
    // The template is read from the runtime directory named by JXC_RUNTIME_DIR; it must have five
    // captions and no data rows.
    const QString file = qEnvironmentVariable("JXC_RUNTIME_DIR") + QStringLiteral("/模板文件/库存盘点模板.xls");
    const spreadsheet::Sheet s = spreadsheet::readFirstSheet(file);
    QCOMPARE(s.rows.rowCount(), 0);
    QStringList captions;
    for (int c = 0; c < s.rows.columnCount(); ++c)
        captions << s.rows.columnName(c);
    QCOMPARE(captions, (QStringList{"盘点数量", "商品编号", "商品名称", "单位", "规格型号"}));
    const QList<int> colours = testenv::captionColours(file);
    QCOMPARE(colours.size(), 5);
    for (int c = 0; c < colours.size(); ++c)
        QCOMPARE(colours[c] == 0x000A, c < 2);
}

QTEST_MAIN(TestKcpdAdd)
#include "tst_kcpd_add.moc"
