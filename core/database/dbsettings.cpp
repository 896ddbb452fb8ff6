#include "core/database/dbsettings.h"

#include "core/database/apppaths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStringDecoder>
#include <optional>

namespace {
std::optional<DbSettings> g_current;

// The server keeps at most 63 bytes of a database name and silently cuts the rest, so two
// names that differ only past that point would be one database. The program's own part
// of a name is at most "jxc_" + an account-set code + a suffix of a restore step
// ("jxc_100002_restore", "jxc_100002_replaced"); this leaves room for it.
constexpr int kServerNameLimit = 63;
constexpr int kOwnNameReserve = 24;
// A settings file is a few lines; anything far larger is not one.
constexpr qint64 kMaxSettingsBytes = 64 * 1024;

QString problemText(const QString &path, const QString &what)
{
    return QStringLiteral("数据库设置文件有误：") + QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\n") +
           what + QStringLiteral("\r\n\r\n请改正后再启动本系统。");
}

QString lineProblem(const QString &path, int lineNo, const QString &line, const QString &rule)
{
    const QString where = lineNo > 0 ? QStringLiteral("第%1行：").arg(lineNo) : QString();
    return problemText(path, where + line + QStringLiteral("（") + rule + QStringLiteral("）"));
}

// What a first pass over the file learns: where each key of [database] stands, or why
// the file is no settings file at all. QSettings reads any bytes without complaint (a
// UTF-16 file, a binary, a folder all come back as "no values"), which would quietly
// mean local books; so the text is checked line by line before it is read for values.
struct IniScan {
    QString problem;
    QHash<QString, int> lineOf;     // key of [database] -> line number
    QHash<QString, QString> textOf; // key of [database] -> the line as written
};

IniScan scanIni(const QString &path)
{
    IniScan scan;
    const QFileInfo info(path);
    if (!info.isFile()) {
        scan.problem = problemText(path, QStringLiteral("这不是一个文件（设置文件应是文本文件）"));
        return scan;
    }
    if (info.size() > kMaxSettingsBytes) {
        scan.problem = problemText(path, QStringLiteral("文件太大，不是设置文件"));
        return scan;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        scan.problem = problemText(path, QStringLiteral("无法读取这个文件，请检查它的读取权限"));
        return scan;
    }
    QByteArray bytes = f.read(kMaxSettingsBytes + 1);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QList<QByteArray> lines = bytes.split('\n');
    QString section;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QByteArray raw = lines[i];
        if (raw.endsWith('\r'))
            raw.chop(1);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = utf8.decode(raw);
        if (utf8.hasError() || raw.contains('\0')) {
            scan.problem = lineProblem(path, lineNo, QString(),
                                       QStringLiteral("不是 UTF-8 编码的文本，请用文本编辑器存为 UTF-8"));
            return scan;
        }
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        if (t.startsWith(QLatin1Char('['))) {
            if (!t.endsWith(QLatin1Char(']')) || t.size() < 3) {
                scan.problem = lineProblem(path, lineNo, t, QStringLiteral("节名应写成 [database]"));
                return scan;
            }
            section = t.mid(1, t.size() - 2).trimmed();
            continue;
        }
        const int eq = t.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            scan.problem = lineProblem(path, lineNo, t, QStringLiteral("应写成 名称=值"));
            return scan;
        }
        if (section == QLatin1String("database")) {
            const QString key = t.left(eq).trimmed();
            scan.lineOf.insert(key, lineNo);
            scan.textOf.insert(key, t);
        }
    }
    return scan;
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
        const IniScan scan = scanIni(path);
        if (!scan.problem.isEmpty()) {
            s.problem = scan.problem;
            return s;
        }
        QSettings ini(path, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError) {
            s.problem = problemText(path, QStringLiteral("无法读取这个文件"));
            return s;
        }
        // The first wrong value is the one the message names.
        auto refuse = [&](const QString &key, const QString &rule) {
            if (s.problem.isEmpty())
                s.problem = lineProblem(path, scan.lineOf.value(key), scan.textOf.value(key), rule);
        };
        ini.beginGroup(QStringLiteral("database"));
        const QString given = ini.value(QStringLiteral("backend")).toString().trimmed();
        const QString b = given.toLower();
        if (b == QLatin1String("postgresql") || b == QLatin1String("postgres") || b == QLatin1String("pg"))
            s.backend = Backend::Postgres;
        else if (!b.isEmpty() && b != QLatin1String("sqlite") && b != QLatin1String("sqlite3"))
            refuse(QStringLiteral("backend"), QStringLiteral("backend 只能是 sqlite 或 postgresql"));
        s.host = ini.value(QStringLiteral("host"), s.host).toString();
        if (ini.contains(QStringLiteral("port"))) {
            const QString port = ini.value(QStringLiteral("port")).toString().trimmed();
            bool ok = false;
            s.port = port.toInt(&ok);
            if (!ok || s.port < 1 || s.port > 65535)
                refuse(QStringLiteral("port"), QStringLiteral("port 应是 1 到 65535 之间的数字"));
        }
        s.user = ini.value(QStringLiteral("user"), s.user).toString();
        s.password = ini.value(QStringLiteral("password")).toString();
        s.prefix = ini.value(QStringLiteral("prefix")).toString();
        if (s.isPostgres() && s.prefix.toUtf8().size() > kServerNameLimit - kOwnNameReserve)
            refuse(QStringLiteral("prefix"),
                   QStringLiteral("prefix 太长：加上帐套数据库的名称会超过数据库服务器允许的 %1 个字节，"
                                  "请不要超过 %2 个字节")
                       .arg(kServerNameLimit)
                       .arg(kServerNameLimit - kOwnNameReserve));
        if (ini.contains(QStringLiteral("lockwait"))) {
            bool ok = false;
            const int wait = ini.value(QStringLiteral("lockwait")).toString().trimmed().toInt(&ok);
            if (ok && wait >= 1 && wait <= 600)
                s.lockWaitSeconds = wait;
            else
                refuse(QStringLiteral("lockwait"), QStringLiteral("lockwait 应是 1 到 600 之间的秒数"));
        }
        if (ini.contains(QStringLiteral("sslmode"))) {
            const QString mode = ini.value(QStringLiteral("sslmode")).toString().trimmed().toLower();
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

QString DbSettings::serverDatabaseName(const QString &fileName) const
{
    QString base = QFileInfo(fileName).completeBaseName().toLower();
    return prefix + base;
}
