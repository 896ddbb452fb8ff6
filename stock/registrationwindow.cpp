/*
 * Runs the list window of one registration kind: a query bar, a grid of the period's
 * registrations, and the add, modify, delete and audit steps. Each step takes the current row's id
 * from the grid, calls the registration functions with it, and reopens the list at that id. The
 * entry dialog is made once by the subclass's makeDialog and driven through the global seleMode:
 * set to "add" or "modi" before exec and cleared after it, with an add's new number read back from
 * it. The party comes from the party list panel attached to the name field; choose keeps the
 * chosen name for the dialog.
 */
#include "stock/registrationwindow.h"
#include "ui_registrationwindow.h"

#include "core/database/apppaths.h"
#include "core/database/listquery.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "core/text/textutil.h"
#include "docframe/partylist.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "platform/widgets/period.h"
#include "stock/registrationdialog.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTableView>

namespace {
QString u(const char *s) { return QString::fromUtf8(s); }
} // namespace

RegistrationWindow::RegistrationWindow(const registration::RegKind &kind, QWidget *parent)
    : ListWindow(QStringLiteral("Q_Yskdj"), QString(), QStringLiteral("id"), parent), m_kind(kind),
      ui(new Ui::RegistrationWindow), m_rowMenu(new QMenu(this))
{
    ui->setupUi(this);
    setWindowTitle(u(kind.caption));
    const bool kh = kind.customers();
    if (!kh) {
        ui->lParty->setText(QStringLiteral("供货商名称："));
        ui->tKhName1->setObjectName(QStringLiteral("tkey"));
    }
    DataGrid *g = ui->cxGrid1;
    setGrid(g);
    g->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据编号"), 120);
    g->addColumn(QStringLiteral("k_rq"), QStringLiteral("开单日期"), 90);
    g->addColumn(kind.partyName(), kh ? QStringLiteral("客户名称") : QStringLiteral("供货商名称"), 160);
    // The amount column gets a sum footer here; its money format is set in FormActivate from the
    // session's amountDecimals.
    g->addColumn(kind.amountColumn(), u(kind.listAmountCaption), 100).summary().setKind(GridSummary::Kind::Sum);
    // The settlement column is added only for kinds that have a caption for it.
    if (kind.fkfsCaption)
        g->addColumn(QStringLiteral("k_fkfs"), u(kind.fkfsCaption), 90);
    g->addColumn(QStringLiteral("k_check"), QStringLiteral("审核"), 50);
    g->addColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), 70);
    g->addColumn(QStringLiteral("k_note"), QStringLiteral("备注"), 200);
    // The row a step acts on is found by its id: numbers need not be unique.
    g->addColumn(QStringLiteral("id"), QStringLiteral("id")).setVisible(false);
    g->applyColumns();

    period::setupDateEdit(ui->date1);
    period::setupDateEdit(ui->date2);
    // The period button sits just after the end date, and choosing a period runs the search at
    // once.
    auto *periodButton = new PeriodButton(ui->date1, ui->date2, this);
    ui->searchLayout->insertWidget(ui->searchLayout->indexOf(ui->date2) + 1, periodButton);
    connect(periodButton, &PeriodButton::periodChosen, this, &RegistrationWindow::btnSearch1Click);

    m_actAdd = m_rowMenu->addAction(QStringLiteral("增加(&W)"), this, &RegistrationWindow::btn_AddClick);
    m_actModi = m_rowMenu->addAction(QStringLiteral("修改(&X)"), this, &RegistrationWindow::btn_ModiClick);
    m_actDele = m_rowMenu->addAction(QStringLiteral("删除(&Y)"), this, &RegistrationWindow::btn_DeleClick);
    m_actCheck = m_rowMenu->addAction(QStringLiteral("审核(&Z)"), this, &RegistrationWindow::btnRCheckClick);
    g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The row menu opens only when the grid has rows; prepareRowMenu first enables its actions for
    // the current row.
    connect(g->view(), &QWidget::customContextMenuRequested, this, [this, g](const QPoint &at) {
        if (g->rowCount() == 0)
            return;
        prepareRowMenu();
        m_rowMenu->popup(g->view()->viewport()->mapToGlobal(at));
    });

    connect(ui->btnSearch1, &QPushButton::clicked, this, &RegistrationWindow::btnSearch1Click);
    // A double click goes through btn_ModiClick, so audited rows are refused there as well.
    connect(g, &DataGrid::rowDoubleClicked, this, &RegistrationWindow::btn_ModiClick);
    connect(ui->btn_Add, &QPushButton::clicked, this, &RegistrationWindow::btn_AddClick);
    connect(ui->btn_Modi, &QPushButton::clicked, this, &RegistrationWindow::btn_ModiClick);
    connect(ui->btn_Dele, &QPushButton::clicked, this, &RegistrationWindow::btn_DeleClick);
    connect(ui->btn_Check, &QPushButton::clicked, this, &RegistrationWindow::btn_CheckClick);
    connect(ui->btn_Prin, &QPushButton::clicked, this, &RegistrationWindow::btn_PrinClick);
    connect(ui->btn_Export, &QPushButton::clicked, this, &RegistrationWindow::btn_ExportClick);
    connect(ui->btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    setupPartyList();
}

