/*
 * The entry page of a stock-document window, a dialog whose three tabs are the entry page, the
 * pending list and the query page, with each kind's words and flags taken from its window row.
 * Each activation (FormActivate) resets the entry page, unless skipActivate is "1": it sets the
 * query period, reads the audit right, chooses the date and number, and reopens the lines held in
 * the lines query under that number and the operator. Adding, changing and deleting lines goes
 * through the entry module and then refreshes the buttons and totals. Saving checks the lines and
 * the party, saves, audits or leaves the document pending, may print it, and then activates the
 * window again for a new document. Keys go first to the list pages made by setUpListPages, then to
 * windowKey, then to F5, F2 and Esc here.
 */
#include "docframe/docwindow.h"
#include "ui_docwindow.h"

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/posting/audit.h"
#include "core/posting/recordguard.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "core/text/textutil.h"
#include "docframe/docaudit.h"
#include "docframe/docentry.h"
#include "docframe/docpending.h"
#include "docframe/docprint.h"
#include "docframe/docquery.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "platform/widgets/charlimit.h"
#include "shell/modules.h"

#include <QKeyEvent>
#include <QMenu>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace docframe;

namespace {

// The fields of a slot Tab stops at, in the order its layout shows them (a holder of
// several fields is walked through).
void tabStops(const QLayout *layout, QList<QWidget *> *stops)
{
    // A widget without a layout of its own gives a null layout here, which ends that branch.
    if (!layout)
        return;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        // Nested layouts are walked in their item order, so a row of fields keeps its
        // left-to-right order.
        if (item->layout()) {
            tabStops(item->layout(), stops);
        } else if (QWidget *w = item->widget()) {
            // A widget that takes Tab focus is a stop itself; otherwise its children are searched
            // through its layout, so a frame holding an edit and a button yields both.
            if (w->focusPolicy() & Qt::TabFocus)
                stops->append(w);
            else
                tabStops(w->layout(), stops);
        }
    }
}

} // namespace

// The kind's row is looked up by prefix, and the lines query is the data module's query of the
// given name; the entry menu is owned by the window.
DocWindow::DocWindow(const QString &prefix, const QString &linesQuery, QWidget *parent)
    : QDialog(parent), ui(new Ui::DocWindow), m_kind(docWindowKind(prefix)),
      m_lines(TF_DataModule::instance()->query(linesQuery)), m_entryMenu(new QMenu(this))
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    setWindowTitle(m_kind.caption);
    // Tab indexes 0, 1 and 2 are the entry, pending and query pages; keyPressEvent and
    // setUpListPages rely on this order.
    ui->cxPage->setTabText(0, m_kind.entryPage);
    ui->cxPage->setTabText(1, m_kind.pendingPage);
    ui->cxPage->setTabText(2, m_kind.queryPage);
    ui->cxGrid->setDataSet(m_lines);
    ui->cxGrid->setHeaderFiltersEnabled(false);
    // The barcode panel stays hidden until a window that called useBarcodePanel is activated.
    ui->RzPanel_Tm->hide();
    ui->dateCg->setDate(seams::today());

    m_actAdd = m_entryMenu->addAction(QStringLiteral("新增商品(&U)"), this, &DocWindow::btnAddOldClick);
    m_actModi = m_entryMenu->addAction(QStringLiteral("修改商品(&V)"), this, &DocWindow::btnModiClick);
    m_actDel = m_entryMenu->addAction(QStringLiteral("删除商品(&W)"), this, &DocWindow::btnDelClick);
    ui->cxGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->cxGrid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Modify and delete are enabled again on each right-click, only while lines exist.
        const bool rows = entryLineCount() > 0;
        m_actModi->setEnabled(rows);
        m_actDel->setEnabled(rows);
        // m_actPanel exists only after useBarcodePanel; its text flips with the panel's
        // visibility.
        if (m_actPanel)
            m_actPanel->setText(ui->RzPanel_Tm->isVisible() ? QStringLiteral("隐藏条码输入面板(&Z)")
                                                            : QStringLiteral("显示条码输入面板(&Z)"));
        m_entryMenu->exec(ui->cxGrid->view()->viewport()->mapToGlobal(pos));
    });

    connect(ui->btnOK, &QPushButton::clicked, this, &DocWindow::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &DocWindow::btnCancelClick);
    connect(ui->btnAddOld, &QPushButton::clicked, this, &DocWindow::btnAddOldClick);
    connect(ui->btnModi, &QPushButton::clicked, this, &DocWindow::btnModiClick);
    connect(ui->btnDel, &QPushButton::clicked, this, &DocWindow::btnDelClick);
    // A double-click on a line acts like 修改商品.
    connect(ui->cxGrid, &DataGrid::rowDoubleClicked, this, &DocWindow::btnModiClick);
    // FormActivate blocks this signal while it sets the date, so only the operator's changes move
    // the lines.
    connect(ui->dateCg, &QDateEdit::dateChanged, this, &DocWindow::dateCgChange);
    connect(ui->btnPanelClose, &QToolButton::clicked, this, [this] { showBarcodePanel(false); });

    // Both print actions use mode "1", which prints from the entry lines rather than from a stored
    // document.
    auto *printMenu = new QMenu(ui->btnPrin);
    printMenu->addAction(QStringLiteral("打印单据(&W)"), this, &DocWindow::btnPrin_WClick);
    printMenu->addAction(QStringLiteral("预览单据(&X)"), this, &DocWindow::btnPrin_XClick);
    ui->btnPrin->setMenu(printMenu);
}

