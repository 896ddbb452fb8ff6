#pragma once
// What the audits and the cancels share about a document's stock-ledger rows: reading
// them and the average cost a cost-bearing row leaves on the goods record. The discount
// goods "00000000" is never among the rows: it changes no stock, cost or count, and its
// own ledger is never re-run.

#include "core/database/amountsbyid.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <functional>

struct LedgerRow {
    qint64 id;
    QString goods;
    double qty, amount, price;
    qint64 id2 = 0;
    double factor = 1;   // unit factor of the row's line (department returns)
    QString date;
};

// The document's ledger rows after the given id, discount goods left out, in id order.
QVector<LedgerRow> postedRows(const QString &number, qint64 afterId = 0);

// A department return's rows after the given id with the unit factor of their line (0 or
// none counts as 1), in id order.
QVector<LedgerRow> returnRows(const QString &number, qint64 afterId = 0);

// A department return's rows move the returned quantity ly_hhsl of the issue line each
// points at by sign × the row's quantity in that line's unit (the row's quantity is
// negative: the audit passes -1, the cancel +1), kept at the stored decimals. Each issue
// line is named by one row at most (the audit refuses a return naming one twice).
void returnedQuantities(const QVector<LedgerRow> &returnRows, int sign);

// A goods record's stock and average as they stand; of many goods in one statement (a
// goods that is not there has 0 and 0).
struct StockCost {
    double stock = 0, average = 0;
};
QHash<QString, StockCost> stockCosts(const QStringList &goods);

// The goods' average after a cost-bearing row is posted: the stock value plus the row's
// amount over the new stock, plus `nudge`, rounded to `places`; the row's own price when
// the new stock is 0 or less. Purchases and reworks use 0.0000005 at the amount decimals,
// production receipts 0.0005 at 2 places.
double averageAfter(const StockCost &g, double qty, double amount, double price, double nudge, int places);

// The goods' average after a cost-bearing row is taken back, while the stock left stays
// above 0: (stock value − amount) / (stock − quantity) + nudge, rounded to `places`.
// Empty when the stock left is 0 or less (the caller's rule decides then).
struct BackOut {
    bool stockLeft;   // the stock after the reversal stays above 0
    double average;   // meaningful only with stockLeft
};
BackOut backOutAverage(const StockCost &g, double qty, double amount, double nudge, int places);

// How a kind of document moves the goods record of each of its ledger rows, as it posts
// them or takes them back: the assignments over the row's values (v.<name>, KeyedUpdate)
// and the goods record's own columns, and the values of a row from the row and its goods
// record as it stands (read only when readsCost).
struct GoodsMove {
    QString assignments;
    QList<KeyedUpdate::Column> values;
    std::function<QVariantList(const LedgerRow &, const StockCost &)> valuesOf;
    bool readsCost = false;
};

// A document's rows into the goods records and their ledgers, as one row after the other
// would: each row moves its goods record (from the record as the rows before it left it),
// then that goods item's ledger is re-run from the row's date (the row removed first and
// deleted when removeRows: a cancel), then `alsoPerRow` runs for the row. Done in rounds of
// goods each named once (every goods' first row, then every second …), each round in a few
// statements however many rows it holds.
void moveGoods(const QVector<LedgerRow> &rows, const GoodsMove &move, bool removeRows,
               const std::function<void(const LedgerRow &)> &alsoPerRow = {});
