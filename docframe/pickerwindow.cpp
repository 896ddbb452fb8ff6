/*
 * A modal goods picker with two goods lists, all goods and the goods of the class chosen in the
 * tree, beside the operator's basket (Q_Tempspxf over jxc_tempspxf). A PickerWindowKind sets the
 * captions, columns, rights, questions and the goodspicker kind that does the database work. Each
 * show runs FormActivate, which clears the search, takes the target party, reloads tree and lists,
 * and empties and reopens the basket. Picks go into the basket either through goodspicker or
 * through the line dialog. The line dialog and goods entry read and return the goods and mode
 * through the globals curGoodsSn, seleMode, retValue and newGoodsSn, which every path clears
 * afterwards. OK, or Yes on closing, copies the basket into the target.
 */
#include "docframe/pickerwindow.h"
#include "ui_pickerwindow.h"

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/combos.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "core/text/textutil.h"
#include "docframe/docpending.h"
#include "docframe/docwindow.h"
#include "masterdata/classtree.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "shell/modules.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QTreeWidgetItemIterator>

namespace {

// Set on show and cleared on hide only while it still points at this picker; the QPointer also
// turns null when the dialog is destroyed.
QPointer<GoodsPickerWindow> g_shown;


// A context menu on a grid's rows.
void setGridMenu(DataGrid *g, QMenu *menu)
{
    // The menu opens where the user clicked, mapped from the viewport to the screen. Using the
    // menu as the connection's context ends the connection when the menu is destroyed.
    g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(g->view(), &QWidget::customContextMenuRequested, menu,
                     [g, menu](const QPoint &pos) { menu->exec(g->view()->viewport()->mapToGlobal(pos)); });
}

} // namespace

