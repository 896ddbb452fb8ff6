/*
 * Drives the receivable and payable ledger windows from one design. The constructor picks captions
 * by the side's kind, binds the detail grid to Q_Ysk and the summary grid to Q_Yskhz, and wires
 * the buttons. Every query goes through btnSearch1Click: it reads the filter from the fields, asks
 * partyledger for the detail or the summary SQL by the chosen radio button, and opens the matching
 * query. FormActivate runs on each show and again when a print preview closes; it resets the
 * fields to the current month and queries. The recompute button queries again only when the dialog
 * left seleMode set.
 */
#include "stock/partyledgerwindow.h"
#include "ui_partyledgerwindow.h"

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "docframe/partylist.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/report/report.h"
#include "platform/system/seams.h"
#include "platform/widgets/period.h"
#include "stock/partyrecalcdialog.h"

#include <QKeyEvent>

namespace {

// The captions that differ between the two sides.
struct Captions {
    // Each field is UTF-8 text read through u(); the last two are report template file names
    // looked up in the report directory.
    const char *caption, *code, *name, *fkfs, *opening, *increase, *decrease, *closing, *detailTemplate,
        *summaryTemplate;
};
// Used when the side's kind is "kh"; any other kind gets the payable captions.
const Captions receivable{"应收款管理", "客户编号", "客户名称", "收款方式", "期初应收", "本期应收",
                          "本期已收", "期末应收", "yskmxb.fr3", "yshzb.fr3"};
const Captions payable{"应付款管理", "供货商编号", "供货商名称", "付款方式", "期初应付", "本期应付",
                       "本期已付", "期末应付", "yfkmxb.fr3", "yfkhzb.fr3"};

QString u(const char *s) { return QString::fromUtf8(s); }

} // namespace

// m_side keeps a reference, so the Side passed in must outlive the window.
PartyLedgerWindow::PartyLedgerWindow(const partyledger::Side &side, QWidget *parent)
    : QDialog(parent), m_side(side), ui(new Ui::PartyLedgerWindow),
      m_detail(F_DataModule->query(QStringLiteral("Q_Ysk"))), m_summary(F_DataModule->query(QStringLiteral("Q_Yskhz")))
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    const bool kh = QLatin1String(side.kind) == QLatin1String("kh");
    const Captions &c = kh ? receivable : payable;
    setWindowTitle(u(c.caption));
    // On the payable side the window and its name field take other object names, so lookups by
    // name find them as F_Yfkgl and tkey.
    if (!kh) {
        setObjectName(QStringLiteral("F_Yfkgl"));
        ui->lParty->setText(QStringLiteral("供货商名称："));
        ui->tKhName1->setObjectName(QStringLiteral("tkey"));
    }
    ui->chkAll->setText(u(side.allParties));

    DataGrid *d = ui->cxGrid1;
    d->setDataSet(m_detail);
    d->addColumn(QStringLiteral("k_ghskh"), u(c.code), 90);
    d->addColumn(QLatin1String(side.name), u(c.name), 140);
    d->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 120);
    d->addColumn(QStringLiteral("k_rq"), QStringLiteral("开单日期"), 90);
    d->addColumn(QStringLiteral("k_fkfs"), u(c.fkfs), 80);
    d->addColumn(QStringLiteral("k_djtxt"), QStringLiteral("单据类型"), 90);
    // The opening, increase and decrease columns get footer sums; k_ljje, the running balance,
    // gets none.
    d->addColumn(QStringLiteral("k_qcje"), u(c.opening), 90).summary().setKind(GridSummary::Kind::Sum);
    d->addColumn(QStringLiteral("k_yfje"), u(c.increase), 90).summary().setKind(GridSummary::Kind::Sum);
    d->addColumn(QStringLiteral("k_sfje"), u(c.decrease), 90).summary().setKind(GridSummary::Kind::Sum);
    d->addColumn(QStringLiteral("k_ljje"), u(c.closing), 90);
    d->addColumn(QStringLiteral("k_note"), QStringLiteral("备注"), 160);
    // Hidden columns keep these fields on the grid out of view; printing leaves hidden fields out
    // of the report.
    for (const char *hidden : {"id", "k_yhje", "k_flag", "k_type", "k_djlx", "u_sn", "a_name"})
        d->addColumn(QLatin1String(hidden), QLatin1String(hidden)).setVisible(false);
    d->applyColumns();

    DataGrid *s = ui->cxGrid2;
    s->setDataSet(m_summary);
    s->addColumn(QStringLiteral("k_ghskh"), u(c.code), 90);
    s->addColumn(QLatin1String(side.name), u(c.name), 160);
    s->addColumn(QStringLiteral("qcje"), u(c.opening), 100).summary().setKind(GridSummary::Kind::Sum);
    s->addColumn(QStringLiteral("yfje"), u(c.increase), 100).summary().setKind(GridSummary::Kind::Sum);
    s->addColumn(QStringLiteral("sfje"), u(c.decrease), 100).summary().setKind(GridSummary::Kind::Sum);
    s->addColumn(QStringLiteral("wfje"), u(c.closing), 100).summary().setKind(GridSummary::Kind::Sum);
    s->applyColumns();

    period::setupDateEdit(ui->date1);
    period::setupDateEdit(ui->date2);
    // The period button sits right after date2, and choosing a period queries at once.
    auto *periodButton = new PeriodButton(ui->date1, ui->date2, this);
    ui->searchLayout->insertWidget(ui->searchLayout->indexOf(ui->date2) + 1, periodButton);
    connect(periodButton, &PeriodButton::periodChosen, this, &PartyLedgerWindow::btnSearch1Click);
    connect(ui->btnSearch1, &QPushButton::clicked, this, &PartyLedgerWindow::btnSearch1Click);
    connect(ui->rMxb, &QRadioButton::clicked, this, &PartyLedgerWindow::rMxbClick);
    connect(ui->rHzb, &QRadioButton::clicked, this, &PartyLedgerWindow::rHzbClick);
    connect(ui->chkAll, &QCheckBox::clicked, this, &PartyLedgerWindow::chkAllClick);
    connect(ui->btn_Prin, &QPushButton::clicked, this, &PartyLedgerWindow::btn_PrinClick);
    connect(ui->btn_Export, &QPushButton::clicked, this, &PartyLedgerWindow::btn_ExportClick);
    connect(ui->btn_Cxjs, &QPushButton::clicked, this, &PartyLedgerWindow::btn_CxjsClick);
    connect(ui->btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // This must come after setupUi, which creates tKhName1, and before any show, because
    // FormActivate and chosenParty use m_parties.
    setupPartyList();
}

