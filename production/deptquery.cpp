/*
 * Builds the query statements and grid columns for the production document kinds over jxc_scrkd
 * headers, jxc_scrksp lines and the jxc_goodslist ledger. The kind's flagValue selects which
 * documents are read, and a negative value marks the rework kind, which changes texts, captions
 * and the summed quantity column. Quantities and amounts are multiplied by sc_flag, so rework
 * figures come out signed. Each statement binds its parameters in the order its placeholders
 * appear, including those goodsKey appends. departmentQueryRow gathers these statements and
 * setDepartmentColumns under a prefix and a data-set stem.
 */
#include "production/deptquery.h"

#include "core/database/dialect.h"
#include "docframe/docpending.h"
#include "platform/data/rowset.h"
#include "platform/grid/datagrid.h"
#include "platform/widgets/period.h"

namespace production::query {

namespace {

// Turns the key into the dialect's contains pattern, matched with the backslash as escape
// character.
QString like(const QString &s) { return dialect::containsPattern(s); }
// The goods key over number, name and initials, in each form it may be stored in.
QString goodsKey(const QString &alias, const QString &key, QVariantList *params)
{
    return dialect::containsAny({alias + QStringLiteral("g_sn"), alias + QStringLiteral("g_name"), alias + QStringLiteral("g_jm")},
                                key, params);
}
// An empty code or "-1" means every department.
bool allDepartments(const PartyFilter &f) { return f.code.isEmpty() || f.code == QLatin1String("-1"); }
// A negative flag value marks the rework kind.
bool rework(const DocWindowKind &k) { return k.doc->flagValue < 0; }
// The 单据表's and 明细表's kind text.
QString kindText(const DocWindowKind &k) { return rework(k) ? QStringLiteral("退库单") : QStringLiteral("入库单"); }

} // namespace

Sql deptDjbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f)
{
    // The receipt sums the entry-unit quantities, the rework the base-unit ones (negative).
    const QString qty = rework(k) ? QStringLiteral("sc_zsl") : QStringLiteral("sc_sl");
    Sql s;
    // The first arg fills %1 and %2 (kind text and quantity column), the second fills %3 with the
    // flag value; only audited documents (status 1) are listed.
    s.text = QStringLiteral("select a.*,c.de_name,e.zsl,a.sc_sfje as zje,'%1' as scnote from jxc_scrkd a,jxc_dept c,"
                            "(select gl_djh,sum(sc_flag*%2) as zsl from jxc_scrksp group by gl_djh) e"
                            " where a.de_sn=c.de_sn and a.sc_status=1 and a.gl_djh=e.gl_djh and a.sc_flag=%3"
                            " and a.sc_rq>=? and a.sc_rq<=? and a.gl_djh like ? escape '\\'")
                 .arg(kindText(k), qty)
                 .arg(k.doc->flagValue);
    // Here the key is matched against the document number only.
    s.params = {period::startValue(from), period::endValue(to), like(f.key)};
    if (!allDepartments(f)) {
        s.text += QStringLiteral(" and a.de_sn=?");
        s.params << f.code;
    }
    s.text += QStringLiteral(" order by a.id desc");
    return s;
}

Sql deptHzbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f)
{
    Sql s;
    // Per goods and department, sums the signed base quantities and amounts of audited documents
    // of this kind in the period.
    s.text = QStringLiteral("select a.g_sn,a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_sccs,c.de_name,b.de_sn,b.zsl,b.zje"
                            " from jxc_goods a,(select m.g_sn,n.de_sn,sum(m.sc_flag*m.sc_zsl) as zsl,"
                            "sum(m.sc_flag*m.sc_zje) as zje from jxc_scrksp m,jxc_scrkd n where m.gl_djh=n.gl_djh"
                            " and n.sc_flag=%1 and n.sc_status=1 and n.sc_rq>=? and n.sc_rq<=?"
                            " group by m.g_sn,n.de_sn) b,jxc_dept c where a.g_sn=b.g_sn and b.de_sn=c.de_sn")
                 .arg(k.doc->flagValue);
    s.params = {period::startValue(from), period::endValue(to)};
    if (!allDepartments(f)) {
        s.text += QStringLiteral(" and b.de_sn=?");
        s.params << f.code;
    }
    // The goods key comes last, so its parameters follow the two dates and the optional department
    // code.
    s.text += QStringLiteral(" and ") + goodsKey(QStringLiteral("a."), f.key, &s.params) +
              QStringLiteral(" order by b.de_sn,a.g_sn");
    return s;
}

