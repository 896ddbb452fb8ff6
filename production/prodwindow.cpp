/*
 * Provides the document window for the production receipt and the rework, with branches for the
 * department kinds LY and LT. It adds a department combo and a cost-total edit to the generic
 * DocWindow and builds the entry grid's columns from the kind's line prefix. The kind's prefix and
 * sign choose the captions, the hand-over key and the dialog modes. The picker and line dialog run
 * through modules::exec, with addMode or seleMode set around the call. Scanning, saving and
 * pending-line changes all go through the production functions of prodentry.
 */
#include "production/prodwindow.h"
#include "ui_prodwindow.h"

#include "core/database/listquery.h"
#include "core/session/combos.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "docframe/docpending.h"
#include "docframe/docprint.h"
#include "docframe/docquery.h"
#include "masterdata/openers.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "production/prodentry.h"
#include "shell/modules.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The data module's query of the entry lines: the department kinds share theirs.
QString linesQueryOf(const QString &prefix)
{
    // LY and LT read Q_Bmlysp; every other prefix, SC and ST included, reads Q_Scrksp.
    return prefix == QLatin1String("LY") || prefix == QLatin1String("LT") ? QStringLiteral("Q_Bmlysp")
                                                                          : QStringLiteral("Q_Scrksp");
}

} // namespace

ProdDocWindow::ProdDocWindow(const QString &prefix, QWidget *parent)
    : DocWindow(prefix, linesQueryOf(prefix), parent), parts(new Ui::ProdDocWindow)
{
    // The designer form is set up on a hidden holder. Its department and amount boxes are then
    // moved into the base window's party and amount boxes.
    auto *holder = new QWidget(this);
    parts->setupUi(holder);
    holder->hide();
    partyBox()->layout()->addWidget(parts->deptBox);
    amountBox()->layout()->addWidget(parts->amountsBox);
    btnAddOld()->setText(QStringLiteral("产品添加(F2)"));
    // A negative flag marks the rework, which gets the 返工 captions; the receipt gets the 生产 ones.
    const bool rework = production::flagOf(kind()) < 0;
    dateLabel()->setText(rework ? QStringLiteral("返工日期：") : QStringLiteral("生产日期："));
    parts->lDept->setText(rework ? QStringLiteral("返工部门：") : QStringLiteral("生产部门："));

    // Column names come from the line prefix, giving sc_dj, sc_sl and sc_zje for SC and ST.
    const QString p = production::linePrefix(kind());
    DataGrid *g = cxGrid();
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100).summary().setKind(GridSummary::Kind::Count);
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 180);
    g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    g->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    g->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    g->addColumn(p + QStringLiteral("dj"), QStringLiteral("单价"), 90);
    g->addColumn(p + QStringLiteral("sl"), QStringLiteral("数量"), 80).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(p + QStringLiteral("zje"), QStringLiteral("总成本"), 100).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(QStringLiteral("t_ph"), QStringLiteral("备注"), 140);
    // The hidden columns still load id, number, operator, factor and base quantity into the grid.
    for (const QString &h : {QStringLiteral("id"), QStringLiteral("g_jm"), QStringLiteral("gl_djh"), QStringLiteral("a_name"),
                             QStringLiteral("g_zhxs"), p + QStringLiteral("zsl")})
        g->addColumn(h, h).setVisible(false);
    g->setCountCaption(QStringLiteral("记录数："));
    g->applyColumns();
    // Formats only: the entry grid's price and cost show whatever the price right.
    setEntryFields({{}, {}, {p + QStringLiteral("sl")}});

    // The department list writes its choice back into this window's combo.
    const QPointer<QComboBox> combo = parts->comDept;
    // The opener gets the combo through a QPointer, so once the combo is destroyed it yields null
    // rather than a dangling pointer.
    masterdata::registerComboOpener(dictionaries::Kind::Department, handOver(), [combo] { return combo.data(); });
    connect(parts->comDept, &QComboBox::activated, this, &ProdDocWindow::comDeptChange);

    setUpListPages(m_pending, m_query);
    connect(m_query, &DocQuery::built, this, &ProdDocWindow::fillQueryDepartments);
    // One document is audited after the plain question; there is no audit dialog.
    m_pending->auditOne = nullptr;
    // When the pending page changes a document's lines, its header totals are recomputed from
    // those lines.
    m_pending->lineTotals = [this](const QString &number) { pendingLinesChanged(number); };
    // addMode holds the pending mode only for the picker's run, then is set back to the entry
    // mode.
    m_pending->addGoods = [this](const QString &) {
        const Dialogs d = dialogs();
        addMode = d.pendingAddMode;
        modules::exec(d.picker, this);
        addMode = d.addMode;
    };
    // seleMode and the current pending line's g_sn are set only for the line dialog's run and
    // cleared afterwards.
    m_pending->modifyGoods = [this](const QString &, qint64) {
        const Dialogs d = dialogs();
        seleMode = d.pendingLineMode;
        curGoodsSn = m_pending->linesQuery()->rows().text(m_pending->linesGrid()->currentRow(), QStringLiteral("g_sn"));
        modules::exec(d.lineDialog, this);
        seleMode.clear();
        curGoodsSn.clear();
    };
    // Printing the pending list shows costs: it goes with the kind's price right (after
    // the page has been entered).
    connect(cxPage(), &QTabWidget::currentChanged, this, [this](int page) {
        // Page 1 is the pending list. Its print button follows pricesShown each time that page is
        // entered.
        if (page == 1)
            m_pending->btnPrin()->setEnabled(docframe::pricesShown(kind()));
    });
}

