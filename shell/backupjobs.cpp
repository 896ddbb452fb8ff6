#include "shell/backupjobs.h"

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/schema/dbbackup.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"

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
        if (folder.isEmpty()) {
            // A timed or exit backup wanted without a folder kept (one too long to keep)
            // does not stop unnoticed.
            if (!db::getSqlValue(QStringLiteral("select id from jxc_backup where back_auto<>0 or back_exit<>0")).isEmpty())
                msg::showInfo(QStringLiteral("自动备份失败：没有保存备份路径，请在“备份/恢复数据库”窗口选择不超过%1个字符的"
                                             "备份路径并保存！")
                                  .arg(maxBackupPathLength));
            return;
        }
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
    runTransaction([&] {
        Transaction t;
        db::runSql(QStringLiteral("delete from jxc_backup"));
        db::insertRow(QStringLiteral("jxc_backup"), {{QStringLiteral("back_auto"), s.autoOn ? 1 : 0},
                                                     {QStringLiteral("back_exit"), s.exitOn ? 1 : 0},
                                                     {QStringLiteral("back_sj"), s.hours},
                                                     {QStringLiteral("back_days"), s.days},
                                                     {QStringLiteral("back_path"), s.path}});
        t.commit();
    });
}

QDateTime backupTime(const QString &path)
{
    static const QRegularExpression stamp(QStringLiteral("(\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2})\\.DAT$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QFileInfo info(path);
    const QRegularExpressionMatch m = stamp.match(info.fileName());
    if (m.hasMatch()) {
        // Two-digit years of backups are this century's.
        const QDateTime at =
            QDateTime::fromString(QStringLiteral("20") + m.captured(1), QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
        if (at.isValid())
            return at;
    }
    return info.lastModified();
}

QString restoreBackupFolder(const QString &dbFile)
{
    QString folder;
    if (!db::databaseExists(dbFile)) {
        // No books to keep: no backup is written.
    } else if (db::currentDbFile() == dbFile) {
        folder = db::getSqlValue(QStringLiteral("select back_path from jxc_backup"));
    } else {
        const QString conn = QStringLiteral("jxc_restorefolder");
        db::openNamedConnection(conn, dbFile);
        try {
            folder = db::getSqlValueOn(conn, QStringLiteral("select back_path from jxc_backup"));
        } catch (...) {
            db::closeNamedConnection(conn);
            throw;
        }
        db::closeNamedConnection(conn);
    }
    return folder.trimmed().isEmpty() ? apppaths::programDir() : folder.trimmed();
}

QString restoreQuestion(const QString &setName, const QString &path, const QString &folder)
{
    return QStringLiteral("确定要用%1的备份恢复帐套“%2”的数据吗？\r\n\r\n恢复前，当前数据将先自动备份到：%3")
        .arg(backupTime(path).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), setName,
             QDir::toNativeSeparators(folder));
}

void restoreWithBackup(const QString &path, const QString &dbFile, const QString &setName,
                       const std::function<void()> &afterReplace, const std::function<void()> &whenLocked)
{
    const QString folder = restoreBackupFolder(dbFile);
    const auto backupFirst = [&] {
        // Within the same second the automatic backup would be named like a backup just
        // taken, and could be the very file being restored.
        const QString target = backupFileName(folder, setName, seams::now());
        if (QFileInfo(target) == QFileInfo(path))
            throw DbError(QStringLiteral("自动备份文件与所选的恢复文件同名，请稍后再试！"));
        try {
            backupInto(folder, dbFile, setName);
        } catch (const DbError &e) {
            throw DbError(QStringLiteral("恢复前的自动备份没有完成，数据没有恢复：") + e.message());
        }
    };
    dbbackup::RestoreSteps steps;
    if (db::databaseExists(dbFile))
        steps.beforeReplace = backupFirst;
    steps.afterReplace = afterReplace;
    steps.whenLocked = whenLocked;
    dbbackup::restoreBackup(path, dbFile, steps);
}

void restoreAccountSet(const QString &path, const accountsets::ZtRow &row)
{
    // The catalogue row is read under the restore's lock, which a delete of the set takes
    // too: a set deleted before is refused, and none is deleted until the restore ends.
    try {
        restoreWithBackup(path, row.dbName, row.name, {}, [&row] {
            if (const QString change = accountsets::listedRowChange(row); !change.isEmpty())
                throw RestoreRefused(change);
        });
    } catch (const RestoreRefused &) {
        throw;
    } catch (const DbError &e) {
        // An outcome not known is told as such, whatever the list shows now.
        if (e.cause() == DbError::Cause::Unsure)
            throw;
        // A set deleted just before may meet a step ahead of the lock first (the look for
        // its backup folder opens its books, gone or going): the set's being gone is what
        // the operator reads, whichever step found it.
        QString change;
        try {
            change = accountsets::listedRowChange(row);
        } catch (const DbError &) {
            // Not to be told now: the failure's own words stand.
        }
        if (!change.isEmpty())
            throw RestoreRefused(change, DbError::Cause::Other, e.driverText());
        throw;
    }
}

void restoreCurrentDatabase(const QString &path)
{
    const QString dbFile = curDbName.isEmpty() ? db::currentDbFile() : curDbName;
    try {
        restoreWithBackup(path, dbFile, curZtName, [&dbFile] {
            db::connectDb(dbFile);
            loadSysPara();
        });
    } catch (...) {
        if (db::currentDbFile().isEmpty()) {
            // The restore's own message tells what happened; books that cannot be opened now
            // (the server out of reach) are opened by the next action that needs them.
            try {
                db::connectDb(dbFile);
                loadSysPara();
            } catch (const DbError &) {
            }
        }
        throw;
    }
}
