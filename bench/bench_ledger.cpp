// Ledger re-run and balance recompute on a large ledger (SQLite). Prints times and their
// ratio to inserting the same number of ledger rows in one transaction.
//
//   bench_ledger [goods=20000] [rows=1000000] [busy=100000]

#include "bench/ledgerbench.h"
#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/balance.h"
#include "core/posting/ledger.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "tests/common/bigledger.h"
#include "tests/common/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

double ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ledgerbench::Sizes sizes;
    // A nonzero code from start ends the bench with that code. On zero, sizes holds the goods,
    // rows and busy counts.
    if (const int code = ledgerbench::start(argc, argv, "bench_ledger", &sizes))
        return code;
    const int goods = sizes.goods, rows = sizes.rows, busy = sizes.busy;

    QElapsedTimer t;
    t.start();
    bigledger::fill(goods, rows, busy);
    std::printf("ledger built: %d goods, %d rows (busy goods %d rows) in %.0f ms\n", goods, rows, busy, ms(t));

    // Baseline: inserting as many rows as the busy goods has, in one transaction.
    t.restart();
    {
        // The rows are rolled back, so the baseline leaves no 'BASE' rows behind. The time it
        // reports includes the rollback.
        Transaction tx;
        db::Statement r(QStringLiteral("insert into jxc_goodslist (g_sn,gl_kdrq,gl_flag,gl_sl) values ('BASE','2010-01-01','cj',1)"));
        for (int i = 0; i < busy; ++i)
            r.exec({});
        tx.rollback();
    }
    const double base = ms(t);
    std::printf("baseline: insert %d ledger rows in one transaction: %.0f ms\n", busy, base);

    // This is goods G0's earliest row by date and then id. Re-running from it covers all of that
    // goods' busy rows.
    const QString first = db::getSqlValue(QStringLiteral("select id from jxc_goodslist where g_sn='G0' order by gl_kdrq,id LIMIT 1"));
    t.restart();
    recalcGoodsList(first, QStringLiteral("0"));
    const double full = ms(t);
    std::printf("re-run busy goods from its first row (%d rows, all changed): %.0f ms  ratio %.2f\n", busy, full, full / base);

    // The second re-run finds the values already right. It measures the walk without writes.
    t.restart();
    recalcGoodsList(first, QStringLiteral("0"));
    const double again = ms(t);
    std::printf("re-run it again (nothing changes): %.0f ms  ratio %.2f\n", again, again / base);

    // With busy = 100,000 the offset is 75,000, which leaves the 25,000 rows (busy / 4) reported
    // below.
    const QString quarter = db::getSqlValue(QStringLiteral("select id from jxc_goodslist where g_sn='G0' order by gl_kdrq,id "
                                                           "LIMIT 1 OFFSET %1").arg(busy * 3 / 4));
    // Adding 1 to that row's amount gives the re-run from the quarter mark something to change.
    db::runSql(QStringLiteral("update jxc_goodslist set gl_zje=gl_zje+1 where id=?"), {quarter});
    t.restart();
    recalcGoodsList(quarter, QStringLiteral("0"));
    const double tail = ms(t);
    std::printf("re-run from a row one quarter from the end (%d rows): %.0f ms  ratio %.2f\n", busy / 4, tail, tail / base);

    bigledger::partyRows(1, 20000);
    t.restart();
    // The ratio is still taken against inserting busy rows, not the 20,000 party rows.
    recalcBalance(QStringLiteral("100001"), QStringLiteral("kh"), QStringLiteral("2000-01-01"));
    const double bal = ms(t);
    std::printf("party balance recompute over 20000 rows: %.0f ms  ratio %.2f (to inserting %d rows)\n", bal, bal / base, busy);
    // The recomputed balance is printed so the run's result can be checked by eye.
    std::printf("balance: %s\n", qPrintable(db::getSqlValue(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='100001'"))));
    return 0;
}
