#include "core/ledger.h"

#include "core/db.h"
#include "core/postinglocks.h"
#include "core/session.h"
#include "core/transaction.h"
#include "platform/displayformat.h"

#include <QVector>

// Every row of a goods item is decided by the rows before it in ledger order (date, then
// id) and by nothing a previous re-run wrote: its before-values are the after-values of
// the row before it (0 and 0 for the first row), and a carried average of 0 is replaced by
// the unit price of the first priced receipt from that row on (then the goods' purchase
// price). So a re-run from any row gives the same rows as a re-run from the first, and a
// second re-run writes nothing.

namespace {

using displayformat::roundHalfAway;

bool isCostBearing(const QString &f)
{
    return f == QLatin1String("cj") || f == QLatin1String("ct") || f == QLatin1String("sc") ||
           f == QLatin1String("st");
}

bool addsToStock(const QString &f)
{
    return isCostBearing(f) || f == QLatin1String("pd");
}

bool takesFromStock(const QString &f)
{
    return f == QLatin1String("xs") || f == QLatin1String("xt") || f == QLatin1String("ly") ||
           f == QLatin1String("lt") || f == QLatin1String("dh");
}

// Rows whose own price is a known unit cost of goods coming in: opening stock, purchase
// and production receipts. The same condition in SQL for the rows before a re-run.
const char *const kPricedIncoming = "gl_flag in ('qc','cj','sc') and gl_dj>0";

bool isPricedIncoming(const QString &f, double price)
{
    return price > 0 && (f == QLatin1String("qc") || f == QLatin1String("cj") || f == QLatin1String("sc"));
}

struct Row {
    qint64 id;
    QString flag;
    double sl, zje, dj;
    QVariant kc, pjjj, kczje, sqsl, sqje;   // as stored before the re-run (NULL when never written)
};

bool unchanged(double now, const QVariant &stored)
{
    return !stored.isNull() && stored.toDouble() == now;
}

// The first date the re-run must walk to recompute every row that a change from date D on
// can reach. Rows valued while the carried average was 0 took their cost from the first
// priced receipt after them; when no priced receipt lies between such a row and D, that
// cost is found at D or later and may have changed, so the walk begins at the row's date.
QString firstDateToWalk(const QString &G, const QString &D)
{
    const RowSet priced = db::readRows(QStringLiteral("select gl_kdrq,id from jxc_goodslist where g_sn=? and gl_kdrq<? and ") +
                                           QLatin1String(kPricedIncoming) +
                                           QStringLiteral(" order by gl_kdrq desc,id desc LIMIT 1"),
                                       {G, D});
    RowSet from;
    if (priced.rowCount() == 0) {
        // The first row of the goods starts with an average of 0.
        from = db::readRows(QStringLiteral("select gl_kdrq from jxc_goodslist where g_sn=? and gl_kdrq<? "
                                           "order by gl_kdrq,id LIMIT 1"), {G, D});
    } else {
        const QVariant date = priced.value(0, 0), id = priced.value(0, 1);
        from = db::readRows(QStringLiteral("select gl_kdrq from jxc_goodslist where g_sn=? and gl_kdrq<? and "
                                           "(gl_kdrq>? or (gl_kdrq=? and id>=?)) and coalesce(gl_pjjj,0)=0 "
                                           "order by gl_kdrq,id LIMIT 1"), {G, D, date, date, id});
    }
    return from.rowCount() > 0 ? from.text(0, 0) : D;
}

} // namespace

