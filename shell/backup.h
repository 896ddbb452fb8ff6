#pragma once
// The backup and restore window of panel 6: the backup tab keeps the backup settings
// (folder, timed backup, days kept, backup at exit) and backs the database in use up at
// once; the restore tab puts a backup file in place of the database in use.

#include "shell/tooldialog.h"

namespace Ui { class TF_Backup; }

class TF_Backup : public ToolDialog
{
    Q_OBJECT
public:
    explicit TF_Backup(QWidget *parent = nullptr);
    ~TF_Backup() override;

public slots:
    void FormActivate();
    void btnOKClick() override;
    void btnExitClick();
    void btnBackClick();
    void btnRestoreClick();
    void chkAutoClick();
    void cxPageChange(int index);
    void Image1Click();
    void btnCloseClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void backupNow();
    void restoreNow();

    Ui::TF_Backup *ui;
};
