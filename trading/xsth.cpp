#include "trading/xsth.h"
#include "ui_xsth.h"

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/combos.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "docframe/docpending.h"
#include "docframe/docquery.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "trading/partypanel.h"
#include "trading/xsthentry.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>

TF_Xsth *F_Xsth = nullptr;

TF_Xsth::TF_Xsth(QWidget *parent)
    : ReturnWindow(QStringLiteral("XT"), QStringLiteral("Q_Xsth"),
                   {QStringLiteral("xsth"), QStringLiteral("xsth_wsh"), QStringLiteral("xsth_modish"),
                    QStringLiteral("TF_Xsth_Add"), QStringLiteral("TF_Xsth_Sele")},
                   &xsth::updateCheckShdjYfje, parent),
      parts(new Ui::TF_Xsth)
{
    F_Xsth = this;
    setObjectName(QStringLiteral("TF_Xsth"));
    auto *holder = new QWidget(this);
    parts->setupUi(holder);
    charlimit::countCharacters(holder);
    holder->hide();
    partyBox()->layout()->addWidget(parts->customerBox);
    amountBox()->layout()->addWidget(parts->amountsBox);
    dateLabel()->setText(QStringLiteral("收货日期："));

    // The return's chooser lists the customers not forbidden; a customer is not added here.
    m_khPanel = new PartyPanel(PartyPanel::Kind::Customers, entryPage());
    m_khPanel->btnAdd()->hide();
    m_khPanel->bindEntry(parts->tkh, &curKhSn);
    connect(parts->btnSeleGhs, &QToolButton::clicked, this, &TF_Xsth::btnSeleGhsClick);

    // F2 adds goods on every page: the query page's own F2 (search) gives way.
    for (QShortcut *k : m_query->findChildren<QShortcut *>())
        if (k->key() == QKeySequence(Qt::Key_F2))
            k->setEnabled(false);
}

TF_Xsth::~TF_Xsth()
{
    delete parts;
    if (F_Xsth == this)
        F_Xsth = nullptr;
}

QLineEdit *TF_Xsth::tkh() const { return parts->tkh; }
QToolButton *TF_Xsth::btnSeleGhs() const { return parts->btnSeleGhs; }
QLabel *TF_Xsth::lysje() const { return parts->lysje; }
QLabel *TF_Xsth::lFlag() const { return parts->lFlag; }
CurrencyEdit *TF_Xsth::tssje() const { return parts->tssje; }


AuditResult TF_Xsth::checkDj(const QString &number) { return auditOwnDraft(number); }

void TF_Xsth::resetEntry()
{
    parts->tkh->setEnabled(true);
    parts->btnSeleGhs->setEnabled(true);
    parts->btnSeleGhs->show();
    parts->tkh->setText(getDefaultKhName());
    curKhSn = getDefaultKhSn();
    showDue(parts->lysje, 0);
    parts->tssje->setValue(0);
    addMode = QStringLiteral("xsth");
    parts->lFlag->hide();
}

void TF_Xsth::activateWindowParts()
{
    // A new return starts at zero; lines left from before show their totals. The "￥"
    // label stays hidden: the amount due carries its sign in the grid's format.
    if (entryLineCount() == 0) {
        parts->lFlag->hide();
        showDue(parts->lysje, 0);
        parts->tssje->setValue(0);
    }
    m_khPanel->openList();
    m_khPanel->hide();
    formats::setMoneyEditFormat(parts->tssje, amountDecimals);
    m_query->setPeriod(queryFrom(), queryTo());
    m_query->setView(DocQuery::View::Djb);
}

void TF_Xsth::setAmountsVisible(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(parts->lYfje),
                       static_cast<QWidget *>(parts->lysje), static_cast<QWidget *>(parts->lSsje),
                       static_cast<QWidget *>(parts->tssje)})
        w->setVisible(on);
}

void TF_Xsth::updateTotals()
{
    const bool lines = entryLineCount() > 0;
    // The customer stays as it is while the return has lines.
    parts->tkh->setEnabled(!lines);
    parts->btnSeleGhs->setEnabled(!lines);
    if (lines)
        m_khPanel->hide();
    showDue(parts->lysje, xsth::dueText(number()).toDouble());
    if (SysPara.cs_xsje == QLatin1String("0"))
        parts->tssje->setValue(due());
}

void TF_Xsth::lineDeleted(double amount)
{
    const xsth::Amounts a = xsth::afterLineDeleted(due(), amount);
    showDue(parts->lysje, a.due);
    parts->tssje->setValue(a.received);
}

bool TF_Xsth::hasParty() const { return !parts->tkh->text().trimmed().isEmpty(); }

void TF_Xsth::saveDocument(int lines, bool writeSaveLog)
{
    xsth::Header h;
    h.number = number();
    h.date = documentDate();
    h.customerSn = curKhSn;
    h.due = due();
    h.received = parts->tssje->value();
    h.note = tnote()->text();
    parts->tssje->setValue(xsth::save(h, lines, writeSaveLog));
}

void TF_Xsth::auditSaved(const QString &number) { checkDj(number); }

// The return prints at once on the default printer, without asking for one.
void TF_Xsth::printEntry(report::Report &r) { r.printDirect(); }

PrintVars TF_Xsth::entryPrintVars() const
{
    return xsth::entryPrintVars({parts->tkh->text(), curKhSn, documentDate(), tnote()->text(), due(), parts->tssje->value()});
}

void TF_Xsth::btnSeleGhsClick() { m_khPanel->showForEntry(); }

bool TF_Xsth::windowKey(int key)
{
    // The customer panel, while shown, takes its keys first: its F2 is the "查找客户(F2)"
    // it names. Otherwise F2 adds goods to the return being entered on every page.
    if (m_khPanel->isVisible())
        return m_khPanel->windowKey(key);
    if (key == Qt::Key_F2) {
        btnAddOldClick();
        return true;
    }
    return false;
}

void TF_Xsth::hidePanels() { m_khPanel->hide(); }

void TF_Xsth::closeQueries()
{
    DocWindow::closeQueries();
    m_khPanel->query()->close();
    m_pending->closeQueries();
    m_query->closeQueries();
}

void TF_Xsth::resizeEvent(QResizeEvent *e)
{
    DocWindow::resizeEvent(e);
    m_khPanel->place();
}
