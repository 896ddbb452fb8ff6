#pragma once
// The department return's (LT) query page: the 单据表 over the audited returns with their
// summed base-unit quantities and negative totals, the 汇总表 per goods and department
// from the return lines with the row's return lines below, and the 明细表 over the 'lt'
// ledger rows (negative); filtered by period, department ("-1" all) and key. The query
// page (docquery.h) takes them through the kind's query row.

#include "trading/docquery.h"

class RowSet;

namespace trading::query {

Sql bmthDjbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f);
Sql bmthHzbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f);
Sql bmthMxbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f);
Sql bmthDocumentLinesSql(const QString &number);
Sql bmthGoodsLinesSql(const DocWindowKind &k, const RowSet &rows, int row, const QDate &from, const QDate &to,
                      const PartyFilter &f);
// The page's grids with the return's columns.
void setBmthColumns(DocQuery &page, const DocWindowKind &k);
// The return's query row.
QueryKind bmthQueryRow();

} // namespace trading::query
