#pragma once
// The sale line dialog's work without the window: the price a customer gets for a goods
// (its type's level, the quote for a new line), a unit's price at that level, the last ten
// sale lines of the goods, the customer of a stored line, the line's cost, and the write
// of each job's row.

#include "docframe/linedialog.h"

namespace saleline {

// The customer type's price level of the goods (g_sj, g_sj1 … g_sj5).
double levelPrice(const QString &goodsSn, const QString &customerSn);
// The price a new line opens with: the level price, replaced by the customer's quote
// (getLastPrice) when there is one.
double quotedPrice(const QString &goodsSn, const QString &customerSn);
// The level price of a unit picked in the unit list: the base unit from the goods, another
// unit from its unit row.
double unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit, const QString &customerSn);
// The goods' last ten sale lines (pending and audited), only the customer's with
// cs_activate on.
linedialog::Sql historySql(const QString &goodsSn, const QString &customerSn);
// The customer of the sale a stored line belongs to.
QString customerOfLine(qint64 lineId);
// The line's cost: unit cost = factor × the goods' average cost, total = unit cost ×
// quantity (2 places with cs_zjews on).
linedialog::Line withCost(linedialog::Line l);
// Writes the line of a job: "spxs_add" a new basket row of the operator, "spxs_modi" the
// basket row id, "spxs"/"spxs_modish" the sale line id. Other jobs write nothing.
void writeLine(const QString &mode, const linedialog::Line &l, qint64 id);

} // namespace saleline
