#include "trading/xsth.h"
#include "ui_xsth.h"

#include "core/combos.h"
#include "core/db.h"
#include "core/formats.h"
#include "core/listquery.h"
#include "core/session.h"
#include "platform/currencyedit.h"
#include "platform/datagrid.h"
#include "platform/messages.h"
#include "platform/report.h"
#include "shell/modules.h"
#include "trading/docpending.h"
#include "trading/docquery.h"
#include "trading/partypanel.h"
#include "trading/xsthentry.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

TF_Xsth *F_Xsth = nullptr;

TF_Xsth::TF_Xsth(QWidget *parent) : DocWindow(QStringLiteral("XT"), QStringLiteral("Q_Xsth"), parent), parts(new Ui::TF_Xsth)
{
    F_Xsth = this;
    setObjectName(QStringLiteral("TF_Xsth"));
    auto *holder = new QWidget(this);
    parts->setupUi(holder);
    holder->hide();
    partyBox()->layout()->addWidget(parts->customerBox);
    amountBox()->layout()->addWidget(parts->amountsBox);
    dateLabel()->setText(QStringLiteral("收货日期："));
    btnAddOld()->setText(QStringLiteral("添加商品(F2)"));
    actAdd()->setText(QStringLiteral("增加商品(&V)"));
    actModi()->setText(QStringLiteral("修改商品(&W)"));
    actDel()->setText(QStringLiteral("删除商品(&X)"));
    tnote()->setMaxLength(100);

    DataGrid *g = cxGrid();
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 180);
    g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    g->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    g->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    g->addColumn(QStringLiteral("th_dj"), QStringLiteral("单价"), 90);
    g->addColumn(QStringLiteral("th_sl"), QStringLiteral("数量"), 80).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(QStringLiteral("th_zje"), QStringLiteral("总金额"), 100).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(QStringLiteral("t_ph"), QStringLiteral("备注"), 140);
    for (const char *h : {"id", "g_jm", "g_sccs", "g_kc", "g_bz", "gl_djh", "a_name"})
        g->addColumn(QString::fromLatin1(h), QString::fromLatin1(h)).setVisible(false);
    g->applyColumns();
    setEntryFields({{QStringLiteral("th_dj")}, {QStringLiteral("th_zje")}, {QStringLiteral("th_sl")}});

    // The return's chooser lists the customers not forbidden; a customer is not added here.
    m_khPanel = new PartyPanel(PartyPanel::Kind::Customers, entryPage());
    m_khPanel->btnAdd()->hide();
    m_khPanel->bindEntry(parts->tkh, &curKhSn);
    connect(parts->btnSeleGhs, &QToolButton::clicked, this, &TF_Xsth::btnSeleGhsClick);

    setUpListPages(m_pending, m_query);
    m_pending->lineTotals = &xsth::updateCheckShdjYfje;
    m_pending->addGoods = [this](const QString &) {
        addMode = QStringLiteral("xsth_wsh");
        modules::exec(QStringLiteral("TF_Xsth_Add"), this);
        addMode = QStringLiteral("xsth");
    };
    m_pending->modifyGoods = [this](const QString &, qint64) {
        addMode = QStringLiteral("xsth_wsh");
        seleMode = QStringLiteral("xsth_modish");
        curGoodsSn = m_pending->linesQuery()->rows().text(m_pending->linesGrid()->currentRow(), QStringLiteral("g_sn"));
        modules::exec(QStringLiteral("TF_Xsth_Sele"), this);
        addMode = QStringLiteral("xsth");
        seleMode.clear();
        curGoodsSn.clear();
    };

    QWidget::setTabOrder(parts->tkh, tnote());
    QWidget::setTabOrder(tnote(), parts->tssje);
    QWidget::setTabOrder(parts->tssje, dateCg());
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

double TF_Xsth::due() const { return parts->lysje->text().toDouble(); }

AuditResult TF_Xsth::checkDj(const QString &number) { return auditOwnDraft(number); }

void TF_Xsth::resetEntry()
{
    parts->tkh->setEnabled(true);
    parts->btnSeleGhs->setEnabled(true);
    parts->btnSeleGhs->show();
    parts->tkh->setText(getDefaultKhName());
    curKhSn = getDefaultKhSn();
    parts->lysje->setText(QStringLiteral("0"));
    parts->tssje->setValue(0);
    addMode = QStringLiteral("xsth");
    parts->lFlag->hide();
}

void TF_Xsth::activateWindowParts()
{
    // A new return shows its zero amounts without the sign; lines left from before show
    // their totals.
    if (entryLineCount() == 0) {
        parts->lFlag->hide();
        parts->lysje->setText(QStringLiteral("0"));
        parts->tssje->setValue(0);
    }
    m_khPanel->openList();
    m_khPanel->hide();
    formats::setMoneyEditFormat(parts->tssje, amountDecimals);
    m_query->setPeriod(queryFrom(), queryTo());
}

void TF_Xsth::setAmountsVisible(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(parts->lYfje), static_cast<QWidget *>(parts->lFlag),
                       static_cast<QWidget *>(parts->lysje), static_cast<QWidget *>(parts->lSsje),
                       static_cast<QWidget *>(parts->tssje)})
        w->setVisible(on);
}

void TF_Xsth::updateTotals()
{
    const bool lines = entryLineCount() > 0;
    parts->lFlag->setVisible(lines && pricesShown(kind()));
    // The customer stays as it is while the return has lines.
    parts->tkh->setEnabled(!lines);
    parts->btnSeleGhs->setEnabled(!lines);
    if (lines)
        m_khPanel->hide();
    parts->lysje->setText(xsth::dueText(number()));
    if (SysPara.cs_xsje == QLatin1String("0"))
        parts->tssje->setValue(due());
}

void TF_Xsth::lineDeleted(double amount)
{
    const xsth::Amounts a = xsth::afterLineDeleted(due(), amount);
    parts->lysje->setText(db::numberText(a.due));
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

void TF_Xsth::openPicker()
{
    if (!hasParty()) {
        msg::showInfo(kind().partyMissing, this);
        return;
    }
    addMode = QStringLiteral("xsth");
    modules::exec(QStringLiteral("TF_Xsth_Add"), this);
}

void TF_Xsth::openLineDialog()
{
    seleMode = QStringLiteral("xsth");
    curGoodsSn = currentLineText(QStringLiteral("g_sn"));
    modules::exec(QStringLiteral("TF_Xsth_Sele"), this);
    seleMode.clear();
    curGoodsSn.clear();
}

void TF_Xsth::btnSeleGhsClick() { m_khPanel->showForEntry(); }

bool TF_Xsth::windowKey(int key)
{
    // F2 adds goods to the return being entered, whatever page or panel is shown.
    if (key == Qt::Key_F2) {
        btnAddOldClick();
        return true;
    }
    if (m_pending->windowKey(key) || m_query->windowKey(key))
        return true;
    if (m_khPanel->isVisible())
        return m_khPanel->windowKey(key);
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
