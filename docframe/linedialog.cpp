/*
 * Shared line helpers for the line dialogs. Amounts are rounded once through lineAmount. Prices
 * are read from the goods row or from a unit row. A line is finished by complete() and then
 * written by insertLine, insertBasketRow or updateLine. The column names come from a LineTable,
 * and writePurchaseLine picks which of these writes a purchase mode gets.
 */
#include "docframe/linedialog.h"

#include "core/database/dialect.h"
#include "core/session/lookups.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "platform/data/displayformat.h"

namespace linedialog {

double lineAmount(double amount)
{
    // Example with amountDecimals 4: with cs_zjews on, 3.14159 rounds to 3.14; with it off, it
    // rounds to 3.1416.
    const int places = textutil::strToBool(SysPara.cs_zjews) ? qMin(2, amountDecimals) : amountDecimals;
    return displayformat::roundHalfAway(amount, places);
}

double amountOf(double qty, double price) { return lineAmount(qty * price); }

double baseQuantity(double qty, double factor)
{
    return displayformat::roundHalfAway(qty * factor, db::storedDecimals);
}

namespace {
// A blank value, even one that is only spaces, reads as 0.
double number(const QString &v) { return v.trimmed().isEmpty() ? 0.0 : v.toDouble(); }
} // namespace

double unitPriceIn(const QString &column, const QString &goodsSn, const QString &unit, bool baseUnit)
{
    // The base unit's price is on the goods row itself; any other unit's price is on that unit's
    // own row.
    if (baseUnit)
        return number(db::getSqlValue(QStringLiteral("select ") + column + QStringLiteral(" from jxc_goods where g_sn=?"), {goodsSn}));
    return number(db::getSqlValue(QStringLiteral("select ") + column +
                                      QStringLiteral(" from jxc_goodsdw where g_sn=? and dw_name=?"),
                                  {goodsSn, unit}));
}

Sql lastLinesSql(const QString &selectFrom, const QString &goodsSn, bool byParty, const QString &partyColumn,
                 const QString &partySn)
{
    // The parameters are added in the order their placeholders appear: goodsSn first, then partySn
    // when byParty.
    Sql s;
    // selectFrom must end inside a where clause, because this text continues it with "and".
    s.text = selectFrom + QStringLiteral(" and a.g_sn=? ");
    s.params << goodsSn;
    if (byParty) {
        s.text += QStringLiteral("and b.%1=? ").arg(partyColumn);
        s.params << partySn;
    }
    s.text += QStringLiteral("order by a.id desc ") + dialect::limit(10);
    return s;
}

Line complete(Line l)
{
    // The price is derived only when an amount was given with no price. For example, an amount of
    // 30 over a quantity of 4 gives a price of 7.5. A zero quantity leaves the price at 0.
    if (l.amount > 0 && l.price == 0 && l.qty != 0)
        l.price = l.amount / l.qty;
    l.note = textutil::safeText(l.note.trimmed());
    l.factor = textutil::strToBool(SysPara.cs_fzdw) ? getUnitFactor(l.goodsSn, l.unit) : 1.0;
    l.baseQty = baseQuantity(l.qty, l.factor);
    l.barcode = getUnitBarcode(l.goodsSn, l.unit);
    return l;
}

const LineTable &basketTable()
{
    // Built once on first use and shared by every later call.
    static const LineTable t{QStringLiteral("jxc_tempspxf"), QStringLiteral("ts_dj"), QStringLiteral("ts_sl"),
                             QStringLiteral("ts_zje"), QStringLiteral("ts_zsl")};
    return t;
}

void insertLine(const LineTable &t, const Line &l, const QString &number)
{
    // A document line is keyed by gl_djh (the number) and by the operator in a_name.
    db::insertRow(t.table, {{QStringLiteral("gl_djh"), number},
                            {t.price, l.price},
                            {t.qty, l.qty},
                            {t.amount, l.amount},
                            {QStringLiteral("g_sn"), l.goodsSn},
                            {QStringLiteral("a_name"), curAdmin},
                            {QStringLiteral("t_ph"), l.note},
                            {t.baseQty, l.baseQty},
                            {QStringLiteral("g_zhxs"), l.factor},
                            {QStringLiteral("dw_name"), l.unit},
                            {QStringLiteral("g_sptm"), l.barcode}});
}

void insertBasketRow(const Line &l)
{
    const LineTable &t = basketTable();
    // A basket row has no number, only the operator, and it also carries the rate in ts_dzl.
    db::insertRow(t.table, {{QStringLiteral("g_sn"), l.goodsSn},
                            {t.price, l.price},
                            {t.qty, l.qty},
                            {t.amount, l.amount},
                            {QStringLiteral("ts_dzl"), l.rate},
                            {QStringLiteral("a_name"), curAdmin},
                            {QStringLiteral("t_ph"), l.note},
                            {QStringLiteral("g_zhxs"), l.factor},
                            {t.baseQty, l.baseQty},
                            {QStringLiteral("dw_name"), l.unit},
                            {QStringLiteral("g_sptm"), l.barcode}});
}

void updateLine(const LineTable &t, const Line &l, qint64 id)
{
    // The goods, the operator and the number stay as they are. The bound values follow the set
    // list's order, with the id last.
    db::runSql(QStringLiteral("update %1 set %2=?,%3=?,%4=?,t_ph=?,g_zhxs=?,%5=?,dw_name=?,g_sptm=? where id=?")
                   .arg(t.table, t.price, t.qty, t.amount, t.baseQty),
               {l.price, l.qty, l.amount, l.note, l.factor, l.baseQty, l.unit, l.barcode, id});
}

void writePurchaseLine(const QString &mode, const Line &l, const QString &number, qint64 id)
{
    static const LineTable receipt{QStringLiteral("jxc_jhsp"), QStringLiteral("jh_dj"), QStringLiteral("jh_sl"),
                                   QStringLiteral("jh_zje"), QStringLiteral("jh_zsl")};
    if (mode == QLatin1String("cgjh_new"))
        insertLine(receipt, l, number);
    else if (mode == QLatin1String("cgjh") || mode == QLatin1String("cgjh_modish"))
        updateLine(receipt, l, id);
    else if (mode == QLatin1String("cgjh_add"))
        insertBasketRow(l);
    else if (mode == QLatin1String("cgjh_modi"))
        updateLine(basketTable(), l, id);
}

} // namespace linedialog
