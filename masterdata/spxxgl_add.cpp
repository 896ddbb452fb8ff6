/*
 * Drives the goods entry window. The same class is also built in the Modification and QuickAdd
 * roles through the Role constructor. The role chooses the callForm name, the SQL for the
 * component rows, and whether unit and barcode rows are the operator's editing copies under the
 * placeholder number or the goods' own rows. Activation fills the dictionaries and the class tree,
 * then clears the form and the editing copies. Components are picked from a hidden goods panel or
 * copied from another goods. Side dialogs read the seleMode and curGoodsSn globals, which are set
 * before exec and cleared after. Saving sends readForm() to goodsentry::addGoods, then either
 * returns to a caller that set newGoodsSn to "cgjh" or resets for the next goods.
 */
#include "masterdata/spxxgl_add.h"
#include "ui_spxxgl_add.h"

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/classcodes.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "core/text/pinyin.h"
#include "core/text/textutil.h"
#include "masterdata/classtree.h"
#include "masterdata/dictionaries.h"
#include "masterdata/goodscatalogue.h"
#include "masterdata/goodsentry.h"
#include "masterdata/goodsmodify.h"
#include "masterdata/goodssides.h"
#include "masterdata/openers.h"
#include "masterdata/spxxgl_sele.h"
#include "platform/data/rowfilter.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "platform/widgets/currencyedit.h"
#include "platform/widgets/screenfit.h"
#include "shell/modules.h"

#include <QFile>
#include <QLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QTableView>

// Set only by the Entry-role public constructor; the destructor clears it while it still points at
// that window.
TF_Spxxgl_Add *F_Spxxgl_Add = nullptr;

namespace {

// The callForm value of the plain entry window.
const QString entryCallForm = QStringLiteral("spxxgl_add");
// The named data-module queries: components, the component goods chooser, units, and extra
// barcodes.
const QString plxxQuery = QStringLiteral("Q_Plxx");
const QString goods1Query = QStringLiteral("Q_Goods1");
const QString dwQuery = QStringLiteral("Q_GoodsDw");
const QString tmQuery = QStringLiteral("Q_GoodsTmp");

struct Col {
    const char *field;
    const char *caption;
    int width;
};

// Binds the grid to the query, adds the shown columns, then the hidden ones, and turns header
// filters off.
void setUpGrid(DataGrid *g, ListQuery *q, std::initializer_list<Col> shown, std::initializer_list<const char *> hidden)
{
    g->setDataSet(q);
    for (const Col &c : shown)
        g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width);
    for (const char *f : hidden)
        g->addColumn(QString::fromLatin1(f), QString::fromLatin1(f)).setVisible(false);
    g->setHeaderFiltersEnabled(false);
    g->applyColumns();
}

// dictionarySelect receives the kind as an int; this casts it back.
dictionaries::Kind kindOf(int k) { return static_cast<dictionaries::Kind>(k); }

} // namespace

// Only this constructor publishes the window and registers the combo openers and the side-owner
// provider. All of these read F_Spxxgl_Add on each call, so they yield nothing once the window is
// destroyed.
TF_Spxxgl_Add::TF_Spxxgl_Add(QWidget *parent) : TF_Spxxgl_Add(Role::Entry, parent)
{
    F_Spxxgl_Add = this;
    registerOpeners([] { return F_Spxxgl_Add; });
    // The provider gives the entry's owner under the placeholder number, or an empty Owner when no
    // entry window exists.
    goodssides::registerOwner(false, [] {
        return F_Spxxgl_Add ? F_Spxxgl_Add->sideOwner(goodsentry::placeholderSn) : goodssides::Owner{};
    });
}

// A snapshot of the form for the side dialogs: number, id, base unit, main barcode, prices and
// current side rows.
goodssides::Owner TF_Spxxgl_Add::sideOwner(const QString &goodsSn) const
{
    goodssides::Owner o;
    o.goodsSn = goodsSn;
    o.goodsId = m_goodsId;
    // The modification window's unit is the combo's text as it stands.
    o.baseUnit = m_role == Role::Modification ? ui->ComDw->currentText().trimmed()
                 : ui->ComDw->currentIndex() < 0 ? QString()
                                                 : ui->ComDw->currentText();
    o.mainBarcode = ui->g_sptm->text().trimmed();
    // Found by object name. The order fixes the slots: prices[0] is g_jj, prices[1] is g_sj, and
    // prices[2] to prices[6] are g_sj1 to g_sj5.
    const char *const prices[] = {"g_jj", "g_sj", "g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5"};
    for (int i = 0; i < 7; ++i)
        o.prices[size_t(i)] = amountEdit(QLatin1String(prices[i]))->value();
    // The rows current in the unit and barcode grids; 0 when a grid is empty.
    o.unitRowId = currentId(ui->cxGridDwView);
    o.barcodeRowId = currentId(ui->cxGridTmView);
    return o;
}

