#pragma once
// Customer quotes (jxc_khbj): one agreed price per customer and goods. The sale windows
// start a new line of that customer from it, so at most one quote per pair is entered.

#include <QString>

namespace quotes {

// The customer's quotes with the goods' name, unit and model, in entry order.
QString listSql();
// The goods offered for a new quote: enabled goods without the discount goods.
QString goodsSql();
// The goods chooser's filter columns.
const char *const goodsSearchColumns[] = {"g_name", "g_jm", "g_sn", "gg_name", "color_name"};

// The price a new quote starts from: the goods' preset purchase price, or 0 for an
// operator who may not see cost prices.
double startPrice(const QString &goodsSn);

// Adds a quote dated today by curAdmin. Returns the refusal to show ("" when added); a
// customer or goods deleted meanwhile on another workstation: "该客户已被删除！" /
// "该商品已被删除！" (checked under their locks in the add's transaction).
QString addQuote(const QString &khSn, const QString &goodsSn, double price, const QString &note);
// Sets the price and note of the quote row `id`, loaded as the quote of customer khSn for
// goods goodsSn; its date becomes today. Refused with nothing written, under the locks of
// the customer, the goods and the row: "该客户已被删除！" when the customer has gone on
// another workstation; recordguard::changedText() when the quote row has gone or now names
// another goods (a renumber); "该商品已被删除！" when the goods has gone with its quotes.
// Returns the refusal or "".
QString modifyQuote(qint64 id, const QString &khSn, const QString &goodsSn, double price, const QString &note);
// Deletes that quote, checked as modifyQuote checks it; returns the refusal or "".
QString deleteQuote(qint64 id, const QString &khSn, const QString &goodsSn);

} // namespace quotes
