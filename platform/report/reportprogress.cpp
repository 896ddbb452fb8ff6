#include "platform/report/reportprogress.h"

#include "ui_reportprogress.h"

#include <QCoreApplication>

namespace report {

ReportProgress::ReportProgress(const QString &action, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::ReportProgress>()), m_action(action)
{
    ui->setupUi(this);
    // The job runs on this thread and lets events through for the window: nothing else
    // may be started meanwhile.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->lblText->setText(action);
    connect(ui->btnCancel, &QPushButton::clicked, this, &ReportProgress::btnCancelClick);
    m_clock.start();
}

ReportProgress::~ReportProgress() = default;

void ReportProgress::btnCancelClick()
{
    m_cancelled = true;
    ui->btnCancel->setEnabled(false);
    ui->lblText->setText(QStringLiteral("正在取消..."));
}

bool ReportProgress::step(int done, int total)
{
    if (m_cancelled)
        return false;
    const qint64 now = m_clock.elapsed();
    if (!isVisible() && now >= m_delay)
        show();
    if (!isVisible() || now - m_lastEvents < 50)
        return true;
    m_lastEvents = now;
    if (total > 0) {
        ui->progressBar->setRange(0, total);
        ui->progressBar->setValue(qBound(0, done, total));
        ui->lblText->setText(QStringLiteral("%1：第 %2 页，共 %3 页").arg(m_action).arg(done).arg(total));
    } else {
        ui->progressBar->setRange(0, 0);
        ui->lblText->setText(QStringLiteral("%1：已完成 %2 页").arg(m_action).arg(done));
    }
    // The job runs on this thread: let the window paint and the Cancel button be pressed.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    return !m_cancelled;
}

} // namespace report
