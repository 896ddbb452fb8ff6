/*
 * Builds the SQL text and bound parameters for the stock list, a goods' ledger and the stock
 * alarm, and runs the stock list itself. stockListSql adds one bound clause for each filter that
 * is set, and its parameters follow the placeholders in order. stockList reads the rows and
 * renames the value columns. The other builders return their Sql for the caller to run.
 */
#include "stock/stockquery.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "platform/widgets/period.h"

namespace stockquery {

namespace {
// Named so that the goods table's own g_hyj, which a.* brings too, cannot shadow it.
const QString computedHyj = QStringLiteral("kccx_hyj");
} // namespace

// Starts from every goods row with g_jy=0 except the one excluded number, joined to its class. It
// then narrows by class, key and stock range, in that order.
Sql stockListSql(const StockFilter &f)
{
    Sql s;
    s.text = QStringLiteral("select a.*,b.gc_name,a.g_kc*a.g_jj as hsje,a.g_kc*a.g_pjjj as %1 "
                            "from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn "
                            "and a.g_sn<>'00000000' and a.g_jy=0")
                 .arg(computedHyj);
    if (!f.classSn.isEmpty()) {
        s.text += QStringLiteral(" and a.gc_sn like ?");
        // A prefix match: class sn "01" binds "01%", which also takes in "0101", "0102" and so on,
        // so the goods of sub-classes come too.
        s.params << f.classSn + QLatin1Char('%');
    }
    if (!f.key.isEmpty()) {
        QStringList columns;
        for (const char *c : {"g_sn", "g_name", "g_jm", "gg_name", "dw_name", "color_name", "g_sptm"})
            columns << QStringLiteral("a.") + QLatin1String(c);
        // containsAny is handed s.params for its own values, after the class value, so the values
        // stay in placeholder order.
        s.text += QStringLiteral(" and ") + dialect::containsAny(columns, f.key, &s.params);
    }
    if (f.rangeOn) {
        s.text += QStringLiteral(" and a.g_kc>=? and a.g_kc<=?");
        // Both bounds are bound as given. With from greater than to, no row can match.
        s.params << f.from << f.to;
    }
    s.text += QStringLiteral(" order by a.g_sn");
    return s;
}

RowSet stockList(const StockFilter &f)
{
    const Sql s = stockListSql(f);
    RowSet rows = db::readRows(s.text, s.params);
    // A negative index means the table brought no g_hyj. The stored column must give up the name
    // before the computed one takes it, or two columns would carry g_hyj.
    const int stored = rows.column(QStringLiteral("g_hyj"));
    if (stored >= 0)
        rows.renameColumn(stored, QStringLiteral("g_hyj_goods"));
    rows.renameColumn(rows.column(computedHyj), QStringLiteral("g_hyj"));
    return rows;
}

const QStringList &typedFilterColumns()
{
    // Built once on first call. These are the query key's seven columns plus g_bz.
    static const QStringList c{QStringLiteral("g_jm"),    QStringLiteral("g_name"),     QStringLiteral("g_sn"),
                               QStringLiteral("gg_name"), QStringLiteral("dw_name"),    QStringLiteral("color_name"),
                               QStringLiteral("g_bz"),    QStringLiteral("g_sptm")};
    return c;
}

bool isBelowMinimum(const RowSet &rows, int row)
{
    return rows.number(row, QStringLiteral("g_kc")) < rows.number(row, QStringLiteral("g_zdkc"));
}

Sql goodsLedgerSql(const QString &goodsSn, const QDate &start, const QDate &end)
{
    // The period helpers give the bounds of gl_kdrq for the two inclusive comparisons. Rows are
    // ordered by id, not by gl_kdrq.
    return {QStringLiteral("select * from jxc_goodslist where gl_kdrq>=? and gl_kdrq<=? and g_sn=? order by id desc"),
            {period::startValue(start), period::endValue(end), goodsSn}};
}

Sql alarmSql(const QString &key)
{
    Sql s;
    // The text ends in "and" because the key clause is always appended here, unlike stockListSql,
    // which skips an empty key.
    s.text = QStringLiteral("select g_sn,g_name,dw_name,gg_name,color_name,g_zdkc,g_kc as kc from jxc_goods "
                            "where g_kc<g_zdkc and g_sn<>'00000000' and g_jy=0 and ");
    // Ordering by g_kc puts the lowest stock first; g_sn breaks ties.
    s.text += dialect::containsAny({QStringLiteral("g_sn"), QStringLiteral("g_name"), QStringLiteral("g_jm"),
                                    QStringLiteral("gg_name")},
                                   key, &s.params) +
              QStringLiteral(" order by g_kc,g_sn");
    return s;
}

} // namespace stockquery