GoodsPickerWindow::GoodsPickerWindow(const PickerWindowKind &kind, QWidget *parent)
    : QDialog(parent), m_kind(kind), ui(new Ui::GoodsPickerWindow),
      m_allList(TF_DataModule::instance()->query(kind.allListQuery)),
      m_classList(TF_DataModule::instance()->query(kind.classListQuery)),
      m_basket(TF_DataModule::instance()->query(QStringLiteral("Q_Tempspxf")))
{
    ui->setupUi(this);
    setWindowTitle(kind.caption);
    ui->chkGhs->setText(kind.partyFilterCaption);
    // The party filter box is hidden for counts and when the kind gives it no caption.
    ui->chkGhs->setVisible(!kind.counts && !kind.partyFilterCaption.isEmpty());
    ui->btnSele->setToolTip(kind.selectHint);
    // Without a new-goods mode, step 3 and its button are hidden, and newGoods does nothing.
    if (kind.newGoodsMode.isEmpty()) {
        for (QWidget *w : {static_cast<QWidget *>(ui->lStep3), static_cast<QWidget *>(ui->lStep3Text),
                           static_cast<QWidget *>(ui->btnAdd)})
            w->hide();
    }
    // One goods at a time: no hint on selecting several.
    if (kind.singleSelect) {
        ui->lStep2->hide();
        ui->lStep2Text->hide();
    }
    ui->classSplitter->setStretchFactor(1, 1);
    ui->classSplitter->setSizes({160, 400});
    ui->DBTreeView->setMinimumWidth(120);

    ui->gridGoods1->setDataSet(m_allList);
    ui->gridGoods2->setDataSet(m_classList);
    setUpGoodsGrid(ui->gridGoods1);
    setUpGoodsGrid(ui->gridGoods2);
    ui->gridGoods1->setCountCaption(kind.allListFooter);
    ui->gridGoods2->setCountCaption(kind.classListFooter);

    DataGrid *b = ui->gridBasket;
    b->setDataSet(m_basket);
    b->setHeaderFiltersEnabled(false);
    b->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    // Two more columns in the same width: each a little narrower.
    const int narrow = kind.discountColumns ? 10 : 0;
    if (kind.counts) {
        // A count basket counts the goods numbers and sums price and counted quantity.
        b->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 70).summary().setKind(GridSummary::Kind::Count);
        b->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 100);
        b->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 36);
        b->addColumn(QStringLiteral("ts_dj"), kind.basketPriceCaption, 60).summary().setKind(GridSummary::Kind::Sum);
        b->addColumn(QStringLiteral("ts_sl"), QStringLiteral("盘点数量"), 60).summary().setKind(GridSummary::Kind::Sum);
        for (const char *h : {"id", "a_name"})
            b->addColumn(QString::fromLatin1(h), QString::fromLatin1(h)).setVisible(false);
    } else {
    b->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 100 - 2 * narrow);
    b->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 36);
    b->addColumn(QStringLiteral("ts_dj"), kind.basketPriceCaption, 60 - narrow);
    if (kind.discountColumns) {
        b->addColumn(QStringLiteral("ts_dzl"), QStringLiteral("打折率"), 50).setDisplayFormat(QStringLiteral("0.0000;0.00000"));
        b->addColumn(QStringLiteral("g_sj"), QStringLiteral("折后价"), 50);
    }
    b->addColumn(QStringLiteral("ts_sl"), QStringLiteral("数量"), 55 - narrow).summary().setKind(GridSummary::Kind::Sum);
    b->addColumn(QStringLiteral("ts_zje"), QStringLiteral("总金额"), 70 - narrow).summary().setKind(GridSummary::Kind::Sum);
    b->addColumn(QStringLiteral("t_ph"), QStringLiteral("备注"), 60);
    // These columns stay in the grid but hidden; openBasket reads "id" through the grid to keep
    // the current row.
    for (const char *h : {"id", "g_sn", "a_name", "ts_note", "ghs_sn", "t_zp"})
        b->addColumn(QString::fromLatin1(h), QString::fromLatin1(h)).setVisible(false);
    if (!kind.discountColumns)
        b->addColumn(QStringLiteral("ts_dzl"), QStringLiteral("ts_dzl")).setVisible(false);
    }
    // A long goods name (listed whole on the left) is cut in the basket rather than
    // pushing its amount out of sight.
    b->setCutColumn(QStringLiteral("g_name"));
    b->applyColumns();

    auto *goodsMenu = new QMenu(this);
    goodsMenu->addAction(kind.listMenuSelect, this, &GoodsPickerWindow::btnSeleClick);
    if (!kind.listMenuNewGoods.isEmpty())
        goodsMenu->addAction(kind.listMenuNewGoods, this, &GoodsPickerWindow::newGoods);
    setGridMenu(ui->gridGoods1, goodsMenu);
    setGridMenu(ui->gridGoods2, goodsMenu);
    // The basket menu is added only when the kind asks for it; F9, Del and the buttons work either
    // way.
    if (kind.basketMenu) {
        auto *basketMenu = new QMenu(this);
        basketMenu->addAction(QStringLiteral("修改(&X)"), this, &GoodsPickerWindow::btnModiClick);
        basketMenu->addAction(QStringLiteral("删除(&Y)"), this, &GoodsPickerWindow::btnDelClick);
        basketMenu->addAction(QStringLiteral("删除全部(&Z)"), this, &GoodsPickerWindow::btnRDelAllClick);
        setGridMenu(b, basketMenu);
    }

    connect(ui->cxPage, &QTabWidget::currentChanged, this, &GoodsPickerWindow::cxPageChange);
    connect(ui->DBTreeView, &ClassTree::classClicked, this, &GoodsPickerWindow::cxPageChange);
    connect(ui->chkGhs, &QCheckBox::clicked, this, &GoodsPickerWindow::cxPageChange);
    // Each change goes to tkeyChange, which searches only when searching as typed; Enter always
    // searches.
    connect(ui->tkey, &QLineEdit::textChanged, this, &GoodsPickerWindow::tkeyChange);
    connect(ui->tkey, &QLineEdit::returnPressed, this, &GoodsPickerWindow::hcjSx);
    // The event filters on the search box, the basket view and the goods views (set in
    // setUpGoodsGrid) feed eventFilter.
    ui->tkey->installEventFilter(this);
    connect(ui->btnSele, &QPushButton::clicked, this, &GoodsPickerWindow::btnSeleClick);
    connect(ui->btnAdd, &QPushButton::clicked, this, &GoodsPickerWindow::btnAddClick);
    connect(ui->btnOK, &QPushButton::clicked, this, &GoodsPickerWindow::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &GoodsPickerWindow::btnCancelClick);
    connect(ui->btnModi, &QPushButton::clicked, this, &GoodsPickerWindow::btnModiClick);
    connect(ui->btnDel, &QPushButton::clicked, this, &GoodsPickerWindow::btnDelClick);
    connect(b, &DataGrid::rowDoubleClicked, this, &GoodsPickerWindow::btnModiClick);
    b->view()->installEventFilter(this);
}

