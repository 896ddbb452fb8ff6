#include "core/dbsettings.h"

#include "core/apppaths.h"

#include <QFileInfo>
#include <QSettings>
#include <optional>

namespace {
std::optional<DbSettings> g_current;
}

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
        const QString b = ini.value(QStringLiteral("backend")).toString().trimmed().toLower();
        if (b == QLatin1String("postgresql") || b == QLatin1String("postgres") || b == QLatin1String("pg"))
            s.backend = Backend::Postgres;
        s.host = ini.value(QStringLiteral("host"), s.host).toString();
        s.port = ini.value(QStringLiteral("port"), s.port).toInt();
        s.user = ini.value(QStringLiteral("user"), s.user).toString();
        s.password = ini.value(QStringLiteral("password")).toString();
        s.prefix = ini.value(QStringLiteral("prefix")).toString();
        bool ok = false;
        const int wait = ini.value(QStringLiteral("lockwait")).toInt(&ok);
        if (ok)
            s.lockWaitSeconds = qBound(1, wait, 600);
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

QString DbSettings::serverDatabaseName(const QString &fileName) const
{
    QString base = QFileInfo(fileName).completeBaseName().toLower();
    return prefix + base;
}
