// The shared data grid over a real query (SQLite and PostgreSQL): footer count and sums,
// sorting, filters, export; a 100,000-row result; the row filter's LIKE rules.

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/listquery.h"
#include "core/database/transaction.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "tests/common/testenv.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const QString amountFormat = QStringLiteral("￥,0.00;-￥,0.00");
const QString qtyFormat = QStringLiteral("#0.00;-#.00");
const QString footerFormat = QStringLiteral("#.00;-#.00");

void makeGoodsList()
{
    db::dropTable(QStringLiteral("t_grid"));
    db::runSql(QStringLiteral("create table t_grid (%1, g_sn %2, g_name %3, gl_sl %4, gl_zje %4, gl_flag %5)")
                   .arg(dialect::identityColumn(), dialect::textType(20), dialect::textType(60),
                        dialect::amountType(), dialect::textType(4)));
    const QList<QVariantList> rows{
        {"001", "红色T恤", 5, 1234.5, "cj"},
        {"002", "蓝色牛仔裤", -2, -40.25, "ct"},
        {"003", "白色衬衫", 10.5, 300, "cj"},
    };
    for (const QVariantList &r : rows)
        db::runSql(QStringLiteral("insert into t_grid (g_sn,g_name,gl_sl,gl_zje,gl_flag) values (?,?,?,?,?)"), r);
}

void setUpColumns(DataGrid &grid)
{
    grid.addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 80);
    grid.addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 120);
    GridColumn &sl = grid.addColumn(QStringLiteral("gl_sl"), QStringLiteral("数量"));
    sl.setDisplayFormat(qtyFormat);
    sl.summary().setKind(GridSummary::Kind::Sum);
    sl.summary().setSummaryFormat(footerFormat);
    GridColumn &je = grid.addColumn(QStringLiteral("gl_zje"), QStringLiteral("金额"));
    je.setDisplayFormat(amountFormat);
    je.summary().setKind(GridSummary::Kind::Sum);
    je.summary().setSummaryFormat(footerFormat);
    grid.addColumn(QStringLiteral("gl_flag"), QStringLiteral("类型"));
}

// The goods list of makeGoodsList in a grid, opened in id order.
struct GoodsGrid {
    ListQuery q{QStringLiteral("Q_Test"), db::ADOConn};
    DataGrid grid;
    GoodsGrid()
    {
        makeGoodsList();
        setUpColumns(grid);
        grid.setDataSet(&q);
        db::openQuery(&q, QStringLiteral("select * from t_grid order by id"));
    }
};

