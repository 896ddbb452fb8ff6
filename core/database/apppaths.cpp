/*
 * Works out the program folder on first use, from the executable's folder unless setProgramDir set
 * it first. The folder always ends in one slash, and each named folder is that path plus its own
 * name.
 */
#include "core/database/apppaths.h"

#include <QCoreApplication>
#include <QDir>

namespace apppaths {

namespace {
QString g_programDir;

QString withSlash(QString dir)
{
    // cleanPath drops any trailing slash, so exactly one is added: "/opt/x/" becomes "/opt/x" and
    // then "/opt/x/".
    dir = QDir::cleanPath(dir);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
} // namespace

QString programDir()
{
    // Empty means not yet set, so a setProgramDir before the first call takes precedence.
    if (g_programDir.isEmpty())
        g_programDir = withSlash(QCoreApplication::applicationDirPath());
    return g_programDir;
}

void setProgramDir(const QString &dir) { g_programDir = withSlash(dir); }

QString dataDir() { return programDir() + QStringLiteral("data/"); }
QString reportDir() { return programDir() + QStringLiteral("report/"); }
QString tmpDir() { return programDir() + QStringLiteral("tmp/"); }
QString skinDir() { return programDir() + QStringLiteral("skinfiles/"); }
QString pictureDir() { return programDir() + QStringLiteral("picture/"); }
QString templateDir() { return programDir() + QStringLiteral("模板文件/"); }

} // namespace apppaths
