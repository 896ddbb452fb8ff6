#pragma once
// The tables of each document kind, by the two-letter prefix of its number: header and
// line table, the header's status and date columns. Production receipts and reworks share
// their tables, as do department issues and returns.

#include <QString>

struct DocTables {
    QString header, lines, status, date;
    QString lineQty;   // a line's quantity in base units
    bool isValid() const { return !header.isEmpty(); }
};

// Kinds CJ CT XS XT PD SC ST LY LT; an empty (invalid) value for any other prefix.
DocTables docTablesOf(const QString &prefix);
