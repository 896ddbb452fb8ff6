#pragma once
// A shop's goods list as the stock query gives it to the stock list print (kccx.fr3), made
// up row by row so that tests and benchmarks print the same list at any size.

#include "platform/data/rowset.h"

namespace goodslist {

// Mostly one-line rows, with names long enough to wrap onto two lines (every 37th row)
// and three lines (every 1013th), negative stock here and there and a few empty cells.
RowSet rows(int count);

} // namespace goodslist
