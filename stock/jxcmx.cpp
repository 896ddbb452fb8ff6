/*
 * Builds the ledger detail on LedgerWindow. Five bands hold the document and goods details, the
 * incoming, outgoing and balance triplets, and the operator and audit details. Only incoming and
 * outgoing quantity and amount get Sum footers. The query button takes SQL text and parameters
 * from ledgerreports::detailSql and reopens. Unaudit hands the current row's document number to
 * unauditByNumber and reopens only when unChkResult comes back "ok". A context menu copies that
 * number.
 */
#include "stock/jxcmx.h"
#include "ui_jxcmx.h"

#include "core/posting/unaudit.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTableView>

namespace {
// Every listed field gets a decimal format; only rksl, rkje, cksl and ckje also get a formatted
// footer, since only they are summed.
const char *const qtyFields[] = {"rksl", "cksl", "gl_kc"};
const char *const moneyFields[] = {"rkdj", "rkje", "ckdj", "ckje", "gl_pjjj", "gl_kczje"};
} // namespace

TF_Jxcmx::TF_Jxcmx(QWidget *parent)
    : LedgerWindow(QStringLiteral("Q_Jxcmx"), parent), ui(new Ui::TF_Jxcmx), m_rowMenu(new QMenu(this))
{
    ui->setupUi(this);
    DataGrid *g = ui->cxGrid;
    setGrid(g);
    addBand(QStringLiteral("商品信息"), {{"gl_djh", "单据号", 120},
                                      {"gl_kdrq", "开单日期", 85},
                                      {"ghs_name", "相关单位", 120},
                                      {"g_sn", "商品编号", 85},
                                      {"g_name", "商品名称", 130},
                                      {"gc_name", "商品类别", 80},
                                      {"dw_name", "单位", 45},
                                      {"gg_name", "规格型号", 80},
                                      {"color_name", "颜色", 60},
                                      {"dnote", "单据类型", 80}});
    addBand(QStringLiteral("入库"), {{"rksl", "数量", 65}, {"rkdj", "单价", 70}, {"rkje", "金额", 80}});
    addBand(QStringLiteral("出库"), {{"cksl", "数量", 65}, {"ckdj", "单价", 70}, {"ckje", "金额", 80}});
    addBand(QStringLiteral("结存"), {{"gl_kc", "数量", 65}, {"gl_pjjj", "单价", 70}, {"gl_kczje", "金额", 80}});
    addBand(QStringLiteral("其他信息"),
         {{"a_name", "操作员", 60}, {"gl_checker", "审核人", 60}, {"gl_chkrq", "审核日期", 85}, {"t_ph", "备注", 100}});
    g->column(QStringLiteral("color_name"))->setVisible(false);
    // The balance columns carry no Sum, since the constructor adds footers to the four movement
    // columns only.
    for (const char *f : {"rksl", "rkje", "cksl", "ckje"})
        g->column(QLatin1String(f))->summary().setKind(GridSummary::Kind::Sum);
    g->applyColumns();

    setControls(ui->date1, ui->date2, ui->tsplb, ui->tkey, ui->chkBq);
    m_rowMenu->addAction(QStringLiteral("复制单据号(&Z)"), this, &TF_Jxcmx::copyNumberClick);
    g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens only when the grid has rows, and the click point is mapped from the viewport
    // to screen coordinates; on an empty grid a right-click shows nothing.
    connect(g->view(), &QWidget::customContextMenuRequested, this, [this, g](const QPoint &at) {
        if (g->rowCount() > 0)
            m_rowMenu->popup(g->view()->viewport()->mapToGlobal(at));
    });
    connect(ui->btnQuery, &QPushButton::clicked, this, &TF_Jxcmx::btnQueryClick);
    connect(ui->btnUnaudit, &QPushButton::clicked, this, &TF_Jxcmx::btnUnauditClick);
    connect(ui->btnPrint, &QPushButton::clicked, this, &TF_Jxcmx::btnPrintClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TF_Jxcmx::btnExportClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Jxcmx::~TF_Jxcmx() { delete ui; }

QPushButton *TF_Jxcmx::btnPrint() const { return ui->btnPrint; }

void TF_Jxcmx::showColumns()
{
    DataGrid *g = ui->cxGrid;
    // Movement prices and amounts follow the cost-price right; the balance price and amount stay
    // visible either way.
    for (const char *f : {"rkdj", "rkje", "ckdj", "ckje"})
        g->column(QLatin1String(f))->setVisible(showCostPrice);
    // The remark column is hidden only when cs_possk reads exactly "0" or "False"; any other text
    // shows it.
    g->column(QStringLiteral("t_ph"))->setVisible(SysPara.cs_possk != QLatin1String("0") &&
                                                  SysPara.cs_possk != QLatin1String("False"));
    for (const char *f : qtyFields)
        formats::setQtyBandedColumnFormat(*g->column(QLatin1String(f)), qtyDecimals);
    for (const char *f : moneyFields)
        formats::setMoneyBandedColumnFormat(*g->column(QLatin1String(f)), amountDecimals);
    for (const char *f : {"rksl", "cksl"})
        formats::setQtyBandedSummaryFormat(g->column(QLatin1String(f))->summary(), qtyDecimals);
    for (const char *f : {"rkje", "ckje"})
        formats::setMoneyBandedSummaryFormat(g->column(QLatin1String(f))->summary(), amountDecimals);
    g->applyColumns();
    // Printing needs both the cost and the sale price right, unlike the summary, which needs only
    // cost.
    ui->btnPrint->setEnabled(showCostPrice && showSalePrice);
}

void TF_Jxcmx::btnQueryClick()
{
    const ledgerreports::Sql s = ledgerreports::detailSql(currentFilter());
    // The SQL is rebuilt from the current filter on every query before reopening.
    setSql(s.text, s.params);
    reopen();
}

void TF_Jxcmx::btnUnauditClick()
{
    if (!hasCurrentRow())
        return;
    // The result is cleared first, so an "ok" left by an earlier call cannot trigger a reopen now.
    unChkResult.clear();
    unauditByNumber(currentText(QStringLiteral("gl_djh")));
    if (unChkResult == QLatin1String("ok"))
        reopen();
}

void TF_Jxcmx::copyNumberClick()
{
    // With no current row the clipboard is left as it was.
    if (hasCurrentRow())
        QGuiApplication::clipboard()->setText(currentText(QStringLiteral("gl_djh")));
}

void TF_Jxcmx::btnPrintClick()
{
    if (ui->btnPrint->isEnabled())
        printTemplate(QStringLiteral("jxcmxb.fr3"), QStringLiteral("jxcmxb"));
}

void TF_Jxcmx::btnExportClick() { gridexport::exportGrid(ui->cxGrid, this, true); }
