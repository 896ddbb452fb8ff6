/*
 * Runs the goods catalogue window: a class tree beside a grid bound to the data module's shared
 * Q_Goods query. Searches and class filters narrow the grid's rows in memory. The disabled-goods
 * switch, header sorting and the reopen after an add, import or delete run SQL on the query again.
 * F_Spxxgl points at the live window from construction until destruction, so the dialogs it opens
 * through modules::window can read its current row. The modification dialog also gets the goods
 * number in seleMode and callForm, and both are cleared when it returns. done() closes the goods
 * and print queries on every close.
 */
#include "masterdata/spxxgl.h"
#include "ui_spxxgl.h"

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "core/text/textutil.h"
#include "masterdata/classtree.h"
#include "masterdata/goodscatalogue.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "shell/modules.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>

namespace {
// The data module's named queries: the catalogue list the grid shows, and the list the price tags
// print from.
const QString goodsQueryName = QStringLiteral("Q_Goods");
const QString printQueryName = QStringLiteral("Q_GoodsPrin");

// One shown grid column: its query field, its header caption in UTF-8, and its width.
struct Col {
    const char *field;
    const char *caption;
    int width;
};
// The shown columns in grid order. FormActivate later hides or shows again color_name, hj_name,
// g_sccs and g_jj according to the settings and the cost-price permission.
const Col shownColumns[] = {
    {"g_sn", "商品编号", 90},      {"g_name", "商品名称", 160},  {"hj_name", "所在货架", 80},
    {"gc_name", "商品类别", 90},   {"dw_name", "单位", 50},      {"gg_name", "产品规格", 90},
    {"g_zdkc", "最低库存", 70},    {"g_kc", "当前库存", 80},     {"g_iszp", "赠品", 50},
    {"g_jy", "禁用", 50},          {"g_jj", "预设进价", 80},     {"g_sj", "预设售价", 80},
    {"g_sptm", "商品条码", 110},   {"g_sj1", "一级价格", 80},    {"g_sj2", "二级价格", 80},
    {"g_sj3", "三级价格", 80},     {"g_sj4", "四级价格", 80},    {"g_sj5", "五级价格", 80},
    {"color_name", "颜色", 60},    {"g_sccs", "产品产地", 90},   {"g_bz", "备注", 120},
};
// These fields are added as columns but never shown. The class filters match on gc_sn, and the row
// reads use id.
const char *const hiddenColumns[] = {"g_jm", "g_tjsp", "id", "gc_cid", "gc_sn"};

// Wraps the text in single quotes and doubles each quote inside it, as in an SQL string literal:
// a'b becomes 'a''b'.
QString quoted(const QString &text) { return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }
} // namespace

// Set by the constructor. The destructor clears it only while it still points at that window.
TF_Spxxgl *F_Spxxgl = nullptr;

