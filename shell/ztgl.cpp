/*
 * Manages the account-set catalogue from a dialog. Showing it switches the business connection for
 * the catalogue one, fills the grid from jxc_xtzt and offers leftover books for removal; closing
 * switches back to the set named by curDbName. Each button reads the grid's current row into a
 * ZtRow and passes it to an accountsets function or a sub-dialog, then re-reads the catalogue with
 * the same set kept selected. m_open makes each switch of connections happen once, however many
 * times the dialog is shown or closed (done and the destructor both close).
 */
#include "shell/ztgl.h"
#include "ui_ztgl.h"

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "shell/ztgl_add.h"
#include "shell/ztgl_backup.h"
#include "shell/ztgl_modi.h"
#include "shell/ztgl_restore.h"

#include <QMenu>

namespace {
// Every use goes through the data module's one named query, so the grid, currentRow, hasRows and
// reopen all see the same rows.
ListQuery *queryXtzt() { return TF_DataModule::instance()->query(QStringLiteral("QueryXtzt")); }
} // namespace

TF_Ztgl::TF_Ztgl(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Ztgl)
{
    ui->setupUi(this);
    DataGrid *g = ui->cxGrid1;
    g->setDataSet(queryXtzt());
    g->addColumn(QStringLiteral("zt_sn"), QStringLiteral("编号"), 90);
    g->addColumn(QStringLiteral("zt_name"), QStringLiteral("帐套名称"), 200);
    g->addColumn(QStringLiteral("default_mark"), QStringLiteral("默认帐套"), 80);
    g->addColumn(QStringLiteral("forbid_mark"), QStringLiteral("是否禁用"), 80);
    g->addColumn(QStringLiteral("zt_note"), QStringLiteral("备注"), 200);
    g->setCountPlace(DataGrid::CountPlace::NextColumn);
    g->setCountCaption(QStringLiteral("合计:"));
    g->applyColumns();

    // Parented to the button, so Qt deletes the menu with it.
    auto *menu = new QMenu(ui->btn_Backup);
    menu->addAction(QStringLiteral("备份帐套数据到文件(&Y)"), this, &TF_Ztgl::btn_BackUpClick);
    menu->addAction(QStringLiteral("从帐套备份文件恢复数据(&Z)"), this, &TF_Ztgl::btn_RestoreClick);
    ui->btn_Backup->setMenu(menu);

    connect(ui->btn_Add, &QPushButton::clicked, this, &TF_Ztgl::btn_AddClick);
    connect(ui->btn_Modi, &QPushButton::clicked, this, &TF_Ztgl::btn_ModiClick);
    connect(ui->btn_Dele, &QPushButton::clicked, this, &TF_Ztgl::btn_DeleClick);
    connect(ui->btn_Exit, &QPushButton::clicked, this, &TF_Ztgl::btn_ExitClick);
    // A double-click opens the same modify dialog as the button.
    connect(g, &DataGrid::rowDoubleClicked, this, &TF_Ztgl::btn_ModiClick);
}

TF_Ztgl::~TF_Ztgl()
{
    FormClose();
    delete ui;
}

DataGrid *TF_Ztgl::grid() const { return ui->cxGrid1; }

void TF_Ztgl::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Ztgl::FormActivate()
{
    // showEvent calls this on every show; once open, later shows neither switch connections nor
    // re-run the query.
    if (m_open)
        return;
    // The business connection goes first; FormClose reverses both steps in the opposite order.
    db::closeDb();
    db::connectZtDb();
    m_open = true;
    // The catalogue's rows, with the two flags shown as 是/否.
    queryXtzt()->open(QStringLiteral("select jxc_xtzt.*, case when zt_default<>0 then '是' else '否' end as default_mark, "
                                     "case when zt_forbid<>0 then '是' else '否' end as forbid_mark "
                                     "from jxc_xtzt order by id"));
    // Runs on every opening that switched connections, so books left since the last opening are
    // offered again.
    offerLeftoverBooks();
}

void TF_Ztgl::offerLeftoverBooks()
{
    try {
        // Another workstation adding or deleting a set right now: its books are its work
        // in progress, not left over; the next opening looks again.
        const std::optional<QStringList> offered = accountsets::leftoverBooksToOffer();
        // Nothing to offer, or nullopt while another workstation is adding or deleting, ends
        // without a word.
        if (!offered || offered->isEmpty())
            return;
        const QStringList &left = *offered;
        QStringList names;
        for (const QString &file : left)
            names << accountsets::booksLabel(file);
        if (!msg::askYesNo(QStringLiteral("以下数据库不属于任何帐套，是以前删除帐套或建立帐套没有完成时留下的：\r\n\r\n%1"
                                          "\r\n\r\n确定要删除这些数据库吗？")
                               .arg(names.join(QStringLiteral("\r\n"))),
                           this))
            return;
        // Returns the books that could not be dropped; only those are listed afterwards.
        const QStringList kept = accountsets::removeLeftoverBooks(left);
        names.clear();
        for (const QString &file : kept)
            names << accountsets::booksLabel(file);
        if (!names.isEmpty())
            msg::showInfo(QStringLiteral("以下数据库正在被其他工作站使用，没有删除：\r\n\r\n%1").arg(names.join(QStringLiteral("\r\n"))),
                          this);
    } catch (const DbError &e) {
        // Busy: another workstation's add or delete held the catalogue meanwhile, told in a
        // sentence of its own.
        msg::showInfo(e.cause() == DbError::Cause::Busy ? e.message() : QStringLiteral("删除遗留的数据库失败：") + e.message(),
                      this);
    }
}