DocWindow::~DocWindow() { delete ui; }

// The document number lives only in this label's text; setNumber writes it.
QString DocWindow::number() const { return ui->gldjh->text(); }
QDate DocWindow::documentDate() const { return ui->dateCg->date(); }
int DocWindow::entryLineCount() const { return m_lines->rows().rowCount(); }

QTabWidget *DocWindow::cxPage() const { return ui->cxPage; }
QWidget *DocWindow::entryPage() const { return ui->cxTab1; }
QWidget *DocWindow::pendingPage() const { return ui->cxTab2; }
QWidget *DocWindow::queryPage() const { return ui->cxTab3; }
QLabel *DocWindow::gldjh() const { return ui->gldjh; }
QDateEdit *DocWindow::dateCg() const { return ui->dateCg; }
QLineEdit *DocWindow::tnote() const { return ui->tnote; }
DataGrid *DocWindow::cxGrid() const { return ui->cxGrid; }
QPushButton *DocWindow::btnOK() const { return ui->btnOK; }
QPushButton *DocWindow::btnAddOld() const { return ui->btnAddOld; }
QPushButton *DocWindow::btnModi() const { return ui->btnModi; }
QPushButton *DocWindow::btnDel() const { return ui->btnDel; }
QPushButton *DocWindow::btnPrin() const { return ui->btnPrin; }
QFrame *DocWindow::barcodePanel() const { return ui->RzPanel_Tm; }
QLineEdit *DocWindow::tSptm() const { return ui->tSptm; }
QWidget *DocWindow::partyBox() const { return ui->partyBox; }
QWidget *DocWindow::amountBox() const { return ui->amountBox; }
QWidget *DocWindow::extraButtons() const { return ui->extraButtons; }
QLabel *DocWindow::dateLabel() const { return ui->lDate; }

// Marks the window so that activation shows the panel and the tab order starts with it, and adds
// the toggle action after a separator.
void DocWindow::useBarcodePanel()
{
    m_barcodePanel = true;
    m_entryMenu->addSeparator();
    m_actPanel = m_entryMenu->addAction(QStringLiteral("隐藏条码输入面板(&Z)"), this,
                                        [this] { showBarcodePanel(!ui->RzPanel_Tm->isVisible()); });
}

void DocWindow::showBarcodePanel(bool on)
{
    ui->RzPanel_Tm->setVisible(on);
    if (on) {
        // The panel is placed with move() rather than by a layout, so it is raised to lie over the
        // grid.
        ui->RzPanel_Tm->raise();
        ui->tSptm->setFocus();
    }
}

void DocWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Enter belongs to the barcode and search edits, never to a default button.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    // The tab order is rebuilt at each show, because the kind's code may have put fields into the
    // party, amount and button holders.
    orderEntryKeys();
    placeBarcodePanel();
    FormActivate();
}

void DocWindow::orderEntryKeys()
{
    QList<QWidget *> order;
    if (m_barcodePanel)
        order << ui->tSptm << ui->btnPanelClose;
    tabStops(ui->partyBox->layout(), &order);
    order << ui->dateCg << ui->cxGrid->view() << ui->tnote;
    tabStops(ui->amountBox->layout(), &order);
    order << ui->btnAddOld;
    tabStops(ui->extraButtons->layout(), &order);
    order << ui->btnModi << ui->btnDel << ui->btnPrin << ui->btnOK << ui->btnCancel;
    // Each widget is linked to the next one, so a list of n widgets makes n−1 links.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void DocWindow::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    placeBarcodePanel();
}

void DocWindow::placeBarcodePanel()
{
    QFrame *p = ui->RzPanel_Tm;
    p->adjustSize();
    // Windows up to 600 high put the panel at y 388; taller ones put it 150 above the entry tab's
    // bottom, so a tab 700 high gives 550. qMax keeps a tab shorter than 150 from pushing it above
    // the top.
    const int y = height() <= 600 ? 388 : ui->cxTab1->height() - 150;
    p->move(16, qMax(0, y));
}

void DocWindow::watchReport(report::Report &r)
{
    // When the report engine's window closes, the window is activated again, unless skipActivate
    // swallows that activation.
    connect(&r, &report::Report::engineWindowClosed, this, &DocWindow::FormActivate);
}

bool DocWindow::saveAudits() const
{
    // Saving audits the document unless the cs_shdj setting is off; otherwise the document is
    // saved as pending.
    return !textutil::isOff(SysPara.cs_shdj);
}

QDate DocWindow::activationDate()
{
    QDate d = seams::today();
    // Clearing menuOpen means only the first activation after it was set to "0" goes back to
    // today. m_dateSet is false on the very first activation, so that one always takes today.
    if (m_kind.dateFollowsPrevious && SysPara.cs_djrq == QLatin1String("1")) {
        // The previous document's date stays until the main window opens the window again.
        if (menuOpen != QLatin1String("0") && m_dateSet)
            d = ui->dateCg->date();
        menuOpen.clear();
    }
    m_dateSet = true;
    return d;
}

void DocWindow::FormActivate()
{
    ui->btnOK->setEnabled(true);
    // OK is enabled again even when the activation is swallowed; the swallow is used up once,
    // because the flag goes back to "0".
    if (skipActivate == QLatin1String("1")) {
        skipActivate = QStringLiteral("0");
        return;
    }
    const QDate today = seams::today();
    m_queryTo = today;
    // The period runs from the first of this month, or of the previous month for kinds that ask
    // for it, to today.
    m_queryFrom = m_kind.queryFromPreviousMonth ? QDate(today.year(), today.month(), 1).addMonths(-1)
                                                : QDate(today.year(), today.month(), 1);
    ui->cxPage->setCurrentIndex(0);
    // The audit right is read at each activation; the list pages get it when their tab is entered.
    m_auditAllowed = hasRight(m_kind.auditRightColumn(), m_kind.auditRight.n);
    hidePanels();
    ui->btnModi->hide();
    ui->btnDel->hide();
    ui->btnPrin->hide();
    ui->tnote->clear();
    resetEntry();

    {
        // Blocked so that dateCgChange does not move the lines before activationNumber chooses the
        // number for this date.
        const QSignalBlocker block(ui->dateCg);
        ui->dateCg->setDate(activationDate());
    }
    setNumber(entry::activationNumber(m_kind, ui->dateCg->date()));
    // Lines this operator left under the chosen number reappear here.
    openGridViewData(number());
    updateBottomJe();
    if (m_barcodePanel)
        showBarcodePanel(true);
    applyFormats();
    activateWindowParts();
    skipActivate = QStringLiteral("0");
}

