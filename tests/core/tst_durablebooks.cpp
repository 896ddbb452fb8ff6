// What the operator was told is saved is on the disk: a commit is synced before it is
// reported (an SQLite file system of the test's own records every write and sync, and the
// files a power cut right after an audit leaves are rebuilt from the synced writes alone),
// a backup and a restore sync their folder after the rename or link that makes them final,
// and a full disk is told in one sentence with nothing changed.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/audit.h"
#include "core/posting/unaudit.h"
#include "core/schema/dbbackup.h"
#include "core/schema/upgrade.h"
#include "core/session/paylogqueue.h"
#include "core/session/session.h"
#include "platform/data/durablefile.h"
#include "tests/common/fileevents.h"
#include "tests/common/smalldisk.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <sqlite3.h>
#include <string>

using namespace stockfixture;

namespace {

// --- an SQLite file system over the default one that keeps, for each database and
// write-ahead log, what a power cut would leave: the bytes as of the last sync ---

struct Image {
    QByteArray durable;   // the file after its last sync
    struct Write {
        qint64 offset;     // -1: a truncation to `size`
        QByteArray bytes;
        qint64 size;
    };
    QList<Write> pending;   // written since, lost in a power cut
    int opens = 0;
};

std::map<std::string, Image> g_images;   // by the path SQLite opened
bool g_refuseWrites = false;             // every write fails as on a full disk
sqlite3_vfs *g_base = nullptr;
sqlite3_vfs g_vfs;

struct File {
    sqlite3_file base;
    sqlite3_file *real;
    Image *image;   // null for files a power cut does not matter to (temporary files)
    std::string path;
};

File *file(sqlite3_file *f) { return reinterpret_cast<File *>(f); }

void apply(QByteArray &bytes, const Image::Write &w)
{
    if (w.offset < 0) {
        bytes.resize(w.size);
        return;
    }
    if (bytes.size() < w.offset + w.bytes.size())
        bytes.resize(w.offset + w.bytes.size(), '\0');
    std::copy(w.bytes.begin(), w.bytes.end(), bytes.begin() + w.offset);
}

int xClose(sqlite3_file *f)
{
    File *w = file(f);
    const int rc = w->real->pMethods->xClose(w->real);
    if (w->image && --w->image->opens == 0)
        g_images.erase(w->path);
    w->path.~basic_string();
    return rc;
}
int xRead(sqlite3_file *f, void *buf, int n, sqlite3_int64 at) { return file(f)->real->pMethods->xRead(file(f)->real, buf, n, at); }
int xWrite(sqlite3_file *f, const void *buf, int n, sqlite3_int64 at)
{
    File *w = file(f);
    if (g_refuseWrites && w->image)
        return SQLITE_FULL;
    const int rc = w->real->pMethods->xWrite(w->real, buf, n, at);
    if (rc == SQLITE_OK && w->image)
        w->image->pending.append({at, QByteArray(static_cast<const char *>(buf), n), 0});
    return rc;
}
int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    File *w = file(f);
    const int rc = w->real->pMethods->xTruncate(w->real, size);
    if (rc == SQLITE_OK && w->image)
        w->image->pending.append({-1, QByteArray(), size});
    return rc;
}
int xSync(sqlite3_file *f, int flags)
{
    File *w = file(f);
    const int rc = w->real->pMethods->xSync(w->real, flags);
    if (rc == SQLITE_OK && w->image) {
        for (const Image::Write &p : std::as_const(w->image->pending))
            apply(w->image->durable, p);
        w->image->pending.clear();
    }
    return rc;
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *size) { return file(f)->real->pMethods->xFileSize(file(f)->real, size); }
int xLock(sqlite3_file *f, int l) { return file(f)->real->pMethods->xLock(file(f)->real, l); }
int xUnlock(sqlite3_file *f, int l) { return file(f)->real->pMethods->xUnlock(file(f)->real, l); }
int xCheckReservedLock(sqlite3_file *f, int *out) { return file(f)->real->pMethods->xCheckReservedLock(file(f)->real, out); }
int xFileControl(sqlite3_file *f, int op, void *arg) { return file(f)->real->pMethods->xFileControl(file(f)->real, op, arg); }
int xSectorSize(sqlite3_file *f) { return file(f)->real->pMethods->xSectorSize(file(f)->real); }
int xDeviceCharacteristics(sqlite3_file *f) { return file(f)->real->pMethods->xDeviceCharacteristics(file(f)->real); }
int xShmMap(sqlite3_file *f, int pg, int size, int extend, void volatile **out) { return file(f)->real->pMethods->xShmMap(file(f)->real, pg, size, extend, out); }
int xShmLock(sqlite3_file *f, int at, int n, int flags) { return file(f)->real->pMethods->xShmLock(file(f)->real, at, n, flags); }
void xShmBarrier(sqlite3_file *f) { file(f)->real->pMethods->xShmBarrier(file(f)->real); }
int xShmUnmap(sqlite3_file *f, int del) { return file(f)->real->pMethods->xShmUnmap(file(f)->real, del); }
int xFetch(sqlite3_file *f, sqlite3_int64 at, int n, void **out) { return file(f)->real->pMethods->xFetch(file(f)->real, at, n, out); }
int xUnfetch(sqlite3_file *f, sqlite3_int64 at, void *p) { return file(f)->real->pMethods->xUnfetch(file(f)->real, at, p); }

