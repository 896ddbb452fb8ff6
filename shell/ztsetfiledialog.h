#pragma once
// What the backup and the restore dialog of one account set share: the set they work on,
// its name and note shown, the path field and the progress bar, emptied at activation.

#include "shell/accountsets.h"
#include "shell/tooldialog.h"

class QAbstractButton;
class QLabel;

class ZtSetFileDialog : public ToolDialog
{
    Q_OBJECT
public:
    QLineEdit *tPath() const { return m_path; }

public slots:
    void FormActivate();
    virtual void btnPathClick() = 0;

protected:
    ZtSetFileDialog(const accountsets::ZtRow &row, QWidget *parent);
    // The window's own controls, once its form is set up; the buttons get wired here.
    void bindControls(QLineEdit *path, QProgressBar *bar, QLabel *name, QLabel *note, QAbstractButton *ok,
                      QAbstractButton *exit, QAbstractButton *pathButton);
    void showEvent(QShowEvent *e) override;

    accountsets::ZtRow m_row;
    QLineEdit *m_path = nullptr;
    QProgressBar *m_bar = nullptr;

private:
    QLabel *m_name = nullptr;
    QLabel *m_note = nullptr;
};