// The price and amount columns are hidden without the price right; the decimals come from
// amountDecimals and qtyDecimals, and applyColumns makes all the changes take effect at once.
void DocWindow::applyFormats()
{
    DataGrid *g = ui->cxGrid;
    if (GridColumn *c = g->column(QStringLiteral("color_name")))
        c->setVisible(!textutil::isOff(SysPara.cs_ys));
    if (GridColumn *c = g->column(QStringLiteral("t_ph")))
        c->setVisible(!textutil::isOff(SysPara.cs_possk));
    const bool priceShown = pricesShown(m_kind);
    for (const QString &f : m_fields.price)
        if (GridColumn *c = g->column(f)) {
            formats::setMoneyColumnFormat(*c, amountDecimals);
            c->setVisible(priceShown);
        }
    for (const QString &f : m_fields.amount)
        if (GridColumn *c = g->column(f)) {
            formats::setMoneyColumnFormat(*c, amountDecimals);
            formats::setMoneySummaryFormat(c->summary(), amountDecimals);
            c->setVisible(priceShown);
        }
    for (const QString &f : m_fields.qty)
        if (GridColumn *c = g->column(f)) {
            formats::setQtyColumnFormat(*c, qtyDecimals);
            formats::setQtySummaryFormat(c->summary(), qtyDecimals);
        }
    g->applyColumns();
    setAmountsVisible(priceShown);
}

void DocWindow::setNumber(const QString &number) { ui->gldjh->setText(number); }

void DocWindow::openGridViewData(const QString &number)
{
    // The lines are filtered by number and operator, so another operator's lines under the same
    // number never show.
    m_lines->open(entry::entryLinesSql(m_kind), {number, curAdmin});
    // A reopened list stands on its first row.
    if (entryLineCount() > 0)
        ui->cxGrid->setCurrentRow(0);
}

void DocWindow::setButtons()
{
    const bool rows = entryLineCount() > 0;
    ui->btnModi->setVisible(rows);
    ui->btnDel->setVisible(rows);
    ui->btnPrin->setVisible(rows);
}

void DocWindow::updateBottomJe()
{
    setButtons();
    updateTotals();
}

// Used after writing lines: unlike openGridViewData's first row, the current row becomes the last
// line, the one just written.
void DocWindow::refreshEntry()
{
    openGridViewData(number());
    if (entryLineCount() > 0)
        ui->cxGrid->setCurrentRow(entryLineCount() - 1);
    updateBottomJe();
}

QString DocWindow::writeEntryLines(const std::function<void(const QString &)> &write)
{
    QString used;
    try {
        // writeLines returns the number it used, which can differ from the one shown; the window
        // takes that number.
        used = entry::writeLines(m_kind, number(), documentDate(), write);
    } catch (const recordguard::Gone &gone) {
        msg::showInfo(gone.text(), this);
        refreshEntry();
        // An empty return tells the caller that nothing was written; the list is reloaded to show
        // what is left.
        return QString();
    }
    setNumber(used);
    refreshEntry();
    return used;
}

void DocWindow::dateCgChange() { dateCgCloseUp(); }

// An invalid date is ignored; a valid one moves the operator's lines to the number for that date.
void DocWindow::dateCgCloseUp()
{
    const QDate d = ui->dateCg->date();
    if (!d.isValid())
        return;
    // A failure here leaves the number as it was.
    try {
        setNumber(entry::moveOwnLines(m_kind, number(), d));
        openGridViewData(number());
        updateBottomJe();
    } catch (const std::exception &) {
    }
}

qint64 DocWindow::currentLineId() const
{
    const int r = ui->cxGrid->currentRow();
    // Returns -1 when no row is current; callers treat any negative id as no line.
    return r < 0 ? -1 : m_lines->rows().text(r, QStringLiteral("id")).toLongLong();
}

QString DocWindow::currentLineText(const QString &field) const
{
    const int r = ui->cxGrid->currentRow();
    return r < 0 ? QString() : m_lines->rows().text(r, field);
}