TF_Spxxgl_Add::TF_Spxxgl_Add(Role role, QWidget *parent) : EntryDialog(parent), ui(new Ui::TF_Spxxgl_Add), m_role(role)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    ui->DBTreeView->setEditable(true);
    // The class panel, the goods panel and the component group start hidden and are shown on
    // demand.
    ui->RzPanel_Class->hide();
    ui->RzPanel_Goods->hide();
    ui->RzGroupBox_Pl->hide();
    // Minimum stock is a whole number of up to six digits.
    ui->g_zdkc->setDecimals(0);
    ui->g_zdkc->setMaxInputLength(6);

    setUpGrid(ui->cxGrid1View, query(plxxQuery),
              {{"pl_gsn", "配料编号", 100}, {"g_name", "配料名称", 180}, {"dw_name", "单位", 60},
               {"gg_name", "规格型号", 100}, {"pl_sl", "数量", 80}},
              {"id", "g_sn", "pl_note", "a_name"});
    ui->cxGrid1View->setCountCaption(QStringLiteral("记录数："));
    ui->cxGrid1View->setCountPlace(DataGrid::CountPlace::NextColumn);
    ui->cxGrid1View->column(QStringLiteral("pl_sl"))->summary().setKind(GridSummary::Kind::Sum);
    ui->cxGrid1View->applyColumns();
    setUpGrid(ui->cxGridGoodsView, query(goods1Query),
              {{"g_sn", "商品编号", 100}, {"g_name", "商品名称", 200}, {"dw_name", "单位", 60}, {"gg_name", "规格型号", 100}},
              {"g_jm", "color_name", "g_bz"});
    ui->cxGridGoodsView->setFooterVisible(false);
    setUpGrid(ui->cxGridDwView, query(dwQuery),
              {{"dw_name", "单位名称", 80}, {"g_zhxs", "转换系数", 70}, {"g_sptm", "商品条码", 110},
               {"g_jj", "预设进价", 80}, {"g_sj", "预设售价", 80}, {"g_sj1", "一级价格", 70},
               {"g_sj2", "二级价格", 70}, {"g_sj3", "三级价格", 70}, {"g_sj4", "四级价格", 70}, {"g_sj5", "五级价格", 70}},
              {"id", "g_lsj", "g_scjj", "g_cbj", "g_pjjj", "g_sn", "a_name"});
    // Only the purchase and sale prices of the unit grid get the yuan display format, with two
    // decimals.
    for (const char *f : {"g_jj", "g_sj"})
        ui->cxGridDwView->column(QLatin1String(f))->setDisplayFormat(QStringLiteral("￥,0.00;￥-,0.00"));
    ui->cxGridDwView->setFooterVisible(false);
    ui->cxGridDwView->applyColumns();
    setUpGrid(ui->cxGridTmView, query(tmQuery), {{"g_sptm", "商品条码", 200}}, {"g_sn", "id"});
    ui->cxGridTmView->setFooterVisible(false);

    connect(ui->btnSave, &QPushButton::clicked, this, &TF_Spxxgl_Add::btnOKClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnClass, &QToolButton::clicked, this, &TF_Spxxgl_Add::btnClassClick);
    connect(ui->btnClassOK, &QPushButton::clicked, this, &TF_Spxxgl_Add::classPick);
    connect(ui->btnClassExit, &QPushButton::clicked, ui->RzPanel_Class, &QWidget::hide);
    connect(ui->btnOper, &QPushButton::clicked, this, &TF_Spxxgl_Add::btnOperClick);
    // A double click on a class picks it as the OK button does.
    connect(ui->DBTreeView, &QTreeWidget::itemDoubleClicked, this, &TF_Spxxgl_Add::classPick);
    connect(ui->g_name, &QLineEdit::textChanged, this, &TF_Spxxgl_Add::gNameChange);
    // averageOrStockChange and costTotalChange keep tcbze equal to g_pjjj × g_kc from either side;
    // m_computing stops each from setting off the other.
    connect(ui->g_pjjj, &CurrencyEdit::valueChanged, this, &TF_Spxxgl_Add::averageOrStockChange);
    connect(ui->g_kc, &CurrencyEdit::valueChanged, this, &TF_Spxxgl_Add::averageOrStockChange);
    connect(ui->tcbze, &CurrencyEdit::valueChanged, this, &TF_Spxxgl_Add::costTotalChange);
    connect(ui->chkTssp, &QCheckBox::toggled, this, &TF_Spxxgl_Add::chkTsspClick);
    connect(ui->btnGoodsSele, &QToolButton::clicked, this, &TF_Spxxgl_Add::btnGoodsSeleClick);
    connect(ui->btnAddOld, &QPushButton::clicked, this, &TF_Spxxgl_Add::btnGoodsSeleClick);
    connect(ui->btnInOut, &QPushButton::clicked, this, &TF_Spxxgl_Add::btnInOutClick);
    connect(ui->btnGoodsOK, &QPushButton::clicked, this, &TF_Spxxgl_Add::goodsPickConfirm);
    connect(ui->cxGridGoodsView, &DataGrid::rowDoubleClicked, this, &TF_Spxxgl_Add::goodsPickConfirm);
    connect(ui->btnGoodsExit, &QPushButton::clicked, this, &TF_Spxxgl_Add::goodsPanelExit);
    connect(ui->btnModi, &QPushButton::clicked, this, &TF_Spxxgl_Add::btnModiClick);
    connect(ui->cxGrid1View, &DataGrid::rowDoubleClicked, this, &TF_Spxxgl_Add::btnModiClick);
    connect(ui->btnDele, &QPushButton::clicked, this, &TF_Spxxgl_Add::btnDeleClick);
    connect(ui->btnImport, &QPushButton::clicked, this, &TF_Spxxgl_Add::btnImportClick);
    connect(ui->btnUpload, &QPushButton::clicked, this, &TF_Spxxgl_Add::btnUploadClick);
    connect(ui->btn_Adddw, &QPushButton::clicked, this, &TF_Spxxgl_Add::btnAdddwClick);
    connect(ui->btn_Modidw, &QPushButton::clicked, this, &TF_Spxxgl_Add::btnModidwClick);
    connect(ui->cxGridDwView, &DataGrid::rowDoubleClicked, this, &TF_Spxxgl_Add::btnModidwClick);
    connect(ui->btn_Deledw, &QPushButton::clicked, this, &TF_Spxxgl_Add::btnDeledwClick);
    connect(ui->btn_Addtm, &QPushButton::clicked, this, &TF_Spxxgl_Add::btnAddtmClick);
    connect(ui->btn_Moditm, &QPushButton::clicked, this, &TF_Spxxgl_Add::btnModitmClick);
    connect(ui->cxGridTmView, &DataGrid::rowDoubleClicked, this, &TF_Spxxgl_Add::btnModitmClick);
    connect(ui->btn_Deletm, &QPushButton::clicked, this, &TF_Spxxgl_Add::btnDeletmClick);
    // activated fires only on the operator's own pick, never on setCurrentIndex, so the resets
    // below open no dictionary list.
    connect(ui->comColor, &QComboBox::activated, this,
            [this](int i) { dictionarySelect(int(dictionaries::Kind::Colour), i); });
    connect(ui->ComDw, &QComboBox::activated, this, [this](int i) { dictionarySelect(int(dictionaries::Kind::Unit), i); });
    connect(ui->comHjxx, &QComboBox::activated, this,
            [this](int i) { dictionarySelect(int(dictionaries::Kind::Shelf), i); });
    // The class field opens the panel, tspbh searches as keys are released, and the tree picks on
    // Return; a click on an empty tree is caught on its viewport.
    ui->gc_name->installEventFilter(this);
    ui->tspbh->installEventFilter(this);
    ui->DBTreeView->installEventFilter(this);
    ui->DBTreeView->viewport()->installEventFilter(this);

}

