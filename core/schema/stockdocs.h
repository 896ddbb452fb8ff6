#pragma once
// The nine kinds of stock document by their two-letter prefix, as the audits, the cancels
// and the document windows need them: the tables and status/date columns
// (core/schema/doctables.h), the auditor and note columns, the party column, and for the trading
// kinds the amount and settlement columns. Statements are built from these names
// (constants only, never user text).

#include "core/schema/doctables.h"

struct StockDocKind : DocTables {
    QString prefix;     // "CJ", "CT", "XS", "XT", "SC", "ST", "LY", "LT", "PD"
    QString checker;    // auditor column
    QString chkrq;      // audit date column
    QString note;       // header note column
    // Trading kinds (CJ, CT, XS, XT) only; empty for the others.
    QString due, paid, jsfs, yhje;
    // Header column of the party code: ghs_sn or kh_sn, de_sn (the department of SC, ST,
    // LY, LT); empty for stocktakings.
    QString party;
    // The party's side in the receivable/payable ledger: "ghs" or "kh"; empty for the
    // kinds that post no party row (departments).
    QString partyKind;
};

// The kind of a prefix; throws DbError for an unknown one.
const StockDocKind &stockDocKindOrThrow(const QString &prefix);
