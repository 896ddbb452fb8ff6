#pragma once
// Whether the indexes of an SQLite file hold exactly their tables' rows, in order, checked
// without a lookup per row: SQLite's integrity_check finds each row's entry in each index
// by a search of the index, which on a ledger of a few hundred thousand rows costs several
// times the reading of the whole file. Here each index is read once from end to end, its
// entries compared with the one before (an index whose entries are out of order gives
// lookups that miss), and a sum of a keyed hash of every entry (its columns and its row)
// is compared with the same sum taken over the table's rows, all of a table's indexes in
// one reading of the table. The hash's key is drawn anew for each run of the program, so
// no file can be made whose wrong entries add up to the right sum.
//
// It tells what it can: an index over columns of the table in their stored order, compared
// as SQLite compares text by default (BINARY), on a table with row ids. An index of any
// other kind (over an expression, partial, descending, another collation) cannot be told
// so, and the caller checks the file as before.

#include <QString>
#include <QStringList>

namespace indexcheck {

struct Verdict {
    bool told = true;      // false: an index of a kind this check cannot tell
    QStringList stale;     // names of the indexes that do not hold their table's rows in order
};

// The indexes of every table of the SQLite file open on the connection conn (a file of
// our own or an untrusted copy: the functions it adds run only from this program's own
// statements). Throws DbError when the file cannot be read.
Verdict check(const QString &conn);

} // namespace indexcheck
