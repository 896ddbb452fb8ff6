#pragma once
// Backup files of a business database, and putting one back.
//
// A backup file is always a SQLite database laid out as the SQLite backend's own, on
// either backend. On SQLite it is SQLite's online backup from a connection of its own, in
// one read transaction: a consistent copy of the live database (write-ahead log included)
// that an open transaction of the window cannot spoil, marked as a file without a log. On the server it is every table of the schema read in one
// read-only snapshot and written into such a file. So one check serves every restore, a
// backup needs no server tools of a matching version on the workstation, and a backup of
// either backend can be put back on the other. A backup file is the owner's alone from
// its first byte: it holds the whole books.
//
// A file from outside is read as SQLite reads it: with the write-ahead log (-wal) or the
// journal beside it, which may hold its latest commits. It is only ever read; a copy of it
// and its logs beside the databases is where SQLite takes the logs in, and a log that
// cannot be read refuses the file, naming the log. The file's own early checks (its header,
// and its schema) come before anything is copied; with a log that counts, the schema is
// read from the pages SQLite would read for it (the log's over the file's) alone
// (core/schema/sqliteimage), and a schema that cannot be read so refuses the file. Of a log
// only its header and the frames or records that are valid are read and copied: a log with
// none (empty, zeros, not a log) counts as no log, as SQLite ignores it.
//
// A file from outside is never trusted: a restore first checks it whole (checkBackup). A
// backup of today's schema whose schema is, statement for statement, the one this program
// makes on SQLite goes in as it stands (its checked copy becomes the books, an index that
// no longer holds its table's rows in order built again from its table, so that it does no
// harm); any other file's rows are loaded into new books made from the program's own
// schema, the file refused for such an index since the load reads through them (the
// indexes are checked against their tables by core/schema/indexcheck). Either way
// nothing of the file but its values (no trigger, view or column definition of its own)
// ever reaches the books. A backup of an earlier schema (its date in
// jxc_xtcs.cs_employdate) is taken when it lacks only what the upgrade brings after that
// date; it is loaded as it stands and then brought up to date by the upgrade's own steps
// (upgrade::run), as books are at a start. The date must agree with the layout: a file
// that holds what a step brings went through that step, so a date before it, a text that
// is no date, or a date after this program's schema is refused; books never opened since
// they were made hold no date yet, and take the one their layout shows.
// Only then are the new books swapped in for the old ones (db::replaceDatabaseKeeping);
// the old ones stay until the restored books have been opened, and go back in place when
// that fails (told put back only once they pass the quick check; books that cannot go back
// keep a name of their own, which the operator is told). A swap that cannot take the
// books' write-ahead logs in (a nearly full disk) refuses the restore with the books as
// they were. Writing a backup never leaves half a file behind (a temporary file beside
// the target, renamed over it; one cut off by a kill is removed by the next backup into
// that folder). Failures throw DbError with a message in the system's
// words.

#include <QString>
#include <functional>

namespace dbbackup {

// Writes a backup of the business database dbFile (a file name under data/, as
// curDbName) to the file path target, replacing a file of that name. The leftovers of
// backups cut off half-way in target's folder go first (removeBackupLeftovers).
void writeBackup(const QString &dbFile, const QString &target);

// Removes what backups cut off half-way (the program killed, the machine off) left in
// folder: their temporary files "<name>.DAT.tmp" and SQLite's journal files beside them.
// Never one that a backup of this or another workstation is still writing.
void removeBackupLeftovers(const QString &folder);

// Refuses (DbError) a file that is no backup this program can put back: no regular file
// (missing, a folder, a pipe), not an SQLite database, lacking a table or column of the
// schema (other than what the upgrade brings after the file's schema date, see
// upgrade::addedAfter) or holding one of a type the column cannot take, or anything executable (a
// trigger, a view, a virtual table, a computed column): "所选文件不是本系统的备份文件…".
// A backup of this program that is damaged is told as such: pages that fail the integrity
// check, or a value its column cannot take (text in a number or flag column, a fraction in
// a whole-number column, a number out of the server's range, text longer than its column,
// a repeated id), with the table and the column named, or a schema date that is no date or
// is earlier than the upgrade steps its layout shows (upgrade::datedByLayout). A date after
// this program's schema is refused as a later program's. A log beside the file counts, as
// in a restore.
void checkBackup(const QString &path);

// The look a restore takes at the chosen file before anything else: a regular file
// (restoreFileProblem) whose header and schema (with the logs beside it) are those of a
// backup this program can put back; reads only those, however large the file. Throws
// DbError with the restore's own refusal otherwise. A window asks its question about a
// restore only after this.
void precheckBackup(const QString &path);

// Empty when path names a regular file (or a link to one); otherwise the message for the
// user: missing, a folder, or something else (a pipe, a device), which a restore would
// wait on or read without end.
QString restoreFileProblem(const QString &path);

// Removes what an interrupted restore of each of the books dbFiles left behind (the
// program killed or the machine off half-way): the copy of the backup file beside the
// databases and the half-loaded new books (on the server, the database
// <prefix><name>_restore), which are looked for in one question to the server; and, of
// SQLite books, the books a restore cut off after its swap kept aside, once the swap is
// known complete and the books in place are whole. Never the books themselves, nor the
// books of a restore still running on another workstation (it holds a server lock for its
// whole run, see restoreBackup). A leftover that cannot go now stays for later.
void removeRestoreLeftovers(const QStringList &dbFiles);

// The caller's part of a restore.
struct RestoreSteps {
    // Runs once the restore holds its server lock (restoreLockName), before anything is
    // written: the caller's last look that the books are still wanted (their catalogue
    // row); when it throws, nothing is done.
    std::function<void()> whenLocked;
    // Runs once the file has passed the check and its books are loaded, just before they
    // replace the old ones (the automatic backup of the old books); when it throws,
    // nothing is replaced.
    std::function<void()> beforeReplace;
    // Runs after the swap (reconnecting the program); when it throws, the previous books
    // are put back and the error goes on as "the restored books could not be opened".
    // Without it, the restored books are opened once on a connection of their own.
    std::function<void()> afterReplace;
};

// Replaces the business database dbFile by the backup file path. A file that is no
// backup (its header and its schema read first) is refused before anything is written.
// This program's connections to dbFile are closed; the caller reconnects the ones it
// needs (in steps.afterReplace). On the server it is refused while another workstation is
// connected to dbFile or restoring it, and it holds a server lock of its own from start to
// end (db::ServerLock), so that no other workstation's start-up takes its half-loaded
// books for a leftover.
void restoreBackup(const QString &path, const QString &dbFile, const RestoreSteps &steps = {});

// The name of the server lock (db::ServerLock) a restore of the books dbFile holds for its
// whole run. Whatever must not run meanwhile (the delete of the account set) takes it too.
QString restoreLockName(const QString &dbFile);

} // namespace dbbackup
