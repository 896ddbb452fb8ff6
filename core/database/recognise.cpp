// Whether a database can be used at all and is one of this program's, told before anything
// is written to it: an SQLite file's rights and header, its pages (the quick check, once
// per file and run), and the tables it holds.

#include "core/database/db.h"

#include "core/database/dbinternal.h"
#include "core/database/dbsettings.h"
#include "platform/data/durablefile.h"
#include "platform/system/busyjob.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

using namespace internal;

namespace internal {

// Whether this program may both read and write the path. The owner's write-protection of
// a file or folder counts even when the program runs with rights that would let it write
// anyway (root): a write-protected copy of old books is never changed.
bool readWritable(const QString &path, bool folder)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st;
    if (::stat(p.constData(), &st) != 0)
        return false;
    if (::access(p.constData(), R_OK | W_OK | (folder ? X_OK : 0)) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

QString noAccess(const QString &path, bool folder)
{
    return QStringLiteral("没有读写权限：") + native(path) + QStringLiteral("\r\n\r\n") +
           (folder ? QStringLiteral("本系统要在这个文件夹里读写帐套数据库，请让当前用户可以读写它。")
                   : QStringLiteral("这个数据库文件是只读的，或者当前用户无权读写它；本系统没有改动它。"
                                    "\r\n请让当前用户可以读写它后再试。"));
}

QString notOurs(const QString &path)
{
    return QStringLiteral("数据库格式不可识别：") + native(path) +
           QStringLiteral("\r\n\r\n这个文件不是本系统的帐套数据库，本系统没有改动它。");
}

// Whether the open file begins with SQLite's header.
bool startsAsSqlite(QFile &f)
{
    static const QByteArray magic("SQLite format 3\0", 16);
    return f.read(magic.size()) == magic;
}

// Everything that can be told about a database file before SQLite opens it: it is there,
// this program may read and write it and its folder, and it is an SQLite database at all
// (an empty file or a text file would be turned into an empty database by the first write).
void checkSqliteFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw DbError(QStringLiteral("数据库文件不存在：") + native(path));
    if (!readWritable(info.absolutePath(), true))
        throw DbError(noAccess(info.absolutePath() + QLatin1Char('/'), true));
    if (!readWritable(path, false))
        throw DbError(noAccess(path, false));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(noAccess(path, false));
    if (!startsAsSqlite(f))
        throw DbError(notOurs(path));
}

} // namespace internal

namespace {

// A read-only connection on an SQLite file that writes nothing beside it (no -wal, -shm)
// unless another connection left a write-ahead log that must be read too.
QSqlDatabase readOnlySqlite(const QString &conn, const QString &path)
{
    QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro");
    if (!QFileInfo::exists(path + QStringLiteral("-wal")))
        uri += QStringLiteral("&immutable=1");
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
    d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
    d.setDatabaseName(uri);
    return d;
}

// The files whose quick check passed in this run, by path, with the file's identity
// (device and inode): the same books are checked once per start, not again at the login
// or when the operator picks the same set again; a file put in their place (a restore,
// a copy) is checked anew.
QHash<QString, QPair<quint64, quint64>> g_checkedFiles;
int g_integrityChecks = 0;

QPair<quint64, quint64> fileIdentity(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, 0};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

} // namespace

namespace internal {

void forgetChecked(const QString &path) { g_checkedFiles.remove(path); }

} // namespace internal

