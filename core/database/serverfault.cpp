#include "core/database/serverfault.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSslSocket>
#include <QVariant>
#include <QtEndian>
#include <optional>

namespace serverfault {

namespace {

// Long enough for a busy server on a local network, short enough that the operator is
// not kept waiting twice after the driver's own wait.
constexpr int kWaitMs = 3000;
// The protocol's request codes (PostgreSQL frontend/backend protocol 3.0).
constexpr quint32 kSslRequest = 80877103;
constexpr quint32 kProtocol3 = 196608;

QByteArray int32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

bool readExactly(QAbstractSocket &sock, qint64 n, QByteArray *out)
{
    out->clear();
    while (out->size() < n) {
        if (sock.bytesAvailable() == 0 && !sock.waitForReadyRead(kWaitMs))
            return false;
        out->append(sock.read(n - out->size()));
    }
    return true;
}

// Connects a socket to the server; UnknownHost or Unreachable when that fails.
std::optional<Cause> connectTo(QAbstractSocket &sock, const DbSettings &s)
{
    sock.connectToHost(s.host, quint16(s.port));
    if (sock.waitForConnected(kWaitMs))
        return std::nullopt;
    // The resolver's "no such name", as opposed to one it could not ask about.
    return sock.error() == QAbstractSocket::HostNotFoundError ? Cause::UnknownHost : Cause::Unreachable;
}

// What the server answers a request for TLS on a connected socket: 'S' yes, 'N' no, 0 no
// answer.
char tlsAnswer(QAbstractSocket &sock)
{
    QByteArray answer;
    sock.write(int32(8) + int32(kSslRequest));
    return sock.waitForBytesWritten(kWaitMs) && readExactly(sock, 1, &answer) ? answer.at(0) : 0;
}

// What the start-up request without a password got on a connected socket (plain, or TLS
// already in place): the SQLSTATE of the server's error, "login" when it asks for a
// password, "" for anything else.
QString startupAnswer(QAbstractSocket &sock, const DbSettings &s, const QString &database)
{
    QByteArray body = int32(kProtocol3);
    body += "user";
    body += '\0';
    body += s.user.toUtf8() + '\0';
    body += "database";
    body += '\0';
    body += database.toUtf8() + '\0';
    body += '\0';
    sock.write(int32(quint32(body.size() + 4)) + body);
    if (!sock.waitForBytesWritten(kWaitMs))
        return QString();
    // With no password asked (trust), the login is accepted first and the database or the
    // role checked after: read on past the acceptance and the parameters.
    for (int messages = 0; messages < 64; ++messages) {
        QByteArray head, payload;
        if (!readExactly(sock, 5, &head))
            return QString();
        const quint32 length = qFromBigEndian<quint32>(head.constData() + 1);
        if (length < 4 || length > 64 * 1024 || !readExactly(sock, length - 4, &payload))
            return QString();
        const char type = head.at(0);
        if (type == 'R') {
            if (payload.size() >= 4 && qFromBigEndian<quint32>(payload.constData()) != 0)
                return QStringLiteral("login");
            continue;
        }
        if (type == 'E') {
            // Fields: a code byte and a NUL-ended text each, then a NUL.
            for (qsizetype i = 0; i < payload.size() && payload.at(i) != '\0';) {
                const char field = payload.at(i);
                const qsizetype end = payload.indexOf('\0', i + 1);
                if (end < 0)
                    break;
                if (field == 'C')
                    return QString::fromLatin1(payload.mid(i + 1, end - i - 1));
                i = end + 1;
            }
            return QString();
        }
        if (type != 'S' && type != 'K' && type != 'N')
            return QString();
    }
    return QString();
}

// The cause a server's error code names; nothing for a code that names none of them.
std::optional<Cause> causeOfCode(const QString &code)
{
    if (code == QLatin1String("3D000"))
        return Cause::NoDatabase;
    if (code == QLatin1String("57P03"))
        return Cause::NotAcceptingYet;
    if (code == QLatin1String("57P01") || code == QLatin1String("57P02"))
        return Cause::ShuttingDown;
    if (code.startsWith(QLatin1String("28")))
        return Cause::LoginRefused;
    if (code == QLatin1String("42501"))
        return Cause::NoConnectRight;
    if (code == QLatin1String("53300"))
        return Cause::TooManyConnections;
    return std::nullopt;
}

// The same login on the server's own "postgres" database, and there what the catalogue
// says of `database`. Nothing when that login fails too.
std::optional<Finding> lookUp(const DbSettings &s, const QString &database)
{
    const QString name = QStringLiteral("jxc_serverfault");
    std::optional<Finding> found;
    {
        QSqlDatabase d = s.addServerConnection(name, QStringLiteral("postgres"));
        if (d.open()) {
            found = Finding{};
            QSqlQuery q(d);
            q.prepare(QStringLiteral(
                "select has_database_privilege(d.oid, 'CONNECT'), d.datconnlimit,"
                " (select count(*) from pg_stat_activity a where a.datid = d.oid)"
                " from pg_database d where d.datname = ?"));
            q.addBindValue(database);
            if (q.exec()) {
                if (!q.next())
                    found = Finding{Cause::NoDatabase, true};
                else if (!q.value(0).toBool())
                    found = Finding{Cause::NoConnectRight, true};
                else if (const int limit = q.value(1).toInt(); limit >= 0 && q.value(2).toInt() >= limit)
                    found = Finding{Cause::TooManyConnections, true};
            }
            q = QSqlQuery();   // gone before its connection closes
            d.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

bool tlsRequired(const QString &mode)
{
    return mode == QLatin1String("require") || mode == QLatin1String("verify-ca") ||
           mode == QLatin1String("verify-full");
}

} // namespace

Finding diagnose(const DbSettings &s, const QString &database)
{
    // A local socket path in place of a host is the driver's own business.
    if (s.host.isEmpty() || s.host.startsWith(QLatin1Char('/')))
        return {};
    QSslSocket sock;
    if (const auto failed = connectTo(sock, s))
        return Finding{*failed, true};
    if (tlsRequired(s.sslMode)) {
        if (tlsAnswer(sock) == 'N')
            return Finding{Cause::TlsRefused, true};
        // The settings ask for an encrypted link: nothing goes over a plain one, not even
        // the user's name in a start-up request, and the login is tried only as the
        // settings have it (never over a certificate they do not trust).
        return lookUp(s, database).value_or(Finding{});
    }
    if (s.sslMode == QLatin1String("prefer")) {
        // The driver used TLS when the server offered it, and the server may treat such a
        // login apart from a plain one: ask over the same kind of link, as unchecked as
        // the driver's under this mode.
        const char answer = tlsAnswer(sock);
        if (answer == 0)
            return {};
        if (answer == 'S') {
            sock.setPeerVerifyMode(QSslSocket::VerifyNone);
            sock.startClientEncryption();
            if (!sock.waitForEncrypted(kWaitMs))
                return {};
        }
    }
    const QString answer = startupAnswer(sock, s, database);
    if (answer != QLatin1String("login")) {
        const std::optional<Cause> cause = causeOfCode(answer);
        // 57P03 is what a server says while starting up and while shutting down alike:
        // the sentence names both, and the server's words tell which.
        return cause ? Finding{*cause, *cause != Cause::NotAcceptingYet} : Finding{};
    }
    if (const std::optional<Finding> found = lookUp(s, database))
        return *found;
    // The password login fails on "postgres" too: most likely the login itself.
    return Finding{Cause::LoginRefused, false};
}
QString text(Cause cause, const DbSettings &s, const QString &database)
{
    const QString server = QStringLiteral("无法连接数据库服务器 %1:%2：").arg(s.host).arg(s.port);
    switch (cause) {
    case Cause::Unreachable:
        return server + QStringLiteral("服务器没有应答，请确认服务器已经启动、地址和端口正确、网络畅通。");
    case Cause::UnknownHost:
        return server + QStringLiteral("找不到主机 %1，这个名称查不到地址，请确认设置文件中的 host 正确、这台电脑的域名解析正常。")
                            .arg(s.host);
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
    case Cause::TlsRefused:
        return server + QStringLiteral("设置要求加密连接（sslmode=%1），但服务器不接受加密连接，"
                                       "请在服务器上启用 SSL，或改正设置文件中的 sslmode。")
                            .arg(s.sslMode);
    case Cause::LoginRefused:
        return server + QStringLiteral("服务器拒绝用户 %1 登录，请确认设置文件中的用户名和密码正确、服务器允许这台电脑登录。")
                            .arg(s.user);
    case Cause::Other:
        break;
    }
    return server + QStringLiteral("服务器拒绝了连接数据库 %1 的请求，请把下面服务器的回答交给服务器的管理员。").arg(database);
}

QString message(const Finding &finding, const DbSettings &s, const QString &database, const QString &driverText)
{
    QString m = text(finding.cause, s, database);
    if (!finding.proven)
        m += QStringLiteral("\r\n\r\n") + driverText.trimmed();
    return m;
}

} // namespace serverfault
