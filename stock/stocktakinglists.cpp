/*
 * Builds the SQL statements and grid columns of the stocktaking lists and hands them to the
 * document frame as one Lists value from pageLists. Each statement builder returns its text
 * together with the bound values in placeholder order. Pending and 单据表 read the headers in
 * jxc_kcpd by pd_status, while the lines and the 明细表 join jxc_kcpdsp to jxc_goods through
 * kLineSelect. The column builders give quantity and amount columns their footer summaries, and
 * applyFormats then formats whichever of those columns the grid holds, so it runs after the
 * columns are added.
 */
#include "stock/stocktakinglists.h"

#include "core/database/dialect.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "core/text/textutil.h"
#include "platform/grid/datagrid.h"
#include "platform/widgets/period.h"

namespace stock::stocktaking {

namespace {

// The key is trimmed and passed through safeText before containsPattern turns it into a pattern;
// the statements bind that pattern and declare backslash as the LIKE escape character.
QString like(const QString &key) { return dialect::containsPattern(textutil::safeText(key.trimmed())); }

// Shared head of the line statements, where a is the line and b the goods: cysl is counted minus
// book, and ykje is g_pjjj times that difference rounded to two places. For example, pd_sl 8,
// kc_sl 10 and g_pjjj 2.5 give cysl -2 and ykje -5.00. Callers append the from clause, and mxbSql
// first adds header columns.
const char *const kLineSelect =
    "select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,a.pd_sl-a.kc_sl as cysl,"
    "b.g_pjjj,round(b.g_pjjj*(a.pd_sl-a.kc_sl)+0.000,2) as ykje";

// Adds a column whose footer sums the field, and returns it so the caller can keep changing it.
GridColumn &sum(DataGrid *g, const char *field, const char *caption, int width)
{
    GridColumn &c = g->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width);
    c.summary().setKind(GridSummary::Kind::Sum);
    return c;
}

void column(DataGrid *g, const char *field, const char *caption, int width)
{
    g->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width);
}

} // namespace

Sql pendingListSql(const QString &key)
{
    return {QStringLiteral("select *,pd_sl-kc_sl as cysl from jxc_kcpd where pd_status=0 and gl_djh like ? escape '\\' order by id desc"),
            {like(key)}};
}

Sql linesSql(const QString &number)
{
    return {QString::fromLatin1(kLineSelect) +
                QStringLiteral(" from jxc_kcpdsp a,jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=? order by a.id desc"),
            {number}};
}

// The period bounds are bound before the key, in the order of the three placeholders.
Sql djbSql(const QDate &from, const QDate &to, const QString &key)
{
    return {QStringLiteral("select *,pd_sl-kc_sl as cysl from jxc_kcpd where pd_status=1 and pd_rq>=? and pd_rq<=?"
                           " and gl_djh like ? escape '\\' order by id desc"),
            {period::startValue(from), period::endValue(to), like(key)}};
}

Sql mxbSql(const QDate &from, const QDate &to, const QString &key)
{
    // Goods numbers and names are stored as typed: the key is looked for in each form.
    QVariantList params{period::startValue(from), period::endValue(to)};
    // containsAny appends its own values to params after the two dates and returns the condition
    // text, so the bound values follow the order of the placeholders.
    const QString goods = dialect::containsAny({QStringLiteral("b.g_sn"), QStringLiteral("b.g_jm"), QStringLiteral("b.g_name")},
                                               key.trimmed(), &params);
    // The lines are ordered by stocktaking number, newest first, and by line id ascending within
    // one stocktaking.
    return {QString::fromLatin1(kLineSelect) +
                QStringLiteral(",c.pd_rq,c.pd_checker,c.pd_chkrq from jxc_kcpdsp a,jxc_goods b,jxc_kcpd c"
                               " where a.gl_djh=c.gl_djh and a.g_sn=b.g_sn and c.pd_status=1 and c.pd_rq>=?"
                               " and c.pd_rq<=? and ") +
                goods + QStringLiteral(" order by a.gl_djh desc,a.id"),
            params};
}

