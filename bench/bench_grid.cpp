// The shared data grid over a 100,000-row query: open and load, filter with the footer
// sums, clear the filter and sort. Prints the times and their ratio to a baseline from
// the same run: reading the same query's rows through the database helpers.
//
//   bench_grid [rows=100000]       (JXC_TEST_BACKEND=pg JXC_TEST_PG=... for the server)

#include "bench/benchargs.h"
#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/listquery.h"
#include "platform/grid/datagrid.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Milliseconds since the timer's last start or restart: nsecsElapsed divided by 1e6, so 2,500,000
// ns prints as 2.5 ms.
double ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The table is dropped first so a rerun starts from an empty t_big. The rows are generated inside
// the database by one statement rather than by one insert each.
void makeTable(int rows)
{
    db::dropTable(QStringLiteral("t_big"));
    // Column types come from the dialect so the same statement runs on SQLite and on the server;
    // %4 appears twice, giving gl_sl and gl_zje the same amount type.
    db::runSql(QStringLiteral("create table t_big (%1, g_sn %2, g_name %3, gl_sl %4, gl_zje %4, gl_flag %5)")
                   .arg(dialect::identityColumn(), dialect::textType(20), dialect::textType(60),
                        dialect::amountType(), dialect::textType(4)));
    // For i = 12 this gives g_sn '12', g_name 'goods 12', gl_sl 5, gl_zje 18.0 and gl_flag 'cj'.
    // Because of i % 1000, names repeat every thousand rows. gl_zje is 0 whenever i % 100 is 0.
    db::runSql(QStringLiteral("insert into t_big (g_sn,g_name,gl_sl,gl_zje,gl_flag) "
                              "with recursive n(i) as (select 1 union all select i+1 from n where i<%1) select ")
                   .arg(rows) +
               dialect::castText(QStringLiteral("i")) + ", 'goods ' || " + dialect::castText(QStringLiteral("i % 1000")) +
               ", i % 7, (i % 100) * 1.5, case when i % 2 = 0 then 'cj' else 'xs' end from n");
}

} // namespace

int main(int argc, char **argv)
{
    // The grid needs a GUI application; the offscreen platform lets it run without a display. An
    // existing setting is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = 100000;
    if (!benchargs::readSizes(argc, argv, "bench_grid [rows=100000]", {&rows}))
        return 2;
    QString why;
    // With no usable database the bench reports why and exits 0, so a skipped run is not counted
    // as a failure.
    if (!testenv::initDb(&why)) {
        std::printf("skipped: %s\n", qPrintable(why));
        return 0;
    }
    testenv::freshDatabase(QStringLiteral("bench_grid.mdb"));
    makeTable(rows);
    const QString sql = QStringLiteral("select * from t_big order by id");

    QElapsedTimer t;
    t.start();
    // This is the baseline: the same query's rows read through the database helpers, with no grid
    // or list query involved.
    const int read = db::readRows(sql).rowCount();
    const double base = ms(t);
    std::printf("backend %s, %d rows; baseline: read the query's rows %.0f ms\n", qPrintable(testenv::backendName()),
                read, base);

    ListQuery q(QStringLiteral("Q_Big"), db::ADOConn);
    DataGrid grid;
    grid.addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 80);
    grid.addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 120);
    grid.addColumn(QStringLiteral("gl_sl"), QStringLiteral("数量")).summary().setKind(GridSummary::Kind::Sum);
    grid.addColumn(QStringLiteral("gl_zje"), QStringLiteral("金额")).summary().setKind(GridSummary::Kind::Sum);
    grid.addColumn(QStringLiteral("gl_flag"), QStringLiteral("类型"));
    grid.setDataSet(&q);

    t.restart();
    q.open(sql);
    const double open = ms(t);
    t.restart();
    // The filter and the footer sum are timed together as one step.
    grid.setSearch({QStringLiteral("g_name"), QStringLiteral("g_sn")}, QStringLiteral("ods 12"));
    const double sum = grid.sum(QStringLiteral("gl_zje"));
    const double filter = ms(t);
    t.restart();
    // An empty search text clears the filter, so the sort runs over every row.
    grid.setSearch({QStringLiteral("g_name")}, QString());
    grid.sortBy(QStringLiteral("gl_zje"), Qt::DescendingOrder);
    const double sort = ms(t);
    // FAILED is printed if the grid does not show all rows after clearing the filter, or if the
    // filtered sum is not positive.
    std::printf("query open + grid load %.0f ms (ratio %.2f), filter + sums %.0f ms (%.2f), "
                "unfilter + sort %.0f ms (%.2f)%s\n",
                open, open / base, filter, filter / base, sort, sort / base,
                grid.rowCount() == rows && sum > 0 ? "" : "  [FAILED]");
    testenv::dropAll();
    return 0;
}
