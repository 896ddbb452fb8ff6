#pragma once
// Backup files of a business database, and putting one back.
//
// A backup file is always a SQLite database laid out as the SQLite backend's own, on
// either backend. On SQLite it is VACUUM INTO from a connection of its own: a consistent
// copy of the live database (write-ahead log included) that an open transaction of the
// window cannot spoil. On the server it is every table of the schema read in one
// read-only snapshot and written into such a file. So one check serves every restore (the
// file opens as SQLite, passes the integrity check and holds jxc_xtcs), a backup needs no
// server tools of a matching version on the workstation, and a backup of either backend
// can be put back on the other.
//
// Writing and restoring never leave half a file or half a database behind: a backup is
// written into a temporary file beside its target and renamed over it; a restore loads the
// backup into a new database and then swaps it in for the old one (db::replaceDatabase).
// Failures throw DbError with a message in the system's words.

#include <QString>

namespace dbbackup {

// Writes a backup of the business database dbFile (a file name under data/, as
// curDbName) to the file path target, replacing a file of that name.
void writeBackup(const QString &dbFile, const QString &target);

// Refuses (DbError) a file that is no backup of this system.
void checkBackup(const QString &path);

// Replaces the business database dbFile by the backup file path. This program's
// connections to dbFile are closed; the caller reconnects the ones it needs. On the server
// it is refused while another workstation is connected to dbFile.
void restoreBackup(const QString &path, const QString &dbFile);

} // namespace dbbackup