GoodsPickerWindow::~GoodsPickerWindow() { delete ui; }

// The picker now on screen, or null when none is shown.
GoodsPickerWindow *GoodsPickerWindow::shown() { return g_shown; }

void GoodsPickerWindow::setUpGoodsGrid(DataGrid *g)
{
    g->setHeaderFiltersEnabled(false);
    if (m_kind.goodsColumns) {
        // With a price listed as well the list is wider than its half of a 1024-pixel
        // window: the name gives way (cut, and widening into room left free) so that the
        // stock stays in sight.
        const bool price = !m_kind.listPriceField.isEmpty();
        g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 85);
        // With a price column the name gets 85 pixels instead of 150.
        g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), price ? 85 : 150);
        g->setCutColumn(QStringLiteral("g_name"));
        g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 45);
        g->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 75);
        g->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 50);
        if (!m_kind.listPriceField.isEmpty())
            g->addColumn(m_kind.listPriceField, m_kind.listPriceCaption, 70);
        g->addColumn(QStringLiteral("kc_sl"), QStringLiteral("库存数"), 65);
        // Hidden columns keep these fields in the lists for the search and for the pick code.
        for (const char *h : {"id", "g_jm", "g_sptm", "gc_sn", "g_sccs", "g_bz", "g_pjjj", "g_kc"})
            g->addColumn(QString::fromLatin1(h), QString::fromLatin1(h)).setVisible(false);
    }
    g->setCountPlace(DataGrid::CountPlace::NextColumn);
    g->applyColumns();
    if (m_kind.singleSelect)
        g->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    g->view()->installEventFilter(this);
    // With cs_tmzdsc on, a double-click adds the row through AutoSelect, without the line dialog;
    // otherwise it picks like F8.
    connect(g, &DataGrid::rowDoubleClicked, this, [this] {
        if (textutil::strToBool(SysPara.cs_tmzdsc))
            AutoSelect();
        else
            btnSeleClick();
    });
    if (m_kind.ownSort)
        return;

    // The lists are sorted by the database: the view's own sort is off, and a click on a
    // header re-queries in that order. Without sorting a click on a header would select
    // the whole column (every row, as rows are selected whole): that goes too.
    QTableView *v = g->view();
    g->setSortingEnabled(false);
    QHeaderView *h = v->horizontalHeader();
    // Disconnecting the header's press and enter from the view stops a header click from selecting
    // the column. Clickable sections still move the sort indicator, whose change re-queries
    // through sortList.
    QObject::disconnect(h, SIGNAL(sectionPressed(int)), v, nullptr);
    QObject::disconnect(h, SIGNAL(sectionEntered(int)), v, nullptr);
    h->setSectionsClickable(true);
    // No indicator at first: the list stands in the kind's own order.
    h->setSortIndicator(-1, Qt::AscendingOrder);
    connect(h, &QHeaderView::sortIndicatorChanged, this,
            [this, g](int section, Qt::SortOrder order) { sortList(g, section, order); });
}

DataGrid *GoodsPickerWindow::activeGrid() const
{
    // Tab 1 is the class list; any other tab is the all-goods list.
    return ui->cxPage->currentIndex() == 1 ? ui->gridGoods2 : ui->gridGoods1;
}

qint64 GoodsPickerWindow::currentBasketId() const
{
    const QString id = currentBasketText(QStringLiteral("id"));
    // -1 means no current basket row or an empty id.
    return id.isEmpty() ? -1 : id.toLongLong();
}

QString GoodsPickerWindow::currentBasketText(const QString &field) const
{
    const int r = ui->gridBasket->currentRow();
    return r < 0 ? QString() : m_basket->rows().text(r, field);
}

