/*
 * Builds the ledger detail SQL and runs the ledger summary over jxc_goodslist, whose rows carry a
 * kind (gl_flag), a quantity, an amount and the running balance after them (gl_kc, gl_kczje). The
 * detail is a single select: the goods of the chosen class and key, joined with their period rows,
 * each row split into incoming and outgoing columns by the kind predicates, plus undated balance
 * rows when periodOnly is off. The summary writes partial figures into jxc_jxchz, several rows per
 * goods, and summaryResultSql adds them up per goods.
 */
#include "stock/ledgerreports.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/transaction.h"
#include "platform/widgets/period.h"

namespace ledgerreports {

namespace {

// Kept quoted so that it is pasted into the SQL text as a literal rather than bound; the balance
// rows and the summary's movement inserts leave this goods out, and the summary gives it amounts
// only.
const QString discountGoods = QStringLiteral("'00000000'");

// " and (<g>.g_sn like ? or …)" over number, initials, name and model (gg_name); "" for
// an empty key, which every goods contains.
QString keyCondition(const QString &goods, const QString &key, QVariantList *params)
{
    // An empty key adds no condition and no parameter.
    if (key.isEmpty())
        return QString();
    QStringList columns;
    // Each column is prefixed with the caller's alias, so the same condition serves the goods
    // table as n or as b.
    for (const char *c : {"g_sn", "g_jm", "g_name", "gg_name"})
        columns << goods + QLatin1Char('.') + QLatin1String(c);
    return QStringLiteral(" and ") + dialect::containsAny(columns, key, params);
}

// The detail's kinds. Incoming: receipts, returns coming back, stocktakings (signed) and
// opening stock; outgoing: what leaves. Returns are stored negative and shown positive.
// A sale line with a negative quantity is a customer return.
const QString saleBack = QStringLiteral("(gl_flag='xs' and gl_sl<0)");
// Opening stock and stocktakings count as incoming as stored, so a negative stocktaking lowers the
// incoming column: a pd row with gl_sl -5 gives rksl -5.
const QString incomingAsStored = QStringLiteral("gl_flag in ('cj','sc','pd','qc')");
// Returns are negated to show positive: an xt row with gl_sl -2 gives rksl 2.
const QString incomingNegated = QStringLiteral("(gl_flag in ('xt','lt') or ") + saleBack + QLatin1Char(')');
// A sale of zero quantity falls here with zero figures; a negative sale matches saleBack and goes
// to incoming instead.
const QString outgoingAsStored = QStringLiteral("(gl_flag='ly' or (gl_flag='xs' and gl_sl>=0))");
const QString outgoingNegated = QStringLiteral("gl_flag in ('ct','st')");

QString sided(const QString &asStored, const QString &negated, const QString &field)
{
    // A row that matches neither predicate gets 0, so each row fills only one side, incoming or
    // outgoing.
    return QStringLiteral("case when %1 then %3 when %2 then -%3 else 0 end").arg(asStored, negated, field);
}

QString dnoteCase()
{
    // Names the document type per kind; a sale row is split by its sign, and any other kind,
    // opening stock included, reads as 期初数.
    return QStringLiteral("case when gl_flag='cj' then '采购入库单' when gl_flag='sc' then '生产入库单' "
                          "when gl_flag='ct' then '采购退货单' when gl_flag='st' then '次品返工单' "
                          "when gl_flag='ly' then '部门领用单' when gl_flag='xt' then '顾客退货单' "
                          "when gl_flag='lt' then '部门退回单' "
                          "when gl_flag='xs' then case when gl_sl<0 then '顾客退货单' else '商品销售单' end "
                          "when gl_flag='pd' then '库存盘点单' else '期初数' end");
}

// Rows of the ledger alias l with no date and no movement, keeping the balance after them.
QString undatedColumns()
{
    // The columns follow the order of the period select so the rows can join it through union all;
    // the empty date sorts them first, and the zero movement columns add nothing to incoming or
    // outgoing.
    return QStringLiteral("l.id,l.gl_flag,l.gl_djh,'' as gl_kdrq,l.g_sn,l.g_name,l.gl_kc,l.gl_pjjj,l.gl_kczje,"
                          "'' as gl_checker,'' as gl_chkrq,'' as a_name,'' as ghs_name,l.t_ph,'' as dnote,"
                          "0 as rkdj,0 as rksl,0 as rkje,0 as ckdj,0 as cksl,0 as ckje");
}

// The id of each goods' last row (latest date, then highest id) among the rows matching
// rowCondition (over the ledger alias x), as column lid, one row per goods of jxc_goods
// (alias n) matching goodsCondition. One index seek per goods.
QString lastRowIds(const QString &rowCondition, const QString &goodsCondition)
{
    // Correlated per goods: a goods with no matching row gets a null lid, which the caller's join
    // l.id=t.lid drops. rowCondition's placeholders come before goodsCondition's in the text, so
    // their parameters must be appended in that order.
    return QStringLiteral("(select (select x.id from jxc_goodslist x where x.g_sn=n.g_sn%1 "
                          "order by x.gl_kdrq desc,x.id desc%2) as lid from jxc_goods n where n.g_sn<>%3%4) t")
        .arg(rowCondition, dialect::limit(1), discountGoods, goodsCondition);
}

QString classCondition(const QString &column, const QString &classSn, QVariantList *params)
{
    // An empty class code adds nothing, so every class is listed.
    if (classSn.isEmpty())
        return QString();
    *params << classSn;
    return QStringLiteral(" and %1=?").arg(column);
}

} // namespace

Sql detailSql(const Filter &f)
{
    Sql s;
    const QString start = period::startValue(f.start);
    const QString end = period::endValue(f.end);
    s.text = QStringLiteral("select a.gc_name,a.dw_name,a.gg_name,a.color_name,c.* from "
                            "(select m.gc_name,n.g_sn,n.dw_name,n.gg_name,n.color_name "
                            "from jxc_goodsclass m,jxc_goods n where m.gc_sn=n.gc_sn");
    s.text += keyCondition(QStringLiteral("n"), f.key, &s.params);
    s.text += classCondition(QStringLiteral("m.gc_sn"), f.classSn, &s.params);
    // With periodOnly the inner join keeps only goods that have rows in the period; otherwise the
    // outer join lists every goods of part a, and a goods with no rows at all gets null c columns.
    s.text += f.periodOnly ? QStringLiteral(") a inner join ") : QStringLiteral(") a left outer join ");

    // Opening-stock rows enter the period only when their quantity is non-zero; the other listed
    // kinds always do.
    s.text += QStringLiteral("(select id,gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_kc,gl_pjjj,gl_kczje,gl_checker,"
                             "gl_chkrq,a_name,ghs_name,t_ph,") +
              dnoteCase() + QStringLiteral(" as dnote,") +
              QStringLiteral("case when %1 or %2 then gl_dj else 0 end as rkdj,").arg(incomingAsStored, incomingNegated) +
              sided(incomingAsStored, incomingNegated, QStringLiteral("gl_sl")) + QStringLiteral(" as rksl,") +
              sided(incomingAsStored, incomingNegated, QStringLiteral("gl_zje")) + QStringLiteral(" as rkje,") +
              QStringLiteral("case when %1 or %2 then gl_dj else 0 end as ckdj,").arg(outgoingAsStored, outgoingNegated) +
              sided(outgoingAsStored, outgoingNegated, QStringLiteral("gl_sl")) + QStringLiteral(" as cksl,") +
              sided(outgoingAsStored, outgoingNegated, QStringLiteral("gl_zje")) + QStringLiteral(" as ckje ") +
              QStringLiteral("from jxc_goodslist where gl_kdrq>=? and gl_kdrq<=? and "
                             "(gl_flag in ('cj','sc','ct','st','xs','ly','xt','lt','pd') or (gl_flag='qc' and gl_sl<>0))");
    // Bound after the key and class parameters of part a, which is where these placeholders stand
    // in the text.
    s.params << start << end;

    if (!f.periodOnly) {
        // The balance carried into the period: the last row before it other than opening stock.
        QVariantList keyParams;
        // Built in a separate list because these placeholders come after the start bound inside
        // lastRowIds.
        const QString goods = keyCondition(QStringLiteral("n"), f.key, &keyParams);
        // Excludes qc rows, so the carried balance is the one after the goods' last movement
        // before the start; a goods with no such movement gets no carried row.
        s.text += QStringLiteral(" union all select ") + undatedColumns() + QStringLiteral(" from ") +
                  lastRowIds(QStringLiteral(" and x.gl_flag<>'qc' and x.gl_kdrq<?"), goods) +
                  QStringLiteral(",jxc_goodslist l where l.id=t.lid");
        // start binds x.gl_kdrq<?, which precedes the goods condition. The opening-stock union
        // that follows appends its key parameters straight to s.params, since it has no other
        // placeholder, and it takes each goods' qc row with the highest id, whatever its date.
        s.params << start << keyParams;
        // The last opening-stock row.
        s.text += QStringLiteral(" union all select ") + undatedColumns() +
                  QStringLiteral(" from jxc_goodslist l where l.id in (select max(q.id) from jxc_goodslist q,"
                                 "jxc_goods n where q.g_sn=n.g_sn and q.gl_flag='qc' and n.g_sn<>") +
                  discountGoods + keyCondition(QStringLiteral("n"), f.key, &s.params) + QStringLiteral(" group by q.g_sn)");
    }
    // Ordering on coalesce(c.gl_kdrq,'') puts undated rows, and goods with no rows, first;
    // coalesce(c.id,0) keeps one goods' rows of the same date in ledger order.
    s.text += QStringLiteral(") c on a.g_sn=c.g_sn order by coalesce(c.gl_kdrq,''),coalesce(c.g_sn,''),a.g_sn,"
                             "coalesce(c.id,0)");
    return s;
}

RowSet detail(const Filter &f)
{
    const Sql s = detailSql(f);
    return db::readRows(s.text, s.params);
}

Sql summaryResultSql(const Filter &f, const QString &operatorName)
{
    Sql s;
    // Sums the operator's scratch rows per goods, where each figure comes from one kind of insert
    // in summary and the others write 0 there. Key and class narrow the result here, because the
    // movement inserts apply neither.
    s.text = QStringLiteral("select k.*,c.gc_name,b.g_name,b.dw_name,b.gg_name,b.color_name from "
                            "(select g_sn,sum(hz_kc) as gl_kc,sum(hz_kczje) as gl_kczje,sum(hz_rksl) as rksl,"
                            "sum(hz_rkzje) as rkzje,sum(hz_cksl) as cksl,sum(hz_ckzje) as ckzje,sum(hz_glkc) as glkc,"
                            "sum(hz_glkczje) as glkczje from jxc_jxchz where a_name=? group by g_sn) k,"
                            "jxc_goods b,jxc_goodsclass c where k.g_sn=b.g_sn and b.gc_sn=c.gc_sn");
    s.params << operatorName;
    s.text += keyCondition(QStringLiteral("b"), f.key, &s.params);
    s.text += classCondition(QStringLiteral("b.gc_sn"), f.classSn, &s.params);
    s.text += QStringLiteral(" order by k.g_sn");
    return s;
}

RowSet summary(const Filter &f, const QString &operatorName)
{
    const QString start = period::startValue(f.start);
    const QString end = period::endValue(f.end);
    // Every insert below fills its columns in this order: goods, opening quantity and amount,
    // incoming quantity and amount, outgoing quantity and amount, closing quantity and amount,
    // then operator.
    const QString insert = QStringLiteral("insert into jxc_jxchz (g_sn,hz_kc,hz_kczje,hz_rksl,hz_rkzje,hz_cksl,"
                                          "hz_ckzje,hz_glkc,hz_glkczje,a_name) ");
    const QString inPeriod = QStringLiteral(" gl_kdrq>=? and gl_kdrq<=?");
    // The operator name is bound inside the select list, cast so the bare parameter has a type; it
    // stands before the where placeholders, so operatorName comes first in each parameter list.
    const QString op = QStringLiteral("CAST(? AS %1)").arg(dialect::textType(32));

    return runTransaction([&]() -> RowSet {
        Transaction t;
        // Clears only this operator's previous run, so each summary starts empty while other
        // operators' rows stay.
        db::runSql(QStringLiteral("delete from jxc_jxchz where a_name=?"), {operatorName});
        // Purchase and sales discounts on the discount goods: amounts only, the closing amount
        // being sales minus purchase.
        db::runSql(insert + QStringLiteral("select g_sn,0,0,0,sum(gl_zje),0,0,0,-sum(gl_zje),%1 from jxc_goodslist "
                                           "where g_sn=%2 and gl_flag='cj' and")
                                .arg(op, discountGoods) +
                       inPeriod + QStringLiteral(" group by g_sn"),
                   {operatorName, start, end});
        // Together with the purchase insert, purchases of 30 and sales of 50 on the discount goods
        // close at 20 (-30 + 50).
        db::runSql(insert + QStringLiteral("select g_sn,0,0,0,0,0,sum(gl_zje),0,sum(gl_zje),%1 from jxc_goodslist "
                                           "where g_sn=%2 and gl_flag='xs' and")
                                .arg(op, discountGoods) +
                       inPeriod + QStringLiteral(" group by g_sn"),
                   {operatorName, start, end});
        // Incoming (returns are stored negative), stocktakings signed, outgoing.
        const std::pair<QString, QString> movements[] = {
            {QStringLiteral("0,0,sum(abs(gl_sl)),sum(abs(gl_zje)),0,0"),
             QStringLiteral("(gl_flag in ('cj','xt','lt','sc') or (gl_flag='xs' and gl_sl<0))")},
            {QStringLiteral("0,0,sum(gl_sl),sum(gl_zje),0,0"), QStringLiteral("gl_flag='pd'")},
            {QStringLiteral("0,0,0,0,sum(abs(gl_sl)),sum(abs(gl_zje))"),
             QStringLiteral("((gl_flag='xs' and gl_sl>0) or gl_flag in ('ct','ly','st'))")},
        };
        // One insert per predicate. Incoming and outgoing use abs so that returns stored negative
        // count as positive, while the stocktaking insert keeps its sign; the opening and closing
        // columns stay 0.
        for (const auto &[figures, kinds] : movements)
            db::runSql(insert + QStringLiteral("select g_sn,%1,0,0,%2 from jxc_goodslist where g_sn<>%3 and %4 and")
                                    .arg(figures, op, discountGoods, kinds) +
                           inPeriod + QStringLiteral(" group by g_sn"),
                       {operatorName, start, end});

        // Closing and opening balances: the running balance after the goods' last row.
        {
            // end binds x.gl_kdrq<=?, which comes first in the row condition.
            QVariantList p{operatorName, end};
            QString rows = QStringLiteral(" and x.gl_kdrq<=?");
            // With periodOnly the closing balance is the one after the goods' last row inside the
            // period; otherwise it is the one after the goods' last row up to the end, for any
            // goods that has a row by then.
            if (f.periodOnly) {
                rows += QStringLiteral(" and x.gl_kdrq>=?");
                p << start;
            }
            QString goods = keyCondition(QStringLiteral("n"), f.key, &p);
            if (f.periodOnly) {
                // Only goods moved in the period have a row there: found through the date
                // index, rather than one seek for each goods of the catalogue.
                goods += QStringLiteral(" and n.g_sn in (select p.g_sn from jxc_goodslist p where p.gl_kdrq>=? "
                                        "and p.gl_kdrq<=?)");
                p << start << end;
            }
            db::runSql(insert + QStringLiteral("select l.g_sn,0,0,0,0,0,0,l.gl_kc,l.gl_kczje,%1 from ").arg(op) +
                           lastRowIds(rows, goods) + QStringLiteral(",jxc_goodslist l where l.id=t.lid"),
                       p);
        }
        {
            // The opening balance is the one after the goods' last row before the start,
            // opening-stock rows included.
            QVariantList p{operatorName, start};
            QString goods = keyCondition(QStringLiteral("n"), f.key, &p);
            // With periodOnly only goods that already have a row from this run get an opening
            // balance: those with a movement or a closing row in the period.
            if (f.periodOnly) {
                goods += QStringLiteral(" and n.g_sn in (select g_sn from jxc_jxchz where a_name=?)");
                p << operatorName;
            }
            db::runSql(insert + QStringLiteral("select l.g_sn,l.gl_kc,l.gl_kczje,0,0,0,0,0,0,%1 from ").arg(op) +
                           lastRowIds(QStringLiteral(" and x.gl_kdrq<?"), goods) +
                           QStringLiteral(",jxc_goodslist l where l.id=t.lid"),
                       p);
        }
        // Read inside the transaction, before the commit, so the rows just written are what is
        // read back.
        const Sql s = summaryResultSql(f, operatorName);
        RowSet rows = db::readRows(s.text, s.params);
        t.commit();
        return rows;
    });
}

} // namespace ledgerreports
