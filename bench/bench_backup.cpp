// Backup and restore of a business database with a large ledger. Prints times and their
// ratio to inserting the same ledger rows in one transaction; on SQLite a backup's ratio
// to its floor (SQLite's online backup of the same books into a new file, synced) and a
// restore's ratio to its floor (the same file copied, synced and checked), each beside its
// floor in the same run, with the step's own peak of memory. Runs on the backend that
// JXC_TEST_BACKEND names (sqlite by default; pg with JXC_TEST_PG, as the tests do).
//
//   bench_backup [rows=200000]

#include "bench/benchargs.h"
#include "bench/cputime.h"
#include "bench/peakmemory.h"
#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/schema/dbbackup.h"
#include "core/schema/upgrade.h"
#include "tests/common/testenv.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

namespace {

double ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Runs a statement on an SQLite file on a connection of its own: its first value, "" when
// it gives none, a null string when it fails.
QString firstValueOn(const QString &path, const QString &sql)
{
    QString out;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchfile"));
        d.setDatabaseName(path);
        if (d.open()) {
            QSqlQuery q(d);
            if (q.exec(sql))
                out = q.next() ? q.value(0).toString() : QStringLiteral("");
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchfile"));
    return out;
}

// SQLite's online backup of the file `from` into the new file `to`, and the new file
// synced: the least a consistent copy of live books costs.
bool onlineBackup(const QString &from, const QString &to)
{
    sqlite3 *src = nullptr;
    sqlite3 *dst = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(from).constData(), &src, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_open_v2(QFile::encodeName(to).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main");
        ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
        ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
    }
    sqlite3_close(src);
    sqlite3_close(dst);
    QFile f(to);
    return ok && f.open(QIODevice::ReadWrite) && ::fsync(f.handle()) == 0;
}

void fillLedger(int rows)
{
    Transaction tx;
    db::Statement r(QStringLiteral("insert into jxc_goodslist (g_sn,gl_kdrq,gl_flag,gl_djh,gl_sl,gl_zje,gl_dj,gl_kc,"
                                   "gl_pjjj,gl_kczje) values (?,?,'cj',?,10,60.5,6.05,0,0,0)"));
    for (int i = 0; i < rows; ++i)
        r.exec({QStringLiteral("G%1").arg(i % 2000), QDate(2010, 1, 1).addDays(i % 3650).toString(QStringLiteral("yyyy-MM-dd")),
                QStringLiteral("CJ%1").arg(i)});
    tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rows = 200000;
    if (!benchargs::readSizes(argc, argv, "bench_backup [rows=200000]", {&rows}))
        return 2;
    QString why;
    if (!testenv::initDb(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    testenv::freshBusinessDatabase();
    // Books as a login leaves them: dated with today's schema.
    db::runSql(QStringLiteral("update jxc_xtcs set cs_employdate=?"), {upgrade::stepKeys().last()});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.DAT"));

    QElapsedTimer t;
    t.start();
    fillLedger(rows);
    const double base = ms(t);
    std::printf("%s, baseline: insert %d ledger rows in one transaction: %.0f ms\n", qPrintable(testenv::backendName()),
                rows, base);

    // The floor of a backup and the backup itself, in turns, five times each: each figure
    // is the least of its five, in wall-clock and in processor time.
    struct Least {
        double wall = 1e300, cpu = 1e300;
        void take(double w, double c)
        {
            wall = std::min(wall, w);
            cpu = std::min(cpu, c);
        }
    };
    Least backupFloor, backup;
    long backupPeakKb = 0;
    bool backupFloorOk = !db::isPostgres();
    const QString floorFile = dir.filePath(QStringLiteral("floor.bak"));
    for (int round = 0; round < 5; ++round) {
        if (!db::isPostgres()) {
            QFile::remove(floorFile);
            double cpu = cputime::ms();
            t.restart();
            backupFloorOk = backupFloorOk && onlineBackup(testenv::programDir() + QStringLiteral("data/jxc.mdb"), floorFile);
            backupFloor.take(ms(t), cputime::ms() - cpu);
        }
        QFile::remove(file);
        const long before = peakmemory::residentKb();
        const bool resetOk = peakmemory::resetPeak();
        const double cpu = cputime::ms();
        t.restart();
        dbbackup::writeBackup(QStringLiteral("jxc.mdb"), file);
        backup.take(ms(t), cputime::ms() - cpu);
        if (resetOk)
            backupPeakKb = std::max(backupPeakKb, peakmemory::peakKb() - before);
    }
    QFile::remove(floorFile);
    std::printf("backup (%.1f MB file): %.0f ms (processor %.0f ms)  ratio %.2f; its own peak of memory %.1f MB\n",
                QFileInfo(file).size() / 1e6, backup.wall, backup.cpu, backup.wall / base, backupPeakKb / 1024.0);
    if (!db::isPostgres())
        std::printf("floor of a backup: SQLite's online backup + fsync: %.0f ms (processor %.0f ms)%s; backup's ratio to "
                    "the floor %.2f (processor %.2f)\n",
                    backupFloor.wall, backupFloor.cpu, backupFloorOk ? "" : " (failed)", backup.wall / backupFloor.wall,
                    backup.cpu / backupFloor.cpu);

    t.restart();
    dbbackup::checkBackup(file);
    const double check = ms(t);
    std::printf("check of the file (pages, values, indexes against their tables): %.0f ms  ratio %.2f\n", check, check / base);

    // A large file that is no backup: refused from its first page, nothing copied.
    const QString big = dir.filePath(QStringLiteral("big.DAT"));
    {
        QFile f(big);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(2) << 30))
            std::fprintf(stderr, "cannot make the sparse file\n");
    }
    t.restart();
    try {
        dbbackup::restoreBackup(big, QStringLiteral("jxc.mdb"));
    } catch (const DbError &) {
    }
    const double refused = ms(t);
    std::printf("refusal of a 2 GB file that is no backup: %.1f ms  ratio %.4f\n", refused, refused / base);
    QFile::remove(big);

    // The same with a valid -wal beside it (another program's books copied while open):
    // its schema is read from the pages SQLite would read, nothing copied.
    {
        const QString live = dir.filePath(QStringLiteral("live.db"));
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("live"));
            d.setDatabaseName(live);
            d.open();
            QSqlQuery q(d);
            for (const char *sql : {"create table t (a TEXT)", "PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0",
                                    "insert into t values ('x')"})
                q.exec(QString::fromLatin1(sql));
            QFile::copy(live, big);
            QFile::copy(live + QStringLiteral("-wal"), big + QStringLiteral("-wal"));
            q = QSqlQuery();
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("live"));
        // All 2 GB declared in its header as the database's.
        QFile f(big);
        const quint32 pages = quint32((qint64(2) << 30) / 4096);
        const char count[4] = {char(pages >> 24), char(pages >> 16), char(pages >> 8), char(pages)};
        if (!f.open(QIODevice::ReadWrite) || !f.resize(qint64(2) << 30) || !f.seek(28) || f.write(count, 4) != 4)
            std::fprintf(stderr, "cannot make the sparse file\n");
    }
    QString told;
    t.restart();
    try {
        dbbackup::restoreBackup(big, QStringLiteral("jxc.mdb"));
    } catch (const DbError &e) {
        told = e.message();
    }
    const double refusedWithLog = ms(t);
    std::printf("refusal of a 2 GB file that is no backup, with a valid -wal: %.1f ms  ratio %.4f (%s)\n",
                refusedWithLog, refusedWithLog / base, qPrintable(told));
    QFile::remove(big);
    QFile::remove(big + QStringLiteral("-wal"));

