/*
 * Dialog that backs up one chosen set's database into a folder. Its controls are handed to
 * ZtSetFileDialog through bindControls, and OK checks the folder, runs backupInto with the row's
 * database and name, and accepts only when that succeeds.
 */
#include "shell/ztgl_backup.h"
#include "ui_ztgl_backup.h"

#include "core/database/dberror.h"
#include "platform/system/messages.h"
#include "shell/backupjobs.h"

TF_Ztgl_BackUp::TF_Ztgl_BackUp(const accountsets::ZtRow &row, QWidget *parent)
    : ZtSetFileDialog(row, parent), ui(new Ui::TF_Ztgl_BackUp)
{
    ui->setupUi(this);
    bindControls(ui->tPath, ui->progressBar, ui->ztname, ui->ztnote, ui->btnOK, ui->btnExit, ui->btnPath);
}

TF_Ztgl_BackUp::~TF_Ztgl_BackUp() { delete ui; }

void TF_Ztgl_BackUp::btnPathClick()
{
    chooseBackupFolder(ui->tPath);
}

void TF_Ztgl_BackUp::btnOKClick()
{
    const QString folder = ui->tPath->text().trimmed();
    if (folder.isEmpty()) {
        msg::showInfo(QStringLiteral("备份路径必须填写！"), this);
        return;
    }
    startProgress(ui->progressBar);
    try {
        backupInto(folder, m_row.dbName, m_row.name);
    } catch (const DbError &e) {
        // On failure the bar is reset so it does not stay mid-way.
        resetProgress(ui->progressBar);
        // The books are missing because the set was deleted on another workstation: said so.
        QString gone;
        // A failure of this check is ignored, and the plain backup error is shown instead.
        try {
            if (!accountsets::listedRowChange(m_row).isEmpty())
                gone = accountsets::setGoneText();
        } catch (const DbError &) {
        }
        msg::showInfo(gone.isEmpty() ? QStringLiteral("备份失败：") + e.message() : gone, this);
        return;
    }
    msg::showInfo(QStringLiteral("备份完成！"), this);
    // The dialog closes only after a finished backup; on any error it stays open.
    accept();
}