Sql deptMxbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &f)
{
    Sql s;
    // Ledger rows are chosen by gl_flag, the kind's prefix in lower case.
    s.text = QStringLiteral("select *,'%1' as scnote from jxc_goodslist where gl_flag=? and gl_kdrq>=? and gl_kdrq<=? and ")
                 .arg(kindText(k));
    s.params = {k.prefix.toLower(), period::startValue(from), period::endValue(to)};
    s.text += goodsKey(QString(), f.key, &s.params);
    if (!allDepartments(f)) {
        // In the ledger the department sits in ghs_sn.
        s.text += QStringLiteral(" and ghs_sn=?");
        s.params << f.code;
    }
    s.text += QStringLiteral(" order by id desc");
    return s;
}

Sql deptDocumentLinesSql(const QString &number)
{
    return {QStringLiteral("select a.*,b.g_name,b.gg_name,b.color_name from jxc_scrksp a,jxc_goods b"
                           " where a.g_sn=b.g_sn and a.gl_djh=? order by a.id"),
            {number}};
}

Sql deptGoodsLinesSql(const DocWindowKind &k, const RowSet &rows, int row, const QDate &from, const QDate &to,
                      const PartyFilter &)
{
    // Lines of pending documents of the period show too: the list has no status condition.
    Sql s;
    // The goods and department come from the selected summary row; scsl is the signed base
    // quantity.
    s.text = QStringLiteral("select a.*,b.sc_rq,b.sc_note,e.de_name,b.sc_checker,b.sc_chkrq,a.sc_flag*a.sc_zsl as scsl,"
                            "b.sc_sfje as sczje from jxc_scrksp a,jxc_scrkd b,jxc_dept e where a.gl_djh=b.gl_djh"
                            " and b.sc_flag=%1 and b.de_sn=e.de_sn and a.g_sn=? and b.sc_rq>=? and b.sc_rq<=?"
                            " and b.de_sn=? order by a.id")
                 .arg(k.doc->flagValue);
    s.params = {rows.text(row, QStringLiteral("g_sn")), period::startValue(from), period::endValue(to),
                rows.text(row, QStringLiteral("de_sn"))};
    return s;
}