namespace {

// A damaged page in the middle of the books would otherwise only show when a posting
// reaches it, half-way through its work. The quick check reads every page once and
// changes nothing; on large books that takes seconds, so it runs beside the
// user-interface thread, which shows a waiting window when it lasts.
// *unread: the check could not read the file at all (no verdict on its pages).
bool passesQuickCheck(const QString &path, bool *unread)
{
    *unread = false;
    const QPair<quint64, quint64> id = fileIdentity(path);
    const auto known = g_checkedFiles.constFind(path);
    if (known != g_checkedFiles.constEnd() && *known == id)
        return true;
    bool intact = false;
    busyjob::run(QStringLiteral("正在检查数据库文件 %1，请稍候……").arg(QFileInfo(path).fileName()), [&] {
        const QString conn = QStringLiteral("jxc_quickcheck");
        {
            QSqlDatabase d = readOnlySqlite(conn, path);
            *unread = true;
            if (d.open()) {
                QSqlQuery check(d);
                *unread = !check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next();
                intact = !*unread && check.value(0).toString() == QLatin1String("ok");
            }
            d.close();
        }
        QSqlDatabase::removeDatabase(conn);
    });
    ++g_integrityChecks;
    if (intact)
        g_checkedFiles.insert(path, id);
    return intact;
}

// The names of the tables in an SQLite file, read without writing anything; a file with
// tables must pass the quick check. *anything: whether its schema holds anything at all.
QStringList sqliteTables(const QString &path, bool *anything)
{
    const QString conn = QStringLiteral("jxc_recognise");
    QStringList names;
    bool ok = false;
    *anything = false;
    {
        QSqlDatabase d = readOnlySqlite(conn, path);
        if (d.open()) {
            QSqlQuery q(d);
            ok = q.exec(QStringLiteral("select type, name from sqlite_master"));
            while (ok && q.next()) {
                *anything = true;
                if (q.value(0).toString() == QLatin1String("table"))
                    names << q.value(1).toString().toLower();
            }
            ok = ok && !q.lastError().isValid();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(conn);
    // SQLite reads a file with a write-ahead log beside it through the log's index, which
    // it must be able to write: on a disk without room that fails for books that are whole.
    if (!ok) {
        if (durablefile::nearlyFull(path))
            throw DbError(durablefile::diskFullText(), DbError::Cause::DiskFull, notOurs(path));
        throw DbError(notOurs(path));
    }
    bool unread = false;
    if (!names.isEmpty() && !passesQuickCheck(path, &unread)) {
        const QString damaged = QStringLiteral("数据库文件已损坏：") + native(path) +
                                QStringLiteral("\r\n\r\n本系统没有改动它，请用备份文件恢复后再启动！");
        if (unread && durablefile::nearlyFull(path))
            throw DbError(durablefile::diskFullText(), DbError::Cause::DiskFull, damaged);
        throw DbError(damaged);
    }
    return names;
}

// The tables of a database that this program may use at all (see recognise), in lower
// case; *anything tells whether it holds anything at all: a table, index or view of any
// schema, on the server of any schema but the system's.
QStringList tablesOf(const QString &fileName, bool *anything)
{
    const DbSettings &s = DbSettings::current();
    requireUsableSettings(s);
    if (!s.isPostgres()) {
        const QString path = sqlitePath(fileName);
        checkSqliteFile(path);
        return sqliteTables(path, anything);
    }
    QStringList present;
    const QString conn = QStringLiteral("jxc_recognise");
    openConnection(conn, fileName);
    try {
        const RowSet rows = readRows(QStringLiteral("select table_name from information_schema.tables "
                                                    "where table_schema=current_schema()"),
                                     {}, conn);
        for (int i = 0; i < rows.rowCount(); ++i)
            present << rows.text(i, 0).toLower();
        *anything = !present.isEmpty() ||
                    getSqlValueOn(conn, QStringLiteral("select count(*) from pg_class c join pg_namespace n on "
                                                       "n.oid=c.relnamespace where n.nspname not in "
                                                       "('pg_catalog','information_schema') and n.nspname not like "
                                                       "'pg\\_toast%' and n.nspname not like 'pg\\_temp%'")) != QLatin1String("0");
    } catch (...) {
        closeNamedConnection(conn);
        throw;
    }
    closeNamedConnection(conn);
    return present;
}

void requireTables(const QString &fileName, const QStringList &present, const QStringList &tables)
{
    for (const QString &t : tables)
        if (!present.contains(t.toLower()))
            throw DbError(notOurs(isPostgres() ? fileName : sqlitePath(fileName)));
}

} // namespace

void recognise(const QString &fileName, const QStringList &tables)
{
    bool anything = false;
    requireTables(fileName, tablesOf(fileName, &anything), tables);
}

bool recogniseUnlessEmpty(const QString &fileName, const QStringList &tables)
{
    bool anything = false;
    const QStringList present = tablesOf(fileName, &anything);
    if (!anything)
        return false;
    requireTables(fileName, present, tables);
    return true;
}

int integrityChecksRun() { return g_integrityChecks; }

void forgetIntegrityChecks() { g_checkedFiles.clear(); }

} // namespace db
