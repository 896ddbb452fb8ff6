/*
 * Builds the statements and grid columns of the department issue's query pages. The issue and the
 * return share them, and flagOf chooses the ly_flag value. bmlyQueryRow starts from
 * departmentQueryRow's defaults and replaces the statements and columns with these. Each builder
 * appends its parameters in the same order as its placeholders, so any new condition must append
 * its value at the point where its text is added.
 */
#include "production/bmlyquery.h"
#include "production/deptquery.h"

#include "core/database/dialect.h"
#include "platform/data/rowset.h"
#include "platform/grid/datagrid.h"
#include "platform/widgets/period.h"

namespace production::query {

namespace {

// The pattern is used with "escape '\\'" in the document list's like condition.
QString like(const QString &s) { return dialect::containsPattern(s); }
// The goods key over number, name and initials, in each form it may be stored in.
QString goodsKey(const QString &alias, const QString &key, QVariantList *params)
{
    return dialect::containsAny({alias + QStringLiteral("g_sn"), alias + QStringLiteral("g_name"), alias + QStringLiteral("g_jm")},
                                key, params);
}
bool allDepartments(const PartyFilter &f) { return f.code.isEmpty() || f.code == QLatin1String("-1"); }

// Appends both the condition and its parameter, or neither.
void byDepartment(Sql &s, const PartyFilter &f, const char *column)
{
    if (allDepartments(f))
        return;
    s.text += QStringLiteral(" and %1=?").arg(QLatin1String(column));
    s.params << f.code;
}

// The issue (LY, flag 1) and the return (LT, flag -1) share the tables and statements.
int flagOf(const DocWindowKind &k) { return k.doc->flagValue; }

} // namespace

Sql bmlyDjbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f)
{
    // The issue sums its entry-unit quantities, the return its base-unit ones.
    const QString qty = flagOf(k) < 0 ? QStringLiteral("ly_zsl") : QStringLiteral("ly_sl");
    // QString::arg replaces every occurrence of the lowest placeholder, so both %2 get the flag.
    // The subquery is an inner join, so an audited document with no lines does not appear. The key
    // is matched only against the document number.
    Sql s;
    s.text = QStringLiteral("select a.*,c.de_name,d.zsl,a.ly_zje as zje from jxc_bmlyd a,jxc_dept c,"
                            "(select n.gl_djh,sum(m.%1) as zsl from jxc_bmlysp m,jxc_bmlyd n where m.gl_djh=n.gl_djh"
                            " and n.ly_status=1 and n.ly_flag=%2 group by n.gl_djh) d where a.de_sn=c.de_sn"
                            " and a.gl_djh=d.gl_djh and a.ly_status=1 and a.ly_flag=%2 and a.ly_rq>=? and a.ly_rq<=?"
                            " and a.gl_djh like ? escape '\\'")
                 .arg(qty)
                 .arg(flagOf(k));
    // The dates come first, then the number pattern, then the department code added below.
    s.params = {period::startValue(from), period::endValue(to), like(f.key)};
    byDepartment(s, f, "a.de_sn");
    s.text += QStringLiteral(" order by a.id desc");
    return s;
}

Sql bmlyHzbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f)
{
    Sql s;
    // Sums base-unit quantity and amount per goods and department over the audited documents of
    // the period; the dates filter inside the subquery.
    s.text = QStringLiteral("select a.g_sn,a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_sccs,c.de_name,b.de_sn,b.zsl,b.zje"
                            " from jxc_goods a,(select m.g_sn,n.de_sn,sum(m.ly_zsl) as zsl,sum(m.ly_zje) as zje"
                            " from jxc_bmlysp m,jxc_bmlyd n where m.gl_djh=n.gl_djh and n.ly_flag=%1 and n.ly_status=1"
                            " and n.ly_rq>=? and n.ly_rq<=? group by m.g_sn,n.de_sn) b,jxc_dept c"
                            " where a.g_sn=b.g_sn and b.de_sn=c.de_sn")
                 .arg(flagOf(k));
    s.params = {period::startValue(from), period::endValue(to)};
    byDepartment(s, f, "b.de_sn");
    // The goods key is matched against number, name and initials of jxc_goods.
    s.text += QStringLiteral(" and ") + goodsKey(QStringLiteral("a."), f.key, &s.params) +
              QStringLiteral(" order by b.de_sn,a.g_sn");
    return s;
}

Sql bmlyMxbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f)
{
    Sql s;
    s.text = QStringLiteral("select * from jxc_goodslist where gl_flag=? and gl_kdrq>=? and gl_kdrq<=? and ");
    // gl_flag is the prefix in lower case: "LY" gives "ly".
    s.params = {k.prefix.toLower(), period::startValue(from), period::endValue(to)};
    s.text += goodsKey(QString(), f.key, &s.params);
    // In this list the department is held in ghs_sn.
    byDepartment(s, f, "ghs_sn");
    s.text += QStringLiteral(" order by id desc");
    return s;
}

Sql bmlyDocumentLinesSql(const QString &number)
{
    // All lines of one document in entry order, with no status or flag condition.
    return {QStringLiteral("select a.*,b.g_name,b.gg_name,b.color_name from jxc_bmlysp a,jxc_goods b"
                           " where a.g_sn=b.g_sn and a.gl_djh=? order by a.id"),
            {number}};
}

