#pragma once
// The account-set catalogue (jxc_xtzt in data/codeinfo.dll, on the catalogue connection):
// creating a set with its own business database, changing name, note and default flag,
// the default repair, and deleting a set with its database. The account-set manager calls
// these; each raises DbError when the database work fails.

#include <QString>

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
// databases. Returns the code.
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

// Deletes the set as the manager's list showed it: its catalogue row, its database, then
// the default repair, all under the catalogue's lock. The row is read again by id first;
// gone or changed since the list was read (another code, name, note or database):
// recordguard::changedText(); made the default meanwhile: "默认帐套不能删除！"; then the
// rest of deleteRefusal. Books another workstation has open are kept, with a sentence
// that names the set. The database is dropped only after every check, and a drop that
// fails leaves the row listed. Returns the refusal or "".
QString deleteAccountSet(const ZtRow &listed);

} // namespace accountsets
