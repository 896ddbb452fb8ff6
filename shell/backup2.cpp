/*
 * The set-up wizard's one-step backup. Each show reloads only the stored folder and exit flag. OK
 * stores the settings, with the timed backup off, days 0 and hours left as a null variant, then
 * backs up the database in use into the folder. A failure in either step is shown as "备份失败：" +
 * reason. No pruning runs, and SysPara is not changed here.
 */
#include "shell/backup2.h"
#include "ui_backup2.h"

#include "core/database/db.h"
#include "core/session/session.h"
#include "platform/system/messages.h"
#include "shell/backupjobs.h"


TF_Backup2::TF_Backup2(QWidget *parent) : ToolDialog(parent), ui(new Ui::TF_Backup2)
{
    ui->setupUi(this);
    setEscapePanel(ui->RzPanel_Msg);
    connect(ui->btnOK, &QPushButton::clicked, this, &TF_Backup2::btnOKClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &TF_Backup2::btnExitClick);
    connect(ui->btnBack, &QToolButton::clicked, this, &TF_Backup2::btnBackClick);
    connect(ui->Image1, &QToolButton::clicked, this, &TF_Backup2::Image1Click);
    connect(ui->btnClose, &QPushButton::clicked, this, &TF_Backup2::btnCloseClick);
}

TF_Backup2::~TF_Backup2() { delete ui; }

void TF_Backup2::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Backup2::FormActivate()
{
    ui->cxPage->setCurrentWidget(ui->cxTab1);
    ui->RzPanel_Msg->hide();
    ui->tPath->clear();
    ui->chkExit->setChecked(false);
    const RowSet row = db::readRows(QStringLiteral("select back_path, back_exit from jxc_backup"));
    // With no settings row, the folder stays empty and the exit box unchecked.
    if (row.rowCount() == 0)
        return;
    ui->tPath->setText(row.text(0, QStringLiteral("back_path")));
    ui->chkExit->setChecked(row.text(0, QStringLiteral("back_exit")) == QLatin1String("True"));
}

void TF_Backup2::btnOKClick()
{
    const QString folder = ui->tPath->text().trimmed();
    if (folder.isEmpty()) {
        msg::showInfo(QStringLiteral("备份路径必须填写！"), this);
        return;
    }
    BackupSettings s;
    s.autoOn = false;
    // Days 0 makes deleteBackupFiles keep every file in the folder.
    s.days = 0;
    s.exitOn = ui->chkExit->isChecked();
    // The folder is stored as typed; no length check is made here.
    s.path = folder;
    try {
        // Saving is inside the try, so a DbError from the save stops the backup and is shown the
        // same way as a backup failure.
        saveBackupSettings(s);
        backupInto(folder, curDbName, curZtName);
    } catch (const DbError &e) {
        msg::showInfo(QStringLiteral("备份失败：") + e.message(), this);
        return;
    }
    msg::showInfo(QStringLiteral("备份完成！"), this);
}

void TF_Backup2::btnExitClick() { close(); }

void TF_Backup2::btnBackClick()
{
    chooseBackupFolder(ui->tPath);
}

void TF_Backup2::Image1Click() { ui->RzPanel_Msg->show(); }

void TF_Backup2::btnCloseClick() { ui->RzPanel_Msg->hide(); }
