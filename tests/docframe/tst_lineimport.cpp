// The purchase and sale line imports: reading a sheet into the operator's basket with a
// status per row (one fixture saved by LibreOffice Calc as .xls and .xlsx from the .fods
// beside it), copying the good rows into the document under the entry number's check,
// the window's steps and refusals, the two templates, sheets longer than the blocks the
// load looks goods up and writes the basket in, and a load that fails late in a file.

#include "core/database/db.h"
#include "core/database/dberror.h"
#include "core/database/listquery.h"
#include "core/database/transaction.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "docframe/lineimport.h"
#include "docframe/lineimportwindow.h"
#include "platform/grid/datagrid.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "shell/modules.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/common/xlscaptions.h"
#include "tests/common/xlstable.h"
#include "tests/common/xlsxfixture.h"
#include "trading/cgjh.h"
#include "trading/spxs.h"
#include "trading/trading.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using stockfixture::value;

namespace {

QString fixture(const QString &name)
{
    return qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/tests/docframe/fixtures/") + name;
}

// A one-sheet workbook of the given rows (the first is the heading row); a cell that reads
// as a number is written as one, an empty text leaves the cell out.
QString sheet(const QTemporaryDir &dir, const QList<QStringList> &rows, const QString &name = "lines.xlsx")
{
    const QString path = dir.filePath(name);
    if (!xlsxfixture::writeRows(path, rows))
        qFatal("sheet not written");
    return path;
}

// Rows as "a|b" lines.
QString table(const QString &sql, const db::Params &p = {})
{
    const RowSet r = db::readRows(sql, p);
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < r.columnCount(); ++c)
            cells << r.text(i, c);
        out << cells.join('|');
    }
    return out.join('\n');
}

const QStringList purchaseHeading{"商品编号", "商品名称", "单位", "规格型号", "颜色", "单价", "数量"};

// Goods L000, L001 ... named 商品L000 ..., stock 2, cost 8, sale price 10.
QString manySn(int i) { return QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0')); }
void manyGoods(int n)
{
    Transaction t;
    db::Statement g("insert into jxc_goods (g_sn,g_name,dw_name,g_kc,g_pjjj,g_sj) values (?,?,'个',2,8,10)");
    for (int i = 0; i < n; ++i)
        g.exec({manySn(i), "商品" + manySn(i)});
    t.commit();
}

// A sheet of the kind's layout, one row a goods number, each with price 3 and quantity
// (or count) qty.
QList<QStringList> kindRows(int kind, const QStringList &numbers, const QString &badQtyAt = QString())
{
    QList<QStringList> rows;
    rows << (kind == 2 ? QStringList{"盘点数量", "商品编号"}
                       : kind == 1 ? QStringList{"商品编号", "商品名称", "单位", "规格型号", "颜色", "单价", "折扣率", "数量"}
                                   : QStringList{"商品编号", "商品名称", "单位", "规格型号", "颜色", "单价", "数量"});
    for (const QString &sn : numbers) {
        const QString qty = sn == badQtyAt ? QStringLiteral("两个") : QStringLiteral("1");
        if (kind == 2)
            rows << QStringList{qty, sn};
        else if (kind == 1)
            rows << QStringList{sn, "商品" + sn, "", "", "", "3", "", qty};
        else
            rows << QStringList{sn, "商品" + sn, "", "", "", "3", qty};
    }
    return rows;
}

const lineimport::Kind &kindOf(int kind)
{
    return kind == 0 ? lineimport::purchase() : kind == 1 ? lineimport::sale() : lineimport::stocktaking();
}

QString basket(const QString &status = "ts_dzl")
{
    const RowSet r = db::readRows("select g_sn," + status + ",ts_note from jxc_tempspxf where a_name=? order by id",
                                  {curAdmin});
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, 0) + ":" + r.text(i, 1) + ":" + r.text(i, 2);
    return out.join(',');
}

} // namespace

