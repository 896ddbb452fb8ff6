#include "core/ledger.h"

#include "core/db.h"
#include "core/postinglocks.h"
#include "core/session.h"
#include "core/transaction.h"
#include "platform/displayformat.h"

#include <QVector>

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

struct Row {
    qint64 id;
    QString flag;
    double sl, zje, dj;
    double kc, pjjj, kczje;     // as stored before the re-run
    QVariant sqsl, sqje;        // before-values as stored (NULL when never written)
};

double num(const QString &t) { return t.toDouble(); }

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
    const QString D = startRow.text(0, QStringLiteral("gl_kdrq"));
    const bool removeStart = mode == QLatin1String("1");

    // Seed of the before-values: the later (by id) of the last row entered before the
    // start row up to its date, and the last row dated before it.
    const qint64 A = db::getSqlValue(QStringLiteral("select id from jxc_goodslist where gl_kdrq<=? and id<? and g_sn=? "
                                                    "order by id desc LIMIT 1"), {D, start, G}).toLongLong();
    const qint64 B = db::getSqlValue(QStringLiteral("select id from jxc_goodslist where gl_kdrq<? and g_sn=? "
                                                    "order by id desc LIMIT 1"), {D, G}).toLongLong();
    const qint64 P = qMax(A, B);
    double seedQty = 0, seedValue = 0;
    if (P > 0) {
        const RowSet p = db::readRows(QStringLiteral("select gl_kc,gl_kczje from jxc_goodslist where id=?"), {P});
        if (p.rowCount() > 0) {
            seedQty = p.number(0, QStringLiteral("gl_kc"));
            seedValue = p.number(0, QStringLiteral("gl_kczje"));
        }
    }

    // Starting stock, value and average: the last row strictly before the start date.
    // The average comes from that same row, so the result does not depend on which row of
    // the day the re-run starts from; only when it is zero (or missing) does it fall back
    // to the first later row, then to the goods record.
    double q = 0, v = 0, a = 0;
    const RowSet before = db::readRows(QStringLiteral("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn=? "
                                                      "and gl_kdrq<? order by gl_kdrq desc,id desc LIMIT 1"), {G, D});
    if (before.rowCount() > 0) {
        q = before.number(0, QStringLiteral("gl_kc"));
        v = before.number(0, QStringLiteral("gl_kczje"));
        a = before.number(0, QStringLiteral("gl_pjjj"));
    }
    if (a == 0)
        a = num(db::getSqlValue(QStringLiteral("select gl_pjjj from jxc_goodslist where g_sn=? and gl_kdrq>=? "
                                               "and id<>? order by gl_kdrq,id LIMIT 1"), {G, D, start}));
    if (a == 0)
        a = num(db::getSqlValue(QStringLiteral("select g_pjjj from jxc_goods where g_sn=?"), {G}));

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
                         it.value(3).toDouble(), it.value(4).toDouble(), it.value(5).toDouble(),
                         it.value(6).toDouble(), it.value(7).toDouble(), it.value(8), it.value(9)});
    }

    const int ad = amountDecimals, qd = qtyDecimals;
    db::Statement update(QStringLiteral("update jxc_goodslist set gl_sqsl=?,gl_sqje=?,gl_pjjj=?,gl_kc=?,gl_kczje=? "
                                        "where id=?"));
    for (const Row &r : rows) {
        // Rows entered before the seed row keep their before-values as stored.
        QVariant sqsl = r.sqsl, sqje = r.sqje;
        if (r.id >= A) {
            sqsl = seedQty;
            sqje = seedValue;
            seedQty = r.kc;
            seedValue = r.kczje;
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
            q = r.kc;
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
        auto unchanged = [](const QVariant &now, const QVariant &stored) {
            return now.isNull() == stored.isNull() && now.toDouble() == stored.toDouble();
        };
        const bool same = unchanged(sqsl, r.sqsl) && unchanged(sqje, r.sqje) && a == r.pjjj && q == r.kc &&
                          v == r.kczje;
        if (!same)
            update.exec({sqsl, sqje, a, q, v, r.id});
    }

    if (removeStart)
        db::runSql(QStringLiteral("delete from jxc_goodslist where id=?"), {start});

    const RowSet last = db::readRows(QStringLiteral("select gl_kc,gl_pjjj from jxc_goodslist where g_sn=? "
                                                    "order by gl_kdrq desc,id desc LIMIT 1"), {G});
    QVariant stock = 0.0, average = a;
    if (last.rowCount() > 0) {
        stock = last.value(0, 0);
        average = last.value(0, 1);
    }
    db::runSql(QStringLiteral("update jxc_goods set g_kc=?,g_pjjj=? where g_sn=?"), {stock, average, G});
    tx.commit();
}
