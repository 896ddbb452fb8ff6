#pragma once
// Putting a backup file in place of the database of an account set that is not in use.

#include "shell/accountsets.h"
#include "shell/tooldialog.h"

namespace Ui { class TF_Ztgl_Restore; }
class QLineEdit;

class TF_Ztgl_Restore : public ToolDialog
{
    Q_OBJECT
public:
    TF_Ztgl_Restore(const accountsets::ZtRow &row, QWidget *parent = nullptr);
    ~TF_Ztgl_Restore() override;

    QLineEdit *tPath() const;

public slots:
    void FormActivate();
    void btnOKClick() override;
    void btnPathClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    Ui::TF_Ztgl_Restore *ui;
    accountsets::ZtRow m_row;
};