    // The floor of a restore: the same file copied, synced and checked (quick_check), as a
    // hand could put it in place; and the restore itself. In turns, five times each: on a
    // busy machine each figure is the least of its five, in wall-clock and in processor
    // time.
    const QString copied = dir.filePath(QStringLiteral("floor.DAT"));
    Least floor, restore;
    long restorePeakKb = 0;
    bool floorOk = true;
    for (int round = 0; round < 5; ++round) {
        QFile::remove(copied);
        double cpu = cputime::ms();
        t.restart();
        floorOk = floorOk && QFile::copy(file, copied);
        {
            QFile f(copied);
            floorOk = floorOk && f.open(QIODevice::ReadWrite) && ::fsync(f.handle()) == 0;
        }
        floorOk = floorOk && firstValueOn(copied, QStringLiteral("PRAGMA quick_check")) == QLatin1String("ok");
        floor.take(ms(t), cputime::ms() - cpu);

        const long before = peakmemory::residentKb();
        const bool resetOk = peakmemory::resetPeak();
        cpu = cputime::ms();
        t.restart();
        dbbackup::restoreBackup(file, QStringLiteral("jxc.mdb"));
        restore.take(ms(t), cputime::ms() - cpu);
        if (resetOk)
            restorePeakKb = std::max(restorePeakKb, peakmemory::peakKb() - before);
    }
    std::printf("floor of a restore: copy + fsync + quick_check of the file: %.0f ms (processor %.0f ms)%s\n", floor.wall,
                floor.cpu, floorOk ? "" : " (failed)");
    std::printf("restore of a backup in today's layout (copy, checks of pages, values and indexes, swap): %.0f ms "
                "(processor %.0f ms)  ratio to the floor %.2f (processor %.2f); its own peak of memory %.1f MB\n",
                restore.wall, restore.cpu, restore.wall / floor.wall, restore.cpu / floor.cpu, restorePeakKb / 1024.0);
    db::connectDb(QStringLiteral("jxc.mdb"));
    std::printf("rows after restore: %s\n", qPrintable(db::getSqlValue(QStringLiteral("select count(*) from jxc_goodslist"))));

    // A file whose schema is not statement for statement the program's (an index of its
    // own) is loaded table by table, as a backup of an earlier schema is.
    if (firstValueOn(copied, QStringLiteral("create index ix_own on jxc_goods (g_name)")).isNull())
        std::fprintf(stderr, "cannot edit the copy\n");
    db::closeAll();
    t.restart();
    dbbackup::restoreBackup(copied, QStringLiteral("jxc.mdb"));
    const double loaded = ms(t);
    std::printf("restore loading table by table (a schema of its own): %.0f ms  ratio to the floor %.2f\n", loaded,
                loaded / floor.wall);
    db::connectDb(QStringLiteral("jxc.mdb"));
    testenv::dropAll();
    return 0;
}