const sqlite3_io_methods g_methods = {3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
                                      xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
                                      xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch};

int xOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    File *w = file(f);
    w->real = reinterpret_cast<sqlite3_file *>(w + 1);
    const int rc = g_base->xOpen(g_base, name, w->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        w->base.pMethods = nullptr;
        return rc;
    }
    new (&w->path) std::string(name ? name : "");
    w->image = nullptr;
    if (name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL))) {
        auto [it, made] = g_images.try_emplace(w->path);
        if (made) {
            // What was on the disk before this program opened it counts as synced.
            QFile onDisk(QString::fromUtf8(name));
            if (onDisk.open(QIODevice::ReadOnly))
                it->second.durable = onDisk.readAll();
        }
        ++it->second.opens;
        w->image = &it->second;
    }
    w->base.pMethods = &g_methods;
    return rc;
}

void installRecordingFileSystem()
{
    g_base = sqlite3_vfs_find(nullptr);
    g_vfs = *g_base;
    g_vfs.zName = "recording";
    g_vfs.szOsFile = int(sizeof(File)) + g_base->szOsFile;
    g_vfs.xOpen = xOpen;
    sqlite3_vfs_register(&g_vfs, 1);
}

// What a power cut now leaves of the database at path: its synced bytes, with those of its
// write-ahead log, written into `into`.
bool leaveAfterPowerCut(const QString &path, const QString &into)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
        const auto it = g_images.find((canonical + suffix).toStdString());
        if (it == g_images.end()) {
            if (suffix.isEmpty())
                return false;
            continue;
        }
        testenv::writeFile(into + suffix, it->second.durable);
    }
    return true;
}

QString valueIn(const QString &path, const QString &sql, const QString &number)
{
    const QString conn = QStringLiteral("powercut");
    QString v;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        d.setDatabaseName(path);
        if (d.open()) {
            QSqlQuery q(d);
            q.prepare(sql);
            q.addBindValue(number);
            v = q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("(failed)");
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return v;
}

} // namespace

class TestDurableBooks : public QObject
{
    Q_OBJECT

    const QString cj = QStringLiteral("CJ16110310001");

    // Goods A with 10 in stock, supplier 200001, a pending receipt of 10 A at 6.
    void receipt()
    {
        goods(QStringLiteral("A"));
        opening(QStringLiteral("A"), QStringLiteral("2016-11-01"), 10, 5);
        supplier(QStringLiteral("200001"));
        purchase(cj, QStringLiteral("200001"), QStringLiteral("2016-11-03"), 60, 60, 1);
        purchaseLine(cj, QStringLiteral("A"), 10, 6);
    }

