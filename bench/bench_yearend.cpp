// Year-end closing of 2016 (SQLite, or the server with JXC_TEST_BACKEND=pg) on books of
// receipts and sales from 2015, first of three years, then of more: its time should follow
// the year closed, not the years after it. Each closing is set beside its floor on the same
// books in the same run: the same documents, lines and ledger rows deleted and one opening
// row per goods and per party inserted by bare statements in one transaction, committed as
// the closing commits (its journal writes and syncs are part of the least work). The floor
// runs on a copy of the books taken before either runs (SQLite: the file's own bytes; the
// server: a database made from them as a template), the closing on the books themselves.
// Floor and closing run in turn, each on a fresh copy, for a few rounds; the medians (and
// the least) are printed. Times are processor time of the program; on the server most of
// the work is the server's, so the wall clock is printed beside them, with the server's
// own time (pg_stat_statements, where the server loads it; JXC_BENCH_STATEMENTS=N lists
// the N costliest statements of each step) and, from one more untimed round through a
// counting go-between, the round trips of each.
//
//   bench_yearend [goods=2000] [documents a year=13000] [parties=200] [years=6] [rounds=3]

#include "bench/benchargs.h"
#include "bench/cputime.h"
#include "bench/yearendfill.h"
#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/database/transaction.h"
#include "core/schema/stockdocs.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/system/seams.h"
#include "shell/yearend.h"
#include "tests/common/countingproxy.h"
#include "tests/common/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

double ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The closing's least work: the deletes of everything audited up to the year and the
// inserts of the opening rows, by the plainest statements.
struct Took {
    double cpu, wall;   // milliseconds
};

Took floorOfClosing(const QString &year)
{
    QElapsedTimer wall;
    wall.start();
    const double start = cputime::ms();
    Transaction tx;
    for (const char *prefix : {"CJ", "XS"}) {
        const StockDocKind &k = stockDocKindOrThrow(QString::fromLatin1(prefix));
        const QString numbers = QStringLiteral(" where gl_djh in (select gl_djh from ") + k.header + QStringLiteral(" where ") +
                                k.status + QStringLiteral("=1 and ") + k.chkrq + QStringLiteral("<?)");
        const QString next = QString::number(year.toInt() + 1);
        db::runSql(QStringLiteral("delete from jxc_goodslist") + numbers, {next});
        db::runSql(QStringLiteral("delete from jxc_ysyfk") + numbers, {next});
        db::runSql(QStringLiteral("delete from ") + k.lines + numbers, {next});
        db::runSql(QStringLiteral("delete from ") + k.header + QStringLiteral(" where ") + k.status +
                       QStringLiteral("=1 and ") + k.chkrq + QStringLiteral("<?"),
                   {next});
    }
    db::Statement g(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_sl,gl_kc,gl_pjjj,"
                                   "gl_kczje,gl_note,gl_cbzt) values ('qc','','',?,?,1,1,1,1,'期初数',1)"));
    const RowSet goods = db::readRows(QStringLiteral("select g_sn,g_name from jxc_goods"));
    for (int i = 0; i < goods.rowCount(); ++i)
        g.exec({goods.text(i, 0), goods.text(i, 1)});
    db::Statement p(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_qcje,k_ljje,k_type,k_djlx,k_ghskh) "
                                   "values ('','',1,1,?,'QC',?)"));
    const RowSet parties = db::readRows(QStringLiteral("select distinct k_type,k_ghskh from jxc_ysyfk"));
    for (int i = 0; i < parties.rowCount(); ++i)
        p.exec({parties.text(i, 0), parties.text(i, 1)});
    tx.commit();
    return Took{cputime::ms() - start, ms(wall)};
}

// The books as they stand, under another name. SQLite: the connection closed first (the
// last connection takes its write-ahead log into the file), then the file copied byte for
// byte, so the floor reads the same pages in the same order as the closing.
void copyBooks(const QString &from, const QString &to)
{
    if (db::databaseExists(to))
        db::dropDatabase(to);
    if (testenv::isPg()) {
        db::copyDatabase(from, to);
        return;
    }
    db::closeDb();
    const QString source = apppaths::dataDir() + from;
    if (QFileInfo::exists(source + QStringLiteral("-wal")) || !QFile::copy(source, apppaths::dataDir() + to))
        throw DbError(QStringLiteral("no copy of the books for the floor"));
}

// On the server: where the server spends its time, per statement (pg_stat_statements, when
// the server loads it), and how often the client waits for it (a counting go-between).
struct ServerView {
    bool statements = false;   // pg_stat_statements answers
    int top = 0;               // statements listed per step (JXC_BENCH_STATEMENTS)
    std::unique_ptr<CountingProxy> proxy;
    DbSettings direct, counted;
};

void resetStatements(const ServerView &v)
{
    if (v.statements)
        db::getSqlValue(QStringLiteral("select 1 from (select pg_stat_statements_reset()) r"));
}

// The server's own time for the step just run on the current database, and its costliest
// statements.
void printStatements(const ServerView &v, const char *step)
{
    if (!v.statements)
        return;
    const QString mine = QStringLiteral(" from pg_stat_statements where dbid=(select oid from pg_database where "
                                        "datname=current_database()) and query not like '%pg_stat_statements%'");
    const RowSet sum = db::readRows(QStringLiteral("select coalesce(sum(total_exec_time),0),coalesce(sum(calls),0)") + mine);
    std::printf("    server, %s: %.0f ms executing, %lld statements run\n", step, sum.value(0, 0).toDouble(),
                sum.value(0, 1).toLongLong());
    if (v.top <= 0)
        return;
    const RowSet top = db::readRows(QStringLiteral("select total_exec_time,calls,rows,left(regexp_replace(query,'\\s+',' ','g'),150)") +
                                        mine + QStringLiteral(" order by total_exec_time desc LIMIT ?"),
                                    {v.top});
    for (int i = 0; i < top.rowCount(); ++i)
        std::printf("      %8.1f ms %6lld calls %8lld rows  %s\n", top.value(i, 0).toDouble(), top.value(i, 1).toLongLong(),
                    top.value(i, 2).toLongLong(), qPrintable(top.text(i, 3)));
}