TF_Spxxgl::TF_Spxxgl(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Spxxgl)
{
    // Published before anything else, so any dialog opened from this window finds it.
    F_Spxxgl = this;
    ui->setupUi(this);
    // Only the grid pane takes extra width on a resize; the split starts at 230 and 870.
    ui->splitter->setStretchFactor(0, 0);
    ui->splitter->setStretchFactor(1, 1);
    ui->splitter->setSizes({230, 870});
    ui->DBTreeView->setEditable(true);
    // The grid is bound and its columns are built once here; FormActivate only reapplies
    // visibility and formats.
    setUpGrid();

    connect(ui->DBTreeView, &ClassTree::classClicked, this, &TF_Spxxgl::DBTreeViewClick);
    // A renamed class changes the class names the rows show, so the list reloads with
    // listSql(false), the SQL an unchecked chkDisp also uses.
    connect(ui->DBTreeView, &ClassTree::classRenamed, this, [this] { openList(goodscatalogue::listSql(false)); });
    // Each edit of the class name searches the tree at once; the search button runs the same
    // search with true as its second argument.
    connect(ui->tname, &QLineEdit::textEdited, this, [this](const QString &t) { ui->DBTreeView->searchClass(t, false); });
    connect(ui->btnSearch, &QToolButton::clicked, this, &TF_Spxxgl::btnSearchClick);
    // Each change of the key filters at once unless cs_hcj is on; in that case only Return (next
    // line) filters.
    connect(ui->tkey, &QLineEdit::textChanged, this, &TF_Spxxgl::tkeyChange);
    connect(ui->tkey, &QLineEdit::returnPressed, this, &TF_Spxxgl::hcjSx);
    connect(ui->btnSearch2, &QToolButton::clicked, this, &TF_Spxxgl::tkeyChange);
    connect(ui->chkDisp, &QCheckBox::toggled, this, &TF_Spxxgl::chkDispClick);
    connect(ui->btnAdd2, &QPushButton::clicked, this, &TF_Spxxgl::btnAdd2Click);
    connect(ui->btnModi2, &QPushButton::clicked, this, &TF_Spxxgl::btnModi2Click);
    connect(ui->btnDele2, &QPushButton::clicked, this, &TF_Spxxgl::btnDele2Click);
    connect(ui->btnExport2, &QPushButton::clicked, this, &TF_Spxxgl::btnExport2Click);
    connect(ui->btnImport2, &QPushButton::clicked, this, &TF_Spxxgl::btnImport2Click);
    connect(ui->btn_Prin, &QPushButton::clicked, this, &TF_Spxxgl::btn_PrinClick);
    connect(ui->btn_Txm, &QPushButton::clicked, this, &TF_Spxxgl::btn_TxmClick);
    // Exit goes through done(), which closes the queries.
    connect(ui->btnExit2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->cxGrid, &DataGrid::rowDoubleClicked, this, &TF_Spxxgl::btnModi2Click);

    // The menu is built once; gridMenu() refreshes the disable check before each popup.
    m_gridMenu = new QMenu(this);
    m_gridMenu->addAction(QStringLiteral("修改(&R)"), this, &TF_Spxxgl::btnModi2Click);
    m_gridMenu->addAction(QStringLiteral("删除(&S)"), this, &TF_Spxxgl::btnDele2Click);
    m_gridMenu->addSeparator();
    // Qt toggles a checkable action before it emits triggered, so toggleDisabled reads the new
    // state from isChecked().
    m_actDisable = m_gridMenu->addAction(QStringLiteral("禁用(&T)"), this, &TF_Spxxgl::toggleDisabled);
    m_actDisable->setCheckable(true);
    m_gridMenu->addAction(QStringLiteral("修改简码(&U)"), this, &TF_Spxxgl::openShortCode);
    m_gridMenu->addAction(QStringLiteral("显示该类别商品(&V)"), this, &TF_Spxxgl::showClassGoods);
    m_gridMenu->addSeparator();
    m_gridMenu->addAction(QStringLiteral("批量定义批发价(&W)"), this, &TF_Spxxgl::openBatchPrice);
    m_gridMenu->addAction(QStringLiteral("打印被选择商品的标价签(&X)"), this, [this] { printPriceTags(false); });
    m_gridMenu->addAction(QStringLiteral("打印所有商品的标价签(&Y)"), this, [this] { printPriceTags(true); });
    m_gridMenu->addAction(QStringLiteral("打印商品信息(&Z)"), this, &TF_Spxxgl::btn_PrinClick);
    // Right-button releases on the grid's viewport are caught in eventFilter to pop up this menu.
    ui->cxGrid->view()->viewport()->installEventFilter(this);
}

TF_Spxxgl::~TF_Spxxgl()
{
    if (F_Spxxgl == this)
        F_Spxxgl = nullptr;
    delete ui;
}

ClassTree *TF_Spxxgl::classTree() const { return ui->DBTreeView; }
DataGrid *TF_Spxxgl::grid() const { return ui->cxGrid; }
QLineEdit *TF_Spxxgl::tkey() const { return ui->tkey; }
QLineEdit *TF_Spxxgl::tname() const { return ui->tname; }
QCheckBox *TF_Spxxgl::chkDisp() const { return ui->chkDisp; }
QLabel *TF_Spxxgl::label1() const { return ui->Label1; }
// Looked up by name on each call: the same ListQuery that any window reaches as "Q_Goods".
ListQuery *TF_Spxxgl::goodsQuery() { return TF_DataModule::instance()->query(goodsQueryName); }

void TF_Spxxgl::setUpGrid()
{
    DataGrid *g = ui->cxGrid;
    g->setDataSet(goodsQuery());
    for (const Col &c : shownColumns)
        g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width);
    for (const char *f : hiddenColumns)
        g->addColumn(QString::fromLatin1(f), QString::fromLatin1(f)).setVisible(false);
    // The stock column's footer sums g_kc over the rows.
    g->column(QStringLiteral("g_kc"))->summary().setKind(GridSummary::Kind::Sum);
    g->setCountCaption(QStringLiteral("商品合计:"));
    g->setCountPlace(DataGrid::CountPlace::NextColumn);
    g->setHeaderFiltersEnabled(false);
    g->applyColumns();
    // The database sorts: the grid's own sort is off, a header click re-queries.
    g->setSortingEnabled(false);
    QHeaderView *h = g->view()->horizontalHeader();
    h->setSectionsClickable(true);
    h->setSortIndicator(-1, Qt::AscendingOrder);
    h->setSortIndicatorShown(true);
    connect(h, &QHeaderView::sortIndicatorChanged, this, &TF_Spxxgl::sortByDatabase);
}