QLabel *GoodsPickerWindow::Label5() const { return ui->Label5; }
QLineEdit *GoodsPickerWindow::tkey() const { return ui->tkey; }
QCheckBox *GoodsPickerWindow::chkGhs() const { return ui->chkGhs; }
QTabWidget *GoodsPickerWindow::cxPage() const { return ui->cxPage; }
ClassTree *GoodsPickerWindow::DBTreeView() const { return ui->DBTreeView; }
DataGrid *GoodsPickerWindow::gridGoods1() const { return ui->gridGoods1; }
DataGrid *GoodsPickerWindow::gridGoods2() const { return ui->gridGoods2; }
DataGrid *GoodsPickerWindow::gridBasket() const { return ui->gridBasket; }
QPushButton *GoodsPickerWindow::btnAdd() const { return ui->btnAdd; }
QPushButton *GoodsPickerWindow::btnSele() const { return ui->btnSele; }
QPushButton *GoodsPickerWindow::btnOK() const { return ui->btnOK; }
QPushButton *GoodsPickerWindow::btnCancel() const { return ui->btnCancel; }
QPushButton *GoodsPickerWindow::btnModi() const { return ui->btnModi; }
QPushButton *GoodsPickerWindow::btnDel() const { return ui->btnDel; }

void GoodsPickerWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    g_shown = this;
    // Every show starts afresh through FormActivate, emptying the basket.
    FormActivate();
}

void GoodsPickerWindow::hideEvent(QHideEvent *e)
{
    if (g_shown == this)
        g_shown = nullptr;
    QDialog::hideEvent(e);
}

void GoodsPickerWindow::FormActivate()
{
    {
        // Clearing with signals blocked runs no search on the empty text.
        const QSignalBlocker block(ui->tkey);
        ui->tkey->clear();
    }
    ui->tkey->setFocus();
    ui->gridGoods1->clearFilter();
    ui->gridGoods2->clearFilter();
    if (!m_kind.searchCaption.isEmpty())
        ui->Label5->setText(m_kind.searchCaption);
    else
        ui->Label5->setText(textutil::strToBool(SysPara.cs_hcj) ? QStringLiteral("输入商品编号或名称,回车查询：")
                                                                 : QStringLiteral("输入商品编号或名称查询商品："));
    // The party is taken once per show and used by every list and add until the next show.
    m_partySn = targetParty();
    // setChecked does not emit clicked, so this does not reload; cxPageChange below loads once.
    ui->chkGhs->setChecked(false);
    ui->DBTreeView->reload();
    selectFirstLeafClass();
    {
        // The tab is set silently and the list loaded explicitly, so it loads once whether or not
        // the tab was already 0.
        const QSignalBlocker block(ui->cxPage);
        ui->cxPage->setCurrentIndex(0);
    }
    cxPageChange();
    clearTempSpxf();
    openBasket();
    applyFormats();
}

void GoodsPickerWindow::selectFirstLeafClass()
{
    ClassTree *t = ui->DBTreeView;
    // The root "所有类别" holds no goods of its own: the tree starts below it.
    QTreeWidgetItem *root = t->topLevelItemCount() == 1 ? t->topLevelItem(0) : nullptr;
    if (root)
        t->setRootIndex(t->model()->index(0, 0));
    // The first item without children in tree order becomes current, never the root itself. With
    // no such item the current class is left as it was.
    for (QTreeWidgetItemIterator it(t); *it; ++it)
        if (*it != root && (*it)->childCount() == 0) {
            t->setCurrentItem(*it);
            return;
        }
}

void GoodsPickerWindow::applyListFormats(DataGrid *g, bool prices)
{
    // The colour column is hidden when cs_ys is off.
    g->column(QStringLiteral("color_name"))->setVisible(!textutil::isOff(SysPara.cs_ys));
    if (GridColumn *price = m_kind.listPriceField.isEmpty() ? nullptr : g->column(m_kind.listPriceField)) {
        formats::setMoneyColumnFormat(*price, amountDecimals);
        price->setVisible(prices);
    }
    formats::setQtyColumnFormat(*g->column(QStringLiteral("kc_sl")), qtyDecimals);
}