RegistrationWindow::~RegistrationWindow() { delete ui; }

QDateEdit *RegistrationWindow::date1() const { return ui->date1; }
QDateEdit *RegistrationWindow::date2() const { return ui->date2; }
QLineEdit *RegistrationWindow::partyName() const { return ui->tKhName1; }
QPushButton *RegistrationWindow::btnCheck() const { return ui->btn_Check; }

// Reads through the panel's chosenSn pointer, so it reflects the latest choice in the party list;
// it is empty when no party is chosen.
QString RegistrationWindow::chosenParty() const { return *m_parties->config().chosenSn; }

RegistrationDialog *RegistrationWindow::dialog()
{
    // The dialog is created by the subclass on first use and kept as a child of the window. Its
    // FormActivate refills it at every showing.
    if (!m_dialog)
        m_dialog = makeDialog();
    return m_dialog;
}

void RegistrationWindow::choose(const QString &name)
{
    // Keeps the chosen name for the add dialog and lists that party's registrations at once.
    m_chosenName = name;
    btnSearch1Click();
}

void RegistrationWindow::FormActivate()
{
    // Resets the window: the chosen name and the party list are cleared, and the period runs from
    // the 1st of the current month to today.
    m_chosenName.clear();
    resetPartyList();
    const QDate today = seams::today();
    ui->date1->setDate(QDate(today.year(), today.month(), 1));
    ui->date2->setDate(today);
    ui->tKhName1->clear();
    btnSearch1Click();
    // Auditing needs the kind's auditRight position in the wlzk rights. The menu's audit action
    // follows this button in prepareRowMenu.
    ui->btn_Check->setEnabled(hasRight(QStringLiteral("wlzk"), m_kind.auditRight));
    DataGrid *g = ui->cxGrid1;
    // The money formats are applied on each activation, so a change of amountDecimals takes effect
    // when the window is opened again.
    formats::setMoneyColumnFormat(*g->column(m_kind.amountColumn()), amountDecimals);
    formats::setMoneySummaryFormat(g->column(m_kind.amountColumn())->summary(), amountDecimals);
    g->applyColumns();
}

void RegistrationWindow::btnSearch1Click()
{
    // The party filter applies only while the name field has text. With the field empty, all
    // parties are listed even if a party is still chosen.
    const registration::Sql s = registration::listSql(m_kind, ui->date1->date(), ui->date2->date(),
                                                      !ui->tKhName1->text().trimmed().isEmpty(), chosenParty());
    setSql(s.text, s.params);
    reopen();
}

