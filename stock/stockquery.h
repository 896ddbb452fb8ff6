#pragma once
// What the stock query, the per-goods ledger and the stock alarm read, as plain functions
// a test calls without a window. Every value typed by the user goes in bound; the key comes
// trimmed as typed and is looked for literally in each form it may be stored in
// (dialect::containsAny).

#include "platform/data/rowset.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace stockquery {

// The stock list: active goods (not the discount goods) with their class name and two
// computed values, hsje = g_kc × g_jj and g_hyj = g_kc × g_pjjj.
struct StockFilter {
    QString classSn;          // "" (the root): every class; else the class and its sub-classes
    QString key;              // contained in number, name, initials, size, unit, colour or barcode
    bool rangeOn = false;     // "当前库存": from <= g_kc <= to, both inclusive
    qint64 from = 0;
    qint64 to = 0;
};
struct Sql {
    QString text;
    QVariantList params;
};
Sql stockListSql(const StockFilter &f);
// Runs it. The goods table has a stored g_hyj too; the computed one takes that name in
// the rows, the stored one is kept as g_hyj_goods.
RowSet stockList(const StockFilter &f);
// The columns the key box filters the loaded rows on, as it is typed.
const QStringList &typedFilterColumns();
// A row is drawn red when its stock is below its minimum stock (equal is not).
bool isBelowMinimum(const RowSet &rows, int row);

// The goods' stock-ledger rows of the period, newest first.
Sql goodsLedgerSql(const QString &goodsSn, const QDate &start, const QDate &end);

// The stock alarm: active goods below their minimum stock, lowest stock first; the current
// stock comes as kc.
Sql alarmSql(const QString &key);

} // namespace stockquery
