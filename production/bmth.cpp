/*
 * Runs the department return window: the entry grid of return lines, the pending list, and a
 * fourth page of audited issues that still have goods out. The constructor builds all grids and
 * wires the fourth page; searchIssues opens the issue list from that page's period, department and
 * key, and setIssueLines then loads the lines of the selected issue. Returning a whole issue
 * writes its lines through writeEntryLines and switches to the entry page, while declaring the
 * remainder consumed re-runs the search. The two fourth-page queries come from the data module by
 * name, and F_Bmth lets the picker and line dialog reach the live window.
 */
#include "production/bmth.h"
#include "ui_bmth.h"

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/combos.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "docframe/docpending.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "platform/widgets/period.h"
#include "production/bmthentry.h"
#include "shell/modules.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

// Set by the constructor and cleared by the destructor only while it still points at that window,
// so a window destroyed later cannot wipe a newer one's registration.
TF_Bmth *F_Bmth = nullptr;

namespace {

// Confirmation shown by btnQxckClick before the unreturned goods of the selected issue are treated
// as consumed and no longer expected back.
const QString kConsumedQuestion = QStringLiteral(
    "您的操作将取消当前单据所有未退回的商品，\r\n\r\n将当前单据未退回的商品作为消耗品处理，\r\n\r\n无需退回，确认吗？");

} // namespace

