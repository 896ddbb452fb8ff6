/*
 * Builds the sale window on the document frame and handles its entry, pending and query pages. The
 * constructor moves the designer's controls into the frame's slots, defines the entry grid and
 * wires the customer panel, the extra buttons and both list pages. The window shares its state
 * with its dialog windows through globals: addMode and seleMode tell a dialog which document to
 * write and how, and curGoodsSn and curKhSn carry the goods and the customer. Each launch sets
 * these globals, runs the dialog by name with modules::exec, clears or restores them afterwards
 * and then refreshes the entry. Saving collects the page's values into an spxs::Header and shows
 * the received amount that the save returns.
 */
#include "trading/spxs.h"
#include "ui_spxs.h"

#include "core/database/listquery.h"
#include "core/session/combos.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "core/text/textutil.h"
#include "docframe/docaudit.h"
#include "docframe/docpending.h"
#include "docframe/docprint.h"
#include "docframe/docquery.h"
#include "docframe/kitissue.h"
#include "docframe/partylist.h"
#include "platform/data/valuetext.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "trading/partypanel.h"
#include "trading/spxsentry.h"
#include "trading/wxfk.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QTabWidget>
#include <QToolButton>

// Points the pickers and line dialogs at the live window. The destructor clears it only while it
// still points at that instance, so a newer window is not cut off.
TF_Spxs *F_Spxs = nullptr;

TF_Spxs::TF_Spxs(QWidget *parent) : DocWindow(QStringLiteral("XS"), QStringLiteral("Q_Lsxssp"), parent), parts(new Ui::TF_Spxs)
{
    F_Spxs = this;
    setObjectName(QStringLiteral("TF_Spxs"));
    // The window's own controls go into the frame's slots; their holder stays empty.
    auto *holder = new QWidget(this);
    // setupUi creates the controls on a holder that is never shown; adding them to the frame's
    // layouts reparents them into the visible boxes.
    parts->setupUi(holder);
    charlimit::countCharacters(holder);
    holder->hide();
    partyBox()->layout()->addWidget(parts->customerBox);
    amountBox()->layout()->addWidget(parts->amountsBox);
    extraButtons()->layout()->addWidget(parts->buttonsBox);
    dateLabel()->setText(QStringLiteral("出货日期："));
    btnAddOld()->setText(QStringLiteral("商品添加(F2)"));

    DataGrid *g = cxGrid();
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 180);
    g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    g->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    g->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    g->addColumn(QStringLiteral("ls_dj"), QStringLiteral("单价"), 80);
    g->addColumn(QStringLiteral("ls_dzl"), QStringLiteral("折扣"), 60).setDisplayFormat(QStringLiteral("0.0000;0.0000"));
    g->addColumn(QStringLiteral("sj"), QStringLiteral("折后价"), 80);
    g->addColumn(QStringLiteral("ls_sl"), QStringLiteral("数量"), 70).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(QStringLiteral("ls_zje"), QStringLiteral("总金额"), 100).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(QStringLiteral("t_ph"), QStringLiteral("备注"), 140);
    // These hidden columns keep row values available by name; t_zp, for example, is what
    // openLineDialog reads to tell a gift line apart.
    for (const char *h : {"id", "g_jm", "g_sccs", "g_kc", "g_bz", "gl_djh", "a_name", "t_zp"})
        g->addColumn(QString::fromLatin1(h), QString::fromLatin1(h)).setVisible(false);
    g->applyColumns();
    setEntryFields({{QStringLiteral("ls_dj"), QStringLiteral("sj")}, {QStringLiteral("ls_zje")}, {QStringLiteral("ls_sl")}});
    useBarcodePanel();

    m_khPanel = new PartyPanel(PartyPanel::Kind::Customers, entryPage());
    m_khPanel->bindEntry(parts->tkh, &curKhSn);
    connect(m_khPanel, &PartyPanel::chosen, this, [this] {
        // At the counter the scanner goes on once the customer is chosen.
        if (barcodePanel()->isVisible())
            tSptm()->setFocus();
    });
    connect(parts->btnSeleGhs, &QToolButton::clicked, this, &TF_Spxs::btnSeleGhsClick);
    connect(parts->btnInOut, &QPushButton::clicked, this, &TF_Spxs::btnInOutClick);
    connect(parts->btnZpAdd, &QPushButton::clicked, this, &TF_Spxs::btnZpAddClick);
    connect(parts->btnAddNew, &QPushButton::clicked, this, &TF_Spxs::btnAddNewClick);
    m_wxzf = new QPushButton(QStringLiteral("微信收款(F6)"), parts->buttonsBox);
    m_wxzf->setAutoDefault(false);
    parts->buttonsBox->layout()->addWidget(m_wxzf);
    connect(m_wxzf, &QPushButton::clicked, this, &TF_Spxs::btnWxzfClick);
    connect(tSptm(), &QLineEdit::returnPressed, this, &TF_Spxs::tSptmKeyDown);

    parts->comJsfs->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setupPendingPage();
    setupQueryPage();
    // Every page switch first hides all choosers. Page 1 enters the pending list and page 2 the
    // query list, each told whether the operator may audit; page 0, the entry page, needs nothing
    // more.
    connect(cxPage(), &QTabWidget::currentChanged, this, [this](int page) {
        hidePanels();
        if (page == 1)
            m_pending->enter(auditAllowed());
        else if (page == 2)
            m_query->enter(auditAllowed());
    });
}

