/*
 * Steps the operator through a spreadsheet import on a stacked widget of four pages: instructions
 * and class (goods only), field mapping and row list. The page controls call importwizard, which
 * keeps the operator's mapping in jxc_importchk and row list in jxc_importdata, and the grids are
 * rebuilt from those tables rather than edited in place. m_filling is raised while the window
 * writes into its grids, so that the itemChanged signals this causes are not sent back to the
 * database as ticks. The path opened in btnOpenClick and the class taken in takeClass are kept in
 * fields and reach the list and the import through options().
 */
#include "masterdata/importwindow.h"
#include "ui_importwindow.h"

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/session/session.h"
#include "masterdata/classtree.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidgetItemIterator>

using importwizard::Target;

namespace {

// Columns of the mapping grid: FieldTick carries the jxc_importchk row id in Qt::UserRole, and
// FieldTarget holds a combo as a cell widget.
enum FieldColumn { FieldTick, FieldPicture, FieldExcel, FieldTarget };
// Columns of the row list: RowTick carries the jxc_importdata row id, and RowPicture keeps the
// row's image value in Qt::UserRole.
enum RowColumn { RowTick, RowPicture, RowData, RowStatus };

// Without Qt::ItemIsEditable or ItemIsUserCheckable, the cell can be selected but the operator
// cannot change it.
QTableWidgetItem *readOnly(const QString &text = QString())
{
    auto *it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return it;
}

// The id stored with the tick lets the change handlers update the database row directly, whatever
// position the grid row has.
QTableWidgetItem *tick(bool on, qint64 id)
{
    auto *it = new QTableWidgetItem;
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    it->setData(Qt::UserRole, id);
    return it;
}

// Columns 0 and 1 are the tick and picture columns in both grids, which is why both get the narrow
// width of 40.
void setUpGrid(QTableWidget *g, const QStringList &captions)
{
    g->setColumnCount(int(captions.size()));
    g->setHorizontalHeaderLabels(captions);
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setColumnWidth(0, 40);
    g->setColumnWidth(1, 40);
}

} // namespace

ImportWindow::ImportWindow(Target target, QWidget *parent)
    : QDialog(parent), ui(new Ui::ImportWindow), m_target(target)
{
    ui->setupUi(this);
    const bool goods = target == Target::Goods;
    const bool customers = target == Target::Customers;
    setWindowTitle(goods ? QStringLiteral("导入商品信息")
                         : customers ? QStringLiteral("导入客户数据") : QStringLiteral("导入供货商信息"));

    setUpGrid(ui->gridFields, {QString(), QString(), QStringLiteral("Excel文件的字段"), QStringLiteral("数据库的字段")});
    ui->gridFields->setColumnWidth(FieldExcel, 260);
    setUpGrid(ui->gridRows, {QString(), QString(),
                             goods ? QStringLiteral("商品编号")
                                   : customers ? QStringLiteral("客户名称") : QStringLiteral("供货商名称"),
                             QStringLiteral("导入状态")});
    ui->gridRows->setColumnWidth(RowData, 360);

    // Partners start on the mapping page: no instructions, no class, no numbering.
    ui->lFieldNote->setVisible(!goods);
    ui->lTemplate2->setVisible(!goods);
    ui->chkAutoSn->setVisible(goods);
    ui->btnPrior2->setVisible(goods);
    ui->chkUniqueName->setVisible(goods);
    ui->lRowNote->setVisible(!goods);
    ui->lRowNote->setText(customers ? QStringLiteral("说明：不能导入重复的客户名称")
                                    : QStringLiteral("说明：不能导入重复的供货商名称"));
    // The partners' caption has no step prefix. Goods get the numbered caption when
    // btnNextClassClick shows this page.
    if (!goods)
        ui->lStep2->setText(QStringLiteral("请选择要导入的字段"));

    // The three Prior buttons share one slot, which picks the page to go back to from the current
    // index.
    for (QPushButton *b : {ui->btnCancel0, ui->btnCancel1, ui->btnCancel2, ui->btnCancel3})
        connect(b, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton *b : {ui->btnPrior1, ui->btnPrior2, ui->btnPrior3})
        connect(b, &QPushButton::clicked, this, &ImportWindow::btnPriorClick);
    connect(ui->btnStart, &QPushButton::clicked, this, &ImportWindow::btnStartClick);
    connect(ui->btnNext1, &QPushButton::clicked, this, &ImportWindow::btnNextClassClick);
    connect(ui->btnOpen, &QPushButton::clicked, this, &ImportWindow::btnOpenClick);
    connect(ui->btnNext2, &QPushButton::clicked, this, &ImportWindow::setcxGrid4Value);
    connect(ui->btnImport, &QPushButton::clicked, this, &ImportWindow::btnImportClick);
    connect(ui->chkAll, &QCheckBox::clicked, this, &ImportWindow::chkAllClick);
    connect(ui->lTemplate0, &QLabel::linkActivated, this, &ImportWindow::templateClick);
    connect(ui->lTemplate2, &QLabel::linkActivated, this, &ImportWindow::templateClick);
    connect(ui->classTree, &QTreeWidget::itemClicked, this, &ImportWindow::classNodeClicked);
    // itemChanged also fires for items the code sets (a new item, a new icon or text), so both
    // handlers return while m_filling is raised.
    connect(ui->gridFields, &QTableWidget::itemChanged, this, &ImportWindow::fieldTickChanged);
    connect(ui->gridRows, &QTableWidget::itemChanged, this, &ImportWindow::rowTickChanged);
}