void TF_Spxxgl::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Each show resets the search, filter and sort and reloads the list.
    FormActivate();
}

void TF_Spxxgl::FormActivate()
{
    m_searchKey.clear();
    {
        // Blocked, so clearing the key does not run tkeyChange and filter again.
        const QSignalBlocker block(ui->tkey);
        ui->tkey->clear();
    }
    // The label tells the operator whether Return is needed, following the same cs_hcj test as
    // tkeyChange.
    ui->Label1->setText(textutil::strToBool(SysPara.cs_hcj) ? QStringLiteral("输入商品相关信息,回车查询(F6)：")
                                                            : QStringLiteral("输入商品相关信息查询商品(F6)："));
    ui->cxGrid->clearFilter();
    ui->DBTreeView->reload();
    {
        // Blocked, so resetting the indicator does not fire sortByDatabase; the load below uses
        // activationListSql instead.
        const QSignalBlocker block(ui->cxGrid->view()->horizontalHeader());
        ui->cxGrid->view()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    }
    openList(goodscatalogue::activationListSql());

    DataGrid *g = ui->cxGrid;
    // isOff on a setting hides its column.
    g->column(QStringLiteral("color_name"))->setVisible(!textutil::isOff(SysPara.cs_ys));
    g->column(QStringLiteral("hj_name"))->setVisible(!textutil::isOff(SysPara.cs_huojia));
    g->column(QStringLiteral("g_sccs"))->setVisible(!textutil::isOff(SysPara.cs_chandi));
    formats::setMoneyColumnFormat(*g->column(QStringLiteral("g_jj")), amountDecimals);
    formats::setMoneyColumnFormat(*g->column(QStringLiteral("g_sj")), amountDecimals);
    formats::setQtyColumnFormat(*g->column(QStringLiteral("g_kc")), qtyDecimals);
    formats::setQtySummaryFormat(g->column(QStringLiteral("g_kc"))->summary(), qtyDecimals);
    // The preset purchase price is shown only to operators who may see cost prices.
    g->column(QStringLiteral("g_jj"))->setVisible(showCostPrice);
    // Visibility and formats take effect only after applyColumns, as in setUpGrid.
    g->applyColumns();
    // A load that leaves no current row puts the cursor on the first row.
    if (g->rowCount() > 0 && g->currentRow() < 0)
        g->setCurrentRow(0);
}

void TF_Spxxgl::openList(const QString &sql)
{
    // The grid follows the query, so its row count is read after the open.
    db::openQuery(goodsQuery(), sql);
    if (ui->cxGrid->rowCount() > 0 && ui->cxGrid->currentRow() < 0)
        ui->cxGrid->setCurrentRow(0);
}

// Re-runs the query's current SQL, so a sort or the disabled-goods choice already applied stays.
void TF_Spxxgl::reopenGoods() { openList(goodsQuery()->sql()); }

void TF_Spxxgl::sortByDatabase(int column, Qt::SortOrder order)
{
    // Stops a second sort from starting while one query runs; the window stays disabled until
    // openList returns.
    if (m_sorting)
        return;
    m_sorting = true;
    setEnabled(false);
    // A column outside the grid, such as -1, gives an empty field, which is passed to sortedSql as
    // it is.
    const QString field = column >= 0 && column < ui->cxGrid->columnCount() ? ui->cxGrid->columnAt(column).field() : QString();
    // Built on the query's current SQL, so the order is added to the list as it was loaded.
    openList(goodscatalogue::sortedSql(goodsQuery()->sql(), field, order == Qt::DescendingOrder));
    setEnabled(true);
    m_sorting = false;
}

// A row must also be current, because the actions read the current row.
bool TF_Spxxgl::hasRows() const { return ui->cxGrid->rowCount() > 0 && ui->cxGrid->currentRow() >= 0; }

void TF_Spxxgl::setGridFilter(const RowFilter &f)
{
    ui->cxGrid->setFilter(f);
    // A filter that hid the current row leaves the cursor on the first row shown.
    if (ui->cxGrid->rowCount() > 0 && ui->cxGrid->currentRow() < 0)
        ui->cxGrid->setCurrentRow(0);
}

QString TF_Spxxgl::currentText(const QString &field) const
{
    const int r = ui->cxGrid->currentRow();
    // currentRow() indexes the query's rows directly. Without a current row the result is "", and
    // currentId() then gives 0.
    return r < 0 ? QString() : goodsQuery()->rows().text(r, field);
}

