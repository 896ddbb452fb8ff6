#pragma once
// Backing up the database of a chosen account set into a folder, under the set's name and
// the time.

#include "shell/ztsetfiledialog.h"

namespace Ui { class TF_Ztgl_BackUp; }

class TF_Ztgl_BackUp : public ZtSetFileDialog
{
    Q_OBJECT
public:
    TF_Ztgl_BackUp(const accountsets::ZtRow &row, QWidget *parent = nullptr);
    ~TF_Ztgl_BackUp() override;

public slots:
    void btnOKClick() override;
    void btnPathClick() override;

private:
    Ui::TF_Ztgl_BackUp *ui;
};