ImportWindow::~ImportWindow() { delete ui; }

ImportWindow::Page ImportWindow::currentPage() const { return Page(ui->pages->currentIndex()); }
ClassTree *ImportWindow::classTree() const { return ui->classTree; }
QTableWidget *ImportWindow::fieldGrid() const { return ui->gridFields; }
QTableWidget *ImportWindow::rowGrid() const { return ui->gridRows; }
QLabel *ImportWindow::className() const { return ui->lClassName; }
QCheckBox *ImportWindow::chkAutoSn() const { return ui->chkAutoSn; }
QCheckBox *ImportWindow::chkAll() const { return ui->chkAll; }
QCheckBox *ImportWindow::chkUniqueName() const { return ui->chkUniqueName; }
QPushButton *ImportWindow::btnImport() const { return ui->btnImport; }

QLabel *ImportWindow::stepCaption(Page page) const
{
    switch (page) {
    case ClassPage: return ui->lStep1;
    case MappingPage: return ui->lStep2;
    case RowsPage: return ui->lStep3;
    case Instructions: break;
    }
    return nullptr;
}

QPushButton *ImportWindow::btnNext(Page page) const
{
    return page == ClassPage ? ui->btnNext1 : page == MappingPage ? ui->btnNext2 : nullptr;
}

importwizard::Options ImportWindow::options() const
{
    importwizard::Options o;
    const bool goods = m_target == Target::Goods;
    o.autoNumber = goods && ui->chkAutoSn->isChecked();
    o.selectAll = ui->chkAll->isChecked();
    o.uniqueName = goods && ui->chkUniqueName->isChecked();
    o.classCid = m_classCid;
    o.classSn = m_classSn;
    return o;
}

// Runs on every showing, so a reopened window starts again with empty grids.
void ImportWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void ImportWindow::FormShow()
{
    m_filling = true;
    ui->gridFields->setRowCount(0);
    ui->gridRows->setRowCount(0);
    m_filling = false;
    if (m_target == Target::Goods) {
        // Goods wait on the instruction page, and btnStartClick leads on to the class page.
        ui->pages->setCurrentIndex(Instructions);
        return;
    }
    ui->pages->setCurrentIndex(MappingPage);
    // Next stays disabled until btnOpenClick has loaded a sheet's captions.
    ui->btnNext2->setEnabled(false);
    // The mapping of an earlier opening of the window is not shown, so it goes.
    try {
        db::runSql(QStringLiteral("delete from jxc_importchk where a_name=?"), {curAdmin});
    } catch (const DbError &e) {
        msg::showInfo(e.message(), this);
    }
}

