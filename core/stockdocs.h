#pragma once
// The nine kinds of stock document by their two-letter prefix: where their headers and
// lines live and what their header columns are called. Audits, cancels and number repair
// build their statements from these names (constants only, never user text).

#include <QString>

struct StockDocKind {
    QString prefix;     // "CJ", "CT", "XS", "XT", "SC", "ST", "LY", "LT", "PD"
    QString header;     // header table
    QString lines;      // line table
    QString status;     // header status column (0 pending, 1 audited)
    QString date;       // header date column
    QString checker;    // auditor column
    QString chkrq;      // audit date column
    // Trading kinds (CJ, CT, XS, XT) only; empty for the others.
    QString due, paid, jsfs, note, yhje;
    QString party;      // header column of the party code: ghs_sn or kh_sn
    QString partyKind;  // "ghs" or "kh" in the receivable/payable ledger
};

// The kind of a prefix; nullptr for an unknown one.
const StockDocKind *stockDocKind(const QString &prefix);
// The same; throws DbError for an unknown prefix.
const StockDocKind &stockDocKindOrThrow(const QString &prefix);