    // Puts the books on the disk and makes it the program's folder (the connection closed);
    // returns the folder it was.
    static QString moveBooksTo(const SmallDisk &disk)
    {
        db::closeDb();
        const QString before = apppaths::programDir();
        if (!QDir().mkpath(disk.path() + QStringLiteral("data")) ||
            !QFile::copy(apppaths::dataDir() + QStringLiteral("jxc.mdb"), disk.path() + QStringLiteral("data/jxc.mdb")))
            qFatal("the books could not be put on the small disk");
        apppaths::setProgramDir(disk.path());
        return before;
    }

    // The operation log's rows with this note.
    static QString logged(const QString &note)
    {
        return value(QStringLiteral("select count(*) from jxc_log where log_note=?"), {note});
    }

    QString books() const
    {
        return value(QStringLiteral("select count(*) from jxc_goodslist")) + QLatin1Char('/') +
               row(QStringLiteral("select g_kc,g_pjjj from jxc_goods where g_sn='A'")) + QLatin1Char('/') +
               row(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {cj});
    }

private slots:
    void initTestCase()
    {
        // Before the first connection: every connection of the program goes through it.
        installRecordingFileSystem();
        JXC_INIT_DB_TEST();
    }
    void init() { freshSession(); }
    void cleanup() { g_refuseWrites = false; }

    // Each connection to the books and to the catalogue syncs at every commit.
    void everyConnectionSyncsItsCommits()
    {
        if (testenv::isPg())
            QSKIP("the server syncs its own commits");
        testenv::freshCatalogue();
        QCOMPARE(db::getSqlValue(QStringLiteral("PRAGMA synchronous")), QStringLiteral("2"));
        QCOMPARE(db::getSqlValueOn(db::ADOConnZT, QStringLiteral("PRAGMA synchronous")), QStringLiteral("2"));
    }

    // A power cut right after "审核成功": the audit is in what the disk holds. The second
    // row checks the recording itself: with commits synced only at checkpoints, as before,
    // the same audit is lost.
    void auditSurvivesPowerCut_data()
    {
        QTest::addColumn<bool>("syncedAtCheckpointsOnly");
        QTest::addColumn<QString>("audited");
        QTest::newRow("books as the program opens them") << false << "1";
        QTest::newRow("synced at checkpoints only") << true << "0";
    }
    void auditSurvivesPowerCut()
    {
        QFETCH(bool, syncedAtCheckpointsOnly);
        QFETCH(QString, audited);
        if (testenv::isPg())
            QSKIP("SQLite files only");
        if (syncedAtCheckpointsOnly)
            db::runSql(QStringLiteral("PRAGMA synchronous=NORMAL"));
        receipt();
        QCOMPARE(auditDocument(QStringLiteral("CJ"), cj), AuditResult::Posted);

        QTemporaryDir after;
        const QString cut = after.filePath(QStringLiteral("jxc.mdb"));
        QVERIFY(leaveAfterPowerCut(apppaths::dataDir() + QStringLiteral("jxc.mdb"), cut));
        QCOMPARE(valueIn(cut, QStringLiteral("select count(*) from jxc_jhd where gl_djh=? and j_status=1"), cj), audited);
    }