void TF_Spxs::setupPendingPage()
{
    m_pending = new DocPending(kind(), pendingPage());
    pendingPage()->layout()->addWidget(m_pending);
    // Called after a pending sale's lines change, to recompute that sale.
    m_pending->lineTotals = &spxs::updateCheckShdjYfje;
    m_pending->auditOne = [this](const QString &, qint64 headerId) { auditWithDialog(kind(), headerId, this); };
    // The picker and the gift picker append to the sale selected on the pending page.
    m_pending->addGoods = [this](const QString &) {
        // "sh" points TF_Spxs_Add at the pending sale selected here for the length of the dialog.
        // Setting it back to "xs" afterwards keeps the next picker opened from the entry page on
        // the document being entered.
        addMode = QStringLiteral("sh");
        modules::exec(QStringLiteral("TF_Spxs_Add"), this);
        addMode = QStringLiteral("xs");
    };
    m_pending->addGift = [this](const QString &) {
        addMode = QStringLiteral("sh");
        modules::exec(QStringLiteral("TF_Spxs_Add2"), this);
        addMode = QStringLiteral("xs");
    };
    m_pending->modifyGoods = [this](const QString &, qint64) {
        // The line is read from the pending page's own lines grid, not from the entry grid.
        const RowSet &lines = m_pending->linesQuery()->rows();
        const int r = m_pending->linesGrid()->currentRow();
        // "spxs_modish" makes the line dialog write the stored sale line by its id. addMode is set
        // to "xs" so that a leftover "sh" has no effect on it.
        seleMode = QStringLiteral("spxs_modish");
        addMode = QStringLiteral("xs");
        curGoodsSn = lines.text(r, QStringLiteral("g_sn"));
        // A gift line has its own dialog.
        modules::exec(lines.text(r, QStringLiteral("t_zp")) == QStringLiteral("(赠品)") ? QStringLiteral("TF_Spxs_Sele2")
                                                                                       : QStringLiteral("TF_Spxs_Sele"),
                      this);
        // Clearing these keeps a later dialog from picking up this line's goods or mode.
        seleMode.clear();
        curGoodsSn.clear();
    };
}

void TF_Spxs::setupQueryPage()
{
    m_query = new DocQuery(kind(), queryPage());
    queryPage()->layout()->addWidget(m_query);
    m_query->exitWindow = [this] { btnCancelClick(); };
    m_query->previewDocument = [this](const QString &number) {
        docframe::docprint::previewDocument(number, {kind().prefix}, this);
    };
    // Registers both list pages with the frame.
    setListPages(m_pending, m_query);
}

TF_Spxs::~TF_Spxs()
{
    // Only the Ui struct is deleted here; the controls it created were reparented and their Qt
    // parents delete them.
    delete parts;
    if (F_Spxs == this)
        F_Spxs = nullptr;
}