void DocWindow::btnAddOldClick()
{
    openPicker();
    updateBottomJe();
}

void DocWindow::btnModiClick()
{
    if (entryLineCount() == 0 || ui->cxGrid->currentRow() < 0)
        return;
    openLineDialog();
    updateBottomJe();
}

void DocWindow::btnDelClick()
{
    const qint64 id = currentLineId();
    if (entryLineCount() == 0 || id < 0)
        return;
    if (!msg::askYesNo(m_kind.deleteLineQuestion, this))
        return;
    // The amount is read before the row is deleted, because the reload loses it; it is 0 for kinds
    // without a line amount column.
    const double amount = m_kind.doc->lineAmount.isEmpty() ? 0.0 : currentLineText(m_kind.doc->lineAmount).toDouble();
    deleteEntryLine(id);
    lineDeleted(amount);
    openGridViewData(number());
    updateBottomJe();
}

void DocWindow::execLineDialog(const QString &className, const QString &mode)
{
    // seleMode and curGoodsSn hold their values only while modules::exec runs the dialog.
    seleMode = mode;
    curGoodsSn = currentLineText(QStringLiteral("g_sn"));
    modules::exec(className, this);
    seleMode.clear();
    curGoodsSn.clear();
}

void DocWindow::deleteEntryLine(qint64 id) { entry::deleteLine(m_kind, id); }

// The checks run in order: lines, party, the kind's saveAllowed, then confirmation. The question
// asked depends on whether saving audits.
void DocWindow::btnOKClick()
{
    if (entryLineCount() == 0) {
        msg::showInfo(QStringLiteral("单据中没有业务发生，不能保存！"), this);
        return;
    }
    if (!hasParty()) {
        msg::showInfo(m_kind.partyMissing, this);
        return;
    }
    if (!saveAllowed())
        return;
    const bool audits = saveAudits();
    if (!msg::askYesNo(audits ? m_kind.auditSaveQuestion() : m_kind.pendingSaveQuestion, this))
        return;
    // Enabled again by the activation; an error on the way leaves it disabled until then.
    ui->btnOK->setEnabled(false);
    // Repainted so the disabled button shows before the save blocks the event loop.
    ui->btnOK->repaint();
    // Kept before saving so that the audit and the print name this document.
    const QString saved = number();
    try {
        saveDocument(entryLineCount(), !audits);
    } catch (const recordguard::Gone &gone) {
        // Nothing was saved; the lines stay for another party.
        msg::showInfo(gone.text(), this);
        ui->btnOK->setEnabled(true);
        return;
    }
    if (audits)
        auditSaved(saved);
    if (m_kind.printOnSave && textutil::strToBool(SysPara.cs_djzddy))
        printSaved(saved);
    // Reset so that this activation is not swallowed; the entry page starts a new document.
    skipActivate = QStringLiteral("0");
    FormActivate();
}

void DocWindow::auditSaved(const QString &number) { auditOwnDraft(number); }

AuditResult DocWindow::auditOwnDraft(const QString &number)
{
    // The header this operator just saved is the one audited, also when another
    // operator's draft shares its number.
    const StockDocKind &d = *m_kind.doc;
    // The newest header with this number, this operator and a zero status is chosen; when none is
    // found headerId stays unset.
    const QString id = db::getSqlValue(QStringLiteral("select max(id) from %1 where gl_djh=? and a_name=? and %2=0")
                                           .arg(d.header, d.status),
                                       {number, curAdmin});
    AuditValues v;
    if (!id.isEmpty())
        v.headerId = id.toLongLong();
    return auditDocument(m_kind.prefix, number, v);
}

void DocWindow::btnCancelClick() { reject(); }

bool DocWindow::setPrinPara(report::Report &r, const QString &number, const QString &mode)
{
    // Mode "1" prints from the entry lines with entryPrintVars; any other mode prints the stored
    // document by number (printSaved passes "2").
    if (mode == QLatin1String("1"))
        return docprint::setEntryDocument(r, m_kind.prefix, number, entryPrintVars());
    return docprint::setStoredDocument(r, number);
}

