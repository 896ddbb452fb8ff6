#pragma once
// The small entry dialogs of the shell (operator, role, password change): their
// activation work runs each time they are shown, and with key preview Enter moves to the
// next field, F5 saves and Esc closes.

#include <QDialog>

class EntryDialog : public QDialog
{
    Q_OBJECT
public slots:
    virtual void FormActivate() = 0;
    virtual void btnOKClick() = 0;

protected:
    explicit EntryDialog(QWidget *parent);
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};
