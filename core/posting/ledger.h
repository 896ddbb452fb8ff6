#pragma once
// The stock ledger re-run: running stock, moving-average cost and stock value of one
// goods item from a given row on, and the write-back of stock and cost to the goods.

#include <QString>

// mode "0": re-run after rows were written, the start row with the others.
// mode "1": re-run as if the start row were not there, then delete it.
// Every row of the start row's date on is re-run (and earlier rows that took their cost
// from a later receipt), with its before-values gl_sqsl/gl_sqje; the result is the same
// whichever row of the goods it starts from. Runs in one transaction (joining the caller's).
void recalcGoodsList(const QString &rowId, const QString &mode);
