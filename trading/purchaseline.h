#pragma once
// The purchase line dialogs' work without the window (the receipt's and the return's): the
// price a line opens with, a unit's price by the default purchase price column, and the
// last ten purchase lines of the goods. The line's write stays with the frame
// (linedialog::writePurchaseLine): production's pickers write receipt lines too.

#include "docframe/linedialog.h"

namespace purchaseline {

// The column a purchase line's price opens with (the line dialogs, the purchase return's
// picker): g_jj, or g_scjj with cs_cgdj "1", g_pjjj with "2".
QString openingPriceColumn();
// The goods' price in that column.
double openingPrice(const QString &goodsSn);
// The default purchase price of a goods or unit row: g_pjjj, or g_scjj with cs_cgdj "1",
// or g_jj with "2".
QString priceColumn();
// The price of a unit picked in the unit list (base unit from the goods, another unit
// from its unit row), by the default purchase price column.
double unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit);
// The last ten purchase lines of the goods (pending and audited receipts), only the
// supplier's when cs_employ is on.
linedialog::Sql historySql(const QString &goodsSn, const QString &supplierSn);

} // namespace purchaseline