QString TF_Spxxgl_Add::ownCallForm() const
{
    // The callForm name of each role; the dictionary openers are registered under it.
    switch (m_role) {
    case Role::Modification:
        return QStringLiteral("spxxgl_modi");
    case Role::QuickAdd:
        return QStringLiteral("cgjh_goods_add");
    case Role::Entry:
        break;
    }
    return entryCallForm;
}

// self is a getter, called on each use, so a destroyed window yields null combos rather than stale
// ones.
void TF_Spxxgl_Add::registerOpeners(std::function<TF_Spxxgl_Add *()> self)
{
    // The dictionary lists write their pick back into this window's combos.
    using dictionaries::Kind;
    masterdata::registerComboOpener(Kind::Colour, ownCallForm(), [self] { return self() ? self()->comColor() : nullptr; });
    masterdata::registerComboOpener(Kind::Unit, ownCallForm(), [self] { return self() ? self()->comDw() : nullptr; });
    masterdata::registerComboOpener(Kind::Shelf, ownCallForm(), [self] { return self() ? self()->comHjxx() : nullptr; });
}

TF_Spxxgl_Add::~TF_Spxxgl_Add()
{
    if (F_Spxxgl_Add == this)
        F_Spxxgl_Add = nullptr;
    delete ui;
}

QLineEdit *TF_Spxxgl_Add::gcName() const { return ui->gc_name; }
QLineEdit *TF_Spxxgl_Add::gSn() const { return ui->g_sn; }
QLineEdit *TF_Spxxgl_Add::gName() const { return ui->g_name; }
QLineEdit *TF_Spxxgl_Add::gSptm() const { return ui->g_sptm; }
QComboBox *TF_Spxxgl_Add::comDw() const { return ui->ComDw; }
QComboBox *TF_Spxxgl_Add::comColor() const { return ui->comColor; }
QComboBox *TF_Spxxgl_Add::comHjxx() const { return ui->comHjxx; }
CurrencyEdit *TF_Spxxgl_Add::amountEdit(const QString &name) const { return findChild<CurrencyEdit *>(name); }
QCheckBox *TF_Spxxgl_Add::chkTssp() const { return ui->chkTssp; }
QCheckBox *TF_Spxxgl_Add::chkZp() const { return ui->chkZp; }
QTabWidget *TF_Spxxgl_Add::pageControl() const { return ui->PageControl; }
QWidget *TF_Spxxgl_Add::classPanel() const { return ui->RzPanel_Class; }
QWidget *TF_Spxxgl_Add::goodsPanel() const { return ui->RzPanel_Goods; }
QWidget *TF_Spxxgl_Add::componentGroup() const { return ui->RzGroupBox_Pl; }
ClassTree *TF_Spxxgl_Add::classTree() const { return ui->DBTreeView; }
DataGrid *TF_Spxxgl_Add::componentGrid() const { return ui->cxGrid1View; }
DataGrid *TF_Spxxgl_Add::goodsGrid() const { return ui->cxGridGoodsView; }
DataGrid *TF_Spxxgl_Add::unitGrid() const { return ui->cxGridDwView; }
DataGrid *TF_Spxxgl_Add::barcodeGrid() const { return ui->cxGridTmView; }
QLineEdit *TF_Spxxgl_Add::tspbh() const { return ui->tspbh; }

