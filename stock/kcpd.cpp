/*
 * Builds the stocktaking document window on DocWindow for kind "PD". Form parts from Ui::TF_Kcpd
 * are placed into the frame's totals and button areas, and the line grid shows counted and book
 * quantities. A DocPending and a DocQuery become the two list pages. Save checks, saving, totals
 * and the batch cancel go through kcpd functions. Goods dialogs are opened by name through
 * modules, with addMode, seleMode, curGoodsSn and linedialog::curLineId set around each run.
 */
#include "stock/kcpd.h"
#include "ui_kcpd.h"

#include "core/database/listquery.h"
#include "core/posting/printvars.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "docframe/docpending.h"
#include "docframe/docprint.h"
#include "docframe/docquery.h"
#include "docframe/linedialogbase.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "stock/stocktaking.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

// Points at the live window; the destructor resets it only when it still points at that instance.
TF_Kcpd *F_Kcpd = nullptr;

TF_Kcpd::TF_Kcpd(QWidget *parent) : DocWindow(QStringLiteral("PD"), QStringLiteral("Q_Kcpdsp"), parent), parts(new Ui::TF_Kcpd)
{
    F_Kcpd = this;
    setObjectName(QStringLiteral("TF_Kcpd"));
    // The parts are built on a hidden holder, and their boxes are then moved into the frame, since
    // addWidget reparents them.
    auto *holder = new QWidget(this);
    parts->setupUi(holder);
    holder->hide();
    amountBox()->layout()->addWidget(parts->totalsBox);
    extraButtons()->layout()->addWidget(parts->buttonsBox);
    dateLabel()->setText(QStringLiteral("开单日期："));
    btnAddOld()->setText(QStringLiteral("产品添加(F2)"));
    // The entry page previews the stocktaking being entered; there is no printing without a look.
    btnPrin()->setMenu(nullptr);
    connect(btnPrin(), &QPushButton::clicked, this, &DocWindow::btnPrin_XClick);

    DataGrid *g = cxGrid();
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100).summary().setKind(GridSummary::Kind::Count);
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 180);
    g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    g->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    g->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    g->addColumn(QStringLiteral("pd_sl"), QStringLiteral("盘点数量"), 90).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(QStringLiteral("kc_sl"), QStringLiteral("库存数量"), 90).summary().setKind(GridSummary::Kind::Sum);
    // These hidden columns keep id, g_jm, gl_djh and a_name in the grid, captioned with their own
    // field names.
    for (const char *h : {"id", "g_jm", "gl_djh", "a_name"})
        g->addColumn(QString::fromLatin1(h), QString::fromLatin1(h)).setVisible(false);
    g->setCountCaption(QStringLiteral("记录数："));
    g->applyColumns();
    setEntryFields({{}, {}, {QStringLiteral("pd_sl"), QStringLiteral("kc_sl")}});

    connect(parts->btnImport, &QPushButton::clicked, this, &TF_Kcpd::btnImportClick);

    m_pending = new DocPending(kind(), pendingPage());
    pendingPage()->layout()->addWidget(m_pending);
    m_pending->lineTotals = &kcpd::updatePdsl;
    m_pending->auditRefusal = &kcpd::pdMsgOf;
    // addMode is "kcpd_wsh" only while the add dialog runs from the pending page, and is then set
    // back to the entry page's "kcpd".
    m_pending->addGoods = [this](const QString &) {
        addMode = QStringLiteral("kcpd_wsh");
        modules::exec(QStringLiteral("TF_Kcpd_Add"), this);
        addMode = QStringLiteral("kcpd");
    };
    m_pending->modifyGoods = [this](const QString &, qint64 lineId) {
        seleMode = QStringLiteral("kcpd_modi2");
        // The goods number comes from the pending lines grid's current row, not from the entry
        // grid.
        curGoodsSn = m_pending->linesQuery()->rows().text(m_pending->linesGrid()->currentRow(), QStringLiteral("g_sn"));
        linedialog::curLineId = lineId;
        modules::exec(QStringLiteral("TF_Kcpd_Sele"), this);
        seleMode.clear();
        curGoodsSn.clear();
    };
    m_query = new DocQuery(kind(), queryPage());
    queryPage()->layout()->addWidget(m_query);
    m_query->exitWindow = [this] { btnCancelClick(); };
    m_query->previewDocument = [this](const QString &number) {
        docframe::docprint::previewDocument(number, {kind().prefix}, this);
    };
    // The batch cancel button is connected on the built signal, which is when the query page's
    // buttons exist.
    connect(m_query, &DocQuery::built, this, [this] {
        connect(m_query->btnUnChkAll(), &QPushButton::clicked, this, &TF_Kcpd::btnUnChkAllClick);
    });
    setListPages(m_pending, m_query);
    // Tab 1 enters the pending list and tab 2 the query list, each with the current audit right,
    // every time that tab is shown.
    connect(cxPage(), &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            m_pending->enter(auditAllowed());
        else if (page == 2)
            m_query->enter(auditAllowed());
    });
}

