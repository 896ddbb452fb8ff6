/*
 * Runs a statistics window configured by ledgerstats::config(className). The detail grid cxGrid
 * lists the configured query for the period. An optional summary grid cxGrid2 is chosen with two
 * radio buttons, and there are an optional class panel, a party list and a kind filter menu.
 * btnSearch2Click is the single search path: it reads the key, the party code and the chosen view,
 * then either reopens the summary dataset or sets the detail SQL and reopens the list.
 * FormActivate resets the query bar to the current month and searches. showColumns then applies
 * the parameter- and rights-dependent column visibility and the session's number formats. Printing
 * and export follow the chosen view.
 */
#include "stock/statswindow.h"
#include "ui_statswindow.h"

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "core/text/formats.h"
#include "docframe/docprint.h"
#include "docframe/partylist.h"
#include "masterdata/classpanel.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/report/report.h"
#include "platform/system/seams.h"
#include "platform/widgets/period.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>

namespace {

// Wraps the date in single quotes for the report's date variables.
QString quoted(const QDate &d) { return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\''); }

void addColumns(DataGrid *g, const QList<ledgerstats::Column> &columns, const QString &dateCaption)
{
    for (const ledgerstats::Column &c : columns) {
        // A column with an empty caption takes the window's date caption, so one column list can
        // serve windows with different date labels.
        const QString caption = *c.caption ? QString::fromUtf8(c.caption) : dateCaption;
        GridColumn &column = g->addColumn(QLatin1String(c.field), caption, c.width);
        // Only Sum and Count footers are set; the other columns get no summary.
        if (c.footer == ledgerstats::Footer::Sum)
            column.summary().setKind(GridSummary::Kind::Sum);
        else if (c.footer == ledgerstats::Footer::Count)
            column.summary().setKind(GridSummary::Kind::Count);
    }
    g->setHeaderFiltersEnabled(false);
    g->applyColumns();
}

// Colour and line note by the parameters; figures in the session's formats; in the detail
// view the priced columns only under their rights.
void presentColumns(DataGrid *g, const QList<ledgerstats::Column> &columns, bool byRights)
{
    for (const ledgerstats::Column &c : columns) {
        GridColumn *column = g->column(QLatin1String(c.field));
        const QLatin1String field(c.field);
        // color_name and t_ph depend only on the cs_ys and cs_possk parameters, in both views.
        // Other columns that need a right are hidden by rights only when byRights is set, which
        // means the detail grid.
        if (field == QLatin1String("color_name"))
            column->setVisible(!textutil::isOff(SysPara.cs_ys));
        else if (field == QLatin1String("t_ph"))
            column->setVisible(!textutil::isOff(SysPara.cs_possk));
        else if (byRights && c.needs != ledgerstats::Needs::Nothing)
            column->setVisible(ledgerstats::allowed(c.needs));
        // Money and quantity columns take the session's decimals; the footer format is set only on
        // Sum footers.
        const bool sum = c.footer == ledgerstats::Footer::Sum;
        if (c.shape == ledgerstats::Shape::Money) {
            formats::setMoneyColumnFormat(*column, amountDecimals);
            if (sum)
                formats::setMoneySummaryFormat(column->summary(), amountDecimals);
        } else if (c.shape == ledgerstats::Shape::Qty) {
            formats::setQtyColumnFormat(*column, qtyDecimals);
            if (sum)
                formats::setQtySummaryFormat(column->summary(), qtyDecimals);
        }
    }
    g->applyColumns();
}

} // namespace