class TestLineImport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockfixture::freshSession();
        modules::reset();
        trading::registerWindows();
        menuOpen = QStringLiteral("0");
        SysPara.cs_zjews = QStringLiteral("True");
        for (const char *sn : {"A", "B", "C", "D"})
            stockfixture::goods(QString::fromLatin1(sn), 10, 8);
    }
    void cleanup()
    {
        delete w;
        w = nullptr;
        msg::clearShown();
        seams::setFileAnswer(QString());
    }

    void purchaseRows_data();
    void purchaseRows();
    void saleRows_data();
    void saleRows();
    void purchaseWindowImports();
    void importMovesOffAnotherOperatorsNumber();
    void refusals();
    void cellsThatAreNoFigures_data();
    void cellsThatAreNoFigures();
    void saleWindowImports();
    void importAfterAGoodsWasDeleted();
    void templates();
    void captionsWithLineBreaks_data();
    void captionsWithLineBreaks();
    void longSheets_data();
    void longSheets();
    void amplifyingSheet_data();
    void amplifyingSheet();
    void failureMidFile_data();
    void failureMidFile();

private:
    TF_Cgjh *openReceipt()
    {
        w = new TF_Cgjh;
        w->resize(1000, 700);
        w->show();
        return w;
    }
    LineImportWindow *importWindow()
    {
        auto *d = qobject_cast<LineImportWindow *>(modules::window(QStringLiteral("TF_Cgjh_Import"), w));
        d->show();
        return d;
    }
    TF_Cgjh *w = nullptr;
};

void TestLineImport::purchaseRows_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xls") << "lines_cgjh.xls";
    QTest::newRow("xlsx") << "lines_cgjh.xlsx";
}

void TestLineImport::purchaseRows()
{
    QFETCH(QString, file);
    db::insertRow("jxc_tempspxf", {{"g_sn", "OLD"}, {"a_name", curAdmin}});
    db::insertRow("jxc_tempspxf", {{"g_sn", "A"}, {"a_name", "other"}});
    const lineimport::Counts c = lineimport::readSheet(lineimport::purchase(), fixture(file), curAdmin);
    QCOMPARE(c.rows, 8);
    QCOMPARE(c.failed, 6);
    // A name that differs shows as a problem (1) and is left out; an unknown number with
    // an empty quantity ends as "数量不能为空"; a number read before is refused even when
    // its first row failed; another operator's basket does not count.
    QCOMPARE(basket(), QString("A:0:可顺利导入,B:1:商品名称和编号不一致,X9:2:商品不存在,X8:2:数量不能为空,"
                               "X9:2:该商品已存在,C:0:可顺利导入,D:2:数量不能为零或负数,A:2:该商品已存在"));
    // An empty price reads 0; the unit and barcode are the goods'.
    QCOMPARE(table("select ts_dj,ts_sl,ts_zje,ts_zsl,g_zhxs,dw_name from jxc_tempspxf where g_sn='C' and a_name=?",
                               {curAdmin}),
             QString("0|4|0|4|1|个"));
    QCOMPARE(value("select ts_zje from jxc_tempspxf where g_sn='A' and a_name='admin' and ts_dzl=0").toDouble(), 7.0);

    lineimport::copyRows(lineimport::purchase(), "CJ16110310001", curAdmin);
    QCOMPARE(table("select g_sn,jh_dj,jh_sl,jh_zje,jh_zsl,g_zhxs,a_name from jxc_jhsp order by id"),
             QString("A|3.5|2|7|2|1|admin\nC|0|4|0|4|1|admin"));
    QCOMPARE(value("select count(*) from jxc_tempspxf where a_name='admin'"), QString("0"));
    QCOMPARE(value("select count(*) from jxc_tempspxf where a_name='other'"), QString("1"));
}

void TestLineImport::saleRows_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xls") << "lines_spxs.xls";
    QTest::newRow("xlsx") << "lines_spxs.xlsx";
}