// k_check is read from the listed row, so it may be older than the table. The registration
// functions check the table again.
bool RegistrationWindow::currentAudited() const { return textutil::strToBool(currentText(QStringLiteral("k_check"))); }

void RegistrationWindow::btn_AddClick()
{
    // Adding needs a party chosen in the list; text typed in the name field alone is not enough.
    if (chosenParty().isEmpty()) {
        msg::showInfo(u(m_kind.noParty), this);
        return;
    }
    seleMode = QStringLiteral("add");
    RegistrationDialog *d = dialog();
    d->setParty(chosenParty(), m_chosenName);
    d->exec();
    // seleMode is read right after exec: "add" means cancelled or refused, empty means no number,
    // and anything else is the stored number. It is cleared so that no later showing sees a stale
    // mode.
    const QString number = seleMode;
    seleMode.clear();
    if (number == QLatin1String("add") || number.isEmpty())
        return;
    // With audit on save (cs_shdj), the new registration is audited at once by its id, without a
    // question; checkDJ then reopens the list at it.
    if (textutil::strToBool(SysPara.cs_shdj))
        checkDJ(d->addedId());
    else
        reopen(QString::number(d->addedId()));
}

void RegistrationWindow::btn_ModiClick()
{
    if (!hasCurrentRow())
        return;
    if (currentAudited()) {
        msg::showInfo(QStringLiteral("该单据已审核，不能修改！"), this);
        return;
    }
    const QString id = currentText(QStringLiteral("id"));
    seleMode = QStringLiteral("modi");
    RegistrationDialog *d = dialog();
    d->setNumber(id.toLongLong(), currentText(QStringLiteral("gl_djh")));
    const int r = d->exec();
    seleMode.clear();
    // The list is reloaded only when the dialog was accepted; cancelling leaves it untouched.
    if (r == QDialog::Accepted)
        reopen(id);
}

void RegistrationWindow::btn_DeleClick()
{
    if (!hasCurrentRow())
        return;
    if (currentAudited()) {
        msg::showInfo(QStringLiteral("该单据已审核，不能删除！"), this);
        return;
    }
    if (!msg::askYesNo(u(m_kind.deleteQuestion), this))
        return;
    // False means the registration was audited elsewhere since the list was read. Either way the
    // list is reopened to show the table's state.
    if (!registration::deleteRegistration(currentText(QStringLiteral("id")).toLongLong()))
        msg::showInfo(QStringLiteral("该单据已审核，不能删除！"), this);
    reopen();
}

void RegistrationWindow::btn_CheckClick()
{
    // Audited rows return silently here; btnRCheckClick sends them to unCheck instead.
    if (!hasCurrentRow() || currentAudited())
        return;
    if (!msg::askYesNo(u(m_kind.auditQuestion), this))
        return;
    checkDJ(currentText(QStringLiteral("id")).toLongLong());
}

void RegistrationWindow::checkDJ(qint64 id)
{
    // Whatever checkDJ returns, the list is reopened at that id, so the grid shows the row's state
    // in the table.
    registration::checkDJ(m_kind, id);
    reopen(QString::number(id));
}

void RegistrationWindow::unCheck()
{
    if (!hasCurrentRow())
        return;
    const QString id = currentText(QStringLiteral("id"));
    // askBeforeReread sets the order of the steps. When true, the question comes first and the
    // table is read after it. When false, the table is read first and the question is asked only
    // if the row is still audited. In both orders a row already pending in the table just reloads
    // the list.
    if (m_kind.askBeforeReread && !msg::askYesNo(u(m_kind.unauditQuestion), this))
        return;
    if (!registration::isAudited(id.toLongLong())) {
        reopen(id);
        return;
    }
    if (!m_kind.askBeforeReread && !msg::askYesNo(u(m_kind.unauditQuestion), this))
        return;
    registration::unCheck(m_kind, id.toLongLong());
    reopen(id);
}

