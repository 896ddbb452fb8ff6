// The stock query and the busiest goods' ledger window for one month, on a large ledger
// (SQLite). Each is timed as the window's activation (query, rows into the grid, formats,
// footers), beside a baseline measured in the same run: reading the same rows with a
// plain select of every column.
//
//   bench_stockquery [goods=20000] [rows=1000000] [busy=100000]

#include "bench/ledgerbench.h"
#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/grid/datagrid.h"
#include "platform/system/seams.h"
#include "stock/kccx.h"
#include "stock/kccx_mx.h"
#include "tests/common/bigledger.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

using ledgerbench::median;
using ledgerbench::ms;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ledgerbench::Sizes sizes;
    if (const int code = ledgerbench::start(argc, argv, "bench_stockquery", &sizes))
        return code;
    const int goods = sizes.goods, rows = sizes.rows, busy = sizes.busy;
    showCostPrice = showSalePrice = true;
    TF_DataModule::instance();

    QElapsedTimer t;
    t.start();
    bigledger::fill(goods, rows, busy);
    std::printf("ledger built: %d goods, %d rows (busy goods %d rows) in %.0f ms\n", goods, rows, busy, ms(t));

    // The stock query over every goods.
    const double goodsBase = median([] { db::readRows(QStringLiteral("select * from jxc_goods")); });
    TF_Kccx kccx;
    const double kccxTime = median([&] { kccx.FormActivate(); });
    std::printf("stock query, %d goods listed: %.1f ms  (baseline: select * from jxc_goods %.1f ms, ratio %.2f)\n",
                kccx.grid()->rowCount(), kccxTime, goodsBase, kccxTime / goodsBase);

    // The busiest goods' ledger for one month, somewhere in the middle of its ten years.
    const QDate mid = bigledger::firstDay().addDays(bigledger::days / 2);
    seams::setFixedNow(QDateTime(QDate(mid.year(), mid.month(), mid.daysInMonth()), QTime(12, 0)));
    const QString start = QDate(mid.year(), mid.month(), 1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString end = seams::today().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    const double ledgerBase = median([&] {
        db::readRows(QStringLiteral("select * from jxc_goodslist where g_sn='G0' and gl_kdrq>=? and gl_kdrq<=?"),
                     {start, end});
    });
    curGoodsSn = QStringLiteral("G0");
    TF_Kccx_Mx mx;
    const double mxTime = median([&] { mx.FormActivate(); });
    std::printf("ledger window, busiest goods, one month (%d rows): %.1f ms  (baseline: plain select of those rows "
                "%.1f ms, ratio %.2f)\n",
                mx.grid()->rowCount(), mxTime, ledgerBase, mxTime / ledgerBase);
    return 0;
}