void TestLineImport::saleRows()
{
    QFETCH(QString, file);
    db::insertRow("jxc_tempspxf", {{"g_sn", "D"}, {"ghs_sn", "0"}, {"a_name", "other"}});
    const lineimport::Counts c = lineimport::readSheet(lineimport::sale(), fixture(file), curAdmin);
    QCOMPARE(c.rows, 5);
    QCOMPARE(c.failed, 3);
    // The sale imports a name that differs.
    QCOMPARE(basket("ghs_sn"), QString("A:0:可顺利导入,B:0:商品名称和编号不一致,C:2:单价不能为空,D:2:单价不能为零或负数,"
                                       "A:2:该商品已存在"));
    lineimport::copyRows(lineimport::sale(), "XS16110310001", curAdmin);
    // 12 × 0.9 × 3 = 32.4; an empty rate is 1 under a row of 0.9; cost from g_pjjj.
    QCOMPARE(table("select g_sn,ls_dj,ls_dzl,ls_sl,ls_zje,ls_zhje,ls_cbj,ls_zcb,ls_zsl,g_zhxs,a_name "
                               "from jxc_lsxssp order by id"),
             QString("A|12|0.9|3|32.4|32.4|8|24|3|1|admin\nB|10|1|2|20|20|8|16|2|1|admin"));
    // Another operator's basket rows are never copied.
    QCOMPARE(value("select count(*) from jxc_lsxssp where a_name='other'"), QString("0"));
}

void TestLineImport::purchaseWindowImports()
{
    openReceipt();
    const QString number = w->number();
    QTemporaryDir dir;
    seams::setFileAnswer(sheet(dir, {purchaseHeading,
                                     {"A", "商品A", "", "", "", "3.5", "2"},
                                     {"B", "商品B", "", "", "", "2", "1"},
                                     {"X1", "", "", "", "", "1", "1"},
                                     {"C", "商品C", "", "", "", "1", "0"},
                                     {"D", "商品D", "", "", "", "2.5", "4"}}));
    LineImportWindow *d = importWindow();
    QVERIFY(!d->nextButton()->isEnabled());
    QTest::keyClick(d, Qt::Key_F2);
    QVERIFY(d->nextButton()->isEnabled());
    d->nextButton()->click();
    QVERIFY(d->step2()->isVisibleTo(d));
    QCOMPARE(d->grid()->rowCount(), 5);
    QTest::keyClick(d, Qt::Key_F5);
    QCOMPARE(msg::shownTexts().value(0),
             QString("导入完毕\r\n\r\n共5条记录\r\n\r\n成功导入3条\r\n\r\n失败2条\r\n\r\n重复的商品不能导入！"));
    QVERIFY(!d->isVisible());
    QCOMPARE(value("select count(*) from jxc_jhsp where gl_djh=? and a_name='admin'", {number}), QString("3"));
    QCOMPARE(w->number(), number);
    // The receipt shows its new lines and totals.
    QCOMPARE(w->linesQuery()->rows().rowCount(), 3);
}

void TestLineImport::importMovesOffAnotherOperatorsNumber()
{
    openReceipt();
    const QString number = w->number();
    stockfixture::purchaseLine(number, "B", 1, 2);
    db::runSql("update jxc_jhsp set a_name='other'");
    QTemporaryDir dir;
    seams::setFileAnswer(sheet(dir, {purchaseHeading, {"A", "商品A", "", "", "", "3", "1"}}));
    LineImportWindow *d = importWindow();
    QTest::keyClick(d, Qt::Key_F2);
    // F5 in step 1 imports at once.
    QTest::keyClick(d, Qt::Key_F5);
    QVERIFY(w->number() != number);
    QCOMPARE(value("select gl_djh from jxc_jhsp where a_name='admin'"), w->number());
    QCOMPARE(value("select count(*) from jxc_jhsp where gl_djh=?", {number}), QString("1"));
}

