// Kit component import: reading a sheet into the operator's basket with a status per
// row, importing the good rows under the kit, and the window's steps.

#include "core/database/db.h"
#include "core/database/dberror.h"
#include "core/session/session.h"
#include "masterdata/plimport.h"
#include "masterdata/spxxgl_plimport.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "tests/common/goodsentrytest.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/common/xlsxfixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using stockfixture::value;

namespace {

// Tests the kit component import from end to end. sheet() builds a workbook out of inline-string
// cells, and readSheet copies its rows into the operator's rows of jxc_tempspxf, giving each row a
// status code and a note. basket() reads those rows back, and importRows moves the good ones into
// jxc_plxx under the kit number and then empties jxc_tempspxf. Before each test, init() resets the
// goods-entry tables and creates goods P1, P2 and P3, so every sheet can mix known and unknown
// numbers. The window tests load a file with F2, reach step 2 with the next button and import with
// F5.
QByteArray text(const QString &s)
{
    return s.isNull() ? QByteArray() : "<c t=\"inlineStr\"><is><t>" + s.toUtf8() + "</t></is></c>";
}

// A sheet with the template's titles and one row per (number, quantity) pair; a null
// quantity leaves its cell out.
QString sheet(const QTemporaryDir &dir, const QList<QPair<QString, QString>> &rows)
{
    // The title row comes first. readSheet does not count it: threeRowsOneUnknown gets 3 rows from
    // three data rows.
    QByteArray data = "<row>" + text("配料编号") + text("数量") + "</row>";
    // A null quantity makes text() return an empty array, so that row has only its number cell.
    // The "empty quantity" cases rely on this.
    for (const auto &[sn, qty] : rows)
        data += "<row>" + text(sn) + text(qty) + "</row>";
    // The file name is fixed, so a second call with the same QTemporaryDir writes over the same
    // path.
    const QString path = dir.filePath("kit.xlsx");
    // qFatal ends the whole test process, not only the current test.
    if (!xlsxfixture::write(path, xlsxfixture::workbook(data)))
        qFatal("sheet not written");
    return path;
}

QString basket()
{
    // Only the current operator's rows are read, in id order, as number:status:note. In the tests
    // below, good rows show status 0 and refused rows show 2.
    const RowSet r = db::readRows("select g_sn,ts_dzl,ts_note from jxc_tempspxf where a_name=? order by id", {curAdmin});
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, 0) + ":" + r.text(i, 1) + ":" + r.text(i, 2);
    // An empty basket gives an empty string.
    return out.join(',');
}

} // namespace