void GoodsPickerWindow::applyFormats()
{
    // Prices are shown unless the kind ties them to the cost or sale right and the operator lacks
    // it.
    bool prices = true;
    if (m_kind.priceRight == docframe::PriceRight::Cost)
        prices = showCostPrice;
    else if (m_kind.priceRight == docframe::PriceRight::Sale)
        prices = showSalePrice;
    for (DataGrid *g : {ui->gridGoods1, ui->gridGoods2}) {
        applyListFormats(g, prices);
        g->applyColumns();
    }
    DataGrid *b = ui->gridBasket;
    if (m_kind.counts) {
        // In a count basket, price and counted quantity both get quantity decimals.
        for (const char *f : {"ts_dj", "ts_sl"}) {
            GridColumn *c = b->column(QString::fromLatin1(f));
            formats::setQtyColumnFormat(*c, qtyDecimals);
            formats::setQtySummaryFormat(c->summary(), qtyDecimals);
        }
        b->applyColumns();
        fitBasket();
        return;
    }
    if (m_kind.discountColumns)
        b->column(QStringLiteral("ts_dzl"))->setVisible(prices);
    for (const char *f : {"ts_dj", "g_sj", "ts_zje"}) {
        GridColumn *c = b->column(QString::fromLatin1(f));
        // g_sj exists only with the discount columns; the null check skips it otherwise.
        if (!c)
            continue;
        formats::setMoneyColumnFormat(*c, amountDecimals);
        c->setVisible(prices);
    }
    formats::setMoneySummaryFormat(b->column(QStringLiteral("ts_zje"))->summary(), amountDecimals);
    GridColumn *qty = b->column(QStringLiteral("ts_sl"));
    formats::setQtyColumnFormat(*qty, qtyDecimals);
    formats::setQtySummaryFormat(qty->summary(), qtyDecimals);
    // The note column is hidden only for a kind that ties it to cs_possk when that setting is off.
    b->column(QStringLiteral("t_ph"))->setVisible(!m_kind.noteByPossk || !textutil::isOff(SysPara.cs_possk));
    b->applyColumns();
    fitBasket();
}

void GoodsPickerWindow::fitBasket()
{
    // The basket is as wide as its columns ask for, on a small screen too (1024×768): the
    // goods lists beside it scroll sideways, the basket's figures stay in sight.
    const QMargins m = ui->basketLayout->contentsMargins();
    // For example columns of 480 pixels with 6-pixel margins give a minimum of 496.
    ui->basketBox->setMinimumWidth(ui->gridBasket->columnsWidth() + m.left() + m.right() + 4);
}

void GoodsPickerWindow::cxPageChange()
{
    const int tab = ui->cxPage->currentIndex();
    DataGrid *g = activeGrid();
    // A reload shows the kind's order again.
    {
        // Signals are blocked so that clearing the indicator does not also call sortList.
        const QSignalBlocker block(g->view()->horizontalHeader());
        g->view()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    }
    loadList(tab, QString());
}

void GoodsPickerWindow::loadList(int tab, const QString &orderBy)
{
    // Only the class tab filters by class; the all-goods tab passes an empty class.
    const QString classSn = tab == 1 ? ui->DBTreeView->currentClass().sn : QString();
    ListQuery *q = tab == 1 ? m_classList : m_allList;
    // The class list without a class (no classes yet) lists nothing rather than every goods.
    if (tab == 1 && classSn.isEmpty()) {
        q->close();
        return;
    }
    // An empty orderBy leaves the order to goodsListSql's default.
    const goodspicker::Sql s = listSql(ui->chkGhs->isChecked(), classSn, orderBy);
    // A party's list with no party chosen lists nothing, and reads nothing.
    if (s.text.isEmpty()) {
        q->close();
        return;
    }
    q->open(s.text, s.params);
    DataGrid *g = tab == 1 ? ui->gridGoods2 : ui->gridGoods1;
    // The first row becomes current so Enter or F8 picks at once.
    if (g->rowCount() > 0)
        g->setCurrentRow(0);
}

goodspicker::Sql GoodsPickerWindow::listSql(bool partyOnly, const QString &classSn, const QString &orderBy) const
{
    return goodspicker::goodsListSql(*m_kind.picker, partyOnly, m_partySn, classSn, orderBy);
}