void addListColumns(DataGrid *g, bool audited)
{
    // The number column's footer counts rows instead of summing them.
    g->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130).summary().setKind(GridSummary::Kind::Count);
    column(g, "pd_rq", "盘点日期", 90);
    sum(g, "pd_sl", "盘点数量", 80);
    sum(g, "kc_sl", "库存数量", 80);
    sum(g, "cysl", "差异数量", 80);
    column(g, "a_name", "操作员", 70);
    column(g, "pd_note", "备注", 160);
    // Only the 单据表 shows the auditor and the audit date.
    if (audited) {
        column(g, "pd_checker", "审核人", 70);
        column(g, "pd_chkrq", "审核日期", 90);
    }
    // The hidden id column keeps each row's id in the grid without showing it.
    g->addColumn(QStringLiteral("id"), QStringLiteral("id")).setVisible(false);
    g->applyColumns();
}

void addLineColumns(DataGrid *g)
{
    g->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130).summary().setKind(GridSummary::Kind::Count);
    column(g, "g_sn", "商品编号", 100);
    column(g, "g_name", "商品名称", 160);
    column(g, "gg_name", "规格型号", 90);
    g->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60).setVisible(false);
    column(g, "dw_name", "单位", 50);
    sum(g, "pd_sl", "盘点数量", 80);
    sum(g, "kc_sl", "库存数量", 80);
    sum(g, "cysl", "差异数量", 80);
    column(g, "g_pjjj", "核算单价", 80);
    sum(g, "ykje", "盈亏金额", 90);
    g->addColumn(QStringLiteral("id"), QStringLiteral("id")).setVisible(false);
    g->applyColumns();
}

void addMxbColumns(DataGrid *g)
{
    column(g, "gl_djh", "单据号", 130);
    column(g, "pd_rq", "盘点日期", 90);
    column(g, "g_sn", "商品编号", 100);
    column(g, "g_name", "商品名称", 160);
    column(g, "dw_name", "单位", 50);
    column(g, "gg_name", "规格型号", 90);
    sum(g, "pd_sl", "盘点数量", 80);
    sum(g, "kc_sl", "库存数量", 80);
    sum(g, "cysl", "差异数量", 80);
    column(g, "g_pjjj", "核算单价", 80);
    sum(g, "ykje", "盈亏金额", 90);
    column(g, "color_name", "颜色", 60);
    column(g, "a_name", "操作员", 70);
    column(g, "pd_checker", "审核人", 70);
    column(g, "pd_chkrq", "审核日期", 90);
    g->setCountPlace(DataGrid::CountPlace::NextColumn);
    g->applyColumns();
}

void applyFormats(DataGrid *g)
{
    // A field the grid lacks is skipped, so this one function serves all three grids.
    for (const char *f : {"pd_sl", "kc_sl", "cysl"})
        if (GridColumn *c = g->column(QString::fromLatin1(f))) {
            formats::setQtyColumnFormat(*c, qtyDecimals);
            formats::setQtySummaryFormat(c->summary(), qtyDecimals);
        }
    // The 明细表 (it shows the auditor) keeps the fixed money format of its amounts.
    const bool fixed = g->column(QStringLiteral("pd_checker")) && g->column(QStringLiteral("g_sn"));
    // fixed holds only for the 明细表: the 单据表 has pd_checker but no g_sn, and the lines grid has
    // g_sn but no pd_checker.
    for (const char *f : {"g_pjjj", "ykje"})
        if (GridColumn *c = g->column(QString::fromLatin1(f))) {
            if (fixed) {
                c->setDisplayFormat(QStringLiteral("￥,0.00;-￥,0.00"));
                c->summary().setSummaryFormat(QStringLiteral("￥,0.00;-￥,0.00"));
            } else {
                formats::setMoneyColumnFormat(*c, amountDecimals);
                formats::setMoneySummaryFormat(c->summary(), amountDecimals);
            }
        }
    g->applyColumns();
}

QString pendingNotice()
{
    return QStringLiteral("“待审核”的盘点单只有变成“已审核”状态后，\n才会使库存量发生变化。“已审核”状态的单\n据不允许再修改，“待审核”的单据允许修改");
}

// Fills each hook of Lists with the matching function above.
Lists pageLists()
{
    Lists l;
    l.pendingListSql = pendingListSql;
    l.linesSql = linesSql;
    l.djbSql = djbSql;
    l.mxbSql = mxbSql;
    l.addListColumns = addListColumns;
    l.addLineColumns = addLineColumns;
    l.addMxbColumns = addMxbColumns;
    l.applyFormats = applyFormats;
    l.pendingNotice = pendingNotice;
    return l;
}

} // namespace stock::stocktaking
