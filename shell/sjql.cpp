/*
 * Runs the data-clearing dialog in two panels. The first panel's OK (F5) either switches to the
 * second panel when rSele11 is checked or hides this dialog and runs the set-up wizard. The second
 * panel's OK (F6) offers a backup, asks before deleting, then clears at the level rSele23 picks.
 * Each non-spontaneous show resets both the panel and the default choices.
 */
#include "shell/sjql.h"
#include "ui_sjql.h"

#include "core/database/apppaths.h"
#include "core/database/dberror.h"
#include "core/session/session.h"
#include "platform/system/messages.h"
#include "shell/backupjobs.h"
#include "shell/dataclear.h"
#include "shell/guide.h"

#include <QDir>
#include <QKeyEvent>

TF_Sjql::TF_Sjql(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Sjql)
{
    ui->setupUi(this);
    connect(ui->btnOk, &QPushButton::clicked, this, &TF_Sjql::btnOkClick);
    connect(ui->btnOK2, &QPushButton::clicked, this, &TF_Sjql::btnOK2Click);
    connect(ui->btnExit, &QPushButton::clicked, this, &TF_Sjql::btnExitClick);
    connect(ui->btnExit2, &QPushButton::clicked, this, &TF_Sjql::btnExitClick);
}

TF_Sjql::~TF_Sjql() { delete ui; }

TF_Guide *TF_Sjql::guide()
{
    // The wizard takes this dialog's parent when there is one, so it is deleted with that widget
    // rather than with this dialog; it is kept in m_guide and reused on later calls.
    if (!m_guide)
        m_guide = new TF_Guide(parentWidget() ? parentWidget() : this);
    return m_guide;
}

void TF_Sjql::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // only a show by the program resets the panels and choices.
    if (!e->spontaneous())
        FormActivate();
}

void TF_Sjql::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_F5:
        btnOkClick();
        return;
    case Qt::Key_F6:
        btnOK2Click();
        return;
    case Qt::Key_Escape:
        btnExitClick();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void TF_Sjql::FormActivate()
{
    ui->RzPanel1->show();
    ui->RzPanel2->hide();
    ui->rSele12->setChecked(true);
    ui->rSele21->setChecked(true);
}

void TF_Sjql::btnOkClick()
{
    if (ui->rSele11->isChecked()) {
        ui->RzPanel2->show();
        ui->RzPanel1->hide();
        return;
    }
    // Hidden first so only the wizard is on screen; after it returns this dialog is rejected,
    // whatever the wizard's result.
    hide();
    guide()->exec();
    reject();
}

void TF_Sjql::btnOK2Click()
{
    // A declined backup goes on to the deletion question; an accepted backup that fails stops here
    // with the dialog still open.
    if (msg::askYesNo(QStringLiteral("系统初始化之前建议先备份数据库，现在是否备份数据库？"), this) && !backup())
        return;
    if (!msg::askYesNo(QStringLiteral("是否要删除所有营业数据？"), this)) {
        reject();
        return;
    }
    // A false return from clearData leaves the dialog open and skips the completion message.
    if (!clearData(ui->rSele23->isChecked() ? ClearLevel::Everything : ClearLevel::KeepBasics))
        return;
    msg::showInfo(QStringLiteral("删除完成！"), this);
    reject();
}

void TF_Sjql::btnExitClick() { reject(); }

bool TF_Sjql::backup()
{
    try {
        const QString file = backupInto(apppaths::programDir(), curDbName, curZtName);
        msg::showInfo(QStringLiteral("备份成功！备份文件保存在") + QDir::toNativeSeparators(file), this);
        return true;
    } catch (const DbError &e) {
        // Backup errors arrive as DbError and become a false return here, which keeps the data
        // untouched.
        msg::showInfo(QStringLiteral("备份失败：") + e.message() + QStringLiteral("\n数据没有清理。"), this);
        return false;
    }
}
