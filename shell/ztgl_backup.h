#pragma once
// Backing up the database of a chosen account set into a folder, under the set's name and
// the time.

#include "shell/accountsets.h"
#include "shell/tooldialog.h"

namespace Ui { class TF_Ztgl_BackUp; }
class QLineEdit;

class TF_Ztgl_BackUp : public ToolDialog
{
    Q_OBJECT
public:
    TF_Ztgl_BackUp(const accountsets::ZtRow &row, QWidget *parent = nullptr);
    ~TF_Ztgl_BackUp() override;

    QLineEdit *tPath() const;

public slots:
    void FormActivate();
    void btnOKClick() override;
    void btnPathClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    Ui::TF_Ztgl_BackUp *ui;
    accountsets::ZtRow m_row;
};
