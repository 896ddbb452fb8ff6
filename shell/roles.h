#pragma once
// What the role list and its dialogs do to jxc_role. Role 100001 is the administrator:
// its strings of ones are never rewritten here and it is never deleted.

#include "shell/rightstree.h"

#include <QString>

namespace roles {

// The role list query Q_Role.
extern const QString listSql;
extern const QString adminRole;   // "100001"

// Adds a role with the next code (drawn under the role table's lock,
// core/posting/postinglocks.h); the name is stored sanitised. Returns the code.
QString addRole(const QString &name, const rightstree::Rights &rights);
// Renames the role of that id, listed with that code, and replaces all seven strings; the
// code stays. In one transaction under the table's lock its delete takes: returns
// recordguard::changedText() when another workstation has deleted the role since the list
// was read (nothing written), else "".
QString modifyRole(const QString &id, const QString &code, const QString &name, const rightstree::Rights &rights);
// The role's seven strings as stored.
rightstree::Rights rightsOf(const QString &id);

// Why the role may not be modified, "" when it may.
QString modifyRefusal(const QString &code);
// Why the role may not be deleted (in the order they are checked), "" when it may.
QString deleteRefusal(const QString &code);
// Deletes the role unless deleteRefusal, asked again under the lock an operator's save
// takes, keeps it; returns that refusal ("" when deleted).
QString deleteRole(const QString &id);

} // namespace roles
