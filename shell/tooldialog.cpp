#include "shell/tooldialog.h"

#include "platform/system/seams.h"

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
