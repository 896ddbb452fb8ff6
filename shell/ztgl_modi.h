/*
 * A ToolDialog that keeps its own copy of one account-set row in m_row and exposes its name, note
 * and default controls through accessors, with its own OK handling overriding the base's.
 */
#pragma once
// Changing an account set's name, note and default flag.

#include "shell/accountsets.h"
#include "shell/tooldialog.h"

namespace Ui { class TF_Ztgl_Modi; }
class QCheckBox;
class QLineEdit;

class TF_Ztgl_Modi : public ToolDialog
{
    Q_OBJECT
public:
    TF_Ztgl_Modi(const accountsets::ZtRow &row, QWidget *parent = nullptr);
    ~TF_Ztgl_Modi() override;

    QLineEdit *tname() const;
    QLineEdit *tnote() const;
    QCheckBox *chkDefault() const;

public slots:
    void FormActivate();
    void btnOKClick() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    Ui::TF_Ztgl_Modi *ui;
    accountsets::ZtRow m_row;
};
