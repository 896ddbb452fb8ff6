#pragma once
// A large stock ledger for the benchmarks: goods G0 … G<goods-1> of the default class, and
// ledger rows spread over ten years from 2010-01-01. The first `busy` rows all belong to
// G0 (the busiest goods); the others go round the remaining goods. Every third row is a
// receipt (10 at 6), the others sales (3 at 9); running values are left 0 for a re-run.

#include <QDate>

namespace bigledger {

void fill(int goods, int rows, int busy);
// Receivable ledger rows (kind "kh") of customer 100001 (the seeded one) and of `parties` − 1
// more customers C1 … (made here), `rows` rows each, five a day from 2010-01-01, each
// owing 100 and paying 90; running balances left 0 for a recompute. One transaction.
void partyRows(int parties, int rows);
// The first day and the number of days the rows are spread over.
inline QDate firstDay() { return QDate(2010, 1, 1); }
constexpr int days = 3650;

} // namespace bigledger