ListQuery *TF_Spxxgl_Add::query(const QString &name) { return TF_DataModule::instance()->query(name); }

QString TF_Spxxgl_Add::currentText(DataGrid *grid, const QString &field) const
{
    // currentRow() is already the data set's row; a filtered list (the goods panel narrowed
    // by the typed code) shows other rows than it holds, so the shown position must not be
    // mapped again. A list just opened stands on its first shown row until one is chosen.
    if (grid->rowCount() == 0)
        return {};
    // With no current row, the first shown row is mapped to its data-set row.
    const int r = grid->currentRow() < 0 ? grid->sourceRow(0) : grid->currentRow();
    return grid->dataSet()->rows().text(r, field);
}

// 0 when the grid is empty.
qint64 TF_Spxxgl_Add::currentId(DataGrid *grid) const { return currentText(grid, QStringLiteral("id")).toLongLong(); }

// --- activation and reset ---

void TF_Spxxgl_Add::FormActivate()
{
    curGoodsSn.clear();
    ui->PageControl->setCurrentIndex(0);
    // retValue is the number the component rows are listed under; in this window it starts as the
    // placeholder until the goods is saved.
    retValue = goodsentry::placeholderSn;
    ui->tspbh->clear();
    ui->RzPanel_Class->hide();
    ui->RzPanel_Goods->hide();
    // callForm is set back to the entry's name on each activation.
    callForm = entryCallForm;
    ui->chkZp->setChecked(false);

    // Without any goods class the form is left as it is after the message.
    if (!prepareLists())
        return;
    resetEntry();
    applyFormats();
    ui->g_name->setFocus();
}

bool TF_Spxxgl_Add::prepareLists()
{
    const QList<goodsclasses::ClassRow> classes = goodsclasses::allClasses();
    // Only the Modification role may go on without classes.
    if (classes.isEmpty() && m_role != Role::Modification) {
        msg::showInfo(QStringLiteral("请添加商品类别！"), this);
        return false;
    }
    dictionaries::fillCombo(dictionaries::Kind::Shelf, ui->comHjxx);
    // The shelf starts on its second item when there are at least two, and on none otherwise.
    ui->comHjxx->setCurrentIndex(ui->comHjxx->count() > 1 ? 1 : -1);
    dictionaries::fillCombo(dictionaries::Kind::Colour, ui->comColor);
    ui->comColor->setCurrentIndex(-1);
    dictionaries::fillCombo(dictionaries::Kind::Unit, ui->ComDw);
    ui->ComDw->setCurrentIndex(-1);

    ui->DBTreeView->reload();
    if (!classes.isEmpty())
        ui->DBTreeView->selectClass(classes.value(classes.size() >= 2 ? 1 : 0).cid);
    return true;
}

void TF_Spxxgl_Add::applyFormats()
{
    // The second tab is shown only when cs_fzdw is true.
    ui->PageControl->setTabVisible(1, textutil::strToBool(SysPara.cs_fzdw));
    for (const char *n : {"g_jj", "g_sj", "g_pjjj", "tcbze", "g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5"})
        formats::setMoneyEditFormat(amountEdit(QLatin1String(n)), amountDecimals);
    formats::setQtyEditFormat(ui->g_kc, qtyDecimals);
    formats::setQtyColumnFormat(*ui->cxGrid1View->column(QStringLiteral("pl_sl")), qtyDecimals);
    formats::setQtySummaryFormat(ui->cxGrid1View->column(QStringLiteral("pl_sl"))->summary(), qtyDecimals);
    ui->cxGrid1View->applyColumns();
}

void TF_Spxxgl_Add::resetEntry()
{
    // Pick mode "0" adds one component through TF_Spxxgl_Sele; "1" copies the picked goods'
    // components.
    m_pickMode = QStringLiteral("0");
    {
        // Blocked, so clearing the name does not rewrite g_sn in gNameChange, and zeroing the cost
        // fields does not recompute them.
        const QSignalBlocker b1(ui->g_name);
        const QSignalBlocker b2(ui->g_pjjj);
        const QSignalBlocker b3(ui->g_kc);
        const QSignalBlocker b4(ui->tcbze);
        for (QLineEdit *e : {ui->g_sn, ui->g_name, ui->gg_name, ui->g_sccs, ui->g_bz, ui->tspbh, ui->g_sptm})
            e->clear();
        for (CurrencyEdit *e : {ui->g_zdkc, ui->g_jj, ui->g_sj, ui->g_sj1, ui->g_sj2, ui->g_sj3, ui->g_sj4, ui->g_sj5,
                                ui->g_kc, ui->g_pjjj, ui->tcbze})
            e->setValue(0);
    }
    // Unchecking fires chkTsspClick, which hides the component group and gives back its height.
    ui->chkTssp->setChecked(false);
    // The gift flag and the lists go with the rest: the next goods starts as the first
    // one did, not as a silent copy of the last (a gift, in its unit and colour).
    ui->chkZp->setChecked(false);
    ui->comHjxx->setCurrentIndex(ui->comHjxx->count() > 1 ? 1 : -1);
    ui->comColor->setCurrentIndex(-1);
    ui->ComDw->setCurrentIndex(-1);
    ui->RzGroupBox_Pl->hide();
    ui->Image_Pic->clear();
    applyVisibility();

    if (m_role == Role::QuickAdd) {
        // The quick add keeps no units or barcodes: only its unsaved component lines go.
        db::runSql(QStringLiteral("delete from jxc_plxx where g_sn=? and a_name=?"), {goodsentry::placeholderSn, curAdmin});
        reopenComponents();
        return;
    }
    // Clears this operator's editing copies before the unit and barcode lists reopen on them.
    goodsentry::clearEditingCopies(curAdmin);
    reopenComponents();
    // The operator's copies in id order, the order they were added.
    query(dwQuery)->open(QStringLiteral("select * from jxc_goodsdwtmp where a_name=? order by id"), {curAdmin});
    query(tmQuery)->open(QStringLiteral("select * from jxc_goodstmp where a_name=? order by id"), {curAdmin});
}

