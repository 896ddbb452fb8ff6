#include "core/database/db.h"

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/dbsettings.h"
#include "core/database/linkwatch.h"
#include "core/database/listquery.h"
#include "core/database/serverfault.h"
#include "core/database/sqlitevfs.h"
#include "core/database/transaction.h"
#include "platform/data/displayformat.h"
#include "platform/data/durablefile.h"
#include "platform/data/valuetext.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "platform/system/busyjob.h"
#include "platform/system/privatefolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <list>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

const QString ADOConn = QStringLiteral("ADOConn");
const QString ADOConnZT = QStringLiteral("ADOConnZT");
const QString XLSConn = QStringLiteral("XLSConn");

namespace {

// Under every SQLite connection, from before the first one.
[[maybe_unused]] const bool g_fileSystem = sqlitevfs::install();

QSet<QString> g_flagColumns;
QString g_excelPath;
ExcelKind g_excelKind = ExcelKind::None;
QHash<QString, QString> g_connectedFile;   // connection name -> database file name
// A connection to connect again: its file, and whether what ended it was the server's
// silence (the program shut the link) rather than a link that broke. Every later statement
// that finds the mark tells the first cause.
struct LostLink {
    QString file;
    bool silent = false;
};
QHash<QString, LostLink> g_lost;   // connection name -> what to connect again
// The bound on the wait for the statement last sent on each server connection
// (linkwatch.h). It stays while the rows of a select are read, since the driver fetches
// them as they are asked for, until the next statement on that connection or its close;
// only the time the program waits on the link counts, so a connection left idle with its
// watch set is never cut.
std::map<QString, linkwatch::Watch> g_watch;

void watchStatement(const QString &conn)
{
    const DbSettings &s = DbSettings::current();
    if (s.isPostgres())
        g_watch[conn] = linkwatch::Watch(QSqlDatabase::database(conn, false), linkwatch::statementBoundMs(s));
}

// The statement has all its answer.
void settle(const QString &conn) { g_watch.erase(conn); }

// Settles the connection's statement when a helper that reads the whole answer is done,
// also when it ends with an error.
struct Settled {
    const QString &conn;
    ~Settled() { settle(conn); }
};

// Statements kept prepared on each server connection, by their text. Qt's server driver
// prepares a statement with values as PREPARE, runs it as EXECUTE and drops it again as
// DEALLOCATE: three waits for the server where one will do. A statement a helper reads
// to its end (runSql, getSqlValue, readRows, insertRow …) is prepared once per
// connection and executed again after that, one round trip each; over a link of 30 ms
// that is the difference between seconds and a minute for an audit. The statements are
// dropped with their connection (openConnection, closeNamedConnection) and the least
// used go first past a bound.
class KeptStatements
{
public:
    static constexpr int capacity = 256;

    // The statement for sql on d, prepared now when it was not kept (nothing when the
    // prepare failed: *error tells why). lend: for a db::Statement, which binds and runs
    // it for as long as it lives; until giveBack, another asking for the same text gets
    // a statement of its own, not kept.
    std::optional<QSqlQuery> get(QSqlDatabase d, const QString &key, QSqlError *error, bool lend = false)
    {
        if (const auto it = m_index.find(key); it != m_index.end()) {
            Entry &e = *it.value();
            if (!e.lent) {
                e.lent = lend;
                m_lru.splice(m_lru.begin(), m_lru, it.value());
                return e.query;
            }
        }
        QSqlQuery q(d);
        q.setForwardOnly(true);
        if (key.startsWith(QLatin1Char('d')))
            q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!q.prepare(key.mid(1))) {
            *error = q.lastError();
            return std::nullopt;
        }
        if (!m_index.contains(key)) {
            m_lru.push_front(Entry{key, q, lend});
            m_index.insert(key, m_lru.begin());
            if (m_lru.size() > capacity) {
                m_index.remove(m_lru.back().key);
                m_lru.pop_back();
            }
        }
        return q;
    }

    void giveBack(const QString &key)
    {
        if (const auto it = m_index.find(key); it != m_index.end())
            it.value()->lent = false;
    }

    void forget(const QString &key)
    {
        if (const auto it = m_index.find(key); it != m_index.end()) {
            m_lru.erase(it.value());
            m_index.erase(it);
        }
    }

    // What a statement is kept under: how its numbers are read ('d' as doubles, 'h' at
    // the connection's high precision, 's' a db::Statement's), then its text.
    static QString key(char kind, const QString &sql) { return QLatin1Char(kind) + sql; }

private:
    struct Entry {
        QString key;
        QSqlQuery query;
        bool lent = false;
    };
    std::list<Entry> m_lru;   // the most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
};
std::map<QString, KeptStatements> g_kept;   // connection name -> its statements

// Before a connection closes: its statements go first, while they can still be dropped.
void forgetStatements(const QString &conn) { g_kept.erase(conn); }

// Whether statements are kept on this connection: one of the server's that the program
// opened and closes itself (not a passing maintenance connection).
bool keepsStatements(const QString &conn) { return isPostgres() && g_connectedFile.contains(conn); }

// The server did not answer the connection's statement within its bound, and the program
// shut the link.
bool cutForSilence(const QString &conn)
{
    const auto it = g_watch.find(conn);
    return it != g_watch.end() && it->second.fired();
}

[[noreturn]] void fail(const QSqlError &err, const QString &sql)
{
    Q_UNUSED(sql);
    throw DbError::fromSql(err);
}

