#pragma once
// The master-data table lock of postinglocks.h (lockTables), tried without waiting: for a
// look that must not run beside a transaction holding it and has no need to wait for one
// (the account-set manager's offer of leftover books beside another workstation's add or
// delete of a set). Kept apart from postinglocks.h, which every posting includes.

#include <QString>

namespace postinglocks {

// Takes the lock of one table in the transaction open on conn, as lockTables does; false
// at once while another session holds it. SQLite: true (BEGIN IMMEDIATE made the
// connection the only writer).
bool tryLockTable(const QString &table, const QString &conn = QStringLiteral("ADOConn"));

} // namespace postinglocks
