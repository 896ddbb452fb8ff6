#pragma once
// Small lookups the document windows share: a customer's last price and type, a goods
// item's units, factors, barcodes and average cost, and the zone list.

#include <QString>

class QComboBox;

// The customer's last price for the goods ("" when never bought).
QString getLastPrice(const QString &khSn, const QString &goodsSn);
// The customer's type code; "1000" when empty.
QString getKhTypeSn(const QString &khSn);
// Adds a zone of that name unless it exists (nothing for an empty name). Its code is the
// highest plus one: the caller's transaction holds the lock of jxc_zone
// (postinglocks::lockTables), as a partner's save does.
void ensureZone(const QString &zoneName);
// The goods' base unit, then (with auxiliary units on) its extra units.
void fillGoodsUnits(QComboBox *combo, const QString &goodsSn);
// Conversion factor of a unit of the goods; 1 for the base unit (or an unknown one).
double getUnitFactor(const QString &goodsSn, const QString &unitName);
// Barcode of a unit of the goods.
QString getUnitBarcode(const QString &goodsSn, const QString &unitName);
// Moving-average cost of the goods; 0 when empty.
double getAvgCost(const QString &goodsSn);
