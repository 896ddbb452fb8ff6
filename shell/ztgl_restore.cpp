#include "shell/ztgl_restore.h"
#include "ui_ztgl_restore.h"

#include "core/dbbackup.h"
#include "core/dberror.h"
#include "platform/messages.h"
#include "platform/seams.h"

TF_Ztgl_Restore::TF_Ztgl_Restore(const accountsets::ZtRow &row, QWidget *parent)
    : ToolDialog(parent), ui(new Ui::TF_Ztgl_Restore), m_row(row)
{
    ui->setupUi(this);
    connect(ui->btnOK, &QPushButton::clicked, this, &TF_Ztgl_Restore::btnOKClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnPath, &QToolButton::clicked, this, &TF_Ztgl_Restore::btnPathClick);
}

TF_Ztgl_Restore::~TF_Ztgl_Restore() { delete ui; }

QLineEdit *TF_Ztgl_Restore::tPath() const { return ui->tPath; }

void TF_Ztgl_Restore::showEvent(QShowEvent *e)
{
    ToolDialog::showEvent(e);
    FormActivate();
}

void TF_Ztgl_Restore::FormActivate()
{
    ui->tPath->clear();
    resetProgress(ui->progressBar);
    ui->ztname->setText(m_row.name);
    ui->ztnote->setText(m_row.note);
}

void TF_Ztgl_Restore::btnPathClick()
{
    const QString file = seams::getOpenFileName(this, QStringLiteral("选择恢复文件"), QString(),
                                                QStringLiteral("备份文件 (*.DAT *.dat);;所有文件 (*)"));
    if (!file.isEmpty())
        ui->tPath->setText(file);
}

void TF_Ztgl_Restore::btnOKClick()
{
    const QString path = ui->tPath->text().trimmed();
    if (path.isEmpty()) {
        msg::showInfo(QStringLiteral("恢复路径必须填写！"), this);
        return;
    }
    startProgress(ui->progressBar);
    try {
        dbbackup::restoreBackup(path, m_row.dbName);
    } catch (const DbError &e) {
        resetProgress(ui->progressBar);
        msg::showInfo(QStringLiteral("恢复失败：") + e.message(), this);
        return;
    }
    msg::showInfo(QStringLiteral("恢复完成！"), this);
    accept();
}
