#pragma once
// What the ledger detail and ledger summary reports read, as plain functions a test calls
// without a window. Both narrow the goods by one class alone (equal code; "" is the root,
// under which the discount goods "00000000" also falls, its class code being empty too)
// and by a key contained in the goods' number, initials, name or model (gg_name); the key
// comes trimmed as typed and is looked for literally in each form it may be stored in
// (dialect::containsAny). Every value goes in bound.

#include "platform/data/rowset.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace ledgerreports {

struct Filter {
    QString classSn;          // "" (the root): every class
    QString key;
    QDate start;
    QDate end;                // the whole end day included
    bool periodOnly = true;   // "统计本期"
};

struct Sql {
    QString text;
    QVariantList params;
};

// The detail: each ledger row of the period as an incoming or outgoing movement (dnote,
// rkdj/rksl/rkje, ckdj/cksl/ckje) with the running balance after it, joined with the
// goods' class, unit, model (gg_name) and colour; ordered by date, goods number, id.
// Without periodOnly every goods of the class and key is listed, with two undated rows
// (empty date text, so that they sort first on both backends): the balance carried into
// the period, and its last opening-stock row.
Sql detailSql(const Filter &f);
RowSet detail(const Filter &f);

// The summary: fills the operator's rows of the scratch table jxc_jxchz (the others'
// stay) in one transaction, then reads them back per goods (gl_kc/gl_kczje opening,
// rksl/rkzje, cksl/ckzje, glkc/glkczje closing) with the goods' names, by number.
RowSet summary(const Filter &f, const QString &operatorName);
// The read-back alone, over what the last run left.
Sql summaryResultSql(const Filter &f, const QString &operatorName);

} // namespace ledgerreports