    // The disk refuses every write: the audit, and the cancel of an audit, say so in one
    // sentence, and the books stay as they were.
    void fullDiskIsToldAndChangesNothing_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("audit") << false;
        QTest::newRow("cancel") << true;
    }
    void fullDiskIsToldAndChangesNothing()
    {
        QFETCH(bool, cancel);
        if (testenv::isPg())
            QSKIP("the disk of SQLite files only");
        receipt();
        if (cancel)
            QCOMPARE(auditDocument(QStringLiteral("CJ"), cj), AuditResult::Posted);
        const QString before = books();
        g_refuseWrites = true;
        try {
            if (cancel)
                unauditCgjh(cj);
            else
                auditDocument(QStringLiteral("CJ"), cj);
            QFAIL("the step went through on a full disk");
        } catch (const DbError &e) {
            QCOMPARE(e.cause(), DbError::Cause::DiskFull);
            QCOMPARE(e.message(), durablefile::diskFullText());
        }
        g_refuseWrites = false;
        QCOMPARE(books(), before);
    }

    // A backup onto a full disk says so; a backup of that name written before stays whole.
    void backupOntoFullDisk()
    {
        SmallDisk disk(512);
        if (!disk.isMounted())
            QSKIP("a small disk of the test's own needs the right to mount one");
        receipt();
        const QString target = disk.path() + QStringLiteral("jxc.DAT");
        dbbackup::writeBackup(QStringLiteral("jxc.mdb"), target);
        const QByteArray whole = [&] {
            QFile f(target);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(!whole.isEmpty());
        disk.fill();
        try {
            dbbackup::writeBackup(QStringLiteral("jxc.mdb"), target);
            QFAIL("a backup went through on a full disk");
        } catch (const DbError &e) {
            QCOMPARE(e.cause(), DbError::Cause::DiskFull);
            QVERIFY2(e.message().startsWith(durablefile::diskFullText()), qPrintable(e.message()));
        }
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), whole);
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files).size(), 1);
    }

    // A start on a full disk, and a second one after it: the books cannot be opened, and
    // the operator reads why, not "disk I/O error" alone, nor a verdict on the file that
    // what the first start left beside it (an empty write-ahead log, a cut index) brings
    // about ("数据库格式不可识别"); the file is left as it was.
    void startOnFullDisk_data()
    {
        QTest::addColumn<bool>("ext4");
        QTest::newRow("tmpfs") << false;
        QTest::newRow("ext4") << true;
    }
    void startOnFullDisk()
    {
        QFETCH(bool, ext4);
        if (testenv::isPg())
            QSKIP("the disk of SQLite files only");
        SmallDisk disk(ext4 ? 8192 : 1024, ext4 ? SmallDisk::Kind::Ext4 : SmallDisk::Kind::Tmpfs);
        if (!disk.isMounted())
            QSKIP("a small disk of the test's own needs mkfs.ext4, a loop device and the right to mount one");
        receipt();
        const QString before = moveBooksTo(disk);
        const auto bytes = [&] {
            QFile f(disk.path() + QStringLiteral("data/jxc.mdb"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray stored = bytes();
        disk.fill();
        QStringList told;
        for (int start = 1; start <= 2; ++start) {
            db::forgetIntegrityChecks();
            try {
                db::recognise(QStringLiteral("jxc.mdb"), {QStringLiteral("jxc_goods")});
                db::connectDb(QStringLiteral("jxc.mdb"));
                told << QStringLiteral("opened");
            } catch (const DbError &e) {
                told << (e.cause() == DbError::Cause::DiskFull ? QString() : QStringLiteral("not told as full: ")) +
                            e.message();
            }
            db::closeDb();
        }
        apppaths::setProgramDir(before);
        QCOMPARE(bytes(), stored);
        for (const QString &t : std::as_const(told))
            QVERIFY2(t.startsWith(durablefile::diskFullText()), qPrintable(told.join(QLatin1Char('\n'))));
    }

    // A restore onto a full disk, or one with room for part of the copy: refused in the
    // same sentence before anything is swapped (never a bare "cannot write"); the books in
    // place stay as they were.
    void restoreOntoFullDisk_data()
    {
        QTest::addColumn<int>("leftKib");
        for (int kib : {0, 512, 1024})
            QTest::addRow("%d KB left", kib) << kib;
    }
    void restoreOntoFullDisk()
    {
        QFETCH(int, leftKib);
        if (testenv::isPg())
            QSKIP("the disk of SQLite files only");
        SmallDisk disk(1024 + leftKib);
        if (!disk.isMounted())
            QSKIP("a small disk of the test's own needs the right to mount one");
        receipt();
        // A backup larger than the room left: its copy stops part-way.
        QTemporaryDir folder;
        const QString backup = folder.filePath(QStringLiteral("jxc.DAT"));
        const QString note = QStringLiteral("update jxc_ghsxx set ghs_note=? where ghs_sn='200001'");
        db::runSql(note, {QString(2 << 20, QLatin1Char('n'))});
        dbbackup::writeBackup(QStringLiteral("jxc.mdb"), backup);
        db::runSql(note, {QString()});
        db::runSql(QStringLiteral("VACUUM"));
        const QString before = moveBooksTo(disk);
        const QStringList files = testenv::fileSnapshot(apppaths::dataDir());
        disk.fill(qint64(leftKib) * 1024);
        QString told;
        DbError::Cause cause = DbError::Cause::Other;
        try {
            dbbackup::restoreBackup(backup, QStringLiteral("jxc.mdb"));
        } catch (const DbError &e) {
            cause = e.cause();
            told = e.message();
        }
        const QStringList after = testenv::fileSnapshot(apppaths::dataDir());
        apppaths::setProgramDir(before);
        db::connectDb(QStringLiteral("jxc.mdb"));
        QVERIFY2(cause == DbError::Cause::DiskFull && told.startsWith(durablefile::diskFullText()), qPrintable(told));
        QCOMPARE(after, files);
    }

    // A restore on a nearly full disk of books whose write-ahead log holds recent work (6,000
    // goods added in one transaction) that the disk has no room to write into the file, from
    // a backup that takes the table-by-table load (books never logged into hold no schema
    // date): the swap takes the logs in first, and where it cannot, the restore is refused
    // in the full-disk sentence with the books as they were. Once room is made the books
    // open whole: the restored ones, or those with the 6,000 goods; nothing is left beside
    // them.
    void restoreOverALogThatHoldsGrowth_data()
    {
        QTest::addColumn<bool>("ext4");
        QTest::addColumn<int>("leftKib");
        for (bool ext4 : {false, true})
            for (int kib : {512, 1024, 2048, 4096})
                QTest::addRow("%s, %d KB left", ext4 ? "ext4" : "tmpfs", kib) << ext4 << kib;
    }
    void restoreOverALogThatHoldsGrowth()
    {
        QFETCH(bool, ext4);
        QFETCH(int, leftKib);
        if (testenv::isPg())
            QSKIP("the disk of SQLite files only");
        SmallDisk disk(16384, ext4 ? SmallDisk::Kind::Ext4 : SmallDisk::Kind::Tmpfs);
        if (!disk.isMounted())
            QSKIP("a small disk of the test's own needs mkfs.ext4, a loop device and the right to mount one");
        receipt();
        QTemporaryDir folder;
        const QString backup = folder.filePath(QStringLiteral("jxc.DAT"));
        dbbackup::writeBackup(QStringLiteral("jxc.mdb"), backup);
        const QString backedUp = value(QStringLiteral("select count(*) from jxc_goods"));
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("undated"));
            d.setDatabaseName(backup);
            QVERIFY(d.open());
            QVERIFY(QSqlQuery(d).exec(QStringLiteral("update jxc_xtcs set cs_employdate=NULL")));
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("undated"));
        const QString before = moveBooksTo(disk);
        const auto back = qScopeGuard([&] {
            db::closeDb();
            apppaths::setProgramDir(before);
            db::connectDb(QStringLiteral("jxc.mdb"));
        });
        const QString log = apppaths::dataDir() + QStringLiteral("jxc.mdb-wal");
        db::connectDb(QStringLiteral("jxc.mdb"));
        // The log keeps what the transaction added, as a disk without room for the file to
        // grow keeps it there.
        db::runSql(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        {
            Transaction t;
            db::Statement add(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_bz) values (?,?,?)"));
            for (int i = 0; i < 6000; ++i)
                add.exec({QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i),
                          QString(150, QChar(0x5907))});
            t.commit();
        }
        const QString grown = value(QStringLiteral("select count(*) from jxc_goods"));
        QVERIFY(QFileInfo(log).size() > 2 * 1024 * 1024);
        disk.fill(qint64(leftKib) * 1024);
        QString told;
        DbError::Cause cause = DbError::Cause::Other;
        bool restored = false;
        try {
            dbbackup::restoreBackup(backup, QStringLiteral("jxc.mdb"));
            restored = true;
        } catch (const DbError &e) {
            cause = e.cause();
            told = e.message();
        }
        db::closeDb();
        disk.release();
        const QStringList left = QDir(apppaths::dataDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        db::connectDb(QStringLiteral("jxc.mdb"));
        const QString intact = value(QStringLiteral("PRAGMA quick_check"));
        const QString goods = value(QStringLiteral("select count(*) from jxc_goods"));
        QVERIFY2(restored || (cause == DbError::Cause::DiskFull && told.startsWith(durablefile::diskFullText())),
                 qPrintable(told));
        QCOMPARE(intact, QStringLiteral("ok"));
        QCOMPARE(goods, restored ? backedUp : grown);
        for (const QString &f : left)
            QVERIFY2(f.startsWith(QStringLiteral("jxc.mdb")), qPrintable(left.join(QLatin1Char(' '))));
    }

    // An insert outside a transaction whose commit meets a full disk is told so, and no
    // row is there: whether it hands back its new id (insertRow, an insert ... returning
    // through either helper) or not.
    void insertOnFullDiskIsTold_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"insertRow", "getSqlValue returning", "runSql returning", "runSql"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void insertOnFullDiskIsTold()
    {
        QFETCH(QString, how);
        if (testenv::isPg())
            QSKIP("the disk of SQLite files only");
        SmallDisk disk(2048);
        if (!disk.isMounted())
            QSKIP("a small disk of the test's own needs the right to mount one");
        const QString before = moveBooksTo(disk);
        db::connectDb(QStringLiteral("jxc.mdb"));
        disk.fill();
        const QString note = QStringLiteral("登录系统");
        const QString sql = QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values (?,?,?)");
        const db::Params values{QStringLiteral("2016-11-03 09:30:00"), QStringLiteral("admin"), note};
        QString told;
        DbError::Cause cause = DbError::Cause::Other;
        try {
            if (how == QLatin1String("insertRow"))
                db::insertRow(QStringLiteral("jxc_log"), {{QStringLiteral("log_time"), values[0]},
                                                          {QStringLiteral("a_name"), values[1]},
                                                          {QStringLiteral("log_note"), values[2]}});
            else if (how == QLatin1String("getSqlValue returning"))
                db::getSqlValue(sql + QStringLiteral(" returning id"), values);
            else if (how == QLatin1String("runSql returning"))
                db::runSql(sql + QStringLiteral(" returning id"), values);
            else
                db::runSql(sql, values);
        } catch (const DbError &e) {
            cause = e.cause();
            told = e.message();
        }
        disk.release();
        const QString stored = logged(note);
        apppaths::setProgramDir(before);
        db::connectDb(QStringLiteral("jxc.mdb"));
        QVERIFY2(cause == DbError::Cause::DiskFull && told.startsWith(durablefile::diskFullText()), qPrintable(told));
        QCOMPARE(stored, QStringLiteral("0"));
    }

    // A payment waiting in its file is written at the next login; on a full disk it stays
    // waiting in its file, the login is told why, and the write after room is made stores it
    // once.
    void waitingPaymentOnFullDiskStaysWaiting()
    {
        if (testenv::isPg())
            QSKIP("the disk of SQLite files only");
        SmallDisk disk(2048);
        if (!disk.isMounted())
            QSKIP("a small disk of the test's own needs the right to mount one");
        const QString before = moveBooksTo(disk);
        db::connectDb(QStringLiteral("jxc.mdb"));
        paylogqueue::resetRun();
        // Kept for the books while another set is open: it waits in their file.
        curDbName = QStringLiteral("jxc_100002.mdb");
        paylogqueue::Entry charge;
        charge.books = QStringLiteral("jxc.mdb");
        charge.fields = {{QStringLiteral("out_trade_no"), QStringLiteral("XS161103001")},
                         {QStringLiteral("total_fee"), qint64(12800)},
                         {QStringLiteral("wx_time"), QStringLiteral("2016-11-03 09:30:00")},
                         {QStringLiteral("transaction_id"), QStringLiteral("4200001")}};
        QVERIFY(!paylogqueue::keep(charge).stored);
        const QString file = paylogqueue::filePath(QStringLiteral("jxc.mdb"));
        QVERIFY(QFile::exists(file));

        // The next start logs into the books on a full disk.
        paylogqueue::resetRun();
        curDbName = QStringLiteral("jxc.mdb");
        disk.fill();
        const paylogqueue::Result r = paylogqueue::writeWaiting();
        disk.release();
        const QString storedOnFullDisk = value(QStringLiteral("select count(*) from jxc_wxfk"));
        const bool kept = QFile::exists(file);
        const paylogqueue::Result later = paylogqueue::writeWaiting();
        const QString storedLater = value(QStringLiteral("select count(*) from jxc_wxfk"));
        const bool keptLater = QFile::exists(file);
        paylogqueue::resetRun();
        apppaths::setProgramDir(before);
        db::connectDb(QStringLiteral("jxc.mdb"));

        QVERIFY(!r.stored);
        QVERIFY2(r.reason.startsWith(durablefile::diskFullText()), qPrintable(r.reason));
        QCOMPARE(storedOnFullDisk, QStringLiteral("0"));
        QVERIFY(kept);
        QVERIFY(later.stored);
        QCOMPARE(storedLater, QStringLiteral("1"));
        QVERIFY(!keptLater);
    }

    // A start, and the first write after it, on an ext4 disk with little room left: the
    // write-ahead index SQLite maps lies partly over holes that a store must fill, and the
    // program ends with the full-disk sentence or goes through, never with a signal. The
    // books stay whole.
    void startOnNearlyFullExt4Disk_data()
    {
        QTest::addColumn<int>("leftKib");
        for (int kib : {0, 8, 16, 20, 24, 28, 32, 40, 48, 64, 128})
            QTest::addRow("%d KB left", kib) << kib;
    }
    void startOnNearlyFullExt4Disk()
    {
        QFETCH(int, leftKib);
        if (testenv::isPg())
            QSKIP("the disk of SQLite files only");
        SmallDisk disk(8192, SmallDisk::Kind::Ext4);
        if (!disk.isMounted())
            QSKIP("an ext4 disk of the test's own needs mkfs.ext4, a loop device and the right to mount");
        receipt();
        const QString was = books();
        const QString before = moveBooksTo(disk);
        disk.fill(qint64(leftKib) * 1024);
        QString told;
        DbError::Cause cause = DbError::Cause::Other;
        bool written = false;
        try {
            db::connectDb(QStringLiteral("jxc.mdb"));
            upgrade::run();
            db::runSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values (?,?,?)"),
                       {QStringLiteral("2016-11-03 09:30:00"), QStringLiteral("admin"), QStringLiteral("登录系统")});
            written = true;
        } catch (const DbError &e) {
            cause = e.cause();
            told = e.message();
        }
        db::closeDb();
        disk.release();
        db::connectDb(QStringLiteral("jxc.mdb"));
        const QString after = books();
        const QString stored = logged(QStringLiteral("登录系统"));
        apppaths::setProgramDir(before);
        db::connectDb(QStringLiteral("jxc.mdb"));
        QVERIFY2(written || (cause == DbError::Cause::DiskFull && told.startsWith(durablefile::diskFullText())),
                 qPrintable(told));
        QCOMPARE(after, was);
        QCOMPARE(stored, written ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // The rename that makes a backup final, and the link and rename that swap restored books
    // in, are followed by a sync of their folder before the step returns.
    void backupAndRestoreSyncTheirFolder()
    {
        receipt();
        QTemporaryDir folder;
        const QString backup = folder.filePath(QStringLiteral("jxc.DAT"));
        fileevents::start();
        dbbackup::writeBackup(QStringLiteral("jxc.mdb"), backup);
        fileevents::stop();
        QCOMPARE(fileevents::namesMade(folder.path()), 1);
        QCOMPARE(fileevents::unsyncedNames(folder.path()), QStringList());
        // Its content was synced whole before it got its name (SQLite's own commit syncs the
        // file a backup of the server writes).
        if (!testenv::isPg())
            QVERIFY(fileevents::syncedBeforeNamed(backup + QStringLiteral(".tmp"), backup));

        fileevents::start();
        dbbackup::restoreBackup(backup, QStringLiteral("jxc.mdb"));
        fileevents::stop();
        if (!testenv::isPg())
            QVERIFY(fileevents::namesMade(apppaths::dataDir()) >= 2);
        QCOMPARE(fileevents::unsyncedNames(apppaths::dataDir()), QStringList());
        db::connectDb(QStringLiteral("jxc.mdb"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhd where gl_djh=?"), {cj}), QStringLiteral("1"));
    }
};

QTEST_GUILESS_MAIN(TestDurableBooks)
#include "tst_durablebooks.moc"
