#pragma once
// The customer return's query lists (the query page's XT row): the audited returns of a
// period (单据表) with their amounts shown positive, the returned goods totalled in entry
// units (汇总表) with each goods' return ledger rows, and the return ledger rows (明细表),
// the ledger's quantities and amounts shown positive. The search text looks for the
// number and the customer (name, short code; the ledger's party name); a customer taken
// from the chooser filters by its code.

#include "docframe/docquery.h"

namespace xsth::query {

using docframe::query::PartyFilter;
using docframe::query::Sql;

Sql djbSql(const docframe::DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f);
Sql hzbSql(const docframe::DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f);
Sql mxbSql(const docframe::DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f);
Sql goodsLinesSql(const docframe::DocWindowKind &k, const RowSet &rows, int row, const QDate &from, const QDate &to,
                  const PartyFilter &f);

// The XT row of the query page.
docframe::query::QueryKind queryRow();

} // namespace xsth::query
