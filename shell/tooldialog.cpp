#include "shell/tooldialog.h"

#include "core/database/dberror.h"
#include "core/schema/dbbackup.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "shell/backupjobs.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

ToolDialog::ToolDialog(QWidget *parent) : QDialog(parent), m_timer1(new QTimer(this))
{
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(100);
    connect(m_timer1, &QTimer::timeout, this, &ToolDialog::Timer1Timer);
}

void ToolDialog::startProgress(QProgressBar *bar)
{
    m_bar = bar;
    m_timer1->start();
}

void ToolDialog::resetProgress(QProgressBar *bar)
{
    m_timer1->stop();
    bar->setValue(0);
}

void ToolDialog::chooseBackupFolder(QLineEdit *edit)
{
    const QString dir = seams::getExistingDirectory(this, QStringLiteral("选择备份目录"), edit->text());
    if (!dir.isEmpty())
        edit->setText(dir);
}

void ToolDialog::chooseRestoreFile(QLineEdit *edit)
{
    const QString file = seams::getOpenFileName(this, QStringLiteral("选择恢复文件"), QString(),
                                                QStringLiteral("备份文件 (*.DAT *.dat);;所有文件 (*)"));
    if (!file.isEmpty())
        edit->setText(file);
}

bool ToolDialog::restoreAsked(QLineEdit *pathEdit, QProgressBar *bar, const QString &setName, const QString &dbFile,
                              const std::function<void(const QString &path)> &restore,
                              const std::function<QString()> &gone)
{
    // A set deleted on another workstation meanwhile is told so, whatever step found
    // its books missing.
    const auto failed = [&](const DbError &e) {
        QString instead;
        if (gone) {
            try {
                instead = gone();
            } catch (const DbError &) {
                // Not to be told now: the failure's own words stand.
            }
        }
        msg::showInfo(!instead.isEmpty() ? instead
                      : e.cause() == DbError::Cause::Unsure ? e.message()
                                                            : QStringLiteral("恢复失败：") + e.message(),
                      this);
    };
    const QString path = pathEdit->text().trimmed();
    if (path.isEmpty()) {
        msg::showInfo(QStringLiteral("恢复路径必须填写！"), this);
        return false;
    }
    // The books in place are replaced as a whole: the operator sees which set and which
    // backup first, and where the books in place are kept.
    // A file that is not there, no file at all, or no backup is told at once, not after a
    // question that names a backup's time.
    try {
        dbbackup::precheckBackup(path);
    } catch (const DbError &e) {
        msg::showInfo(QStringLiteral("恢复失败：") + e.message(), this);
        return false;
    }
    QString question;
    try {
        question = restoreQuestion(setName, path, restoreBackupFolder(dbFile));
    } catch (const DbError &e) {
        failed(e);
        return false;
    }
    if (!msg::askYesNo(question, this))
        return false;
    startProgress(bar);
    try {
        restore(path);
    } catch (const RestoreRefused &e) {
        resetProgress(bar);
        msg::showInfo(e.message(), this);
        return false;
    } catch (const DbError &e) {
        resetProgress(bar);
        // Not to be told yet whether the restored books are in use: the message says so.
        failed(e);
        return false;
    }
    msg::showInfo(QStringLiteral("恢复完成！"), this);
    return true;
}

void ToolDialog::Timer1Timer()
{
    if (!m_bar) {
        m_timer1->stop();
        return;
    }
    m_bar->setValue(qMin(100, m_bar->value() + 20));
    if (m_bar->value() >= 100)
        m_timer1->stop();
}

void ToolDialog::escape()
{
    if (m_escapePanel && m_escapePanel->isVisible())
        m_escapePanel->hide();
    else
        close();
}

void ToolDialog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F5) {
        btnOKClick();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        escape();
        return;
    }
    QDialog::keyPressEvent(e);
}
