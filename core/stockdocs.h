#pragma once
// The nine kinds of stock document by their two-letter prefix, as the audits and cancels
// need them: the tables and status/date columns (core/doctables.h), the auditor columns,
// and for the trading kinds the amount, settlement, note and party columns. Statements
// are built from these names (constants only, never user text).

#include "core/doctables.h"

struct StockDocKind : DocTables {
    QString prefix;     // "CJ", "CT", "XS", "XT", "SC", "ST", "LY", "LT", "PD"
    QString checker;    // auditor column
    QString chkrq;      // audit date column
    // Trading kinds (CJ, CT, XS, XT) only; empty for the others.
    QString due, paid, jsfs, note, yhje;
    QString party;      // header column of the party code: ghs_sn or kh_sn
    QString partyKind;  // "ghs" or "kh" in the receivable/payable ledger
};

// The kind of a prefix; throws DbError for an unknown one.
const StockDocKind &stockDocKindOrThrow(const QString &prefix);
