#pragma once
// The backups of the current account set: the named backup file, the timed and exit
// backup of the main window, the pruning of old backup files, the stored backup settings,
// and the restore of the database in use. The backup windows and the main window call
// these; the file work itself is core/dbbackup.h.

#include <QDateTime>
#include <QString>
#include <QVariant>

// folder + set name + local time as yy_MM_dd_hh_mm_ss + ".DAT". A trailing separator on the
// folder makes no difference; "/" and "\" in the set name become "_", so the file stays
// in the chosen folder.
QString backupFileName(const QString &folder, const QString &setName, const QDateTime &at);

// Backs the business database dbFile up into folder under setName and the time now;
// returns the file written. Throws DbError when it failed.
QString backupInto(const QString &folder, const QString &dbFile, const QString &setName);

// The main window's backup (timer and exit): into the stored back_path, then the pruning.
// Nothing when no folder is stored. A failure is shown as "自动备份失败：" + reason.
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

// Puts a backup file in place of the database in use, reconnects and reloads the
// parameters. Throws DbError when the file was refused or the restore failed; the
// database in use is then unchanged and connected.
void restoreCurrentDatabase(const QString &path);
