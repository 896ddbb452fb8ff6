/*
 * The operator list window: a grid over the query Q_Admin, driven by buttons, a context menu, a
 * double-click and F2 for search, add, modify, delete, and copy and paste. Add and modify run
 * dialogs that are made on first use and then kept. After an accepted dialog, a delete or a paste,
 * the list is reopened, given the affected operator's code where there is one. Copy fills m_copy
 * from the current row; the paste action is enabled only while that buffer is set, and each
 * activation clears it.
 */
#include "shell/admin.h"
#include "ui_admin.h"

#include "core/database/listquery.h"
#include "core/text/textutil.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "shell/adminedit.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTableView>

TF_Admin::TF_Admin(QWidget *parent)
    : ListWindow(QStringLiteral("Q_Admin"), operators::listSql, QStringLiteral("a_sn"), parent), ui(new Ui::TF_Admin)
{
    ui->setupUi(this);
    DataGrid *g = ui->cxGrid;
    setGrid(g);
    g->addColumn(QStringLiteral("a_sn"), QStringLiteral("编号"), 100);
    g->addColumn(QStringLiteral("a_name"), QStringLiteral("用户名称"), 200);
    g->addColumn(QStringLiteral("r_name"), QStringLiteral("所属角色"), 200);
    g->applyColumns();
    g->setCountCaption(QStringLiteral("数量："));

    m_menu = new QMenu(this);
    m_menu->addAction(QStringLiteral("增加(&V)"), this, &TF_Admin::btn_AddClick);
    m_menu->addAction(QStringLiteral("修改(&W)"), this, &TF_Admin::btn_ModiClick);
    m_menu->addAction(QStringLiteral("删除(&X)"), this, &TF_Admin::btn_DeleClick);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("复制操作员(&Y)"), this, &TF_Admin::copyOperatorClick);
    // m_paste is kept so the popup and FormActivate can switch it; it starts disabled because
    // nothing has been copied yet.
    m_paste = m_menu->addAction(QStringLiteral("粘贴操作员(&Z)"), this, &TF_Admin::pasteOperatorClick);
    m_paste->setEnabled(false);
    g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g->view(), &QWidget::customContextMenuRequested, this, [this, g](const QPoint &pos) {
        // Refreshed from m_copy.isSet on every popup, so the action matches the buffer even after
        // FormActivate has cleared it.
        m_paste->setEnabled(m_copy.isSet);
        m_menu->popup(g->view()->viewport()->mapToGlobal(pos));
    });
    connect(g, &DataGrid::rowDoubleClicked, this, &TF_Admin::btn_ModiClick);

    connect(ui->btnSearch2, &QPushButton::clicked, this, &TF_Admin::btnSearch2Click);
    connect(ui->btn_Add, &QPushButton::clicked, this, &TF_Admin::btn_AddClick);
    connect(ui->btn_Modi, &QPushButton::clicked, this, &TF_Admin::btn_ModiClick);
    connect(ui->btn_Dele, &QPushButton::clicked, this, &TF_Admin::btn_DeleClick);
    connect(ui->btn_Exit, &QPushButton::clicked, this, &TF_Admin::btn_ExitClick);
}

TF_Admin::~TF_Admin() { delete ui; }

QLineEdit *TF_Admin::tkey() const { return ui->tkey; }

TF_Admin_Add *TF_Admin::addDialog()
{
    // Parented to this window, so Qt deletes the dialog with it; later calls reuse the same
    // instance and its last state.
    if (!m_add)
        m_add = new TF_Admin_Add(this);
    return m_add;
}

TF_Admin_Modi *TF_Admin::modiDialog()
{
    if (!m_modi)
        m_modi = new TF_Admin_Modi(this);
    return m_modi;
}

void TF_Admin::FormActivate()
{
    ListWindow::FormActivate();
    // A copy taken before this activation can no longer be pasted.
    m_copy.isSet = false;
    m_paste->setEnabled(false);
}

void TF_Admin::btnSearch2Click()
{
    // Names are stored through safeText2; the key takes that form so a "-" in a name is found.
    const QString key = textutil::safeText2(ui->tkey->text().trimmed());
    ui->cxGrid->setSearch({QStringLiteral("a_name"), QStringLiteral("a_sn")}, key);
    // The first row is selected only when the search finds rows; an empty result leaves no current
    // row, so modify, delete and copy return at once.
    if (ui->cxGrid->rowCount() > 0)
        ui->cxGrid->setCurrentRow(0);
}

void TF_Admin::btn_AddClick()
{
    // addedCode is read only after Accepted; it holds the code from the dialog's last successful
    // save.
    if (addDialog()->exec() == QDialog::Accepted)
        reopen(addDialog()->addedCode());
}

void TF_Admin::btn_ModiClick()
{
    if (!hasCurrentRow())
        return;
    // The code is read before exec because the dialog's save reopens Q_Admin, which can move the
    // current row before reopen(code) runs here.
    const QString code = currentText(QStringLiteral("a_sn"));
    modiDialog()->setRow(currentText(QStringLiteral("id")), code);
    if (modiDialog()->exec() == QDialog::Accepted)
        reopen(code);
}

void TF_Admin::btn_DeleClick()
{
    if (!hasCurrentRow())
        return;
    const QString code = currentText(QStringLiteral("a_sn"));
    // A non-empty refusal is shown, and the delete stops before the operator is asked to confirm.
    const QString refusal = operators::deleteRefusal(code, currentText(QStringLiteral("a_name")));
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    if (!msg::askYesNo(QStringLiteral("您确定要删除当前操作员吗！"), this))
        return;
    // Asked again: another workstation may have saved a document under the name since.
    if (const QString late = operators::deleteOperator(code); !late.isEmpty())
        msg::showInfo(late, this);
    // The list is reopened after any confirmed delete, including one that reported a late refusal.
    reopen();
}

void TF_Admin::btn_ExitClick() { close(); }

void TF_Admin::copyOperatorClick()
{
    if (!hasCurrentRow())
        return;
    // The copy is taken from the query's rows at the grid's current row index.
    m_copy = operators::copyOperator(query()->rows(), ui->cxGrid->currentRow());
    m_paste->setEnabled(true);
}

void TF_Admin::pasteOperatorClick()
{
    if (!m_copy.isSet)
        return;
    QString refusal;
    // pasteOperator returns a code and may fill refusal; the list is reopened with that code even
    // when a refusal was shown.
    const QString code = operators::pasteOperator(m_copy, &refusal);
    if (!refusal.isEmpty())
        msg::showInfo(refusal, this);
    reopen(code);
}

void TF_Admin::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F2)
        btnSearch2Click();
    else
        ListWindow::keyPressEvent(e);   // Esc closes
}