qint64 TF_Spxxgl::currentId() const { return currentText(QStringLiteral("id")).toLongLong(); }

bool TF_Spxxgl::locateGoods(const QString &goodsSn)
{
    DataGrid *g = ui->cxGrid;
    // Walks the shown rows and maps each to its query row to compare g_sn; the first match becomes
    // current. If the goods is filtered out, the result is false and the cursor stays where it
    // was.
    for (int r = 0; r < g->rowCount(); ++r)
        if (goodsQuery()->rows().text(g->sourceRow(r), QStringLiteral("g_sn")) == goodsSn) {
            g->setCurrentRow(r);
            return true;
        }
    return false;
}

// --- search and filters ---

void TF_Spxxgl::tkeyChange()
{
    // A true cs_hcj means filtering waits for Return in hcjSx.
    if (!textutil::strToBool(SysPara.cs_hcj))
        hcjSx();
}

void TF_Spxxgl::hcjSx()
{
    // Kept in m_searchKey for callers of searchKey(), as goodscatalogue normalised it.
    m_searchKey = goodscatalogue::searchKey(ui->tkey->text());
    RowFilter f;
    // A row passes when any of the search columns contains the key.
    f.addAnyContains(goodscatalogue::searchColumns(), m_searchKey);
    setGridFilter(f);
}

void TF_Spxxgl::filterGoods(const QString &classSn)
{
    m_searchKey.clear();
    RowFilter f;
    // A prefix match: class sn 01 lets through gc_sn 01 and 0103. An empty sn adds no condition,
    // so every row shows.
    if (!classSn.isEmpty())
        f.addLike(QStringLiteral("gc_sn"), classSn + QLatin1Char('%'));
    setGridFilter(f);
}

void TF_Spxxgl::DBTreeViewClick(const goodsclasses::ClassRow &cls)
{
    {
        // Clears the search key without filtering again, so only the class filter applies.
        const QSignalBlocker block(ui->tkey);
        ui->tkey->clear();
    }
    filterGoods(cls.sn);
}

void TF_Spxxgl::showClassGoods()
{
    if (!hasRows())
        return;
    m_searchKey.clear();
    RowFilter f;
    // The pattern has % on both sides, so any gc_sn containing the current row's class sn passes:
    // 02 matches 0102 as well as 02.
    f.addLike(QStringLiteral("gc_sn"), QLatin1Char('%') + currentText(QStringLiteral("gc_sn")) + QLatin1Char('%'));
    setGridFilter(f);
}

// Reloads by SQL, with or without the disabled goods according to the box.
void TF_Spxxgl::chkDispClick() { openList(goodscatalogue::listSql(ui->chkDisp->isChecked())); }

void TF_Spxxgl::btnSearchClick() { ui->DBTreeView->searchClass(ui->tname->text(), true); }

// --- the grid's menu ---

QMenu *TF_Spxxgl::gridMenu()
{
    // With no rows the check keeps whatever state it had last.
    if (ui->cxGrid->rowCount() > 0)
        m_actDisable->setChecked(textutil::strToBool(currentText(QStringLiteral("g_jy"))));
    return m_gridMenu;
}

