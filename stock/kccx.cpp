/*
 * Builds the stock query on ListWindow, keyed by g_sn. It has fifteen columns with Sum footers on
 * stock, stock value and costed value, rows below their minimum drawn red, a ClassPanel over
 * ui->tsplb, and a pair of whole-number range boxes enabled by chkKc. FormActivate resets every
 * filter, applies the parameter- and right-dependent columns and queries. openQuery fills the rows
 * from stockquery::stockList with currentFilter. Typing narrows the loaded rows through setSearch
 * without reloading, while a class choice, the query button or F2 reload.
 */
#include "stock/kccx.h"
#include "ui_kccx.h"

#include "core/database/apppaths.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "core/text/textutil.h"
#include "masterdata/classpanel.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/report/report.h"
#include "shell/modules.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

TF_Kccx::TF_Kccx(QWidget *parent)
    : ListWindow(QStringLiteral("Q_Kccx"), QString(), QStringLiteral("g_sn"), parent), ui(new Ui::TF_Kccx)
{
    ui->setupUi(this);
    DataGrid *g = ui->cxGrid;
    setGrid(g);
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90);
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
    g->addColumn(QStringLiteral("gc_name"), QStringLiteral("商品类别"), 90);
    g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    g->addColumn(QStringLiteral("gg_name"), QStringLiteral("产品规格"), 90);
    g->addColumn(QStringLiteral("g_kc"), QStringLiteral("当前库存"), 80).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(QStringLiteral("g_pjjj"), QStringLiteral("成本价"), 80);
    g->addColumn(QStringLiteral("g_hyj"), QStringLiteral("库存金额"), 90).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(QStringLiteral("g_jj"), QStringLiteral("核算价"), 80);
    g->addColumn(QStringLiteral("hsje"), QStringLiteral("核算金额"), 90).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(QStringLiteral("g_zdkc"), QStringLiteral("最低库存"), 70);
    g->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    g->addColumn(QStringLiteral("hj_name"), QStringLiteral("所在货架"), 80);
    g->addColumn(QStringLiteral("g_sccs"), QStringLiteral("产品产地"), 80);
    g->addColumn(QStringLiteral("g_bz"), QStringLiteral("备注"), 120);
    g->setCountPlace(DataGrid::CountPlace::NextColumn);
    // stockquery::isBelowMinimum is asked per row whether to draw it red.
    g->setRedRow(&stockquery::isBelowMinimum);
    g->applyColumns();

    m_classes = new ClassPanel(ui->tsplb, this);
    // The pattern allows an optional minus and up to twelve digits, so "-5" can be typed and "1.5"
    // cannot; an empty box is accepted too.
    const auto *whole = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,12}")), this);
    ui->tkc1->setValidator(whole);
    ui->tkc2->setValidator(whole);
    // The range boxes follow the check box. FormActivate also disables them directly, since
    // setChecked(false) emits no toggled signal when the box is already off.
    connect(ui->chkKc, &QCheckBox::toggled, this, [this](bool on) {
        ui->tkc1->setEnabled(on);
        ui->tkc2->setEnabled(on);
    });
    connect(m_classes, &ClassPanel::chosen, this, &TF_Kccx::btnQueryClick);
    connect(ui->tkey, &QLineEdit::textEdited, this, &TF_Kccx::tkeyKeyUp);
    connect(ui->btnQuery, &QPushButton::clicked, this, &TF_Kccx::btnQueryClick);
    connect(ui->btnMx, &QPushButton::clicked, this, &TF_Kccx::btnMxClick);
    connect(g, &DataGrid::rowDoubleClicked, this, &TF_Kccx::btnMxClick);
    connect(ui->btnPrint, &QPushButton::clicked, this, &TF_Kccx::btnPrintClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TF_Kccx::btnExportClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Kccx::~TF_Kccx() { delete ui; }

QLineEdit *TF_Kccx::tkey() const { return ui->tkey; }
QCheckBox *TF_Kccx::chkKc() const { return ui->chkKc; }
QLineEdit *TF_Kccx::tkc1() const { return ui->tkc1; }
QLineEdit *TF_Kccx::tkc2() const { return ui->tkc2; }
QPushButton *TF_Kccx::btnPrint() const { return ui->btnPrint; }

void TF_Kccx::FormActivate()
{
    m_classes->reset();
    ui->tkey->clear();
    ui->tkc1->clear();
    ui->tkc2->clear();
    ui->chkKc->setChecked(false);
    ui->tkc1->setEnabled(false);
    ui->tkc2->setEnabled(false);
    // Columns are set before the query so that the new rows show with the current rights and
    // decimals.
    showColumns();
    btnQueryClick();
    // The print right is set after the query and needs both price rights, like the stock value and
    // costed value columns.
    ui->btnPrint->setEnabled(showCostPrice && showSalePrice);
}

void TF_Kccx::showColumns()
{
    DataGrid *g = ui->cxGrid;
    // A parameter hides its column only when it reads "0" or "False".
    g->column(QStringLiteral("color_name"))->setVisible(!textutil::isOff(SysPara.cs_ys));
    g->column(QStringLiteral("hj_name"))->setVisible(!textutil::isOff(SysPara.cs_huojia));
    g->column(QStringLiteral("g_sccs"))->setVisible(!textutil::isOff(SysPara.cs_chandi));
    // The cost and costed unit prices need only the cost right, while the two value columns need
    // both rights.
    for (const char *f : {"g_pjjj", "g_jj"})
        g->column(QLatin1String(f))->setVisible(showCostPrice);
    for (const char *f : {"g_hyj", "hsje"})
        g->column(QLatin1String(f))->setVisible(showCostPrice && showSalePrice);
    // The stock column and its footer use the same quantity decimals, so the rows and the sum
    // round alike.
    formats::setQtyColumnFormat(*g->column(QStringLiteral("g_kc")), qtyDecimals);
    formats::setQtySummaryFormat(g->column(QStringLiteral("g_kc"))->summary(), qtyDecimals);
    for (const char *f : {"g_pjjj", "g_hyj", "g_jj", "hsje"})
        formats::setMoneyColumnFormat(*g->column(QLatin1String(f)), amountDecimals);
    for (const char *f : {"g_hyj", "hsje"})
        formats::setMoneySummaryFormat(g->column(QLatin1String(f))->summary(), amountDecimals);
    g->applyColumns();
}

stockquery::StockFilter TF_Kccx::currentFilter() const
{
    stockquery::StockFilter f;
    f.classSn = m_classes->classSn();
    f.key = ui->tkey->text().trimmed();
    f.rangeOn = ui->chkKc->isChecked();
    // toLongLong returns 0 for an empty box, so an unfilled range end goes into the filter as 0.
    f.from = ui->tkc1->text().toLongLong();
    f.to = ui->tkc2->text().toLongLong();
    return f;
}

void TF_Kccx::openQuery() { query()->setRows(stockquery::stockList(currentFilter())); }

void TF_Kccx::btnQueryClick()
{
    // Every filter of the grid goes: the typed one and any header filter.
    ui->cxGrid->clearFilter();
    ui->cxGrid->setHeaderFiltersEnabled(false);
    ui->cxGrid->setHeaderFiltersEnabled(true);
    reopen();
}

// Only the rows already loaded are filtered and nothing is requeried; the key box is read again by
// currentFilter on the next query.
void TF_Kccx::tkeyKeyUp() { ui->cxGrid->setSearch(stockquery::typedFilterColumns(), ui->tkey->text()); }

void TF_Kccx::btnMxClick()
{
    if (!hasCurrentRow())
        return;
    // If the module cannot be made, the method returns before curGoodsSn is touched.
    QDialog *mx = modules::window(QStringLiteral("TF_Kccx_Mx"), this);
    if (!mx)
        return;
    // curGoodsSn carries the goods number only for this modal run and is cleared once exec
    // returns.
    curGoodsSn = currentText(QStringLiteral("g_sn"));
    mx->exec();
    curGoodsSn.clear();
}

void TF_Kccx::btnPrintClick()
{
    // Nothing prints for an empty grid or without both price rights.
    if (ui->cxGrid->rowCount() == 0 || !ui->btnPrint->isEnabled())
        return;
    report::Report r;
    if (r.load(apppaths::reportDir() + QStringLiteral("kccx.fr3")) != report::Report::Loaded)
        return;
    r.leaveOutFields(ui->cxGrid->hiddenFields());
    const RowFilter f = ui->cxGrid->currentFilter();
    const DataSet *ds = query();
    // The report gets only the rows the grid's current filter accepts; the filter is captured by
    // value, so it stays fixed for the preview.
    r.setDataSet(QStringLiteral("frxDB_Goods"), ds, [f, ds](int row) { return f.accepts(ds->rows(), row); });
    QString name = m_classes->className();
    // The class name goes in single quotes with inner quotes doubled, so a'b becomes 'a''b'.
    r.setVariable(QStringLiteral("goodsclass"), QLatin1Char('\'') + name.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''));
    // The engine's progress window re-activates this window when it closes, as leaving any
    // other non-modal window does: the filters start again afterwards.
    connect(&r, &report::Report::engineWindowClosed, this, &TF_Kccx::FormActivate);
    r.showPreview(this);
}

void TF_Kccx::btnExportClick() { gridexport::exportGrid(ui->cxGrid, this); }

void TF_Kccx::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F2) {
        btnQueryClick();
        return;
    }
    ListWindow::keyPressEvent(e);
}
