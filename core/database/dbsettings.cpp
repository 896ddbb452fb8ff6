#include "core/database/dbsettings.h"

#include "core/database/apppaths.h"
#include "platform/data/settingsfile.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <algorithm>
#include <optional>

namespace {
std::optional<DbSettings> g_current;

// The server keeps at most 63 bytes of a database name and silently cuts the rest, so two
// names that differ only past that point would be one database. The program's own part
// of a name is at most "jxc_" + an account-set code + a suffix of a restore step
// ("jxc_100002_restore", "jxc_100002_replaced"); this leaves room for it.
constexpr int kServerNameLimit = 63;
constexpr int kOwnNameReserve = 24;

QString problemText(const QString &path, const QString &what)
{
    return QStringLiteral("数据库设置文件有误：") + QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\n") +
           what + QStringLiteral("\r\n\r\n请改正后再启动本系统。");
}

// The message is shown on screen: describe() shows a value only for a name that holds no
// secret (shownKeys()).
QString faultProblem(const QString &path, const settingsfile::Fault &fault)
{
    return problemText(path, fault.describe());
}

const QStringList &knownKeys()
{
    static const QStringList keys{QStringLiteral("backend"), QStringLiteral("host"),     QStringLiteral("port"),
                                  QStringLiteral("user"),    QStringLiteral("password"), QStringLiteral("prefix"),
                                  QStringLiteral("lockwait"), QStringLiteral("sslmode"),
                                  QStringLiteral("statementtimeout")};
    return keys;
}

// Every name but the password: a message about its line may show its value.
const QStringList &shownKeys()
{
    static const QStringList keys = [] {
        QStringList k = knownKeys();
        k.removeAll(QStringLiteral("password"));
        return k;
    }();
    return keys;
}
} // namespace

QString DbSettings::defaultPassword()
{
    // The database password the account-set files have always been opened with.
    return QStringLiteral("qz5173");
}