ProdDocWindow::~ProdDocWindow() { delete parts; }

QComboBox *ProdDocWindow::comDept() const { return parts->comDept; }
QLabel *ProdDocWindow::lDept() const { return parts->lDept; }
CurrencyEdit *ProdDocWindow::tsfje() const { return parts->tsfje; }

QString ProdDocWindow::handOver() const
{
    const QString &p = kind().prefix;
    if (p == QLatin1String("LY"))
        return QStringLiteral("bmly");
    if (p == QLatin1String("LT"))
        return QStringLiteral("bmth");
    // SC hands over scrk and ST sctk, the same names as their query data sets.
    return production::flagOf(kind()) < 0 ? QStringLiteral("sctk") : QStringLiteral("scrk");
}

ProdDocWindow::Dialogs ProdDocWindow::dialogs() const
{
    const bool rework = production::flagOf(kind()) < 0;
    // Only one mode depends on the kind: sctk_wsh for the rework, scrk_wsh for the receipt.
    // scrk_modi2 is a mode that writeLine handles by updating the line by id.
    return {QStringLiteral("TF_Scrk_Add"),
            QStringLiteral("TF_Scrk_Sele"),
            QStringLiteral("scrk"),
            rework ? QStringLiteral("sctk_wsh") : QStringLiteral("scrk_wsh"),
            QStringLiteral("scrk"),
            QStringLiteral("scrk_modi2")};
}

void ProdDocWindow::pendingLinesChanged(const QString &number) { production::updatePendingTotals(kind(), number); }

void ProdDocWindow::useScanPanel()
{
    useBarcodePanel();
    connect(tSptm(), &QLineEdit::returnPressed, this, &ProdDocWindow::tSptmKeyDown);
}

void ProdDocWindow::tSptmKeyDown()
{
    const QString code = tSptm()->text().trimmed();
    // An empty scan would match every goods without a barcode.
    if (code.isEmpty())
        return;
    const std::optional<production::Scanned> s = production::findBarcode(code);
    if (!s) {
        msg::showInfo(QStringLiteral("没有找到与该条码匹配的商品，请检查！"), this);
        return;
    }
    // When acceptScan refuses, no line is written and the code stays in the edit.
    if (!acceptScan(*s))
        return;
    // writeEntryLines supplies the document number, and the edit is cleared only after the line
    // was handed over.
    writeEntryLines([&](const QString &n) { production::insertScannedLine(kind(), n, *s, code); });
    tSptm()->clear();
}

void ProdDocWindow::comDeptChange(int index)
{
    // Only the -1 entry (添加新部门...) opens the department list; picking a real department does
    // nothing here.
    if (getComboCode(parts->comDept, index) != QLatin1String("-1"))
        return;
    masterdata::openDictionaryList(dictionaries::Kind::Department, parts->comDept, handOver(), this);
}

void ProdDocWindow::resetEntry()
{
    // newGoodsSn gets the hand-over key (scrk for SC), and addMode the entry mode, before the
    // total edit is zeroed.
    newGoodsSn = handOver();
    addMode = dialogs().addMode;
    parts->tsfje->setValue(0);
}

