#pragma once
// The query page's statements and columns for the kinds whose party is a department
// (production receipt SC, defective rework ST): the 单据表 over the headers with the
// summed line quantities, the 汇总表 per goods and department from the lines, and the
// 明细表 over the kind's ledger rows; filtered by period, department ("-1" all) and key.
// The query page (docframe/docquery.h) takes them through the kind's query row, which
// production::registerKinds hands it at start.

#include "docframe/docquery.h"

class RowSet;

namespace production::query {

using docframe::DocWindowKind;
using docframe::query::PartyFilter;
using docframe::query::QueryKind;
using docframe::query::Sql;

Sql deptDjbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f);
Sql deptHzbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f);
Sql deptMxbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f);
// The lines of one document (单据表's detail): the document's own lines with their goods.
Sql deptDocumentLinesSql(const QString &number);
// The lines of the 汇总表 row's goods and department in the period (its detail).
Sql deptGoodsLinesSql(const DocWindowKind &k, const RowSet &rows, int row, const QDate &from, const QDate &to,
                      const PartyFilter &f);

// The page's grids set up with the department kinds' columns.
void setDepartmentColumns(DocQuery &page, const DocWindowKind &k);

// The query row of a production kind (SC, ST) with its list templates' data set names
// (sets + "djb" …), handed to the query page at start.
QueryKind departmentQueryRow(const QString &prefix, const QString &sets);

} // namespace production::query
