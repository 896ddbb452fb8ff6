#pragma once
// What the audits and the cancels share about a document's stock-ledger rows: reading
// them and the average cost a cost-bearing row leaves on the goods record. The discount
// goods "00000000" is never among the rows: it changes no stock, cost or count, and its
// own ledger is never re-run.

#include <QString>
#include <QVector>

struct LedgerRow {
    qint64 id;
    QString goods;
    double qty, amount, price;
    qint64 id2 = 0;
    double factor = 1;   // unit factor of the row's line (department returns)
};

// The document's ledger rows after the given id, discount goods left out, in id order.
QVector<LedgerRow> postedRows(const QString &number, qint64 afterId = 0);

// A department return's rows after the given id with the unit factor of their line (0 or
// none counts as 1), in id order.
QVector<LedgerRow> returnRows(const QString &number, qint64 afterId = 0);

// A department return's row moves the returned quantity ly_hhsl of the issue line it
// points at by sign × the row's quantity in that line's unit (the row's quantity is
// negative: the audit passes -1, the cancel +1), kept at the stored decimals.
void returnedQuantity(const LedgerRow &returnRow, int sign);

// The goods' average after a cost-bearing row is posted: the stock value plus the row's
// amount over the new stock, plus `nudge`, rounded to `places`; the row's own price when
// the new stock is 0 or less. Purchases and reworks use 0.0000005 at the amount decimals,
// production receipts 0.0005 at 2 places.
double averageAfter(const QString &goods, double qty, double amount, double price, double nudge, int places);

// The goods' average after a cost-bearing row is taken back, while the stock left stays
// above 0: (stock value − amount) / (stock − quantity) + nudge, rounded to `places`.
// Empty when the stock left is 0 or less (the caller's rule decides then).
struct BackOut {
    bool stockLeft;   // the stock after the reversal stays above 0
    double average;   // meaningful only with stockLeft
};
BackOut backOutAverage(const QString &goods, double qty, double amount, double nudge, int places);