// The server's SQLSTATEs that say the session is gone: class 08 (connection exception),
// 57P01-57P03 (shut down, crashed, starting), and 25P03: the server ended a session that
// sat in a transaction past its bound (a workstation that stopped talking); the
// transaction went with it.
bool serverGoneCode(const QString &code)
{
    return code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
           code == QLatin1String("57P02") || code == QLatin1String("57P03") || code == QLatin1String("25P03");
}

// Whether a statement failed because its link broke: the client library then makes up its
// own error, with no server code, and the connection no longer answers either.
bool linkBroken(QSqlDatabase d)
{
    if (!DbSettings::current().isPostgres())
        return false;
    if (!d.isOpen())
        return true;
    QSqlQuery probe(d);
    return !probe.exec(QStringLiteral("select 1")) && probe.lastError().nativeErrorCode().isEmpty();
}

// Whether a statement failed because the server is gone: its SQLSTATE says so
// (serverGoneCode). Errors the client library makes up itself carry none ("server closed
// the connection unexpectedly", in the operator's language); then the connection is asked
// once more whether it still answers, so a fault of this program's own is not taken for
// a lost server.
bool serverGone(const QString &conn, const QSqlError &err)
{
    if (!DbSettings::current().isPostgres())
        return false;
    if (cutForSilence(conn))
        return true;
    const QString code = err.nativeErrorCode();
    if (serverGoneCode(code))
        return true;
    if (!code.isEmpty())
        return false;
    QSqlDatabase d = QSqlDatabase::database(conn, false);
    if (!d.isOpen())
        return true;
    const linkwatch::Watch watch(d, linkwatch::openBoundMs());
    return linkBroken(d);
}

} // namespace

namespace {
// The server's codes are SQLSTATEs of five characters; SQLite's are numbers of at most four
// digits.
bool isSqlState(const QString &code) { return code.size() == 5; }
} // namespace

// SQLITE_FULL (13) is SQLite's own finding. Its I/O errors (10, with their extended codes)
// say only that a write or sync failed; on a disk with almost no room left that is the
// cause (the shared-memory index and the log grow by writes that fail with it). 53100: the
// server's disk.
// Told by the code's form, not by the backend: on the server backend a backup is still
// written into an SQLite file.
bool diskFull(const QSqlError &err)
{
    const QString code = err.nativeErrorCode();
    if (isSqlState(code))
        return code == QLatin1String("53100");
    bool number = false;
    const int primary = code.toInt(&number) & 0xff;
    return number && (primary == 13 || (primary == 10 && durablefile::nearlyFull(apppaths::dataDir())));
}

QString serverDiskFullText()
{
    return QStringLiteral("数据库服务器 %1 的磁盘已满，本次操作没有保存，原有的数据都保持原样，请在服务器上腾出磁盘空间后再试！")
        .arg(serverfault::address(DbSettings::current()));
}

