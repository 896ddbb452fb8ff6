#pragma once
// The tables of each document kind, by the two-letter prefix of its number: header and
// line table, the header's status and date columns, the line amount, and for the kinds
// that share their tables the flag column that tells them apart. Production receipts and
// reworks share their tables, as do department issues and returns.

#include <QString>

struct DocTables {
    QString header, lines, status, date;
    QString lineQty;      // a line's quantity in base units
    QString lineAmount;   // a line's amount; empty for stocktakings (their lines have none)
    // SC/ST and LY/LT: the column of header and lines that holds 1 for the first kind of
    // the pair and -1 for the second; empty for the kinds with tables of their own.
    QString flag;
    int flagValue = 0;
    bool isValid() const { return !header.isEmpty(); }
};

// Kinds CJ CT XS XT PD SC ST LY LT; an empty (invalid) value for any other prefix.
DocTables docTablesOf(const QString &prefix);