void TF_Spxxgl_Add::applyVisibility()
{
    const bool colour = !textutil::isOff(SysPara.cs_ys), shelf = !textutil::isOff(SysPara.cs_huojia), origin = !textutil::isOff(SysPara.cs_chandi);
    ui->lColor->setVisible(colour);
    ui->comColor->setVisible(colour);
    ui->lHuojia->setVisible(shelf);
    ui->comHjxx->setVisible(shelf);
    ui->lChandi->setVisible(origin);
    ui->g_sccs->setVisible(origin);
}

void TF_Spxxgl_Add::reopenComponents()
{
    // Modification lists the components stored under retValue; the other roles list the
    // placeholder rows of curAdmin.
    if (m_role == Role::Modification)
        query(plxxQuery)->open(goodsmodify::componentListSql(), {retValue});
    else
        query(plxxQuery)->open(goodsentry::componentListSql(), {goodsentry::placeholderSn, curAdmin});
}

void TF_Spxxgl_Add::done(int r)
{
    // Also clears the curGoodsSn and retValue globals, so no later window picks up this window's
    // numbers.
    query(plxxQuery)->close();
    query(goods1Query)->close();
    curGoodsSn.clear();
    retValue.clear();
    EntryDialog::done(r);
}

// --- class panel ---

void TF_Spxxgl_Add::btnClassClick()
{
    // The same rule as prepareLists: only the Modification role works without classes.
    if (m_role != Role::Modification && goodsclasses::allClasses().isEmpty()) {
        msg::showInfo(QStringLiteral("请添加商品类别！"), this);
        return;
    }
    // The panel opens only when the tree has items.
    if (ui->DBTreeView->topLevelItemCount() > 0) {
        ui->RzPanel_Class->show();
        ui->RzPanel_Class->raise();
        ui->DBTreeView->setFocus();
    }
}

void TF_Spxxgl_Add::classPick()
{
    const goodsclasses::ClassRow c = ui->DBTreeView->currentClass();
    // cid 0 also means no class is current.
    if (c.cid == 0 || c.pid == 0)
        return;   // the root "所有类别" is no class of goods
    ui->gc_name->setText(c.name);
    m_classCid = c.cid;
    m_classSn = c.sn;
    // Outside Modification, with cs_spbh not off, the number comes from getNextGoodsSn for the
    // class cid as text.
    if (m_role != Role::Modification && !textutil::isOff(SysPara.cs_spbh))
        ui->g_sn->setText(getNextGoodsSn(QString::number(c.cid)));
    ui->RzPanel_Class->hide();
    ui->g_name->setFocus();
}

void TF_Spxxgl_Add::btnOperClick()
{
    // The tree's edit menu pops up just below the button.
    ui->DBTreeView->editMenu()->popup(ui->btnOper->mapToGlobal(QPoint(0, ui->btnOper->height())));
}

bool TF_Spxxgl_Add::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == ui->gc_name && e->type() == QEvent::MouseButtonRelease) {
        // The click is not consumed, so the field still takes it as usual.
        btnClassClick();
    } else if (watched == ui->gc_name && e->type() == QEvent::KeyPress) {
        // From the keyboard: Space, Down or F4 on the class field opens the class panel.
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Down || key == Qt::Key_F4) {
            btnClassClick();
            // Consumed, so the field does not also act on Space or Down.
            return true;
        }
    } else if (watched == ui->DBTreeView && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            classPick();
            return true;
        }
    } else if (watched == ui->tspbh && e->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Every other key release re-filters the panel: typing "ab" filters on "a", then on "ab".
        // Return, Tab, F5 and Esc are left out so they keep their meaning.
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Tab && key != Qt::Key_Backtab &&
            key != Qt::Key_F5 && key != Qt::Key_Escape)
            tspbhKeyUp();
    } else if (m_role != Role::Modification && watched == ui->DBTreeView->viewport() &&
               e->type() == QEvent::MouseButtonPress &&
               ui->DBTreeView->topLevelItemCount() == 0) {
        msg::showInfo(QStringLiteral("请添加商品类别！"), this);
        reject();
        return true;
    }
    return EntryDialog::eventFilter(watched, e);
}

