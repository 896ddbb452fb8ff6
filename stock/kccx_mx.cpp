/*
 * Builds the per-goods ledger list on ListWindow, keyed by id, with nine columns and a Sum on
 * quantity. Two date edits and a period button set the period, and a menu holds eight document
 * kinds. The query feeds curGoodsSn and the two dates to stockquery::goodsLedgerSql, clears any
 * kind filter and reopens. A kind entry only sets a RowFilter on gl_flag over the rows already
 * loaded.
 */
#include "stock/kccx_mx.h"
#include "ui_kccx_mx.h"

#include "core/session/session.h"
#include "core/text/formats.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/system/seams.h"
#include "platform/widgets/period.h"
#include "stock/stockquery.h"

#include <QMenu>

TF_Kccx_Mx::TF_Kccx_Mx(QWidget *parent)
    : ListWindow(QStringLiteral("Q_Kccx_Mx"), QString(), QStringLiteral("id"), parent), ui(new Ui::TF_Kccx_Mx),
      m_filterMenu(new QMenu(this))
{
    ui->setupUi(this);
    DataGrid *g = ui->cxGrid;
    setGrid(g);
    g->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130);
    g->addColumn(QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), 90);
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90);
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 150);
    g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    g->addColumn(QStringLiteral("gg_name"), QStringLiteral("产品规格"), 90);
    g->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    g->addColumn(QStringLiteral("gl_sl"), QStringLiteral("数量"), 80).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(QStringLiteral("ghs_name"), QStringLiteral("相关单位"), 150);
    g->applyColumns();

    period::setupDateEdit(ui->date1);
    period::setupDateEdit(ui->date2);
    auto *periodButton = new PeriodButton(ui->date1, ui->date2, this);
    // The period button goes right after date2 in the search layout, and choosing a period reruns
    // the query.
    ui->searchLayout->insertWidget(ui->searchLayout->indexOf(ui->date2) + 1, periodButton);
    connect(periodButton, &PeriodButton::periodChosen, this, &TF_Kccx_Mx::btnQueryClick);

    const std::pair<const char *, const char *> kinds[] = {
        {"进货入库单(&R)", "cj"}, {"退货出库单(&S)", "ct"}, {"商品销售单(&T)", "xs"}, {"顾客退货单(&U)", "xt"},
        {"生产入库单(&V)", "sc"}, {"次品返工单(&W)", "st"}, {"部门领用单(&X)", "ly"}, {"部门退回单(&Y)", "lt"}};
    // Each action captures its own flag as a QString, so every entry filters on its own kind.
    for (const auto &[text, flag] : kinds) {
        const QString f = QString::fromLatin1(flag);
        m_filterMenu->addAction(QString::fromUtf8(text), this, [this, f] { filterKind(f); });
    }
    // This entry reloads rather than only clearing the filter; btnQueryClick clears the filter as
    // part of its run.
    m_filterMenu->addAction(QStringLiteral("所有单据(&Z)"), this, &TF_Kccx_Mx::btnQueryClick);
    ui->btnFilter->setMenu(m_filterMenu);

    connect(ui->btnQuery, &QPushButton::clicked, this, &TF_Kccx_Mx::btnQueryClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TF_Kccx_Mx::btnExportClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Kccx_Mx::~TF_Kccx_Mx() { delete ui; }

QDateEdit *TF_Kccx_Mx::date1() const { return ui->date1; }
QDateEdit *TF_Kccx_Mx::date2() const { return ui->date2; }

void TF_Kccx_Mx::FormActivate()
{
    const QDate today = seams::today();
    // The period runs from the first of the current month through today; on the 17th it runs from
    // the 1st to the 17th.
    ui->date1->setDate(QDate(today.year(), today.month(), 1));
    ui->date2->setDate(today);
    formats::setQtyColumnFormat(*ui->cxGrid->column(QStringLiteral("gl_sl")), qtyDecimals);
    formats::setQtySummaryFormat(ui->cxGrid->column(QStringLiteral("gl_sl"))->summary(), qtyDecimals);
    ui->cxGrid->applyColumns();
    btnQueryClick();
}

void TF_Kccx_Mx::btnQueryClick()
{
    const stockquery::Sql s = stockquery::goodsLedgerSql(curGoodsSn, ui->date1->date(), ui->date2->date());
    setSql(s.text, s.params);
    // Clearing here drops a kind filter that would otherwise hide part of the new result.
    ui->cxGrid->clearFilter();
    reopen();
}

void TF_Kccx_Mx::filterKind(const QString &flag)
{
    RowFilter f;
    // The match is by equality on gl_flag, so a kind with no rows empties the grid until the next
    // query or another kind.
    f.addEquals(QStringLiteral("gl_flag"), flag);
    ui->cxGrid->setFilter(f);
}

void TF_Kccx_Mx::btnExportClick() { gridexport::exportGrid(ui->cxGrid, this, true); }
