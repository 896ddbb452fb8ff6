/*
 * The role dialogs' shared behaviour and their two saves. OK refuses an empty name, then calls the
 * subclass's saveRole. A non-empty return is shown and keeps the dialog open; otherwise the role
 * list query Q_Role is reopened and the dialog accepted. The add dialog starts from an empty,
 * unticked tree, while the modify dialog fills it from the stored row of its id.
 */
#include "shell/roleedit.h"
#include "ui_roleedit.h"

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "shell/rightstree.h"
#include "shell/roles.h"


RoleEditDialog::RoleEditDialog(const QString &caption, QWidget *parent) : EntryDialog(parent), ui(new Ui::RoleEdit)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    setWindowTitle(caption);
    connect(ui->btnOK, &QPushButton::clicked, this, &RoleEditDialog::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &RoleEditDialog::btnCancelClick);
    connect(ui->chkSele, &QCheckBox::clicked, this, &RoleEditDialog::chkSeleClick);
}

RoleEditDialog::~RoleEditDialog() { delete ui; }

QLineEdit *RoleEditDialog::tname() const { return ui->tname; }
QTreeWidget *RoleEditDialog::chkTree() const { return ui->chkTree; }
QCheckBox *RoleEditDialog::chkSele() const { return ui->chkSele; }

void RoleEditDialog::setChkTree()
{
    rightstree::setChkTree(ui->chkTree);
    ui->chkSele->setChecked(false);
    ui->tname->clear();
    ui->tname->setFocus();
}

void RoleEditDialog::chkSeleClick() { rightstree::checkAll(ui->chkTree, ui->chkSele->isChecked()); }

void RoleEditDialog::btnOKClick()
{
    // Only names that are blank after trimming are refused here; the stored name is trimmed again
    // in roles.cpp.
    if (ui->tname->text().trimmed().isEmpty()) {
        msg::showInfo(QStringLiteral("角色名称必须填写！"), this);
        return;
    }
    if (const QString refusal = saveRole(); !refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    F_DataModule->query(QStringLiteral("Q_Role"))->open(roles::listSql);
    accept();
}

void RoleEditDialog::btnCancelClick() { reject(); }

// ---------------------------------------------------------------------------------------

TF_Role_Add::TF_Role_Add(QWidget *parent) : RoleEditDialog(QStringLiteral("增加角色"), parent)
{
    setObjectName(QStringLiteral("TF_Role_Add"));
}

void TF_Role_Add::FormActivate() { setChkTree(); }

QString TF_Role_Add::saveRole()
{
    // The new code is kept for addedCode, which the list reopens at; this save never refuses.
    m_code = roles::addRole(ui->tname->text(), rightstree::rightsOf(ui->chkTree));
    return QString();
}

// ---------------------------------------------------------------------------------------

TF_Role_Modi::TF_Role_Modi(QWidget *parent) : RoleEditDialog(QStringLiteral("修改角色"), parent)
{
    setObjectName(QStringLiteral("TF_Role_Modi"));
}

void TF_Role_Modi::FormActivate()
{
    setChkTree();
    // The name is read again by id rather than taken from the list, so the dialog shows the row as
    // it is now.
    ui->tname->setText(db::getSqlValue(QStringLiteral("select r_name from jxc_role where id=?"), {m_id.toLongLong()}));
    rightstree::loadRights(ui->chkTree, roles::rightsOf(m_id));
}

QString TF_Role_Modi::saveRole()
{
    // A refusal here, such as the row having been deleted on another workstation, keeps the dialog
    // open.
    return roles::modifyRole(m_id, m_code, ui->tname->text(), rightstree::rightsOf(ui->chkTree));
}