namespace {

// Every connection goes to the same server: none of them outlived it. A connection marked
// already keeps the cause it was marked with first.
void markAllLost(bool silent)
{
    for (auto it = g_connectedFile.constBegin(); it != g_connectedFile.constEnd(); ++it)
        if (!g_lost.contains(it.key()))
            g_lost.insert(it.key(), LostLink{it.value(), silent});
}

QString lostText(bool silent) { return silent ? serverSilentText() : serverLostText(); }

[[noreturn]] void failOn(const QString &conn, const QSqlError &err)
{
    if (serverGone(conn, err)) {
        markAllLost(cutForSilence(conn));
        // A connection marked before (the first failure of a transaction being unwound)
        // tells the cause it was marked with.
        const bool silent = g_lost.contains(conn) ? g_lost.value(conn).silent : cutForSilence(conn);
        throw DbError(lostText(silent), DbError::Cause::Lost, err.text());
    }
    // 57014: the statement ran past statementtimeout and the server stopped it (the program
    // never cancels a statement otherwise).
    if (isPostgres() && err.nativeErrorCode() == QLatin1String("57014"))
        throw DbError(serverSlowText(), DbError::Cause::Other, err.text());
    throw DbError::fromSql(err);
}

// What every server session of this program is told first. Locks held by another
// workstation are waited for up to lockwait, a statement runs at most statementtimeout; a
// session of this program that stays in a transaction without a statement (its workstation
// lost, its link cut) is ended by the server after kIdleInTransactionSeconds, and the
// server probes a silent workstation's link itself, so that what such a session locked is
// freed within minutes instead of hours.
constexpr int kIdleInTransactionSeconds = 300;
constexpr int kServerKeepaliveIdleSeconds = 60;
constexpr int kServerKeepaliveIntervalSeconds = 10;
constexpr int kServerKeepaliveCount = 6;

void prepareServerSession(QSqlDatabase d, const DbSettings &s)
{
    QSqlQuery(d).exec(QStringLiteral("SET client_min_messages TO WARNING;"
                                     "SET lock_timeout = %1;"
                                     "SET statement_timeout = %2;"
                                     "SET idle_in_transaction_session_timeout = %3;"
                                     "SET tcp_keepalives_idle = %4;"
                                     "SET tcp_keepalives_interval = %5;"
                                     "SET tcp_keepalives_count = %6")
                          .arg(s.lockWaitSeconds * 1000)
                          .arg(qint64(s.statementTimeoutSeconds) * 1000)
                          .arg(kIdleInTransactionSeconds * 1000)
                          .arg(kServerKeepaliveIdleSeconds)
                          .arg(kServerKeepaliveIntervalSeconds)
                          .arg(kServerKeepaliveCount));
}

// A connection idle for this long is asked whether it still answers before the next
// statement outside a transaction goes over it (see reconnectIfLost).
constexpr qint64 kIdleBeforeCheckMs = 1000;
QHash<QString, QElapsedTimer> g_lastUse;

// An empty text is stored as empty text, also when it is a null QString (an untouched
// edit, a default argument); NULL is a null variant (QVariant(), or a NULL read back).
// A number goes in at the 6 places the server keeps every amount, price and quantity to
// (NUMERIC(28,6)): SQLite's REAL would keep the binary tail of a computed figure (1.1
// cartons of 12 are 13.200000000000001 units), so the two backends would store, and
// compare, different figures. Both get the same rounded figure. A spreadsheet being
// imported keeps its cells as read.
QVariant bindable(const QString &conn, const QVariant &p)
{
    if (p.isNull())
        return p;
    if (p.typeId() == QMetaType::QString && p.toString().isNull())
        return QVariant(QStringLiteral(""));
    if (p.typeId() == QMetaType::Double && conn != XLSConn)
        return QVariant(displayformat::roundHalfAway(p.toDouble(), storedDecimals));
    return p;
}

// A statement that runs on its own (no transaction open) and changes something commits as
// it runs: when its link breaks while the server works on it, it may have been carried out,
// and it is not told as undone. (A link broken before it was sent is found out first, see
// reconnectIfLost.)
[[noreturn]] void failStatement(const QString &conn, const QString &sql, const QSqlError &err)
{
    try {
        failOn(conn, err);
    } catch (const DbError &e) {
        if (e.cause() == DbError::Cause::Lost && !Transaction::active(conn) &&
            !sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
            throw DbError(commitUnsureText(), DbError::Cause::Unsure, e.driverText());
        throw;
    }
}

// A statement that writes rows, and may hand some of them back (insert, update or delete
// ... returning).
bool writesRows(const QString &sql)
{
    const QString t = sql.trimmed();
    for (const char *verb : {"insert", "update", "delete"})
        if (t.startsWith(QLatin1String(verb), Qt::CaseInsensitive))
            return true;
    return false;
}

// Steps a statement that changes something through the rest of its rows, and throws what it
// meets there. SQLite's driver steps one that returns rows (insert ... returning) only to
// its first row; outside a transaction the commit comes with the last step, and an error of
// that commit (a full disk, an I/O error) would otherwise go unread, with the row not
// stored. The server's driver has the whole answer already.
void readToEnd(const QString &conn, const QString &sql, QSqlQuery &q)
{
    if (!q.isSelect())
        return;
    while (q.next()) {
    }
    const QSqlError err = q.lastError();
    if (err.isValid() && err.type() != QSqlError::NoError)
        failStatement(conn, sql, err);
}

// decimalsAsDoubles: the server's exact decimals come as doubles, not as texts to be
// parsed again (a list that keeps numbers as doubles anyway: one allocation less a cell).
//
// keep: the caller reads the answer to its end before it returns (nothing else runs on
// the statement meanwhile), so on the server the statement may be kept prepared for the
// next time (KeptStatements).
QSqlQuery prepared(const QString &conn, const QString &sql, const Params &params, bool decimalsAsDoubles = false,
                   bool keep = false)
{
    reconnectIfLost(conn);
    QSqlDatabase d = connection(conn);
    if (!d.isOpen())
        throw DbError(QStringLiteral("数据库未连接：") + conn);
    watchStatement(conn);
    if (keep && !params.isEmpty() && keepsStatements(conn)) {
        KeptStatements &kept = g_kept[conn];
        const QString key = KeptStatements::key(decimalsAsDoubles ? 'd' : 'h', sql);
        QSqlError error;
        std::optional<QSqlQuery> q = kept.get(d, key, &error);
        if (!q)
            failOn(conn, error);
        for (int i = 0; i < params.size(); ++i)
            q->bindValue(i, bindable(conn, params[i]));
        if (!q->exec()) {
            // The server no longer has it, or its plan no longer fits the table (a column
            // added): prepared anew next time.
            const QString code = q->lastError().nativeErrorCode();
            if (code == QLatin1String("26000") || code == QLatin1String("0A000"))
                kept.forget(key);
            failStatement(conn, sql, q->lastError());
        }
        return *q;
    }
    QSqlQuery q(d);
    q.setForwardOnly(true);
    if (decimalsAsDoubles)
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (params.isEmpty()) {
        if (!q.exec(sql))
            failStatement(conn, sql, q.lastError());
        return q;
    }
    if (!q.prepare(sql))
        failOn(conn, q.lastError());
    for (const QVariant &p : params)
        q.addBindValue(bindable(conn, p));
    if (!q.exec())
        failStatement(conn, sql, q.lastError());
    return q;
}

// Ends a kept statement's answer once its helper has read it (the rows go, the prepared
// statement stays).
struct Finished {
    QSqlQuery &q;
    ~Finished() { q.finish(); }
};

QString firstValueText(QSqlQuery &q)
{
    if (!q.next()) {
        checkRows(q);
        return QString();
    }
    const QSqlField f = q.record().field(0);
    const QVariant v = q.value(0);
    if (v.isNull())
        return QString();
    if (f.metaType().id() == QMetaType::Double && v.typeId() == QMetaType::QString)
        return valuetext::plainDecimal(v.toString());
    return valuetext::valueText(v, isFlagColumn(f.name()));
}

QString sqlitePath(const QString &fileName) { return apppaths::dataDir() + fileName; }

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

void requireUsableSettings(const DbSettings &s)
{
    if (!s.problem.isEmpty())
        throw DbError(s.problem);
}

// Opens a server connection made by addServerConnection and gives its session the
// program's bounds (prepareServerSession), all of it within linkwatch::openBoundMs(): the
// driver's login and its own first statements block inside the client library, where only
// the watch ends them. False when it is not open; *silent: the server took the link and
// then did not answer in time.
bool openServer(QSqlDatabase &d, const DbSettings &s, bool *silent)
{
    const linkwatch::Watch watch = linkwatch::Watch::opening(s.host, s.port, linkwatch::openBoundMs());
    bool open = d.open();
    if (open)
        prepareServerSession(d, s);
    *silent = watch.fired();
    if (open && *silent) {
        d.close();
        open = false;
    }
    return open;
}

// A connection the server did not take: the cause in the system's words, the driver's
// own text in the detail (and in the message too, unless the cause is proven).
// `waited`: how long the failed attempt took. One that ran its whole connect_timeout got no
// answer in that time, whatever the server says to the diagnosis afterwards (a link that
// came back meanwhile): the operator reads that the server did not answer. `silent`: the
// program ended the attempt itself at its bound, having had no answer; the driver's text
// then only tells of the link the program shut, and is left out.
[[noreturn]] void throwServerProblem(const DbSettings &s, const QString &database, const QString &driverText,
                                     qint64 waitedMs = 0, bool silent = false)
{
    serverfault::Finding finding = serverfault::diagnose(s, database);
    const bool ranLong = silent || waitedMs >= kConnectTimeoutSeconds * 1000 - 500;
    // The driver's own login computes whatever the server asks: only when it ran long was
    // that what ended it.
    if (finding.cause == serverfault::Cause::SlowLogin && !ranLong)
        finding = serverfault::Finding{};
    if (!finding.proven && ranLong)
        finding = serverfault::Finding{serverfault::Cause::Unreachable, silent};
    const QString message = serverfault::message(finding, s, database, driverText);
    // A link that broke half-way is told as every lost link is, and handled as one.
    throw DbError(message, finding.cause == serverfault::Cause::LinkLost ? DbError::Cause::Lost : DbError::Cause::Other,
                  driverText.trimmed());
}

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

void openConnection(const QString &connName, const QString &fileName)
{
    const DbSettings &s = DbSettings::current();
    requireUsableSettings(s);
    forgetStatements(connName);
    if (QSqlDatabase::contains(connName)) {
        {
            QSqlDatabase old = QSqlDatabase::database(connName, false);
            old.close();
        }
        QSqlDatabase::removeDatabase(connName);
    }
    g_connectedFile.remove(connName);
    Transaction::forget(connName);
    g_lost.remove(connName);
    settle(connName);

    if (s.isPostgres()) {
        QSqlDatabase d = s.addServerConnection(connName, s.serverDatabaseName(fileName));
        d.setNumericalPrecisionPolicy(QSql::HighPrecision);
        QElapsedTimer waited;
        waited.start();
        bool silent = false;
        if (!openServer(d, s, &silent)) {
            const QString err = d.lastError().text();
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(connName);
            // Still to be reached when the server answers again: the next action connects
            // by itself, as after a connection that broke.
            g_lost.insert(connName, LostLink{fileName, silent});
            throwServerProblem(s, s.serverDatabaseName(fileName), err, waited.elapsed(), silent);
        }
    } else {
        const QString path = sqlitePath(fileName);
        checkSqliteFile(path);
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connName);
        d.setDatabaseName(path);
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(s.lockWaitSeconds * 1000));
        d.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        bool ok = d.open();
        QSqlQuery q(d);
        // An open on a file that is not a database only fails at the first read.
        ok = ok && q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
             q.exec(QStringLiteral("select count(*) from sqlite_master"));
        // FULL: a commit is on the disk before it is reported (in WAL mode NORMAL syncs
        // only at a checkpoint, and a power cut loses what was told saved since the last).
        ok = ok && q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        if (!ok) {
            const QSqlError err = d.lastError().isValid() ? d.lastError() : q.lastError();
            q = QSqlQuery();
            d.close();
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(connName);
            const DbError e = DbError::fromSql(err);
            if (e.cause() == DbError::Cause::DiskFull)
                throw e;
            throw DbError(QStringLiteral("无法打开数据库 ") + fileName + QStringLiteral("：") + err.text());
        }
        // The file keeps the mode its owner gave it; only files this program creates are
        // made the owner's alone (createDatabase, copyDatabase). SQLite gives the
        // write-ahead files the database's own mode.
    }
    g_connectedFile.insert(connName, fileName);
}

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

