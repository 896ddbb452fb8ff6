// The ledger detail and ledger summary windows for one month, with "统计本期" on and off,
// on a large ledger (SQLite). Each is timed as the window's query with its rows into the
// grid, footers and formats, beside baselines measured in the same run: a plain select of
// every column of the month's ledger rows, and of every goods.
//
//   bench_ledgerreports [goods=20000] [rows=1000000] [busy=100000]

#include "bench/ledgerbench.h"
#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/session/session.h"
#include "platform/grid/datagrid.h"
#include "platform/system/seams.h"
#include "stock/jxchz.h"
#include "stock/jxcmx.h"
#include "tests/common/bigledger.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <cstdio>

namespace {

using ledgerbench::median;
using ledgerbench::ms;

// Times the window's query with "统计本期" as given.
void timeWindow(const char *name, LedgerWindow &w, double base, double goodsBase)
{
    w.FormActivate();
    for (const bool periodOnly : {true, false}) {
        w.chkBq()->setChecked(periodOnly);
        const double t = median([&] { w.btnQueryClick(); });
        const double b = periodOnly ? base : goodsBase;
        std::printf("%s, 统计本期 %s (%d rows): %.1f ms  (baseline: %s %.1f ms, ratio %.2f)\n", name,
                    periodOnly ? "on " : "off", w.grid()->rowCount(), t,
                    periodOnly ? "the month's ledger rows" : "every goods", b, t / b);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ledgerbench::Sizes sizes;
    if (const int code = ledgerbench::start(argc, argv, "bench_ledgerreports", &sizes))
        return code;
    showCostPrice = showSalePrice = true;
    curAdmin = QStringLiteral("admin");
    TF_DataModule::instance();

    QElapsedTimer t;
    t.start();
    bigledger::fill(sizes.goods, sizes.rows, sizes.busy);
    std::printf("ledger built: %d goods, %d rows (busy goods %d rows) in %.0f ms\n", sizes.goods, sizes.rows,
                sizes.busy, ms(t));

    // A month somewhere in the middle of the ten years.
    const QDate mid = bigledger::firstDay().addDays(bigledger::days / 2);
    seams::setFixedNow(QDateTime(QDate(mid.year(), mid.month(), mid.daysInMonth()), QTime(12, 0)));
    const QString start = QDate(mid.year(), mid.month(), 1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString end = seams::today().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    const double base = median([&] {
        db::readRows(QStringLiteral("select * from jxc_goodslist where gl_kdrq>=? and gl_kdrq<=?"), {start, end});
    });
    const double goodsBase = median([] { db::readRows(QStringLiteral("select * from jxc_goods")); });

    TF_Jxcmx detail;
    timeWindow("ledger detail", detail, base, goodsBase);
    TF_Jxchz summary;
    timeWindow("ledger summary", summary, base, goodsBase);
    return 0;
}
