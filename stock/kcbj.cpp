/*
 * Builds the stock-alarm list on ListWindow, keyed by g_sn, with seven plain columns. Each
 * activation clears the key, sets the colour visibility and the quantity formats, and then queries
 * at once. The query takes its SQL and parameters from stockquery::alarmSql with the trimmed key.
 * F2 reruns it, and every other key goes to ListWindow.
 */
#include "stock/kcbj.h"
#include "ui_kcbj.h"

#include "core/database/apppaths.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "core/text/formats.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/report/report.h"
#include "stock/stockquery.h"

#include <QKeyEvent>

TF_Kcbj::TF_Kcbj(QWidget *parent)
    : ListWindow(QStringLiteral("Q_Kcbj"), QString(), QStringLiteral("g_sn"), parent), ui(new Ui::TF_Kcbj)
{
    ui->setupUi(this);
    DataGrid *g = ui->cxGrid;
    setGrid(g);
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 180);
    g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    g->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100);
    g->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    g->addColumn(QStringLiteral("kc"), QStringLiteral("当前库存"), 80);
    g->addColumn(QStringLiteral("g_zdkc"), QStringLiteral("最低库存"), 80);
    g->setCountCaption(QStringLiteral("单据合计："));
    g->applyColumns();

    connect(ui->btnQuery, &QPushButton::clicked, this, &TF_Kcbj::btnQueryClick);
    connect(ui->btnPrint, &QPushButton::clicked, this, &TF_Kcbj::btnPrintClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TF_Kcbj::btnExportClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Kcbj::~TF_Kcbj() { delete ui; }

QLineEdit *TF_Kcbj::tkey() const { return ui->tkey; }

void TF_Kcbj::FormActivate()
{
    ui->tkey->clear();
    DataGrid *g = ui->cxGrid;
    g->column(QStringLiteral("color_name"))
        ->setVisible(!textutil::isOff(SysPara.cs_ys));
    for (const char *f : {"kc", "g_zdkc"})
        formats::setQtyColumnFormat(*g->column(QLatin1String(f)), qtyDecimals);
    g->applyColumns();
    // Because activation ends by querying, each activation reloads the list with an empty key.
    btnQueryClick();
}

void TF_Kcbj::btnQueryClick()
{
    const stockquery::Sql s = stockquery::alarmSql(ui->tkey->text().trimmed());
    setSql(s.text, s.params);
    reopen();
}

void TF_Kcbj::btnPrintClick()
{
    report::Report r;
    // If the template fails to load, nothing is previewed and no message comes from here.
    if (r.load(apppaths::reportDir() + QStringLiteral("kcbjb.fr3")) != report::Report::Loaded)
        return;
    // Columns hidden in the grid are left out of the report as well.
    r.leaveOutFields(ui->cxGrid->hiddenFields());
    r.setDataSet(QStringLiteral("frxDBDataset3"), query());
    // When the engine window closes, FormActivate runs again, clearing the key and querying
    // afresh.
    connect(&r, &report::Report::engineWindowClosed, this, &TF_Kcbj::FormActivate);
    r.showPreview(this);
}

void TF_Kcbj::btnExportClick() { gridexport::exportGrid(ui->cxGrid, this, true); }

void TF_Kcbj::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F2) {
        // F2 is handled here and not passed on to ListWindow.
        btnQueryClick();
        return;
    }
    ListWindow::keyPressEvent(e);
}