QLineEdit *TF_Spxs::tkh() const { return parts->tkh; }
QToolButton *TF_Spxs::btnSeleGhs() const { return parts->btnSeleGhs; }
CurrencyEdit *TF_Spxs::tyfje() const { return parts->tyfje; }
CurrencyEdit *TF_Spxs::tssje() const { return parts->tssje; }
QComboBox *TF_Spxs::comJsfs() const { return parts->comJsfs; }
QPushButton *TF_Spxs::btnInOut() const { return parts->btnInOut; }
QPushButton *TF_Spxs::btnZpAdd() const { return parts->btnZpAdd; }
QPushButton *TF_Spxs::btnAddNew() const { return parts->btnAddNew; }

void TF_Spxs::resetEntry()
{
    // Both amounts return to zero and addMode to "xs"; the default customer's name and number are
    // set together so the box and curKhSn agree.
    parts->tssje->setValue(0);
    parts->tyfje->setValue(0);
    addMode = QStringLiteral("xs");
    parts->tkh->setText(getDefaultKhName());
    curKhSn = getDefaultKhSn();
}

void TF_Spxs::activateWindowParts()
{
    fillJsfsCombo(parts->comJsfs, QStringLiteral("xs"));
    // The start-up index comes from cs_activatets and is clamped to the list. With 3 entries, "5"
    // becomes index 2, and text that is not a number reads as 0, the first entry.
    parts->comJsfs->setCurrentIndex(qBound(0, SysPara.cs_activatets.toInt(), parts->comJsfs->count() - 1));
    // The customer list is loaded at activation but the panel stays hidden until it is asked for.
    m_khPanel->openList();
    m_khPanel->hide();
    formats::setMoneyEditFormat(parts->tssje, amountDecimals);
    formats::setMoneyEditFormat(parts->tyfje, amountDecimals);
    // The WeChat button shows only when wxfk reports the service as available; F6 and the click
    // both check this visibility.
    m_wxzf->setVisible(wxfk::isAvailable());
    m_query->setPeriod(queryFrom(), queryTo());
}

void TF_Spxs::setAmountsVisible(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(parts->lYfje), static_cast<QWidget *>(parts->tyfje),
                       static_cast<QWidget *>(parts->lSsje), static_cast<QWidget *>(parts->tssje)})
        w->setVisible(on);
}

void TF_Spxs::updateTotals()
{
    // The amount due is recomputed from the lines stored under the current number. With any
    // cs_xsje other than "0", the received amount keeps what was typed.
    parts->tyfje->setValue(spxs::dueText(number()).toDouble());
    // cs_xsje "0": the amount received defaults to the amount due.
    if (SysPara.cs_xsje == QLatin1String("0"))
        parts->tssje->setValue(parts->tyfje->value());
}

// Only the customer box's text is tested, not curKhSn.
bool TF_Spxs::hasParty() const { return !parts->tkh->text().trimmed().isEmpty(); }

void TF_Spxs::saveDocument(int lines, bool writeSaveLog)
{
    spxs::Header h;
    h.number = number();
    h.date = documentDate();
    h.customerSn = curKhSn;
    h.due = parts->tyfje->value();
    h.received = parts->tssje->value();
    // An index of -1, meaning nothing is selected, is stored as settlement mode 0.
    h.jsfs = qMax(0, parts->comJsfs->currentIndex());
    h.note = tnote()->text();
    // The received amount shown is whatever spxs::save returns, which may differ from the amount
    // that was typed.
    parts->tssje->setValue(spxs::save(h, lines, writeSaveLog));
}

PrintVars TF_Spxs::entryPrintVars() const
{
    return spxs::entryPrintVariables(
        {parts->tkh->text(), curKhSn, documentDate(), tnote()->text(), parts->tyfje->value(), parts->tssje->value()});
}

void TF_Spxs::openPicker()
{
    // The picker always targets the document being entered from here; refreshEntry then shows the
    // lines it added.
    addMode = QStringLiteral("xs");
    modules::exec(QStringLiteral("TF_Spxs_Add"), this);
    refreshEntry();
}

void TF_Spxs::openLineDialog()
{
    // "spxs" makes the line dialog update the entry's sale line by its id.
    seleMode = QStringLiteral("spxs");
    curGoodsSn = currentLineText(QStringLiteral("g_sn"));
    // A gift line has its own dialog.
    modules::exec(currentLineText(QStringLiteral("t_zp")) == QStringLiteral("(赠品)") ? QStringLiteral("TF_Spxs_Sele2")
                                                                                  : QStringLiteral("TF_Spxs_Sele"),
                  this);
    seleMode.clear();
    curGoodsSn.clear();
    refreshEntry();
}

