#pragma once
// The department return's (LT) query page: the statements (bmlyquery.h) over the
// returns — the 单据表 with summed base-unit quantities and negative totals, the 汇总表 per
// goods and department with the row's return lines below, the 明细表 over the 'lt' ledger
// rows (negative) — with the return's own columns.

#include "docframe/docquery.h"

namespace production::query {

using docframe::DocWindowKind;
using docframe::query::PartyFilter;
using docframe::query::QueryKind;
using docframe::query::Sql;

// The page's grids with the return's columns.
void setBmthColumns(DocQuery &page, const DocWindowKind &k);
// The return's query row.
QueryKind bmthQueryRow();

} // namespace production::query
