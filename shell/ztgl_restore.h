#pragma once
// Putting a backup file in place of the database of an account set that is not in use.

#include "shell/ztsetfiledialog.h"

namespace Ui { class TF_Ztgl_Restore; }

class TF_Ztgl_Restore : public ZtSetFileDialog
{
    Q_OBJECT
public:
    TF_Ztgl_Restore(const accountsets::ZtRow &row, QWidget *parent = nullptr);
    ~TF_Ztgl_Restore() override;

public slots:
    void btnOKClick() override;
    void btnPathClick() override;

private:
    Ui::TF_Ztgl_Restore *ui;
};