void GoodsPickerWindow::sortList(DataGrid *g, int section, Qt::SortOrder order)
{
    // The tab is taken from the grid, not from the current page.
    const int tab = g == ui->gridGoods2 ? 1 : 0;
    QString orderBy;
    // A section out of range, such as -1 when the indicator is cleared, gives no order, so the
    // list returns to the default.
    if (section >= 0 && section < g->columnCount())
        orderBy = goodspicker::sortOrder(g->columnAt(section).field(), order == Qt::DescendingOrder,
                                         ui->chkGhs->isChecked());
    loadList(tab, orderBy);
}

void GoodsPickerWindow::tkeyChange()
{
    // When cs_hcj asks for Enter and the kind does not search as typed, typing does nothing and
    // only returnPressed searches.
    if (m_kind.searchAsTyped || !textutil::strToBool(SysPara.cs_hcj))
        hcjSx();
}

void GoodsPickerWindow::hcjSx()
{
    DataGrid *g = activeGrid();
    // The filter is cleared first, so an empty key leaves the whole list.
    g->clearFilter();
    // The key is upper-cased; the match ignores case, as the SQL searches do (dialect::likeCi).
    const QString key =
        m_kind.searchAsTyped ? ui->tkey->text().trimmed() : goodspicker::searchKey(ui->tkey->text());
    if (!key.isEmpty())
        g->setSearch(goodspicker::searchFields(*m_kind.picker), key);
    if (g->rowCount() > 0)
        g->setCurrentRow(0);
}

bool GoodsPickerWindow::askRepeat()
{
    // A kind without the repeat question always allows the goods again.
    if (!m_kind.repeatQuestion)
        return true;
    // A refusal text forbids repeats outright, with no question.
    if (!m_kind.picker->repeatRefusal.isEmpty()) {
        msg::showInfo(m_kind.picker->repeatRefusal, this);
        return false;
    }
    return msg::askYesNo(QStringLiteral("该商品已添加，需要重复添加吗？"), this);
}

bool GoodsPickerWindow::askShortStock()
{
    // When stock is required the shortage is refused; otherwise the operator may go on.
    if (goodspicker::stockRequired(*m_kind.picker)) {
        msg::showInfo(m_kind.shortStockRefusal, this);
        return false;
    }
    return msg::askYesNo(m_kind.shortStockQuestion, this);
}

std::function<bool()> GoodsPickerWindow::repeatQuestion()
{
    // A kind that does not ask hands addSelection an empty function.
    if (!asksRepeat())
        return {};
    return [this] { return askRepeat(); };
}

bool GoodsPickerWindow::execLineDialog(const QString &mode)
{
    // false only when no window answers to the kind's line dialog name. Once the dialog has run
    // the result is true, whatever the dialog did.
    QDialog *d = modules::window(m_kind.lineDialog, this);
    if (!d)
        return false;
    // seleMode is set before exec so the dialog reads the mode.
    seleMode = mode;
    d->exec();
    return true;
}

void GoodsPickerWindow::btnSeleClick()
{
    DataGrid *g = activeGrid();
    // beginAddAction runs before the empty check, so it runs even when nothing is added.
    beginAddAction();
    if (g->rowCount() == 0)
        return;
    const RowSet &rows = g->dataSet()->rows();
    QList<int> picked = g->selectedRows();
    // Two or more selected rows go in as one batch through addSelection, without the line dialog.
    if (picked.size() >= 2) {
        QStringList goods;
        for (int r : std::as_const(picked))
            goods << rows.text(r, m_kind.listKey);
        goodspicker::addSelection(*m_kind.picker, goods, targetNumber(), repeatQuestion(), m_partySn,
                                  [this] { return askShortStock(); },
                                  [this](const QString &sn) { return admitGoods(sn); });
        openBasket();
        curGoodsSn.clear();
        return;
    }
    // One pick takes the selected row, or the current row when none is selected.
    const int r = picked.isEmpty() ? g->currentRow() : picked.constFirst();
    if (r < 0)
        return;
    curGoodsSn = rows.text(r, m_kind.listKey);
    // retValue is cleared before and after, so a value left by the line dialog does not reach the
    // next pick.
    retValue.clear();
    selectOne(rows.number(r, QStringLiteral("kc_sl")));
    retValue.clear();
    curGoodsSn.clear();
    seleMode.clear();
    openBasket();
}

