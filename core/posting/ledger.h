#pragma once
// The stock ledger re-run: running stock, moving-average cost and stock value of one
// goods item from a given row on, and the write-back of stock and cost to the goods.

#include <QString>
#include <QVector>

namespace ledger {
// gl_cbzt of an opening row. The goods forms leave it unmarked; a year-end closing marks
// its rows: stated (the goods' cost was known, 0 included: the row states its average,
// with or without stock) or not stated (no row had stated one yet: the row sets the stock
// and is valued like the rows it stands for, at the cost the first stating row after it
// gives; its price, gl_dj, follows the average the re-run gives it).
enum OpeningCost : unsigned char { Unmarked = 0, Stated = 1, NotStated = 2 };

// SQL conditions over jxc_goodslist's columns: a row that states a cost (below), and a row
// of a cost-bearing kind (a receipt, purchase return, production receipt or rework).
QString statesCostCondition();
QString costBearingCondition();

// How far a re-run goes. AllRows decides every row of its walk. UntilSettled ends at the
// first row that already holds what the walk decides for it, once a cost has been stated
// (a balance: at once): from there on each row follows from the one before it alone, so on
// books a whole re-run had left as they are it writes what a whole re-run writes, reading
// only the rows up to there. A year-end closing's opening rows carry exactly what the
// removed rows built up, so the rows after them settle at once.
enum class Reach { AllRows, UntilSettled };

// One goods item of a re-run over many: the date of the row it starts from, and a row of
// it to re-run as if it were not there and then delete (0 for none).
struct GoodsStart {
    QString goods;
    QString date;
    qint64 removed = 0;
};
// recalcGoodsList for many goods at once, each from its own start (removed: mode "1" for
// that row), each goods named at most once: the same rows and goods records as one
// recalcGoodsList per goods, in a few statements whatever their number (on the server each
// statement is a round trip). Runs in one transaction (joining the caller's).
void recalcGoods(const QVector<GoodsStart> &starts, Reach reach = Reach::AllRows);

// Whether a re-run until settled that starts at a year-end closing's opening row stating
// its average, as the goods' first row (stock kc, average pjjj, value kczje, before-values
// 0, as the closing writes it), ends at that row writing nothing: the row already holds
// what the walk decides for it. The walk itself decides it, so the answer cannot drift
// from the re-run's. Such a goods' re-run leaves only followLastRows to do.
bool statedOpeningHolds(double kc, double pjjj, double kczje);
// What every re-run ends with: each goods' stock and average from its last row (with no
// row left the stock is 0 and the average stays as it was).
void followLastRows(const QStringList &goods);

// While no row of a goods states a cost, its rows are valued at its purchase price (g_jj):
// after that price changed, re-runs the goods from its first row, so the rows and the
// goods' average (which the next line is costed at) follow it. Nothing when a row states
// a cost or the goods has no row.
void followPurchasePrice(const QString &goodsSn);
} // namespace ledger

// A row states a cost of its goods, kept even when it is 0 (goods received free): a
// receipt or production receipt bringing goods in, at its price; an opening row with stock
// or a price, at its stored average (and, with stock, its stored value), so the writers of
// an opening row store the average the walk is to use, at the amount decimals. A year-end
// closing's opening row says itself whether it states its average (gl_cbzt). Until a row has stated a cost, a carried average of 0 falls back on
// the cost the first stating row after it gives, else the goods' purchase price, at the
// amount decimals.
//
// mode "0": re-run after rows were written, the start row with the others.
// mode "1": re-run as if the start row were not there, then delete it.
// Every row of the start row's date on is re-run (and, while no earlier row has stated a
// cost, every earlier row), with its before-values gl_sqsl/gl_sqje; the result is the same
// whichever row of the goods it starts from. Runs in one transaction (joining the caller's).
void recalcGoodsList(const QString &rowId, const QString &mode, ledger::Reach reach = ledger::Reach::AllRows);
