#pragma once
// The line dialog's work without the window: the amount from quantity and price, a unit's
// price in a price column, and the values of a confirmed line (factor, base quantity and
// barcode of the unit) and its write. The purchase and sale dialogs' own prices and
// histories live with trading (trading/purchaseline, trading/saleline).

#include "core/database/db.h"

#include <QString>

namespace linedialog {

// A line amount (or a cost total, a paid amount) as stored and shown, rounded once, half
// away from zero: to 2 places with cs_zjews on, else to the amount decimals (never to more
// places than those: the figure shown is the figure stored, summed and posted).
double lineAmount(double amount);
// quantity × price as a line amount (lineAmount).
double amountOf(double qty, double price);
// A line's quantity in base units, quantity × unit factor at the stored decimals (1.1
// cartons of 12 are 13.2 units, as the stock they are checked against).
double baseQuantity(double qty, double factor);
// The price of a goods (base unit) or of a unit row, in a price column of jxc_goods /
// jxc_goodsdw (g_pjjj: the unit's cost).
double unitPriceIn(const QString &column, const QString &goodsSn, const QString &unit, bool baseUnit);

// A statement with its bound values (the line dialogs' history lists).
struct Sql {
    QString text;
    db::Params params;
};
// The last ten lines of a goods, newest first: selectFrom is the statement up to its
// condition (lines as a, headers as b, joined); with byParty only the lines of documents
// whose b.partyColumn is partySn.
Sql lastLinesSql(const QString &selectFrom, const QString &goodsSn, bool byParty, const QString &partyColumn,
                 const QString &partySn);

struct Line {
    QString goodsSn;
    double price = 0, qty = 0, amount = 0;
    QString note, unit;
    // A sale's discount rate and its cost (unit cost per entry unit, and the line's).
    double rate = 1, unitCost = 0, totalCost = 0;
    // Filled by complete().
    double factor = 1, baseQty = 0;
    QString barcode;
};
// The confirmed line: the price from the amount when only the amount was given, the
// note made safe, the unit's factor (cs_fzdw on, else 1), base quantity and barcode.
Line complete(Line l);

// A line table's columns of price, quantity, amount and base quantity (the basket:
// jxc_tempspxf with ts_dj, ts_sl, ts_zje, ts_zsl).
struct LineTable {
    QString table, price, qty, amount, baseQty;
};
const LineTable &basketTable();
// A new line under number in a document's line table, by the operator.
void insertLine(const LineTable &t, const Line &l, const QString &number);
// A new row of the operator's basket (ts_dzl the line's rate).
void insertBasketRow(const Line &l);
// Changes the row id of the table to the line's values.
void updateLine(const LineTable &t, const Line &l, qint64 id);

// Writes the line of a purchase mode: "cgjh_new" a new line under number, "cgjh_add" a
// new basket row, "cgjh"/"cgjh_modish" the receipt line id, "cgjh_modi" the basket row id.
// Other modes write nothing.
void writePurchaseLine(const QString &mode, const Line &l, const QString &number, qint64 id);

} // namespace linedialog