void TF_Ztgl::FormClose()
{
    // Reached from both done and the destructor; the flag makes the second call do nothing.
    if (!m_open)
        return;
    m_open = false;
    queryXtzt()->close();
    db::closeZtDb();
    // An empty curDbName means no business set was open before, so none is reconnected.
    if (!curDbName.isEmpty())
        db::connectDb(curDbName);
}

void TF_Ztgl::done(int r)
{
    FormClose();
    QDialog::done(r);
}

void TF_Ztgl::reopen()
{
    // The selected set is remembered by id, because a grid row's position may change once the
    // query is re-run.
    const accountsets::ZtRow before = currentRow();
    queryXtzt()->reopen();
    const RowSet &rows = queryXtzt()->rows();
    // Grid rows map to query rows through sourceRow; when no row still has that id (the set was
    // deleted), the grid keeps whatever current row it has.
    for (int i = 0; i < ui->cxGrid1->rowCount(); ++i)
        if (rows.value(ui->cxGrid1->sourceRow(i), QStringLiteral("id")).toLongLong() == before.id)
            ui->cxGrid1->setCurrentRow(i);
}

bool TF_Ztgl::hasRows() const { return queryXtzt()->rows().rowCount() > 0; }

accountsets::ZtRow TF_Ztgl::currentRow() const
{
    accountsets::ZtRow z;
    const int r = ui->cxGrid1->currentRow();
    const RowSet &rows = queryXtzt()->rows();
    if (r < 0 || r >= rows.rowCount())
        return z;
    z.id = rows.value(r, QStringLiteral("id")).toLongLong();
    z.sn = rows.text(r, QStringLiteral("zt_sn"));
    z.name = rows.text(r, QStringLiteral("zt_name"));
    z.note = rows.text(r, QStringLiteral("zt_note"));
    z.dbName = rows.text(r, QStringLiteral("zt_dbname"));
    // The flag is compared as text with "True"; any other text counts as not default.
    z.isDefault = rows.text(r, QStringLiteral("zt_default")) == QLatin1String("True");
    return z;
}

void TF_Ztgl::btn_AddClick()
{
    TF_Ztgl_Add dlg(this);
    if (dlg.exec() == QDialog::Accepted)
        reopen();
}

void TF_Ztgl::btn_ModiClick()
{
    // With an empty list there is no set to act on; delete, backup and restore open with the same
    // guard.
    if (!hasRows())
        return;
    TF_Ztgl_Modi dlg(currentRow(), this);
    dlg.exec();
    // Runs whether the dialog was accepted or cancelled; an error is shown and the list is re-read
    // all the same.
    try {
        accountsets::setDefaultZT();
    } catch (const DbError &e) {
        msg::showInfo(e.message(), this);
    }
    reopen();
}

void TF_Ztgl::btn_DeleClick()
{
    if (!hasRows())
        return;
    const accountsets::ZtRow z = currentRow();
    // Checked before the confirmation, so the operator is not asked to confirm a delete that will
    // be refused; deleteAccountSet may still return a refusal of its own, shown the same way.
    const QString refusal = accountsets::deleteRefusal(z.sn, z.isDefault, z.dbName);
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    if (!msg::askYesNo(QStringLiteral("删除帐套后，该帐套所包含的数据也将一起被删除，\r\n\r\n确定要删除所选的帐套信息吗？"),
                       this))
        return;
    try {
        if (const QString refusal = accountsets::deleteAccountSet(z); !refusal.isEmpty())
            msg::showInfo(refusal, this);
    } catch (const DbError &e) {
        // Not known to have failed: told as it stands.
        msg::showInfo(e.cause() == DbError::Cause::Unsure ? e.message() : QStringLiteral("帐套删除失败：") + e.message(),
                      this);
    }
    // Re-read after success, refusal or error alike, so the grid shows the catalogue as it now
    // stands.
    reopen();
}

void TF_Ztgl::btn_BackUpClick()
{
    if (!hasRows())
        return;
    TF_Ztgl_BackUp dlg(currentRow(), this);
    dlg.exec();
}

void TF_Ztgl::btn_RestoreClick()
{
    if (!hasRows())
        return;
    const accountsets::ZtRow z = currentRow();
    // The set whose database is the current business one cannot be restored from here; the
    // operator is pointed to the maintenance window.
    if (z.dbName == curDbName) {
        msg::showInfo(QStringLiteral("该帐套为当前正在使用帐套，请在软件“系统维护”窗口，\r\n\r\n"
                                     "打开“备份恢复数据”窗口进行恢复操作！"),
                      this);
        return;
    }
    TF_Ztgl_Restore dlg(z, this);
    dlg.exec();
}

void TF_Ztgl::btn_ExitClick() { close(); }
