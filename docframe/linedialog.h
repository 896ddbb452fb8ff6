#pragma once
// The line dialog's work without the window: the amount from quantity and price, the
// opening and unit prices, the history of the goods' last purchase lines and the values
// of a confirmed line (factor, base quantity and barcode of the unit).

#include "core/database/db.h"

#include <QString>

namespace linedialog {

// quantity × price, rounded to 2 places half away from zero with cs_zjews on.
double amountOf(double qty, double price);
// The price the dialog opens with: g_jj, or g_scjj with cs_cgdj "1", g_pjjj with "2".
double purchaseOpeningPrice(const QString &goodsSn);
// The default purchase price of a goods or unit row: g_pjjj, or g_scjj with cs_cgdj "1",
// or g_jj with "2".
QString purchasePriceColumn();
// The price of a unit picked in the unit list (base unit from the goods, another unit
// from its unit row), by the default purchase price column.
double purchaseUnitPrice(const QString &goodsSn, const QString &unit, bool baseUnit);
// The same by a given price column of jxc_goods / jxc_goodsdw (g_pjjj: the unit's cost).
double unitPriceIn(const QString &column, const QString &goodsSn, const QString &unit, bool baseUnit);

// The last ten purchase lines of the goods (pending and audited receipts), only the
// supplier's when cs_employ is on.
struct Sql {
    QString text;
    db::Params params;
};
Sql purchaseHistorySql(const QString &goodsSn, const QString &supplierSn);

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
