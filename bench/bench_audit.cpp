// Audit and cancel of a 20-line purchase receipt on a large ledger: 20,000 goods with
// 50 ledger rows each (1,000,000 rows over 50 days). Prints the times with the sizes, and
// against a baseline measured in the same run: one ledger re-run per line.
//
//   bench_audit [goods=20000] [rows per goods=50]     (JXC_TEST_BACKEND=pg JXC_TEST_PG=... for the server)

#include "bench/benchargs.h"
#include "bench/cputime.h"
#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/database/transaction.h"
#include "core/posting/audit.h"
#include "core/posting/ledger.h"
#include "core/posting/postinglocks.h"
#include "core/posting/unaudit.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/data/displayformat.h"
#include "platform/system/seams.h"
#include "tests/common/countingproxy.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

QString goodsSn(int g) { return QStringLiteral("G%1").arg(g, 6, 10, QLatin1Char('0')); }

// Every goods item: an opening row of 100 at 5, then purchases of 2 at 6 and sales of 1
// on alternate days, with their running stock, average and value.
void buildLedger(int goodsCount, int rowsPerGoods)
{
    const QDate first(2016, 9, 1);
    Transaction tx;
    db::Statement goods(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,g_kc,g_pjjj,g_cgpl,g_xspl,g_scjj) "
                                       "values (?,?,?,'个',?,?,0,0,0)"));
    db::Statement row(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_sl,gl_dj,gl_zje,"
                                     "gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje,id2) values (?,?,?,?,?,?,?,?,?,?,?,?,?,0)"));
    struct Run { double q = 0, v = 0, a = 0; };
    QVector<Run> runs(goodsCount);
    for (int day = 0; day < rowsPerGoods; ++day) {
        const QString date = first.addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
        for (int g = 0; g < goodsCount; ++g) {
            Run &r = runs[g];
            const double q0 = r.q, v0 = r.v;
            QString flag, number;
            double sl, dj;
            if (day == 0) {
                flag = QStringLiteral("qc"); sl = 100; dj = 5;
                r.q = 100; r.a = 5; r.v = 500;
            } else if (day % 2) {
                flag = QStringLiteral("cj"); sl = 2; dj = 6;
                number = QStringLiteral("CJ%1%2").arg(first.addDays(day).toString(QStringLiteral("yyMMdd"))).arg(10001 + g);
                r.q += sl; r.v += sl * dj; r.a = displayformat::roundHalfAway(r.v / r.q, 2);
            } else {
                flag = QStringLiteral("xs"); sl = 1; dj = 8;
                number = QStringLiteral("XS%1%2").arg(first.addDays(day).toString(QStringLiteral("yyMMdd"))).arg(10001 + g);
                r.q -= sl; r.v = displayformat::roundHalfAway(r.a * r.q, 2);
            }
            row.exec({flag, number, date, goodsSn(g), QStringLiteral("商品"), sl, dj, sl * dj, r.q, r.a, r.v, q0, v0});
        }
    }
    for (int g = 0; g < goodsCount; ++g)
        goods.exec({goodsSn(g), QStringLiteral("商品"), goodsSn(g), runs[g].q, runs[g].a});
    tx.commit();
    // A server database in use has its statistics; a freshly filled one must gather them.
    if (testenv::isPg())
        db::runSql(QStringLiteral("ANALYZE"));
}

