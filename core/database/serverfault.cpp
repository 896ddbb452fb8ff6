#include "core/database/serverfault.h"

#include <QSqlDatabase>
#include <QTcpSocket>
#include <QtEndian>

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

bool readExactly(QTcpSocket &sock, qint64 n, QByteArray *out)
{
    out->clear();
    while (out->size() < n) {
        if (sock.bytesAvailable() == 0 && !sock.waitForReadyRead(kWaitMs))
            return false;
        out->append(sock.read(n - out->size()));
    }
    return true;
}

bool connectTo(QTcpSocket &sock, const DbSettings &s)
{
    sock.connectToHost(s.host, quint16(s.port));
    return sock.waitForConnected(kWaitMs);
}

// What the server answers a request for TLS: 'S' yes, 'N' no, 0 no answer.
char tlsAnswer(const DbSettings &s)
{
    QTcpSocket sock;
    QByteArray answer;
    if (!connectTo(sock, s))
        return 0;
    sock.write(int32(8) + int32(kSslRequest));
    return sock.waitForBytesWritten(kWaitMs) && readExactly(sock, 1, &answer) ? answer.at(0) : 0;
}

// The server's reply to a start-up request without TLS and without a password: the
// SQLSTATE of its error, "login" when it asks for a password, "" for anything else.
QString startupAnswer(const DbSettings &s, const QString &database)
{
    QTcpSocket sock;
    if (!connectTo(sock, s))
        return QString();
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

// Whether the same login goes through on the server's own "postgres" database.
bool loginWorks(const DbSettings &s)
{
    const QString name = QStringLiteral("jxc_serverfault");
    bool ok = false;
    {
        QSqlDatabase d = s.addServerConnection(name, QStringLiteral("postgres"));
        ok = d.open();
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool tlsRequired(const QString &mode)
{
    return mode == QLatin1String("require") || mode == QLatin1String("verify-ca") ||
           mode == QLatin1String("verify-full");
}

} // namespace

Cause diagnose(const DbSettings &s, const QString &database)
{
    // A local socket path in place of a host is the driver's own business.
    if (s.host.isEmpty() || s.host.startsWith(QLatin1Char('/')))
        return Cause::Other;
    {
        QTcpSocket sock;
        if (!connectTo(sock, s))
            return Cause::Unreachable;
    }
    if (tlsRequired(s.sslMode)) {
        if (tlsAnswer(s) == 'N')
            return Cause::TlsRefused;
        // The settings ask for an encrypted link: nothing goes over a plain one, not even
        // the user's name in a start-up request, and the login is tried only as the
        // settings have it (never downgraded to a certificate they do not trust). The
        // causes the plain start-up request would tell apart stay the driver's text then.
        if (loginWorks(s))
            return database == QLatin1String("postgres") ? Cause::Other : Cause::NoDatabase;
        return Cause::Other;
    }
    const QString answer = startupAnswer(s, database);
    if (answer == QLatin1String("57P03"))
        return Cause::Starting;
    if (answer == QLatin1String("3D000"))
        return Cause::NoDatabase;
    if (answer.startsWith(QLatin1String("28")))
        return Cause::LoginRefused;
    if (answer != QLatin1String("login"))
        return Cause::Other;
    if (loginWorks(s))
        return database == QLatin1String("postgres") ? Cause::Other : Cause::NoDatabase;
    return Cause::LoginRefused;
}

QString text(Cause cause, const DbSettings &s, const QString &database)
{
    const QString server = QStringLiteral("无法连接数据库服务器 %1:%2：").arg(s.host).arg(s.port);
    switch (cause) {
    case Cause::Unreachable:
        return server + QStringLiteral("服务器没有应答，请确认服务器已经启动、地址和端口正确、网络畅通。");
    case Cause::Starting:
        return server + QStringLiteral("服务器正在启动，还不能登录，请稍等片刻再试。");
    case Cause::NoDatabase:
        return server + QStringLiteral("服务器上没有数据库 %1，请确认这个帐套已经建立、设置文件中的 prefix 正确。")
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

} // namespace serverfault
