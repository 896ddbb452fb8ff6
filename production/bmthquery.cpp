/*
 * Sets up the department return's (LT) query page by reusing the department issue's statements and
 * giving the five grids return-specific captions. setBmthColumns fills the document,
 * document-lines, summary, summary-lines and ledger-detail grids in turn. Each grid starts with a
 * column that clears it and counts rows, followed by plain and summed columns. bmthQueryRow ties
 * the LT prefix, the 'lt' ledger flag, the list templates' data set names, those statements and
 * this column setup into one QueryKind.
 */
#include "production/bmthquery.h"

#include "platform/grid/datagrid.h"
#include "production/bmlyquery.h"

namespace production::query {

void setBmthColumns(DocQuery &page, const DocWindowKind &)
{
    // Adds a column whose footer shows the column's sum.
    const auto sum = [](DataGrid *g, const char *field, const QString &caption, int width) {
        g->addColumn(QString::fromLatin1(field), caption, width).summary().setKind(GridSummary::Kind::Sum);
    };
    const auto col = [](DataGrid *g, const char *field, const QString &caption, int width) {
        g->addColumn(QString::fromLatin1(field), caption, width);
    };
    // Clears the grid before adding a counted first column, so it must come first for each grid or
    // earlier columns would be lost.
    const auto first = [](DataGrid *g, const char *field, const QString &caption, int width) {
        g->clearColumns();
        g->addColumn(QString::fromLatin1(field), caption, width).summary().setKind(GridSummary::Kind::Count);
    };

    // Document grid: one row per return, with its summed quantity and total cost.
    DataGrid *g = page.djbGrid();
    first(g, "gl_djh", QStringLiteral("单据号"), 130);
    col(g, "ly_rq", QStringLiteral("退回日期"), 90);
    sum(g, "zsl", QStringLiteral("退回总数量"), 80);
    sum(g, "zje", QStringLiteral("总成本"), 90);
    col(g, "de_name", QStringLiteral("生产部门"), 120);
    col(g, "a_name", QStringLiteral("操作员"), 70);
    col(g, "ly_note", QStringLiteral("备注"), 140);
    col(g, "ly_checker", QStringLiteral("审核人"), 70);
    col(g, "ly_chkrq", QStringLiteral("审核日期"), 90);

    // Lines of the selected return, with their quantities and amounts summed.
    g = page.djbLinesGrid();
    first(g, "gl_djh", QStringLiteral("单据号"), 130);
    col(g, "g_sn", QStringLiteral("商品编号"), 100);
    col(g, "g_name", QStringLiteral("商品名称"), 160);
    col(g, "gg_name", QStringLiteral("规格型号"), 90);
    col(g, "color_name", QStringLiteral("颜色"), 60);
    col(g, "dw_name", QStringLiteral("单位"), 50);
    col(g, "ly_dj", QStringLiteral("单价"), 80);
    sum(g, "ly_sl", QStringLiteral("退回数量"), 80);
    sum(g, "ly_zje", QStringLiteral("总成本"), 90);
    col(g, "t_ph", QStringLiteral("备注"), 120);

    // Summary grid: per department and goods, opened by the department instead of a number.
    g = page.hzbGrid();
    first(g, "de_name", QStringLiteral("退回单位"), 120);
    col(g, "g_sn", QStringLiteral("商品编号"), 100);
    col(g, "g_name", QStringLiteral("商品名称"), 160);
    col(g, "dw_name", QStringLiteral("单位"), 50);
    col(g, "gg_name", QStringLiteral("规格型号"), 90);
    col(g, "color_name", QStringLiteral("颜色"), 60);
    sum(g, "zsl", QStringLiteral("总数量"), 80);
    sum(g, "zje", QStringLiteral("总成本"), 90);

    // Return lines behind the selected summary row, with base-unit quantity ly_zsl summed.
    g = page.hzbLinesGrid();
    first(g, "gl_djh", QStringLiteral("单据号"), 130);
    col(g, "ly_rq", QStringLiteral("退回日期"), 90);
    col(g, "de_name", QStringLiteral("退回部门"), 120);
    sum(g, "ly_zsl", QStringLiteral("退回数量"), 80);
    col(g, "ly_dj", QStringLiteral("单价"), 80);
    sum(g, "ly_zje", QStringLiteral("总成本"), 90);
    col(g, "a_name", QStringLiteral("操作员"), 70);
    col(g, "ly_checker", QStringLiteral("审核人"), 70);
    col(g, "ly_chkrq", QStringLiteral("审核日期"), 90);
    col(g, "t_ph", QStringLiteral("备注"), 120);

    // Ledger-detail grid over the gl_ columns of the ledger rows.
    g = page.mxbGrid();
    first(g, "gl_djh", QStringLiteral("单据号"), 130);
    col(g, "gl_kdrq", QStringLiteral("退回日期"), 90);
    col(g, "g_sn", QStringLiteral("商品编号"), 100);
    col(g, "g_name", QStringLiteral("商品名称"), 160);
    col(g, "dw_name", QStringLiteral("单位"), 50);
    col(g, "gg_name", QStringLiteral("规格型号"), 90);
    col(g, "color_name", QStringLiteral("颜色"), 60);
    col(g, "gl_dj", QStringLiteral("单价"), 80);
    sum(g, "gl_sl", QStringLiteral("数量"), 80);
    sum(g, "gl_zje", QStringLiteral("总成本"), 90);
    col(g, "ghs_name", QStringLiteral("退回部门"), 120);
    col(g, "a_name", QStringLiteral("操作员"), 70);
    col(g, "gl_checker", QStringLiteral("审核人"), 70);
    col(g, "gl_chkrq", QStringLiteral("审核日期"), 90);
    col(g, "t_ph", QStringLiteral("备注"), 120);
}

// The data set names give the list templates their bmthdjb, bmthhzb and bmthmxb sets.
QueryKind bmthQueryRow()
{
    QueryKind q;
    q.prefix = QStringLiteral("LT");
    q.ledgerFlag = QStringLiteral("lt");
    q.djbSet = QStringLiteral("bmthdjb");
    q.hzbSet = QStringLiteral("bmthhzb");
    q.mxbSet = QStringLiteral("bmthmxb");
    // The statements are the department issue's, shared with its own query page.
    q.djb = bmlyDjbSql;
    q.hzb = bmlyHzbSql;
    q.mxb = bmlyMxbSql;
    q.documentLines = bmlyDocumentLinesSql;
    q.goodsLines = bmlyGoodsLinesSql;
    q.djbNumber = QStringLiteral("gl_djh");
    // The column setup ignores the kind it is passed, so every LT page gets the same columns.
    q.columns = setBmthColumns;
    return q;
}

} // namespace production::query
