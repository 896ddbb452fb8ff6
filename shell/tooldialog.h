#pragma once
// What the small maintenance dialogs share: F5 confirms, Esc leaves, the restore's steps,
// and a progress bar that a 100 ms timer fills by 20 a tick up to 100 once the work has
// started.

#include <QDialog>
#include <functional>

class QLineEdit;
class QProgressBar;
class QTimer;

class ToolDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ToolDialog(QWidget *parent = nullptr);

    QTimer *progressTimer() const { return m_timer1; }

public slots:
    virtual void btnOKClick() = 0;
    // One tick of the progress timer.
    void Timer1Timer();

protected:
    void startProgress(QProgressBar *bar);
    // Stops the timer and empties the bar (a failure, a new activation).
    void resetProgress(QProgressBar *bar);
    // The folder choice "选择备份目录" and the restore's open-file dialog; a choice goes
    // into the edit, a cancel leaves it.
    void chooseBackupFolder(QLineEdit *edit);
    void chooseRestoreFile(QLineEdit *edit);
    // A restore of the books dbFile of set setName from the file typed in pathEdit: the
    // path and the file are checked and the question asked first; restore(path) runs with
    // the bar filling. Every refusal and failure is told, a failure that leaves it unknown
    // whether the restored books are in use in its own words. A failure for which gone
    // (may be empty) gives a sentence is told in that sentence (the set deleted
    // meanwhile). A RestoreRefused is told as it stands. True when it went through.
    bool restoreAsked(QLineEdit *pathEdit, QProgressBar *bar, const QString &setName, const QString &dbFile,
                      const std::function<void(const QString &path)> &restore,
                      const std::function<QString()> &gone = {});
    // A panel that Esc hides while it is shown, rather than closing the window.
    void setEscapePanel(QWidget *panel) { m_escapePanel = panel; }
    void escape();
    void keyPressEvent(QKeyEvent *e) override;

private:
    QTimer *m_timer1;
    QProgressBar *m_bar = nullptr;
    QWidget *m_escapePanel = nullptr;
};
