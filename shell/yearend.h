#pragma once
// Closing a year (年终结算): one summary row per document kind in jxc_nj, then the operation
// log, the documents and registrations audited up to the year, and their stock-ledger and
// receivable/payable rows, are removed. What they built up stays as one opening row per
// goods item (kind qc: stock, value and average) and per party (k_qcje: the balance),
// placed before every row that stays, and the goods and balances are re-run from there.
// The opening row carries them exactly as they stood and the re-run takes it as stored, so
// stock, average cost and balances are the same before and after, and anything posted
// later computes as it would have without the closing. The closed year is fixed where it
// could still have moved: goods whose cost no row had stated yet keep the fallback cost
// they were valued at, and goods sold out at a cost of 0 start again with none stated.
//
// A document goes only when it was audited up to the year (a pending one stays, whatever
// its date) and when none of its ledger rows comes after a row that stays: a document
// dated earlier but audited after the year sorts among them, and the rows after it cannot
// be summed into an opening row placed before it. Such documents stay and are closed with
// a later year.

#include <QString>
#include <QStringList>

namespace yearend {

// The nine kinds of the summary, in the order their rows are written.
const QStringList &summaryKinds();

// True when the year already has its summary rows.
bool isClosed(const QString &year);

// Appends one summary row dated today; an empty count, amount or quantity counts as 0.
void updateNj(const QString &year, const QString &kind, const QString &count, const QString &amount,
              const QString &quantity);

enum class Result { Closed, AlreadyClosed };

// The whole closing in one transaction, after the posting locks (every posting waits for
// it). AlreadyClosed changes nothing.
Result closeYear(const QString &year);

} // namespace yearend