void TF_Spxs::btnInOutClick()
{
    modules::exec(QStringLiteral("TF_Spxs_Import"), this);
    refreshEntry();
}

void TF_Spxs::btnZpAddClick()
{
    addMode = QStringLiteral("xs");
    modules::exec(QStringLiteral("TF_Spxs_Add2"), this);
    refreshEntry();
}

void TF_Spxs::btnAddNewClick()
{
    kitissue::run(this, spxs::kitUse());
    refreshEntry();
}

void TF_Spxs::btnWxzfClick()
{
    // The F6 path can arrive here, so a hidden button does nothing.
    if (!m_wxzf->isVisible())
        return;
    if (linesQuery()->rows().rowCount() == 0) {
        msg::showInfo(QStringLiteral("单据中没有业务发生，不能收款！"), this);
        return;
    }
    // The received amount is handed over as text, and the text that comes back replaces it.
    const QString received = wxfk::collect(this, number(), valuetext::numberText(parts->tssje->value()));
    parts->tssje->setValue(received.toDouble());
}

void TF_Spxs::btnSeleGhsClick() { m_khPanel->showForEntry(); }

void TF_Spxs::tSptmKeyDown()
{
    const QString code = tSptm()->text().trimmed();
    // An empty scan would match every goods without a barcode.
    if (code.isEmpty())
        return;
    // The customer number is passed so the scanned goods are priced for that customer.
    const std::optional<spxs::Scanned> s = spxs::findBarcode(code, curKhSn);
    if (!s) {
        msg::showInfo(QStringLiteral("没有找到与该条码匹配的商品，请检查！"), this);
        return;
    }
    // When stock is short, cs_kc off refuses the line and cs_kc on asks for confirmation before
    // selling into negative stock.
    if (s->stockShort()) {
        if (!textutil::strToBool(SysPara.cs_kc)) {
            msg::showInfo(QStringLiteral("库存数量小于销售数量，不能出库！"), this);
            return;
        }
        if (!msg::askYesNo(QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?"), this))
            return;
    }
    // The line is written under the entry's number. The scan field is cleared only on success, so
    // a failed code stays there to be corrected.
    writeEntryLines([&](const QString &n) { spxs::insertScannedLine(n, *s, code); });
    tSptm()->clear();
}

bool TF_Spxs::windowKey(int key)
{
    // The kit sale and the payment keep their keys while a chooser is open; only with the
    // customer panel and a list page's chooser both open does F3 rest.
    if (key == Qt::Key_F3) {
        // The query page's panel is looked at only once that page is built; the pending page's
        // panel may not exist at all.
        const bool listChooser = (m_pending->partyPanel() && m_pending->partyPanel()->isVisible())
                                 || (m_query->isBuilt() && m_query->partyPanel()->isVisible());
        // F3 is taken as handled even when the kit sale does not run.
        if (!(m_khPanel->isVisible() && listChooser))
            btnAddNewClick();
        return true;
    }
    if (key == Qt::Key_F6 && m_wxzf->isVisible()) {
        btnWxzfClick();
        return true;
    }
    // Any other key goes to the customer panel, whose answer decides whether the key was handled.
    return m_khPanel->windowKey(key);
}

void TF_Spxs::hidePanels()
{
    m_khPanel->hide();
    if (m_pending->partyPanel())
        m_pending->partyPanel()->hide();
    // A query page not built yet has no chooser open.
    if (m_query->isBuilt())
        m_query->partyPanel()->hide();
}

void TF_Spxs::closeQueries()
{
    // The frame's queries close first, then the customer panel's, then each list page's.
    DocWindow::closeQueries();
    m_khPanel->query()->close();
    m_pending->closeQueries();
    m_query->closeQueries();
}

void TF_Spxs::resizeEvent(QResizeEvent *e)
{
    DocWindow::resizeEvent(e);
    // The customer panel is placed again after the frame has laid out its new size.
    m_khPanel->place();
}