double ms(QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// A 20-line receipt of 20 goods spread over the catalogue, dated `date`.
void receipt(const QString &number, const QString &date, int goodsCount)
{
    stockfixture::purchase(number, QStringLiteral("200001"), date, 240, 240);
    for (int i = 0; i < 20; ++i)
        stockfixture::purchaseLine(number, goodsSn(i * (goodsCount / 20)), 2, 6);
}

using cputime::median;

// Audits and cancels receipts dated `date` several times (each cancel leaves the ledger
// as it was) and prints the medians, so that one slow run on a busy machine does not
// decide the figure.
void measure(const char *label, const QString &date, int goodsCount)
{
    constexpr int repeats = 9;
    QVector<double> audits, cancels, reruns;
    bool ok = true;
    for (int i = 0; i < repeats; ++i) {
        const QString number = QStringLiteral("CJ") + QDate::fromString(date, QStringLiteral("yyyy-MM-dd"))
                                                          .toString(QStringLiteral("yyMMdd")) +
                               QString::number(10001 + i);
        receipt(number, date, goodsCount);
        QElapsedTimer t;
        t.start();
        ok = ok && auditDocument(QStringLiteral("CJ"), number) == AuditResult::Posted;
        audits << ms(t);
        // Baseline: what one more re-run per line costs (each from the line's own row).
        const RowSet ids = db::readRows(QStringLiteral("select id from jxc_goodslist where gl_djh=? order by id"), {number});
        t.restart();
        for (int r = 0; r < ids.rowCount(); ++r)
            recalcGoodsList(ids.text(r, 0), QStringLiteral("0"));
        reruns << ms(t);
        t.restart();
        ok = ok && unauditCgjh(number);
        cancels << ms(t);
    }
    const double audit = median(audits), cancel = median(cancels), rerun = median(reruns);
    std::printf("%-22s audit %8.1f ms  cancel %8.1f ms  | baseline: 20 re-runs %8.1f ms  "
                "(audit/baseline %.2f, cancel/baseline %.2f; medians of %d)%s\n",
                label, audit, cancel, rerun, audit / rerun, cancel / rerun, repeats, ok ? "" : "  [FAILED]");
}

// What the locks of a posting cost alone: those of a pending 20-line receipt taken in a
// transaction that is then rolled back (SQLite: BEGIN IMMEDIATE already holds everything).
void measureLocks(int goodsCount)
{
    constexpr int repeats = 9;
    const QString number = QStringLiteral("CJ16110319001");
    receipt(number, QStringLiteral("2016-11-03"), goodsCount);
    QVector<double> locks, empty;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        {
            Transaction tx;
            postinglocks::lockDocument(QStringLiteral("CJ"), number);
        }
        locks << ms(t);
        t.restart();
        {
            Transaction tx;
        }
        empty << ms(t);
    }
    std::printf("%-22s locks %8.2f ms  | baseline: empty transaction %8.2f ms  (medians of %d)\n", "20 lines, locks only",
                median(locks), median(empty), repeats);
}