PartyLedgerWindow::~PartyLedgerWindow() { delete ui; }

QDateEdit *PartyLedgerWindow::date1() const { return ui->date1; }
QDateEdit *PartyLedgerWindow::date2() const { return ui->date2; }
QLineEdit *PartyLedgerWindow::partyName() const { return ui->tKhName1; }
QRadioButton *PartyLedgerWindow::rMxb() const { return ui->rMxb; }
QRadioButton *PartyLedgerWindow::rHzb() const { return ui->rHzb; }
QCheckBox *PartyLedgerWindow::chkAll() const { return ui->chkAll; }
DataGrid *PartyLedgerWindow::cxGrid1() const { return ui->cxGrid1; }
DataGrid *PartyLedgerWindow::cxGrid2() const { return ui->cxGrid2; }

// This is the code last chosen in the party list, read through the panel's config. It is not tied
// to the text now in the name field.
QString PartyLedgerWindow::chosenParty() const
{
    return *m_parties->config().chosenSn;
}

PartyRecalcDialog *PartyLedgerWindow::recalcDialog()
{
    // The dialog is made once by the subclass, with this window as parent, and reused on later
    // runs.
    if (!m_recalc)
        m_recalc = makeRecalcDialog();
    return m_recalc;
}

partyledger::Filter PartyLedgerWindow::currentFilter() const
{
    partyledger::Filter f;
    f.start = ui->date1->date();
    f.end = ui->date2->date();
    // partyOn follows the name field's text and party follows the list choice. The two are read
    // separately and not checked against each other here.
    f.partyOn = !ui->tKhName1->text().trimmed().isEmpty();
    f.party = chosenParty();
    f.allParties = ui->chkAll->isChecked();
    return f;
}

bool PartyLedgerWindow::detailShown() const { return ui->rMxb->isChecked(); }

// Each show resets the window, so a reopened window starts again on the current month.
void PartyLedgerWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void PartyLedgerWindow::done(int r)
{
    // Both queries are closed on every way out: accept, reject and the Exit button all pass
    // through done.
    FormClose();
    QDialog::done(r);
}

void PartyLedgerWindow::FormClose()
{
    m_detail->close();
    m_summary->close();
}

void PartyLedgerWindow::choose(const QString &)
{
    // The chosen name is not used directly: the panel already holds the choice, and the search
    // reads it through chosenParty.
    btnSearch1Click();
}

void PartyLedgerWindow::FormActivate()
{
    ui->views->setCurrentWidget(ui->RzPanel_Mx);
    ui->rMxb->setChecked(true);
    ui->chkAll->setChecked(false);
    // chkAll only matters for the summary, so the detail view starts with it off and hidden.
    ui->chkAll->hide();
    const QDate today = seams::today();
    // The period runs from the first of the current month to today.
    ui->date1->setDate(QDate(today.year(), today.month(), 1));
    ui->date2->setDate(today);
    ui->tKhName1->clear();
    // The old choice is cleared before the search, so the first query is not limited to a party.
    resetPartyList();
    btnSearch1Click();
    for (DataGrid *g : {ui->cxGrid1, ui->cxGrid2}) {
        for (int i = 0; i < g->columnCount(); ++i) {
            GridColumn &col = g->columnAt(i);
            // Summed columns and k_ljje get the money format with amountDecimals, in cells and
            // footers. This is applied again on every activation.
            if (col.summary().kind() == GridSummary::Kind::Sum || col.field() == QLatin1String("k_ljje")) {
                formats::setMoneyColumnFormat(col, amountDecimals);
                formats::setMoneySummaryFormat(col.summary(), amountDecimals);
            }
        }
        g->applyColumns();
    }
}

