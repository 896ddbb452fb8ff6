#pragma once
// Small builders of goods, parties, documents and ledger rows for the posting tests and
// the benchmarks. Every value goes in as written; nothing is re-run unless asked.

#include "core/database/db.h"

#include <QString>

namespace stockfixture {

inline QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }
// A fresh business database with its parameters loaded, the administrator logged in on
// 2016-11-03 09:30, the hand-over strings and the recorded messages cleared.
void freshSession();

// The first row's columns as texts joined by "/" (numbers as getSqlValue gives them).
QString row(const QString &sql, const db::Params &p = {});

// A goods class under the class of id pid.
void goodsClass(int cid, int pid, const QString &sn, const QString &name);
// A goods item with its stock, average cost and counters 0.
void goods(const QString &sn, double stock = 0, double average = 0);
// An opening-stock row (kind qc) and the goods record to match it.
void opening(const QString &goodsSn, const QString &date, double qty, double cost);
// A ledger row as a posting would write it (running values 0); returns its id.
qint64 ledgerRow(const QString &flag, const QString &number, const QString &date, const QString &goodsSn,
                 double qty, double amount, double price, qint64 id2 = 0);
void supplier(const QString &sn);
void customer(const QString &sn, const QString &address = QString());

// Pending trading documents: header, then lines (quantity in the entry unit, factor to
// the base unit, price per entry unit).
void purchase(const QString &number, const QString &supplierSn, const QString &date, double due, double paid,
              int jsfs = 1);
void purchaseLine(const QString &number, const QString &goodsSn, double qty, double price, double factor = 1);
void purchaseReturn(const QString &number, const QString &supplierSn, const QString &date, double due, double paid);
void purchaseReturnLine(const QString &number, const QString &goodsSn, double qty, double price, double factor = 1);
void sale(const QString &number, const QString &customerSn, const QString &date, double due, double paid,
          int jsfs = 1);
void saleLine(const QString &number, const QString &goodsSn, double qty, double price, double cost,
              const QString &giftTag = QString(), double factor = 1);
void customerReturn(const QString &number, const QString &customerSn, const QString &date, double due,
                    double paid);
void customerReturnLine(const QString &number, const QString &goodsSn, double qty, double price, double cost);

// A department.
void department(const QString &sn);
// Pending production and department documents: header (kind SC, ST, LY or LT; the flag,
// and the totals from the lines, signed for the return kinds, follow the kind), then lines
// (quantity in the entry unit, factor to the base unit, price per entry unit). A return
// line points at the issue line it returns (issueLine, the issue's number). Each line
// builder returns the line's id and keeps the header's totals up to date.
void productionDoc(const QString &number, const QString &deptSn, const QString &date);
qint64 productionLine(const QString &number, const QString &goodsSn, double qty, double price, double factor = 1);
void departmentDoc(const QString &number, const QString &deptSn, const QString &date);
qint64 departmentLine(const QString &number, const QString &goodsSn, double qty, double price, double factor = 1,
                      qint64 issueLine = 0, const QString &issueNumber = QString());
// A pending stocktaking and its lines (counted and book quantity), the totals kept.
void stocktaking(const QString &number, const QString &date);
qint64 stocktakingLine(const QString &number, const QString &goodsSn, double counted, double book);

// Every row of a select: columns as texts joined by ":", rows by "/".
QString rows(const QString &sql, const db::Params &p = {});
// The sale window's parameters as the sale tests start from: entry date and received
// amount by default, stock rule off, no rounding, no print on save, sale prices shown.
void saleDefaults();

} // namespace stockfixture
