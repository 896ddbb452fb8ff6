/*
 * Builds the purchase receipt window (kind CJ, list query "Q_Jhsp") on DocWindow. The constructor
 * moves the designer's supplier, amount and button boxes into the frame's slots, sets up the entry
 * grid and supplier panel, and routes the pending page's add and change actions to the picker and
 * line dialog. Around each of those dialogs it sets the addMode, seleMode and curGoodsSn globals
 * they read, then restores or clears them afterwards. The frame drives the overrides: resetEntry
 * and activateWindowParts fill defaults, updateTotals derives due and paid, and saveDocument
 * writes a cgjh::Header and takes back the paid amount.
 */
#include "trading/cgjh.h"
#include "ui_cgjh.h"

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/posting/printvars.h"
#include "core/session/combos.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "docframe/docaudit.h"
#include "docframe/docpending.h"
#include "docframe/docprint.h"
#include "docframe/docquery.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "shell/modules.h"
#include "trading/cgjhentry.h"
#include "trading/cgjhprint.h"
#include "trading/partypanel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QTabWidget>
#include <QToolButton>

// Set by the constructor so the dialogs can reach the window; the destructor clears it only while
// it still points at this window.
TF_Cgjh *F_Cgjh = nullptr;

TF_Cgjh::TF_Cgjh(QWidget *parent) : DocWindow(QStringLiteral("CJ"), QStringLiteral("Q_Jhsp"), parent), parts(new Ui::TF_Cgjh)
{
    F_Cgjh = this;
    setObjectName(QStringLiteral("TF_Cgjh"));
    // The window's own controls go into the frame's slots; their holder stays empty.
    auto *holder = new QWidget(this);
    parts->setupUi(holder);
    charlimit::countCharacters(holder);
    holder->hide();
    partyBox()->layout()->addWidget(parts->supplierBox);
    amountBox()->layout()->addWidget(parts->amountsBox);
    extraButtons()->layout()->addWidget(parts->buttonsBox);
    dateLabel()->setText(QStringLiteral("入库日期："));

    DataGrid *g = cxGrid();
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 180);
    g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    g->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    g->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    g->addColumn(QStringLiteral("jh_dj"), QStringLiteral("单价"), 90);
    // Only quantity and amount get a sum in the grid's summary row.
    g->addColumn(QStringLiteral("jh_sl"), QStringLiteral("数量"), 80).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(QStringLiteral("jh_zje"), QStringLiteral("总金额"), 100).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(QStringLiteral("t_ph"), QStringLiteral("备注"), 140);
    // Hidden columns carry fields of each row that the window does not show.
    for (const char *h : {"id", "g_jm", "g_sccs", "g_kc", "g_bz", "gl_djh", "a_name", "t_scrq", "g_xlh"})
        g->addColumn(QString::fromLatin1(h), QString::fromLatin1(h)).setVisible(false);
    g->applyColumns();
    setEntryFields({{QStringLiteral("jh_dj")}, {QStringLiteral("jh_zje")}, {QStringLiteral("jh_sl")}});
    useBarcodePanel();

    m_ghsPanel = new PartyPanel(PartyPanel::Kind::Suppliers, entryPage());
    // Binds the supplier edit to curGhsSn, the global that resetEntry also sets and saveDocument
    // reads.
    m_ghsPanel->bindEntry(parts->tghs, &curGhsSn);
    connect(parts->btnSeleGhs, &QToolButton::clicked, this, &TF_Cgjh::btnSeleGhsClick);
    connect(parts->btnAddNew, &QPushButton::clicked, this, &TF_Cgjh::btnAddNewClick);
    connect(parts->btnInOut, &QPushButton::clicked, this, &TF_Cgjh::btnInOutClick);
    connect(tSptm(), &QLineEdit::returnPressed, this, &TF_Cgjh::tSptmKeyDown);

    parts->comJsfs->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setUpListPages(m_pending, m_query);
    // The pending page computes its line totals through cgjh::updateCheckShdjYfje.
    m_pending->lineTotals = &cgjh::updateCheckShdjYfje;
    // addMode "cgjh_wsh" makes the picker fill the pending receipt instead of the entry; "cgjh" is
    // put back afterwards so later picks go to the entry.
    m_pending->addGoods = [this](const QString &) {
        addMode = QStringLiteral("cgjh_wsh");
        modules::exec(QStringLiteral("TF_Cgjh_Add"), this);
        addMode = QStringLiteral("cgjh");
    };
    // The goods number comes from the current row of the pending lines grid; the globals are
    // cleared after the dialog so they cannot carry into the next one.
    m_pending->modifyGoods = [this](const QString &, qint64) {
        seleMode = QStringLiteral("cgjh_modish");
        curGoodsSn = m_pending->linesQuery()->rows().text(m_pending->linesGrid()->currentRow(), QStringLiteral("g_sn"));
        addMode = QStringLiteral("cgjh_wsh");
        modules::exec(QStringLiteral("TF_Cgjh_Sele"), this);
        seleMode.clear();
        curGoodsSn.clear();
        addMode = QStringLiteral("cgjh");
    };
}

