#pragma once
// The department issue's (LY) query page, and the department return's (LT) with its own
// flag and ledger rows (its 单据表 sums base-unit quantities): the 单据表 over the audited issues with their
// summed entry-unit quantities, the 汇总表 per goods and department in base units with
// the row's issue lines below (pending issues of the period included), and the 明细表
// over the 'ly' ledger rows; filtered by period, department ("-1" all) and key. The
// query page (docframe/docquery.h) takes them through the kind's query row, which
// production::registerKinds hands it at start.

#include "docframe/docquery.h"

class RowSet;

namespace production::query {

using docframe::DocWindowKind;
using docframe::query::PartyFilter;
using docframe::query::QueryKind;
using docframe::query::Sql;

Sql bmlyDjbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f);
Sql bmlyHzbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f);
Sql bmlyMxbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f);
Sql bmlyDocumentLinesSql(const QString &number);
Sql bmlyGoodsLinesSql(const DocWindowKind &k, const RowSet &rows, int row, const QDate &from, const QDate &to,
                      const PartyFilter &f);
// The page's grids with the columns.
void setBmlyColumns(DocQuery &page, const DocWindowKind &k);

// The query row.
QueryKind bmlyQueryRow();

} // namespace production::query