void TF_Spxxgl_Add::keyPressEvent(QKeyEvent *e)
{
    // While the goods panel is up its buttons are what F5 and Esc mean: a save from there
    // would store the goods before the component being picked is on it, and Esc would
    // close the window on everything typed.
    if (ui->RzPanel_Goods->isVisible() && e->key() == Qt::Key_F5) {
        goodsPickConfirm();
        return;
    }
    if (ui->RzPanel_Goods->isVisible() && e->key() == Qt::Key_Escape) {
        goodsPanelExit();
        return;
    }
    EntryDialog::keyPressEvent(e);
}

// --- typed values ---

void TF_Spxxgl_Add::gNameChange()
{
    // Outside Modification, with cs_pyjm not off, each change of the name writes its pinyin
    // initials into g_sn; whichever of this or classPick runs last sets the number.
    if (m_role != Role::Modification && !textutil::isOff(SysPara.cs_pyjm))
        ui->g_sn->setText(pinyin::getPyjm(ui->g_name->text().trimmed()));
}

void TF_Spxxgl_Add::averageOrStockChange()
{
    if (m_computing)
        return;
    m_computing = true;
    // For example, an average of 2.5 and a stock of 4 give a cost total of 10.
    ui->tcbze->setValue(ui->g_pjjj->value() * ui->g_kc->value());
    m_computing = false;
}

void TF_Spxxgl_Add::costTotalChange()
{
    if (m_computing)
        return;
    const double total = ui->tcbze->value(), stock = ui->g_kc->value();
    // A zero total or zero stock leaves the average alone, which also avoids dividing by zero.
    if (total == 0 || stock == 0)
        return;
    m_computing = true;
    // For example, a total of 10 over a stock of 4 gives 2.5.
    ui->g_pjjj->setValue(total / stock);
    m_computing = false;
}

void TF_Spxxgl_Add::dictionarySelect(int kind, int index)
{
    // The kind chooses the combo; any kind that is neither Colour nor Unit gets the shelf combo.
    QComboBox *combo = kindOf(kind) == dictionaries::Kind::Colour ? ui->comColor
                       : kindOf(kind) == dictionaries::Kind::Unit ? ui->ComDw
                                                                  : ui->comHjxx;
    // Only the dictionary's own special item opens the list; any other pick simply stays in the
    // combo.
    if (combo->itemText(index) != dictionaries::spec(kindOf(kind)).comboItem)
        return;
    masterdata::openDictionaryList(kindOf(kind), combo, ownCallForm(), this);
}

// --- components ---

void TF_Spxxgl_Add::chkTsspClick()
{
    const bool on = ui->chkTssp->isChecked();
    // Does nothing when the group already matches the box: shown while checked, hidden while
    // unchecked.
    if (on != ui->RzGroupBox_Pl->isHidden())
        return;
    if (on) {
        // The components open below the entry: the window grows by them, within its screen.
        m_heightWithoutComponents = height();
        ui->RzGroupBox_Pl->show();
        screenfit::fitToScreen(this);
    } else {
        // And gives their room back: the next goods starts at the height it had.
        ui->RzGroupBox_Pl->hide();
        // Activating the layout first lets minimumSizeHint account for the hidden group.
        if (QLayout *l = layout())
            l->activate();
        // Never below the minimum size hint. A height of 0 means the group never grew the window.
        if (m_heightWithoutComponents > 0)
            resize(width(), std::max(m_heightWithoutComponents, minimumSizeHint().height()));
        m_heightWithoutComponents = 0;
    }
}

void TF_Spxxgl_Add::showGoodsPanel(bool kitsOnly)
{
    // With kitsOnly the chooser offers what componentGoodsSql(true) returns, the goods whose
    // components btnInOutClick copies.
    db::openQuery(query(goods1Query), goodsentry::componentGoodsSql(kitsOnly));
    // Drops any code filter that tspbh left on the previous list.
    ui->cxGridGoodsView->clearFilter();
    ui->RzPanel_Goods->show();
    ui->RzPanel_Goods->raise();
    if (ui->cxGridGoodsView->rowCount() > 0)
        ui->cxGridGoodsView->setCurrentRow(0);
    ui->cxGridGoodsView->view()->setFocus();
}

void TF_Spxxgl_Add::btnGoodsSeleClick()
{
    m_pickMode = QStringLiteral("0");
    showGoodsPanel(false);
}

void TF_Spxxgl_Add::btnInOutClick()
{
    m_pickMode = QStringLiteral("1");
    showGoodsPanel(true);
}