TF_Cgjh::~TF_Cgjh()
{
    // parts is a plain pointer the window owns, so it is deleted here.
    delete parts;
    if (F_Cgjh == this)
        F_Cgjh = nullptr;
}

QLineEdit *TF_Cgjh::tghs() const { return parts->tghs; }
QToolButton *TF_Cgjh::btnSeleGhs() const { return parts->btnSeleGhs; }
CurrencyEdit *TF_Cgjh::tyfje() const { return parts->tyfje; }
CurrencyEdit *TF_Cgjh::tsfje() const { return parts->tsfje; }
QComboBox *TF_Cgjh::comJsfs() const { return parts->comJsfs; }
QPushButton *TF_Cgjh::btnAddNew() const { return parts->btnAddNew; }
QPushButton *TF_Cgjh::btnInOut() const { return parts->btnInOut; }

void TF_Cgjh::resetEntry()
{
    newGoodsSn.clear();
    parts->tsfje->setValue(0);
    parts->tyfje->setValue(0);
    addMode = QStringLiteral("cgjh");
    parts->tghs->setText(getDefaultGhsName());
    curGhsSn = getDefaultGhsSn();
}

void TF_Cgjh::activateWindowParts()
{
    fillJsfsCombo(parts->comJsfs, QStringLiteral("cg"));
    // The stored index is clamped to the combo: with three entries a stored 5 gives index 2, and a
    // non-numeric value reads as 0.
    parts->comJsfs->setCurrentIndex(qBound(0, SysPara.cs_activatets.toInt(), parts->comJsfs->count() - 1));
    m_ghsPanel->openList();
    formats::setMoneyEditFormat(parts->tsfje, amountDecimals);
    formats::setMoneyEditFormat(parts->tyfje, amountDecimals);
    m_query->setPeriod(queryFrom(), queryTo());
}

void TF_Cgjh::setAmountsVisible(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(parts->lYfje), static_cast<QWidget *>(parts->tyfje),
                       static_cast<QWidget *>(parts->lSfje), static_cast<QWidget *>(parts->tsfje)})
        w->setVisible(on);
}

void TF_Cgjh::updateTotals()
{
    // Due is derived from the entry's number; when cs_cgje is "0", paid is kept equal to due.
    parts->tyfje->setValue(cgjh::dueText(number()).toDouble());
    if (SysPara.cs_cgje == QLatin1String("0"))
        parts->tsfje->setValue(parts->tyfje->value());
}

bool TF_Cgjh::hasParty() const { return !parts->tghs->text().trimmed().isEmpty(); }

