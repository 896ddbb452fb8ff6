#pragma once
// The report engine's progress window: shown while a long report is laid out, printed or
// exported, with the pages done of the pages in all and a Cancel button. It appears only
// when a job takes longer than a moment, so short reports never flash it.

#include <QDialog>
#include <QElapsedTimer>
#include <memory>

namespace Ui {
class ReportProgress;
}

namespace report {

class ReportProgress : public QDialog
{
    Q_OBJECT
public:
    // action: what is being done, e.g. "正在导出PDF".
    explicit ReportProgress(const QString &action, QWidget *parent = nullptr);
    ~ReportProgress() override;

    // One more step of the job: done of total pages (total 0 while the count is not known).
    // Returns false once the operator has cancelled.
    bool step(int done, int total);
    bool wasCancelled() const { return m_cancelled; }
    // How long the job may run before the window shows (tests show it at once).
    void setShowDelay(int ms) { m_delay = ms; }

public slots:
    void btnCancelClick();

protected:
    void reject() override { btnCancelClick(); }

private:
    std::unique_ptr<Ui::ReportProgress> ui;
    QString m_action;
    QElapsedTimer m_clock;
    qint64 m_lastEvents = -1000;
    int m_delay = 400;
    bool m_cancelled = false;
};

} // namespace report
