/*
 * Builds the supplier chooser over the data module's shared Q_Ghsxx query. The constructor lays
 * out the grid and wires the search edit and buttons. openList fills the query with the enabled
 * suppliers in id order, and ghsFilter narrows the grid and puts the cursor on the first match.
 * Choosing reads the code and name from the query's row at the grid's current row, hides the panel
 * and emits chosen. Add and modify run a master-data dialog modally, then reopen the query and
 * apply the current key again, so the list shows the edit.
 */
#include "trading/supplierpanel.h"
#include "ui_supplierpanel.h"

#include "core/datamodule.h"
#include "core/listquery.h"
#include "core/session.h"
#include "platform/datagrid.h"
#include "shell/modules.h"

#include <QDialog>

SupplierPanel::SupplierPanel(QWidget *parent) : QFrame(parent), ui(new Ui::SupplierPanel)
{
    ui->setupUi(this);
    DataGrid *g = ui->cxGridGhsView;
    g->setDataSet(query());
    // The name column's footer counts the suppliers the grid shows.
    g->addColumn(QStringLiteral("ghs_name"), QStringLiteral("供货商名称"), 180).summary().setKind(GridSummary::Kind::Count);
    g->addColumn(QStringLiteral("ghs_lxr"), QStringLiteral("联系人"), 80);
    g->addColumn(QStringLiteral("ghs_tele"), QStringLiteral("联系电话"), 110);
    g->addColumn(QStringLiteral("ghs_address"), QStringLiteral("联系地址"), 200);
    g->addColumn(QStringLiteral("gt_name"), QStringLiteral("供货商类型"), 90);
    // These columns exist in the grid but stay hidden. Field names are ASCII; captions may be
    // Chinese, so they are decoded as UTF-8.
    const QList<QPair<const char *, const char *>> hidden = {
        {"id", "id"}, {"ghs_sn", "ghs_sn"}, {"ghs_jm", "ghs_jm"}, {"z_name", "所属地区"}, {"ghs_lwje2", "我方应付金额"},
        {"ghs_default", "默认供货商"}, {"ghs_forbid", "禁用"}, {"ghs_note", "备注"}, {"ghs_pl", "ghs_pl"}};
    for (const auto &h : hidden)
        g->addColumn(QString::fromLatin1(h.first), QString::fromUtf8(h.second)).setVisible(false);
    // With header filters off, the search edit is the only way to narrow the list.
    g->setHeaderFiltersEnabled(false);
    g->applyColumns();
    // textEdited fires only on typing, not on setText, so setting the edit from code does not
    // filter.
    connect(ui->tkey, &QLineEdit::textEdited, this, [this](const QString &t) { ghsFilter(t.trimmed()); });
    connect(ui->btnGhsOK, &QPushButton::clicked, this, &SupplierPanel::btnGhsOKClick);
    connect(ui->btnGhsAdd, &QPushButton::clicked, this, &SupplierPanel::btnGhsAddClick);
    connect(ui->btnGhsModi, &QPushButton::clicked, this, &SupplierPanel::btnGhsModiClick);
    connect(ui->btnGhsExit, &QPushButton::clicked, this, &SupplierPanel::btnGhsExitClick);
    connect(g, &DataGrid::rowDoubleClicked, this, &SupplierPanel::btnGhsOKClick);
    // The panel stays hidden until showFiltered is called.
    hide();
}

SupplierPanel::~SupplierPanel() { delete ui; }

const QString &SupplierPanel::listSql()
{
    static const QString sql = QStringLiteral("select * from jxc_ghsxx where ghs_forbid=0 order by id");
    return sql;
}

ListQuery *SupplierPanel::query() const { return TF_DataModule::instance()->query(QStringLiteral("Q_Ghsxx")); }
DataGrid *SupplierPanel::grid() const { return ui->cxGridGhsView; }
QLineEdit *SupplierPanel::tkey() const { return ui->tkey; }
QPushButton *SupplierPanel::btnGhsAdd() const { return ui->btnGhsAdd; }

void SupplierPanel::openList() { query()->open(listSql()); }

void SupplierPanel::showFiltered(const QString &key)
{
    // The query is opened only on first use. Later shows keep its rows, which add and modify
    // reopen.
    if (!query()->isOpen())
        openList();
    show();
    raise();
    ghsFilter(key);
}

void SupplierPanel::ghsFilter(const QString &key)
{
    ui->cxGridGhsView->setSearch({QStringLiteral("ghs_name"), QStringLiteral("ghs_jm"), QStringLiteral("ghs_sn"),
                                  QStringLiteral("ghs_tele"), QStringLiteral("ghs_address")},
                                 key);
    // Putting the cursor on row 0 lets OK pick the first match at once. With no rows, the current
    // row is left as it is.
    if (ui->cxGridGhsView->rowCount() > 0)
        ui->cxGridGhsView->setCurrentRow(0);
}

void SupplierPanel::btnGhsOKClick()
{
    DataGrid *g = ui->cxGridGhsView;
    const int r = g->currentRow();
    // With no current row nothing is emitted and the panel stays open.
    if (r < 0)
        return;
    const RowSet &rows = query()->rows();
    hide();
    emit chosen(rows.text(r, QStringLiteral("ghs_sn")), rows.text(r, QStringLiteral("ghs_name")));
}

void SupplierPanel::btnGhsAddClick()
{
    // If the registry gives no dialog, the list is still reopened.
    if (QDialog *d = modules::window(QStringLiteral("TF_Ghsgl_Add"), window()))
        d->exec();
    query()->reopen();
    ghsFilter(ui->tkey->text().trimmed());
}

void SupplierPanel::btnGhsModiClick()
{
    const int r = ui->cxGridGhsView->currentRow();
    if (r < 0)
        return;
    QDialog *d = modules::window(QStringLiteral("TF_Ghsgl_Modi"), window());
    if (!d)
        return;
    // The modify dialog edits the supplier named in curGhsSn; the document keeps its own.
    const QString kept = curGhsSn;
    curGhsSn = query()->rows().text(r, QStringLiteral("ghs_sn"));
    d->exec();
    // The document's own supplier code is restored once the dialog returns, however it was closed.
    curGhsSn = kept;
    query()->reopen();
    ghsFilter(ui->tkey->text().trimmed());
}

void SupplierPanel::btnGhsExitClick() { hide(); }