void TF_Cgjh::saveDocument(int lines, bool writeSaveLog)
{
    cgjh::Header h;
    h.number = number();
    h.date = documentDate();
    h.supplierSn = curGhsSn;
    h.due = parts->tyfje->value();
    h.paid = parts->tsfje->value();
    // currentIndex is -1 when nothing is selected, and that is stored as 0.
    h.jsfs = qMax(0, parts->comJsfs->currentIndex());
    h.note = tnote()->text();
    // The paid edit shows the figure that save returns, which may differ from what was typed.
    parts->tsfje->setValue(cgjh::save(h, lines, writeSaveLog));
}

PrintVars TF_Cgjh::entryPrintVars() const
{
    return cgjh::entryPrintVars({parts->tghs->text(), curGhsSn, documentDate(), tnote()->text(),
                                 parts->tyfje->value(), parts->tsfje->value()});
}

void TF_Cgjh::openPicker()
{
    addMode = QStringLiteral("cgjh");
    modules::exec(QStringLiteral("TF_Cgjh_Add"), this);
}

void TF_Cgjh::openLineDialog() { execLineDialog(QStringLiteral("TF_Cgjh_Sele"), QStringLiteral("cgjh")); }

void TF_Cgjh::btnAddNewClick()
{
    // "cgjh" tells the goods entry which window called; any other non-empty value afterwards is a
    // goods number it saved.
    newGoodsSn = QStringLiteral("cgjh");
    modules::exec(QStringLiteral("TF_Spxxgl_Add"), this);
    // The goods entry hands the number of a goods it saved back in newGoodsSn.
    if (!newGoodsSn.isEmpty() && newGoodsSn != QLatin1String("cgjh")) {
        curGoodsSn = newGoodsSn;
        // "cgjh_new" opens the line dialog for the goods just created; the globals are cleared
        // once it returns.
        seleMode = QStringLiteral("cgjh_new");
        modules::exec(QStringLiteral("TF_Cgjh_Sele"), this);
        seleMode.clear();
        curGoodsSn.clear();
    }
    // Cleared in every case so the next call starts from the marker again.
    newGoodsSn.clear();
    refreshEntry();
}

void TF_Cgjh::btnInOutClick()
{
    modules::exec(QStringLiteral("TF_Cgjh_Import"), this);
    // The import writes lines itself, so the entry grid is reloaded afterwards.
    refreshEntry();
}

void TF_Cgjh::btnSeleGhsClick() { m_ghsPanel->showForEntry(); }

void TF_Cgjh::tSptmKeyDown()
{
    const QString code = tSptm()->text().trimmed();
    // An empty scan would match every goods without a barcode.
    if (code.isEmpty())
        return;
    const std::optional<cgjh::Scanned> s = cgjh::findBarcode(code);
    if (!s) {
        msg::showInfo(QStringLiteral("没有找到与该条码匹配的商品，请检查！"), this);
        return;
    }
    // Each matched scan becomes one line of the entry, written under the number that
    // writeEntryLines supplies.
    writeEntryLines([&](const QString &n) { cgjh::insertScannedLine(n, *s, code); });
    // Cleared only after a match, so an unmatched code stays in place to be corrected.
    tSptm()->clear();
}

bool TF_Cgjh::windowKey(int key)
{
    // While the supplier panel is open it receives every key; only otherwise does F9 open the
    // new-goods entry.
    if (m_ghsPanel->isVisible())
        return m_ghsPanel->windowKey(key);
    if (key == Qt::Key_F9) {
        btnAddNewClick();
        return true;
    }
    return false;
}

void TF_Cgjh::hidePanels() { m_ghsPanel->hide(); }

void TF_Cgjh::closeQueries()
{
    DocWindow::closeQueries();
    m_ghsPanel->query()->close();
    m_query->closeQueries();
}

void TF_Cgjh::resizeEvent(QResizeEvent *e)
{
    DocWindow::resizeEvent(e);
    // The supplier panel is positioned again after each resize of the window.
    m_ghsPanel->place();
}
