#pragma once
// The account-set catalogue (jxc_xtzt in data/codeinfo.dll, on the catalogue connection):
// creating a set with its own business database, changing name, note and default flag,
// the default repair, and deleting a set with its database. The account-set manager calls
// these; each raises DbError when the database work fails.

#include <QString>
#include <QStringList>
#include <optional>

namespace accountsets {

// One catalogue row as the manager's dialogs use it.
struct ZtRow {
    qint64 id = 0;
    QString sn, name, note, dbName;
    bool isDefault = false;
};

// A new set: the next code from 100001, a copy of the default database data/jxc.mdb with
// its current contents under "jxc_" + code + ".mdb", then its catalogue row (name and
// note sanitised). The row is written only once the copy stands. Runs under the
// catalogue's lock, so two workstations creating sets at once get two codes and two
// databases. The new books are dropped again when the row certainly was not written, never
// after a COMMIT of unknown outcome (DbError::Cause::Unsure goes on with them kept); where
// they may stay, the message says so (booksLeftText). Returns the code.
QString createAccountSet(const QString &name, const QString &note);

// Name, note and default flag of the set with that catalogue id, listed with code sn; a
// set made default takes the flag from every other one. The default repair follows in the
// same transaction. Under the catalogue's lock (the one the delete takes): a set deleted
// on another workstation since the list was read refuses with recordguard::changedText()
// and nothing written (no other set loses its flag). Returns the refusal or "".
QString modifyAccountSet(qint64 id, const QString &sn, const QString &name, const QString &note, bool isDefault);

// When no set is the default, set 100001 becomes it again.
void setDefaultZT();

// Why the set may not be deleted ("" when it may): the default set, the built-in set
// 100001, the set in use.
QString deleteRefusal(const QString &sn, bool isDefault, const QString &dbName);

// Deletes the set as the manager's list showed it: its catalogue row and the default
// repair under the catalogue's lock, then its database. The row is read again by id first;
// gone or changed since the list was read (another code, name, note or database):
// recordguard::changedText(); made the default meanwhile: "默认帐套不能删除！"; then the
// rest of deleteRefusal. Books another workstation has open, or a restore of the set still
// running (dbbackup::restoreLockName), are kept, with a sentence that names the set. The
// database is dropped only once the row's delete has certainly committed: after a COMMIT
// of unknown outcome nothing is dropped (DbError::Cause::Unsure, with a sentence that says
// where the books stay should the set be gone); books a workstation opened
// just before the drop put the row back as it was, when they are still there (gone, the
// delete is done). The set's restore lock is held from the row's delete until after the
// drop and any putting back. Returns the refusal, the sentence
// that the set is gone but its books could not be dropped (they stay, listed by no set),
// or "".
QString deleteAccountSet(const ZtRow &listed);

// The set as the list showed it is still there: its row by id, with the same code and
// books, read under the catalogue's lock. "" when it is; otherwise
// recordguard::changedText().
QString listedRowChange(const ZtRow &listed);

// What the operator reads when the set worked on has gone from the catalogue.
QString setGoneText();

// Books left behind by sets: a delete cut off before its DROP DATABASE was known to be
// done, an add cut off between the copy of its books and its catalogue row. They stay,
// listed by no set, until they are found here (their code would otherwise drop them only
// when it is drawn again).
// The books of sets made here (jxc_ + code + .mdb) that are there and that no catalogue
// row names. On the catalogue connection.
QStringList leftoverBooks();
// The leftover books as the manager offers them: read under a try of the catalogue's lock,
// none while another workstation's add or delete holds it (an add makes its books before
// its row, a delete takes its row before its books), nor books a delete still works on
// (it holds their restore lock until its drop is done). Nothing (nullopt) while the
// catalogue's lock is held.
std::optional<QStringList> leftoverBooksToOffer();
// Drops those of `files` that are still left over, under the catalogue's lock (so no add
// lists them meanwhile) and each under its restore's lock, only while no other session is
// on them. Returns those kept because another session uses them. An add or delete that
// holds the catalogue's lock past the lock wait: DbError Busy with leftoversBusyText().
QStringList removeLeftoverBooks(const QStringList &files);
QString leftoversBusyText();
// How a message names the books of a file name: the file's path, or the server's database
// with the server's address.
QString booksLabel(const QString &dbFile);
// The sentence after a step that may have left the books `dbFile` behind: under which
// name they are, and that the account-set manager finds them.
QString booksLeftText(const QString &dbFile);

} // namespace accountsets
