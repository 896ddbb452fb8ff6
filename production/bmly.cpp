/*
 * TF_Bmly builds the department issue window on ProdDocWindow. It relabels the frame, hides the
 * entry grid's own actions, adds the kit issue button and a fourth query page holding
 * BmlyOverview. The frame calls back through the overrides for dialogs, scan tests, saving,
 * activation, keys and closing queries. The constructor points the global F_Bmly at the window,
 * and the destructor clears it only if it still points there. The picker windows reach the open
 * window through that global.
 */
#include "production/bmly.h"

#include "core/session/combos.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "docframe/docprint.h"
#include "docframe/docquery.h"
#include "docframe/kitissue.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "platform/widgets/currencyedit.h"
#include "production/bmlyentry.h"
#include "production/bmlyoverview.h"
#include "production/prodentry.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>

TF_Bmly *F_Bmly = nullptr;

TF_Bmly::TF_Bmly(QWidget *parent) : ProdDocWindow(QStringLiteral("LY"), parent)
{
    F_Bmly = this;
    setObjectName(QStringLiteral("TF_Bmly"));
    btnAddOld()->setText(QStringLiteral("领用商品添加(F2)"));
    dateLabel()->setText(QStringLiteral("领用日期："));
    lDept()->setText(QStringLiteral("领用部门："));
    useScanPanel();
    // The entry grid's menu holds only the panel's item.
    for (QAction *a : {actAdd(), actModi(), actDel()})
        a->setVisible(false);

    // Parented to the frame's extra-button area and added to that area's layout.
    m_kit = new QPushButton(QStringLiteral("材料套料领用(F3)"), extraButtons());
    m_kit->setObjectName(QStringLiteral("btnTlly"));
    extraButtons()->layout()->addWidget(m_kit);
    connect(m_kit, &QPushButton::clicked, this, &TF_Bmly::btnKitClick);

    m_overview = new BmlyOverview(cxPage());
    auto *page = new QWidget(cxPage());
    page->setObjectName(QStringLiteral("cxTab4"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_overview);
    cxPage()->addTab(page, QStringLiteral("综合查询"));
    // The overview reaches the window only through these callbacks: leaving it cancels the window,
    // and a document number previews as an LY document.
    m_overview->exitWindow = [this] { btnCancelClick(); };
    m_overview->previewDocument = [this](const QString &number) {
        docframe::docprint::previewDocument(number, {QStringLiteral("LY")}, this);
    };
    // Switching to index 3, the page added above and the same page overviewPage returns, runs the
    // overview's search each time.
    connect(cxPage(), &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 3)
            m_overview->search();
    });
}

TF_Bmly::~TF_Bmly()
{
    // Only cleared when no newer window has taken the global since.
    if (F_Bmly == this)
        F_Bmly = nullptr;
}

QWidget *TF_Bmly::overviewPage() const { return cxPage()->widget(3); }

ProdDocWindow::Dialogs TF_Bmly::dialogs() const
{
    return {QStringLiteral("TF_Bmly_Add"), QStringLiteral("TF_Bmly_Sele"), QStringLiteral("bmly"),
            QStringLiteral("bmlysh"),      QStringLiteral("bmly"),         QStringLiteral("bmly_modi2")};
}

// The barcode panel's own stock test. Enough accepts the scan, Refused shows the refusal and
// rejects it, and Ask leaves the choice to the operator.
bool TF_Bmly::acceptScan(const production::Scanned &s)
{
    switch (bmly::scanStock(s)) {
    case bmly::ScanStock::Enough:
        return true;
    case bmly::ScanStock::Refused:
        msg::showInfo(bmly::kScanRefused, this);
        return false;
    case bmly::ScanStock::Ask:
        return msg::askYesNo(bmly::kScanQuestion, this);
    }
    return false;
}

void TF_Bmly::btnKitClick()
{
    // The entry grid is refreshed only when kit issue reports that it changed the lines.
    if (kitissue::run(this, bmly::kitUse()))
        refreshEntry();
}

void TF_Bmly::pendingLinesChanged(const QString &number) { bmly::updatePendingTotal(number); }

// The header is gathered from the window's fields. The department is stored by the code of the
// chosen combo entry, and the total is the amount edit's value.
void TF_Bmly::saveDocument(int lines, bool writeSaveLog)
{
    bmly::Header h;
    h.number = number();
    h.date = documentDate();
    h.deptSn = getComboCode(comDept(), comDept()->currentIndex());
    h.total = tsfje()->value();
    h.note = tnote()->text();
    bmly::save(h, lines, writeSaveLog);
}

void TF_Bmly::activateWindowParts()
{
    ProdDocWindow::activateWindowParts();
    // Each activation resets the overview to today's date before applying its display formats.
    m_overview->reset(seams::today());
    m_overview->applyFormats();
}

// True means the key was handled. F3 is consumed on every page but starts kit issue only on the
// entry page. F2 starts the search of the pending, query or overview page.
bool TF_Bmly::windowKey(int key)
{
    const int page = cxPage()->currentIndex();
    if (key == Qt::Key_F3) {
        if (page == 0)
            btnKitClick();
        return true;
    }
    if (key != Qt::Key_F2)
        return false;
    switch (page) {
    case 1:
        pending()->search();
        return true;
    case 2:
        query()->search();
        return true;
    case 3:
        m_overview->search();
        return true;
    default:
        return false;
    }
}

void TF_Bmly::closeQueries()
{
    ProdDocWindow::closeQueries();
    m_overview->closeQueries();
}