void ImportWindow::btnStartClick()
{
    ui->pages->setCurrentIndex(ClassPage);
    ui->classTree->reload();
    // The first leaf in tree order is taken.
    QTreeWidgetItemIterator it(ui->classTree);
    // The iterator walks the tree in pre-order, skipping nodes with children. For a tree A{A1,A2},
    // B, the leaf A1 is taken. An empty tree ends the walk and leaves Next disabled.
    while (*it && (*it)->childCount() > 0)
        ++it;
    if (*it) {
        ui->classTree->setCurrentItem(*it);
        takeClass(ui->classTree->currentClass().cid);
    } else {
        ui->btnNext1->setEnabled(false);
    }
}

void ImportWindow::classNodeClicked()
{
    QTreeWidgetItem *item = ui->classTree->currentItem();
    if (!item)
        return;
    // A node with children is refused by disabling Next. m_classCid and m_classSn keep the last
    // leaf taken, but they are only used after Next is pressed.
    if (item->childCount() > 0) {
        ui->btnNext1->setEnabled(false);
        return;
    }
    takeClass(ui->classTree->currentClass().cid);
}

void ImportWindow::takeClass(int cid)
{
    const goodsclasses::ClassRow c = goodsclasses::classOf(cid);
    m_classCid = c.cid;
    m_classSn = c.sn;
    ui->lClassName->setText(c.name);
    // A class with an empty number cannot be moved past.
    ui->btnNext1->setEnabled(!c.sn.isEmpty());
}

// From the row list, every target returns to the mapping page. Other pages step back one page only
// for goods: partners have nothing before the mapping page. For example, goods on MappingPage (2)
// go back to ClassPage (1).
void ImportWindow::btnPriorClick()
{
    const int page = ui->pages->currentIndex();
    if (page == RowsPage)
        ui->pages->setCurrentIndex(MappingPage);
    else if (page > Instructions && m_target == Target::Goods)
        ui->pages->setCurrentIndex(page - 1);
}

void ImportWindow::btnNextClassClick()
{
    try {
        // Clearing the operator's mapping first means the grid filled below starts empty, until a
        // file is opened.
        db::runSql(QStringLiteral("delete from jxc_importchk where a_name=?"), {curAdmin});
    } catch (const DbError &e) {
        msg::showInfo(e.message(), this);
        return;
    }
    fillFieldGrid();
    ui->lStep2->setText(QStringLiteral("第二步：请选择要导入的字段"));
    ui->pages->setCurrentIndex(MappingPage);
    ui->btnNext2->setEnabled(false);
}

void ImportWindow::btnOpenClick()
{
    const QString path = seams::getOpenFileName(this, QStringLiteral("打开"), QString(),
                                                QStringLiteral("(*.xls);;(*.xlsx)"));
    if (path.isEmpty())
        return;
    int columns = 0;
    try {
        // loadMapping rewrites the mapping from the sheet's captions. m_path changes only when
        // this succeeds, so a failed open keeps the earlier file.
        columns = importwizard::loadMapping(m_target, path);
    } catch (const DbError &e) {
        msg::showInfo(e.message(), this);
        return;
    }
    m_path = path;
    ui->lStep2->setText(QStringLiteral("请选择要导入的字段（共") + QString::number(columns) + QStringLiteral("个字段）"));
    fillFieldGrid();
    ui->btnNext2->setEnabled(true);
}