void GoodsPickerWindow::selectOne(double)
{
    // The repeat check comes before the line dialog, so a refused repeat never opens it.
    if (asksRepeat() && goodspicker::alreadyAdded(*m_kind.picker, curGoodsSn, targetNumber()) && !askRepeat())
        return;
    // Without a line dialog the goods goes in at the default values.
    if (!execLineDialog(m_kind.addLineMode))
        goodspicker::addDirect(*m_kind.picker, curGoodsSn, m_partySn);
}

// Adds the current row like a one-row batch: repeat and stock questions, no line dialog.
void GoodsPickerWindow::AutoSelect()
{
    DataGrid *g = activeGrid();
    const int r = g->currentRow();
    if (r < 0)
        return;
    beginAddAction();
    const RowSet &rows = g->dataSet()->rows();
    quickAdd(rows.text(r, m_kind.listKey), rows.number(r, QStringLiteral("kc_sl")));
    openBasket();
    curGoodsSn.clear();
}

void GoodsPickerWindow::quickAdd(const QString &goodsSn, double)
{
    goodspicker::addSelection(*m_kind.picker, {goodsSn}, targetNumber(), repeatQuestion(), m_partySn,
                              [this] { return askShortStock(); },
                              [this](const QString &sn) { return admitGoods(sn); });
}

void GoodsPickerWindow::btnAddClick() { newGoods(); }

void GoodsPickerWindow::newGoods()
{
    if (m_kind.newGoodsMode.isEmpty())
        return;
    // The mode doubles as a marker: if newGoodsSn still holds it, or is empty, no goods was saved.
    newGoodsSn = m_kind.newGoodsMode;
    if (QDialog *d = modules::window(QStringLiteral("TF_Spxxgl_Add"), this))
        d->exec();
    // The goods entry hands the number of the goods it saved back in newGoodsSn.
    if (!newGoodsSn.isEmpty() && newGoodsSn != m_kind.newGoodsMode) {
        curGoodsSn = newGoodsSn;
        if (!execLineDialog(m_kind.addLineMode))
            goodspicker::addDirect(*m_kind.picker, curGoodsSn, m_partySn);
        seleMode.clear();
        curGoodsSn.clear();
        // The tree and all-goods list are reloaded so the new goods appears; the tab is switched
        // silently and hcjSx reapplies the search.
        ui->DBTreeView->reload();
        selectFirstLeafClass();
        m_allList->reopen();
        const QSignalBlocker block(ui->cxPage);
        ui->cxPage->setCurrentIndex(0);
        hcjSx();
    }
    newGoodsSn.clear();
    openBasket();
}

void GoodsPickerWindow::openBasket()
{
    // The current row is kept by id: if the row with id 42 was current it is current again after
    // the reopen. If it is gone the first row becomes current, and an empty basket has no current
    // row.
    const qint64 keep = currentBasketId();
    // The kind's own select replaces the default; either takes the operator as its one parameter.
    m_basket->open(m_kind.picker->basketSelect.isEmpty() ? goodspicker::basketSql() : m_kind.picker->basketSelect,
                   {curAdmin});
    DataGrid *b = ui->gridBasket;
    int row = b->rowCount() > 0 ? 0 : -1;
    for (int i = 0; i < b->rowCount() && keep >= 0; ++i)
        if (b->text(i, QStringLiteral("id")).toLongLong() == keep)
            row = i;
    if (row >= 0)
        b->setCurrentRow(row);
}

void GoodsPickerWindow::btnModiClick()
{
    // The goods of the current basket row, read by the kind's basket key field, is handed to the
    // line dialog in modify mode.
    const QString goods = currentBasketText(m_kind.basketKey);
    if (goods.isEmpty())
        return;
    curGoodsSn = goods;
    execLineDialog(m_kind.modifyLineMode);
    seleMode.clear();
    curGoodsSn.clear();
    openBasket();
}

void GoodsPickerWindow::btnDelClick()
{
    const qint64 id = currentBasketId();
    if (id < 0)
        return;
    if (!msg::askYesNo(QStringLiteral("您确定要删除当前选中的商品吗！"), this))
        return;
    // The row goes from jxc_tempspxf by its id after the question; the reopen then picks another
    // current row.
    db::runSql(QStringLiteral("delete from jxc_tempspxf where id=?"), {id});
    openBasket();
}

