/*
 * Reads the database settings from database.ini in the data folder and keeps one copy for the
 * whole program. load starts from the struct's defaults and overrides only keys present in the
 * [database] group. It records the first wrong value as a ready message in problem instead of
 * throwing. current loads once on first use; setCurrent replaces the kept copy and reset makes the
 * next current read the file again.
 */
#include "core/dbsettings.h"

#include "core/apppaths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <optional>

namespace {
std::optional<DbSettings> g_current;

// Shows the file path, the offending key=value line and the rule it breaks.
QString settingsProblem(const QString &path, const QString &line, const QString &rule)
{
    return QStringLiteral("数据库设置文件有误：") + QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\n") +
           line + QStringLiteral("（") + rule + QStringLiteral("）\r\n\r\n请改正后再启动本系统。");
}
} // namespace

QString DbSettings::defaultPassword()
{
    // The database password the account-set files have always been opened with.
    return QStringLiteral("qz5173");
}

DbSettings DbSettings::load()
{
    DbSettings s;
    const QString path = apppaths::dataDir() + QStringLiteral("database.ini");
    if (QFileInfo::exists(path)) {
        QSettings ini(path, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("database"));
        const QString given = ini.value(QStringLiteral("backend")).toString().trimmed();
        const QString b = given.toLower();
        // Backend names are trimmed and compared without case. Empty, sqlite or sqlite3 keep the
        // default backend; any other value records a problem and keeps it too.
        if (b == QLatin1String("postgresql") || b == QLatin1String("postgres") || b == QLatin1String("pg"))
            s.backend = Backend::Postgres;
        else if (!b.isEmpty() && b != QLatin1String("sqlite") && b != QLatin1String("sqlite3"))
            s.problem = settingsProblem(path, QStringLiteral("backend=") + given,
                                        QStringLiteral("backend 只能是 sqlite 或 postgresql"));
        s.host = ini.value(QStringLiteral("host"), s.host).toString();
        // Port 70000 parses but is out of range, and "abc" leaves 0; each records a problem only
        // if backend did not already.
        if (ini.contains(QStringLiteral("port"))) {
            const QString port = ini.value(QStringLiteral("port")).toString().trimmed();
            bool ok = false;
            s.port = port.toInt(&ok);
            if ((!ok || s.port < 1 || s.port > 65535) && s.problem.isEmpty())
                s.problem = settingsProblem(path, QStringLiteral("port=") + port,
                                            QStringLiteral("port 应是 1 到 65535 之间的数字"));
        }
        s.user = ini.value(QStringLiteral("user"), s.user).toString();
        s.password = ini.value(QStringLiteral("password")).toString();
        s.prefix = ini.value(QStringLiteral("prefix")).toString();
        bool ok = false;
        // A lockwait that is not a number is ignored; numbers are clamped, 0 becoming 1 and 900
        // becoming 600.
        const int wait = ini.value(QStringLiteral("lockwait")).toInt(&ok);
        if (ok)
            s.lockWaitSeconds = qBound(1, wait, 600);
    }
    // This also runs without a file, so every connection gets a password.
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

// Prefix jxc_ and file Shop.mdb give jxc_shop; only the file's base name is lowered, not the
// prefix.
QString DbSettings::serverDatabaseName(const QString &fileName) const
{
    QString base = QFileInfo(fileName).completeBaseName().toLower();
    return prefix + base;
}