void recalcGoodsList(const QString &rowIdText, const QString &mode)
{
    const qint64 start = rowIdText.isEmpty() ? 0 : rowIdText.toLongLong();
    Transaction tx;

    const RowSet startRow = db::readRows(
        QStringLiteral("select id,g_sn,gl_djh,gl_kdrq,gl_flag from jxc_goodslist where id=?"), {start});
    if (startRow.rowCount() == 0) {
        tx.commit();
        return;
    }
    const QString G = startRow.text(0, QStringLiteral("g_sn"));
    postinglocks::lockGoods({G});
    const QString D = firstDateToWalk(G, startRow.text(0, QStringLiteral("gl_kdrq")));
    const bool removeStart = mode == QLatin1String("1");

    // Stock, value and average after the last row before the walk; 0, 0 and 0 when none.
    double q = 0, v = 0, a = 0;
    const RowSet before = db::readRows(QStringLiteral("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn=? "
                                                      "and gl_kdrq<? order by gl_kdrq desc,id desc LIMIT 1"), {G, D});
    if (before.rowCount() > 0) {
        q = before.number(0, QStringLiteral("gl_kc"));
        v = before.number(0, QStringLiteral("gl_kczje"));
        a = before.number(0, QStringLiteral("gl_pjjj"));
    }

    // The rows to re-run, read into memory first.
    QString sql = QStringLiteral("select id,gl_flag,gl_sl,gl_zje,gl_dj,gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje "
                                 "from jxc_goodslist where g_sn=? and gl_kdrq>=?");
    db::Params params{G, D};
    if (removeStart) {
        sql += QStringLiteral(" and id<>?");
        params << start;
    }
    sql += QStringLiteral(" order by gl_kdrq,id");
    QVector<Row> rows;
    {
        QSqlQuery it = db::openSelect(sql, params);
        while (it.next())
            rows.append({it.value(0).toLongLong(), it.value(1).toString(), it.value(2).toDouble(),
                         it.value(3).toDouble(), it.value(4).toDouble(), it.value(5), it.value(6), it.value(7),
                         it.value(8), it.value(9)});
        db::checkRows(it);
    }

    // The cost a row falls back on when the carried average is 0: the price of the first
    // priced receipt from that row on, else the goods' purchase price (read when needed).
    QVector<double> laterCost(rows.size());
    double next = 0;
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        if (isPricedIncoming(rows[i].flag, rows[i].dj))
            next = rows[i].dj;
        laterCost[i] = next;
    }
    bool purchasePriceRead = false;
    double purchasePrice = 0;

    const int ad = amountDecimals, qd = qtyDecimals;
    db::Statement update(QStringLiteral("update jxc_goodslist set gl_sqsl=?,gl_sqje=?,gl_pjjj=?,gl_kc=?,gl_kczje=? "
                                        "where id=?"));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        const double sqsl = q, sqje = v;
        if (a == 0) {
            a = laterCost[i];
            if (a == 0) {
                if (!purchasePriceRead) {
                    purchasePrice = db::getSqlValue(QStringLiteral("select g_jj from jxc_goods where g_sn=?"), {G}).toDouble();
                    purchasePriceRead = true;
                }
                a = purchasePrice;
            }
        }
        const bool cost = isCostBearing(r.flag);
        if (addsToStock(r.flag))
            q += r.sl;
        else if (takesFromStock(r.flag))
            q -= r.sl;
        if (cost && q > 0) {
            q = roundHalfAway(q, qd);
            if (q > 0)
                a = (r.zje + v) / q;
        }
        if (cost && q < 0)
            a = r.dj;
        if (r.flag == QLatin1String("qc"))
            q = r.kc.toDouble();
        if (a < 0)
            a = r.dj;
        if (cost && q > 0)
            v = r.zje + v;
        else
            v = a * q;
        if (q == 0)
            v = 0;
        a = roundHalfAway(a, ad);
        v = roundHalfAway(v, ad);
        q = roundHalfAway(q, qd);

        // Each changed row is written once; an unchanged one not at all.
        const bool same = unchanged(sqsl, r.sqsl) && unchanged(sqje, r.sqje) && unchanged(a, r.pjjj) &&
                          unchanged(q, r.kc) && unchanged(v, r.kczje);
        if (!same)
            update.exec({sqsl, sqje, a, q, v, r.id});
    }

    if (removeStart)
        db::runSql(QStringLiteral("delete from jxc_goodslist where id=?"), {start});

    // Stock and average of the goods from its last row; with no row left the stock is 0
    // and the average stays as it was.
    const RowSet last = db::readRows(QStringLiteral("select gl_kc,gl_pjjj from jxc_goodslist where g_sn=? "
                                                    "order by gl_kdrq desc,id desc LIMIT 1"), {G});
    if (last.rowCount() > 0)
        db::runSql(QStringLiteral("update jxc_goods set g_kc=?,g_pjjj=? where g_sn=?"),
                   {last.value(0, 0), last.value(0, 1), G});
    else
        db::runSql(QStringLiteral("update jxc_goods set g_kc=0 where g_sn=?"), {G});
    tx.commit();
}