void RegistrationWindow::btnRCheckClick()
{
    // The one audit action toggles: audited rows are cancelled, pending rows are audited.
    if (currentAudited())
        unCheck();
    else
        btn_CheckClick();
}

void RegistrationWindow::prepareRowMenu()
{
    // With no current row, pending is false, so the action is captioned as a cancel and modify and
    // delete are disabled.
    const bool pending = hasCurrentRow() && !currentAudited();
    m_actModi->setEnabled(pending);
    m_actDele->setEnabled(pending);
    m_actCheck->setEnabled(ui->btn_Check->isEnabled());
    m_actCheck->setText(pending ? QStringLiteral("审核(&Z)") : QStringLiteral("取消审核(&Z)"));
    m_actAdd->setEnabled(true);
}

void RegistrationWindow::btn_PrinClick()
{
    report::Report r;
    const QString file = QLatin1String(m_kind.templateName);
    // If the kind's template does not load from the report directory, printing stops without a
    // message.
    if (r.load(apppaths::reportDir() + file) != report::Report::Loaded)
        return;
    r.leaveOutFields(grid()->hiddenFields());
    // The dataset is named after the template file name up to its first dot; for example,
    // "list.fr3" gives "list".
    r.setDataSet(file.section(QLatin1Char('.'), 0, 0), grid()->dataSet());
    const auto quoted = [](const QDate &d) {
        return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    };
    r.setVariable(QStringLiteral("date1"), quoted(ui->date1->date()));
    r.setVariable(QStringLiteral("date2"), quoted(ui->date2->date()));
    // Closing the preview runs FormActivate, which resets the period and the party and searches
    // again.
    connect(&r, &report::Report::engineWindowClosed, this, &RegistrationWindow::FormActivate);
    r.showPreview(this);
}

void RegistrationWindow::setupPartyList()
{
    const bool kh = QLatin1String(m_kind.partyKind) == QLatin1String("kh");
    m_parties = new PartyListPanel(kh ? partylist::customerQueryBar() : partylist::supplierQueryBar(), this);
    m_parties->attach(ui->tKhName1);
    connect(ui->btnGhsSele, &QToolButton::clicked, this, [this] { m_parties->showFor(ui->tKhName1); });
    // Only the name is taken here; the party code comes through the panel's chosenSn.
    connect(m_parties, &PartyListPanel::chosen, this,
            [this](QLineEdit *, const QString &, const QString &name) { choose(name); });
}

void RegistrationWindow::resetPartyList()
{
    // The choice is cleared and the list hidden before it is opened again, so the window starts
    // with no party chosen.
    m_parties->clearChoice();
    m_parties->hideList();
    m_parties->openList();
}

bool RegistrationWindow::partyListKey(QKeyEvent *e) { return m_parties->windowKey(e->key()); }

void RegistrationWindow::btn_ExportClick() { gridexport::exportGrid(ui->cxGrid1, this, true); }

void RegistrationWindow::keyPressEvent(QKeyEvent *e)
{
    // The party list gets the first pick of every key; a key it takes goes no further.
    if (partyListKey(e))
        return;
    // F2 runs the search, like the query button.
    if (e->key() == Qt::Key_F2) {
        btnSearch1Click();
        return;
    }
    ListWindow::keyPressEvent(e);
}

// Each window makes the dialog subclass of its own kind, so the dialog's kind always matches the
// window's.
RegistrationDialog *TF_Yskdj::makeDialog() { return new TF_Yskdj_Sele(this); }
RegistrationDialog *TF_Ysksk::makeDialog() { return new TF_Ysksk_Sele(this); }
RegistrationDialog *TF_Yfkdj::makeDialog() { return new TF_Yfkdj_Sele(this); }
RegistrationDialog *TF_Yfkfk::makeDialog() { return new TF_Yfkfk_Sele(this); }
