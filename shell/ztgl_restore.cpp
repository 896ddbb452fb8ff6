#include "shell/ztgl_restore.h"
#include "ui_ztgl_restore.h"

#include "core/database/dberror.h"
#include "core/schema/dbbackup.h"
#include "platform/system/messages.h"
#include "shell/backupjobs.h"

TF_Ztgl_Restore::TF_Ztgl_Restore(const accountsets::ZtRow &row, QWidget *parent)
    : ZtSetFileDialog(row, parent), ui(new Ui::TF_Ztgl_Restore)
{
    ui->setupUi(this);
    bindControls(ui->tPath, ui->progressBar, ui->ztname, ui->ztnote, ui->btnOK, ui->btnExit, ui->btnPath);
}

TF_Ztgl_Restore::~TF_Ztgl_Restore() { delete ui; }

void TF_Ztgl_Restore::btnPathClick()
{
    chooseRestoreFile(ui->tPath);
}

void TF_Ztgl_Restore::btnOKClick()
{
    const QString path = ui->tPath->text().trimmed();
    if (path.isEmpty()) {
        msg::showInfo(QStringLiteral("恢复路径必须填写！"), this);
        return;
    }
    // A file that is not there, or no file at all, is told at once, not after a question
    // about it.
    if (const QString problem = dbbackup::restoreFileProblem(path); !problem.isEmpty()) {
        msg::showInfo(QStringLiteral("恢复失败：") + problem, this);
        return;
    }
    QString question;
    try {
        question = restoreQuestion(m_row.name, path, restoreBackupFolder(m_row.dbName));
    } catch (const DbError &e) {
        msg::showInfo(QStringLiteral("恢复失败：") + e.message(), this);
        return;
    }
    if (!msg::askYesNo(question, this))
        return;
    startProgress(ui->progressBar);
    try {
        restoreWithBackup(path, m_row.dbName, m_row.name);
    } catch (const DbError &e) {
        resetProgress(ui->progressBar);
        // Not to be told yet whether the restored books are in use: the message says so.
        msg::showInfo(e.cause() == DbError::Cause::Unsure ? e.message() : QStringLiteral("恢复失败：") + e.message(),
                      this);
        return;
    }
    msg::showInfo(QStringLiteral("恢复完成！"), this);
    accept();
}