StatsWindow::StatsWindow(const QString &className, QWidget *parent)
    : ListWindow(QStringLiteral("Q_Rktj"), QString(), QStringLiteral("id"), parent),
      m_config(ledgerstats::config(className)), ui(new Ui::StatsWindow)
{
    ui->setupUi(this);
    // The object name is "F_" plus className without its first three characters; for example,
    // "TF_Xyz" gives "F_Xyz".
    setObjectName(QStringLiteral("F_") + className.mid(3));
    setWindowTitle(m_config.caption);
    ui->lGhs->setText(m_config.partyLabel());
    ui->lKey->setText(m_config.keyLabel);

    DataGrid *g = ui->cxGrid;
    setGrid(g);
    addColumns(g, m_config.columns, m_config.dateCaption);
    if (!m_config.cutField.isEmpty())
        g->setCutColumn(m_config.cutField);
    g->setCountPlace(m_config.countUnderCaption ? DataGrid::CountPlace::FirstColumn : DataGrid::CountPlace::NextColumn);
    connect(g, &DataGrid::rowDoubleClicked, this, &StatsWindow::btn_ChaKanClick);

    // m_summary stays null without a summary in the config. summaryGrid, summaryChosen and
    // FormActivate all test it, and the radio buttons are shown only in that case.
    if (m_config.hasSummary()) {
        m_summary = F_DataModule->query(m_config.summaryQuery);
        ui->cxGrid2->setDataSet(m_summary);
        addColumns(ui->cxGrid2, m_config.summaryColumns, QString());
        ui->rDjb->show();
        ui->rHzb->show();
        connect(ui->rDjb, &QRadioButton::clicked, this, &StatsWindow::rDjbClick);
        connect(ui->rHzb, &QRadioButton::clicked, this, &StatsWindow::rHzbClick);
    }
    if (m_config.classPanel) {
        ui->lClass->show();
        ui->tsplb->show();
        m_classes = new ClassPanel(ui->tsplb, this);
        // Choosing a class runs the search at once.
        connect(m_classes, &ClassPanel::chosen, this, &StatsWindow::btnSearch2Click);
    }

    // The copy menu over either grid, while the detail holds rows.
    m_rowMenu = new QMenu(this);
    m_rowMenu->addAction(QStringLiteral("复制单据号(&Z)"), this, &StatsWindow::btnCopyClick);
    for (DataGrid *over : {ui->cxGrid, ui->cxGrid2}) {
        over->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(over->view(), &QWidget::customContextMenuRequested, this, [this, g, over](const QPoint &at) {
            if (g->rowCount() > 0)
                m_rowMenu->popup(over->view()->viewport()->mapToGlobal(at));
        });
    }

    m_filterMenu = new QMenu(this);
    // Each entry passes its index, which kindFilter looks up in the config's filter menu.
    for (int i = 0; i < m_config.filterMenu.size(); ++i)
        m_filterMenu->addAction(m_config.filterMenu.at(i).caption, this, [this, i] { filterPopUpMenu(i); });
    ui->btnFilter->setMenu(m_filterMenu);

    period::setupDateEdit(ui->tdate1);
    period::setupDateEdit(ui->tdate2);
    auto *periodButton = new PeriodButton(ui->tdate1, ui->tdate2, this);
    ui->searchLayout->insertWidget(ui->searchLayout->indexOf(ui->tdate2) + 1, periodButton);
    connect(periodButton, &PeriodButton::periodChosen, this, &StatsWindow::btnSearch2Click);
    if (m_config.classPanel) {
        // With the class box the search row grows past a 1024-pixel screen: the key search
        // moves to a second row below the dates, class and party.
        auto *first = new QHBoxLayout;
        auto *second = new QHBoxLayout;
        for (QWidget *w : {static_cast<QWidget *>(ui->lKey), static_cast<QWidget *>(ui->tKey),
                           static_cast<QWidget *>(ui->btnSearch2)}) {
            ui->searchLayout->removeWidget(w);
            second->addWidget(w);
        }
        second->addStretch();
        // Taking item 0 until the layout is empty moves the remaining items to the first row in
        // their order. searchLayout is left holding only the two-row box.
        while (ui->searchLayout->count() > 0)
            first->addItem(ui->searchLayout->takeAt(0));
        auto *rows = new QVBoxLayout;
        rows->addLayout(first);
        rows->addLayout(second);
        ui->searchLayout->addLayout(rows);
    }

    PartyListConfig party = m_config.customerSide ? partylist::customerQueryBar() : partylist::supplierQueryBar();
    // The panel's SQL is replaced by the statistics list for this side, with departments when the
    // config asks for them.
    party.sql = ledgerstats::partyListSql(m_config.customerSide, m_config.withDepartments);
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
DataGrid *StatsWindow::summaryGrid() const { return m_summary ? ui->cxGrid2 : nullptr; }
QRadioButton *StatsWindow::rDjb() const { return ui->rDjb; }
QRadioButton *StatsWindow::rHzb() const { return ui->rHzb; }
QLineEdit *StatsWindow::tsplb() const { return ui->tsplb; }
bool StatsWindow::summaryChosen() const { return m_summary && ui->rHzb->isChecked(); }

void StatsWindow::FormActivate()
{
    const QDate today = seams::today();
    ui->tdate1->setDate(QDate(today.year(), today.month(), 1));
    ui->tdate2->setDate(today);
    ui->tGhsName->clear();
    // The list is hidden and its choice cleared before the view goes back to detail and the class
    // is reset. Only then is the list reopened and the search run.
    m_party->hideList();
    m_party->clearChoice();
    if (m_summary)
        showView(false);
    // The class box is emptied with the tree back on the root, so that the box never
    // names a class the rows are not filtered by.
    if (m_classes)
        m_classes->reset();
    m_party->openList();
    btnSearch2Click();
    // Visibility and formats are applied again on each activation, so changed parameters, rights
    // or decimals take effect.
    showColumns();
}

void StatsWindow::showColumns()
{
    presentColumns(ui->cxGrid, m_config.columns, true);
    if (m_summary)
        presentColumns(ui->cxGrid2, m_config.summaryColumns, false);
    // btn_PrinClick checks this enabled state again, so printing from any path respects
    // printNeeds.
    ui->btn_Prin->setEnabled(ledgerstats::allowed(m_config.printNeeds));
}

void StatsWindow::showView(bool summary)
{
    ui->rDjb->setChecked(!summary);
    ui->rHzb->setChecked(summary);
    ui->cxGrid->setVisible(!summary);
    ui->cxGrid2->setVisible(summary);
}

void StatsWindow::rDjbClick()
{
    showView(false);
    btnSearch2Click();
}

void StatsWindow::rHzbClick()
{
    // Without a summary dataset the summary button does nothing.
    if (!m_summary)
        return;
    showView(true);
    btnSearch2Click();
}

void StatsWindow::btnSearch2Click()
{
    m_party->hideList();
    // An emptied name field drops the party choice, so the code filter below comes back empty.
    if (ui->tGhsName->text().trimmed().isEmpty())
        m_party->clearChoice();
    // Any kind filter from the filter menu is removed at each search.
    ui->cxGrid->clearFilter();
    const QString key = ui->tKey->text().trimmed();
    const QString partyCode = m_party->codeFilter(ui->tGhsName);
    // The summary view reopens only m_summary, selects its first row, and leaves the detail query
    // as it was.
    if (summaryChosen()) {
        const ledgerstats::Sql s = summaryStatement(key, partyCode);
        m_summary->open(s.text, s.params);
        if (ui->cxGrid2->rowCount() > 0)
            ui->cxGrid2->setCurrentRow(0);
        return;
    }
    const ledgerstats::Sql s = statement(key, partyCode);
    setSql(s.text, s.params);
    reopen();
}

ledgerstats::Sql StatsWindow::statement(const QString &key, const QString &partyCode) const
{
    return ledgerstats::querySql(m_config, ui->tdate1->date(), ui->tdate2->date(), key, partyCode);
}

ledgerstats::Sql StatsWindow::summaryStatement(const QString &, const QString &) const { return {}; }

QString StatsWindow::classCode() const
{
    // With no class panel, or an empty class box, no class filter applies, whatever the panel last
    // held.
    if (!m_classes || ui->tsplb->text().trimmed().isEmpty())
        return QString();
    return m_classes->classSn();
}

void StatsWindow::filterPopUpMenu(int entry)
{
    // In the summary view the filter entries do nothing.
    if (!summaryChosen())
        ui->cxGrid->setFilter(ledgerstats::kindFilter(m_config, entry));
}

void StatsWindow::btn_ChaKanClick()
{
    // Previewing opens the detail row's document among the config's prefixes; closing the preview
    // resets the window through FormActivate.
    if (summaryChosen() || !hasCurrentRow())
        return;
    docframe::docprint::previewDocument(currentText(QStringLiteral("gl_djh")), m_config.prefixes(), this,
                                       [this] { FormActivate(); });
}

void StatsWindow::btnCopyClick()
{
    if (hasCurrentRow())
        QGuiApplication::clipboard()->setText(currentText(QStringLiteral("gl_djh")));
}

void StatsWindow::btn_ExportClick() { gridexport::exportGrid(summaryChosen() ? ui->cxGrid2 : ui->cxGrid, this); }

void StatsWindow::btn_PrinClick()
{
    if (!ui->btn_Prin->isEnabled())
        return;
    const bool summary = summaryChosen();
    const QString name = summary ? m_config.summaryTemplate : m_config.listTemplate;
    report::Report r;
    // The template is the view's name with ".fr3", loaded from the report directory; printing
    // stops silently if it does not load.
    if (r.load(apppaths::reportDir() + name + QStringLiteral(".fr3")) != report::Report::Loaded)
        return;
    r.leaveOutFields((summary ? ui->cxGrid2 : ui->cxGrid)->hiddenFields());
    // Every row of the query, whatever the kind filter leaves in the grid.
    if (summary)
        r.setDataSet(name, m_summary);
    else
        r.setDataSet(name, query());
    // The title variable is set only for the detail template, and only when the config asks for
    // it.
    if (m_config.titleVariable && !summary)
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
        // F2 runs the search, like the query button.
        btnSearch2Click();
        return;
    }
    ListWindow::keyPressEvent(e);
}

void StatsWindow::done(int r)
{
    // The summary dataset is closed before the window closes.
    if (m_summary)
        m_summary->close();
    // Without closesQuery, ListWindow's done is skipped and QDialog::done runs directly.
    if (m_config.closesQuery)
        ListWindow::done(r);
    else
        QDialog::done(r);
}