void TestLineImport::refusals()
{
    openReceipt();
    QTemporaryDir dir;
    LineImportWindow *d = importWindow();
    // A heading-only sheet.
    seams::setFileAnswer(sheet(dir, {purchaseHeading}, "empty.xlsx"));
    QTest::keyClick(d, Qt::Key_F2);
    QTest::keyClick(d, Qt::Key_F5);
    QCOMPARE(msg::shownTexts().constLast(), QString("模板中没有数据，不能进行导入操作！"));
    // A good file, then a text file named .xls: the basket and the counts stay.
    seams::setFileAnswer(sheet(dir, {purchaseHeading, {"A", "商品A", "", "", "", "3", "1"}}));
    QTest::keyClick(d, Qt::Key_F2);
    QFile f(dir.filePath("text.xls"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("商品编号,数量\nA,1\n");
    f.close();
    seams::setFileAnswer(f.fileName());
    QTest::keyClick(d, Qt::Key_F2);
    QCOMPARE(msg::shownTexts().constLast(), QString("您没有安装Excel或导入文件不是Excel，不能进行导入操作！"));
    QCOMPARE(basket(), QString("A:0:可顺利导入"));
    QCOMPARE(d->counts().rows, 1);
    // A quantity that is no number stops the load with a clear message; nothing of that
    // file, nor of the one before, can then be imported.
    seams::setFileAnswer(sheet(dir, {purchaseHeading,
                                     {"B", "商品B", "", "", "", "2", "1"},
                                     {"C", "商品C", "", "", "", "2", "两个"}},
                               "bad.xlsx"));
    QTest::keyClick(d, Qt::Key_F2);
    QCOMPARE(msg::shownTexts().constLast(), QString("第2条记录的数量“两个”不是有效的数字，文件未能导入！"));
    QVERIFY(!d->nextButton()->isEnabled());
    QCOMPARE(basket(), QString());
    QTest::keyClick(d, Qt::Key_F5);
    QCOMPARE(msg::shownTexts().constLast(), QString("模板中没有数据，不能进行导入操作！"));
    QCOMPARE(value("select count(*) from jxc_jhsp"), QString("0"));
}

// A cell that toDouble would take as infinite or NaN, or a value no column holds, stops
// the load of every import kind: nothing reaches the basket, so nothing can post.
void TestLineImport::cellsThatAreNoFigures_data()
{
    QTest::addColumn<int>("kind");   // 0 purchase, 1 sale, 2 stocktaking counts
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("why");
    // A cell may come back in the reader's own number text, so only the message's frame
    // is compared.
    const QString bad = "不是有效的数字，文件未能导入！";
    const QString big = "超出允许的范围，文件未能导入！";
    for (int kind : {0, 1, 2}) {
        const char *k = kind == 0 ? "purchase" : kind == 1 ? "sale" : "counts";
        QTest::addRow("%s inf qty", k) << kind << "3" << "inf" << "数量" << bad;
        QTest::addRow("%s nan qty", k) << kind << "3" << "nan" << "数量" << bad;
        QTest::addRow("%s -Infinity qty", k) << kind << "3" << "-Infinity" << "数量" << bad;
        QTest::addRow("%s 1e999 qty", k) << kind << "3" << "1e999" << "数量" << big;
        QTest::addRow("%s 1e30 qty", k) << kind << "3" << "1e30" << "数量" << big;
    }
    for (int kind : {0, 1}) {
        const char *k = kind == 0 ? "purchase" : "sale";
        QTest::addRow("%s -inf price", k) << kind << "-inf" << "1" << "单价" << bad;
        QTest::addRow("%s 1e999 price", k) << kind << "1e999" << "1" << "单价" << big;
        // Each fits, the amount they make does not.
        QTest::addRow("%s amount too large", k) << kind << "1e12" << "1e11" << "数量" << big;
    }
    // The count posts its difference at the goods' cost (8).
    QTest::newRow("counts difference too large") << 2 << "" << "2e21" << "数量" << big;
}

void TestLineImport::cellsThatAreNoFigures()
{
    QFETCH(int, kind);
    QFETCH(QString, price);
    QFETCH(QString, qty);
    QFETCH(QString, field);
    QFETCH(QString, why);
    QTemporaryDir dir;
    QList<QStringList> rows;
    const lineimport::Kind &k = kind == 0 ? lineimport::purchase() : kind == 1 ? lineimport::sale()
                                                                               : lineimport::stocktaking();
    if (kind == 2)
        rows = {{"盘点数量", "商品编号"}, {"4", "A"}, {qty, "B"}};
    else if (kind == 1)
        rows = {{"商品编号", "商品名称", "单位", "规格型号", "颜色", "单价", "折扣", "数量"},
                {"A", "商品A", "", "", "", "3", "1", "1"},
                {"B", "商品B", "", "", "", price, "1", qty}};
    else
        rows = {purchaseHeading, {"A", "商品A", "", "", "", "3", "1"}, {"B", "商品B", "", "", "", price, qty}};
    db::insertRow("jxc_tempspxf", {{"g_sn", "C"}, {"ghs_sn", "0"}, {"a_name", curAdmin}});
    try {
        lineimport::readSheet(k, sheet(dir, rows), curAdmin, "PD16112000001");
        QFAIL("the load went through");
    } catch (const stepimport::LoadStopped &e) {
        QVERIFY2(e.message().startsWith("第2条记录的" + field + "“") && e.message().endsWith("”" + why),
                 qPrintable(e.message()));
    }
    QCOMPARE(value("select count(*) from jxc_tempspxf"), QString("0"));
}

void TestLineImport::saleWindowImports()
{
    auto *sale = new TF_Spxs;
    sale->resize(1000, 700);
    sale->show();
    const QString number = sale->number();
    auto *d = qobject_cast<LineImportWindow *>(modules::window(QStringLiteral("TF_Spxs_Import"), sale));
    QVERIFY(d);
    d->show();
    const QStringList heading{"商品编号", "商品名称", "单位", "规格型号", "颜色", "单价", "折扣率", "数量"};
    QTemporaryDir dir;
    seams::setFileAnswer(sheet(dir, {heading, {"A", "商品A", "", "", "", "12", "0.9", "3"}, {"B", "商品B", "", "", "", "10", "", "1"},
                                     {"C", "商品C", "", "", "", "", "", "1"}},
                               "first.xlsx"));
    QTest::keyClick(d, Qt::Key_F2);
    // A second file before importing: only its rows count.
    seams::setFileAnswer(sheet(dir, {heading, {"A", "商品A", "", "", "", "12", "0.9", "3"}, {"D", "商品D", "", "", "", "0", "", "1"}},
                               "second.xlsx"));
    QTest::keyClick(d, Qt::Key_F2);
    // N and P change the steps.
    QTest::keyClick(d, Qt::Key_N);
    QVERIFY(d->step2()->isVisibleTo(d));
    QCOMPARE(d->grid()->rowCount(), 2);
    QTest::keyClick(d, Qt::Key_P);
    QVERIFY(d->step1()->isVisibleTo(d));
    QTest::keyClick(d, Qt::Key_F2);
    QTest::keyClick(d, Qt::Key_F5);
    QCOMPARE(msg::shownTexts().constLast(),
             QString("导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入1条\r\n\r\n失败1条\r\n\r\n重复的商品不能导入！"));
    QCOMPARE(table("select g_sn,ls_zje from jxc_lsxssp where gl_djh=?", {number}), QString("A|32.4"));
    QCOMPARE(sale->linesQuery()->rows().rowCount(), 1);
    delete sale;
}

// A goods deleted on another workstation after the sheet was read: the import is refused
// with nothing copied, the window stays on the basket with that row failing, and the next
// press imports the rest without the sheet being read again.
void TestLineImport::importAfterAGoodsWasDeleted()
{
    auto *sale = new TF_Spxs;
    sale->show();
    const QString number = sale->number();
    auto *d = qobject_cast<LineImportWindow *>(modules::window(QStringLiteral("TF_Spxs_Import"), sale));
    QVERIFY(d);
    d->show();
    QTemporaryDir dir;
    seams::setFileAnswer(sheet(dir, kindRows(1, {"A", "B"})));
    QTest::keyClick(d, Qt::Key_F2);
    QTest::keyClick(d, Qt::Key_N);
    db::runSql("delete from jxc_goods where g_sn='B'");
    QTest::keyClick(d, Qt::Key_F5);
    QCOMPARE(msg::shownTexts(), QStringList{"该商品已被删除！"});
    QCOMPARE(value("select count(*) from jxc_lsxssp"), QString("0"));
    QVERIFY(d->isVisible());
    QCOMPARE(basket("ghs_sn"), QString("A:0:可顺利导入,B:2:商品不存在"));
    QCOMPARE(d->grid()->rowCount(), 2);
    QTest::keyClick(d, Qt::Key_F5);
    QCOMPARE(msg::shownTexts().constLast(), QString("导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入1条\r\n\r\n失败1条\r\n\r\n"
                                                    "重复的商品不能导入！"));
    QCOMPARE(table("select g_sn from jxc_lsxssp where gl_djh=?", {number}), QString("A"));
    delete sale;
}

void TestLineImport::templates()
{
    const QString dir = qEnvironmentVariable("JXC_RUNTIME_DIR") + QStringLiteral("/模板文件/");
    struct Expected {
        QString file;
        QStringList captions;
        QList<int> red;
    };
    const QList<Expected> expected{
        {"采购进货单模板.xls", purchaseHeading, {0, 1, 6}},
        {"商品销售单模板.xls", {"商品编号", "商品名称", "单位", "规格型号", "颜色", "单价", "折扣率", "数量"}, {0, 5, 7}}};
    for (const Expected &e : expected) {
        const spreadsheet::Sheet s = spreadsheet::readFirstSheet(dir + e.file);
        QCOMPARE(s.rows.rowCount(), 0);
        QStringList captions;
        for (int c = 0; c < s.rows.columnCount(); ++c)
            captions << s.rows.columnName(c);
        QCOMPARE(captions, e.captions);
        const QList<int> colours = testenv::captionColours(dir + e.file);
        QCOMPARE(colours.size(), e.captions.size());
        for (int c = 0; c < colours.size(); ++c)
            QCOMPARE(colours[c] == 0x000A, e.red.contains(c));
    }
}

// A sheet longer than the blocks goods are looked up and basket rows written in: every
// row keeps its status, a number seen before is refused however far back it stood, and
// the lines follow the sheet's order.
// A template whose captions were typed with Alt+Enter imports as the plain one: the rows
// are read by their columns' places, whatever the captions say.
void TestLineImport::captionsWithLineBreaks_data()
{
    QTest::addColumn<int>("kind");   // 0 purchase, 1 sale, 2 stocktaking counts
    QTest::addColumn<QString>("ext");
    for (int kind : {0, 1, 2})
        for (const char *ext : {".xls", ".xlsx"})
            QTest::addRow("%s %s", kind == 0 ? "purchase" : kind == 1 ? "sale" : "counts", ext) << kind << ext;
}

void TestLineImport::captionsWithLineBreaks()
{
    QFETCH(int, kind);
    QFETCH(QString, ext);
    QList<QStringList> rows = kindRows(kind, {"A", "B"});
    for (QString &caption : rows.first())
        caption.insert(2, QLatin1Char('\n'));
    QTemporaryDir dir;
    QString path = dir.filePath("lines" + ext);
    if (ext == ".xls")
        QVERIFY(testenv::writeXlsRows(path, rows));
    else
        path = sheet(dir, rows, "lines" + ext);
    const lineimport::Counts c = lineimport::readSheet(kindOf(kind), path, curAdmin, "PD16112000001");
    QCOMPARE(c.rows, 2);
    QCOMPARE(c.failed, 0);
    QCOMPARE(value("select count(*) from jxc_tempspxf where a_name=? and g_sn in ('A','B')", {curAdmin}), QString("2"));
}

void TestLineImport::longSheets_data()
{
    QTest::addColumn<int>("kind");   // 0 purchase, 1 sale, 2 stocktaking counts
    QTest::newRow("purchase") << 0;
    QTest::newRow("sale") << 1;
    QTest::newRow("counts") << 2;
}

void TestLineImport::longSheets()
{
    QFETCH(int, kind);
    manyGoods(600);
    const QString number = kind == 2 ? "PD16112000001" : kind == 1 ? "XS16110310001" : "CJ16110310001";
    // On the stocktaking already: its first row in the sheet is a repeat.
    db::insertRow("jxc_kcpdsp", {{"gl_djh", number}, {"g_sn", "L005"}, {"pd_sl", 1}, {"kc_sl", 2}, {"a_name", "admin"}});
    db::insertRow("jxc_tempspxf", {{"g_sn", "L001"}, {"ghs_sn", "0"}, {"a_name", "other"}});
    // 700 numbers (the last 100 unknown), each first met in the first 700 rows, then again.
    QStringList numbers;
    for (int r = 0; r < 1201; ++r)
        numbers << manySn(r * 11 % 700);
    // A number longer than the column: the basket keeps it cut, so a later row of it is
    // not taken for the row before.
    if (kind != 2)
        numbers << QString(40, 'Z') << QString(40, 'Z');
    QStringList expected, imported;
    QSet<QString> seen;
    int failed = 0;
    for (const QString &sn : std::as_const(numbers)) {
        const bool known = sn.startsWith('L') && sn.mid(1).toInt() < 600;
        QString status = "0", note = "可顺利导入";
        if (kind == 2) {
            if (!known)
                status = "2", note = "商品编号不正确";
            else if (seen.contains(sn) || sn == "L005")
                status = "2", note = "该商品已存在";
            if (status == "0")
                seen.insert(sn);
        } else {
            if (!known)
                status = "2", note = "商品不存在";
            if (seen.contains(sn))
                status = "2", note = "该商品已存在";
            seen.insert(sn.left(32));
        }
        expected << sn.left(32) + ":" + status + ":" + note;
        if (status == "0")
            imported << sn;
        else
            ++failed;
    }
    QTemporaryDir dir;
    const lineimport::Counts c = lineimport::readSheet(kindOf(kind), sheet(dir, kindRows(kind, numbers)), curAdmin, number);
    QCOMPARE(c.rows, int(numbers.size()));
    QCOMPARE(c.failed, failed);
    QCOMPARE(basket(kind == 0 ? "ts_dzl" : "ghs_sn"), expected.join(','));
    lineimport::copyRows(kindOf(kind), number, curAdmin);
    const QString lines = kind == 2 ? "jxc_kcpdsp" : kind == 1 ? "jxc_lsxssp" : "jxc_jhsp";
    if (kind == 2)
        imported.prepend("L005");
    QCOMPARE(table("select g_sn from " + lines + " where gl_djh=? order by id", {number}), imported.join('\n'));
    QCOMPARE(value("select count(*) from jxc_tempspxf where a_name='other'"), QString("1"));
}

// The amplifying sheet: one shared string of 1,000,000 characters stands in three cells.
// The load reads it once and cuts the number to its column before looking it up (a number
// too long for the column names no goods); a figure that is no number is named in the
// message by its beginning.
void TestLineImport::amplifyingSheet_data()
{
    QTest::addColumn<int>("kind");   // 0 purchase, 1 sale
    QTest::addColumn<QString>("mismatch");   // the status of a name that differs
    QTest::newRow("purchase") << 0 << "1";
    QTest::newRow("sale") << 1 << "0";
}

void TestLineImport::amplifyingSheet()
{
    QFETCH(int, kind);
    QFETCH(QString, mismatch);
    const QString &L = xlsxfixture::longMark;
    QList<QStringList> rows = kindRows(kind, {"A", "B", "C"});
    rows[1][0] = L;
    rows[2][1] = L;
    rows[3][1] = L;
    QTemporaryDir dir;
    const QString path = dir.filePath("amplifying.xlsx");
    QVERIFY(xlsxfixture::writeAmplifying(path, rows, "\xe5\x95\x86", xlsxfixture::kTestLongTimes));
    QVERIFY(QFileInfo(path).size() < 100 * 1024);
    const lineimport::Counts c = lineimport::readSheet(kindOf(kind), path, curAdmin);
    QCOMPARE(c.rows, 3);
    const QString cut(32, QChar(0x5546));   // 商
    QCOMPARE(basket(kind == 0 ? "ts_dzl" : "ghs_sn"),
             cut + ":2:商品不存在,B:" + mismatch + ":商品名称和编号不一致,C:" + mismatch + ":商品名称和编号不一致");

    rows = kindRows(kind, {"A"});
    rows[1][5] = L;   // the price
    QVERIFY(xlsxfixture::writeAmplifying(path, rows, "\xe5\x95\x86", xlsxfixture::kTestLongTimes));
    try {
        lineimport::readSheet(kindOf(kind), path, curAdmin);
        QFAIL("the load went through");
    } catch (const stepimport::LoadStopped &e) {
        QCOMPARE(e.message(), "第1条记录的单价“" + QString(64, QChar(0x5546)) + "…”不是有效的数字，文件未能导入！");
    }
}

// A load that stops late in a long sheet: a cell that is no number empties the
// operator's basket (nothing of that file nor of the one before can be imported); a
// database failure leaves the basket as it was. Another operator's rows stay either way.
void TestLineImport::failureMidFile_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("database");
    QTest::addColumn<QString>("left");
    for (int kind : {0, 1, 2}) {
        const char *k = kind == 0 ? "purchase" : kind == 1 ? "sale" : "counts";
        QTest::addRow("%s, no number", k) << kind << false << "";
        QTest::addRow("%s, database", k) << kind << true << "OLD";
    }
}

void TestLineImport::failureMidFile()
{
    QFETCH(int, kind);
    QFETCH(bool, database);
    QFETCH(QString, left);
    manyGoods(200);
    db::insertRow("jxc_tempspxf", {{"g_sn", "OLD"}, {"ghs_sn", "0"}, {"a_name", curAdmin}});
    db::insertRow("jxc_tempspxf", {{"g_sn", "L001"}, {"ghs_sn", "0"}, {"a_name", "other"}});
    QStringList numbers;
    for (int i = 0; i < 200; ++i)
        numbers << manySn(i);
    if (database)
        QVERIFY(testenv::injectFailure("jxc_tempspxf", "INSERT", "NEW.g_sn = 'L180'"));
    QTemporaryDir dir;
    const QString path = sheet(dir, kindRows(kind, numbers, database ? QString() : "L180"));
    try {
        lineimport::readSheet(kindOf(kind), path, curAdmin, "PD16112000001");
        QFAIL("the load went through");
    } catch (const stepimport::LoadStopped &e) {
        QVERIFY(!database);
        QCOMPARE(e.message(), QString("第181条记录的数量“两个”不是有效的数字，文件未能导入！"));
    } catch (const DbError &) {
        QVERIFY(database);
    }
    QCOMPARE(table("select g_sn from jxc_tempspxf where a_name=? order by id", {curAdmin}), left);
    QCOMPARE(value("select count(*) from jxc_tempspxf where a_name='other'"), QString("1"));
}

QTEST_MAIN(TestLineImport)
#include "tst_lineimport.moc"
