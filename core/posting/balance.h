#pragma once
// Running balances of customers ("kh") and suppliers ("ghs") in the receivable/payable
// ledger jxc_ysyfk, and the party's current balance on its record.

#include "core/posting/ledger.h"

#include <QString>
#include <QVector>

// The party's running balance as of the date (rows dated on it count as before it);
// "0" when there is none. rowId "0" (or empty) puts no limit on the row id.
QString getBalanceBefore(const QString &party, const QString &kind, const QString &rowId,
                         const QString &date);
// The party's current balance rounded to 2 places; "0" when there is none.
QString getBalance(const QString &party, const QString &kind);
// Recomputes the running balance of every row of the party from the date on and stores
// the last one on the party record. One transaction (joining the caller's), which locks
// the party record first (postinglocks.h). Reach: ledger.h.
void recalcBalance(const QString &party, const QString &kind, const QString &date,
                   ledger::Reach reach = ledger::Reach::AllRows);

// One party of a re-run over many: its kind ("kh" or "ghs"), its code and the date the
// re-run starts from.
struct BalanceStart {
    QString kind;
    QString party;
    QString date;
};
// recalcBalance for many parties at once, each named at most once: the same rows and
// party records as one recalcBalance per party, in a few statements whatever their number
// (on the server each statement is a round trip). Runs in one transaction (joining the
// caller's), which locks the parties first, suppliers before customers.
void recalcBalances(const QVector<BalanceStart> &starts, ledger::Reach reach = ledger::Reach::AllRows);
