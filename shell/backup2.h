#pragma once
// The set-up wizard's backup of the database in use: the folder and the exit backup are
// stored (no timed backup, every backup kept), the database is backed up at once. The
// session's backup values follow at the next parameter load.

#include "shell/tooldialog.h"

namespace Ui { class TF_Backup2; }

class TF_Backup2 : public ToolDialog
{
    Q_OBJECT
public:
    explicit TF_Backup2(QWidget *parent = nullptr);
    ~TF_Backup2() override;

public slots:
    void FormActivate();
    void btnOKClick() override;
    void btnExitClick();
    void btnBackClick();
    void Image1Click();
    void btnCloseClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    Ui::TF_Backup2 *ui;
};
