#include "stock/statswindow.h"
#include "ui_statswindow.h"

#include "core/apppaths.h"
#include "core/datamodule.h"
#include "core/formats.h"
#include "core/listquery.h"
#include "core/session.h"
#include "core/textutil.h"
#include "platform/datagrid.h"
#include "platform/gridexport.h"
#include "platform/period.h"
#include "platform/report.h"
#include "platform/seams.h"
#include "trading/docprint.h"
#include "trading/partylist.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>

namespace {

bool parameterOn(const QString &value) { return value != QLatin1String("0") && value != QLatin1String("False"); }

QString quoted(const QDate &d) { return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\''); }

} // namespace

StatsWindow::StatsWindow(const QString &className, QWidget *parent)
    : ListWindow(QStringLiteral("Q_Rktj"), QString(), QStringLiteral("id"), parent),
      m_config(ledgerstats::config(className)), ui(new Ui::StatsWindow)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("F_") + className.mid(3));
    setWindowTitle(m_config.caption);
    ui->lGhs->setText(m_config.partyLabel());

    DataGrid *g = ui->cxGrid;
    setGrid(g);
    for (const ledgerstats::Column &c : m_config.columns) {
        const QString caption = *c.caption ? QString::fromUtf8(c.caption) : m_config.dateCaption;
        g->addColumn(QLatin1String(c.field), caption, c.width);
    }
    g->setCountPlace(DataGrid::CountPlace::NextColumn);
    for (const char *f : {"gl_sl", "gl_zje"})
        g->column(QLatin1String(f))->summary().setKind(GridSummary::Kind::Sum);
    g->setHeaderFiltersEnabled(false);
    g->applyColumns();
    connect(g, &DataGrid::rowDoubleClicked, this, &StatsWindow::btn_ChaKanClick);

    m_rowMenu = new QMenu(this);
    m_rowMenu->addAction(QStringLiteral("复制单据号(&Z)"), this, &StatsWindow::btnCopyClick);
    g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g->view(), &QWidget::customContextMenuRequested, this, [this, g](const QPoint &at) {
        if (g->rowCount() > 0)
            m_rowMenu->popup(g->view()->viewport()->mapToGlobal(at));
    });

    m_filterMenu = new QMenu(this);
    for (int i = 0; i < m_config.filterMenu.size(); ++i)
        m_filterMenu->addAction(m_config.filterMenu.at(i).caption, this, [this, i] { filterPopUpMenu(i); });
    ui->btnFilter->setMenu(m_filterMenu);

    period::setupDateEdit(ui->tdate1);
    period::setupDateEdit(ui->tdate2);
    auto *periodButton = new PeriodButton(ui->tdate1, ui->tdate2, this);
    ui->searchLayout->insertWidget(ui->searchLayout->indexOf(ui->tdate2) + 1, periodButton);
    connect(periodButton, &PeriodButton::periodChosen, this, &StatsWindow::btnSearch2Click);

    PartyListConfig party = m_config.customerSide ? partylist::customerQueryBar() : partylist::supplierQueryBar();
    party.sql = ledgerstats::partyListSql(m_config.customerSide);
    m_party = new PartyListPanel(party, this);
    m_party->attach(ui->tGhsName);
    connect(m_party, &PartyListPanel::chosen, this, &StatsWindow::btnSearch2Click);

    connect(ui->btnSearch2, &QPushButton::clicked, this, &StatsWindow::btnSearch2Click);
    connect(ui->btnGhsSele, &QToolButton::clicked, this, &StatsWindow::btnGhsSeleClick);
    connect(ui->btn_ChaKan, &QPushButton::clicked, this, &StatsWindow::btn_ChaKanClick);
    connect(ui->btn_Export, &QPushButton::clicked, this, &StatsWindow::btn_ExportClick);
    connect(ui->btn_Prin, &QPushButton::clicked, this, &StatsWindow::btn_PrinClick);
    connect(ui->btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

StatsWindow::~StatsWindow() { delete ui; }

QDateEdit *StatsWindow::tdate1() const { return ui->tdate1; }
QDateEdit *StatsWindow::tdate2() const { return ui->tdate2; }
QLineEdit *StatsWindow::tGhsName() const { return ui->tGhsName; }
QLineEdit *StatsWindow::tKey() const { return ui->tKey; }
QPushButton *StatsWindow::btnPrin() const { return ui->btn_Prin; }
QToolButton *StatsWindow::btnFilter() const { return ui->btnFilter; }

void StatsWindow::FormActivate()
{
    const QDate today = seams::today();
    ui->tdate1->setDate(QDate(today.year(), today.month(), 1));
    ui->tdate2->setDate(today);
    ui->tGhsName->clear();
    m_party->hideList();
    m_party->clearChoice();
    m_party->openList();
    btnSearch2Click();
    showColumns();
}

void StatsWindow::showColumns()
{
    DataGrid *g = ui->cxGrid;
    const bool prices = showCostPrice && (!m_config.needsSalePrice || showSalePrice);
    g->column(QStringLiteral("color_name"))->setVisible(parameterOn(SysPara.cs_ys));
    g->column(QStringLiteral("t_ph"))->setVisible(parameterOn(SysPara.cs_possk));
    for (const char *f : {"gl_dj", "gl_zje"}) {
        formats::setMoneyColumnFormat(*g->column(QLatin1String(f)), amountDecimals);
        g->column(QLatin1String(f))->setVisible(prices);
    }
    formats::setQtyColumnFormat(*g->column(QStringLiteral("gl_sl")), qtyDecimals);
    formats::setQtySummaryFormat(g->column(QStringLiteral("gl_sl"))->summary(), qtyDecimals);
    formats::setMoneySummaryFormat(g->column(QStringLiteral("gl_zje"))->summary(), amountDecimals);
    g->applyColumns();
    ui->btn_Prin->setEnabled(prices);
}

void StatsWindow::btnSearch2Click()
{
    m_party->hideList();
    if (ui->tGhsName->text().trimmed().isEmpty())
        m_party->clearChoice();
    ui->cxGrid->clearFilter();
    const ledgerstats::Sql s =
        statement(textutil::safeText(ui->tKey->text().trimmed()), m_party->codeFilter(ui->tGhsName));
    setSql(s.text, s.params);
    reopen();
}

ledgerstats::Sql StatsWindow::statement(const QString &key, const QString &partyCode) const
{
    return ledgerstats::querySql(m_config, ui->tdate1->date(), ui->tdate2->date(), key, partyCode);
}

void StatsWindow::filterPopUpMenu(int entry) { ui->cxGrid->setFilter(ledgerstats::kindFilter(m_config, entry)); }

void StatsWindow::btn_ChaKanClick()
{
    if (!hasCurrentRow())
        return;
    trading::docprint::previewDocument(currentText(QStringLiteral("gl_djh")), m_config.prefixes(), this,
                                       [this] { FormActivate(); });
}

void StatsWindow::btnCopyClick()
{
    if (hasCurrentRow())
        QGuiApplication::clipboard()->setText(currentText(QStringLiteral("gl_djh")));
}

void StatsWindow::btn_ExportClick() { gridexport::exportGrid(ui->cxGrid, this); }

void StatsWindow::btn_PrinClick()
{
    if (!ui->btn_Prin->isEnabled())
        return;
    report::Report r;
    if (r.load(apppaths::reportDir() + m_config.listTemplate + QStringLiteral(".fr3")) != report::Report::Loaded)
        return;
    // Every row of the query, whatever the kind filter leaves in the grid.
    r.setDataSet(m_config.listTemplate, query());
    if (m_config.titleVariable)
        r.setVariable(QStringLiteral("title"), QLatin1Char('\'') + m_config.caption + QLatin1Char('\''));
    r.setVariable(QStringLiteral("date1"), quoted(ui->tdate1->date()));
    r.setVariable(QStringLiteral("date2"), quoted(ui->tdate2->date()));
    connect(&r, &report::Report::engineWindowClosed, this, &StatsWindow::FormActivate);
    r.showPreview(this);
}

void StatsWindow::btnGhsSeleClick() { m_party->showFor(ui->tGhsName); }

void StatsWindow::keyPressEvent(QKeyEvent *e)
{
    // The party list's F5 and Esc are captions only: Esc closes the window even while the
    // list is open.
    if (e->key() == Qt::Key_F2) {
        btnSearch2Click();
        return;
    }
    ListWindow::keyPressEvent(e);
}

void StatsWindow::done(int r)
{
    if (m_config.closesQuery)
        ListWindow::done(r);
    else
        QDialog::done(r);
}
