// Whole databases: made, dropped, copied, renamed and swapped, one SQLite file or one
// server database each; the sessions on them; and the lock of the whole server a restore
// holds.

#include "core/database/db.h"

#include "core/database/apppaths.h"
#include "core/database/dbinternal.h"
#include "core/database/dbsettings.h"
#include "core/database/linkwatch.h"
#include "core/database/serverfault.h"
#include "platform/data/durablefile.h"
#include "platform/system/privatefolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace db {

using namespace internal;

namespace {

[[noreturn]] void fail(const QSqlError &err, const QString &sql)
{
    Q_UNUSED(sql);
    throw DbError::fromSql(err);
}

// A step on a database file (making one, renaming one) that failed: where the disk has no
// room, told in the full-disk sentence, with the step's own words after it when that is
// inferred from the room left rather than said by the system or SQLite. noRoom: the system
// said so; sqlError: SQLite's error, when the step went through it.
[[noreturn]] void failFileStep(const QString &text, bool noRoom, const QSqlError &sqlError = QSqlError())
{
    if (sqlError.type() != QSqlError::NoError && diskFull(sqlError))
        throw DbError::fromSql(sqlError);
    if (noRoom)
        throw DbError(durablefile::diskFullText(), DbError::Cause::DiskFull, text);
    if (durablefile::nearlyFull(apppaths::dataDir()))
        throw DbError(durablefile::diskFullText() + QStringLiteral("\r\n\r\n") + text, DbError::Cause::DiskFull, text);
    throw DbError(text);
}

const QString kMaintenance = QStringLiteral("jxc_maintenance");
// ServerSession scopes open; while any is, the maintenance connection stays open between
// the steps.
int g_sessionScopes = 0;

void dropMaintenance(QSqlDatabase &d)
{
    settle(kMaintenance);
    d.close();
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(kMaintenance);
}

// The maintenance connection for one step: the one a ServerSession kept, when it still
// answers a question (asked within the bound of a connection's opening, as an idle link
// is asked before it is used again), else a new one, as the step would have had without
// the scope. A kept link that broke meanwhile so costs the step nothing.
QSqlDatabase maintenance()
{
    if (g_sessionScopes > 0 && QSqlDatabase::contains(kMaintenance)) {
        QSqlDatabase d = QSqlDatabase::database(kMaintenance, false);
        if (d.isOpen()) {
            const linkwatch::Watch watch(d, linkwatch::openBoundMs());
            QSqlQuery probe(d);
            if (probe.exec(QStringLiteral("select 1")) && !watch.fired())
                return d;
        }
        dropMaintenance(d);
    }
    return openMaintenance(kMaintenance);
}

// A step on the server's maintenance connection (create and drop databases) to the
// server's own database, a new connection for each step unless a ServerSession keeps
// one. A statement of fn whose link broke is told in the lost-server sentence, never in
// the driver's words; a connection whose step failed is never used again.
template <typename Fn>
void onServer(Fn fn)
{
    QSqlDatabase d = maintenance();
    // The step's statements under one statement's bound: each is a single statement
    // on the catalogue or on a whole database.
    watchStatement(kMaintenance);
    try {
        fn(d);
    } catch (const DbError &e) {
        const bool silent = cutForSilence(kMaintenance);
        const bool lost = !silent && e.cause() == DbError::Cause::Other && linkBroken(d);
        dropMaintenance(d);
        if (silent)
            throw DbError(serverSilentText(), DbError::Cause::Lost, e.driverText());
        if (lost) {
            markAllLost(false);
            throw DbError(serverLostText(), DbError::Cause::Lost, e.driverText());
        }
        throw;
    } catch (...) {
        dropMaintenance(d);
        throw;
    }
    settle(kMaintenance);
    if (g_sessionScopes == 0)
        dropMaintenance(d);
}

// Database names on the server come from catalogue rows; quote them as identifiers.
QString quotedIdent(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace

QStringList existingDatabases(const QStringList &fileNames)
{
    const DbSettings &s = DbSettings::current();
    requireUsableSettings(s);
    QStringList found;
    if (!s.isPostgres()) {
        for (const QString &f : fileNames)
            if (QFileInfo::exists(sqlitePath(f)))
                found << f;
        return found;
    }
    if (fileNames.isEmpty())
        return found;
    onServer([&](QSqlDatabase d) {
        QSqlQuery q(d);
        q.prepare(QStringLiteral("select datname from pg_database where datname in (") +
                  QStringList(fileNames.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'));
        for (const QString &f : fileNames)
            q.addBindValue(s.serverDatabaseName(f));
        if (!q.exec())
            fail(q.lastError(), QString());
        QSet<QString> names;
        while (q.next())
            names.insert(q.value(0).toString());
        checkRows(q);
        for (const QString &f : fileNames)
            if (names.contains(s.serverDatabaseName(f)))
                found << f;
    });
    return found;
}

bool databaseExists(const QString &fileName) { return !existingDatabases({fileName}).isEmpty(); }

bool createDatabaseIfFree(const QString &fileName)
{
    const DbSettings &s = DbSettings::current();
    requireUsableSettings(s);
    if (s.isPostgres()) {
        bool made = true;
        onServer([&](QSqlDatabase d) {
            QSqlQuery q(d);
            if (q.exec(QStringLiteral("create database ") + quotedIdent(s.serverDatabaseName(fileName)) +
                       QStringLiteral(" encoding 'UTF8' template template0")))
                return;
            // 42P04: the name was taken when the server looked; 23505: another session's
            // CREATE of it, still running then, committed while this one waited for it.
            const QString code = q.lastError().nativeErrorCode();
            if (code != QLatin1String("42P04") && code != QLatin1String("23505"))
                fail(q.lastError(), QString());
            made = false;
        });
        return made;
    }
    const QString path = sqlitePath(fileName);
    if (QFileInfo::exists(path))
        return false;
    // A folder needs room of its own: on a full disk it cannot be made, which is no
    // matter of rights.
    const bool folderMade = privatefolder::make(apppaths::dataDir());
    if (!readWritable(apppaths::dataDir(), true)) {
        if (!folderMade && durablefile::nearlyFull(apppaths::dataDir()))
            throw DbError(durablefile::diskFullText(), DbError::Cause::DiskFull,
                          QStringLiteral("无法建立文件夹：") + native(apppaths::dataDir()));
        throw DbError(noAccess(apppaths::dataDir(), true));
    }
    const QString failed = QStringLiteral("无法创建数据库文件：") + native(path);
    // A new database is the owner's alone from its first byte.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        failFileStep(failed, durablefile::isDiskFull(f));
    f.close();
    // An empty file is no database yet (the connections refuse it); give it SQLite's header.
    const QString conn = QStringLiteral("jxc_newdatabase");
    bool ok = false;
    QSqlError err;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        d.setDatabaseName(path);
        ok = d.open();
        if (ok) {
            QSqlQuery q(d);
            ok = q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            err = q.lastError();
        } else {
            err = d.lastError();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(conn);
    // The header reaches the file itself only at the close, which reports no failure: on a
    // full disk it stays in the write-ahead log, and the file stays empty.
    if (ok) {
        QFile made(path);
        ok = made.open(QIODevice::ReadOnly) && startsAsSqlite(made);
    }
    if (!ok) {
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
        failFileStep(failed, false, err);
    }
    return true;
}

void createDatabase(const QString &fileName)
{
    if (createDatabaseIfFree(fileName))
        return;
    if (DbSettings::current().isPostgres())
        throw DbError(QStringLiteral("数据库已存在：") + fileName);
    throw DbError(QStringLiteral("数据库文件已存在：") + native(sqlitePath(fileName)));
}

void dropDatabase(const QString &fileName)
{
    for (auto it = g_connectedFile.begin(); it != g_connectedFile.end();) {
        if (it.value() == fileName) {
            const QString conn = it.key();
            it = g_connectedFile.erase(it);
            closeNamedConnection(conn);
        } else {
            ++it;
        }
    }
    const DbSettings &s = DbSettings::current();
    if (s.isPostgres()) {
        onServer([&](QSqlDatabase d) {
            QSqlQuery q(d);
            if (q.exec(QStringLiteral("drop database if exists ") + quotedIdent(s.serverDatabaseName(fileName))))
                return;
            // 55006: another session (another workstation) is on the database.
            if (q.lastError().nativeErrorCode() == QLatin1String("55006"))
                throw DbError(databaseInUseText(fileName), DbError::Cause::InUse, q.lastError().text());
            fail(q.lastError(), QString());
        });
        return;
    }
    const QString path = sqlitePath(fileName);
    forgetChecked(path);
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

void copyDatabase(const QString &fromFile, const QString &toFile)
{
    if (databaseExists(toFile))
        throw DbError(QStringLiteral("数据库已存在：") + toFile);
    const DbSettings &s = DbSettings::current();
    if (s.isPostgres()) {
        // The server copies only a database nobody is connected to.
        for (const QString &conn : g_connectedFile.keys(fromFile))
            closeNamedConnection(conn);
        onServer([&](QSqlDatabase d) {
            QSqlQuery q(d);
            if (!q.exec(QStringLiteral("create database ") + quotedIdent(s.serverDatabaseName(toFile)) +
                        QStringLiteral(" template ") + quotedIdent(s.serverDatabaseName(fromFile))))
                fail(q.lastError(), QString());
        });
        return;
    }
    // Always through the database, never as a file: another program instance may hold the
    // books with committed rows still in their write-ahead log (-wal), which a copy of the
    // file alone would miss. VACUUM INTO writes one consistent snapshot, log included,
    // into an empty file made the owner's alone from its first byte. It writes under the
    // staging name and the copy gets its own name only when complete: a copy cut off
    // half-way (the program killed) is never taken for books.
    const QString staged = stagingName(toFile);
    dropDatabase(staged);
    const QString target = sqlitePath(staged);
    QFile f(target);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        failFileStep(QStringLiteral("无法复制数据库：") + fromFile, durablefile::isDiskFull(f));
    f.close();
    const QStringList open = g_connectedFile.keys(fromFile);
    const QString source = open.isEmpty() ? QStringLiteral("jxc_copysource") : open.first();
    try {
        if (open.isEmpty())
            openConnection(source, fromFile);
        runSqlOn(source, QStringLiteral("VACUUM INTO ?"), {target});
        if (open.isEmpty())
            closeNamedConnection(source);
        renameDatabase(staged, toFile);
    } catch (...) {
        if (open.isEmpty())
            closeNamedConnection(source);
        dropDatabase(staged);
        throw;
    }
}

QString stagingName(const QString &fileName)
{
    const QFileInfo f(fileName);
    return f.completeBaseName() + QStringLiteral("_new.") + f.suffix();
}

void renameDatabase(const QString &fromFile, const QString &toFile)
{
    for (const QString &conn : g_connectedFile.keys(fromFile))
        closeNamedConnection(conn);
    if (databaseExists(toFile))
        throw DbError(QStringLiteral("数据库已存在：") + toFile);
    const DbSettings &s = DbSettings::current();
    if (s.isPostgres()) {
        // A connection this program has just closed may still be on it for a moment.
        if (otherSessions(fromFile) > 0)
            throw DbError(QStringLiteral("其他工作站正在使用数据库 %1，请稍后再试！").arg(fromFile));
        onServer([&](QSqlDatabase d) {
            QSqlQuery q(d);
            // Fails when the name is taken meanwhile: one database never replaces another.
            if (!q.exec(QStringLiteral("alter database ") + quotedIdent(s.serverDatabaseName(fromFile)) +
                        QStringLiteral(" rename to ") + quotedIdent(s.serverDatabaseName(toFile))))
                fail(q.lastError(), QString());
        });
        return;
    }
    const QString from = sqlitePath(fromFile);
    const QString to = sqlitePath(toFile);
    const QString failed = QStringLiteral("无法建立数据库文件：") + native(to);
    // One file with everything in it (no write-ahead log beside it that the rename would
    // leave behind), on the disk before it gets its name: a power cut leaves either the
    // staged file or the whole database under its name, never an empty file.
    const QString conn = QStringLiteral("jxc_rename");
    bool ok = false;
    QSqlError err;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        d.setDatabaseName(from);
        if (d.open()) {
            QSqlQuery q(d);
            ok = q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && q.next() &&
                 q.value(0).toString() == QLatin1String("delete");
            err = q.lastError();
        } else {
            err = d.lastError();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(conn);
    if (!ok || QFileInfo::exists(from + QStringLiteral("-wal")))
        failFileStep(failed, false, err);
    const int fd = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    int why = fd >= 0 && ::fsync(fd) == 0 ? 0 : errno;
    if (fd >= 0)
        ::close(fd);
    QFile::remove(from + QStringLiteral("-shm"));
    // One program works in a folder: nothing else takes the name between the look above
    // and the rename.
    if (why == 0 && std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        why = errno;
    if (why != 0)
        failFileStep(failed, durablefile::isDiskFull(why));
    forgetChecked(from);
    durablefile::syncFolder(apppaths::dataDir());
}

int otherSessions(const QString &fileName)
{
    const DbSettings &s = DbSettings::current();
    if (!s.isPostgres())
        return 0;
    // A connection this program has just closed keeps its server process for a moment
    // after the close returns; give such sessions up to two seconds to go away before
    // counting them as another workstation's. The looks share one login.
    const ServerSession session;
    int others = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        int n = 0;
        onServer([&](QSqlDatabase d) {
            QSqlQuery q(d);
            q.prepare(QStringLiteral("select count(*) from pg_stat_activity where datname=? and "
                                     "pid<>pg_backend_pid()"));
            q.addBindValue(s.serverDatabaseName(fileName));
            if (!q.exec())
                fail(q.lastError(), QString());
            if (q.next())
                n = q.value(0).toInt();
        });
        // This program's own connections to it are no other workstation.
        others = qMax(0, n - int(g_connectedFile.keys(fileName).size()));
        if (others == 0)
            break;
        QThread::msleep(100);
    }
    return others;
}

QString databaseInUseText(const QString &fileName)
{
    return QStringLiteral("其他工作站正在使用数据库 %1，请其他工作站退出后再试！").arg(fileName);
}

void endOtherSessions(const QString &fileName)
{
    const DbSettings &s = DbSettings::current();
    if (!s.isPostgres())
        return;
    onServer([&](QSqlDatabase d) {
        QSqlQuery q(d);
        q.prepare(QStringLiteral("select pg_terminate_backend(pid, 5000) from pg_stat_activity where datname=? and "
                                 "pid<>pg_backend_pid()"));
        q.addBindValue(s.serverDatabaseName(fileName));
        if (!q.exec())
            fail(q.lastError(), QString());
        while (q.next()) {
        }
        checkRows(q);
    });
}

namespace {

// The COMMIT of a swap on the server failed, most likely because the link broke and its
// answer was lost: the swap may have happened or not. Which books stand under the name is
// asked over a new connection: swapped, the caller goes on as after a swap; not swapped, or
// not to be found out, the operator reads which books are in use, in a sentence.
void settleLostSwap(const QString &replacement, const QString &oldName,
                    const QSqlError &commitError)
{
    QStringList standing;
    try {
        standing = existingDatabases({replacement});
    } catch (const DbError &) {
        throw DbError(QStringLiteral("换用恢复的数据时与数据库服务器 %1 的连接中断了，无法确认帐套现在用的是恢复的数据"
                                     "还是原来的数据。\r\n请在服务器恢复后重新登录该帐套，查看其中的数据；原来的数据"
                                     "保存在服务器上的数据库 %2 中，下一次恢复该帐套时才会删除。")
                          .arg(serverfault::address(DbSettings::current()), oldName),
                      DbError::Cause::Unsure, commitError.text());
    }
    if (standing.isEmpty())
        return;   // the restored books stand under the name
    throw DbError(QStringLiteral("数据没有恢复：换用恢复的数据时没有得到数据库服务器 %1 的确认，帐套仍在使用原来的数据。")
                      .arg(serverfault::address(DbSettings::current())),
                  DbError::Cause::Other, commitError.text());
}

// Whether the SQLite file at path has a write-ahead log beside it that holds anything (a
// log emptied by a checkpoint is cut to nothing).
bool logHoldsAnything(const QString &path)
{
    const QFileInfo log(path + QStringLiteral("-wal"));
    return log.exists() && log.size() > 0;
}

// Writes what the write-ahead log of the SQLite file at path holds into the file itself and
// empties the log, or throws DbError (the full-disk sentence where the disk has no room,
// `failed` otherwise) with the file and its log as they were. The close of a connection
// tries the same, but says nothing when it cannot (a nearly full disk has no room for the
// file to grow), and the log then still holds committed work: a log is removed or left
// apart from its file only after this.
void checkpointLog(const QString &path, const QString &failed)
{
    if (!logHoldsAnything(path))
        return;
    const QString conn = QStringLiteral("jxc_checkpoint");
    bool done = false;
    QSqlError err;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        d.setDatabaseName(path);
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(DbSettings::current().lockWaitSeconds * 1000));
        if (d.open()) {
            QSqlQuery q(d);
            // One row: whether a reader kept it from finishing, the frames in the log, and
            // those written into the file. A failure of the write itself is the statement's.
            if (q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next())
                done = q.value(0).toInt() == 0 && q.value(1).toInt() == q.value(2).toInt();
            err = q.lastError();
            q = QSqlQuery();
        } else {
            err = d.lastError();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(conn);
    if (!done || logHoldsAnything(path))
        failFileStep(failed, false, err);
}

// replaceDatabase; with a non-empty `kept` the old database stays under that name.
void swapDatabase(const QString &replacement, const QString &target, const QString &kept)
{
    for (const QString &file : {replacement, target})
        for (const QString &conn : g_connectedFile.keys(file))
            closeNamedConnection(conn);
    const DbSettings &s = DbSettings::current();
    const QString busy = QStringLiteral("其他工作站正在使用该帐套的数据，请其他工作站退出后再试！");
    if (s.isPostgres()) {
        if (otherSessions(target) > 0 || otherSessions(replacement) > 0)
            throw DbError(busy);
        const QString targetName = s.serverDatabaseName(target);
        const QString oldName = kept.isEmpty() ? targetName + QStringLiteral("_replaced") : s.serverDatabaseName(kept);
        const bool hadTarget = databaseExists(target);
        QSqlError commitError;
        onServer([&](QSqlDatabase d) {
            QSqlQuery q(d);
            // A leftover of a swap that stopped before its last step.
            if (kept.isEmpty() && !q.exec(QStringLiteral("drop database if exists ") + quotedIdent(oldName)))
                fail(q.lastError(), QString());
            // Both renames or neither: a workstation that connects in between makes the
            // rename fail, and the transaction leaves both databases as they were.
            if (!d.transaction())
                fail(d.lastError(), QString());
            const bool ok = (!hadTarget || q.exec(QStringLiteral("alter database ") + quotedIdent(targetName) +
                                                   QStringLiteral(" rename to ") + quotedIdent(oldName))) &&
                            q.exec(QStringLiteral("alter database ") +
                                   quotedIdent(s.serverDatabaseName(replacement)) +
                                   QStringLiteral(" rename to ") + quotedIdent(targetName));
            if (!ok) {
                const QSqlError err = q.lastError();
                d.rollback();
                if (err.text().contains(QStringLiteral("other users")))
                    throw DbError(busy);
                fail(err, QString());
            }
            if (!d.commit()) {
                commitError = d.lastError();
                return;
            }
            if (kept.isEmpty())
                q.exec(QStringLiteral("drop database if exists ") + quotedIdent(oldName));
        });
        if (commitError.isValid())
            settleLostSwap(replacement, oldName, commitError);
        return;
    }
    const QString from = sqlitePath(replacement);
    const QString to = sqlitePath(target);
    const QString failed = QStringLiteral("无法替换数据库文件：") + native(to);
    forgetChecked(from);
    forgetChecked(to);
    // A log is named after its file: after the rename it would stand beside other books,
    // and a kept file's second name has no log of its own. So the replacement, and books
    // that are kept, first take their logs in; where that cannot be done nothing changes.
    checkpointLog(from, failed);
    if (!kept.isEmpty())
        checkpointLog(to, failed);
    else if (logHoldsAnything(to)) {
        // Books that go as a whole (the restored books, when the kept ones are put back):
        // their log goes with them. Taken in first where it can be, so that a power cut
        // before the rename leaves them whole.
        try {
            checkpointLog(to, failed);
        } catch (const DbError &) {
        }
    }
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(to + suffix);
        QFile::remove(from + suffix);
    }
    QFile::setPermissions(from, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray toName = QFile::encodeName(to);
    QByteArray keptName;
    // A second name for the old file first: the rename below still swaps the books in
    // one step, and the old ones stay reachable.
    if (!kept.isEmpty() && QFileInfo::exists(to)) {
        keptName = QFile::encodeName(sqlitePath(kept));
        if (::link(toName.constData(), keptName.constData()) != 0)
            failFileStep(QStringLiteral("无法替换数据库文件：") + native(to), durablefile::isDiskFull(errno));
    }
    // rename(2) replaces the old file in one step.
    if (std::rename(QFile::encodeName(from).constData(), toName.constData()) != 0) {
        const int why = errno;
        if (!keptName.isEmpty())
            ::unlink(keptName.constData());
        failFileStep(QStringLiteral("无法替换数据库文件：") + native(to), durablefile::isDiskFull(why));
    }
    // The swap on the disk before the operator reads that it is done: a power cut would
    // otherwise bring the old books back. Either books are whole, so a failed sync is not
    // told as a failed swap.
    durablefile::syncFolder(apppaths::dataDir());
}

} // namespace

void replaceDatabase(const QString &replacement, const QString &target)
{
    swapDatabase(replacement, target, QString());
}

void replaceDatabaseKeeping(const QString &replacement, const QString &target, const QString &kept)
{
    if (databaseExists(kept))
        throw DbError(QStringLiteral("数据库已存在：") + kept);
    swapDatabase(replacement, target, kept);
}

ServerLock::ServerLock(const QString &name)
{
    if (!isPostgres()) {
        m_held = true;
        return;
    }
    static int made = 0;
    m_conn = QStringLiteral("jxc_serverlock%1").arg(++made);
    QSqlDatabase d = openMaintenance(m_conn);
    QSqlQuery q(d);
    const linkwatch::Watch watch(d, linkwatch::statementBoundMs(DbSettings::current()));
    q.prepare(QStringLiteral("select pg_try_advisory_lock(7405,hashtext(CAST(? AS TEXT)))"));
    q.addBindValue(name);
    if (!q.exec() || !q.next()) {
        const QSqlError err = q.lastError();
        const bool lost = !watch.fired() && linkBroken(d);
        q = QSqlQuery();
        d.close();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_conn);
        if (watch.fired())
            throw DbError(serverSilentText(), DbError::Cause::Lost, err.text());
        if (lost) {
            markAllLost(false);
            throw DbError(serverLostText(), DbError::Cause::Lost, err.text());
        }
        fail(err, QString());
    }
    m_held = q.value(0).toBool();
}

ServerLock::~ServerLock()
{
    if (m_conn.isEmpty())
        return;
    {
        // The lock goes with its session.
        QSqlDatabase d = QSqlDatabase::database(m_conn, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(m_conn);
}

ServerSession::ServerSession() { ++g_sessionScopes; }

ServerSession::~ServerSession()
{
    if (--g_sessionScopes > 0 || !QSqlDatabase::contains(kMaintenance))
        return;
    QSqlDatabase d = QSqlDatabase::database(kMaintenance, false);
    dropMaintenance(d);
}

} // namespace db