void ProdDocWindow::activateWindowParts()
{
    // The combo is refilled from jxc_dept on each activation, with 添加新部门... as the extra item.
    fillCodeComboBoxWhere(parts->comDept, QStringLiteral("jxc_dept"), QStringLiteral("de_name"),
                          QStringLiteral("添加新部门..."), QStringLiteral("where 1=1"), QStringLiteral("id"),
                          QStringLiteral("de_sn"));
    // The first department; none when the list holds only "添加新部门...".
    parts->comDept->setCurrentIndex(getComboCode(parts->comDept, 0) == QLatin1String("-1") ? -1 : 0);
    // Money decimals go to the total edit and to the price and cost columns and their summaries.
    // applyColumns then applies the column changes.
    formats::setMoneyEditFormat(parts->tsfje, amountDecimals);
    const QString p = production::linePrefix(kind());
    for (const QString &f : {p + QStringLiteral("dj"), p + QStringLiteral("zje")})
        if (GridColumn *c = cxGrid()->column(f)) {
            formats::setMoneyColumnFormat(*c, amountDecimals);
            formats::setMoneySummaryFormat(c->summary(), amountDecimals);
        }
    cxGrid()->applyColumns();
    // The query page's departments: now if the page stands, else when it is built.
    if (m_query->isBuilt())
        fillQueryDepartments();
    m_query->setPeriod(queryFrom(), queryTo());
    // The total edit is reloaded from the lines of the current number; with no lines it shows 0.
    parts->tsfje->setValue(production::totalText(kind(), number()).toDouble());
}

void ProdDocWindow::fillQueryDepartments()
{
    // The query combo lists 所有部门 plus the departments, and index 0 selects all of them.
    fillCodeComboBox(m_query->deptCombo(), QStringLiteral("jxc_dept"), QStringLiteral("de_name"), QStringLiteral("所有部门"),
                     QStringLiteral("id"), QStringLiteral("de_sn"));
    m_query->deptCombo()->setCurrentIndex(0);
}

void ProdDocWindow::updateTotals() { parts->tsfje->setValue(production::totalText(kind(), number()).toDouble()); }

bool ProdDocWindow::hasParty() const
{
    // A party needs visible text and a code other than -1, so the 添加新部门... entry never counts as a
    // department.
    return !parts->comDept->currentText().trimmed().isEmpty() &&
           getComboCode(parts->comDept, parts->comDept->currentIndex()) != QLatin1String("-1");
}

void ProdDocWindow::saveDocument(int lines, bool writeSaveLog)
{
    production::Header h;
    h.number = number();
    h.date = documentDate();
    h.deptSn = getComboCode(parts->comDept, parts->comDept->currentIndex());
    // The edit holds the positive total; production::save negates it for the rework.
    h.total = parts->tsfje->value();
    h.note = tnote()->text();
    production::save(kind(), h, lines, writeSaveLog);
}

PrintVars ProdDocWindow::entryPrintVars() const
{
    PrintVars v;
    v.values = {{QStringLiteral("jhDate"), reportText(documentDate().toString(QStringLiteral("yyyy-MM-dd")))},
                {QStringLiteral("deName"), reportText(parts->comDept->currentText())},
                {QStringLiteral("Note"), reportText(tnote()->text())}};
    return v;
}

void ProdDocWindow::openPicker()
{
    const Dialogs d = dialogs();
    addMode = d.addMode;
    modules::exec(d.picker, this);
}

void ProdDocWindow::openLineDialog()
{
    const Dialogs d = dialogs();
    execLineDialog(d.lineDialog, d.lineMode);
    refreshEntry();
}

void ProdDocWindow::deleteEntryLine(qint64 id)
{
    // Removes the current line and every line of its goods in this document.
    production::deleteGoodsLines(kind(), id, currentLineText(QStringLiteral("g_sn")), number());
}

bool ProdDocWindow::windowKey(int key)
{
    // Returns false for every other key, and for F2 on the receipt outside the pending page.
    if (key != Qt::Key_F2)
        return false;
    // The rework adds goods with F2 from any page; the receipt searches its pending list
    // with F2 on the pending page.
    if (production::flagOf(kind()) < 0) {
        btnAddOldClick();
        return true;
    }
    if (cxPage()->currentIndex() == 1) {
        m_pending->search();
        return true;
    }
    return false;
}

void ProdDocWindow::closeQueries()
{
    DocWindow::closeQueries();
    m_query->closeQueries();
    newGoodsSn.clear();
}