bool TF_Spxxgl::eventFilter(QObject *watched, QEvent *e)
{
    // Only right-button releases on the viewport pop the menu; the event is consumed there, so the
    // view does not see it.
    if (watched == ui->cxGrid->view()->viewport() && e->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() == Qt::RightButton) {
            gridMenu()->popup(me->globalPosition().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TF_Spxxgl::toggleDisabled()
{
    if (!hasRows())
        return;
    // The new checked state is what gets written. A refusal is shown, and the list reloads either
    // way.
    if (const QString refusal = goodscatalogue::setGoodsDisabled(currentId(), currentText(QStringLiteral("g_sn")),
                                                                 m_actDisable->isChecked());
        !refusal.isEmpty())
        msg::showInfo(refusal, this);
    // If the box is already on, the list reloads directly. Otherwise checking it fires toggled and
    // chkDispClick, so the goods just disabled stays in view.
    if (ui->chkDisp->isChecked())
        chkDispClick();
    else
        ui->chkDisp->setChecked(true);   // reloads with the disabled goods
}

// --- buttons ---

void TF_Spxxgl::openModule(const QString &className)
{
    // Nothing opens when modules::window returns no dialog.
    if (QDialog *w = modules::window(className, this))
        w->exec();
}

void TF_Spxxgl::btnAdd2Click()
{
    openModule(QStringLiteral("TF_Spxxgl_Add"));
    // Reopened whatever the add dialog did.
    reopenGoods();
}

void TF_Spxxgl::btnModi2Click()
{
    if (!hasRows())
        return;
    // The window works on the goods handed over in seleMode and leaves there the number
    // as saved.
    seleMode = currentText(QStringLiteral("g_sn"));
    // Tells the modification window which window opened it.
    callForm = QStringLiteral("spxxgl_modi");
    openModule(QStringLiteral("TF_Spxxgl_Modi"));
    // Puts the cursor back on the goods under the number left in seleMode; the result is false if
    // the goods is no longer shown.
    locateGoods(seleMode);
    seleMode.clear();
    callForm.clear();
}

void TF_Spxxgl::btnDele2Click()
{
    if (!hasRows())
        return;
    const QString goodsSn = currentText(QStringLiteral("g_sn"));
    // Checked before the question. deleteGoods can still refuse afterwards, and that late refusal
    // is shown.
    const QString refusal = goodscatalogue::goodsDeleteRefusal(goodsSn);
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    if (!msg::askYesNo(QStringLiteral("您确定要删除该商品信息吗！"), this))
        return;
    const QString late = goodscatalogue::deleteGoods(goodsSn);
    if (!late.isEmpty())
        msg::showInfo(late, this);
    // Reopened even when the delete was refused.
    reopenGoods();
}

void TF_Spxxgl::btnExport2Click()
{
    if (hasRows())
        gridexport::exportGrid(ui->cxGrid, this);
}

void TF_Spxxgl::btnImport2Click()
{
    openModule(QStringLiteral("TF_Spxxgl_Import"));
    reopenGoods();
}

void TF_Spxxgl::btn_PrinClick()
{
    if (!hasRows())
        return;
    report::Report r;
    // A report that fails to load ends the print without a message.
    if (r.load(apppaths::reportDir() + QStringLiteral("spxx.fr3")) != report::Report::Loaded)
        return;
    // Columns the grid hides are left out of the printout.
    r.leaveOutFields(ui->cxGrid->hiddenFields());
    // The rows the grid shows, in its order: its current filter applied to the list.
    QVector<int> rows;
    for (int i = 0; i < ui->cxGrid->rowCount(); ++i)
        rows << ui->cxGrid->sourceRow(i);
    r.setDataSetRows(QStringLiteral("frxDB_Goods"), goodsQuery(), rows);
    // The class name goes to the report quoted as a string literal.
    r.setVariable(QStringLiteral("goodsclass"), quoted(ui->DBTreeView->currentClass().name));
    r.showPreview(this);
}

void TF_Spxxgl::printPriceTags(bool allGoods)
{
    if (!hasRows())
        return;
    // Printing all goods builds the tag SQL from the typed key, the current class and the
    // disabled-goods switch. Printing the selection uses only the current row's id. Both are given
    // SysPara.c_jc.
    const goodscatalogue::PriceTagRows q =
        allGoods ? goodscatalogue::allPriceTagSql(SysPara.c_jc, ui->tkey->text(), ui->DBTreeView->currentClass().sn,
                                                  ui->chkDisp->isChecked())
                 : goodscatalogue::selectedPriceTagSql(currentId(), SysPara.c_jc);
    ListQuery *prin = TF_DataModule::instance()->query(printQueryName);
    // done() closes this query again.
    db::openQuery(prin, q.sql, q.params);
    report::Report r;
    if (r.load(apppaths::reportDir() + QStringLiteral("goodsprice.fr3")) == report::Report::Loaded) {
        r.setDataSet(QStringLiteral("frxDBDataset1"), prin);
        r.showPreview(this);
    }
}

void TF_Spxxgl::btn_TxmClick() { openModule(QStringLiteral("TF_Tmdy")); }

void TF_Spxxgl::openShortCode()
{
    if (hasRows()) {
        openModule(QStringLiteral("TF_Spxxgl_JmModi"));
    }
}

void TF_Spxxgl::openBatchPrice()
{
    if (hasRows())
        openModule(QStringLiteral("TF_Spxxgl_Pfj"));
}

void TF_Spxxgl::keyPressEvent(QKeyEvent *e)
{
    // F6 is the key the search label names.
    if (e->key() == Qt::Key_F6) {
        ui->tkey->setFocus();
        return;
    }
    // Esc rejects, going through done().
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_Spxxgl::done(int r)
{
    // Both queries close whatever the result code.
    goodsQuery()->close();
    TF_DataModule::instance()->query(printQueryName)->close();
    QDialog::done(r);
}
