#pragma once
// Gifts of a sale without the windows: the gift goods lists, the basket check, and the
// gift line in its three places (a new basket row, a basket row changed, a sale line
// changed). A gift line is a line at price 0 and amount 0 in the base unit, tagged
// "(赠品)", whose cost (average cost × quantity) is still recorded, so the audit posts it
// to the stock ledger and the sale's cost like any line.

#include "docframe/goodspicker.h"
#include "docframe/linedialog.h"

#include <QString>

namespace spxsgift {

// The tag a gift line carries in t_zp (the grids show it after the goods name).
QString tag();

// The sale's picker row (jxc_lsxssp under XS; the copy takes the basket's discount rate,
// amount, gift tag and cost as well).
const goodspicker::PickerKind &salePickerKind();

// A gift list: the enabled gift goods (g_iszp<>0), of one class when classSn is given,
// only those in stock when cs_kc is off, most sold first.
goodspicker::Sql listSql(const QString &classSn);

// The goods is in the operator's basket (the sale's own lines are not looked at).
bool inBasket(const QString &goodsSn);

struct Gift {
    QString goodsSn;
    double qty = 0;
    QString note;      // as stored: trimmed and made safe
    QString unit;      // the goods' base unit
    QString barcode;   // that unit's barcode
    double avgCost = 0;
    double totalCost() const { return avgCost * qty; }
};
// The gift line of a goods: its base unit with the unit's barcode (getUnitBarcode) and
// the average cost; the note trimmed and passed through safeText.
Gift giftOf(const QString &goodsSn, double qty, const QString &note);

// A new basket row of the operator.
void addToBasket(const Gift &g);
// The quick add: quantity 1, the unit and barcode of the goods record, no note.
void quickAddToBasket(const QString &goodsSn);
// A basket row (id) or a sale line (id) rewritten as the gift; unit, factor and barcode
// stay as they are.
void updateBasketRow(qint64 id, const Gift &g);
void updateSaleLine(qint64 id, const Gift &g);


} // namespace spxsgift