using cputime::median;
double least(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

// Floor and closing in turn, each on its own copy of the books, round after round.
void closeOn(int goods, int documentsAYear, int parties, int years, int rounds, ServerView &view)
{
    testenv::freshBusinessDatabase();
    loadSysPara();
    curAdmin = QStringLiteral("admin");
    QElapsedTimer t;
    t.start();
    const int rows = yearendfill::fill(goods, documentsAYear * years, parties, years);
    yearendfill::wholeBooks();
    // Books kept for years have been vacuumed and analysed by the server itself; so the
    // first statement to read a table, the floor's or the closing's, pays for nothing
    // that the loading above left undone.
    if (testenv::isPg()) {
        db::runSql(QStringLiteral("vacuum analyze"));
        view.statements = false;
        try {
            db::runSql(QStringLiteral("create extension if not exists pg_stat_statements"));
            view.statements = true;
            resetStatements(view);
        } catch (const DbError &) {
            view.statements = false;   // the server does not load it: no per-statement figures
        }
    }
    std::printf("%d years from 2015 (%s): %d goods, %d parties, %d documents, %d ledger rows, built in %.0f ms\n",
                years, qPrintable(testenv::backendName()), goods, parties * 2, documentsAYear * years, rows, ms(t));

    const QString books = db::currentDbFile(), copy = QStringLiteral("jxc_floor.mdb"), closed = QStringLiteral("jxc_close.mdb");
    std::vector<double> floorCpu, floorWall, closeCpu, closeWall;
    QString left;   // ledger rows after the step
    auto closing = [&]() {
        QElapsedTimer wall;
        wall.start();
        const double start = cputime::ms();
        yearend::closeYear(QStringLiteral("2016"));
        return Took{cputime::ms() - start, ms(wall)};
    };
    // Each step on a fresh copy, the connection closed and the copy dropped after it.
    auto onCopy = [&](const QString &name, const char *step, const std::function<Took()> &run) {
        copyBooks(books, name);
        db::connectDb(name);
        resetStatements(view);
        const Took took = run();
        printStatements(view, step);
        left = db::getSqlValue(QStringLiteral("select count(*) from jxc_goodslist"));
        db::closeDb();
        db::dropDatabase(name);
        return took;
    };
    for (int round = 0; round < rounds; ++round) {
        const Took floor = onCopy(copy, "floor", [] { return floorOfClosing(QStringLiteral("2016")); });
        const Took close = onCopy(closed, "closing", closing);
        std::printf("  round %d: close %.0f ms, floor %.0f ms (wall clock: close %.0f ms, floor %.0f ms)\n", round + 1,
                    close.cpu, floor.cpu, close.wall, floor.wall);
        floorCpu.push_back(floor.cpu);
        floorWall.push_back(floor.wall);
        closeCpu.push_back(close.cpu);
        closeWall.push_back(close.wall);
    }
    std::printf("  close 2016: %.0f ms (least %.0f); floor (delete and insert) %.0f ms (least %.0f); ratio %.2f; "
                "%s ledger rows left\n"
                "  (wall clock: close %.0f ms (least %.0f), floor %.0f ms (least %.0f), ratio %.2f)  medians of %d\n",
                median(closeCpu), least(closeCpu), median(floorCpu), least(floorCpu), median(closeCpu) / median(floorCpu),
                qPrintable(left), median(closeWall), least(closeWall), median(floorWall), least(floorWall),
                median(closeWall) / median(floorWall), rounds);
    if (view.proxy) {
        // Once more through the go-between, untimed: it adds a hop to every exchange.
        DbSettings::setCurrent(view.counted);
        int trips[2] = {0, 0};
        const QString names[2] = {copy, closed};
        for (int step = 0; step < 2; ++step) {
            copyBooks(books, names[step]);
            db::connectDb(names[step]);
            view.proxy->reset();
            if (step == 0)
                floorOfClosing(QStringLiteral("2016"));
            else
                yearend::closeYear(QStringLiteral("2016"));
            trips[step] = view.proxy->roundTrips();
            db::closeDb();
            db::dropDatabase(names[step]);
        }
        DbSettings::setCurrent(view.direct);
        std::printf("  round trips: close %d, floor %d\n", trips[1], trips[0]);
    }
    db::connectDb(books);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int goods = 2000, documentsAYear = 13000, parties = 200, years = 6, rounds = 3;
    const char *usage = "bench_yearend [goods=2000] [documents a year=13000] [parties=200] [years=6] [rounds=3]";
    if (!benchargs::readSizes(argc, argv, usage, {&goods, &documentsAYear, &parties, &years, &rounds}))
        return 2;
    QString why;
    if (!testenv::initDb(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    seams::setFixedNow(QDateTime(QDate(2018, 1, 5), QTime(9, 0)));
    ServerView view;
    if (testenv::isPg()) {
        view.direct = DbSettings::current();
        view.counted = view.direct;
        view.proxy = std::make_unique<CountingProxy>(view.direct.port);
        view.counted.port = view.proxy->port();
        view.top = qEnvironmentVariableIntValue("JXC_BENCH_STATEMENTS");
    }
    closeOn(goods, documentsAYear, parties, 3, rounds, view);
    if (years != 3)
        closeOn(goods, documentsAYear, parties, years, rounds, view);
    testenv::dropAll();
    return 0;
}