void forgetChecked(const QString &path) { g_checkedFiles.remove(path); }

// A damaged page in the middle of the books would otherwise only show when a posting
// reaches it, half-way through its work. The quick check reads every page once and
// changes nothing; on large books that takes seconds, so it runs beside the
// user-interface thread, which shows a waiting window when it lasts.
bool passesQuickCheck(const QString &path)
{
    const QPair<quint64, quint64> id = fileIdentity(path);
    const auto known = g_checkedFiles.constFind(path);
    if (known != g_checkedFiles.constEnd() && *known == id)
        return true;
    bool intact = false;
    busyjob::run(QStringLiteral("正在检查数据库文件 %1，请稍候……").arg(QFileInfo(path).fileName()), [&] {
        const QString conn = QStringLiteral("jxc_quickcheck");
        {
            QSqlDatabase d = readOnlySqlite(conn, path);
            if (d.open()) {
                QSqlQuery check(d);
                intact = check.exec(QStringLiteral("PRAGMA quick_check")) && check.next() &&
                         check.value(0).toString() == QLatin1String("ok");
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
    if (!ok)
        throw DbError(notOurs(path));
    if (!names.isEmpty() && !passesQuickCheck(path))
        throw DbError(QStringLiteral("数据库文件已损坏：") + native(path) +
                      QStringLiteral("\r\n\r\n本系统没有改动它，请用备份文件恢复后再启动！"));
    return names;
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

// Opens a connection of that name to the server's own database postgres, which every
// workstation reaches whatever books it works on.
QSqlDatabase openMaintenance(const QString &name)
{
    const DbSettings &s = DbSettings::current();
    requireUsableSettings(s);
    QSqlDatabase d = s.addServerConnection(name, QStringLiteral("postgres"));
    QElapsedTimer waited;
    waited.start();
    bool silent = false;
    if (!openServer(d, s, &silent)) {
        const QString err = d.lastError().text();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throwServerProblem(s, QStringLiteral("postgres"), err, waited.elapsed(), silent);
    }
    return d;
}

// A maintenance connection to the server (create and drop databases). A statement of
// fn whose link broke is told in the lost-server sentence, never in the driver's words.
template <typename Fn>
void onServer(Fn fn)
{
    const QString name = QStringLiteral("jxc_maintenance");
    {
        QSqlDatabase d = openMaintenance(name);
        // The step's statements under one statement's bound: each is a single statement
        // on the catalogue or on a whole database.
        watchStatement(name);
        try {
            fn(d);
        } catch (const DbError &e) {
            const bool silent = cutForSilence(name);
            const bool lost = !silent && e.cause() == DbError::Cause::Other && linkBroken(d);
            settle(name);
            d.close();
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            if (silent)
                throw DbError(serverSilentText(), DbError::Cause::Lost, e.driverText());
            if (lost) {
                markAllLost(false);
                throw DbError(serverLostText(), DbError::Cause::Lost, e.driverText());
            }
            throw;
        } catch (...) {
            settle(name);
            d.close();
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        settle(name);
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Database names on the server come from catalogue rows; quote them as identifiers.
QString quotedIdent(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace

QSqlDatabase connection(const QString &name) { return QSqlDatabase::database(name, false); }

namespace {
// A link that broke while the program sat idle (the server restarted, the network was
// down) shows only at its next use, and then as the failure of whatever was sent. Before
// the first statement after a pause, outside a transaction, the connection is asked whether
// it still answers; a question changes nothing, so when the answer does not come the
// statement goes over a new connection instead, and the action is not lost for a link
// that had broken before it began.
enum class Link { Answers, Silent, Broken };
Link stillAnswers(const QString &conn)
{
    QElapsedTimer &last = g_lastUse[conn];
    const bool idle = !last.isValid() || last.hasExpired(kIdleBeforeCheckMs);
    last.start();
    if (!idle || Transaction::active(conn))
        return Link::Answers;
    // A question: one that gets no answer in the time of a connection is taken as a link
    // gone (the watch has shut it), and the statement goes over a new one.
    const linkwatch::Watch watch(connection(conn), linkwatch::openBoundMs());
    QSqlQuery probe(connection(conn));
    if (probe.exec(QStringLiteral("select 1")))
        return Link::Answers;
    if (watch.fired())
        return Link::Silent;
    return serverGone(conn, probe.lastError()) ? Link::Broken : Link::Answers;
}
} // namespace

QString serverLostText()
{
    return serverfault::text(serverfault::Cause::LinkLost, DbSettings::current(), QString());
}

void reconnectIfLost(const QString &conn)
{
    if (!g_lost.contains(conn)) {
        // The server driver closes a connection whose server went away; one this program
        // did not close itself is lost the same way.
        const auto file = g_connectedFile.constFind(conn);
        if (file == g_connectedFile.constEnd() || !DbSettings::current().isPostgres())
            return;
        if (connection(conn).isOpen()) {
            const Link link = stillAnswers(conn);
            if (link != Link::Answers)
                markAllLost(link == Link::Silent);
            if (!g_lost.contains(conn))
                return;
        } else {
            g_lost.insert(conn, LostLink{*file, false});
        }
    }
    const LostLink lost = g_lost.value(conn);
    // The server ended the transaction with the connection; a scope still open on it
    // belongs to the work that failed and is being unwound.
    if (Transaction::active(conn))
        throw DbError(lostText(lost.silent), DbError::Cause::Lost);
    try {
        openConnection(conn, lost.file);
    } catch (const DbError &) {
        // Still out of reach: the next action tries again.
        g_lost.insert(conn, lost);
        throw;
    }
}

QString serverSilentText()
{
    const DbSettings &s = DbSettings::current();
    return QStringLiteral("无法连接数据库服务器 %1：服务器没有应答，它接受了连接，却一直没有回答刚才的操作，"
                          "本系统已断开这个连接。刚才的操作没有完成，未完成的修改已撤销。\r\n"
                          "请确认服务器（以及它和这台电脑之间的连接池或代理）工作正常、网络畅通后再继续操作，"
                          "不需要重新启动本系统。")
        .arg(serverfault::address(s));
}

QString commitUnsureText()
{
    const DbSettings &s = DbSettings::current();
    return QStringLiteral("无法连接数据库服务器 %1：保存修改时与服务器的连接中断了，无法确认刚才的操作是否已经完成。\r\n"
                          "请在服务器恢复后先查看刚才的单据或资料是否已经保存（或已经审核），确认没有保存再重做，"
                          "以免重复；不需要重新启动本系统。")
        .arg(serverfault::address(s));
}

QString serverSlowText()
{
    const DbSettings &s = DbSettings::current();
    return QStringLiteral("数据库服务器 %1 在 %2 秒内没有完成刚才的操作，操作已经停止，没有做任何修改。\r\n"
                          "请稍后再试；如果数据确实很多，请在数据库设置文件中把 statementtimeout 改大。")
        .arg(serverfault::address(s))
        .arg(s.statementTimeoutSeconds);
}

CommitOutcome commitOutcome(const QString &xid, int backendPid)
{
    if (xid.isEmpty())
        return CommitOutcome::RolledBack;
    const QString name = QStringLiteral("jxc_outcome");
    CommitOutcome outcome = CommitOutcome::Unknown;
    try {
        QSqlDatabase d = openMaintenance(name);
        {
            // Unanswered, the outcome stays unknown.
            const linkwatch::Watch watch(d, linkwatch::statementBoundMs(DbSettings::current()));
            QSqlQuery q(d);
            const auto status = [&]() -> QString {
                q.prepare(QStringLiteral("select pg_xact_status(CAST(? AS xid8))"));
                q.addBindValue(xid);
                return q.exec() && q.next() ? q.value(0).toString() : QString();
            };
            QString st = status();
            if (st == QLatin1String("in progress")) {
                // The server has not yet noticed that the session is gone: end it, so that
                // its transaction is either committed already or never will be.
                q.prepare(QStringLiteral("select pg_terminate_backend(?, 5000)"));
                q.addBindValue(backendPid);
                if (q.exec())
                    st = status();
            }
            if (st == QLatin1String("committed"))
                outcome = CommitOutcome::Committed;
            else if (st == QLatin1String("aborted"))
                outcome = CommitOutcome::RolledBack;
        }
        d.close();
    } catch (const DbError &) {
        // The server is still out of reach: the outcome cannot be told.
    }
    QSqlDatabase::removeDatabase(name);
    return outcome;
}

void throwSqlError(const QString &conn, const QSqlError &error) { failOn(conn, error); }

StatementWatch::StatementWatch(const QString &conn) : m_conn(conn) { watchStatement(conn); }

StatementWatch::~StatementWatch() { settle(m_conn); }

bool isPostgres() { return DbSettings::current().isPostgres(); }

QString getSqlValueOn(const QString &conn, const QString &sql, const Params &params)
{
    const Settled settled{conn};
    QSqlQuery q = prepared(conn, sql, params, false, true);
    const Finished finished{q};
    const QString value = firstValueText(q);
    if (writesRows(sql))
        readToEnd(conn, sql, q);
    return value;
}

QString getSqlValue(const QString &sql, const Params &params) { return getSqlValueOn(ADOConn, sql, params); }
QString getSqlValueZt(const QString &sql, const Params &params) { return getSqlValueOn(ADOConnZT, sql, params); }

int runSqlOn(const QString &conn, const QString &sql, const Params &params)
{
    const Settled settled{conn};
    QSqlQuery q = prepared(conn, sql, params, false, true);
    const Finished finished{q};
    const int changed = q.numRowsAffected();
    // Run, not read: whatever it hands back is stepped through.
    readToEnd(conn, sql, q);
    return changed;
}

int runSql(const QString &sql, const Params &params) { return runSqlOn(ADOConn, sql, params); }
int runSqlZt(const QString &sql, const Params &params) { return runSqlOn(ADOConnZT, sql, params); }

bool tryRunSql(const QString &sql, const Params &params, const QString &conn)
{
    try {
        Transaction t(conn, Transaction::SavepointOnly);
        runSqlOn(conn, sql, params);
        t.commit();
        return true;
    } catch (const DbError &) {
        return false;
    }
}

QSqlQuery openSelectOn(const QString &conn, const QString &sql, const Params &params)
{
    return prepared(conn, sql, params);
}

QSqlQuery openSelect(const QString &sql, const Params &params) { return openSelectOn(ADOConn, sql, params); }

QSqlQuery openSelectAsDoubles(const QString &sql, const Params &params) { return prepared(ADOConn, sql, params, true); }

QSet<QString> textsOf(const QString &sql, const Params &params)
{
    QSet<QString> out;
    const Settled settled{ADOConn};
    QSqlQuery q = prepared(ADOConn, sql, params, false, true);
    const Finished finished{q};
    while (q.next()) {
        const QString v = q.value(0).toString();
        if (!v.isEmpty())
            out.insert(v);
    }
    checkRows(q);
    return out;
}

RowSet readRows(const QString &sql, const Params &params, const QString &conn)
{
    const Settled settled{conn};
    QSqlQuery q = prepared(conn, sql, params, true, true);
    const Finished finished{q};
    return rowsFromQuery(q);
}

void openQuery(ListQuery *query, const QString &sql, const Params &params)
{
    query->open(sql, params);
}

void openQuery(const QString &queryName, const QString &sql, const Params &params)
{
    openQuery(TF_DataModule::instance()->query(queryName), sql, params);
}

Statement::Statement(const QString &sql, const QString &conn)
    : m_sql(sql), m_conn(conn), m_query((reconnectIfLost(conn), connection(conn)))
{
    m_query.setForwardOnly(true);
    const Settled settled{m_conn};
    watchStatement(m_conn);
    if (keepsStatements(m_conn)) {
        // Kept prepared for the next statement of this text (a re-run makes one per goods).
        QSqlError error;
        std::optional<QSqlQuery> q = g_kept[m_conn].get(connection(m_conn), KeptStatements::key('s', sql), &error, true);
        if (!q)
            failOn(m_conn, error);
        m_query = *q;
        m_kept = true;
        return;
    }
    if (!m_query.prepare(sql))
        failOn(m_conn, m_query.lastError());
}

Statement::~Statement()
{
    if (!m_kept)
        return;
    m_query.finish();
    if (const auto it = g_kept.find(m_conn); it != g_kept.end())
        it->second.giveBack(KeptStatements::key('s', m_sql));
}

int Statement::exec(const Params &params)
{
    for (int i = 0; i < params.size(); ++i)
        m_query.bindValue(i, bindable(m_conn, params[i]));
    // Until the next statement: a select's rows are read from query() afterwards.
    watchStatement(m_conn);
    if (!m_query.exec())
        failOn(m_conn, m_query.lastError());
    return m_query.numRowsAffected();
}

qint64 insertRow(const QString &table, const Fields &fields, const QString &conn)
{
    QStringList cols, marks;
    Params values;
    for (const auto &f : fields) {
        cols << f.first;
        marks << QStringLiteral("?");
        values << f.second;
    }
    const bool hasId = columnNames(table, conn).contains(QStringLiteral("id"), Qt::CaseInsensitive);
    QString sql = QStringLiteral("insert into ") + table;
    if (cols.isEmpty())
        sql += QStringLiteral(" default values");
    else
        sql += QStringLiteral(" (") + cols.join(QLatin1Char(',')) + QStringLiteral(") values (") +
               marks.join(QLatin1Char(',')) + QLatin1Char(')');
    if (hasId)
        sql += QStringLiteral(" returning id");
    const Settled settled{conn};
    QSqlQuery q = prepared(conn, sql, values, false, true);
    const Finished finished{q};
    const qint64 id = hasId && q.next() ? q.value(0).toLongLong() : 0;
    readToEnd(conn, sql, q);
    return id;
}

void dropTable(const QString &table, const QString &conn)
{
    // "if exists" already makes a missing table no error; anything else (a lock another
    // workstation holds past the bound, a lost server) must reach the caller, or the
    // create that follows fails on the table still standing.
    runSqlOn(conn, QStringLiteral("drop table if exists ") + table);
}

bool tableExists(const QString &table, const QString &conn)
{
    QSqlDatabase d = connection(conn);
    if (!d.isOpen())
        return false;
    if (isPostgres())
        return !getSqlValueOn(conn, QStringLiteral("select 1 from information_schema.tables where "
                                                   "table_schema=current_schema() and table_name=?"),
                              {table.toLower()}).isEmpty();
    return !getSqlValueOn(conn, QStringLiteral("select 1 from sqlite_master where type='table' and "
                                               "lower(name)=?"),
                          {table.toLower()}).isEmpty();
}

QStringList columnNames(const QString &table, const QString &conn)
{
    QSqlDatabase d = connection(conn);
    QStringList out;
    const QSqlRecord rec = d.record(isPostgres() ? table.toLower() : table);
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    return out;
}

void connectDb(const QString &fileName) { openConnection(ADOConn, fileName); }

void connectZtDb() { openConnection(ADOConnZT, QStringLiteral("codeinfo.dll")); }

void closeZtDb() { closeNamedConnection(ADOConnZT); }

void closeDb() { closeNamedConnection(ADOConn); }

QString currentDbFile() { return g_connectedFile.value(ADOConn); }

void connectExcel(const QString &path)
{
    closeExcel(path);
    g_excelPath = path;
    g_excelKind = QFileInfo(path).suffix().toLower() == QLatin1String("xls") ? ExcelKind::Xls
                                                                                : ExcelKind::Xlsx;
}

void closeExcel(const QString &)
{
    if (QSqlDatabase::contains(XLSConn)) {
        {
            QSqlDatabase d = QSqlDatabase::database(XLSConn, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(XLSConn);
    }
}

ExcelKind excelKind() { return g_excelKind; }
QString excelPath() { return g_excelPath; }

namespace {

const QString &notExcelText()
{
    static const QString notExcel = QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！");
    return notExcel;
}

// Runs a read of the remembered file; a reader's failure becomes the importers' DbError.
template<typename F>
auto readingExcel(F read) -> decltype(read())
{
    if (g_excelKind == ExcelKind::None)
        throw DbError(notExcelText());
    try {
        return read();
    } catch (const spreadsheet::SheetError &e) {
        // A workbook too large to import says which limit it passed, and a pipe or device
        // chosen in a file's place says so; whatever else the reader refused, the
        // importers tell the operator one thing.
        throw DbError(e.saysWhy() ? e.message() : notExcelText());
    }
}

} // namespace

QString openExcelSheet()
{
    closeExcel();
    try {
        return readingExcel([] {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), XLSConn);
            d.setDatabaseName(QStringLiteral(":memory:"));
            if (!d.open())
                throw DbError(notExcelText());
            return spreadsheet::loadFirstSheet(g_excelPath, d);
        });
    } catch (...) {
        closeExcel();
        throw;
    }
}

RowSet readExcelSheet(const QString &path)
{
    connectExcel(path);
    return readingExcel([] { return spreadsheet::readFirstSheet(g_excelPath).rows; });
}

QStringList readExcelCaptions(const QString &path)
{
    connectExcel(path);
    return readingExcel([] { return spreadsheet::readCaptions(g_excelPath); });
}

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
    privatefolder::make(apppaths::dataDir());
    if (!readWritable(apppaths::dataDir(), true))
        throw DbError(noAccess(apppaths::dataDir(), true));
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
    // counting them as another workstation's.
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
    forgetChecked(from);
    forgetChecked(to);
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

void openNamedConnection(const QString &connName, const QString &fileName)
{
    openConnection(connName, fileName);
}

void closeNamedConnection(const QString &connName)
{
    settle(connName);
    forgetStatements(connName);
    g_connectedFile.remove(connName);
    g_lost.remove(connName);
    Transaction::forget(connName);
    if (!QSqlDatabase::contains(connName))
        return;
    {
        QSqlDatabase d = QSqlDatabase::database(connName, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(connName);
}

void closeAll()
{
    for (const QString &conn : g_connectedFile.keys())
        closeNamedConnection(conn);
    closeExcel();
}

namespace {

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

void registerFlagColumns(const QStringList &names)
{
    for (const QString &n : names)
        g_flagColumns.insert(n.toLower());
}

bool isFlagColumn(const QString &name) { return g_flagColumns.contains(name.toLower()); }

QString numberText(double d) { return valuetext::numberText(d); }

void checkRows(const QSqlQuery &query)
{
    const QSqlError err = query.lastError();
    if (!err.isValid() || err.type() == QSqlError::NoError)
        return;
    QString conn;
    for (auto it = g_connectedFile.constBegin(); it != g_connectedFile.constEnd() && conn.isEmpty(); ++it)
        if (QSqlDatabase::database(it.key(), false).driver() == query.driver())
            conn = it.key();
    if (!conn.isEmpty() && serverGone(conn, err))
        failOn(conn, err);
    const DbError e = DbError::fromSql(err);
    if (e.cause() != DbError::Cause::Other)
        throw e;
    throw DbError(QStringLiteral("读取数据时出错，没有读到全部数据，本次操作没有完成！"), DbError::Cause::Other,
                  e.driverText());
}

RowSet rowsFromQuery(QSqlQuery &query)
{
    const QSqlRecord rec = query.record();
    const int n = rec.count();
    QStringList names;
    QVector<bool> numeric, flags;
    for (int i = 0; i < n; ++i) {
        const QSqlField f = rec.field(i);
        names << f.name();
        flags << isFlagColumn(f.name());
        numeric << RowSet::isNumericType(f.metaType().id());
    }
    RowSet rs;
    rs.setColumns(names, numeric, flags);
    QVariantList cells;
    cells.reserve(n);
    QVector<bool> holdsWords(n, false);
    while (query.next()) {
        cells.clear();
        for (int i = 0; i < n; ++i) {
            QVariant v = query.value(i);
            // The server hands exact decimals over as text; keep numbers as numbers. A
            // column typed by its first value (SQLite without a declared type, a
            // spreadsheet) can hold a word further down: it stays a word, never a 0. NULL
            // stays NULL (an empty cell, a price not given), as on every backend.
            if (numeric[i] && v.typeId() == QMetaType::QString && !v.isNull()) {
                bool ok = false;
                const double d = v.toString().toDouble(&ok);
                if (ok || v.toString().isEmpty())
                    v = d;
                else
                    holdsWords[i] = true;
            }
            cells.append(std::move(v));
        }
        rs.appendRow(cells);
    }
    checkRows(query);
    for (int i = 0; i < n; ++i)
        if (holdsWords[i])
            rs.setText(i);
    rs.inferNumericColumns();
    return rs;
}

} // namespace db

DbError DbError::fromSql(const QSqlError &error)
{
    QString text = error.text().trimmed();
    const QString code = error.nativeErrorCode();
    if (db::isPostgres()) {
        // The server went away under a connection of a step's own (a maintenance
        // connection, which nothing reconnects): said in the system's words.
        if (db::serverGoneCode(code))
            return DbError(db::serverLostText(), Cause::Lost, text);
        // Neither a code nor a word from the server: no answer came.
        if (text.isEmpty() && code.isEmpty())
            return DbError(QStringLiteral("数据库操作失败：数据库服务器 %1 没有答复，可能是与服务器的连接中断了。")
                               .arg(serverfault::address(DbSettings::current())),
                           Cause::Other, QString());
    }
    if (text.isEmpty())
        text = QStringLiteral("数据库操作失败");
    if (db::diskFull(error))
        return DbError(db::isSqlState(code)             ? db::serverDiskFullText()
                       : (code.toInt() & 0xff) == 13 ? durablefile::diskFullText()
                                                     : durablefile::diskFullText() + QStringLiteral("\r\n\r\n") + text,
                       Cause::DiskFull, text);
    Cause cause = Cause::Other;
    if (db::isPostgres()) {
        // SQLSTATE: 55P03 a lock not granted within lock_timeout; 40P01 deadlock;
        // 40001 serialisation failure.
        if (code == QLatin1String("55P03"))
            cause = Cause::Busy;
        else if (code == QLatin1String("40P01") || code == QLatin1String("40001"))
            cause = Cause::Conflict;
    } else {
        // SQLITE_BUSY (5) and SQLITE_LOCKED (6), also as extended codes; the busy
        // time-out has already been waited.
        const int primary = code.toInt() & 0xff;
        if (primary == 5 || primary == 6 || text.contains(QLatin1String("database is locked")) ||
            text.contains(QLatin1String("database table is locked")))
            cause = Cause::Busy;
    }
    // The server's error text is written by whoever answers at its address (anyone in the
    // path, under an sslmode that checks no certificate): it follows the program's
    // sentence, quoted, and is never the message itself. (A SQLite file beside the server's
    // books, a backup or a spreadsheet, says its own number of at most four digits; the
    // server's code has five characters.)
    const bool sqliteSays = !code.isEmpty() && !db::isSqlState(code);
    if (cause == Cause::Other && db::isPostgres() && !sqliteSays)
        return DbError(QStringLiteral("数据库操作失败：数据库服务器 %1 没有执行刚才的操作，本次操作没有完成。\r\n\r\n")
                               .arg(serverfault::address(DbSettings::current())) +
                           serverfault::quoted(text),
                       Cause::Other, text);
    if (cause == Cause::Other)
        return DbError(text);
    return DbError(busyText(), cause, text);
}