// The base is configured with kind "LT", and both fourth-page queries are taken from the data
// module by name, not created here.
TF_Bmth::TF_Bmth(QWidget *parent)
    : ProdDocWindow(QStringLiteral("LT"), parent), parts4(new Ui::TF_Bmth),
      m_issues(TF_DataModule::instance()->query(QStringLiteral("Q_Bmlycx1"))),
      m_issueLines(TF_DataModule::instance()->query(QStringLiteral("Q_Bmlycx2")))
{
    F_Bmth = this;
    setObjectName(QStringLiteral("TF_Bmth"));
    btnAddOld()->setText(QStringLiteral("退回商品添加(F2)"));
    dateLabel()->setText(QStringLiteral("退回日期："));
    lDept()->setText(QStringLiteral("退回部门："));

    // The entry grid: the return lines, no right-click menu.
    DataGrid *g = cxGrid();
    // Clearing first replaces whatever columns the base frame set up, so only the return columns
    // below remain.
    g->clearColumns();
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100).summary().setKind(GridSummary::Kind::Count);
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 180);
    g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    g->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    g->addColumn(QStringLiteral("ly_dj"), QStringLiteral("单价"), 90);
    g->addColumn(QStringLiteral("ly_sl"), QStringLiteral("退回数量"), 80).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(QStringLiteral("ly_zje"), QStringLiteral("总成本"), 100).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(QStringLiteral("t_ph"), QStringLiteral("备注"), 140);
    // Hidden columns keep the row's keys in the data: id2 holds the issue line's id, which
    // openLineDialog reads to hand to the line dialog.
    for (const char *h : {"id", "id2", "gl_djh2", "g_jm", "gl_djh", "a_name", "g_zhxs", "ly_zsl"})
        g->addColumn(QString::fromLatin1(h), QString::fromLatin1(h)).setVisible(false);
    g->setCountCaption(QStringLiteral("记录数："));
    g->applyColumns();
    g->view()->setContextMenuPolicy(Qt::NoContextMenu);
    setEntryFields({{}, {}, {QStringLiteral("ly_sl")}});

    // The pending page: the list with the quantity returned; its line dialog takes the
    // issue line's id.
    DocPending *p = pending();
    DataGrid *pl = p->listGrid();
    pl->clearColumns();
    pl->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130).summary().setKind(GridSummary::Kind::Count);
    pl->addColumn(QStringLiteral("ly_rq"), QStringLiteral("开单日期"), 90);
    pl->addColumn(QStringLiteral("zsl"), QStringLiteral("退回数量"), 80).summary().setKind(GridSummary::Kind::Sum);
    pl->addColumn(QStringLiteral("ly_zje"), QStringLiteral("总金额"), 90).summary().setKind(GridSummary::Kind::Sum);
    pl->addColumn(QStringLiteral("de_name"), QStringLiteral("部门名称"), 150);
    pl->addColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), 70);
    pl->addColumn(QStringLiteral("ly_note"), QStringLiteral("备注"), 160);
    pl->addColumn(QStringLiteral("id"), QStringLiteral("id")).setVisible(false);
    pl->applyColumns();
    // The handler ignores its arguments and reads id2 from the pending page's lines query at the
    // lines grid's current row. Both seleMode and curGoodsSn are cleared after the dialog returns,
    // so a later opening does not inherit this mode or id.
    p->modifyGoods = [this, p](const QString &, qint64) {
        seleMode = QStringLiteral("bmly_modi2");
        curGoodsSn = p->linesQuery()->rows().text(p->linesGrid()->currentRow(), QStringLiteral("id2"));
        modules::exec(QStringLiteral("TF_Bmth_Sele"), this);
        seleMode.clear();
        curGoodsSn.clear();
    };

    // The fourth page.
    auto *holder = new QWidget(this);
    // The designer parts are built into a hidden holder owned by the window; only cxTab4 is moved
    // into the new tab page, the rest stay under the holder.
    parts4->setupUi(holder);
    holder->hide();
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("cxTab4Page"));
    auto *tl = new QVBoxLayout(tab);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(parts4->cxTab4);
    // The page is appended after the existing pages and is taken as index 3 by the tab handler
    // below and by windowKey.
    cxPage()->addTab(tab, QStringLiteral("待退回单据查询"));
    period::setupDateEdit(parts4->tdate41);
    period::setupDateEdit(parts4->tdate42);
    auto *periodButton = new PeriodButton(parts4->tdate41, parts4->tdate42, parts4->periodHolder4);
    periodButton->setObjectName(QStringLiteral("btnMenu4"));
    auto *ph = new QHBoxLayout(parts4->periodHolder4);
    ph->setContentsMargins(0, 0, 0, 0);
    ph->addWidget(periodButton);
    // Picking a period from the button's menu runs the search at once, without pressing the search
    // button.
    connect(periodButton, &PeriodButton::periodChosen, this, &TF_Bmth::searchIssues);

    DataGrid *ig = parts4->issueGrid4;
    ig->setDataSet(m_issues);
    ig->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130).summary().setKind(GridSummary::Kind::Count);
    ig->addColumn(QStringLiteral("ly_rq"), QStringLiteral("领用日期"), 90);
    ig->addColumn(QStringLiteral("zsl"), QStringLiteral("领用数量"), 80).summary().setKind(GridSummary::Kind::Sum);
    ig->addColumn(QStringLiteral("hhsl"), QStringLiteral("已退回数量"), 80).summary().setKind(GridSummary::Kind::Sum);
    ig->addColumn(QStringLiteral("dtsl"), QStringLiteral("剩余数量"), 80).summary().setKind(GridSummary::Kind::Sum);
    ig->addColumn(QStringLiteral("de_name"), QStringLiteral("部门名称"), 120);
    ig->addColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), 70);
    ig->addColumn(QStringLiteral("ly_checker"), QStringLiteral("审核人"), 70);
    ig->addColumn(QStringLiteral("ly_chkrq"), QStringLiteral("审核日期"), 90);
    ig->addColumn(QStringLiteral("ly_note"), QStringLiteral("备注"), 160);
    ig->setCountCaption(QStringLiteral("记录数："));
    ig->applyColumns();

    DataGrid *lg = parts4->lineGrid4;
    lg->setDataSet(m_issueLines);
    lg->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130).summary().setKind(GridSummary::Kind::Count);
    lg->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    lg->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
    lg->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    lg->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    lg->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    lg->addColumn(QStringLiteral("ly_sl"), QStringLiteral("领用数量"), 80).summary().setKind(GridSummary::Kind::Sum);
    lg->addColumn(QStringLiteral("ly_hhsl"), QStringLiteral("退回数量"), 80).summary().setKind(GridSummary::Kind::Sum);
    lg->addColumn(QStringLiteral("ly_dj"), QStringLiteral("单价"), 80);
    lg->addColumn(QStringLiteral("ly_zje"), QStringLiteral("总金额"), 90).summary().setKind(GridSummary::Kind::Sum);
    lg->addColumn(QStringLiteral("t_ph"), QStringLiteral("备注"), 120);
    lg->setCountCaption(QStringLiteral("记录数："));
    lg->applyColumns();

    // Each move in the issue grid reloads the lines query for the newly selected issue.
    connect(ig, &DataGrid::currentRowChanged, this, [this](int) { setIssueLines(); });
    connect(parts4->btnSearch4, &QPushButton::clicked, this, &TF_Bmth::searchIssues);
    connect(parts4->btn_Zdrk4, &QPushButton::clicked, this, &TF_Bmth::btnZdrk4Click);
    connect(parts4->btn_Qxck, &QPushButton::clicked, this, &TF_Bmth::btnQxckClick);
    connect(parts4->btnExport4, &QPushButton::clicked, this, &TF_Bmth::exportIssues);
    connect(parts4->btnExit4, &QPushButton::clicked, this, &TF_Bmth::btnCancelClick);
    // Entering the fourth page always runs a fresh search, so the list reflects returns saved
    // since it was last shown.
    connect(cxPage(), &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 3)
            enterTab4();
    });
}