void PartyLedgerWindow::btnSearch1Click()
{
    const partyledger::Filter f = currentFilter();
    // Only the visible view's query is opened. The other view keeps its last result until its
    // radio button is clicked, and that click queries again.
    if (detailShown()) {
        const partyledger::Sql q = partyledger::detailSql(m_side, f);
        m_detail->open(q.text, q.params);
    } else {
        const partyledger::Sql q = partyledger::summarySql(m_side, f);
        m_summary->open(q.text, q.params);
    }
}

void PartyLedgerWindow::rMxbClick()
{
    ui->views->setCurrentWidget(ui->RzPanel_Mx);
    // Unchecking here keeps an earlier all-parties choice from carrying into the next switch to
    // the summary.
    ui->chkAll->setChecked(false);
    ui->chkAll->hide();
    btnSearch1Click();
}

void PartyLedgerWindow::rHzbClick()
{
    ui->views->setCurrentWidget(ui->RzPanel_Hz);
    ui->chkAll->setChecked(false);
    ui->chkAll->show();
    btnSearch1Click();
}

void PartyLedgerWindow::chkAllClick() { btnSearch1Click(); }

void PartyLedgerWindow::btn_PrinClick()
{
    const bool kh = QLatin1String(m_side.kind) == QLatin1String("kh");
    const Captions &c = kh ? receivable : payable;
    const QString file = u(detailShown() ? c.detailTemplate : c.summaryTemplate);
    report::Report r;
    // If the template fails to load, nothing is shown and nothing is reported.
    if (r.load(apppaths::reportDir() + file) != report::Report::Loaded)
        return;
    r.leaveOutFields((detailShown() ? cxGrid1() : cxGrid2())->hiddenFields());
    // The data set is named after the template file without its extension: "yskmxb.fr3" gives
    // "yskmxb".
    r.setDataSet(file.section(QLatin1Char('.'), 0, 0), detailShown() ? m_detail : m_summary);
    // The report gets the dates as quoted text in the form 'yyyy-MM-dd'.
    const auto quoted = [](const QDate &d) {
        return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    };
    r.setVariable(QStringLiteral("date1"), quoted(ui->date1->date()));
    r.setVariable(QStringLiteral("date2"), quoted(ui->date2->date()));
    // When the preview's engine window closes, FormActivate runs, so the fields reset and the
    // query runs again.
    connect(&r, &report::Report::engineWindowClosed, this, &PartyLedgerWindow::FormActivate);
    r.showPreview(this);
}

void PartyLedgerWindow::btn_ExportClick()
{
    gridexport::exportGrid(detailShown() ? ui->cxGrid1 : ui->cxGrid2, this, true);
}

void PartyLedgerWindow::btn_CxjsClick()
{
    // seleMode is shared with the dialog, which sets it to "1" after a confirmed run. It is
    // cleared before the dialog opens so an old value cannot trigger a query, and cleared after so
    // none is left behind.
    seleMode.clear();
    PartyRecalcDialog *d = recalcDialog();
    // The recompute starts at date1, the start of the period shown.
    d->setSubject(ui->tKhName1->text(), chosenParty(), ui->date1->date());
    d->exec();
    if (!seleMode.isEmpty())
        btnSearch1Click();
    seleMode.clear();
}

void PartyLedgerWindow::keyPressEvent(QKeyEvent *e)
{
    // The party list gets the first chance at each key; F2 then searches, and other keys go to
    // QDialog.
    if (partyListKey(e))
        return;
    if (e->key() == Qt::Key_F2) {
        btnSearch1Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void PartyLedgerWindow::setupPartyList()
{
    const bool kh = QLatin1String(m_side.kind) == QLatin1String("kh");
    // The list bar is chosen by the side's kind, the same test the constructor uses for captions.
    m_parties = new PartyListPanel(kh ? partylist::customerQueryBar() : partylist::supplierQueryBar(), this);
    m_parties->attach(ui->tKhName1);
    connect(ui->btnGhsSele, &QToolButton::clicked, this, [this] { m_parties->showFor(ui->tKhName1); });
    connect(m_parties, &PartyListPanel::chosen, this,
            [this](QLineEdit *, const QString &, const QString &name) { choose(name); });
}

void PartyLedgerWindow::resetPartyList()
{
    // The order is clear, hide, then reopen, so the list restarts with no choice and closed.
    m_parties->clearChoice();
    m_parties->hideList();
    m_parties->openList();
}

bool PartyLedgerWindow::partyListKey(QKeyEvent *e) { return m_parties->windowKey(e->key()); }

// Each side's window makes the matching side's recompute dialog.
PartyRecalcDialog *TF_Yskgl::makeRecalcDialog() { return new TF_Yskgl_Js(this); }
PartyRecalcDialog *TF_Yfkgl::makeRecalcDialog() { return new TF_Yfkgl_Js(this); }
