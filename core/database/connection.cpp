// The connections to the books and the catalogue, and how their failures are told: what a
// connection is opened with, when a lost or silent server marks it to be connected again,
// and the sentences the operator then reads.

#include "core/database/db.h"

#include "core/database/apppaths.h"
#include "core/database/dbinternal.h"
#include "core/database/dbsettings.h"
#include "core/database/linkwatch.h"
#include "core/database/serverfault.h"
#include "core/database/sqlitehandle.h"
#include "core/database/sqlitevfs.h"
#include "core/database/transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <map>

namespace db {

using namespace internal;

namespace {

// Under every SQLite connection, from before the first one.
[[maybe_unused]] const bool g_fileSystem = sqlitevfs::install();

// A connection to connect again: its file, and whether what ended it was the server's
// silence (the program shut the link) rather than a link that broke. Every later statement
// that finds the mark tells the first cause.
struct LostLink {
    QString file;
    bool silent = false;
};
QHash<QString, LostLink> g_lost;   // connection name -> what to connect again

QString lostText(bool silent) { return silent ? serverSilentText() : serverLostText(); }

// The bound on the wait for the statement last sent on each server connection
// (linkwatch.h). It stays while the rows of a select are read, since the driver fetches
// them as they are asked for, until the next statement on that connection or its close;
// only the time the program waits on the link counts, so a connection left idle with its
// watch set is never cut.
std::map<QString, linkwatch::Watch> g_watch;

} // namespace

namespace internal {

QHash<QString, QString> g_connectedFile;   // connection name -> database file name

void watchStatement(const QString &conn)
{
    const DbSettings &s = DbSettings::current();
    if (s.isPostgres())
        g_watch[conn] = linkwatch::Watch(QSqlDatabase::database(conn, false), linkwatch::statementBoundMs(s));
}

// The statement has all its answer.
void settle(const QString &conn) { g_watch.erase(conn); }

// The server did not answer the connection's statement within its bound, and the program
// shut the link.
bool cutForSilence(const QString &conn)
{
    const auto it = g_watch.find(conn);
    return it != g_watch.end() && it->second.fired();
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

// Every connection goes to the same server: none of them outlived it. A connection marked
// already keeps the cause it was marked with first.
void markAllLost(bool silent)
{
    for (auto it = g_connectedFile.constBegin(); it != g_connectedFile.constEnd(); ++it)
        if (!g_lost.contains(it.key()))
            g_lost.insert(it.key(), LostLink{it.value(), silent});
}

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

QString sqlitePath(const QString &fileName) { return apppaths::dataDir() + fileName; }

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

void requireUsableSettings(const DbSettings &s)
{
    if (!s.problem.isEmpty())
        throw DbError(s.problem);
}

} // namespace internal

namespace {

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

} // namespace

namespace internal {

// Closes a connection and forgets its kept statements, in that order: the server drops
// them with the session, and once the driver is gone none of them is dropped on its own (a
// DEALLOCATE each, a round trip on a working link and a wait without end on a dead one).
// Nothing is sent but the client library's goodbye, and nothing is waited for.
void dropConnection(const QString &connName)
{
    if (QSqlDatabase::contains(connName)) {
        {
            QSqlDatabase d = QSqlDatabase::database(connName, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(connName);
    }
    forgetStatements(connName);
}

void openConnection(const QString &connName, const QString &fileName)
{
    const DbSettings &s = DbSettings::current();
    requireUsableSettings(s);
    settle(connName);
    dropConnection(connName);
    g_connectedFile.remove(connName);
    Transaction::forget(connName);
    g_lost.remove(connName);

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
        // SQLite's own page cache holds 2 MB: a list over a table any larger (a few years
        // of document headers) reads every page from the file again at each search, as a
        // scan pushes out the pages it read first. Up to 64 MB, taken only as pages are read.
        ok = ok && q.exec(QStringLiteral("PRAGMA cache_size=-65536"));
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

} // namespace internal

QSqlDatabase connection(const QString &name) { return QSqlDatabase::database(name, false); }

namespace {

// A connection idle for this long is asked whether it still answers before the next
// statement outside a transaction goes over it (see reconnectIfLost).
constexpr qint64 kIdleBeforeCheckMs = 1000;
qint64 g_idleBeforeCheckMs = kIdleBeforeCheckMs;
QHash<QString, QElapsedTimer> g_lastUse;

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
    const bool idle = !last.isValid() || last.hasExpired(g_idleBeforeCheckMs);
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

void setIdleBeforeCheckForTest(int ms) { g_idleBeforeCheckMs = ms > 0 ? ms : kIdleBeforeCheckMs; }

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

void connectDb(const QString &fileName) { openConnection(ADOConn, fileName); }

void connectZtDb() { openConnection(ADOConnZT, QStringLiteral("codeinfo.dll")); }

void closeZtDb() { closeNamedConnection(ADOConnZT); }

void closeDb() { closeNamedConnection(ADOConn); }

QString currentDbFile() { return g_connectedFile.value(ADOConn); }

void openNamedConnection(const QString &connName, const QString &fileName)
{
    openConnection(connName, fileName);
}

void closeNamedConnection(const QString &connName)
{
    settle(connName);
    g_connectedFile.remove(connName);
    g_lost.remove(connName);
    Transaction::forget(connName);
    dropConnection(connName);
}

void closeAll()
{
    for (const QString &conn : g_connectedFile.keys())
        closeNamedConnection(conn);
    closeExcel();
}

sqlite3 *sqliteHandle(const QString &connName)
{
    const QSqlDatabase d = QSqlDatabase::database(connName, false);
    if (!d.isOpen() || !d.driver())
        return nullptr;
    const QVariant handle = d.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace db
