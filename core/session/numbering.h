#pragma once
// Six-digit serial codes of master records and document numbers
// (prefix + yymmdd + a five-digit counter from 10001), and the repair of a number that
// several operators' pending documents ended up sharing.

#include <QString>

// Next serial of a code column: "100001" for an empty table, else the highest plus one.
// Safe only under the table's lock, taken in the caller's transaction before it reads
// (core/posting/postinglocks.h, lockTables): else two workstations draw the same code.
QString getNextSn(const QString &table, const QString &column);
QString getNextSnZt(const QString &table, const QString &column);
// The serial after the highest stored one ("" for none): what getNextSn returns, for a
// caller that keeps the highest code itself while it adds many records.
QString serialAfter(const QString &highest);

// Next document number for today / for a date "yyyy-MM-dd". Counts on the given table's
// number column; YS, SK, YF and FK also look at jxc_ysyfk_dj.
QString getDjh(const QString &table, const QString &column, const QString &prefix);
QString getDjhByDate(const QString &table, const QString &column, const QString &prefix,
                     const QString &date);

// The number is stored, and only on other operators' rows.
bool isDjhTaken(const QString &table, const QString &column, const QString &number);

// Makes the number denote one document before it is audited (kinds CJ CT XS XT SC ST LY
// LT PD):
// other operators' pending copies move, with their lines, to fresh numbers of their own
// date; surplus pending copies of one operator are deleted. Runs in one transaction.
// The number stays with the operator whose draft was entered first, or, given keepId (a
// pending header of the number the operator chose), with that header and its operator's
// lines; when an audited header already holds the number, keepId survives under a fresh
// number of its own.
void fixDjhCollision(const QString &number, const QString &kind, qint64 keepId = -1);
