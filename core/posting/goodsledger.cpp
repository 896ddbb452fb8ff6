/*
 * Reads a document's stock-ledger rows, leaving out the discount goods "00000000", and posts them
 * onto the goods records. moveGoods splits the rows into rounds in which each goods item appears
 * once. Each round reads its goods' costs if the move needs them, writes the round's goods records
 * through one KeyedUpdate, and re-runs each goods' ledger before the next round starts. A second
 * row of the same goods therefore sees the record the first row left. The average helpers give the
 * cost a row leaves or takes back, and returnedQuantities moves department returns onto their
 * issue lines.
 */
#include "core/posting/goodsledger.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/posting/ledger.h"
#include "core/session/session.h"
#include "platform/data/displayformat.h"


QVector<LedgerRow> postedRows(const QString &number, qint64 afterId)
{
    QVector<LedgerRow> rows;
    // Columns in LedgerRow's order; an ordinary posted row has factor 1.
    db::forEachRow(QStringLiteral("select id,g_sn,gl_sl,gl_zje,gl_dj,id2,gl_kdrq from jxc_goodslist "
                                  "where g_sn<>'00000000' and gl_djh=? and id>? order by id"),
                   {number, afterId}, [&](const QSqlQuery &it) {
                       rows.append({it.value(0).toLongLong(), it.value(1).toString(), it.value(2).toDouble(),
                                    it.value(3).toDouble(), it.value(4).toDouble(), it.value(5).toLongLong(), 1,
                                    it.value(6).toString()});
                   });
    return rows;
}

QVector<LedgerRow> returnRows(const QString &number, qint64 afterId)
{
    QVector<LedgerRow> rows;
    // The factor comes from the first issue line, by id, with the same number and id2.
    db::forEachRow(QStringLiteral("select a.id,a.g_sn,a.gl_sl,a.gl_zje,a.gl_dj,a.id2,"
                                  "(select b.g_zhxs from jxc_bmlysp b where b.gl_djh=a.gl_djh and "
                                  "b.id2=a.id2 order by b.id LIMIT 1),a.gl_kdrq from jxc_goodslist a "
                                  "where a.g_sn<>'00000000' and a.gl_djh=? and a.id>? order by a.id"),
                   {number, afterId}, [&](const QSqlQuery &it) {
                       // A missing factor reads as 0, and both 0 and missing count as 1.
                       const double factor = it.value(6).toDouble();
                       rows.append({it.value(0).toLongLong(), it.value(1).toString(), it.value(2).toDouble(),
                                    it.value(3).toDouble(), it.value(4).toDouble(), it.value(5).toLongLong(),
                                    factor == 0 ? 1.0 : factor, it.value(7).toString()});
                   });
    return rows;
}

void returnedQuantities(const QVector<LedgerRow> &returnRows, int sign)
{
    // Keyed by the issue line's id; a NULL ly_hhsl counts as 0 before the addition.
    KeyedUpdate update(QStringLiteral("jxc_bmlysp"), {QStringLiteral("id"), KeyedUpdate::Int},
                       {{QStringLiteral("returned"), KeyedUpdate::Amount}},
                       QStringLiteral("ly_hhsl=") +
                           dialect::round(QStringLiteral("COALESCE(ly_hhsl,0)+v.returned"), db::storedDecimals),
                       returnRows.size());
    for (const LedgerRow &r : returnRows)
        update.write({sign * r.qty / r.factor, r.id2});
    update.finish();
}

QHash<QString, StockCost> stockCosts(const QStringList &goods)
{
    QHash<QString, StockCost> costs;
    db::Params names;
    for (const QString &g : goods)
        names << g;
    db::forEachRow(QStringLiteral("select g_sn,g_kc,g_pjjj from jxc_goods where g_sn in (") + db::inList(&names) +
                       QLatin1Char(')'),
                   names, [&](const QSqlQuery &it) {
                       // Goods with no record get no entry; costs.value then yields StockCost's 0
                       // and 0.
                       costs.insert(it.value(0).toString(), {it.value(1).toDouble(), it.value(2).toDouble()});
                   });
    return costs;
}

double averageAfter(const StockCost &g, double qty, double amount, double price, double nudge, int places)
{
    // E.g. stock 10 at average 5, row 10 for 70: (50 + 70) / 20 = 6, plus nudge, rounded.
    const double stock = g.stock + qty;
    if (stock <= 0)
        return price;
    return displayformat::roundHalfAway((g.stock * g.average + amount) / stock + nudge, places);
}

BackOut backOutAverage(const StockCost &g, double qty, double amount, double nudge, int places)
{
    // E.g. stock 20 at average 6, taking back 10 for 70: (120 − 70) / 10 = 5.
    const double stock = g.stock - qty;
    if (stock <= 0)
        return {false, 0};
    return {true, displayformat::roundHalfAway((g.stock * g.average - amount) / stock + nudge, places)};
}

void moveGoods(const QVector<LedgerRow> &rows, const GoodsMove &move, bool removeRows,
               const std::function<void(const LedgerRow &)> &alsoPerRow)
{
    // Round k holds each goods item's k-th row, in row order.
    QVector<QVector<const LedgerRow *>> rounds;
    QHash<QString, int> seen;
    for (const LedgerRow &r : rows) {
        // k counts the goods' earlier rows, e.g. rows A, B, A give rounds [A, B] and [A].
        const int k = seen[r.goods]++;
        if (k == rounds.size())
            rounds.append(QVector<const LedgerRow *>());
        rounds[k].append(&r);
    }
    for (const QVector<const LedgerRow *> &round : std::as_const(rounds)) {
        QStringList goods;
        for (const LedgerRow *r : round)
            goods << r->goods;
        // Read per round, after the previous round's writes, so a cost comes from the record as it
        // now stands.
        const QHash<QString, StockCost> costs = move.readsCost ? stockCosts(goods) : QHash<QString, StockCost>();
        KeyedUpdate update(QStringLiteral("jxc_goods"), {QStringLiteral("g_sn"), KeyedUpdate::Text}, move.values,
                           move.assignments, round.size());
        QVector<ledger::GoodsStart> starts;
        for (const LedgerRow *r : round) {
            // The goods code goes after the row's values as the update's key.
            update.write(move.valuesOf(*r, costs.value(r->goods)) << r->goods);
            // Only a cancel passes the row's id, so the ledger re-run removes it.
            starts.append({r->goods, r->date, removeRows ? r->id : 0});
        }
        update.finish();
        ledger::recalcGoods(starts);
        if (alsoPerRow)
            for (const LedgerRow *r : round)
                alsoPerRow(*r);
    }
}
