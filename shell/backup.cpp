/*
 * The backup and restore tool window. Every show runs FormActivate, which resets both tabs and
 * reloads the stored jxc_backup row. OK runs backupNow on the first tab and restoreNow on the
 * second. backupNow saves the settings, updates SysPara's backup flags and the main window's
 * timer, backs up into the typed folder, and after a success prunes old files. restoreNow hands
 * the restore to restoreAsked, with restoreCurrentDatabase as the step that swaps and reconnects.
 * Image1 shows the RzPanel_Msg panel and btnClose hides it.
 */
#include "shell/backup.h"
#include "ui_backup.h"

#include "core/database/db.h"
#include "core/database/dberror.h"
#include "core/session/session.h"
#include "platform/data/textcut.h"
#include "platform/system/messages.h"
#include "shell/backupjobs.h"
#include "shell/mainform.h"

TF_Backup::TF_Backup(QWidget *parent) : ToolDialog(parent), ui(new Ui::TF_Backup)
{
    ui->setupUi(this);
    setEscapePanel(ui->RzPanel_Msg);
    connect(ui->btnOK, &QPushButton::clicked, this, &TF_Backup::btnOKClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &TF_Backup::btnExitClick);
    connect(ui->btnBack, &QToolButton::clicked, this, &TF_Backup::btnBackClick);
    connect(ui->btnRestore, &QToolButton::clicked, this, &TF_Backup::btnRestoreClick);
    connect(ui->chkAuto, &QCheckBox::clicked, this, &TF_Backup::chkAutoClick);
    connect(ui->cxPage, &QTabWidget::currentChanged, this, &TF_Backup::cxPageChange);
    connect(ui->Image1, &QToolButton::clicked, this, &TF_Backup::Image1Click);
    connect(ui->btnClose, &QPushButton::clicked, this, &TF_Backup::btnCloseClick);
}

TF_Backup::~TF_Backup() { delete ui; }

void TF_Backup::showEvent(QShowEvent *e)
{
    // The base handler runs first; the form is then reset on every show, not only the first.
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Backup::FormActivate()
{
    ui->cxPage->setCurrentWidget(ui->cxTab1);
    ui->RzPanel_Msg->hide();
    ui->tPath->clear();
    ui->chkAuto->setChecked(false);
    ui->chkExit->setChecked(false);
    ui->tsj->setEnabled(false);
    resetProgress(ui->progressBar);
    // Index 1 is the days default both before a row is read and when the stored value is not in
    // the list.
    ui->comDays->setCurrentIndex(1);
    const RowSet row = db::readRows(QStringLiteral("select * from jxc_backup"));
    // Without a settings row, the controls keep the defaults set above.
    if (row.rowCount() == 0)
        return;
    ui->tPath->setText(row.text(0, QStringLiteral("back_path")));
    // Flags are compared with the text "True"; any other stored text leaves the box unchecked.
    ui->chkAuto->setChecked(row.text(0, QStringLiteral("back_auto")) == QLatin1String("True"));
    ui->chkExit->setChecked(row.text(0, QStringLiteral("back_exit")) == QLatin1String("True"));
    ui->tsj->setValue(row.text(0, QStringLiteral("back_sj")).toInt());
    const int days = ui->comDays->findText(row.text(0, QStringLiteral("back_days")));
    ui->comDays->setCurrentIndex(days >= 0 ? days : 1);
    ui->tsj->setEnabled(ui->chkAuto->isChecked());
}

void TF_Backup::btnOKClick()
{
    if (ui->cxPage->currentWidget() == ui->cxTab1)
        backupNow();
    else
        restoreNow();
}

void TF_Backup::backupNow()
{
    const QString folder = ui->tPath->text().trimmed();
    if (folder.isEmpty()) {
        msg::showInfo(QStringLiteral("备份路径必须填写！"), this);
        return;
    }
    // The backup at hand goes into the folder typed, however long; the settings keep a
    // folder only up to their length, and the operator learns that the timed and exit
    // backups need a shorter one.
    const bool kept = textcut::charCount(folder) <= maxBackupPathLength;
    startProgress(ui->progressBar);
    BackupSettings s;
    s.autoOn = ui->chkAuto->isChecked();
    s.exitOn = ui->chkExit->isChecked();
    s.hours = ui->tsj->value();
    s.days = ui->comDays->currentText().toInt();
    s.path = kept ? folder : QString();
    // The settings are saved before the backup, so they stay stored even when the backup then
    // fails.
    saveBackupSettings(s);

    // Both flags are reset to "0" first, so unchecking a box turns it off in the session. The
    // timer starts only when the main window exists.
    SysPara.back_auto = QStringLiteral("0");
    SysPara.back_exit = QStringLiteral("0");
    if (s.autoOn) {
        SysPara.back_auto = QStringLiteral("1");
        SysPara.back_sj = ui->tsj->value();
        if (F_MainForm)
            F_MainForm->startBackupTimer(ui->tsj->value());
    }
    if (s.exitOn)
        SysPara.back_exit = QStringLiteral("1");

    try {
        backupInto(folder, curDbName, curZtName);
    } catch (const DbError &e) {
        // After a failure, the progress bar is reset and no pruning runs.
        resetProgress(ui->progressBar);
        msg::showInfo(QStringLiteral("备份失败：") + e.message(), this);
        return;
    }
    msg::showInfo(kept ? QStringLiteral("备份完成！")
                       : QStringLiteral("备份完成！\r\n\r\n备份路径超过%1个字符，不能保存：自动备份和系统退出时的备份"
                                        "不会进行。请选择较短的备份路径，再按“确定(F5)”保存！")
                             .arg(maxBackupPathLength),
                  this);
    // Pruning reads back_days from jxc_backup, so it uses the value saved just above.
    deleteBackupFiles(folder);
}

void TF_Backup::restoreNow()
{
    // restoreCurrentDatabase swaps the file in, then reconnects and reloads the parameters.
    restoreAsked(ui->tPath1, ui->progressBar1, curZtName, curDbName,
                 [](const QString &path) { restoreCurrentDatabase(path); });
}

void TF_Backup::btnExitClick() { close(); }

void TF_Backup::btnBackClick()
{
    chooseBackupFolder(ui->tPath);
}

void TF_Backup::btnRestoreClick()
{
    chooseRestoreFile(ui->tPath1);
}

void TF_Backup::chkAutoClick() { ui->tsj->setEnabled(ui->chkAuto->isChecked()); }

void TF_Backup::cxPageChange(int index)
{
    // Only a switch to the restore tab clears its path and progress; leaving it keeps them.
    if (ui->cxPage->widget(index) == ui->cxTab2) {
        ui->progressBar1->setValue(0);
        ui->tPath1->clear();
    }
}

void TF_Backup::Image1Click() { ui->RzPanel_Msg->show(); }

void TF_Backup::btnCloseClick() { ui->RzPanel_Msg->hide(); }
