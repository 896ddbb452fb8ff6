/*
 * Manages supplier types in a single window, with a grid over the data module's Q_GhsType query
 * and an inline edit panel instead of an entry dialog. m_adding and m_editId carry what the panel
 * edits from btnAdd or btnModi through to btnOK, and add and modify stay disabled while the panel
 * is shown. Database work goes to the partners functions. On exit, the current type name is pushed
 * into an open supplier add or modify dialog.
 */
#include "masterdata/ghsgltype.h"
#include "ui_ghsgltype.h"

#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "masterdata/codelist.h"
#include "masterdata/partnerentry.h"
#include "masterdata/partners.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "shell/modules.h"

namespace {
const QString typeSql = QStringLiteral("select * from jxc_ghstype order by id");
} // namespace

TF_Ghsgl_Type::TF_Ghsgl_Type(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Ghsgl_Type)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    // gt_default is shown as stored and read back through strToBool when a row is modified.
    codelist::setUp(ui->cxGrid, query(),
                    {{QStringLiteral("gt_sn"), QStringLiteral("编号"), 90},
                     {QStringLiteral("gt_name"), QStringLiteral("供货商类型"), 200},
                     {QStringLiteral("gt_default"), QStringLiteral("默认选择"), 80}});
    ui->pnlEdit->hide();
    connect(ui->btnAdd, &QPushButton::clicked, this, &TF_Ghsgl_Type::btnAddClick);
    connect(ui->btnModi, &QPushButton::clicked, this, &TF_Ghsgl_Type::btnModiClick);
    connect(ui->btnDel, &QPushButton::clicked, this, &TF_Ghsgl_Type::btnDelClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &TF_Ghsgl_Type::btnExitClick);
    connect(ui->btnOK, &QPushButton::clicked, this, &TF_Ghsgl_Type::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TF_Ghsgl_Type::btnCancelClick);
    connect(ui->cxGrid, &DataGrid::rowDoubleClicked, this, &TF_Ghsgl_Type::btnModiClick);
}

TF_Ghsgl_Type::~TF_Ghsgl_Type() { delete ui; }

DataGrid *TF_Ghsgl_Type::grid() const { return ui->cxGrid; }
QLineEdit *TF_Ghsgl_Type::tname() const { return ui->tname; }
QCheckBox *TF_Ghsgl_Type::chkDefault() const { return ui->chkDefault; }
QWidget *TF_Ghsgl_Type::pnlEdit() const { return ui->pnlEdit; }
ListQuery *TF_Ghsgl_Type::query() const { return TF_DataModule::instance()->query(QStringLiteral("Q_GhsType")); }
QString TF_Ghsgl_Type::currentText(const QString &field) const { return codelist::currentText(ui->cxGrid, query(), field); }

void TF_Ghsgl_Type::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Ghsgl_Type::FormActivate()
{
    // Each showing starts with the panel closed and the first row current.
    showPanel(false);
    reopen(0);
}

void TF_Ghsgl_Type::done(int r)
{
    query()->close();
    QDialog::done(r);
}

void TF_Ghsgl_Type::reopen(qint64 id) { codelist::reopen(ui->cxGrid, query(), typeSql, id); }

void TF_Ghsgl_Type::showPanel(bool on)
{
    ui->pnlEdit->setVisible(on);
    ui->btnAdd->setEnabled(!on);
    ui->btnModi->setEnabled(!on);
    if (on)
        ui->tname->setFocus();
}

void TF_Ghsgl_Type::btnAddClick()
{
    m_adding = true;
    ui->tname->clear();
    ui->chkDefault->setChecked(false);
    showPanel(true);
}

void TF_Ghsgl_Type::btnModiClick()
{
    // The enabled check covers the double-click route, which is connected straight to this slot,
    // so a double-click while the panel is open does not overwrite the fields being edited.
    if (ui->cxGrid->rowCount() == 0 || ui->cxGrid->currentRow() < 0 || !ui->btnModi->isEnabled())
        return;
    m_adding = false;
    // Taken now, so the save renames this row even if the current row moves while the panel is
    // open.
    m_editId = codelist::currentId(ui->cxGrid, query());
    ui->tname->setText(currentText(QStringLiteral("gt_name")));
    ui->chkDefault->setChecked(textutil::strToBool(currentText(QStringLiteral("gt_default"))));
    showPanel(true);
}

void TF_Ghsgl_Type::btnOKClick()
{
    if (ui->tname->text().trimmed().isEmpty()) {
        msg::showInfo(QStringLiteral("供货商类型名称必须填写！"), this);
        return;
    }
    // For an add, id becomes the new row's id. For a modify it stays m_editId, and a refusal
    // leaves the panel open with the typed values.
    qint64 id = m_editId;
    if (m_adding)
        id = partners::addSupplierType(ui->tname->text(), ui->chkDefault->isChecked());
    else if (const QString refusal = partners::modifySupplierType(id, ui->tname->text(), ui->chkDefault->isChecked());
             !refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    // Reopening on id puts the saved row under the cursor, and the panel closes only after a save
    // that went through.
    reopen(id);
    showPanel(false);
}

void TF_Ghsgl_Type::btnCancelClick() { showPanel(false); }

void TF_Ghsgl_Type::btnDelClick()
{
    if (ui->cxGrid->rowCount() == 0 || ui->cxGrid->currentRow() < 0)
        return;
    if (partners::supplierTypeInUse(currentText(QStringLiteral("gt_name")))) {
        msg::showInfo(partners::supplierTypeInUseText(), this);
        return;
    }
    if (!msg::askYesNo(QStringLiteral("您确定要删除当前类型吗！"), this))
        return;
    // Asked again as it goes: a supplier may have been saved with the type meanwhile.
    const QString refusal = partners::deleteSupplierType(codelist::currentId(ui->cxGrid, query()));
    if (!refusal.isEmpty())
        msg::showInfo(refusal, this);
    // Id 0 makes the first row current, whether or not the delete went through.
    reopen(0);
}

void TF_Ghsgl_Type::btnExitClick()
{
    // Only an opener of ghsgl_add or ghsgl_modi gets its types refilled, and any other callForm
    // just closes.
    const QString target = callForm == QLatin1String("ghsgl_add")    ? QStringLiteral("TF_Ghsgl_Add")
                           : callForm == QLatin1String("ghsgl_modi") ? QStringLiteral("TF_Ghsgl_Modi")
                                                                     : QString();
    if (!target.isEmpty())
        if (auto *d = qobject_cast<PartnerEntryDialog *>(modules::window(target, nullptr)))
            d->refillTypes(ui->cxGrid->rowCount() ? currentText(QStringLiteral("gt_name")) : QString());
    accept();
}
