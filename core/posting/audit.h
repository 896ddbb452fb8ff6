#pragma once
// Auditing the stock documents: purchase receipts (CJ), purchase returns (CT), sales (XS),
// customer returns (XT), production receipts (SC), defective reworks (ST), department
// issues (LY) and returns (LT) and stocktakings (PD): the posting of one audited document
// into the stock ledger (and, for the trading kinds, the receivable/payable ledger), and
// the whole audit around it.
//
// A window audits through auditDocument: it asks its questions first, then runs every
// step (number repair, checks again, the header set audited, discount balancing, the
// posting) in one transaction, so a failure half-way leaves the database as it was and
// two workstations can never post one document twice.

#include <QString>
#include <optional>

// The posting of a document whose header is already audited: the party row with its
// running balance, one stock-ledger row per line, the goods' stock, cost and counters,
// the ledger re-run of each goods item, the sale's customer prices and the log. Returns
// the number of lines posted, the discount line not counted. A line whose goods record,
// or a header whose party, no longer exists refuses the whole posting (AuditRefusal).
// One transaction, joining the caller's.
int auditCgjh(const QString &number);
int auditCgth(const QString &number);
int auditSpxs(const QString &number);
int auditXsth(const QString &number);

// The same for the kinds without a party row: one stock-ledger row per line (for a
// stocktaking the counted quantity less the book quantity, at the goods' current cost),
// the goods' stock, and
//   SC: the average "+0.0005" at 2 places (the row's cost when the stock stays at 0 or
//       below), purchase count up, last production cost;
//   ST: the average without the row's value at the amount decimals, purchase count down;
//   LY: stock out, the average unchanged; each line linked to itself with nothing returned
//       or consumed;
//   LT: stock back, the issue line's returned quantity up in its own unit;
//   PD: the difference into the stock, the average unchanged;
// then the ledger re-run of each goods item and the log. Returns the rows posted.
int auditScrk(const QString &number);
int auditSctk(const QString &number);
int auditBmly(const QString &number);
int auditBmth(const QString &number);
int auditKcpd(const QString &number);

// Why a document cannot be posted: thrown by the postings, shown by auditDocument.
struct AuditRefusal {
    QString text;
};

// Empty when the stored document can be posted; else the refusal text (no such
// document, a line's goods record gone, the party gone). Any of the nine kinds; the
// department of SC, ST, LY and LT is not a party and is never checked.
QString checkPostable(const QString &kind, const QString &number);

// The audit dialog's values; a member left unset keeps what the header holds.
struct AuditValues {
    std::optional<double> paid;     // amount paid or received as typed (returns store it negated);
                                    // trading kinds only
    std::optional<int> jsfs;        // settlement index (CJ, XS)
    std::optional<QString> note;    // the note, already sanitised and cut by the window
    // The pending header the operator chose (its id): when other drafts share the number,
    // this one keeps it and is the one audited. Unset: the draft entered first.
    std::optional<qint64> headerId;
};

enum class AuditResult {
    Posted,          // audited and posted
    Refused,         // a refusal was shown; nothing changed
    Declined,        // the operator answered No; nothing changed
    AlreadyAudited   // someone audited it first; nothing posted (pending copies removed)
};

// Audits one document of any of the nine kinds: the stocktaking barrier (for PD itself:
// no business dated after it, getPdMsg), the party and goods check and, for CT, XS, ST and
// LY, the negative-stock question or refusal are met before anything is written; then, in
// one transaction, the number repair, the same checks again, the header set audited
// (status 1, checker, today) where it is still pending, removal of pending copies of the
// number, discount balancing of a document settled by the amount paid (CJ, XS), and the
// posting. The transaction first locks the document's party and goods (postinglocks.h); a
// deadlock runs it again, and records another workstation keeps past the wait bound end
// in DbError::busyText() shown under "系统提示" and Refused, with nothing changed.
AuditResult auditDocument(const QString &kind, const QString &number, const AuditValues &values = {});
