#pragma once
// Barcode labels: the queue jxc_tm (one row per goods with its number of labels, shared
// by every operator and kept between runs) and its expansion into jxc_txm, one row per
// label holding the goods' barcode and the goods it is for, which txm.fr3 prints.

#include <QString>

class ListQuery;

namespace labels {

// The queue with name, barcode and sale price (Q_Tm), the goods offered by the chooser
// (Q_Goods8: enabled, with a barcode, not the discount goods) and the labels to print
// (Q_GoodsPrin), each label with the goods it was expanded for.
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
// Sets the count of the queue row `id` that the count dialog loaded with that goods and
// count, under the goods' lock. Another workstation may have removed the row, deleted or
// renumbered its goods, or changed its count since: then recordguard's goodsGoneText()
// (the goods is gone) or changedText() and nothing written; else "".
QString setLabelCount(qint64 id, const QString &goodsSn, double loadedCount, double count);
void removeFromQueue(const QString &goodsSn);
// Refills jxc_txm from the queue, in queue order, each goods' count (as a whole number)
// times, and opens printRows (when given) on printSql, in one transaction; returns the
// number of labels.
int expandLabels(ListQuery *printRows = nullptr);

} // namespace labels