void DocWindow::printSaved(const QString &number)
{
    report::Report r;
    if (setPrinPara(r, number, QStringLiteral("2"))) {
        watchReport(r);
        r.printDirect();
    }
    // The print lines are closed after both paths, also when setPrinPara fails.
    docprint::closeLines();
}

void DocWindow::btnPrin_WClick()
{
    if (entryLineCount() == 0)
        return;
    // The print dialog and the engine's work activate the window again; skipActivate
    // keeps the entry page (number, party, note, amounts) as it is.
    skipActivate = QStringLiteral("1");
    report::Report r;
    if (setPrinPara(r, number(), QStringLiteral("1"))) {
        watchReport(r);
        printEntry(r);
    }
    docprint::closeLines();
    // Nothing activates the window after the dialog has closed; the next real activation
    // must not be swallowed.
    skipActivate = QStringLiteral("0");
    setButtons();
}

void DocWindow::printEntry(report::Report &r) { r.print(this); }

void DocWindow::btnPrin_XClick()
{
    if (entryLineCount() == 0)
        return;
    report::Report r;
    if (setPrinPara(r, number(), QStringLiteral("1")))
        r.showPreview(this);
    docprint::closeLines();
}

void DocWindow::reject()
{
    // With unsaved lines, Yes tries to save and No deletes the operator's lines under the number;
    // Cancel keeps the window open.
    if (entryLineCount() > 0) {
        switch (msg::askYesNoCancel(QStringLiteral("当前单据还未保存，是否保存？"), this)) {
        case msg::Answer::Yes:
            btnOKClick();
            break;
        case msg::Answer::No:
            entry::deleteOwnLines(m_kind, number());
            break;
        default:
            return;
        }
    }
    closeQueries();
    QDialog::reject();
}

void DocWindow::closeQueries() { m_lines->close(); }

void DocWindow::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    // A party chooser open over the pending or query page takes F5 and Esc before the
    // window: they must neither save the entry page nor close the window.
    if ((m_pendingPage && m_pendingPage->windowKey(key)) || (m_queryPage && m_queryPage->windowKey(key)))
        return;
    if (windowKey(key))
        return;
    switch (key) {
    case Qt::Key_F5:
        btnOKClick();
        return;
    case Qt::Key_F2:
        // F2 is each page's own "查询(F2)" outside the entry page.
        if (ui->cxPage->currentIndex() == 0)
            btnAddOldClick();
        else if (ui->cxPage->currentIndex() == 1 && m_pendingPage)
            m_pendingPage->search();
        else if (ui->cxPage->currentIndex() == 2 && m_queryPage)
            m_queryPage->search();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void DocWindow::setListPages(DocPending *pending, DocQuery *query)
{
    m_pendingPage = pending;
    m_queryPage = query;
}

// The pending page is registered before the query page exists and then both are set; the out
// parameters hand both pages back. Entering tab 1 or 2 enters that page with the audit right read
// at the last activation.
void DocWindow::setUpListPages(DocPending *&pending, DocQuery *&query)
{
    pending = new DocPending(m_kind, ui->cxTab2);
    setListPages(pending, nullptr);
    ui->cxTab2->layout()->addWidget(pending);
    // The pending page's audit runs the audit dialog on the header id; the number is not used.
    pending->auditOne = [this](const QString &, qint64 headerId) { auditWithDialog(m_kind, headerId, this); };
    query = new DocQuery(m_kind, ui->cxTab3);
    ui->cxTab3->layout()->addWidget(query);
    setListPages(pending, query);
    query->exitWindow = [this] { btnCancelClick(); };
    query->previewDocument = [this](const QString &number) { docprint::previewDocument(number, {m_kind.prefix}, this); };
    connect(ui->cxPage, &QTabWidget::currentChanged, this, [this, pending, query](int page) {
        if (page == 1)
            pending->enter(auditAllowed());
        else if (page == 2)
            query->enter(auditAllowed());
    });
}
