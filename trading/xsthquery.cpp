/*
 * SQL builders for the query page's XT row: audited return headers (th_status 1) for the document
 * list, returned goods totalled per goods item, and ledger rows flagged 'xt' for the detail list
 * and each goods item's rows. Stored amounts and ledger quantities are multiplied by −1 so they
 * show positive. Every builder appends its parameters in the order their placeholders appear in
 * the text. queryRow wires these builders, the set names and the line and ledger columns into one
 * QueryKind.
 */
#include "trading/xsthquery.h"

#include "core/database/dialect.h"
#include "docframe/docpending.h"
#include "platform/data/rowset.h"
#include "platform/widgets/period.h"

namespace xsth::query {

namespace {

// The search: a chosen customer by its code, else the text in the number or the
// customer's name and short code (the ledger rows: their party name).
QString searchCondition(const PartyFilter &f, const QString &code, const QStringList &textColumns, QVariantList &params)
{
    const QString text = docframe::pending::partyKey(f.text);
    // An empty key adds no condition, even when a chooser code is set.
    if (text.isEmpty())
        return QString();
    if (!f.code.isEmpty()) {
        params << f.code;
        // A chosen code matches on that column alone and ignores the typed text.
        return QStringLiteral(" and %1=?").arg(code);
    }
    QStringList likes;
    for (const QString &c : textColumns) {
        likes << c + QStringLiteral(" like ? escape '\\'");
        // Each column's like needs its own copy of the pattern, since each ? binds one value.
        params << dialect::containsPattern(text);
    }
    return QStringLiteral(" and (") + likes.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// The return ledger rows of the period, optionally of one goods item.
Sql ledgerSql(const docframe::DocWindowKind &k, const QString &goodsSn, const QDate &from, const QDate &to,
              const PartyFilter &f)
{
    Sql s;
    s.text = QStringLiteral("select *,(-1*gl_sl) as sl,(-1*gl_zje) as zje from jxc_goodslist where gl_flag='xt'");
    // Null, not merely empty, skips the goods filter: mxbSql passes QString() for every goods
    // item, while any non-null value, even empty, adds g_sn=?.
    if (!goodsSn.isNull()) {
        s.text += QStringLiteral(" and g_sn=?");
        s.params << goodsSn;
    }
    s.text += searchCondition(f, QStringLiteral("ghs_sn"), {QStringLiteral("gl_djh"), QStringLiteral("ghs_name")}, s.params);
    s.text += QStringLiteral(" and gl_kdrq>=? and gl_kdrq<=? order by ") + k.pages.mxbOrder;
    // The dates follow the search parameters because their placeholders come after the search
    // condition.
    s.params << period::startValue(from) << period::endValue(to);
    return s;
}

} // namespace

Sql djbSql(const docframe::DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f)
{
    Sql s;
    // With th_yfje −200 and th_sfje −150, yfje shows 200, sfje 150 and wfje 50.
    s.text = QStringLiteral(
        "select a.*,a.gl_djh as djh,a.th_xsrq as rq,(-1*a.th_yfje)-(-1*a.th_sfje) as wfje,-1*a.th_yfje as yfje,"
        "-1*a.th_sfje as sfje,a.th_note as dnote,b.kh_name,b.kh_jm,'销售退货' as gtype,0 as yhje,'1' as dsort"
        " from jxc_xsthd a,jxc_khxx b where a.kh_sn=b.kh_sn and a.th_status=1");
    s.text += searchCondition(f, QStringLiteral("a.kh_sn"),
                              {QStringLiteral("a.gl_djh"), QStringLiteral("b.kh_name"), QStringLiteral("b.kh_jm")}, s.params);
    s.text += QStringLiteral(" and a.th_xsrq>=? and a.th_xsrq<=? order by ") + k.pages.djbOrder;
    s.params << period::startValue(from) << period::endValue(to);
    return s;
}

Sql hzbSql(const docframe::DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f)
{
    Sql s;
    s.text = QStringLiteral(
        "select a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.sl,b.zje from jxc_goods a,"
        "(select c.g_sn,sum(c.th_sl) as sl,sum(c.th_zje) as zje from jxc_xsthsp c,jxc_xsthd d,jxc_khxx e"
        " where c.gl_djh=d.gl_djh and d.kh_sn=e.kh_sn and d.th_status=1 and d.th_xsrq>=? and d.th_xsrq<=?");
    // Here the dates go in before the search parameters, because their placeholders sit in the
    // subquery ahead of the search condition.
    s.params << period::startValue(from) << period::endValue(to);
    s.text += searchCondition(f, QStringLiteral("d.kh_sn"),
                              {QStringLiteral("d.gl_djh"), QStringLiteral("e.kh_name"), QStringLiteral("e.kh_jm")}, s.params);
    // Totals are grouped per goods code inside the subquery and then joined to jxc_goods for the
    // goods' descriptive columns.
    s.text += QStringLiteral(" group by c.g_sn) b where a.g_sn=b.g_sn order by ") + k.pages.hzbOrder;
    return s;
}

Sql mxbSql(const docframe::DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f)
{
    return ledgerSql(k, QString(), from, to, f);
}

Sql goodsLinesSql(const docframe::DocWindowKind &k, const RowSet &rows, int row, const QDate &from, const QDate &to,
                  const PartyFilter &f)
{
    return ledgerSql(k, rows.text(row, QStringLiteral("g_sn")), from, to, f);
}

docframe::query::QueryKind queryRow()
{
    docframe::query::QueryKind q;
    q.prefix = QStringLiteral("XT");
    q.lineQty = QStringLiteral("th_sl");
    q.lineAmount = QStringLiteral("th_zje");
    q.ledgerFlag = QStringLiteral("xt");
    q.goodsFlags = {QStringLiteral("xt")};
    q.kindText = QStringLiteral("销售退货");
    q.djbSet = QStringLiteral("xsthdjb");
    q.hzbSet = QStringLiteral("xsthhzb");
    q.mxbSet = QStringLiteral("xsthmxb");
    q.kindColumn = QStringLiteral("gtype");
    q.djb = &djbSql;
    q.hzb = &hzbSql;
    q.mxb = &mxbSql;
    q.goodsLines = &goodsLinesSql;
    q.documentLines = [](const QString &number) {
        return docframe::query::returnLinesSql(QStringLiteral("jxc_xsthsp"), number);
    };
    q.djbPrintFiltered = false;
    q.enterKeepsView = true;
    return q;
}

} // namespace xsth::query
