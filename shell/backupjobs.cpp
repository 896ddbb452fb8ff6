#include "shell/backupjobs.h"

#include "core/db.h"
#include "core/dbbackup.h"
#include "core/session.h"
#include "core/syspara.h"
#include "core/transaction.h"
#include "platform/messages.h"
#include "platform/seams.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString fileSafeName(QString setName)
{
    setName.replace(QLatin1Char('/'), QLatin1Char('_'));
    setName.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return setName;
}

const QString stampFormat = QStringLiteral("yy_MM_dd_hh_mm_ss");

} // namespace

QString backupFileName(const QString &folder, const QString &setName, const QDateTime &at)
{
    return QDir(folder).filePath(fileSafeName(setName) + at.toString(stampFormat) + QStringLiteral(".DAT"));
}

QString backupInto(const QString &folder, const QString &dbFile, const QString &setName)
{
    const QString target = backupFileName(folder, setName, seams::now());
    dbbackup::writeBackup(dbFile, target);
    return target;
}

void backupDatabase()
{
    try {
        const QString folder = db::getSqlValue(QStringLiteral("select back_path from jxc_backup"));
        if (folder.isEmpty())
            return;
        backupInto(folder, curDbName, curZtName);
        deleteBackupFiles(folder);
    } catch (const DbError &e) {
        msg::showInfo(QStringLiteral("自动备份失败：") + e.message());
    }
}

void deleteBackupFiles(const QString &folder)
{
    const int days = db::getSqlValue(QStringLiteral("select back_days from jxc_backup")).toInt();
    if (days <= 0)
        return;
    const QRegularExpression ours(QStringLiteral("^") + QRegularExpression::escape(fileSafeName(curZtName)) +
                                  QStringLiteral("\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2}\\.DAT$"));
    const QDateTime midnight(seams::today(), QTime(0, 0));
    const qint64 keepMs = qint64(days) * 24 * 3600 * 1000;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.DAT")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &f : files) {
        if (!ours.match(f.fileName()).hasMatch())
            continue;
        if (f.lastModified().msecsTo(midnight) > keepMs)
            QFile::remove(f.absoluteFilePath());
    }
}

void saveBackupSettings(const BackupSettings &s)
{
    Transaction t;
    db::runSql(QStringLiteral("delete from jxc_backup"));
    db::insertRow(QStringLiteral("jxc_backup"), {{QStringLiteral("back_auto"), s.autoOn ? 1 : 0},
                                                 {QStringLiteral("back_exit"), s.exitOn ? 1 : 0},
                                                 {QStringLiteral("back_sj"), s.hours},
                                                 {QStringLiteral("back_days"), s.days},
                                                 {QStringLiteral("back_path"), s.path}});
    t.commit();
}

void restoreCurrentDatabase(const QString &path)
{
    const QString dbFile = curDbName.isEmpty() ? db::currentDbFile() : curDbName;
    try {
        dbbackup::restoreBackup(path, dbFile);
    } catch (...) {
        if (db::currentDbFile().isEmpty())
            db::connectDb(dbFile);
        throw;
    }
    db::connectDb(dbFile);
    loadSysPara();
}
