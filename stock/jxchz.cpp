/*
 * Builds the ledger summary on LedgerWindow. The constructor lays the grid out in five bands: the
 * goods details, then a quantity and amount pair each for the opening balance, incoming, outgoing
 * and closing. It puts a Sum footer on every quantity and money column and hands the date, class,
 * key and period controls to the base. showColumns applies the cost-price right and the decimal
 * settings. openQuery fills the query's rows directly from ledgerreports::summary, and the query
 * button only calls reopen.
 */
#include "stock/jxchz.h"
#include "ui_jxchz.h"

#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"

namespace {
// Quantity fields and their money partners in band order; both arrays drive the Sum footers here
// and the decimal formats in showColumns.
const char *const qtyFields[] = {"gl_kc", "rksl", "cksl", "glkc"};
const char *const moneyFields[] = {"gl_kczje", "rkzje", "ckzje", "glkczje"};
} // namespace

TF_Jxchz::TF_Jxchz(QWidget *parent) : LedgerWindow(QStringLiteral("Q_Jxchz"), parent), ui(new Ui::TF_Jxchz)
{
    ui->setupUi(this);
    DataGrid *g = ui->cxGrid;
    setGrid(g);
    addBand(QStringLiteral("商品信息"), {{"g_sn", "商品编号", 90},
                                      {"g_name", "商品名称", 150},
                                      {"dw_name", "单位", 45},
                                      {"gg_name", "规格型号", 90},
                                      {"color_name", "颜色", 60},
                                      {"gc_name", "类别名称", 90}});
    addBand(QStringLiteral("上期结存"), {{"gl_kc", "数量", 70}, {"gl_kczje", "金额", 90}});
    addBand(QStringLiteral("本期入库"), {{"rksl", "数量", 70}, {"rkzje", "金额", 90}});
    addBand(QStringLiteral("本期出库"), {{"cksl", "数量", 70}, {"ckzje", "金额", 90}});
    addBand(QStringLiteral("期末存量"), {{"glkc", "数量", 70}, {"glkczje", "金额", 90}});
    // Colour is hidden once here, and nothing in this window turns it back on.
    g->column(QStringLiteral("color_name"))->setVisible(false);
    for (const char *f : qtyFields)
        g->column(QLatin1String(f))->summary().setKind(GridSummary::Kind::Sum);
    for (const char *f : moneyFields)
        g->column(QLatin1String(f))->summary().setKind(GridSummary::Kind::Sum);
    g->setCountPlace(DataGrid::CountPlace::NextColumn);
    g->applyColumns();

    setControls(ui->date1, ui->date2, ui->tsplb, ui->tkey, ui->chkBq);
    connect(ui->btnQuery, &QPushButton::clicked, this, &TF_Jxchz::btnQueryClick);
    connect(ui->btnPrint, &QPushButton::clicked, this, &TF_Jxchz::btnPrintClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TF_Jxchz::btnExportClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Jxchz::~TF_Jxchz() { delete ui; }

QPushButton *TF_Jxchz::btnPrint() const { return ui->btnPrint; }

void TF_Jxchz::showColumns()
{
    DataGrid *g = ui->cxGrid;
    // The opening amount stays whatever the rights.
    for (const char *f : {"rkzje", "ckzje", "glkczje"})
        g->column(QLatin1String(f))->setVisible(showCostPrice);
    for (const char *f : qtyFields) {
        // Column and footer share one decimal count, so the shown rows and their sum round alike.
        formats::setQtyBandedColumnFormat(*g->column(QLatin1String(f)), qtyDecimals);
        formats::setQtyBandedSummaryFormat(g->column(QLatin1String(f))->summary(), qtyDecimals);
    }
    for (const char *f : moneyFields) {
        formats::setMoneyBandedColumnFormat(*g->column(QLatin1String(f)), amountDecimals);
        formats::setMoneyBandedSummaryFormat(g->column(QLatin1String(f))->summary(), amountDecimals);
    }
    g->applyColumns();
    // Printing needs the same cost-price right as the amount columns.
    ui->btnPrint->setEnabled(showCostPrice);
}

// Rows are set on the query from a computed result for the current filter and the operator
// curAdmin, not from SQL text.
void TF_Jxchz::openQuery() { query()->setRows(ledgerreports::summary(currentFilter(), curAdmin)); }

void TF_Jxchz::btnQueryClick() { reopen(); }

void TF_Jxchz::btnPrintClick()
{
    // The enabled check is repeated, so a direct call while printing is off does nothing.
    if (ui->btnPrint->isEnabled())
        printTemplate(QStringLiteral("jxchzb.fr3"), QStringLiteral("jxchzb"));
}

void TF_Jxchz::btnExportClick() { gridexport::exportGrid(ui->cxGrid, this, true); }