QStringList shownColumn(const DataGrid &grid, const QString &field)
{
    QStringList out;
    for (int r = 0; r < grid.rowCount(); ++r)
        out << grid.text(r, field);
    return out;
}

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        testenv::freshDatabase();
        seams::resetTestSeams();
    }

    void threeRowQuery()
    {
        GoodsGrid g;
        DataGrid &grid = g.grid;
        ListQuery &q = g.q;

        QCOMPARE(grid.rowCount(), 3);
        QCOMPARE(grid.footerText(QStringLiteral("g_sn")), QStringLiteral("记录数：3"));
        QCOMPARE(grid.footerText(QStringLiteral("gl_sl")), QStringLiteral("13.50"));
        QCOMPARE(grid.footerText(QStringLiteral("gl_zje")), QStringLiteral("1494.25"));
        QCOMPARE(grid.footerText(QStringLiteral("g_name")), QString());
        QCOMPARE(shownColumn(grid, QStringLiteral("gl_zje")),
                 (QStringList{"￥1,234.50", "-￥40.25", "￥300.00"}));
        QCOMPARE(shownColumn(grid, QStringLiteral("gl_sl")), (QStringList{"5.00", "-2.00", "10.50"}));

        // Click-to-sort, numbers as numbers.
        grid.sortBy(QStringLiteral("gl_zje"), Qt::DescendingOrder);
        QCOMPARE(shownColumn(grid, QStringLiteral("g_sn")), (QStringList{"001", "003", "002"}));
        grid.sortBy(QStringLiteral("g_name"));
        QCOMPARE(shownColumn(grid, QStringLiteral("g_sn")).size(), 3);

        // The search box: an OR group of LIKE %key% over named columns; count and sums follow.
        grid.sortBy(QStringLiteral("g_sn"));
        grid.setSearch({QStringLiteral("g_name"), QStringLiteral("g_sn")}, QStringLiteral("色t"));
        QCOMPARE(shownColumn(grid, QStringLiteral("g_sn")), QStringList{"001"});
        grid.setSearch({QStringLiteral("g_name"), QStringLiteral("g_sn")}, QStringLiteral("00"));
        QCOMPARE(grid.rowCount(), 3);
        grid.setSearch({QStringLiteral("g_name"), QStringLiteral("g_sn")}, QStringLiteral("衫"));
        QCOMPARE(grid.footerText(QStringLiteral("g_sn")), QStringLiteral("记录数：1"));
        QCOMPARE(grid.footerText(QStringLiteral("gl_zje")), QStringLiteral("300.00"));
        grid.setSearch({QStringLiteral("g_name")}, QString());
        QCOMPARE(grid.rowCount(), 3);

        // A header filter adds to the code's filter, and both make the current filter.
        grid.setSearch({QStringLiteral("g_name")}, QStringLiteral("色"));
        grid.setHeaderFilter(QStringLiteral("gl_flag"), QStringLiteral("cj"));
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(grid.sum(QStringLiteral("gl_sl")), 15.5);
        QCOMPARE(grid.currentFilter().apply(q.rows()).size(), 2);
        QCOMPARE(grid.currentFilter().text(), QStringLiteral("g_name LIKE '%色%' AND gl_flag = 'cj'"));
        grid.setHeaderFiltersEnabled(false);
        QCOMPARE(grid.rowCount(), 3);

        // A new query keeps the filter and refreshes count and sums.
        db::runSql(QStringLiteral("insert into t_grid (g_sn,g_name,gl_sl,gl_zje,gl_flag) values ('004','黑色帽',1,1,'xs')"));
        q.reopen();
        QCOMPARE(grid.footerText(QStringLiteral("g_sn")), QStringLiteral("记录数：4"));
        QCOMPARE(grid.footerText(QStringLiteral("gl_zje")), QStringLiteral("1495.25"));
    }

    // A cell, caption or footer that does not fit its column takes the free room right of
    // the last column; with too little of it, what a wider column can spare beyond its own
    // texts, and then room past the right edge: the grid scrolls sideways rather than cut.
    void cutColumnsAreWidened_data()
    {
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<bool>("freeRoom");
        QTest::newRow("free room") << 900 << true;
        QTest::newRow("no free room") << 200 << false;
    }
    void cutColumnsAreWidened()
    {
        QFETCH(int, gridWidth);
        QFETCH(bool, freeRoom);
        makeGoodsList();
        db::runSql(QStringLiteral("insert into t_grid (g_sn,g_name,gl_sl,gl_zje,gl_flag) values (?,?,?,?,?)"),
                   {QStringLiteral("PH2x100十字螺丝刀加长款"), QStringLiteral("螺丝刀"), 123456789.5, 1, "cj"});
        ListQuery q{QStringLiteral("Q_Test"), db::ADOConn};
        DataGrid grid;
        grid.addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 60);
        grid.addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 120);
        GridColumn &sl = grid.addColumn(QStringLiteral("gl_sl"), QStringLiteral("数量"), 40);
        sl.summary().setKind(GridSummary::Kind::Sum);
        grid.setDataSet(&q);
        grid.resize(gridWidth, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        db::openQuery(&q, QStringLiteral("select * from t_grid order by id"));
        QTest::qWait(20);
        QTableView *v = grid.view();
        const int snNeed = v->fontMetrics().horizontalAdvance(QStringLiteral("PH2x100十字螺丝刀加长款"));
        const int footNeed = v->fontMetrics().horizontalAdvance(grid.footerText(QStringLiteral("gl_sl")));
        QVERIFY2(v->columnWidth(0) > snNeed, qPrintable(QString::number(v->columnWidth(0))));
        QVERIFY(v->columnWidth(2) > footNeed);
        const int all = v->columnWidth(0) + v->columnWidth(1) + v->columnWidth(2);
        if (freeRoom) {
            QCOMPARE(v->columnWidth(1), 120);   // it fitted: left as it was
            QVERIFY(all <= v->viewport()->width());
        } else {
            // The name column gave what it could spare and still shows its caption whole.
            QVERIFY2(v->columnWidth(1) < 120, qPrintable(QString::number(v->columnWidth(1))));
            QVERIFY(v->columnWidth(1) >= v->horizontalHeader()->sectionSizeHint(1));
            QVERIFY(v->columnWidth(1) >= v->fontMetrics().horizontalAdvance(QStringLiteral("螺丝刀")));
            QVERIFY(all > v->viewport()->width());
            QVERIFY(v->horizontalScrollBar()->maximum() > 0);
        }
    }

    // The fit measures the rows out of sight too, as many as the view itself would (a
    // thousand), each text once however often it repeats: a long code far down, or one
    // in sight among many repeats, still widens its column; beyond the thousand rows the
    // view's own bound holds.
    void rowsOutOfSightAreMeasured_data()
    {
        QTest::addColumn<int>("longRow");
        QTest::addColumn<bool>("widened");
        QTest::newRow("in sight") << 0 << true;
        QTest::newRow("far down") << 990 << true;
        QTest::newRow("past the bound") << 1100 << false;
    }
    void rowsOutOfSightAreMeasured()
    {
        QFETCH(int, longRow);
        QFETCH(bool, widened);
        makeGoodsList();
        const QString code = QStringLiteral("PH2x100十字螺丝刀加长款");
        {
            Transaction tx;
            db::Statement ins(QStringLiteral("insert into t_grid (g_sn,g_name,gl_sl,gl_zje,gl_flag) values (?,'',1,1,'cj')"));
            for (int r = 0; r < 1200; ++r)
                ins.exec({r == longRow ? code : QStringLiteral("A%1").arg(r % 3)});
            tx.commit();
        }
        ListQuery q{QStringLiteral("Q_Test"), db::ADOConn};
        DataGrid grid;
        grid.addColumn(QStringLiteral("g_sn"), QStringLiteral("编号"), 40);
        grid.setDataSet(&q);
        grid.resize(600, 150);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        db::openQuery(&q, QStringLiteral("select * from t_grid order by id"));
        QTest::qWait(20);
        QCOMPARE(grid.rowCount(), 1203);
        const int need = grid.view()->fontMetrics().horizontalAdvance(code);
        QCOMPARE(grid.view()->columnWidth(0) > need, widened);
    }

    // Texts alike but for their digits are measured once for all of them: the column still
    // comes out as wide as the view's own measure of every cell, whether the digits are
    // all of one width or not (a font with proportional figures, a mark beside them).
    void digitTextsFitAsTheViewMeasures_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("document numbers") << QStringList{"CJ19120110001", "CJ19120118888", "CJ19120111111", "CJ19120100000"};
        QTest::newRow("amounts") << QStringList{"1.00", "111.11", "888.88", "-7,777.07", "0.01"};
        QTest::newRow("digits next to letters") << QStringList{"W1", "W8", "1W", "8W", "T7", "7T", "r1f", "r4f"};
        QTest::newRow("names with numbers") << QStringList{"供货商1", "供货商188", "供货商111", "1号店", "8号店"};
        QTest::newRow("ones and eights in a row") << QStringList{"11111111111111111111", "88888888888888888888"};
    }
    void digitTextsFitAsTheViewMeasures()
    {
        QFETCH(QStringList, texts);
        makeGoodsList();
        for (const QString &t : std::as_const(texts))
            db::runSql(QStringLiteral("insert into t_grid (g_sn,g_name,gl_sl,gl_zje,gl_flag) values (?,'',1,1,'cj')"), {t});
        ListQuery q{QStringLiteral("Q_Test"), db::ADOConn};
        DataGrid grid;
        grid.addColumn(QStringLiteral("g_sn"), QStringLiteral("编号"), 10);
        grid.setFooterVisible(false);
        grid.setDataSet(&q);
        grid.resize(700, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        db::openQuery(&q, QStringLiteral("select * from t_grid where gl_flag='cj' and g_name='' order by id"));
        QTest::qWait(20);
        QTableView *v = grid.view();
        QCOMPARE(grid.rowCount(), texts.size());
        const QAbstractItemView *asView = v;   // its measure is public there
        QCOMPARE(v->columnWidth(0), std::max(asView->sizeHintForColumn(0), v->horizontalHeader()->sectionSizeHint(0)));
    }

    // Columns added in a batch reach the view together as it ends: the same sections,
    // widths, hidden columns and footer as when added one by one; the view sees none of
    // them before (a column half told would be drawn without its width).
    void columnBatchShowsWhatSingleAddsShow()
    {
        GoodsGrid single;
        single.grid.column(QStringLiteral("gl_flag"))->setVisible(false);
        single.grid.applyColumns();
        ListQuery q{QStringLiteral("Q_Test"), db::ADOConn};
        DataGrid grid;
        grid.setDataSet(&q);
        {
            const DataGrid::ColumnBatch batch(&grid);
            setUpColumns(grid);
            grid.column(QStringLiteral("gl_flag"))->setVisible(false);
            QCOMPARE(grid.view()->horizontalHeader()->count(), 0);
            QCOMPARE(grid.columnCount(), 5);
        }
        grid.applyColumns();
        db::openQuery(&q, QStringLiteral("select * from t_grid order by id"));
        QCOMPARE(grid.view()->horizontalHeader()->count(), 5);
        QCOMPARE(grid.visibleColumns(), single.grid.visibleColumns());
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(grid.view()->columnWidth(c), single.grid.view()->columnWidth(c));
            QCOMPARE(grid.footerText(c), single.grid.footerText(c));
            QCOMPARE(grid.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole),
                     single.grid.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole));
        }
        QCOMPARE(grid.footerText(QStringLiteral("gl_zje")), QStringLiteral("1494.25"));
        // An applyColumns inside a batch shows what was added so far.
        DataGrid early;
        const DataGrid::ColumnBatch batch(&early);
        early.addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 80);
        early.applyColumns();
        QCOMPARE(early.view()->horizontalHeader()->count(), 1);
        QCOMPARE(early.view()->columnWidth(0), 80);
    }

    // The header keeps each caption's measure, yet a section measures as in the header of a
    // plain table view whenever the caption, the font or the sort arrow changes.
    void headerMeasuresFollowCaptionFontAndArrow()
    {
        DataGrid grid;
        grid.addColumn(QStringLiteral("g_sn"), QStringLiteral("编号"), 40);
        QHeaderView *h = grid.view()->horizontalHeader();
        QTableView stock;
        stock.setModel(grid.model());
        QHeaderView *plain = stock.horizontalHeader();
        plain->setFont(h->font());
        const auto sameAsPlain = [&] { return h->sectionSizeHint(0) == plain->sectionSizeHint(0); };
        const int shortWidth = h->sectionSizeHint(0);
        QVERIFY(sameAsPlain());
        grid.columnAt(0).setCaption(QStringLiteral("一个长得多的商品编号标题"));
        grid.applyColumns();
        QVERIFY(h->sectionSizeHint(0) > shortWidth);
        QVERIFY(sameAsPlain());
        QFont big = h->font();
        big.setPointSizeF(big.pointSizeF() * 2);
        h->setFont(big);
        plain->setFont(big);
        QVERIFY(h->sectionSizeHint(0) > 2 * shortWidth);
        QVERIFY(sameAsPlain());
        QCOMPARE(h->sizeHint(), plain->sizeHint());   // the header's own height and width too
        h->setSortIndicatorShown(true);
        plain->setSortIndicatorShown(true);
        QVERIFY(sameAsPlain());
        grid.columnAt(0).setCaption(QStringLiteral("编号"));
        grid.applyColumns();
        QVERIFY(sameAsPlain());
    }

    // A column set to be cut (a basket's goods name) does not push the figures right of it
    // past the edge; it widens only into room left free, and gives back what it took.
    void cutColumnKeepsFiguresInSight()
    {
        makeGoodsList();
        db::runSql(QStringLiteral("insert into t_grid (g_sn,g_name,gl_sl,gl_zje,gl_flag) values (?,?,?,?,?)"),
                   {QStringLiteral("009"), QStringLiteral("不锈钢真空保温杯加厚款五百毫升带茶隔"), 1, 123456.78, "cj"});
        ListQuery q{QStringLiteral("Q_Test"), db::ADOConn};
        DataGrid grid;
        grid.addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 80);
        grid.addColumn(QStringLiteral("gl_sl"), QStringLiteral("数量"), 45);
        grid.addColumn(QStringLiteral("gl_zje"), QStringLiteral("总金额"), 60).setDisplayFormat(QStringLiteral("￥,0.00;-￥,0.00"));
        grid.setCutColumn(QStringLiteral("g_name"));
        grid.setDataSet(&q);
        grid.resize(260, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        db::openQuery(&q, QStringLiteral("select * from t_grid order by id"));
        QTableView *v = grid.view();
        const int amountNeed = v->fontMetrics().horizontalAdvance(QStringLiteral("￥123,456.78"));
        QTRY_VERIFY(v->columnWidth(2) > amountNeed);
        QTRY_VERIFY(v->columnViewportPosition(2) + v->columnWidth(2) <= v->viewport()->width());
        QCOMPARE(v->horizontalScrollBar()->maximum(), 0);
        QVERIFY(v->columnWidth(0) >= 80);
        // Wider, the name takes the free room up to its text.
        grid.resize(900, 200);
        const int nameNeed = v->fontMetrics().horizontalAdvance(QStringLiteral("不锈钢真空保温杯加厚款五百毫升带茶隔"));
        QTRY_VERIFY(v->columnWidth(0) > nameNeed);
        // Narrow again, it gives the room back.
        grid.resize(260, 200);
        QTRY_VERIFY(v->columnViewportPosition(2) + v->columnWidth(2) <= v->viewport()->width());
        QVERIFY(grid.columnsWidth() >= 80 + 45 + 60);
    }

    // Pressed to its least height, a grid still shows its footer whole: the rows give way.
    void shortGridKeepsItsFooter()
    {
        GoodsGrid g;
        // As a window's form lays it: a fixed least height, shorter than rows and footer.
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        layout->setContentsMargins(0, 0, 0, 0);
        g.grid.setParent(&form);
        auto giveBack = qScopeGuard([&g] { g.grid.setParent(nullptr); });   // the grid is g's
        g.grid.setMinimumHeight(80);
        layout->addWidget(&g.grid);
        form.resize(400, 80);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QList<ColumnStrip *> strips = g.grid.findChildren<ColumnStrip *>();
        QVERIFY(!strips.isEmpty());
        for (ColumnStrip *s : strips)
            if (s->isVisible())
                QCOMPARE(s->height(), s->sizeHint().height());
    }

    void footerVariantsAndRowStyle()
    {
        GoodsGrid g;
        DataGrid &grid = g.grid;
        grid.setCountPlace(DataGrid::CountPlace::NextColumn);
        QCOMPARE(grid.footerText(QStringLiteral("g_sn")), QStringLiteral("记录数："));
        QCOMPARE(grid.footerText(QStringLiteral("g_name")), QStringLiteral("3"));
        // Hiding the first column moves the count under the next shown one.
        grid.setCountPlace(DataGrid::CountPlace::FirstColumn);
        grid.column(QStringLiteral("g_sn"))->setVisible(false);
        grid.applyColumns();
        QCOMPARE(grid.footerText(QStringLiteral("g_name")), QStringLiteral("记录数：3"));

        grid.setRedRow([](const RowSet &rs, int r) { return rs.number(r, QStringLiteral("gl_sl")) < 0; });
        const QModelIndex second = grid.model()->index(1, 0);
        QCOMPARE(grid.model()->data(second, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        QVERIFY(!grid.model()->data(grid.model()->index(0, 0), Qt::ForegroundRole).isValid());

        // Bands over the headers.
        grid.column(QStringLiteral("gl_sl"))->setBand(QStringLiteral("本期"));
        grid.column(QStringLiteral("gl_zje"))->setBand(QStringLiteral("本期"));
        grid.applyColumns();
        QCOMPARE(grid.rowCount(), 3);

        // A window's own count caption.
        grid.setCountCaption(QStringLiteral("数量："));
        QCOMPARE(grid.footerText(QStringLiteral("g_name")), QStringLiteral("数量：3"));
        // Footer and bands paint lined up with the view beside them.
        grid.resize(500, 200);
        QVERIFY(!grid.grab().isNull());

        // Multi-row selection reports the data set's rows.
        grid.view()->selectRow(0);
        grid.view()->selectionModel()->select(grid.model()->index(2, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(grid.selectedRows(), (QList<int>{0, 2}));
    }

    // "导出": visible columns, filtered rows, numbers as numbers, read back from the file.
    void exportsWhatIsShown()
    {
        GoodsGrid g;
        DataGrid &grid = g.grid;
        grid.column(QStringLiteral("gl_flag"))->setVisible(false);
        grid.applyColumns();
        grid.setSearch({QStringLiteral("g_name")}, QStringLiteral("色"));
        grid.sortBy(QStringLiteral("gl_zje"));

        QTemporaryDir dir;
        seams::setFileAnswer(dir.filePath(QStringLiteral("导出")));
        const QString written = gridexport::exportGrid(&grid);
        QCOMPARE(written, dir.filePath(QStringLiteral("导出.xls")));
        QCOMPARE(seams::recorded().dialogsShown.size(), 1);
        const spreadsheet::Sheet s = spreadsheet::readXls(written);
        QCOMPARE(s.rows.columnNames(), (QStringList{"商品编号", "商品名称", "数量", "金额"}));
        QCOMPARE(s.rows.rowCount(), 3);
        const QStringList expected{"002|蓝色牛仔裤|-2|-40.25", "003|白色衬衫|10.5|300", "001|红色T恤|5|1234.5"};
        for (int r = 0; r < 3; ++r) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << s.rows.text(r, c);
            QCOMPARE(cells.join(QLatin1Char('|')), expected[r]);
        }
        QVERIFY(s.rows.isNumeric(3));
        QVERIFY(!s.rows.isNumeric(0));

        // Cancelling writes nothing; an empty grid asks nothing.
        seams::setFileAnswer(QString());
        QCOMPARE(gridexport::exportGrid(&grid), QString());
        grid.setSearch({QStringLiteral("g_name")}, QStringLiteral("没有"));
        seams::resetTestSeams();
        seams::setFileAnswer(dir.filePath(QStringLiteral("x.xls")));
        QCOMPARE(gridexport::exportGrid(&grid), QString());
        QVERIFY(seams::recorded().dialogsShown.isEmpty());
        QCOMPARE(gridexport::exportGrid(&grid, nullptr, true), dir.filePath(QStringLiteral("x.xls")));

        // A file that cannot be written is an error, not a silent success.
        seams::setFileAnswer(dir.filePath(QStringLiteral("no/such/dir/y")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, gridexport::exportGrid(&grid, nullptr, true));
    }

    // A figure is exported as the screen shows it: rounded to its column's decimals (half
    // away from zero on the decimal value) in the column's number format; a value that is
    // no figure as the screen's text, not an empty cell.
    void exportsFiguresAsShown()
    {
        RowSet rows;
        rows.setColumns({QStringLiteral("ratio"), QStringLiteral("amount"), QStringLiteral("plain")}, {true, true, true});
        const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
        rows.appendRow({50.98039215686274, 208028.3700000001, 0.1 + 0.2});
        rows.appendRow({1.005, -1.005, 2.0});
        rows.appendRow({nan, inf, -inf});
        DataSet ds(QStringLiteral("Q_Figures"));
        ds.setRows(rows);
        DataGrid grid;
        grid.addColumn(QStringLiteral("ratio"), QStringLiteral("毛利率")).setDisplayFormat(QStringLiteral("0.00;-0.00"));
        grid.addColumn(QStringLiteral("amount"), QStringLiteral("金额")).setDisplayFormat(amountFormat);
        grid.addColumn(QStringLiteral("plain"), QStringLiteral("数"));
        grid.setDataSet(&ds);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("figures.xls"));
        QString error;
        QVERIFY2(gridexport::writeGrid(grid, path, &error), qPrintable(error));
        const spreadsheet::Sheet s = spreadsheet::readXls(path);
        QCOMPARE(s.rows.rowCount(), 3);
        QCOMPARE(s.rows.value(0, 0).toDouble(), 50.98);
        QCOMPARE(s.rows.value(0, 1).toDouble(), 208028.37);
        QCOMPARE(s.rows.value(0, 2).toDouble(), 0.3);
        QCOMPARE(s.rows.value(1, 0).toDouble(), 1.01);
        QCOMPARE(s.rows.value(1, 1).toDouble(), -1.01);
        for (int c = 0; c < 3; ++c) {
            QVERIFY(!grid.model()->displayText(2, c).isEmpty());
            QCOMPARE(s.rows.text(2, c), grid.model()->displayText(2, c));
        }
        // The columns' formats are in the workbook, as number formats of their cells.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        for (const QString &code : {QStringLiteral("0.00;-0.00"), QStringLiteral("\"￥\"#,##0.00;-\"￥\"#,##0.00")}) {
            QByteArray utf16(reinterpret_cast<const char *>(code.utf16()), code.size() * 2);
            QVERIFY2(bytes.contains(utf16), qPrintable(code));
        }
    }

    // A note longer than a cell holds is cut to what the file can keep, and the export
    // says so; the file reads back.
    void exportCutsAnOverlongNote()
    {
        db::dropTable(QStringLiteral("t_note"));
        db::runSql(QStringLiteral("create table t_note (%1, note %2)").arg(dialect::identityColumn(), dialect::memoType()));
        const QString note = QString(70000, QChar(0x5907));   // 备
        db::runSql(QStringLiteral("insert into t_note (note) values (?)"), {note});
        db::runSql(QStringLiteral("insert into t_note (note) values ('短')"));
        ListQuery q{QStringLiteral("Q_Note"), db::ADOConn};
        DataGrid grid;
        grid.addColumn(QStringLiteral("note"), QStringLiteral("备注"), 200);
        grid.setDataSet(&q);
        db::openQuery(&q, QStringLiteral("select * from t_note order by id"));
        QTemporaryDir dir;
        seams::setFileAnswer(dir.filePath(QStringLiteral("备注.xls")));
        msg::clearShown();
        const QString written = gridexport::exportGrid(&grid);
        QCOMPARE(msg::shown().size(), 1);
        QCOMPARE(msg::shown().first().text,
                 QStringLiteral("有 1 个单元格的文字超过 32767 个字符，导出的文件中只保留了前 32767 个字符。"));
        const spreadsheet::Sheet s = spreadsheet::readXls(written);
        QCOMPARE(s.rows.rowCount(), 2);
        QCOMPARE(s.rows.text(0, 0), note.left(32767));
        QCOMPARE(s.rows.text(1, 0), QStringLiteral("短"));
    }

    void xlsExtension_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("path");
        QTest::newRow("none") << "/tmp/a" << "/tmp/a.xls";
        QTest::newRow("xls") << "/tmp/a.xls" << "/tmp/a.xls";
        QTest::newRow("other") << "/tmp/a.txt" << "/tmp/a.xls";
        QTest::newRow("dotted folder") << "/tmp/v1.2/报表" << "/tmp/v1.2/报表.xls";
    }
    void xlsExtension()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, path);
        QCOMPARE(gridexport::withXlsExtension(chosen), path);
    }

    // 100,000 rows: the query opens, the grid counts, filters, sums and sorts them all
    // (bench_grid measures how fast).
    void largeResult()
    {
        db::dropTable(QStringLiteral("t_big"));
        db::runSql(QStringLiteral("create table t_big (%1, g_sn %2, g_name %3, gl_sl %4, gl_zje %4, gl_flag %5)")
                       .arg(dialect::identityColumn(), dialect::textType(20), dialect::textType(60),
                            dialect::amountType(), dialect::textType(4)));
        db::runSql(QStringLiteral(
            "insert into t_big (g_sn,g_name,gl_sl,gl_zje,gl_flag) "
            "with recursive n(i) as (select 1 union all select i+1 from n where i<100000) "
            "select ") + dialect::castText(QStringLiteral("i")) + ", 'goods ' || " + dialect::castText(QStringLiteral("i % 1000"))
            + ", i % 7, (i % 100) * 1.5, case when i % 2 = 0 then 'cj' else 'xs' end from n");
        ListQuery q(QStringLiteral("Q_Big"), db::ADOConn);
        DataGrid grid;
        setUpColumns(grid);
        grid.setDataSet(&q);

        q.open(QStringLiteral("select * from t_big order by id"));
        QCOMPARE(grid.rowCount(), 100000);
        QCOMPARE(grid.footerText(QStringLiteral("g_sn")), QStringLiteral("记录数：100000"));
        grid.setSearch({QStringLiteral("g_name"), QStringLiteral("g_sn")}, QStringLiteral("ods 12"));
        QCOMPARE(grid.rowCount(), 1100);   // "goods 12" and "goods 120" to "goods 129", 100 rows each
        QCOMPARE(grid.sum(QStringLiteral("gl_zje")), 38550.0);   // 100 x (18 + 1.5 x (20 + ... + 29))
        grid.setSearch({QStringLiteral("g_name")}, QString());
        grid.sortBy(QStringLiteral("gl_zje"), Qt::DescendingOrder);
        QCOMPARE(grid.text(0, QStringLiteral("gl_zje")), QStringLiteral("￥148.50"));
    }

    void likePatterns_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("contains") << "红色T恤" << "%色t%" << true;
        QTest::newRow("prefix") << "1001002" << "1001%" << true;
        QTest::newRow("prefix no") << "2001002" << "1001%" << false;
        QTest::newRow("every row") << "" << "%%" << true;
        QTest::newRow("one char") << "ab" << "a_" << true;
        QTest::newRow("one char too short") << "a" << "a_" << false;
        QTest::newRow("inner wildcard") << "cj-xs" << "%j%s" << true;
        QTest::newRow("exact") << "cj" << "cj" << true;
        QTest::newRow("exact longer") << "cjx" << "cj" << false;
        QTest::newRow("escaped percent") << "满100%送" << "%100\\%%" << true;
        QTest::newRow("escaped percent is no wildcard") << "满1000送" << "%100\\%%" << false;
        QTest::newRow("escaped underscore") << "a_b" << "a\\_b" << true;
        QTest::newRow("escaped underscore is no wildcard") << "axb" << "a\\_b" << false;
        QTest::newRow("pieces in order") << "abcabd" << "a%c%d" << true;
        QTest::newRow("pieces out of order") << "dca" << "%a%c%d%" << false;
        QTest::newRow("last piece anchored") << "abab" << "%ab%b" << true;
        QTest::newRow("pieces must not overlap") << "aba" << "%ab%ba%" << false;
        QTest::newRow("wildcard inside a piece") << "x-A1-B" << "%a_-b" << true;
    }
    void likePatterns()
    {
        QFETCH(QString, value);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(RowFilter::like(value, pattern), matches);
    }

    // A typed key is literal text: % and _ find only themselves, whatever the column holds.
    void searchKeyIsLiteral_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("percent") << "%" << QStringList{"满100%送"};
        QTest::newRow("underscore") << "_" << QStringList{"a_b"};
        QTest::newRow("backslash") << "\\" << QStringList{"c\\d"};
        QTest::newRow("percent inside") << "0%送" << QStringList{"满100%送"};
        QTest::newRow("minus and point") << "P1.5-" << QStringList{"P1.5-2"};
    }
    void searchKeyIsLiteral()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, found);
        RowSet rows;
        rows.setColumns({QStringLiteral("g_name")});
        for (const char *v : {"满100%送", "满1000送", "a_b", "axb", "c\\d", "P1.5-2", "P155-2"})
            rows.appendRow({QString::fromUtf8(v)});
        RowFilter f;
        f.addAnyContains({QStringLiteral("g_name")}, key);
        QStringList got;
        for (int r : f.apply(rows))
            got << rows.text(r, 0);
        QCOMPARE(got, found);
    }

    // Many % signs against a long text that almost matches: the match walks the text once
    // per piece, so this returns at once (a backtracking match would not return at all).
    void manyPercentSignsStayLinear()
    {
        const QString text(64, QLatin1Char('a'));
        QVERIFY(!RowFilter::like(text, QStringLiteral("a%a%a%a%a%a%a%b")));
        QVERIFY(!RowFilter::like(text + text, QStringLiteral("%a%a%a%a%a%a%a%a%a%a%a%a%b%")));
        QVERIFY(RowFilter::like(text + QLatin1Char('b'), QStringLiteral("a%a%a%a%a%a%a%b")));
    }

    // A flag column (0/1 read back as "True"/"False") shows a check box the operator
    // cannot tick, and no English word; its text stays for export and filters. Applying
    // the columns keeps the row that was current.
    void flagColumnsAndTheCurrentRow()
    {
        RowSet rs;
        rs.setColumns({QStringLiteral("g_name"), QStringLiteral("g_iszp")}, {false, true}, {false, true});
        rs.appendRow({QStringLiteral("赠品甲"), 1});
        rs.appendRow({QStringLiteral("商品乙"), 0});
        DataSet ds(QStringLiteral("flags"));
        ds.setRows(rs);
        DataGrid grid;
        grid.setDataSet(&ds);
        grid.addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 120);
        grid.addColumn(QStringLiteral("g_iszp"), QStringLiteral("赠品"), 60);
        grid.applyColumns();
        const QAbstractItemModel *m = grid.view()->model();
        const QModelIndex on = m->index(0, 1), off = m->index(1, 1), name = m->index(0, 0);
        QCOMPARE(m->data(on, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m->data(off, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(m->data(on, Qt::DisplayRole).toString(), QString());
        QVERIFY(!(m->flags(on) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable)));
        QVERIFY(!m->data(name, Qt::CheckStateRole).isValid());
        QCOMPARE(m->data(name, Qt::DisplayRole).toString(), QStringLiteral("赠品甲"));
        QCOMPARE(grid.text(0, QStringLiteral("g_iszp")), QStringLiteral("True"));

        grid.setCurrentRow(1);
        grid.column(QStringLiteral("g_iszp"))->setVisible(false);
        grid.applyColumns();
        QCOMPARE(grid.currentRow(), 1);
        QCOMPARE(grid.selectedRows(), QList<int>{1});
    }
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
