// Year-end closing of 2016 (SQLite, or the server with JXC_TEST_BACKEND=pg) on books of
// receipts and sales from 2015, first of three years, then of more: its time should follow
// the year closed, not the years after it. Each closing is set beside its floor on the same
// books in the same run: the same documents, lines and ledger rows deleted and one opening
// row per goods and per party inserted by bare statements in one transaction, committed as
// the closing commits (its journal writes and syncs are part of the least work). The floor
// runs on a copy of the books taken before either runs (SQLite: the file's own bytes; the
// server: a database made from them as a template), the closing on the books themselves.
// Times are processor time of the program; on the server most of the work is the
// server's, so the wall clock is printed beside them.
//
//   bench_yearend [goods=2000] [documents a year=13000] [parties=200] [years=6]

#include "bench/benchargs.h"
#include "bench/cputime.h"
#include "bench/yearendfill.h"
#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/schema/stockdocs.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/system/seams.h"
#include "shell/yearend.h"
#include "tests/common/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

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

void closeOn(int goods, int documentsAYear, int parties, int years)
{
    testenv::freshBusinessDatabase();
    loadSysPara();
    curAdmin = QStringLiteral("admin");
    QElapsedTimer t;
    t.start();
    const int rows = yearendfill::fill(goods, documentsAYear * years, parties, years);
    yearendfill::wholeBooks();
    std::printf("%d years from 2015 (%s): %d goods, %d parties, %d documents, %d ledger rows, built in %.0f ms\n",
                years, qPrintable(testenv::backendName()), goods, parties * 2, documentsAYear * years, rows, ms(t));

    const QString books = db::currentDbFile(), copy = QStringLiteral("jxc_floor.mdb");
    copyBooks(books, copy);
    db::connectDb(copy);
    const Took floor = floorOfClosing(QStringLiteral("2016"));
    db::closeDb();
    db::dropDatabase(copy);
    db::connectDb(books);
    QElapsedTimer wall;
    wall.start();
    const double start = cputime::ms();
    yearend::closeYear(QStringLiteral("2016"));
    const Took close{cputime::ms() - start, ms(wall)};
    std::printf("  close 2016: %.0f ms; floor (delete and insert) %.0f ms; ratio %.2f; %s ledger rows left\n"
                "  (wall clock: close %.0f ms, floor %.0f ms, ratio %.2f)\n",
                close.cpu, floor.cpu, close.cpu / floor.cpu,
                qPrintable(db::getSqlValue(QStringLiteral("select count(*) from jxc_goodslist"))), close.wall, floor.wall,
                close.wall / floor.wall);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int goods = 2000, documentsAYear = 13000, parties = 200, years = 6;
    const char *usage = "bench_yearend [goods=2000] [documents a year=13000] [parties=200] [years=6]";
    if (!benchargs::readSizes(argc, argv, usage, {&goods, &documentsAYear, &parties, &years}))
        return 2;
    QString why;
    if (!testenv::initDb(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    seams::setFixedNow(QDateTime(QDate(2018, 1, 5), QTime(9, 0)));
    closeOn(goods, documentsAYear, parties, 3);
    if (years != 3)
        closeOn(goods, documentsAYear, parties, years);
    testenv::dropAll();
    return 0;
}
