#pragma once
// The payment log jxc_wxfk as the payment log window lists it: rows of a period, narrowed
// by a search text over the order number and the operator and by wallet, newest first,
// with the fee in yuan (xsje) and the refund in yuan (thje).

#include <QDate>
#include <QString>
#include <QVariantList>

namespace paylog {

enum class Wallet { All, WeChat, Alipay };   // the items of "支付方式："

struct Sql {
    QString text;
    QVariantList params;
};
// The search: the period compared as text with wx_time (the end day up to 23:59:59); the
// key (already passed through safeText) over gl_djh and a_name; WeChat Pay also takes the
// rows without a trade type.
Sql searchSql(const QDate &from, const QDate &to, const QString &key, Wallet wallet);
// Deletes one row of the log.
void deleteRow(qint64 id);
// The layout the window prints the list with (it is held here, not in report/).
QString printLayout();

} // namespace paylog
