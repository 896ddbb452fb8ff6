#pragma once
// Closing a year (年终结算): one summary row per document kind in jxc_nj, then the operation
// log, the documents and registrations audited up to the year, and their stock-ledger and
// receivable/payable rows, are removed. What they built up stays as one opening row per
// goods item (kind qc: stock, value and average) and per party (k_qcje: the balance),
// placed before every row that stays, and the goods and balances are re-run from there.
// The opening row carries them exactly as they stood and the re-run takes it as stored, so
// stock, average cost and balances are the same before and after, and anything posted
// later computes as it would have without the closing. The opening row says whether the
// goods' cost was stated (0 included: goods received free and sold out start the new year
// at a cost of 0); where no row had stated one, its stock is valued, as the rows it stands
// for were, at the cost the first later stating row gives.
//
// A document goes only when it was audited up to the year (a pending one stays, whatever
// its date) and when none of its ledger rows comes after a row that stays: a document
// dated earlier but audited after the year sorts among them, and the rows after it cannot
// be summed into an opening row placed before it. Goods whose cost no row has stated keep
// their rows too when a receipt, return, production or rework is among them (their value
// hangs on the cost to come in a way one row cannot carry). A department return and the
// issue it returns go together or stay together (a return pending or audited after the
// year keeps its issue, whose line it raises when it posts). Such documents stay and are
// closed with a later year. A document is known by its kind and number (its ledger rows by
// their kind, its header by id, its lines by number and operator): another document under
// the same number (of another kind or year, or another operator's pending draft, as older
// books may hold) is left as it is. Goods of which no document goes keep their opening
// rows as the goods forms wrote them.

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