TF_Bmth::~TF_Bmth()
{
    // parts4 is a raw pointer owned here; the widgets it names are children of the holder and go
    // with the window.
    delete parts4;
    if (F_Bmth == this)
        F_Bmth = nullptr;
}

QString TF_Bmth::departmentCode() const
{
    // "-1" is the combo's code for no particular department; it is mapped to an empty string,
    // which the picker's exec treats as no department chosen.
    const QString code = getComboCode(comDept(), comDept()->currentIndex());
    return code == QLatin1String("-1") ? QString() : code;
}

QWidget *TF_Bmth::cxTab4() const { return parts4->cxTab4; }
QDateEdit *TF_Bmth::tdate41() const { return parts4->tdate41; }
QDateEdit *TF_Bmth::tdate42() const { return parts4->tdate42; }
QComboBox *TF_Bmth::comDept4() const { return parts4->comDept4; }
QLineEdit *TF_Bmth::tKey4() const { return parts4->tKey4; }
QPushButton *TF_Bmth::btnZdrk4() const { return parts4->btn_Zdrk4; }
QPushButton *TF_Bmth::btnQxck() const { return parts4->btn_Qxck; }
DataGrid *TF_Bmth::issueGrid() const { return parts4->issueGrid4; }
DataGrid *TF_Bmth::issueLinesGrid() const { return parts4->lineGrid4; }

void TF_Bmth::setButtons()
{
    // The base sets the line buttons first; the department combo is then locked once the entry
    // page holds any line.
    DocWindow::setButtons();
    // The lines of a return belong to issues of the chosen department.
    comDept()->setEnabled(entryLineCount() == 0);
}

ProdDocWindow::Dialogs TF_Bmth::dialogs() const
{
    return {QStringLiteral("TF_Bmth_Add"), QStringLiteral("TF_Bmth_Sele"), QStringLiteral("bmth"),
            QStringLiteral("bmthsh"),      QStringLiteral("bmly"),         QStringLiteral("bmly_modi2")};
}

// A change to a pending return's lines has its stored total recomputed by the entry module for
// that number.
void TF_Bmth::pendingLinesChanged(const QString &number) { production::bmth::updatePendingTotal(number); }

void TF_Bmth::activateWindowParts()
{
    ProdDocWindow::activateWindowParts();
    // Enabled unconditionally here; the setButtons call at the end locks it again when the entry
    // page already has lines.
    comDept()->setEnabled(true);
    // The pending list's amount takes its format from the pending page itself.
    for (const char *f : {"ly_dj", "ly_zje"})
        if (GridColumn *c = parts4->lineGrid4->column(QString::fromLatin1(f))) {
            formats::setMoneyColumnFormat(*c, amountDecimals);
            formats::setMoneySummaryFormat(c->summary(), amountDecimals);
        }
    // The issue grid's issued, returned and remaining columns, with their sums, take the session's
    // quantity decimals.
    for (const char *f : {"zsl", "hhsl", "dtsl"})
        if (GridColumn *c = parts4->issueGrid4->column(QString::fromLatin1(f))) {
            formats::setQtyColumnFormat(*c, qtyDecimals);
            formats::setQtySummaryFormat(c->summary(), qtyDecimals);
        }
    for (const char *f : {"ly_sl", "ly_hhsl"})
        if (GridColumn *c = parts4->lineGrid4->column(QString::fromLatin1(f))) {
            formats::setQtyColumnFormat(*c, qtyDecimals);
            formats::setQtySummaryFormat(c->summary(), qtyDecimals);
        }
    if (GridColumn *c = pending()->listGrid()->column(QStringLiteral("zsl"))) {
        formats::setQtyColumnFormat(*c, qtyDecimals);
        formats::setQtySummaryFormat(c->summary(), qtyDecimals);
    }
    // The format changes only show once each grid reapplies its columns.
    for (DataGrid *g : {pending()->listGrid(), parts4->issueGrid4, parts4->lineGrid4})
        g->applyColumns();
    // The filter combo is refilled on every activation and reset to its first entry, the
    // all-departments item; the dates start from the window's query period.
    fillCodeComboBox(parts4->comDept4, QStringLiteral("jxc_dept"), QStringLiteral("de_name"), QStringLiteral("所有部门"),
                     QStringLiteral("id"), QStringLiteral("de_sn"));
    parts4->comDept4->setCurrentIndex(0);
    parts4->tdate41->setDate(queryFrom());
    parts4->tdate42->setDate(queryTo());
    setButtons();
}

void TF_Bmth::updateTotals()
{
    ProdDocWindow::updateTotals();
    comDept()->setEnabled(entryLineCount() == 0);
}