void setDepartmentColumns(DocQuery &page, const DocWindowKind &k)
{
    // The date, quantity and department captions come from the pending-document captions for the
    // kind.
    const docframe::pending::DepartmentCaptions c = docframe::pending::departmentCaptions(k);
    const QString lineAmount = rework(k) ? QStringLiteral("返工成本") : QStringLiteral("生产成本");
    const auto sum = [](DataGrid *g, const char *field, const QString &caption, int width) {
        g->addColumn(QString::fromLatin1(field), caption, width).summary().setKind(GridSummary::Kind::Sum);
    };
    const auto col = [](DataGrid *g, const char *field, const QString &caption, int width) {
        g->addColumn(QString::fromLatin1(field), caption, width);
    };

    DataGrid *g = page.djbGrid();
    // Every grid is cleared before its columns are added, so repeated calls do not add duplicate
    // columns.
    g->clearColumns();
    g->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130).summary().setKind(GridSummary::Kind::Count);
    col(g, "sc_rq", c.date, 90);
    sum(g, "zsl", c.qty, 80);
    sum(g, "zje", QStringLiteral("生产成本"), 90);
    col(g, "de_name", c.department, 120);
    col(g, "a_name", QStringLiteral("操作员"), 70);
    col(g, "sc_note", QStringLiteral("备注"), 140);
    col(g, "sc_checker", QStringLiteral("审核人"), 70);
    col(g, "sc_chkrq", QStringLiteral("审核日期"), 90);

    g = page.djbLinesGrid();
    g->clearColumns();
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100).summary().setKind(GridSummary::Kind::Count);
    col(g, "g_name", QStringLiteral("商品名称"), 160);
    col(g, "gg_name", QStringLiteral("规格型号"), 90);
    col(g, "dw_name", QStringLiteral("单位"), 50);
    col(g, "sc_dj", QStringLiteral("单价"), 80);
    sum(g, "sc_sl", c.qty, 80);
    sum(g, "sc_zje", lineAmount, 90);
    col(g, "t_ph", QStringLiteral("备注"), 120);

    g = page.hzbGrid();
    g->clearColumns();
    col(g, "de_name", c.department, 120);
    col(g, "g_sn", QStringLiteral("商品编号"), 100);
    col(g, "g_name", QStringLiteral("商品名称"), 160);
    col(g, "dw_name", QStringLiteral("单位"), 50);
    col(g, "gg_name", QStringLiteral("规格型号"), 90);
    col(g, "color_name", QStringLiteral("颜色"), 60);
    sum(g, "zsl", c.qty, 80);
    sum(g, "zje", QStringLiteral("总成本"), 90);

    g = page.hzbLinesGrid();
    g->clearColumns();
    g->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130).summary().setKind(GridSummary::Kind::Count);
    col(g, "sc_rq", c.date, 90);
    col(g, "sc_dj", QStringLiteral("单价"), 80);
    sum(g, "scsl", c.qty, 80);
    col(g, "sczje", QStringLiteral("生产成本"), 90);
    col(g, "de_name", QStringLiteral("部门名称"), 120);
    col(g, "a_name", QStringLiteral("操作员"), 70);
    col(g, "sc_checker", QStringLiteral("审核人"), 70);
    col(g, "sc_chkrq", QStringLiteral("审核日期"), 90);
    col(g, "t_ph", QStringLiteral("备注"), 120);

    g = page.mxbGrid();
    g->clearColumns();
    col(g, "gl_djh", QStringLiteral("单据号"), 130);
    col(g, "gl_kdrq", QStringLiteral("开单日期"), 90);
    col(g, "g_sn", QStringLiteral("商品编号"), 100);
    col(g, "g_name", QStringLiteral("商品名称"), 160);
    col(g, "dw_name", QStringLiteral("单位"), 50);
    col(g, "gg_name", QStringLiteral("规格型号"), 90);
    col(g, "gl_dj", QStringLiteral("单价"), 80);
    // Only the rework kind uses its own quantity caption on the ledger grid.
    sum(g, "gl_sl", rework(k) ? c.qty : QStringLiteral("数量"), 80);
    sum(g, "gl_zje", QStringLiteral("总成本"), 90);
    col(g, "ghs_name", c.department, 120);
    col(g, "a_name", QStringLiteral("操作员"), 70);
    col(g, "gl_checker", QStringLiteral("审核人"), 70);
    col(g, "gl_chkrq", QStringLiteral("审核日期"), 90);
    col(g, "t_ph", QStringLiteral("备注"), 120);
}

// The production kinds: their statements and list templates' data sets (scrkdjb …).
QueryKind departmentQueryRow(const QString &prefix, const QString &sets)
{
    // The data-set stem gets suffixes, e.g. "scrk" gives scrkdjb, scrkhzb and scrkmxb; the ledger
    // flag is the lower-case prefix.
    QueryKind q;
    q.prefix = prefix;
    q.ledgerFlag = prefix.toLower();
    q.djbSet = sets + QStringLiteral("djb");
    q.hzbSet = sets + QStringLiteral("hzb");
    q.mxbSet = sets + QStringLiteral("mxb");
    q.djb = deptDjbSql;
    q.hzb = deptHzbSql;
    q.mxb = deptMxbSql;
    q.documentLines = deptDocumentLinesSql;
    q.goodsLines = deptGoodsLinesSql;
    q.djbNumber = QStringLiteral("gl_djh");
    q.columns = setDepartmentColumns;
    return q;
}

} // namespace production::query