class TestPlImport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Runs before every test, so no test sees kits, baskets or goods left by another.
    void init()
    {
        testenv::freshGoodsEntry();
        for (const char *sn : {"P1", "P2", "P3"})
            stockfixture::goods(sn);
    }

    // "-1" is the kit being entered. NOPE is no goods, so it gets status 2. Importing then stores
    // only P1 and P2, with quantities 2 + 1.5 = 3.5.
    void threeRowsOneUnknown()
    {
        QTemporaryDir dir;
        const plimport::Counts c =
            plimport::readSheet(sheet(dir, {{"P1", "2"}, {"NOPE", "1"}, {"P2", "1.5"}}), "-1", curAdmin);
        // c.rows counts every data row read, the refused ones included. c.failed counts only the
        // refused ones.
        QCOMPARE(c.rows, 3);
        QCOMPARE(c.failed, 1);
        QCOMPARE(basket(), QString("P1:0:可顺利导入,NOPE:2:商品不存在,P2:0:可顺利导入"));
        // The summary carries 3 rows, 2 imported and 1 failed, which are c.rows, c.rows - c.failed
        // and c.failed.
        QCOMPARE(plimport::importRows(c, "-1", curAdmin),
                 QString("导入完毕\r\n\r\n共3条记录\r\n\r\n成功导入2条\r\n\r\n失败1条"));
        QCOMPARE(stockfixture::row("select count(*),sum(pl_sl) from jxc_plxx where g_sn='-1' and a_name=?", {curAdmin}),
                 QString("2/3.5"));
        // No filter on operator: after the import the whole basket table is empty.
        QCOMPARE(value("select count(*) from jxc_tempspxf"), QString("0"));
    }

    // Each case is one refused row and the note it must get. In rowStatuses, P3 is already listed
    // under KIT by operator "other", and KIT is the kit's own number.
    void rowStatuses_data()
    {
        QTest::addColumn<QString>("sn");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("note");
        QTest::newRow("empty quantity") << "P1" << QString() << "数量不能为空";
        QTest::newRow("zero") << "P1" << "0" << "数量不能为零或负数";
        QTest::newRow("negative") << "P1" << "-1" << "数量不能为零或负数";
        QTest::newRow("listed already") << "P3" << "1" << "该配料已存在";
        QTest::newRow("the kit itself") << "KIT" << "1" << "该配料是商品本身";
        QTest::newRow("no number") << "P1" << "abc" << "数量必须是数字";
        // "inf" and "nan" are refused as not numbers, like "abc", rather than as out of range.
        QTest::newRow("infinite") << "P1" << "inf" << "数量必须是数字";
        QTest::newRow("not a number") << "P1" << "nan" << "数量必须是数字";
        // "1e999" overflows a double. "1e30" is a finite double but still gets the range note,
        // like the overflow.
        QTest::newRow("overflowing") << "P1" << "1e999" << "数量超出允许的范围";
        QTest::newRow("beyond the column") << "P1" << "1e30" << "数量超出允许的范围";
        // NOPE with no quantity gets the empty-quantity note, not the unknown-goods note. When two
        // checks fail, the later check's note is the one kept.
        QTest::newRow("unknown and empty: the last check wins") << "NOPE" << QString() << "数量不能为空";
    }
    void rowStatuses()
    {
        QFETCH(QString, sn);
        QFETCH(QString, qty);
        QFETCH(QString, note);
        // Makes the kit a real goods number, so the "the kit itself" case names existing goods.
        stockfixture::goods("KIT");
        // For a stored kit, another operator's line still counts as listed: P3 gets the
        // already-listed note.
        db::insertRow("jxc_plxx", {{"g_sn", "KIT"}, {"pl_gsn", "P3"}, {"pl_sl", 1}, {"a_name", "other"}});
        QTemporaryDir dir;
        // A good row after it is still read.
        const plimport::Counts c = plimport::readSheet(sheet(dir, {{sn, qty}, {"P2", "1"}}), "KIT", curAdmin);
        // failed is 1 in every case, so only the first row is refused and P2 after it stays
        // importable.
        QCOMPARE(c.rows, 2);
        QCOMPARE(c.failed, 1);
        QCOMPARE(basket(), sn + ":2:" + note + ",P2:0:可顺利导入");
    }

    // The numbers are looked up a batch at a time: a long sheet still finds every goods
    // wherever it stands, and a number given twice is read, and imported, twice.
    void longSheetFindsEveryGoods()
    {
        // 1200 unknown numbers, plus P1 at the front, P2 at index 600, and P3 and a second P1 at
        // the end: 1204 rows, of which 4 are known goods.
        QList<QPair<QString, QString>> rows;
        for (int i = 0; i < 1200; ++i)
            rows.append(qMakePair(QStringLiteral("NOPE%1").arg(i), QString("1")));
        rows.insert(0, qMakePair(QString("P1"), QString("1")));
        rows.insert(600, qMakePair(QString("P2"), QString("2")));
        rows.append(qMakePair(QString("P3"), QString("3")));
        rows.append(qMakePair(QString("P1"), QString("4")));
        stockfixture::goods("KIT");
        QTemporaryDir dir;
        const plimport::Counts c = plimport::readSheet(sheet(dir, rows), "KIT", curAdmin);
        QCOMPARE(c.rows, 1204);
        QCOMPARE(c.failed, 1200);
        // The second P1 is not refused when read, because the first P1 is only in the basket and
        // not yet in jxc_plxx. Both P1 lines are imported.
        QCOMPARE(plimport::importRows(c, "KIT", curAdmin),
                 QString("导入完毕\r\n\r\n共1204条记录\r\n\r\n成功导入4条\r\n\r\n失败1200条"));
        // Lines are stored in sheet order, and the duplicate P1 keeps its own quantity, 4.
        QCOMPARE(stockfixture::rows("select pl_gsn,pl_sl from jxc_plxx where g_sn='KIT' order by id"),
                 QString("P1:1/P2:2/P3:3/P1:4"));
    }

    // Two operators entering new kits both list under "-1": each sees only its own lines.
    void operatorsEnteringKitsDoNotSeeEachOther()
    {
        // Another operator's line for P1 under the kit being entered, "-1".
        db::insertRow("jxc_plxx", {{"g_sn", "-1"}, {"pl_gsn", "P1"}, {"pl_sl", 1}, {"a_name", "other"}});
        QTemporaryDir dir;
        const QString file = sheet(dir, {{"P1", "2"}});
        plimport::Counts c = plimport::readSheet(file, "-1", curAdmin);
        // That line is not visible to curAdmin, so P1 reads as importable.
        QCOMPARE(basket(), QString("P1:0:可顺利导入"));
        plimport::importRows(c, "-1", curAdmin);
        // The same sheet read again now finds P1 listed, this time through curAdmin's own imported
        // line.
        c = plimport::readSheet(file, "-1", curAdmin);
        QCOMPARE(basket(), QString("P1:2:该配料已存在"));
        // The other operator's line is untouched, with quantity 1.
        QCOMPARE(stockfixture::row("select a_name,pl_sl from jxc_plxx where g_sn='-1' order by id"),
                 QString("other/1"));
        QCOMPARE(value("select pl_sl from jxc_plxx where g_sn='-1' and a_name=?", {curAdmin}), QString("2"));
    }

    // OLD is an existing basket row, used to show the basket survives a failed read.
    void notASpreadsheetLeavesTheBasket()
    {
        db::insertRow("jxc_tempspxf", {{"g_sn", "OLD"}, {"a_name", curAdmin}});
        QTemporaryDir dir;
        QFile f(dir.filePath("kit.xls"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();
        // A file that is not a workbook makes readSheet throw DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, plimport::readSheet(f.fileName(), "-1", curAdmin));
        // After the throw, OLD is still the only row in jxc_tempspxf, so nothing was cleared or
        // added.
        QCOMPARE(value("select g_sn from jxc_tempspxf"), QString("OLD"));
    }

    void windowSteps()
    {
        // The window works on the kit number held in retValue. "-1" here makes the import land
        // under g_sn '-1'.
        retValue = "-1";
        auto *w = testenv::moduleWindow<TF_Spxxgl_PlImport>("TF_Spxxgl_PlImport");
        w->show();
        // Next stays disabled until a sheet has been read.
        QVERIFY(!w->nextButton()->isEnabled());
        msg::clearShown();
        // F5 with nothing read shows the no-data refusal as the first message.
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(msg::shownTexts().value(0), QString("模板中没有数据，不能进行导入操作！"));

        QTemporaryDir dir;
        // F2 reads the path set here instead of asking the user for a file.
        seams::setFileAnswer(sheet(dir, {{"P1", "2"}}));
        QTest::keyClick(w, Qt::Key_F2);
        QVERIFY(w->nextButton()->isEnabled());
        // Next moves from step 1 to step 2.
        w->nextButton()->click();
        QVERIFY(w->step2()->isVisibleTo(w));
        QVERIFY(!w->step1()->isVisibleTo(w));
        msg::clearShown();
        // F5 in step 2 imports, shows the summary with 1 row imported and 0 failed, then closes
        // the window.
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(msg::shownTexts().value(0), QString("导入完毕\r\n\r\n共1条记录\r\n\r\n成功导入1条\r\n\r\n失败0条"));
        QVERIFY(!w->isVisible());
        QCOMPARE(value("select count(*) from jxc_plxx where g_sn='-1'"), QString("1"));
    }

    // Step 2: each row's status as the legend's mark (no digit), the rows numbered from
    // 1, and a goods number of the full 32 characters shown whole.
    void stepTwoShowsMarksNumbersAndWholeCodes()
    {
        const QString longSn = "KIT-COMPONENT-0123456789-ABCDEFG";
        // 32 characters: the longest goods number the test expects to show whole.
        QCOMPARE(longSn.size(), 32);
        stockfixture::goods(longSn);
        retValue = "-1";
        auto *w = testenv::moduleWindow<TF_Spxxgl_PlImport>("TF_Spxxgl_PlImport");
        w->show();
        QTemporaryDir dir;
        seams::setFileAnswer(sheet(dir, {{longSn, "2"}, {"NOPE", "1"}}));
        QTest::keyClick(w, Qt::Key_F2);
        w->nextButton()->click();
        QVERIFY(w->step2()->isVisible());
        DataGrid *g = w->grid();
        QTableView *v = g->view();
        QAbstractItemModel *m = v->model();
        QCOMPARE(m->rowCount(), 2);
        // Icons are compared through their 16x16 images, since QIcon has no value equality.
        const auto image = [](const QIcon &i) { return i.pixmap(16, 16).toImage(); };
        for (int r = 0; r < 2; ++r) {
            const QModelIndex status = m->index(r, 0);
            QCOMPARE(status.data(Qt::DisplayRole).toString(), QString());
            // Row 0 is the good longSn and shows mark 0. Row 1 is the unknown NOPE and shows mark
            // 2.
            QCOMPARE(image(status.data(Qt::DecorationRole).value<QIcon>()), image(stepimport::statusMark(r == 0 ? 0 : 2)));
            QCOMPARE(m->headerData(r, Qt::Vertical).toString(), QString::number(r + 1));
        }
        QVERIFY(v->verticalHeader()->isVisible());
        // The legend labels lMark0 to lMark2 show the same three marks as the rows.
        for (int s = 0; s < 3; ++s)
            QCOMPARE(image(QIcon(w->findChild<QLabel *>(QStringLiteral("lMark%1").arg(s))->pixmap())),
                     image(stepimport::statusMark(s)));
        // Makes sure marks 0 and 2 really differ, so the row comparisons above can tell the
        // statuses apart.
        QVERIFY(!stepimport::statusMark(0).isNull() && image(stepimport::statusMark(0)) != image(stepimport::statusMark(2)));
        const int snColumn = g->model()->columnOf("g_sn");
        // QTRY_VERIFY waits for the width, which is only set once layout events run. The 6 pixels
        // leave a margin around the text.
        QTRY_VERIFY(v->columnWidth(snColumn) >= v->fontMetrics().horizontalAdvance(longSn) + 6);
        // reject closes the window without importing.
        w->reject();
    }

    // Step 2 reached from the keyboard (F2, Space on 下一步) on a 1024x768 screen: the reason of
    // every row reads whole inside the grid, beside a whole goods number, however long
    // the goods' names are.
    void stepTwoShowsTheReasonWhole()
    {
        const QString longSn = "KIT-COMPONENT-0123456789-ABCDEFG";
        stockfixture::goods(longSn);
        db::runSql("update jxc_goods set g_name=? where g_sn=?",
                   {QString("一种名字很长很长的配料商品，名称里写着它的产地、材质和用途"), longSn});
        retValue = "-1";
        auto *w = testenv::moduleWindow<TF_Spxxgl_PlImport>("TF_Spxxgl_PlImport");
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The check only holds when the window's screen is 1024x768.
        QCOMPARE(w->screen()->size(), QSize(1024, 768));
        QTemporaryDir dir;
        // Four rows with different outcomes, so their notes have different lengths.
        seams::setFileAnswer(sheet(dir, {{longSn, "2"}, {"NOPE", "1"}, {"P1", "0"}, {"P2", QString()}}));
        QTest::keyClick(w, Qt::Key_F2);
        QVERIFY(w->nextButton()->isEnabled());
        w->nextButton()->setFocus(Qt::TabFocusReason);
        // Space on the focused Next button reaches step 2 from the keyboard.
        QTest::keyClick(w->nextButton(), Qt::Key_Space);
        QVERIFY(w->step2()->isVisible());
        DataGrid *g = w->grid();
        QTableView *v = g->view();
        const int note = g->model()->columnOf("ts_note");
        const int sn = g->model()->columnOf("g_sn");
        int widest = 0;
        // Finds the pixel width of the longest note among the rows shown.
        for (int r = 0; r < g->rowCount(); ++r)
            widest = std::max(widest, v->fontMetrics().horizontalAdvance(g->text(r, "ts_note")));
        QVERIFY(widest > 0);
        QTRY_VERIFY(v->columnWidth(sn) >= v->fontMetrics().horizontalAdvance(longSn) + 6);
        QVERIFY(v->columnWidth(note) >= widest + 6);
        // Saves a screenshot of step 2 only when JXC_REPORT_SHOTS names a folder.
        const QString shots = qEnvironmentVariable("JXC_REPORT_SHOTS");
        if (!shots.isEmpty())
            w->grab().save(shots + "/plimport_step2.png");
        QHeaderView *h = v->horizontalHeader();
        // The note column's right edge must lie inside the viewport, so every reason is readable
        // without scrolling sideways.
        QVERIFY2(h->sectionViewportPosition(note) + h->sectionSize(note) <= v->viewport()->width(),
                 qPrintable(QString("%1+%2 > %3").arg(h->sectionViewportPosition(note)).arg(h->sectionSize(note))
                                .arg(v->viewport()->width())));
        w->reject();
    }
};

// Runs the tests under the macro named for 1024; stepTwoShowsTheReasonWhole checks that the screen
// is 1024x768.
JXC_TEST_MAIN_1024(TestPlImport)
#include "tst_plimport.moc"