// The department is saved as the combo's raw code; the line count and log flag pass through
// unchanged to the entry module.
void TF_Bmth::saveDocument(int lines, bool writeSaveLog)
{
    production::Header h;
    h.number = number();
    h.date = documentDate();
    h.deptSn = getComboCode(comDept(), comDept()->currentIndex());
    h.total = tsfje()->value();
    h.note = tnote()->text();
    production::bmth::save(h, lines, writeSaveLog);
}

// Unlike other kinds, the hidden id2 issue-line id is handed over as the goods key; refreshEntry
// reloads the grid after the dialog wrote the line.
void TF_Bmth::openLineDialog()
{
    // The return line dialog takes the issue line's id, not a goods number.
    seleMode = QStringLiteral("bmly");
    curGoodsSn = currentLineText(QStringLiteral("id2"));
    modules::exec(QStringLiteral("TF_Bmth_Sele"), this);
    seleMode.clear();
    curGoodsSn.clear();
    refreshEntry();
}

// Only F2 is handled, and its action depends on the current page; false leaves the key to the
// frame.
bool TF_Bmth::windowKey(int key)
{
    if (key != Qt::Key_F2)
        return false;
    switch (cxPage()->currentIndex()) {
    case 0:
        btnAddOldClick();
        return true;
    case 1:
        pending()->search();
        return true;
    case 3:
        searchIssues();
        return true;
    default:
        // The query page searches with its own F2.
        return false;
    }
}

// Besides the base's queries, both fourth-page queries are closed so their rows do not remain
// after the window deactivates.
void TF_Bmth::closeQueries()
{
    ProdDocWindow::closeQueries();
    m_issues->close();
    m_issueLines->close();
}

void TF_Bmth::enterTab4()
{
    searchIssues();
}

void TF_Bmth::searchIssues()
{
    // The department passes as the raw combo code, so "-1" for all departments reaches the query
    // builder unchanged.
    const production::bmth::Sql s = production::bmth::pendingIssuesSql(
        parts4->tdate41->date(), parts4->tdate42->date(), parts4->tKey4->text(),
        getComboCode(parts4->comDept4, parts4->comDept4->currentIndex()));
    m_issues->open(s.text, s.params);
    // Selecting the first row gives setIssueLines an issue to load; with no rows it closes the
    // lines query instead.
    if (m_issues->rows().rowCount() > 0)
        parts4->issueGrid4->setCurrentRow(0);
    setIssueLines();
}

void TF_Bmth::setIssueLines()
{
    const int r = parts4->issueGrid4->currentRow();
    // With no issue selected the lines query is closed, so lines of an earlier issue are not left
    // in the grid.
    if (m_issues->rows().rowCount() == 0 || r < 0) {
        m_issueLines->close();
        return;
    }
    const production::bmth::Sql s =
        production::bmth::issueLinesSql(parts4->issueGrid4->text(r, QStringLiteral("gl_djh")));
    m_issueLines->open(s.text, s.params);
}

void TF_Bmth::btnQxckClick()
{
    const int r = parts4->issueGrid4->currentRow();
    if (m_issues->rows().rowCount() == 0 || r < 0)
        return;
    if (!msg::askYesNo(kConsumedQuestion, this))
        return;
    // The issue is identified by its number from the selected row; the search afterwards reloads
    // its returned and remaining quantities.
    production::bmth::declareConsumed(parts4->issueGrid4->text(r, QStringLiteral("gl_djh")));
    searchIssues();
}

void TF_Bmth::btnZdrk4Click()
{
    const int r = parts4->issueGrid4->currentRow();
    if (m_issues->rows().rowCount() == 0 || r < 0)
        return;
    const QString issue = parts4->issueGrid4->text(r, QStringLiteral("gl_djh"));
    const QString dept = parts4->issueGrid4->text(r, QStringLiteral("de_name"));
    QString refusal;
    // writeEntryLines supplies the entry's number; returnWholeIssue answers with a refusal text,
    // where an empty string means the lines were written.
    writeEntryLines([&](const QString &n) {
        refusal = production::bmth::returnWholeIssue(n, issue, true, true);
    });
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    // The return's department is set from the issue row by its displayed name; when no combo item
    // has that name the combo stays as it was.
    const int i = comDept()->findText(dept);
    if (i >= 0)
        comDept()->setCurrentIndex(i);
    // Reload the entry grid for the document's number, then setButtons locks the department now
    // that lines exist, the totals are redone, and the entry page is shown.
    openGridViewData(number());
    setButtons();
    updateTotals();
    cxPage()->setCurrentIndex(0);
}

void TF_Bmth::exportIssues()
{
    // With an empty list there is nothing to export, so no export dialog opens.
    if (m_issues->rows().rowCount() == 0)
        return;
    gridexport::exportGrid(parts4->issueGrid4, this);
}
