#pragma once
// What the program folder must hold before the data module connects.

#include <QString>

namespace startup {

// Makes data/ (and the other folders beside the program) when missing, and, at the first
// start, the default databases that are not there yet: data/jxc.mdb with every table and
// its seed rows, data/codeinfo.dll with the catalogue and its built-in set 100001. Each is
// made complete or not at all, so a first start cut off anywhere is made again by the next
// one (which also takes a database holding nothing at all for such a start's). Then
// makes sure both are this program's databases and usable (see checkBooks); throws
// DbError with the message for the user when not, having written nothing to them. Last,
// removes what an interrupted restore of any account set's books left behind
// (dbbackup::removeRestoreLeftovers), and what a backup cut off half-way left in the
// program folder (dbbackup::removeBackupLeftovers).
void prepareDataFolder();

// Empty unless data/database.ini (which holds the server password) can be read by other
// users than its owner (group or others); then the warning the main window shows in its
// status bar.
QString settingsFileWarning();

// Refuses an account set's database that is not this program's books (it lacks the tables
// the login and the main window read before any upgrade), or that the program may not
// read and write, before anything is written to it.
void checkBooks(const QString &fileName);

// Empty when the Qt SQL driver of the configured backend (QSQLITE, or QPSQL for a
// server) is installed; otherwise the message that tells the user what is missing.
QString missingSqlDriver();

} // namespace startup
