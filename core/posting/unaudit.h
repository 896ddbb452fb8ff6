#pragma once
// Cancelling the audit of a stock document: one routine per kind, each with its own
// right, refusals, question and reversal of the goods. Refusals and questions come first
// (right, other auditor, stocktaking barrier, stock; then the confirmation, not asked in
// the stocktaking's batch mode, retValue "kcpd"); then everything is taken back in one
// transaction, where the header must still be audited: the goods, the stock-ledger rows
// with a re-run of each goods item without them, the party row and balances, the status
// and what the audit gave up (yhje of a purchase receipt or a sale).
// That transaction locks the document's party and goods first (postinglocks.h); records
// another workstation keeps past the wait bound give DbError::busyText() and false.
//
// Each returns true when the audit was cancelled, and then also sets unChkResult to "ok"
// (never cleared here: the caller clears it before the call).

#include <QString>

bool unauditCgjh(const QString &number);   // CJ purchase receipt
bool unauditCgth(const QString &number);   // CT purchase return
bool unauditScrk(const QString &number);   // SC production receipt
bool unauditSctk(const QString &number);   // ST defective rework
bool unauditSpxs(const QString &number);   // XS sale
bool unauditXsth(const QString &number);   // XT customer return
bool unauditBmly(const QString &number);   // LY department issue
bool unauditBmth(const QString &number);   // LT department return
bool unauditKcpd(const QString &number);   // PD stocktaking

// The routine of the number's first two letters; false (nothing done) for another prefix.
bool unauditByNumber(const QString &number);
