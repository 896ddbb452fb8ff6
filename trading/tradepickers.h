#pragma once
// The goods picker's rows (docframe/goodspicker.h) of the purchase and the sale: their
// tables and columns, the default price of a direct add and what the sale adds (its price
// by the customer, the stock check, the cost and discount columns its copy fills).

#include "docframe/goodspicker.h"

namespace goodspicker {

// The purchase receipt's (jxc_jhsp): the default purchase price column, no stock check.
const PickerKind &purchasePicker();
// The sale's (jxc_lsxssp): price by the customer's level (and quote with cs_xsdj "1"),
// stock checked, cost recorded, rate, discounted amount, gift text and cost copied.
const PickerKind &salePicker();

} // namespace goodspicker
