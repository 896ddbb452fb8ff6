#include "shell/role.h"
#include "ui_role.h"

#include "core/datamodule.h"
#include "core/listquery.h"
#include "platform/datagrid.h"
#include "platform/messages.h"
#include "shell/gridrows.h"
#include "shell/roleedit.h"
#include "shell/roles.h"

#include <QKeyEvent>

TF_Role::TF_Role(QWidget *parent)
    : QDialog(parent), ui(new Ui::TF_Role), m_query(F_DataModule->query(QStringLiteral("Q_Role")))
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    DataGrid *g = ui->cxGrid;
    g->setDataSet(m_query);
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

DataGrid *TF_Role::grid() const { return ui->cxGrid; }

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

void TF_Role::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Role::FormActivate() { reopen(QString()); }

void TF_Role::FormClose() { m_query->close(); }

void TF_Role::done(int r)
{
    FormClose();
    QDialog::done(r);
}

void TF_Role::reopen(const QString &code)
{
    m_query->open(roles::listSql);
    setCurrentByText(ui->cxGrid, QStringLiteral("r_sn"), code);
}

QString TF_Role::currentText(const QString &field) const
{
    const int r = ui->cxGrid->currentRow();
    return r < 0 ? QString() : m_query->rows().text(r, field);
}

void TF_Role::btn_AddClick()
{
    if (addDialog()->exec() == QDialog::Accepted)
        reopen(addDialog()->addedCode());
}

void TF_Role::btn_ModiClick()
{
    if (ui->cxGrid->rowCount() == 0 || ui->cxGrid->currentRow() < 0)
        return;
    const QString code = currentText(QStringLiteral("r_sn"));
    const QString refusal = roles::modifyRefusal(code);
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    modiDialog()->setRowId(currentText(QStringLiteral("id")));
    if (modiDialog()->exec() == QDialog::Accepted)
        reopen(code);
}

void TF_Role::btn_DeleClick()
{
    if (ui->cxGrid->rowCount() == 0 || ui->cxGrid->currentRow() < 0)
        return;
    const QString refusal = roles::deleteRefusal(currentText(QStringLiteral("r_sn")));
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    if (!msg::askYesNo(QStringLiteral("您确定要删除选中的角色吗？"), this))
        return;
    roles::deleteRole(currentText(QStringLiteral("id")));
    reopen(QString());
}

void TF_Role::btn_ExitClick() { close(); }

void TF_Role::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape)
        close();
    else
        QDialog::keyPressEvent(e);
}