void ImportWindow::fillFieldGrid()
{
    m_filling = true;
    QTableWidget *g = ui->gridFields;
    g->setRowCount(0);
    const auto choices = importwizard::fieldChoices(m_target);
    const QList<importwizard::MappingRow> rows = importwizard::mappingRows();
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const importwizard::MappingRow &m = rows.at(r);
        g->setItem(r, FieldTick, tick(m.sele, m.id));
        g->setItem(r, FieldPicture, readOnly());
        g->setItem(r, FieldExcel, readOnly(m.excelField));
        auto *combo = new QComboBox(g);
        // The first item, with empty data, stands for "no field".
        combo->addItem(QString(), QString());
        for (const auto &[id, caption] : choices)
            combo->addItem(caption, id);
        // findData gives -1 for a stored field id that is not among the choices, and std::max then
        // shows the empty item.
        combo->setCurrentIndex(std::max(0, combo->findData(m.fieldId)));
        combo->setEnabled(m.sele);
        const qint64 id = m.id;
        // activated fires only on the operator's choice, not on setCurrentIndex, so filling the
        // grid writes nothing back. The id is captured by value and outlives the loop.
        connect(combo, &QComboBox::activated, this, [this, combo, id](int) {
            try {
                importwizard::setMappingField(id, combo->currentData().toString());
            } catch (const DbError &e) {
                msg::showInfo(e.message(), this);
            }
        });
        g->setCellWidget(r, FieldTarget, combo);
    }
    m_filling = false;
}

void ImportWindow::fieldTickChanged(QTableWidgetItem *item)
{
    if (m_filling || item->column() != FieldTick)
        return;
    const bool on = item->checkState() == Qt::Checked;
    auto *combo = qobject_cast<QComboBox *>(ui->gridFields->cellWidget(item->row(), FieldTarget));
    try {
        // Unticking also clears i_fieldid in the database, so the combo is reset to the empty item
        // below to match it.
        importwizard::setMappingTicked(item->data(Qt::UserRole).toLongLong(), on);
    } catch (const DbError &e) {
        msg::showInfo(e.message(), this);
        return;
    }
    if (!combo)
        return;
    combo->setEnabled(on);
    if (!on) {
        combo->setCurrentIndex(0);
    } else if (isVisible()) {
        combo->setFocus();
        combo->showPopup();
    }
}

void ImportWindow::setcxGrid4Value()
{
    // The page is switched before the list is built. On an error the count stays 0, and the grid
    // shows whatever listRows returns.
    ui->pages->setCurrentIndex(RowsPage);
    int count = 0;
    try {
        count = importwizard::buildRowList(m_target, m_path, options());
    } catch (const DbError &e) {
        msg::showInfo(e.message(), this);
    }
    const QString what = m_target == Target::Goods       ? QStringLiteral("商品资料")
                         : m_target == Target::Customers ? QStringLiteral("客户资料")
                                                         : QStringLiteral("供货商资料");
    ui->lStep3->setText(QStringLiteral("选择要导入的 ") + what + QStringLiteral("（共") + QString::number(count) +
                        QStringLiteral("条记录）"));
    // Import is only enabled while "all" is ticked; chkAllClick toggles it with the box.
    ui->btnImport->setEnabled(ui->chkAll->isChecked());
    fillRowGrid();
}

void ImportWindow::fillRowGrid()
{
    m_filling = true;
    QTableWidget *g = ui->gridRows;
    g->setRowCount(0);
    const QList<importwizard::ListRow> rows = importwizard::listRows();
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        g->setItem(r, RowTick, tick(rows.at(r).sele, rows.at(r).id));
        g->setItem(r, RowPicture, readOnly());
        g->setItem(r, RowData, readOnly(rows.at(r).data));
        g->setItem(r, RowStatus, readOnly());
        // Called while m_filling is already raised, so setting the icon and status sends no tick.
        showRowResult(r, rows.at(r));
    }
    m_filling = false;
}

