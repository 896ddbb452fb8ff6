#pragma once
// Barcode labels: the queue jxc_tm (one row per goods with its number of labels, shared
// by every operator and kept between runs) and its expansion into jxc_txm, one row per
// label holding the goods' barcode, which txm.fr3 prints.

#include <QString>

namespace labels {

// The queue with name, barcode and sale price (Q_Tm), the goods offered by the chooser
// (Q_Goods8: enabled, with a barcode, not the discount goods) and the labels to print
// (Q_GoodsPrin), each label matched back to its goods by barcode.
extern const QString queueSql;
extern const QString chooserSql;
extern const QString printSql;

// "系统中没有所查询的商品，请核对后输入！"
QString notFoundText();
bool goodsExists(const QString &goodsSn);
bool isQueued(const QString &goodsSn);
// Adds count labels of the goods: to its queue row when it has one, else a new row. The
// goods is checked again under its lock in the same transaction (another workstation may
// have deleted it since the window looked): then notFoundText() and nothing written;
// else "".
QString queueLabels(const QString &goodsSn, double count);
// Sets the count of a queue row.
void setLabelCount(qint64 id, double count);
void removeFromQueue(const QString &goodsSn);
// Refills jxc_txm from the queue, in queue order, each goods' count (as a whole number)
// times; returns the number of labels (one transaction).
int expandLabels();

} // namespace labels
