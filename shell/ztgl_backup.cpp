#include "shell/ztgl_backup.h"
#include "ui_ztgl_backup.h"

#include "core/dberror.h"
#include "platform/messages.h"
#include "platform/seams.h"
#include "shell/backupjobs.h"

TF_Ztgl_BackUp::TF_Ztgl_BackUp(const accountsets::ZtRow &row, QWidget *parent)
    : ToolDialog(parent), ui(new Ui::TF_Ztgl_BackUp), m_row(row)
{
    ui->setupUi(this);
    connect(ui->btnOK, &QPushButton::clicked, this, &TF_Ztgl_BackUp::btnOKClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnPath, &QToolButton::clicked, this, &TF_Ztgl_BackUp::btnPathClick);
}

TF_Ztgl_BackUp::~TF_Ztgl_BackUp() { delete ui; }

QLineEdit *TF_Ztgl_BackUp::tPath() const { return ui->tPath; }

void TF_Ztgl_BackUp::showEvent(QShowEvent *e)
{
    ToolDialog::showEvent(e);
    FormActivate();
}

void TF_Ztgl_BackUp::FormActivate()
{
    ui->tPath->clear();
    resetProgress(ui->progressBar);
    ui->ztname->setText(m_row.name);
    ui->ztnote->setText(m_row.note);
}

void TF_Ztgl_BackUp::btnPathClick()
{
    const QString dir = seams::getExistingDirectory(this, QStringLiteral("选择备份目录"), ui->tPath->text());
    if (!dir.isEmpty())
        ui->tPath->setText(dir);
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
        resetProgress(ui->progressBar);
        msg::showInfo(QStringLiteral("备份失败：") + e.message(), this);
        return;
    }
    msg::showInfo(QStringLiteral("备份完成！"), this);
    accept();
}
