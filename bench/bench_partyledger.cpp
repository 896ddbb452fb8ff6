// The receivable ledger window's detail and summary (with and without "所有客户", for every
// customer and for one) over the party ledger rows that bench_ledger builds
// (bigledger::partyRows), and the recompute of every customer, on SQLite. Each view is
// timed as the window's query with its rows into the grid, beside baselines measured in
// the same run: a plain select of every column of the month's ledger rows, and of the
// whole ledger.
//
//   bench_partyledger [parties=1] [rows=20000]   (rows per party)

#include "bench/ledgerbench.h"
#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/session/session.h"
#include "platform/grid/datagrid.h"
#include "platform/system/seams.h"
#include "stock/partyledger.h"
#include "stock/partyledgerwindow.h"
#include "tests/common/bigledger.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <cstdio>

using ledgerbench::median;
using ledgerbench::ms;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int parties = 1, rows = 20000;
    if (!benchargs::readSizes(argc, argv, "bench_partyledger [parties=1] [rows=20000]", {&parties, &rows}))
        return 2;
    if (!ledgerbench::freshDatabase())
        return 1;
    curAdmin = QStringLiteral("admin");
    amountDecimals = 2;
    TF_DataModule::instance();

    QElapsedTimer t;
    t.start();
    bigledger::partyRows(parties, rows);
    std::printf("party ledger built: %d customers, %d rows each, in %.0f ms\n", parties, rows, ms(t));

    // A month in the middle of the rows' days.
    const QDate mid = bigledger::firstDay().addDays(rows / 5 / 2);
    seams::setFixedNow(QDateTime(QDate(mid.year(), mid.month(), mid.daysInMonth()), QTime(12, 0)));
    const QString start = QDate(mid.year(), mid.month(), 1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString end = seams::today().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    const double monthBase = median([&] {
        db::readRows(QStringLiteral("select * from jxc_ysyfk where k_rq>=? and k_rq<=?"), {start, end});
    });
    const double allBase = median([] { db::readRows(QStringLiteral("select * from jxc_ysyfk")); });
    std::printf("baselines: the month's rows %.1f ms, the whole ledger %.1f ms\n", monthBase, allBase);

    TF_Yskgl w;
    w.FormActivate();
    const auto report = [&](const char *what, DataGrid *g, double time) {
        std::printf("%-36s %6d lines %8.1f ms  (ratio %.2f to the month, %.2f to the whole ledger)\n", what,
                    g->rowCount(), time, time / monthBase, time / allBase);
    };
    for (const bool one : {false, true}) {
        if (one) {
            curKhSn = QStringLiteral("100001");
            w.partyName()->setText(QStringLiteral("普通客户"));
        }
        w.rMxb()->setChecked(true);
        report(one ? "detail, one customer" : "detail, every customer", w.cxGrid1(),
               median([&] { w.btnSearch1Click(); }));
        w.rHzb()->setChecked(true);
        w.chkAll()->setChecked(false);
        report(one ? "summary, one customer" : "summary, every customer", w.cxGrid2(),
               median([&] { w.btnSearch1Click(); }));
        w.chkAll()->setChecked(true);
        report(one ? "summary + 所有客户, one customer" : "summary + 所有客户, every customer", w.cxGrid2(),
               median([&] { w.btnSearch1Click(); }));
    }

    t.restart();
    partyledger::recalcParties(partyledger::customers(), false, QString(), QDate(2010, 1, 1));
    const double recalc = ms(t);
    std::printf("recompute every customer from 2010-01-01 (%d rows): %.0f ms  (ratio %.2f to the whole ledger)\n",
                parties * rows, recalc, recalc / allBase);
    return 0;
}
