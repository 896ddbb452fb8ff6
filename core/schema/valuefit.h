#pragma once
// Whether the values of a backup file fit the program's columns, tested a whole row in one
// call of a function of our own on the file's SQLite connection.
//
// The check of a restore reads every value of the file. Written as a condition per column
// in SQL it costs SQLite several steps of its engine for each value (read the column again
// for each comparison, call typeof, instr and length apart), more than every other check of
// the file together; the same rules tested in C over a row's values cost one read of each.
//
// The rules are the server's columns' (INTEGER, SMALLINT, NUMERIC(p,6), VARCHAR(n)) on
// either backend, so that a backup restores on both: a NULL fits every column but the id;
// the id is a whole number of the INTEGER range; a text column holds text without a NUL
// character (the server refuses one), of at most its size in characters (counted as
// SQLite's length() counts them); a whole-number or flag column a whole number of its
// range; an amount a number with at most p-6 digits before the point (no infinity).

#include "core/schema/schema.h"

#include <QString>

namespace valuefit {

// Makes the function that firstMisfit names known on the SQLite connection conn (one of
// this program's named connections); false when it cannot. Only statements of the
// program call it, never anything in the file's schema.
bool install(const QString &conn);

// An SQL expression over a row of a table that holds the id and then `columns`, in their
// order: 0 when every value fits, otherwise the position of the first one that does not
// (1 for the id, 2 for the first of `columns`, ...). Needs install on the connection.
QString firstMisfit(const QList<schema::Column> &columns);

} // namespace valuefit
