#pragma once
// The backups of the current account set: the named backup file, the timed and exit
// backup of the main window, the pruning of old backup files, the stored backup settings,
// and the restore of the database in use. The backup windows and the main window call
// these; the file work itself is core/schema/dbbackup.h.

#include "core/database/dberror.h"
#include "shell/accountsets.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

// folder + set name + local time as yy_MM_dd_hh_mm_ss + ".DAT". A trailing separator on the
// folder makes no difference; "/" and "\" in the set name become "_", so the file stays
// in the chosen folder.
QString backupFileName(const QString &folder, const QString &setName, const QDateTime &at);

// Backs the business database dbFile up into folder under setName and the time now;
// returns the file written. Throws DbError when it failed.
QString backupInto(const QString &folder, const QString &dbFile, const QString &setName);

// The main window's backup (timer and exit): into the stored back_path, then the pruning.
// Nothing when no folder is stored; when the stored settings still ask for the timed or
// exit backup, the operator is told that no folder is kept. A failure is shown as
// "自动备份失败：" + reason.
void backupDatabase();

// Deletes this account set's backup files in folder (set name + time stamp + ".DAT") that
// are older than the stored back_days, counted from today's midnight; 0 or none keeps all.
// Other sets' and other programs' files stay.
void deleteBackupFiles(const QString &folder);

// The settings row of jxc_backup, replaced as a whole (flags written 1/0).
struct BackupSettings {
    bool autoOn = false;
    QVariant hours;     // a null variant stores NULL (the wizard leaves it empty)
    int days = 7;
    QString path;
    bool exitOn = false;
};
void saveBackupSettings(const BackupSettings &s);

// The longest backup folder the settings keep.
constexpr int maxBackupPathLength = 128;

// When a backup file was taken: the time stamp of its name (set name + yy_MM_dd_hh_mm_ss +
// ".DAT"), else the file's last change.
QDateTime backupTime(const QString &path);

// Where the automatic backup before a restore of the books dbFile goes: the set's stored
// backup folder (jxc_backup.back_path), or the program folder when none is stored.
QString restoreBackupFolder(const QString &dbFile);

// The question before a restore: it names the account set, the backup's time and the
// folder the books in place are backed up into first.
QString restoreQuestion(const QString &setName, const QString &path, const QString &folder);

// Puts the backup file path in place of the books dbFile of the account set setName. The
// file is checked whole first; then the books in place are backed up into
// restoreBackupFolder (a failure of that backup stops the restore); then swapped.
// afterReplace (may be empty) opens the restored books for the program; when it fails,
// the previous books are put back. Throws DbError when the file was refused or the
// restore failed; the books are then those that were there before.
// whenLocked (may be empty) is the last look before anything is written (see
// dbbackup::RestoreSteps).
void restoreWithBackup(const QString &path, const QString &dbFile, const QString &setName,
                       const std::function<void()> &afterReplace = {},
                       const std::function<void()> &whenLocked = {});

// A restore refused before anything was done, with a sentence to be shown as it stands.
class RestoreRefused : public DbError
{
public:
    using DbError::DbError;
};

// restoreWithBackup for a set of the account-set manager's list, as the list showed it.
// Under the restore's lock its catalogue row is read again: a set deleted or re-coded
// meanwhile is refused (RestoreRefused, recordguard::changedText()) with nothing done.
void restoreAccountSet(const QString &path, const accountsets::ZtRow &row);

// restoreWithBackup for the database in use: reconnects and reloads the parameters. The
// database in use is connected afterwards whether the restore went through or not.
void restoreCurrentDatabase(const QString &path);
