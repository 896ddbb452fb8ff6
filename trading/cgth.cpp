/*
 * Runs the purchase return window on the ReturnWindow frame for kind "CT". The constructor moves
 * the form's supplier and amount boxes into the frame and binds a supplier PartyPanel to curGhsSn.
 * The overrides reset the entry, lock the supplier while lines exist, and keep the amount received
 * in step with the due. They also save through cgth::save and print with the receipt's variables.
 * The frame is given cgth::updateCheckShdjYfje to refresh header totals.
 */
#include "trading/cgth.h"
#include "ui_cgth.h"

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/combos.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "docframe/docaudit.h"
#include "docframe/docpending.h"
#include "docframe/docprint.h"
#include "docframe/docquery.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "trading/cgjhprint.h"
#include "trading/cgthentry.h"
#include "trading/partypanel.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

TF_Cgth *F_Cgth = nullptr;

// The frame receives the kind code, the line query, the mode and window names the picker and line
// dialog use, and the totals updater.
TF_Cgth::TF_Cgth(QWidget *parent)
    : ReturnWindow(QStringLiteral("CT"), QStringLiteral("Q_Thsp"),
                   {QStringLiteral("cgth"), QStringLiteral("cgth_wsh"), QStringLiteral("cgth_modish"),
                    QStringLiteral("TF_Cgth_Add"), QStringLiteral("TF_Cgth_Sele")},
                   &cgth::updateCheckShdjYfje, parent),
      parts(new Ui::TF_Cgth)
{
    F_Cgth = this;
    setObjectName(QStringLiteral("TF_Cgth"));
    // The form is built on a hidden holder that the window owns. Its two boxes are then moved into
    // the frame, and the holder stays hidden.
    auto *holder = new QWidget(this);
    parts->setupUi(holder);
    charlimit::countCharacters(holder);
    holder->hide();
    partyBox()->layout()->addWidget(parts->supplierBox);
    amountBox()->layout()->addWidget(parts->amountsBox);
    dateLabel()->setText(QStringLiteral("退货日期："));

    // The return's chooser lists the enabled suppliers; a supplier is not added from here.
    m_ghsPanel = new PartyPanel(PartyPanel::Kind::Suppliers, entryPage());
    // The panel lists suppliers but offers no add button, and it writes the chosen supplier into
    // tghs and curGhsSn.
    m_ghsPanel->btnAdd()->hide();
    m_ghsPanel->bindEntry(parts->tghs, &curGhsSn);
    connect(parts->btnSeleGhs, &QToolButton::clicked, this, &TF_Cgth::btnSeleGhsClick);
}

TF_Cgth::~TF_Cgth()
{
    // parts is a plain heap object, so it is deleted by hand; its widgets belong to their Qt
    // parents.
    delete parts;
    if (F_Cgth == this)
        F_Cgth = nullptr;
}

QLineEdit *TF_Cgth::tghs() const { return parts->tghs; }
QToolButton *TF_Cgth::btnSeleGhs() const { return parts->btnSeleGhs; }
QLabel *TF_Cgth::yfje() const { return parts->yfje; }
QLabel *TF_Cgth::lFlag() const { return parts->lFlag; }
CurrencyEdit *TF_Cgth::tsfje() const { return parts->tsfje; }


// Returns the entry to a fresh return: default supplier, unlocked, zero amounts and addMode
// "cgth".
void TF_Cgth::resetEntry()
{
    parts->tghs->setEnabled(true);
    parts->btnSeleGhs->show();
    parts->tghs->setText(getDefaultGhsName());
    curGhsSn = getDefaultGhsSn();
    showDue(parts->yfje, 0);
    parts->tsfje->setValue(0);
    addMode = QStringLiteral("cgth");
    parts->lFlag->hide();
}

void TF_Cgth::activateWindowParts()
{
    // A new return starts at zero; lines left from before show their totals. The "￥"
    // label stays hidden: the amount due carries its sign in the grid's format.
    if (entryLineCount() == 0) {
        parts->lFlag->hide();
        showDue(parts->yfje, 0);
        parts->tsfje->setValue(0);
    }
    // Each activation reloads the supplier list and moves the query page to the current period.
    m_ghsPanel->openList();
    formats::setMoneyEditFormat(parts->tsfje, amountDecimals);
    m_query->setPeriod(queryFrom(), queryTo());
}

void TF_Cgth::setAmountsVisible(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(parts->lYfje),
                       static_cast<QWidget *>(parts->yfje), static_cast<QWidget *>(parts->lSfje),
                       static_cast<QWidget *>(parts->tsfje)})
        w->setVisible(on);
}

void TF_Cgth::updateTotals()
{
    // Once a line exists the supplier field and button are locked and an open chooser closes.
    const bool lines = entryLineCount() > 0;
    // The supplier stays as it is while the return has lines.
    parts->tghs->setEnabled(!lines);
    parts->btnSeleGhs->setVisible(!lines);
    if (lines)
        m_ghsPanel->hide();
    // Empty due text converts to 0, so a return with no lines shows zero.
    showDue(parts->yfje, cgth::dueText(number()).toDouble());
    // With cs_cgje "0" the amount received tracks the due; otherwise a typed amount is kept.
    if (SysPara.cs_cgje == QLatin1String("0"))
        parts->tsfje->setValue(due());
}

void TF_Cgth::lineDeleted(double amount)
{
    const double left = due() - amount;
    showDue(parts->yfje, left);
    parts->tsfje->setValue(left);
}

// Whitespace alone counts as no supplier.
bool TF_Cgth::hasParty() const { return !parts->tghs->text().trimmed().isEmpty(); }

void TF_Cgth::saveDocument(int lines, bool writeSaveLog)
{
    cgth::Header h;
    h.number = number();
    h.date = documentDate();
    h.supplierSn = curGhsSn;
    h.due = due();
    h.paid = parts->tsfje->value();
    h.note = tnote()->text();
    // The save returns the paid amount as stored, which is written back so the edit shows it.
    parts->tsfje->setValue(cgth::save(h, lines, writeSaveLog));
}

PrintVars TF_Cgth::entryPrintVars() const
{
    // The return prints with the receipt's variable set, so names such as jhDate and the capitals
    // apply here too.
    return cgjh::entryPrintVars(
        {parts->tghs->text(), curGhsSn, documentDate(), tnote()->text(), due(), parts->tsfje->value()});
}

void TF_Cgth::btnSeleGhsClick() { m_ghsPanel->showForEntry(); }

bool TF_Cgth::windowKey(int key)
{
    // While the chooser is open it takes every key.
    if (m_ghsPanel->isVisible())
        return m_ghsPanel->windowKey(key);
    // F9 on the entry page opens the chooser for editing the supplier; false leaves the key to the
    // caller.
    if (key == Qt::Key_F9 && cxPage()->currentIndex() == 0) {
        m_ghsPanel->btnModiClick();
        return true;
    }
    return false;
}

void TF_Cgth::hidePanels() { m_ghsPanel->hide(); }

void TF_Cgth::closeQueries()
{
    // The frame's queries close first, then the chooser's list and the query page's.
    DocWindow::closeQueries();
    m_ghsPanel->query()->close();
    m_query->closeQueries();
}

void TF_Cgth::resizeEvent(QResizeEvent *e)
{
    DocWindow::resizeEvent(e);
    // The chooser is placed again after each resize, once the frame has laid itself out.
    m_ghsPanel->place();
}
