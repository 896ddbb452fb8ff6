#pragma once
// The receivable (customers, "kh") and payable (suppliers, "ghs") ledgers over jxc_ysyfk,
// as plain functions a test calls without a window: the detail of a period with a
// computed opening line per party, the summary per party, and the balance recompute.
// Every value goes in bound; every part of a query keeps to the side's party kind.

#include "platform/data/rowset.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace partyledger {

struct Side {
    const char *kind;          // k_type: "kh" / "ghs"
    const char *table;         // jxc_khxx / jxc_ghsxx
    const char *code;          // kh_sn / ghs_sn
    const char *name;          // kh_name / ghs_name
    const char *forbid;        // kh_forbid / ghs_forbid
    const char *opening;       // text of the computed opening line: "期初应收" / "期初应付"
    const char *allParties;    // "所有客户" / "所有供货商"
    const char *noParty;       // "请选择客户！" / "请选择供货商！"
    const char *question;      // the recompute question
};
const Side &customers();
const Side &suppliers();

struct Filter {
    QDate start;
    QDate end;                 // the whole end day included
    bool partyOn = false;      // the name field is not blank: only this party
    QString party;
    bool allParties = false;   // summary: also parties without movement in the period
};

struct Sql {
    QString text;
    QVariantList params;
};

// The detail: per party (by code) its opening line (dsort 1: the balance strictly before
// the start, for parties with earlier rows), then its rows of the period by date and id
// (dsort 2); disabled parties left out. Columns of jxc_ysyfk with the party's name.
Sql detailSql(const Side &s, const Filter &f);
// The summary: per party with rows in the period, k_ghskh, the name, qcje (the balance
// before the start, 0 without), yfje and sfje (sums in the period), wfje = qcje + yfje −
// sfje; with allParties also the parties with earlier rows only, at zero movement.
Sql summarySql(const Side &s, const Filter &f);

RowSet detail(const Side &s, const Filter &f);
RowSet summary(const Side &s, const Filter &f);

// Recomputes the running balances of every party of the side (disabled ones included) or
// of the one party, from the date on, and stores each party's balance; one transaction,
// which locks the parties first. Returns the number of parties recomputed.
int recalcParties(const Side &s, bool partyOn, const QString &party, const QDate &from);

} // namespace partyledger