// On the server: the round trips of a workstation's day, step by step, counted where the
// client talks to the server, and what they would cost over a link of 30 ms and of 300 ms
// (a branch office, a far one). The books are opened afresh first, as at a login, so the
// first entry and the first audit prepare the statements that the later ones send again.
// The steps run back to back: an action after a pause of a second or more costs one round
// trip more, the question whether the link still answers.
// JXC_BENCH_QUERIES=file writes the statements sent, one a line.
void countRoundTrips(CountingProxy &proxy, int goodsCount)
{
    const QString books = db::currentDbFile();
    QStringList sent;
    bool ok = true;
    const auto print = [](const char *what, int trips) {
        std::printf("%-34s %5d round trips  | over 30 ms %6.1f s, over 300 ms %7.1f s\n", what, trips, trips * 0.03,
                    trips * 0.3);
    };
    // Runs one step and prints its round trips.
    const auto step = [&](const char *what, const std::function<bool()> &work) {
        proxy.reset();
        ok = work() && ok;
        const int trips = proxy.roundTrips();
        sent << QStringLiteral("-- ") + QString::fromUtf8(what) << proxy.queries();
        print(what, trips);
        return trips;
    };
    const auto enterReceipt = [&](const QString &number) {
        receipt(number, QStringLiteral("2016-11-03"), goodsCount);
        return true;
    };
    const auto audit = [](const QString &number) { return auditDocument(QStringLiteral("CJ"), number) == AuditResult::Posted; };
    const auto reopen = [&] {
        db::closeDb();
        db::connectDb(books);
        return true;
    };
    stockfixture::customer(QStringLiteral("300001"));
    reopen();
    step("a 20-line receipt entered, first", [&] { return enterReceipt(QStringLiteral("CJ16110318001")); });
    step("its audit, first of the connection", [&] { return audit(QStringLiteral("CJ16110318001")); });
    step("a 20-line receipt entered", [&] { return enterReceipt(QStringLiteral("CJ16110318002")); });
    step("its audit", [&] { return audit(QStringLiteral("CJ16110318002")); });
    step("its cancel", [&] { return unauditCgjh(QStringLiteral("CJ16110318002")); });
    step("one line added", [&] {
        stockfixture::purchaseLine(QStringLiteral("CJ16110318002"), goodsSn(1), 1, 6);
        return true;
    });
    step("the close", [&] {
        db::closeDb();
        return true;
    });

    // A day: the books opened, ten receipts and ten sales of 20 lines entered and audited,
    // one receipt cancelled, the books closed.
    proxy.reset();
    reopen();
    for (int d = 0; d < 10; ++d) {
        const QString number = QStringLiteral("CJ161103181%1").arg(d, 2, 10, QLatin1Char('0'));
        enterReceipt(number);
        ok = audit(number) && ok;
        const QString sold = QStringLiteral("XS161103181%1").arg(d, 2, 10, QLatin1Char('0'));
        stockfixture::sale(sold, QStringLiteral("300001"), QStringLiteral("2016-11-03"), 0, 0);
        for (int i = 0; i < 20; ++i)
            stockfixture::saleLine(sold, goodsSn(i * (goodsCount / 20) + 1), 1, 8, 6);
        ok = auditDocument(QStringLiteral("XS"), sold) == AuditResult::Posted && ok;
    }
    ok = unauditCgjh(QStringLiteral("CJ16110318100")) && ok;
    const int beforeClose = proxy.roundTrips();
    db::closeDb();
    sent << QStringLiteral("-- a day") << proxy.queries();
    print("a day (10 receipts, 10 sales)", proxy.roundTrips());
    std::printf("%-34s %5d round trips%s\n", "  of which the close", proxy.roundTrips() - beforeClose, ok ? "" : "  [FAILED]");
    db::connectDb(books);
    const QString file = qEnvironmentVariable("JXC_BENCH_QUERIES");
    if (!file.isEmpty()) {
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(sent.join(QLatin1Char('\n')).toUtf8());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int goodsCount = 20000, rowsPerGoods = 50;
    if (!benchargs::readSizes(argc, argv, "bench_audit [goods=20000] [rows per goods=50]", {&goodsCount, &rowsPerGoods}))
        return 2;
    QString why;
    if (!testenv::initDb(&why)) {
        std::printf("skipped: %s\n", qPrintable(why));
        return 0;
    }
    // On the server every connection goes through a go-between that counts round trips.
    std::unique_ptr<CountingProxy> proxy;
    if (testenv::isPg()) {
        DbSettings s = DbSettings::current();
        proxy = std::make_unique<CountingProxy>(s.port);
        s.port = proxy->port();
        DbSettings::setCurrent(s);
    }
    testenv::freshBusinessDatabase(QStringLiteral("bench_audit.mdb"));
    loadSysPara();
    curAdmin = QStringLiteral("admin");
    curRole = QStringLiteral("100001");
    seams::setFixedNow(QDateTime(QDate(2016, 11, 3), QTime(9, 0)));
    stockfixture::supplier(QStringLiteral("200001"));

    QElapsedTimer t;
    t.start();
    buildLedger(goodsCount, rowsPerGoods);
    std::printf("backend %s: %d goods, %d ledger rows built in %.1f s\n", qPrintable(testenv::backendName()), goodsCount,
                goodsCount * rowsPerGoods, t.nsecsElapsed() / 1e9);

    measure("20 lines, latest date", QStringLiteral("2016-11-03"), goodsCount);
    measure("20 lines, backdated", QStringLiteral("2016-09-15"), goodsCount);
    measureLocks(goodsCount);
    if (proxy)
        countRoundTrips(*proxy, goodsCount);
    testenv::dropAll();
    return 0;
}