Sql bmlyGoodsLinesSql(const DocWindowKind &k, const RowSet &rows, int row, const QDate &from, const QDate &to,
                      const PartyFilter &)
{
    // Lines of pending documents of the period show too: the list has no status condition.
    return {QStringLiteral("select a.*,b.ly_rq,b.ly_note,e.de_name,b.ly_checker,b.ly_chkrq from jxc_bmlysp a,"
                           "jxc_bmlyd b,jxc_dept e where a.gl_djh=b.gl_djh and b.de_sn=e.de_sn and b.ly_flag=%1"
                           " and a.g_sn=? and b.ly_rq>=? and b.ly_rq<=? and b.de_sn=? order by a.id")
                .arg(flagOf(k)),
            {rows.text(row, QStringLiteral("g_sn")), period::startValue(from), period::endValue(to),
             rows.text(row, QStringLiteral("de_sn"))}};
}

void setBmlyColumns(DocQuery &page, const DocWindowKind &)
{
    // The three helpers differ only in the footer: a sum, none, or a count.
    const auto sum = [](DataGrid *g, const char *field, const char *caption, int width) {
        g->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width).summary().setKind(GridSummary::Kind::Sum);
    };
    const auto col = [](DataGrid *g, const char *field, const char *caption, int width) {
        g->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width);
    };
    const auto count = [](DataGrid *g, const char *field, const char *caption, int width) {
        g->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width).summary().setKind(GridSummary::Kind::Count);
    };

    // Each grid is cleared first, so calling this again does not add its columns twice.
    DataGrid *g = page.djbGrid();
    g->clearColumns();
    count(g, "gl_djh", "单据号", 130);
    col(g, "ly_rq", "领用日期", 90);
    sum(g, "zje", "总成本", 90);
    col(g, "de_name", "生产部门", 120);
    col(g, "a_name", "操作员", 70);
    col(g, "ly_note", "备注", 140);
    col(g, "ly_checker", "审核人", 70);
    col(g, "ly_chkrq", "审核日期", 90);

    g = page.djbLinesGrid();
    g->clearColumns();
    count(g, "gl_djh", "单据号", 130);
    col(g, "g_sn", "商品编号", 100);
    col(g, "g_name", "商品名称", 160);
    col(g, "gg_name", "规格型号", 90);
    col(g, "color_name", "颜色", 60);
    col(g, "dw_name", "单位", 50);
    col(g, "ly_dj", "单价", 80);
    sum(g, "ly_sl", "领用数量", 80);
    sum(g, "ly_zje", "总成本", 90);
    col(g, "t_ph", "备注", 120);

    // The summary shows base-unit totals (zsl) per department and goods.
    g = page.hzbGrid();
    g->clearColumns();
    col(g, "de_name", "领用单位", 120);
    col(g, "g_sn", "商品编号", 100);
    col(g, "g_name", "商品名称", 160);
    col(g, "dw_name", "单位", 50);
    col(g, "gg_name", "规格型号", 90);
    col(g, "color_name", "颜色", 60);
    sum(g, "zsl", "总数量", 80);
    sum(g, "zje", "总成本", 90);

    g = page.hzbLinesGrid();
    g->clearColumns();
    count(g, "gl_djh", "单据号", 130);
    col(g, "ly_rq", "领用日期", 90);
    col(g, "de_name", "领用部门", 120);
    sum(g, "ly_sl", "领用数量", 80);
    col(g, "a_name", "操作员", 70);
    col(g, "ly_checker", "审核人", 70);
    col(g, "ly_chkrq", "审核日期", 90);
    col(g, "t_ph", "备注", 120);

    // The detail list reads jxc_goodslist's own gl_ fields.
    g = page.mxbGrid();
    g->clearColumns();
    col(g, "gl_djh", "单据号", 130);
    col(g, "gl_kdrq", "领用日期", 90);
    col(g, "g_sn", "商品编号", 100);
    col(g, "g_name", "商品名称", 160);
    col(g, "dw_name", "单位", 50);
    col(g, "gg_name", "规格型号", 90);
    col(g, "color_name", "颜色", 60);
    col(g, "gl_dj", "单价", 80);
    sum(g, "gl_sl", "数量", 80);
    sum(g, "gl_zje", "总成本", 90);
    col(g, "ghs_name", "领用部门", 120);
    col(g, "a_name", "操作员", 70);
    col(g, "gl_checker", "审核人", 70);
    col(g, "gl_chkrq", "审核日期", 90);
    col(g, "t_ph", "备注", 120);
}

// The department issue: its own statements and columns over the issue tables.
QueryKind bmlyQueryRow()
{
    // Only the statements and columns are replaced; everything else keeps the department defaults.
    QueryKind q = departmentQueryRow(QStringLiteral("LY"), QStringLiteral("bmly"));
    q.djb = bmlyDjbSql;
    q.hzb = bmlyHzbSql;
    q.mxb = bmlyMxbSql;
    q.documentLines = bmlyDocumentLinesSql;
    q.goodsLines = bmlyGoodsLinesSql;
    q.columns = setBmlyColumns;
    return q;
}

} // namespace production::query