void GoodsPickerWindow::btnRDelAllClick()
{
    // Deleting all needs a current basket row, so an empty basket asks nothing.
    if (currentBasketId() < 0)
        return;
    if (!msg::askYesNo(QStringLiteral("您确定要删除当前全部商品吗！"), this))
        return;
    clearTempSpxf();
    openBasket();
}

void GoodsPickerWindow::btnOKClick()
{
    // When copying is not allowed the picker stays open with the basket as it is.
    if (!copyAllowed())
        return;
    copyIntoTarget();
    openBasket();
    closeQueries();
    QDialog::accept();
}

void GoodsPickerWindow::btnCancelClick() { reject(); }

void GoodsPickerWindow::reject()
{
    // Esc and closing the window reach here too, as QDialog routes them to reject. An empty basket
    // closes without a question.
    if (m_basket->rows().rowCount() > 0) {
        switch (msg::askYesNoCancel(m_kind.picker->closeQuestion, this)) {
        case msg::Answer::Yes:
            // Yes copies, or keeps the picker open if copying is not allowed; No empties the
            // basket; Cancel keeps it open.
            if (!copyAllowed())
                return;
            copyIntoTarget();
            break;
        case msg::Answer::No:
            clearTempSpxf();
            break;
        default:
            return;
        }
    }
    closeQueries();
    QDialog::reject();
}

void GoodsPickerWindow::closeQueries()
{
    m_allList->close();
    m_classList->close();
    m_basket->close();
}

void GoodsPickerWindow::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_F5:
        btnOKClick();
        return;
    case Qt::Key_F8:
        btnSeleClick();
        return;
    case Qt::Key_F9:
        btnModiClick();
        return;
    case Qt::Key_Delete:
        btnDelClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter belongs to the search box and the lists, never to a button.
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool GoodsPickerWindow::eventFilter(QObject *watched, QEvent *e)
{
    // Enter in a goods list adds its selection. Taken on the press: the release of an
    // Enter that closed a question or the line dialog must not add again.
    if (e->type() == QEvent::KeyPress) {
        // Only presses are taken here; every other event goes on to the base filter.
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Down from the search box goes on into the list it searches.
        if (key == Qt::Key_Down && watched == ui->tkey) {
            DataGrid *g = activeGrid();
            // A list with rows but no current one gets its first row before taking focus.
            if (g->rowCount() > 0 && g->currentRow() < 0)
                g->setCurrentRow(0);
            g->view()->setFocus(Qt::TabFocusReason);
            return true;
        }
        // The count picker too: its hint promises Enter selects, like F8.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter)
            && (watched == ui->gridGoods1->view() || watched == ui->gridGoods2->view())) {
            btnSeleClick();
            return true;
        }
        // The lists would take Del for a type-ahead search.
        if (key == Qt::Key_Delete && watched == ui->gridBasket->view()) {
            btnDelClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

QString GoodsPickerWindow::documentNumber(const DocWindow *w, const DocPending *p, bool pending)
{
    if (!w)
        return QString();
    // A pending page gives its selected number, or empty without a page; otherwise the window's
    // entry number. No window gives empty.
    return pending ? (p ? p->selectedNumber() : QString()) : w->number();
}

QString GoodsPickerWindow::pendingParty(const DocPending *p, const QString &partyColumn)
{
    if (!p)
        return QString();
    const int r = p->listGrid()->currentRow();
    // The party column of the pending list's current row, or empty without a page or a current
    // row.
    return r < 0 ? QString() : p->listQuery()->rows().text(r, partyColumn);
}

void GoodsPickerWindow::copyIntoDocument(DocWindow *w, const DocPending *p, bool pending)
{
    if (!w)
        return;
    const goodspicker::PickerKind &k = *m_kind.picker;
    if (pending) {
        // A pending document without a selected number gets nothing copied.
        const QString number = p ? p->selectedNumber() : QString();
        if (!number.isEmpty())
            goodspicker::copyBasketTo(k, number, p->selectedHeaderId());
        return;
    }
    // The entry lines are written through the window's writeEntryLines, which hands the number to
    // the insert.
    goodspicker::copyBasketVia(k, [w](const std::function<void(const QString &)> &insert) { w->writeEntryLines(insert); });
}