void ImportWindow::showRowResult(int listIndex, const importwizard::ListRow &row)
{
    QTableWidget *g = ui->gridRows;
    // listIndex is the row's position in the list as importRows counts it. An index outside the
    // grid is ignored.
    if (listIndex < 0 || listIndex >= g->rowCount())
        return;
    // The flag is saved and restored, so a call from fillRowGrid leaves it raised, and a call from
    // the import callback lowers it again afterwards.
    const bool filling = m_filling;
    m_filling = true;
    // Imported shows the apply icon and Failed the critical icon. Any other image, such as a row
    // not yet handled, shows the file icon.
    const QStyle::StandardPixmap icon = row.image == importwizard::Imported ? QStyle::SP_DialogApplyButton
                                        : row.image == importwizard::Failed ? QStyle::SP_MessageBoxCritical
                                                                            : QStyle::SP_FileIcon;
    g->item(listIndex, RowPicture)->setIcon(style()->standardIcon(icon));
    g->item(listIndex, RowPicture)->setData(Qt::UserRole, row.image);
    g->item(listIndex, RowStatus)->setText(row.status);
    m_filling = filling;
}

void ImportWindow::rowTickChanged(QTableWidgetItem *item)
{
    if (m_filling || item->column() != RowTick)
        return;
    try {
        importwizard::setRowTicked(item->data(Qt::UserRole).toLongLong(), item->checkState() == Qt::Checked);
    } catch (const DbError &e) {
        msg::showInfo(e.message(), this);
    }
}

void ImportWindow::chkAllClick()
{
    const bool on = ui->chkAll->isChecked();
    try {
        // This ticks or unticks every list row of the operator. The grid is rebuilt so that its
        // ticks show the new state.
        importwizard::setAllTicked(on);
    } catch (const DbError &e) {
        msg::showInfo(e.message(), this);
        return;
    }
    ui->btnImport->setEnabled(on);
    fillRowGrid();
}

void ImportWindow::btnImportClick()
{
    importwizard::Summary s;
    // Import is disabled for the whole run and enabled again whether it ends normally or with an
    // error.
    ui->btnImport->setEnabled(false);
    // Every row's result goes into the list as it is handled; the list is scrolled and
    // repainted a few times a second, since a repaint per row would cost more than the
    // row itself on a catalogue of thousands.
    QElapsedTimer sincePaint;
    sincePaint.start();
    try {
        s = importwizard::importRows(m_target, m_path, options(),
                                     [this, &sincePaint](int index, const importwizard::ListRow &row) {
                                         showRowResult(index, row);
                                         // Rows handled within 50 ms of the last repaint only
                                         // update their cells, which means at most about 20
                                         // repaints a second. For example, 5000 rows at 1 ms each
                                         // give roughly 100 repaints.
                                         if (sincePaint.elapsed() < 50)
                                             return;
                                         ui->gridRows->scrollToItem(ui->gridRows->item(index, RowData));
                                         // Input events are excluded, so the operator cannot act
                                         // on the window while the run's transaction is open. Only
                                         // painting and other events go through.
                                         QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                         sincePaint.restart();
                                     });
    } catch (const DbError &e) {
        ui->btnImport->setEnabled(true);
        msg::showInfo(e.message(), this);
        // A failed run stored nothing: the list shows again what stands (none at all when
        // even that cannot be read, rather than results that were never stored).
        try {
            // listRows reads the stored list again. Results that the failed run only showed are
            // replaced by what was stored before it.
            fillRowGrid();
        } catch (const DbError &) {
            ui->gridRows->setRowCount(0);
        }
        return;
    }
    ui->btnImport->setEnabled(true);
    // The summary counts total, imported, failed and cancelled rows.
    msg::showInfo(s.text(), this);
}

// A target outside the three cases gets an empty file name.
QString ImportWindow::templateFile() const
{
    switch (m_target) {
    case Target::Goods: return QStringLiteral("商品信息模板.xls");
    case Target::Suppliers: return QStringLiteral("供货商模板.xls");
    case Target::Customers: return QStringLiteral("客户模板.xls");
    }
    return {};
}

// The template is opened from the templates folder by the shell's default program for the file.
void ImportWindow::templateClick() { seams::openWithShell(apppaths::templateDir() + templateFile()); }
