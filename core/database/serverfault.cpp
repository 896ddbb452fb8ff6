#include "core/database/serverfault.h"

#include "core/database/pglogin.h"
#include "platform/data/textcut.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <poll.h>
#include <pwd.h>
#include <unistd.h>

namespace serverfault {

namespace {

// The whole diagnosis, every connection, login and look-up of it, ends within this: long
// enough for a busy server on a local network, well inside the connect_timeout of the
// driver's own connections, so that the operator is not kept waiting twice. Whatever is not
// known by then is told in the driver's words.
constexpr int kDeadlineMs = 5000;

int waitMs(const QDeadlineTimer &deadline)
{
    return int(std::min<qint64>(deadline.remainingTime(), INT_MAX));
}

// Connects a socket to the server; UnknownHost or Unreachable when that fails.
std::optional<Cause> connectTo(QAbstractSocket &sock, const DbSettings &s, const QDeadlineTimer &deadline)
{
    sock.connectToHost(s.host, quint16(s.port));
    if (sock.waitForConnected(waitMs(deadline)))
        return std::nullopt;
    // The resolver's "no such name", as opposed to one it could not ask about.
    return sock.error() == QAbstractSocket::HostNotFoundError ? Cause::UnknownHost : Cause::Unreachable;
}

// The cause a server's error code names, and whether the code alone proves it; nothing for
// a code that names none of them.
std::optional<Finding> causeOfCode(const pglogin::Answer &answer)
{
    const QString &code = answer.code;
    if (code == QLatin1String("3D000"))
        return Finding{Cause::NoDatabase, true};
    // What a server says while starting up and while shutting down alike: the sentence
    // names both, and the server's words tell which.
    if (code == QLatin1String("57P03"))
        return Finding{Cause::NotAcceptingYet, false};
    if (code == QLatin1String("57P01") || code == QLatin1String("57P02"))
        return Finding{Cause::ShuttingDown, true};
    // Refused before a password was asked, the login itself is refused (pg_hba.conf, TLS
    // only); after it, a wrong password and an unknown user read alike, and only the
    // server's words tell which.
    if (code.startsWith(QLatin1String("28")))
        return Finding{Cause::LoginRefused, !answer.passwordGiven};
    if (code == QLatin1String("42501"))
        return Finding{Cause::NoConnectRight, true};
    // The database's, the user's or the whole server's limit: the catalogue tells only the
    // database's, so the others keep the server's words.
    if (code == QLatin1String("53300"))
        return Finding{Cause::ConnectionLimit, false};
    return std::nullopt;
}

// Waits until the client library's socket is ready for `events`; false once the deadline
// has passed first.
bool waitFor(PGconn *conn, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        if (deadline.hasExpired())
            return false;
        pollfd p{PQsocket(conn), events, 0};
        if (p.fd < 0)
            return true;   // the library tells what became of it
        const int ready = ::poll(&p, 1, waitMs(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// What the catalogue's row says of the database: none, no right to connect, or at its
// limit; Unknown for an answer that is none the query gives.
Finding readCatalogue(const PGresult *result)
{
    if (PQresultStatus(result) != PGRES_TUPLES_OK || PQnfields(result) != 3 || PQntuples(result) > 1)
        return Finding{};
    if (PQntuples(result) == 0)
        return Finding{Cause::NoDatabase, true};
    const QByteArray right = PQgetvalue(result, 0, 0);
    bool limitRead = false, countRead = false;
    const int limit = QByteArray(PQgetvalue(result, 0, 1)).toInt(&limitRead);
    const qlonglong count = QByteArray(PQgetvalue(result, 0, 2)).toLongLong(&countRead);
    if (!limitRead || !countRead || (right != "t" && right != "f"))
        return Finding{};
    if (right == "f")
        return Finding{Cause::NoConnectRight, true};
    if (limit >= 0 && count >= limit)
        return Finding{Cause::TooManyConnections, true};
    return Finding{};
}

// The same login on the server's own "postgres" database, and there what the catalogue
// says of `database`. The login is the driver's own: the client library it uses, with the
// same settings, so it goes over TLS, checks certificates and answers the server's requests
// for a password exactly as the driver does. But the library is driven here without
// blocking, so that the connection, the login and the query all end at the deadline (the
// driver's own opening waits on statements of its own with no bound). Nothing when the
// login fails; Unknown when the deadline ends it or the answer is none this query gives.
// (Resolving the host name still blocks, as it does in the driver.)
std::optional<Finding> lookUpNow(const DbSettings &s, const QString &database, const QDeadlineTimer &deadline)
{
    if (deadline.hasExpired())
        return Finding{};
    const QByteArray host = s.host.toUtf8(), port = QByteArray::number(s.port), user = s.user.toUtf8(),
                     password = s.password.toUtf8(), sslMode = s.sslMode.toUtf8();
    const char *const keywords[] = {"host", "port", "user", "password", "dbname", "sslmode", nullptr};
    const char *const values[] = {host.constData(), port.constData(), user.constData(), password.constData(),
                                  "postgres", sslMode.constData(), nullptr};
    const std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectStartParams(keywords, values, 0), &PQfinish);
    if (!conn)
        return Finding{};
    PGconn *c = conn.get();
    // The server's notices are for no one here.
    PQsetNoticeProcessor(c, [](void *, const char *) {}, nullptr);
    // As the library asks: the first wait is for the socket to take bytes.
    for (PostgresPollingStatusType polled = PGRES_POLLING_WRITING; polled != PGRES_POLLING_OK;
         polled = PQconnectPoll(c)) {
        if (polled == PGRES_POLLING_FAILED || PQstatus(c) == CONNECTION_BAD)
            return std::nullopt;
        if (polled != PGRES_POLLING_ACTIVE &&
            !waitFor(c, polled == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline))
            return Finding{};
    }
    // Non-blocking from here, the closing too: its goodbye is never waited for.
    if (PQsetnonblocking(c, 1) != 0)
        return Finding{};
    // The name goes as a bound value of the statement.
    const QByteArray name = database.toUtf8();
    const char *const parameters[] = {name.constData()};
    if (!PQsendQueryParams(c,
                           "select has_database_privilege(d.oid, 'CONNECT'), d.datconnlimit,"
                           " (select count(*) from pg_stat_activity a where a.datid = d.oid)"
                           " from pg_database d where d.datname = $1",
                           1, nullptr, parameters, nullptr, nullptr, 0))
        return Finding{};
    for (int unsent; (unsent = PQflush(c)) != 0;)
        if (unsent < 0 || !waitFor(c, POLLIN | POLLOUT, deadline) || !PQconsumeInput(c))
            return Finding{};
    // One result, and then the server ready for the next statement: anything else is no
    // answer of this query's.
    std::optional<Finding> found;
    int results = 0;
    for (;;) {
        while (PQisBusy(c))
            if (!waitFor(c, POLLIN, deadline) || !PQconsumeInput(c))
                return Finding{};
        const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQgetResult(c), &PQclear);
        if (!result)
            break;
        if (++results == 1)
            found = readCatalogue(result.get());
    }
    return results == 1 ? *found : Finding{};
}

// lookUpNow in a process of its own, waited for until the deadline and then ended. The
// library computes a SCRAM key inside one call, however many iterations the server asks
// for (it caps none): ten million take some twenty seconds, past any deadline, and no
// deadline of the library's own stops that call. The child only writes the finding back
// and leaves without running anything of this program's at its exit.
std::optional<Finding> lookUp(const DbSettings &s, const QString &database, const QDeadlineTimer &deadline)
{
    int link[2];
    if (deadline.hasExpired() || ::pipe2(link, O_CLOEXEC) != 0)
        return Finding{};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(link[0]);
        const std::optional<Finding> found = lookUpNow(s, database, deadline);
        const char answer[3] = {char(found ? 1 : 0), char(found ? int(found->cause) : 0),
                                char(found && found->proven ? 1 : 0)};
        [[maybe_unused]] const ssize_t written = ::write(link[1], answer, sizeof answer);
        ::_exit(0);
    }
    ::close(link[1]);
    std::optional<Finding> found = Finding{};
    if (child > 0) {
        char answer[3];
        qsizetype got = 0;
        while (got < qsizetype(sizeof answer)) {
            pollfd p{link[0], POLLIN, 0};
            const int ready = ::poll(&p, 1, waitMs(deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            const ssize_t r = ready > 0 ? ::read(link[0], answer + got, sizeof answer - size_t(got)) : 0;
            if (r <= 0)
                break;
            got += r;
        }
        if (got == qsizetype(sizeof answer))
            found = answer[0] ? std::optional<Finding>(Finding{Cause(answer[1]), answer[2] != 0}) : std::nullopt;
        ::kill(child, SIGKILL);
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(link[0]);
    return found;
}

bool tlsRequired(const QString &mode)
{
    return mode == QLatin1String("require") || mode == QLatin1String("verify-ca") ||
           mode == QLatin1String("verify-full");
}

// Where the driver looks for the certificates it trusts under verify-ca and verify-full:
// PGSSLROOTCERT, or root.crt in the account's home folder as the password database names
// it (not $HOME).
QString rootCertificate()
{
    if (const QString set = qEnvironmentVariable("PGSSLROOTCERT"); !set.isEmpty())
        return set;
    const passwd *account = ::getpwuid(::geteuid());
    const QString home = account && account->pw_dir ? QFile::decodeName(account->pw_dir) : QDir::homePath();
    return home + QStringLiteral("/.postgresql/root.crt");
}

// The driver's own socket file for a server on this computer: `host` names its folder,
// and an empty host the folder the client library was built with.
QString localSocket(const DbSettings &s)
{
    const QString folder = s.host.isEmpty() ? QStringLiteral("/var/run/postgresql") : s.host;
    return folder + QStringLiteral("/.s.PGSQL.%1").arg(s.port);
}

// A file of the client library's own in the account's .postgresql folder.
QString clientFile(const QString &name)
{
    return QFileInfo(rootCertificate()).path() + QLatin1Char('/') + name;
}

enum class Tls { Encrypted, Failed, NotAsked };

// TLS on a socket whose server said yes to it, checked as the driver checks it: against
// the trusted certificates under verify-ca and verify-full (which also checks the host
// name), and under require when they are there; unchecked otherwise, as the driver's. Not
// asked when the driver would use files this check does not (a revocation list, a client
// certificate the server may require): then it could differ from the driver's.
Tls encrypt(QSslSocket &sock, const DbSettings &s, const QDeadlineTimer &deadline)
{
    if (QFileInfo::exists(clientFile(QStringLiteral("root.crl"))) ||
        QFileInfo::exists(clientFile(QStringLiteral("postgresql.crt"))))
        return Tls::NotAsked;
    const QString roots = rootCertificate();
    const bool checked = s.sslMode.startsWith(QLatin1String("verify-")) ||
                         (s.sslMode == QLatin1String("require") && QFileInfo(roots).isFile());
    if (checked) {
        QSslConfiguration config = sock.sslConfiguration();
        config.setCaCertificates(QSslCertificate::fromPath(roots));
        sock.setSslConfiguration(config);
        sock.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (s.sslMode != QLatin1String("verify-full"))
            QObject::connect(&sock, &QSslSocket::sslErrors, &sock, [&sock](const QList<QSslError> &errors) {
                if (std::all_of(errors.begin(), errors.end(),
                                [](const QSslError &e) { return e.error() == QSslError::HostNameMismatch; }))
                    sock.ignoreSslErrors();
            });
    } else {
        sock.setPeerVerifyMode(QSslSocket::VerifyNone);
    }
    sock.startClientEncryption();
    return sock.waitForEncrypted(waitMs(deadline)) ? Tls::Encrypted : Tls::Failed;
}

// Over a new connection, the login over TLS as the driver makes it under allow once its
// plain login is refused; nothing when the server declines TLS or this check would not ask
// as the driver does, and a broken answer when TLS cannot be had (the driver's last words
// are about that).
std::optional<pglogin::Answer> askOverTls(const DbSettings &s, const QString &database, const QDeadlineTimer &deadline)
{
    pglogin::Answer broken;
    broken.broken = true;
    QSslSocket sock;
    if (connectTo(sock, s, deadline))
        return broken;
    switch (pglogin::tlsAnswer(sock, deadline)) {
    case pglogin::TlsAnswer::No:
        return std::nullopt;
    case pglogin::TlsAnswer::Unknown:
        return broken;
    case pglogin::TlsAnswer::Yes:
        break;
    }
    switch (encrypt(sock, s, deadline)) {
    case Tls::NotAsked:
        return std::nullopt;
    case Tls::Failed:
        return broken;
    case Tls::Encrypted:
        break;
    }
    return pglogin::login(sock, s.user, s.password, database, deadline);
}

// What the same login on "postgres" shows, when the login as the driver made it could not
// be repeated here: the catalogue's proof, or the login taken to be the cause; nothing known
// when no time is left to ask.
Finding lookUpOrLogin(const DbSettings &s, const QString &database, const QDeadlineTimer &deadline)
{
    if (const std::optional<Finding> found = lookUp(s, database, deadline))
        return *found;
    // The password login fails on "postgres" too: most likely the login itself.
    return Finding{Cause::LoginRefused, false};
}

} // namespace

Finding diagnose(const DbSettings &s, const QString &database)
{
    // A server on this computer through its socket file: the driver's own business, once
    // the file is there.
    if (s.host.isEmpty() || s.host.startsWith(QLatin1Char('/')))
        return QFileInfo::exists(localSocket(s)) ? Finding{} : Finding{Cause::NoLocalServer, true};
    const QDeadlineTimer deadline(kDeadlineMs);
    QSslSocket sock;
    if (const auto failed = connectTo(sock, s, deadline))
        return Finding{*failed, true};
    // The login is made again as the driver made it, with the password and over the same
    // kind of link, so that the server's own code says what it refused.
    if (tlsRequired(s.sslMode) || s.sslMode == QLatin1String("prefer")) {
        const pglogin::TlsAnswer offered = pglogin::tlsAnswer(sock, deadline);
        if (offered == pglogin::TlsAnswer::Unknown)
            return {};
        if (offered == pglogin::TlsAnswer::No) {
            if (tlsRequired(s.sslMode))
                return Finding{Cause::TlsRefused, true};
        } else {
            // The driver refuses to go on without the certificates to check the server's by.
            if (s.sslMode.startsWith(QLatin1String("verify-")) && !QFileInfo(rootCertificate()).isFile())
                return Finding{Cause::NoRootCertificate, true};
            switch (encrypt(sock, s, deadline)) {
            case Tls::Encrypted:
                break;
            case Tls::Failed:   // the certificate or the handshake: the driver's words tell
                return {};
            case Tls::NotAsked:
                // Nothing goes over a plain link when the settings ask for TLS, and no
                // certificate is taken that the driver would not take.
                return tlsRequired(s.sslMode) ? lookUp(s, database, deadline).value_or(Finding{})
                                              : lookUpOrLogin(s, database, deadline);
            }
        }
    }
    std::optional<pglogin::Answer> answer = pglogin::login(sock, s.user, s.password, database, deadline);
    // Under allow the driver asks over TLS once the plain login is refused, and that last
    // answer is the one it gives: so is it here.
    if (s.sslMode == QLatin1String("allow") && !answer->broken && !answer->code.isEmpty())
        if (const std::optional<pglogin::Answer> overTls = askOverTls(s, database, deadline);
            overTls && !overTls->cannotAnswer)
            answer = overTls;
    // A password exchange the program does not compute: what the driver's login may have
    // spent its time on.
    if (answer->tooManyIterations)
        return Finding{Cause::SlowLogin, true};
    // Cut short or not to be believed: the driver's words tell.
    if (answer->broken)
        return {};
    if (answer->cannotAnswer)
        return tlsRequired(s.sslMode) ? lookUp(s, database, deadline).value_or(Finding{})
                                      : lookUpOrLogin(s, database, deadline);
    if (answer->loggedIn)
        return Finding{Cause::LinkLost, false};
    const std::optional<Finding> said = causeOfCode(*answer);
    if (!said)
        return answer->code.isEmpty() ? Finding{} : Finding{Cause::Other, false};
    // Of the three connection limits the catalogue can prove the database's.
    if (said->cause == Cause::ConnectionLimit)
        if (const std::optional<Finding> found = lookUp(s, database, deadline);
            found && found->cause == Cause::TooManyConnections)
            return *found;
    return *said;
}

QString address(const DbSettings &s)
{
    // An IPv6 address is written in brackets before its port.
    const QString host = s.host.isEmpty()                  ? QStringLiteral("（本机）")
                         : s.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + s.host + QLatin1Char(']')
                                                             : s.host;
    return host + QLatin1Char(':') + QString::number(s.port);
}

QString text(Cause cause, const DbSettings &s, const QString &database)
{
    const QString server = QStringLiteral("无法连接数据库服务器 %1：").arg(address(s));
    switch (cause) {
    case Cause::Unreachable:
        return server + QStringLiteral("服务器没有应答，请确认服务器已经启动、地址和端口正确、网络畅通。");
    case Cause::UnknownHost:
        return server + QStringLiteral("找不到主机 %1，这个名称查不到地址，请确认设置文件中的 host 正确、这台电脑的域名解析正常。")
                            .arg(s.host);
    case Cause::NoLocalServer:
        return server + (s.host.isEmpty()
                             ? QStringLiteral("设置文件中的 host 是空的，本系统就连接这台电脑上的数据库服务器，"
                                              "但这台电脑上没有这样的服务器（没有 %1），请在 host 中写数据库服务器的地址。")
                             : QStringLiteral("设置文件中的 host 是文件夹，但其中没有数据库服务器的连接文件 %1，"
                                              "请确认 host 和 port 正确、这台电脑上的服务器已经启动。"))
                            .arg(localSocket(s));
    case Cause::NotAcceptingYet:
        return server + QStringLiteral("服务器正在启动或关闭，现在不接受登录，请稍等片刻再试。");
    case Cause::ShuttingDown:
        return server + QStringLiteral("服务器正在关闭，请等服务器重新启动后再试。");
    case Cause::NoDatabase:
        return server + QStringLiteral("服务器上没有数据库 %1，请确认这个帐套已经建立、设置文件中的 prefix 正确。")
                            .arg(database);
    case Cause::NoConnectRight:
        return server + QStringLiteral("用户 %1 没有连接数据库 %2 的权限，请服务器的管理员授予这个权限。")
                            .arg(s.user, database);
    case Cause::TooManyConnections:
        return server + QStringLiteral("数据库 %1 的连接数已经达到服务器允许的上限，请稍后再试，"
                                       "或请服务器的管理员提高连接数的上限。")
                            .arg(database);
    case Cause::ConnectionLimit:
        return server + QStringLiteral("连接数已经达到上限（数据库、用户或整个服务器的上限之一，见下面服务器的回答），"
                                       "请稍后再试，或请服务器的管理员提高这个上限。");
    case Cause::TlsRefused:
        return server + QStringLiteral("设置要求加密连接（sslmode=%1），但服务器不接受加密连接，"
                                       "请在服务器上启用 SSL，或改正设置文件中的 sslmode。")
                            .arg(s.sslMode);
    case Cause::NoRootCertificate:
        return server + QStringLiteral("设置要求验证服务器的证书（sslmode=%1），但这台电脑上没有受信任的证书文件 %2，"
                                       "所以没有登录。请把服务器的根证书放到这个位置，或改正设置文件中的 sslmode。")
                            .arg(s.sslMode, rootCertificate());
    case Cause::LoginRefused:
        return server + QStringLiteral("服务器拒绝用户 %1 登录，请确认设置文件中的用户名和密码正确、服务器允许这台电脑登录。")
                            .arg(s.user);
    case Cause::SlowLogin:
        return server + QStringLiteral("服务器要求的密码验证计算量太大（SCRAM 迭代次数超过 %1 次，PostgreSQL 默认是 4096 次），"
                                       "登录没能在规定的时间内完成。请服务器的管理员把 scram_iterations 改回 4096，"
                                       "再重新设置用户 %2 的密码。")
                            .arg(pglogin::kMaxScramIterations)
                            .arg(s.user);
    case Cause::LinkLost:
        return server + QStringLiteral("与服务器的连接中断了，刚才的操作没有完成，未完成的修改已撤销。\r\n"
                                       "请确认服务器已经启动、网络畅通后再继续操作，不需要重新启动本系统。");
    case Cause::Other:
        return server + QStringLiteral("服务器拒绝了连接数据库 %1 的请求，请把下面服务器的回答交给服务器的管理员。")
                            .arg(database);
    case Cause::Unknown:
        break;
    }
    return server + QStringLiteral("没能连接数据库 %1，原因见下面数据库驱动程序的回答，请把它交给服务器的管理员。").arg(database);
}

QString message(const Finding &finding, const DbSettings &s, const QString &database, const QString &driverText)
{
    QString m = text(finding.cause, s, database);
    if (!finding.proven)
        m += QStringLiteral("\r\n\r\n") + quoted(driverText);
    return m;
}

QString quoted(const QString &words)
{
    // Enough for any error of the server's with its detail; a longer text is no error of a
    // server's, and would push the program's sentence out of the box.
    constexpr int kMaxChars = 400;
    QString plain;
    plain.reserve(words.size());
    for (const QChar c : words) {
        const QChar::Category kind = c.category();
        plain += kind == QChar::Other_Control || kind == QChar::Other_Format || kind == QChar::Separator_Line ||
                         kind == QChar::Separator_Paragraph
                     ? QLatin1Char(' ')
                     : c;
    }
    return QStringLiteral("回答原文：“%1”").arg(textcut::abbreviated(plain.simplified(), kMaxChars));
}

} // namespace serverfault