TF_Kcpd::~TF_Kcpd()
{
    delete parts;
    // The pointer is reset only if it still refers to this window, so a newer window's
    // registration survives.
    if (F_Kcpd == this)
        F_Kcpd = nullptr;
}

CurrencyEdit *TF_Kcpd::tkcsl() const { return parts->tkcsl; }
CurrencyEdit *TF_Kcpd::tpdsl() const { return parts->tpdsl; }
QPushButton *TF_Kcpd::btnImport() const { return parts->btnImport; }

void TF_Kcpd::activateWindowParts()
{
    addMode = QStringLiteral("kcpd");
    formats::setQtyEditFormat(parts->tkcsl, qtyDecimals);
    formats::setQtyEditFormat(parts->tpdsl, qtyDecimals);
    m_query->setPeriod(queryFrom(), queryTo());
}

void TF_Kcpd::updateTotals()
{
    const kcpd::Totals t = kcpd::totals(number());
    parts->tkcsl->setValue(t.book);
    parts->tpdsl->setValue(t.counted);
}

bool TF_Kcpd::saveAllowed()
{
    // An empty refusal means saving may go on; otherwise the text is shown and saving stops.
    const QString refusal = kcpd::saveRefusal(documentDate());
    if (refusal.isEmpty())
        return true;
    msg::showInfo(refusal, this);
    return false;
}

void TF_Kcpd::saveDocument(int lines, bool writeSaveLog)
{
    kcpd::save(number(), documentDate(), tnote()->text(), lines, writeSaveLog);
}

PrintVars TF_Kcpd::entryPrintVars() const
{
    PrintVars v;
    // Both values pass through reportText before they reach the report, the date as yyyy-MM-dd.
    v.values.append({QStringLiteral("jhDate"), reportText(documentDate().toString(QStringLiteral("yyyy-MM-dd")))});
    v.values.append({QStringLiteral("Note"), reportText(tnote()->text())});
    return v;
}

void TF_Kcpd::openPicker()
{
    addMode = QStringLiteral("kcpd");
    modules::exec(QStringLiteral("TF_Kcpd_Add"), this);
    // The entry grid is refreshed after the modal picker returns, whatever the picker did.
    refreshEntry();
}

void TF_Kcpd::openLineDialog()
{
    seleMode = QStringLiteral("kcpd");
    // The goods number and line id are handed over in shared state for the dialog's run, and both
    // string modes are cleared afterwards.
    curGoodsSn = currentLineText(QStringLiteral("g_sn"));
    linedialog::curLineId = currentLineId();
    modules::exec(QStringLiteral("TF_Kcpd_Sele"), this);
    seleMode.clear();
    curGoodsSn.clear();
    refreshEntry();
}

void TF_Kcpd::btnImportClick()
{
    modules::exec(QStringLiteral("TF_Kcpd_Import"), this);
    refreshEntry();
}

void TF_Kcpd::btnUnChkAllClick()
{
    if (!m_query->btnUnChk()->isEnabled())
        return;
    // The detail view refuses with a message, because cancelling only runs from the document
    // table.
    if (m_query->view() == DocQuery::View::Mxb) {
        msg::showInfo(QStringLiteral("取消审核操作只能在“单据表”进行。"), this);
        return;
    }
    // An empty document table ends here without asking.
    if (m_query->djbQuery()->rows().rowCount() == 0)
        return;
    const std::optional<kcpd::LastStocktaking> last = kcpd::lastAudited();
    // Nothing changes when there is no audited stocktaking or the answer is no.
    if (!last || !msg::askYesNo(kcpd::cancelQuestion(*last), this))
        return;
    // Cancelling runs through kcpd::cancelAfter with the last audited stocktaking's date, then the
    // summary is shown and the list is searched again.
    const kcpd::BatchResult r = kcpd::cancelAfter(last->date);
    msg::showInfo(kcpd::batchSummary(r), this);
    m_query->search();
}

bool TF_Kcpd::windowKey(int key)
{
    // Saving belongs to the entry page; Esc closes the window from every page, and F2 is
    // the list pages' search (the frame's).
    return cxPage()->currentIndex() != 0 && key == Qt::Key_F5;
}

void TF_Kcpd::closeQueries()
{
    // The frame's queries close first, then those of the query page.
    DocWindow::closeQueries();
    m_query->closeQueries();
}