QStringList DbSettings::sslModes()
{
    return {QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
            QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
}

DbSettings DbSettings::load()
{
    DbSettings s;
    const QString path = apppaths::dataDir() + QStringLiteral("database.ini");
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        const settingsfile::Contents ini = settingsfile::read(path, QStringLiteral("database"), knownKeys(), shownKeys());
        if (ini.fault.isValid()) {
            s.problem = faultProblem(path, ini.fault);
            return s;
        }
        // The first wrong value is the one the message names.
        auto refuse = [&](const QString &key, const QString &rule, bool valueShown = true) {
            if (s.problem.isEmpty())
                s.problem = faultProblem(path, ini.faultAt(key, rule, valueShown));
        };
        const QString b = ini.value(QStringLiteral("backend")).toLower();
        if (b == QLatin1String("postgresql") || b == QLatin1String("postgres") || b == QLatin1String("pg"))
            s.backend = Backend::Postgres;
        else if (ini.has(QStringLiteral("backend")) && b != QLatin1String("sqlite") && b != QLatin1String("sqlite3"))
            refuse(QStringLiteral("backend"), QStringLiteral("backend 只能是 sqlite 或 postgresql"));
        s.host = ini.value(QStringLiteral("host"), s.host);
        // An IPv6 address may be written in brackets, as payment.ini writes it; the driver
        // takes it without them.
        if (s.host.startsWith(QLatin1Char('[')) && s.host.endsWith(QLatin1Char(']')) &&
            QHostAddress(s.host.mid(1, s.host.size() - 2)).protocol() == QAbstractSocket::IPv6Protocol)
            s.host = s.host.mid(1, s.host.size() - 2);
        else if (s.host.contains(QLatin1Char('[')) || s.host.contains(QLatin1Char(']')))
            refuse(QStringLiteral("host"), QStringLiteral("host 的 IPv6 地址应写成 [地址] 或不带方括号的地址"));
        // Spaces a quoted value keeps at either end: the driver would look for a host of
        // that name, and this program's own check of the server would not.
        if (!s.host.isEmpty() && (s.host.front().isSpace() || s.host.back().isSpace()))
            refuse(QStringLiteral("host"), QStringLiteral("host 的前后不能有空格"));
        // The client library would try a list of hosts in turn without saying which one
        // answered; every message, lock and restore of the program names one server.
        if (s.host.contains(QLatin1Char(',')))
            refuse(QStringLiteral("host"), QStringLiteral("host 只能写一台数据库服务器的地址，不能用逗号写几台"));
        // The host and the user are named in every connection message: a second setting
        // written on their line ("user=admin password=…") would show there.
        for (const QString &key : {QStringLiteral("host"), QStringLiteral("user")})
            if (ini.value(key).contains(QLatin1Char('=')))
                refuse(key, QStringLiteral("一行只能写一个设置，%1 的值里不能有 =").arg(key));
        if (ini.has(QStringLiteral("port")) && !ini.intIn(QStringLiteral("port"), 1, 65535, &s.port))
            refuse(QStringLiteral("port"), QStringLiteral("port 应是 1 到 65535 之间的数字"));
        s.user = ini.value(QStringLiteral("user"), s.user);
        s.password = ini.value(QStringLiteral("password"));
        s.prefix = ini.value(QStringLiteral("prefix"));
        // The prefix is named in every message about a missing database: a second setting
        // written on its line ("prefix=x password=…", "prefix=x password s3cret") would show
        // there, and so would it in the message refusing the line.
        if (std::any_of(s.prefix.begin(), s.prefix.end(), [](QChar c) { return c == QLatin1Char('=') || c.isSpace(); }))
            refuse(QStringLiteral("prefix"), QStringLiteral("一行只能写一个设置，prefix 的值里不能有 = 或空格"), false);
        if (s.isPostgres() && s.prefix.toUtf8().size() > kServerNameLimit - kOwnNameReserve)
            refuse(QStringLiteral("prefix"),
                   QStringLiteral("prefix 太长：加上帐套数据库的名称会超过数据库服务器允许的 %1 个字节，"
                                  "请不要超过 %2 个字节")
                       .arg(kServerNameLimit)
                       .arg(kServerNameLimit - kOwnNameReserve));
        if (ini.has(QStringLiteral("lockwait")) && !ini.intIn(QStringLiteral("lockwait"), 1, 600, &s.lockWaitSeconds))
            refuse(QStringLiteral("lockwait"), QStringLiteral("lockwait 应是 1 到 600 之间的秒数"));
        if (ini.has(QStringLiteral("statementtimeout")) &&
            !ini.intIn(QStringLiteral("statementtimeout"), 10, 86400, &s.statementTimeoutSeconds))
            refuse(QStringLiteral("statementtimeout"), QStringLiteral("statementtimeout 应是 10 到 86400 之间的秒数"));
        if (ini.has(QStringLiteral("sslmode"))) {
            const QString mode = ini.value(QStringLiteral("sslmode")).toLower();
            if (sslModes().contains(mode))
                s.sslMode = mode;
            else
                refuse(QStringLiteral("sslmode"), QStringLiteral("sslmode 只能是 ") +
                                                      sslModes().join(QStringLiteral("、")));
        }
    }
    if (s.password.isEmpty())
        s.password = defaultPassword();
    return s;
}

const DbSettings &DbSettings::current()
{
    if (!g_current)
        g_current = load();
    return *g_current;
}

void DbSettings::setCurrent(const DbSettings &s) { g_current = s; }
void DbSettings::reset() { g_current.reset(); }

QSqlDatabase DbSettings::addServerConnection(const QString &connName, const QString &database) const
{
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connName);
    d.setHostName(host);
    d.setPort(port);
    d.setUserName(user);
    d.setPassword(password);
    d.setDatabaseName(database);
    // A link that stops answering ends every wait on it: TCP keepalives probe the server
    // while a statement runs (a server at work answers them, however long the statement
    // takes), and data sent but not acknowledged gives up after the user timeout. Without
    // them only the kernel ends such a wait, after a quarter of an hour or more than two.
    d.setConnectOptions(QStringLiteral("connect_timeout=%1;sslmode=%2;keepalives=1;keepalives_idle=%3;"
                                       "keepalives_interval=%4;keepalives_count=%5;tcp_user_timeout=%6")
                            .arg(kConnectTimeoutSeconds)
                            .arg(sslMode)
                            .arg(kKeepaliveIdleSeconds)
                            .arg(kKeepaliveIntervalSeconds)
                            .arg(kKeepaliveCount)
                            .arg(kUserTimeoutSeconds * 1000));
    return d;
}

QString DbSettings::serverDatabaseName(const QString &fileName) const
{
    QString base = QFileInfo(fileName).completeBaseName().toLower();
    return prefix + base;
}
