#include "core/posting/goodsledger.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/session/session.h"
#include "platform/data/displayformat.h"


namespace {

struct StockCost {
    double stock, average;
};

StockCost stockCost(const QString &goods)
{
    const RowSet g = db::readRows(QStringLiteral("select g_kc,g_pjjj from jxc_goods where g_sn=?"), {goods});
    if (g.rowCount() == 0)
        return {0, 0};
    return {g.number(0, QStringLiteral("g_kc")), g.number(0, QStringLiteral("g_pjjj"))};
}

} // namespace

QVector<LedgerRow> postedRows(const QString &number, qint64 afterId)
{
    QVector<LedgerRow> rows;
    QSqlQuery it = db::openSelect(QStringLiteral("select id,g_sn,gl_sl,gl_zje,gl_dj,id2 from jxc_goodslist "
                                                 "where g_sn<>'00000000' and gl_djh=? and id>? order by id"),
                                  {number, afterId});
    while (it.next())
        rows.append({it.value(0).toLongLong(), it.value(1).toString(), it.value(2).toDouble(), it.value(3).toDouble(),
                     it.value(4).toDouble(), it.value(5).toLongLong()});
    db::checkRows(it);
    return rows;
}

QVector<LedgerRow> returnRows(const QString &number, qint64 afterId)
{
    QVector<LedgerRow> rows;
    QSqlQuery it = db::openSelect(QStringLiteral("select a.id,a.g_sn,a.gl_sl,a.gl_zje,a.gl_dj,a.id2,"
                                                 "(select b.g_zhxs from jxc_bmlysp b where b.gl_djh=a.gl_djh and "
                                                 "b.id2=a.id2 order by b.id LIMIT 1) from jxc_goodslist a "
                                                 "where a.g_sn<>'00000000' and a.gl_djh=? and a.id>? order by a.id"),
                                  {number, afterId});
    while (it.next()) {
        const double factor = it.value(6).toDouble();
        rows.append({it.value(0).toLongLong(), it.value(1).toString(), it.value(2).toDouble(), it.value(3).toDouble(),
                     it.value(4).toDouble(), it.value(5).toLongLong(), factor == 0 ? 1.0 : factor});
    }
    db::checkRows(it);
    return rows;
}

void returnedQuantity(const LedgerRow &r, int sign)
{
    db::runSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=") +
                   dialect::round(QStringLiteral("COALESCE(ly_hhsl,0)+?"), db::storedDecimals) +
                   QStringLiteral(" where id=?"),
               {sign * r.qty / r.factor, r.id2});
}

double averageAfter(const QString &goods, double qty, double amount, double price, double nudge, int places)
{
    const StockCost g = stockCost(goods);
    const double stock = g.stock + qty;
    if (stock <= 0)
        return price;
    return displayformat::roundHalfAway((g.stock * g.average + amount) / stock + nudge, places);
}

BackOut backOutAverage(const QString &goods, double qty, double amount, double nudge, int places)
{
    const StockCost g = stockCost(goods);
    const double stock = g.stock - qty;
    if (stock <= 0)
        return {false, 0};
    return {true, displayformat::roundHalfAway((g.stock * g.average - amount) / stock + nudge, places)};
}
