#pragma once
// SQLite's own handle of a connection the driver opened, for what the driver does not
// offer: functions of our own (core/schema/valuefit, indexcheck) and the online backup
// (core/schema/dbbackup).

#include <QString>

struct sqlite3;

namespace db {

// The handle of the open SQLite connection of that name; nullptr for any other.
sqlite3 *sqliteHandle(const QString &connName);

} // namespace db
