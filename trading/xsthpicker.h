#pragma once
// The customer return's goods picker and line dialog without their windows: the goods the
// picker lists (with cs_xt on only goods sold to the return's customer, on sales of any
// status; never limited by stock; in goods order), the price of goods added at quantity 1
// (the customer's level, its quote only with cs_xsdj "1"), the copy of the basket into the
// return lines (th_zhje takes the basket amount), and the line dialog's prices and writes.
//
// Return lines carry quantities and amounts as entered, positive for an ordinary return;
// the return window negates the header amounts, the audit the ledger rows.

#include "docframe/goodspicker.h"
#include "docframe/linedialog.h"

#include <QString>

namespace xsthpicker {

// cs_xt reads neither "0" nor "False": the lists keep goods sold to the customer.
bool limitedToCustomer();
// The list of a tab (classSn empty: "商品清单"); orderBy empty: the goods' id order. A
// sort field of the customer-limited lists gets the prefix "a.".
goodspicker::Sql goodsListSql(const QString &customerSn, const QString &classSn, const QString &orderBy = QString());

// The picker's kind: jxc_xsthsp lines under jxc_xsthd, no stock test, cost recorded, and
// the rate, discounted amount, serial number and cost copied with each line.
const goodspicker::PickerKind &returnPicker();

// The customer of a stored return, and of the return holding a line (empty when none).
QString customerOfReturn(const QString &number);
QString customerOfLine(qint64 lineId);

// The price a line dialog opens with: the customer type's level; for a new basket row the
// customer's quote replaces it whenever there is one.
double openingPrice(const QString &goodsSn, const QString &customerSn, bool newRow);
// The confirmed line: amount = price × quantity, unit cost = factor × average cost, cost
// total = unit cost × quantity (amount and cost total to 2 places with cs_zjews on).
linedialog::Line completeLine(const linedialog::Line &l);
// Writes the line of a job: "xsth_add" a new basket row of the operator, "xsth_modi" the
// basket row id, "xsth"/"xsth_modish" the return line id (its th_zhje stays). Other
// jobs write nothing.
void writeLine(const QString &mode, const linedialog::Line &l, qint64 id);

} // namespace xsthpicker
