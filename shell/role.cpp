/*
 * The role list window. It lists Q_Role through ListWindow, keyed by r_sn, and opens the add and
 * modify dialogs, each made once and reused. Modify and delete first ask roles.cpp for a refusal
 * on the current row. After an accepted dialog or a delete, the list is reopened.
 */
#include "shell/role.h"
#include "ui_role.h"

#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "shell/roleedit.h"
#include "shell/roles.h"


TF_Role::TF_Role(QWidget *parent)
    : ListWindow(QStringLiteral("Q_Role"), roles::listSql, QStringLiteral("r_sn"), parent), ui(new Ui::TF_Role)
{
    ui->setupUi(this);
    DataGrid *g = ui->cxGrid;
    setGrid(g);
    // The right strings stay hidden: the list shows code and name only.
    g->addColumn(QStringLiteral("r_sn"), QStringLiteral("角色编号"), 120);
    g->addColumn(QStringLiteral("r_name"), QStringLiteral("角色名称"), 260);
    g->applyColumns();
    connect(g, &DataGrid::rowDoubleClicked, this, &TF_Role::btn_ModiClick);

    connect(ui->btn_Add, &QPushButton::clicked, this, &TF_Role::btn_AddClick);
    connect(ui->btn_Modi, &QPushButton::clicked, this, &TF_Role::btn_ModiClick);
    connect(ui->btn_Dele, &QPushButton::clicked, this, &TF_Role::btn_DeleClick);
    connect(ui->btn_Exit, &QPushButton::clicked, this, &TF_Role::btn_ExitClick);
}

TF_Role::~TF_Role() { delete ui; }

TF_Role_Add *TF_Role::addDialog()
{
    if (!m_add)
        m_add = new TF_Role_Add(this);
    return m_add;
}

TF_Role_Modi *TF_Role::modiDialog()
{
    if (!m_modi)
        m_modi = new TF_Role_Modi(this);
    return m_modi;
}

void TF_Role::btn_AddClick()
{
    // A cancelled add leaves the list as it was.
    if (addDialog()->exec() == QDialog::Accepted)
        reopen(addDialog()->addedCode());
}

void TF_Role::btn_ModiClick()
{
    if (!hasCurrentRow())
        return;
    const QString code = currentText(QStringLiteral("r_sn"));
    const QString refusal = roles::modifyRefusal(code);
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    // The dialog gets both the row id, which it reads and writes by, and the listed code, which
    // its save checks the row still carries.
    modiDialog()->setRow(currentText(QStringLiteral("id")), code);
    if (modiDialog()->exec() == QDialog::Accepted)
        reopen(code);
}

void TF_Role::btn_DeleClick()
{
    if (!hasCurrentRow())
        return;
    // Checked before asking, so a role in use or the administrator role is refused without a
    // question.
    const QString refusal = roles::deleteRefusal(currentText(QStringLiteral("r_sn")));
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    if (!msg::askYesNo(QStringLiteral("您确定要删除选中的角色吗？"), this))
        return;
    // Asked again as it goes: an operator may have been given the role meanwhile.
    if (const QString late = roles::deleteRole(currentText(QStringLiteral("id"))); !late.isEmpty())
        msg::showInfo(late, this);
    // Reopened even after a late refusal, so the list is read again in either case.
    reopen();
}

void TF_Role::btn_ExitClick() { close(); }
