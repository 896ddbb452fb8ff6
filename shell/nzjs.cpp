/*
 * Runs the year-end closing window over the shared query Q_Nzjs on jxc_nj. A programmatic show
 * sets the year box to the current year (also its maximum), formats the money and quantity columns
 * with the session's decimals and opens the summary; a programmatic hide closes the query. OK asks
 * first, checks whether the year is already closed, then runs yearend::closeYear through
 * postinglocks::runPostingOrTell and reopens the summary.
 */
#include "shell/nzjs.h"
#include "ui_nzjs.h"

#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/posting/postinglocks.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "shell/yearend.h"

#include <QScopeGuard>
#include <QShowEvent>

namespace {
// Each call fetches the data module's query by name, so the grid, the open and the close all act
// on the same query.
ListQuery *queryNzjs() { return TF_DataModule::instance()->query(QStringLiteral("Q_Nzjs")); }
} // namespace

TF_Nzjs::TF_Nzjs(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Nzjs)
{
    ui->setupUi(this);
    DataGrid *g = ui->cxGrid1;
    g->setDataSet(queryNzjs());
    g->addColumn(QStringLiteral("nj_jsrq"), QStringLiteral("结算日期"), 100);
    g->addColumn(QStringLiteral("nj_year"), QStringLiteral("年份"), 70);
    g->addColumn(QStringLiteral("nj_xm"), QStringLiteral("结算项目"), 120);
    g->addColumn(QStringLiteral("nj_ds"), QStringLiteral("单据数"), 80);
    // Quantity and amount get sum footers here. Their number formats are set in FormActivate,
    // where amountDecimals and qtyDecimals are read.
    g->addColumn(QStringLiteral("nj_sl"), QStringLiteral("数量"), 110).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(QStringLiteral("nj_je"), QStringLiteral("金额"), 130).summary().setKind(GridSummary::Kind::Sum);
    g->applyColumns();

    connect(ui->tyear, &QSpinBox::valueChanged, this, &TF_Nzjs::tyearChange);
    connect(ui->btn_OK, &QPushButton::clicked, this, &TF_Nzjs::btn_OKClick);
    connect(ui->btn_Export, &QPushButton::clicked, this, &TF_Nzjs::btn_ExportClick);
    connect(ui->btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Nzjs::~TF_Nzjs() { delete ui; }

DataGrid *TF_Nzjs::grid() const { return ui->cxGrid1; }

void TF_Nzjs::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example a restore. Only a
    // programmatic show reruns the activation and reopens the query.
    if (!e->spontaneous())
        FormActivate();
}

void TF_Nzjs::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    // Likewise, only a programmatic hide closes the query.
    if (!e->spontaneous())
        FormClose();
}

void TF_Nzjs::FormActivate()
{
    const int year = seams::today().year();
    // The maximum is set before the value, so that setting the current year is not clamped by an
    // older maximum.
    ui->tyear->setMaximum(year);
    ui->tyear->setValue(year);
    // Called directly because valueChanged does not fire when the box already holds this year,
    // which would leave the date label unset.
    tyearChange();
    ui->btn_OK->setEnabled(true);
    DataGrid *g = ui->cxGrid1;
    formats::setMoneyColumnFormat(*g->column(QStringLiteral("nj_je")), amountDecimals);
    formats::setMoneySummaryFormat(g->column(QStringLiteral("nj_je"))->summary(), amountDecimals);
    formats::setQtyColumnFormat(*g->column(QStringLiteral("nj_sl")), qtyDecimals);
    formats::setQtySummaryFormat(g->column(QStringLiteral("nj_sl"))->summary(), qtyDecimals);
    // Columns are applied again so the new formats take effect.
    g->applyColumns();
    openSummary();
}

void TF_Nzjs::FormClose() { queryNzjs()->close(); }

void TF_Nzjs::openSummary() { queryNzjs()->open(QStringLiteral("select * from jxc_nj order by nj_year desc,id")); }

void TF_Nzjs::tyearChange()
{
    const QString y = QString::number(ui->tyear->value());
    // For year Y the label reads Y-01-01至Y-12-31.
    ui->ldate->setText(y + QStringLiteral("-01-01至") + y + QStringLiteral("-12-31"));
}

void TF_Nzjs::btn_OKClick()
{
    if (!msg::askYesNo(QStringLiteral("您确定要进行年终结算吗！"), this))
        return;
    const QString year = QString::number(ui->tyear->value());
    const QString closedText = year + QStringLiteral("年已经结算过了，不能重复结算！");
    // An early test made before the button is disabled. The closing itself may still answer
    // AlreadyClosed, as handled below.
    if (yearend::isClosed(year)) {
        msg::showInfo(closedText, this);
        return;
    }
    ui->btn_OK->setEnabled(false);
    // The closing is one transaction: after a failure nothing has changed and it may be
    // tried again.
    auto enable = qScopeGuard([this] { ui->btn_OK->setEnabled(true); });
    const auto result = postinglocks::runPostingOrTell([&year] { return yearend::closeYear(year); });
    // An empty result ends here with no message from this window.
    if (!result)
        return;
    // Another workstation may have closed the year between the test above and the closing.
    if (*result == yearend::Result::AlreadyClosed) {
        msg::showInfo(closedText, this);
        return;
    }
    openSummary();
    msg::showInfo(QStringLiteral("结算完成！"), this);
}

void TF_Nzjs::btn_ExportClick() { gridexport::exportGrid(ui->cxGrid1, this); }