void TF_Spxxgl_Add::tspbhKeyUp()
{
    // The panel filters the list last opened; a search before any is opened looks in
    // every goods that may be a component.
    if (!query(goods1Query)->isOpen())
        db::openQuery(query(goods1Query), goodsentry::componentGoodsSql(false));
    ui->RzPanel_Goods->show();
    ui->RzPanel_Goods->raise();
    RowFilter f;
    // The typed code matches the name, the short code or the number of a goods.
    f.addAnyContains({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn")},
                     ui->tspbh->text().trimmed());
    ui->cxGridGoodsView->setFilter(f);
    if (ui->cxGridGoodsView->rowCount() > 0)
        ui->cxGridGoodsView->setCurrentRow(0);
}

void TF_Spxxgl_Add::goodsPickConfirm()
{
    // The shown current row, or the first shown row if none is current.
    const QString picked = currentText(ui->cxGridGoodsView, QStringLiteral("g_sn"));
    if (picked.isEmpty())
        return;
    // curGoodsSn is the global the Sele dialog reads for the component picked.
    curGoodsSn = picked;
    ui->RzPanel_Goods->hide();
    if (m_pickMode == QLatin1String("0")) {
        // seleMode "add" tells the Sele dialog to add a line; both globals are cleared once it
        // returns.
        seleMode = QStringLiteral("add");
        if (QDialog *d = modules::window(QStringLiteral("TF_Spxxgl_Sele"), this))
            d->exec();
        seleMode.clear();
        curGoodsSn.clear();
    } else {
        // Copies the picked goods' components onto retValue and m_goodsId for curAdmin; a refusal
        // is shown and the list is reopened either way.
        if (const QString refusal = goodsentry::copyComponents(picked, retValue, curAdmin, m_goodsId); !refusal.isEmpty())
            msg::showInfo(refusal, this);
        reopenComponents();
        // Back to "0", so the next pick adds a single component.
        m_pickMode = QStringLiteral("0");
    }
    // Back to the code for the next component; typing replaces the code just used.
    ui->tspbh->setFocus();
    ui->tspbh->selectAll();
}

void TF_Spxxgl_Add::goodsPanelExit()
{
    m_pickMode = QStringLiteral("0");
    ui->RzPanel_Goods->hide();
}

void TF_Spxxgl_Add::btnModiClick()
{
    const qint64 id = currentId(ui->cxGrid1View);
    // 0 means the component grid is empty.
    if (!id)
        return;
    seleMode = QStringLiteral("modi");
    curGoodsSn = currentText(ui->cxGrid1View, QStringLiteral("pl_gsn"));
    if (auto *d = qobject_cast<TF_Spxxgl_Sele *>(modules::window(QStringLiteral("TF_Spxxgl_Sele"), this))) {
        // Hands the dialog the line's id, kit and component before it runs.
        d->setLine(componentLine(id));
        d->exec();
    }
    curGoodsSn.clear();
    seleMode.clear();
}

goodssides::ComponentLine TF_Spxxgl_Add::componentLine(qint64 id) const
{
    goodssides::ComponentLine line;
    line.id = id;
    // The kit is retValue, the number the component rows are listed under.
    line.kit = retValue;
    line.kitId = m_goodsId;
    line.component = currentText(ui->cxGrid1View, QStringLiteral("pl_gsn"));
    return line;
}

void TF_Spxxgl_Add::btnDeleClick()
{
    const qint64 id = currentId(ui->cxGrid1View);
    // Nothing happens without a line or without a Yes.
    if (!id || !msg::askYesNo(QStringLiteral("您确定要删除当前选中的配料吗！"), this))
        return;
    if (const QString refusal = goodssides::deleteComponent(componentLine(id)); !refusal.isEmpty())
        msg::showInfo(refusal, this);
    // Reopened whether the delete went through or not.
    reopenComponents();
}

void TF_Spxxgl_Add::btnImportClick()
{
    if (QDialog *d = modules::window(QStringLiteral("TF_Spxxgl_PlImport"), this)) {
        d->exec();
        // The list reopens only when the import dialog was there to run.
        reopenComponents();
    }
}

// --- photo ---

void TF_Spxxgl_Add::btnUploadClick()
{
    const QString sn = ui->g_sn->text().trimmed();
    // The message depends on the role: QuickAdd asks for a number, and the other roles ask for a
    // class, since picking one is what fills the number there.
    if (sn.isEmpty()) {
        msg::showInfo(m_role == Role::QuickAdd ? QStringLiteral("请输入商品编号！") : QStringLiteral("请选择商品类别！"),
                      this);
        return;
    }
    // payValue receives the picture path from the picture dialog; it is cleared before and after
    // so no old path is shown.
    payValue.clear();
    // QuickAdd passes the number untrimmed; the other roles pass it trimmed.
    picGoodsSn = m_role == Role::QuickAdd ? ui->g_sn->text() : sn;
    if (QDialog *d = modules::window(QStringLiteral("TF_Spxxgl_Pic"), this))
        d->exec();
    picGoodsSn.clear();
    // QuickAdd shows no photo.
    if (m_role == Role::QuickAdd) {
        payValue.clear();
        return;
    }
    showPhoto(payValue);
    payValue.clear();
}

void TF_Spxxgl_Add::showPhoto(const QString &path)
{
    ui->Image_Pic->clear();
    if (path.isEmpty())
        return;
    // A picture that does not load gives a null pixmap, and the label stays empty.
    const QPixmap pm = QPixmap::fromImage(goodscatalogue::readPicture(path).image);
    if (!pm.isNull())
        ui->Image_Pic->setPixmap(pm.scaled(ui->Image_Pic->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// --- auxiliary units and extra barcodes ---

void TF_Spxxgl_Add::openSideDialog(const QString &className, const QString &mode)
{
    // The mode is held in seleMode only while the dialog runs.
    seleMode = mode;
    if (QDialog *d = modules::window(className, this))
        d->exec();
    seleMode.clear();
}

namespace {
// The side dialogs' modes: the entry's editing copies, or the modified goods' own rows.
QString sideMode(bool modification, bool adding)
{
    // For example, sideMode(true, false) gives "spxxgl_modi2" and sideMode(false, true) gives
    // "spxxgl_add".
    return QLatin1String(adding ? "spxxgl_add" : "spxxgl_modi") + (modification ? QStringLiteral("2") : QString());
}
} // namespace

void TF_Spxxgl_Add::btnAdddwClick()
{
    openSideDialog(QStringLiteral("TF_Spxxgl_Dw"), sideMode(m_role == Role::Modification, true));
    // After the unit dialog returns, callForm is this window's own name again.
    callForm = ownCallForm();
}

void TF_Spxxgl_Add::btnModidwClick()
{
    if (!currentId(ui->cxGridDwView))
        return;
    openSideDialog(QStringLiteral("TF_Spxxgl_Dw"), sideMode(m_role == Role::Modification, false));
    callForm = ownCallForm();
}

goodssides::Mode TF_Spxxgl_Add::sideRowMode() const
{
    // Modify2 works on the goods' own side rows, Modify on the editing copies.
    return m_role == Role::Modification ? goodssides::Mode::Modify2 : goodssides::Mode::Modify;
}

goodssides::Owner TF_Spxxgl_Add::storedSideOwner() const
{
    // The owner is stored under retValue in Modification and under the placeholder number
    // otherwise.
    return sideOwner(m_role == Role::Modification ? retValue : goodsentry::placeholderSn);
}

void TF_Spxxgl_Add::btnDeledwClick()
{
    const qint64 id = currentId(ui->cxGridDwView);
    if (!id || !msg::askYesNo(QStringLiteral("您确定要删除该辅助单位吗！"), this))
        return;
    // A refusal is shown; the list reopens either way.
    if (const QString refusal = goodssides::deleteUnit(sideRowMode(), storedSideOwner(), id); !refusal.isEmpty())
        msg::showInfo(refusal, this);
    query(dwQuery)->reopen();
}

void TF_Spxxgl_Add::btnAddtmClick()
{
    openSideDialog(QStringLiteral("TF_Spxxgl_Tm"), sideMode(m_role == Role::Modification, true));
}

void TF_Spxxgl_Add::btnModitmClick()
{
    // Modifying needs a current barcode row.
    if (currentId(ui->cxGridTmView))
        openSideDialog(QStringLiteral("TF_Spxxgl_Tm"), sideMode(m_role == Role::Modification, false));
}

void TF_Spxxgl_Add::btnDeletmClick()
{
    const qint64 id = currentId(ui->cxGridTmView);
    if (!id || !msg::askYesNo(QStringLiteral("您确定要删除该条码吗！"), this))
        return;
    if (const QString refusal = goodssides::deleteBarcode(sideRowMode(), storedSideOwner(), id); !refusal.isEmpty())
        msg::showInfo(refusal, this);
    query(tmQuery)->reopen();
}

// --- save ---

goodsentry::NewGoods TF_Spxxgl_Add::readForm() const
{
    goodsentry::NewGoods g;
    g.className = ui->gc_name->text();
    g.classCid = m_classCid;
    g.classSn = m_classSn;
    g.sn = ui->g_sn->text();
    g.name = ui->g_name->text();
    g.ggName = ui->gg_name->text();
    // Combos with nothing chosen give "" rather than their text.
    g.dwName = ui->ComDw->currentIndex() < 0 ? QString() : ui->ComDw->currentText();
    g.sptm = ui->g_sptm->text();
    g.colorName = ui->comColor->currentIndex() < 0 ? QString() : ui->comColor->currentText();
    g.hjName = ui->comHjxx->currentIndex() < 0 ? QString() : ui->comHjxx->currentText();
    g.sccs = ui->g_sccs->text();
    g.bz = ui->g_bz->text();
    g.jj = ui->g_jj->value();
    g.sj = ui->g_sj->value();
    g.sj1 = ui->g_sj1->value();
    g.sj2 = ui->g_sj2->value();
    g.sj3 = ui->g_sj3->value();
    g.sj4 = ui->g_sj4->value();
    g.sj5 = ui->g_sj5->value();
    g.zdkc = ui->g_zdkc->value();
    g.kc = ui->g_kc->value();
    g.pjjj = ui->g_pjjj->value();
    g.cbze = ui->tcbze->value();
    g.isZp = ui->chkZp->isChecked();
    g.tssp = ui->chkTssp->isChecked();
    return g;
}

void TF_Spxxgl_Add::btnOKClick()
{
    const goodsentry::NewGoods g = readForm();
    // addGoods checks and stores the goods; on a refusal the form stays as typed.
    const QString refusal = goodsentry::addGoods(g, curAdmin, amountDecimals);
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    ListQuery *catalogue = query(QStringLiteral("Q_Goods"));
    // Records whether the catalogue had been opened on SQL. The query is closed either way and
    // reopened only if it had been open.
    const bool listOpen = catalogue->isOpen() && !catalogue->sql().isEmpty();
    catalogue->close();
    // "cgjh" marks a caller that wants the saved number back: the number is trimmed, handed over
    // in newGoodsSn, and the window accepts.
    if (newGoodsSn == QLatin1String("cgjh")) {
        newGoodsSn = g.sn.trimmed();
        accept();
        return;
    }
    // Clears the form and the editing copies for the next goods.
    resetEntry();
    classPick();   // the same class again, and its next number when numbering by serial
    if (listOpen)
        catalogue->reopen();
    ui->g_name->setFocus();
}
