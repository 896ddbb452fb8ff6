// Year-end closing on a database of three years of receipts and sales (SQLite, or the
// server with JXC_TEST_BACKEND=pg). Prints the time of closing the middle year and its
// ratio to inserting the same number of ledger rows in one transaction.
//
//   bench_yearend [goods=2000] [documents=40000] [parties=200]

#include "bench/benchargs.h"
#include "bench/yearendfill.h"
#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/system/seams.h"
#include "shell/yearend.h"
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
    int goods = 2000, documents = 40000, parties = 200;
    const char *usage = "bench_yearend [goods=2000] [documents=40000] [parties=200]";
    if (!benchargs::readSizes(argc, argv, usage, {&goods, &documents, &parties}))
        return 2;
    QString why;
    if (!testenv::initDb(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    testenv::freshBusinessDatabase();
    loadSysPara();
    curAdmin = QStringLiteral("admin");
    seams::setFixedNow(QDateTime(QDate(2018, 1, 5), QTime(9, 0)));

    QElapsedTimer t;
    t.start();
    const int rows = yearendfill::fill(goods, documents, parties);
    std::printf("database built (%s): %d goods, %d parties, %d documents, %d ledger rows in %.0f ms\n",
                qPrintable(testenv::backendName()), goods, parties * 2, documents, rows, ms(t));

    // Baseline: inserting as many ledger rows in one transaction.
    t.restart();
    {
        Transaction tx;
        db::Statement r(QStringLiteral("insert into jxc_goodslist (g_sn,gl_kdrq,gl_flag,gl_sl) values ('BASE','2010-01-01','cj',1)"));
        for (int i = 0; i < rows; ++i)
            r.exec({});
        tx.rollback();
    }
    const double base = ms(t);
    std::printf("baseline: insert %d ledger rows in one transaction: %.0f ms\n", rows, base);

    t.restart();
    yearend::closeYear(QStringLiteral("2016"));
    const double close = ms(t);
    std::printf("close 2016 (2015 and 2016 swept, 2017 re-run from the opening rows): %.0f ms, %.2f x baseline; "
                "%s ledger rows left, %s documents held back\n",
                close, close / base, qPrintable(db::getSqlValue(QStringLiteral("select count(*) from jxc_goodslist"))),
                qPrintable(db::getSqlValue(QStringLiteral("select (select count(*) from jxc_jhd where j_status=1 and j_chkrq<'2017')+(select count(*) from jxc_lsxsd where ls_status=1 and ls_chkrq<'2017')"))));
    testenv::dropAll();
    return 0;
}
