#pragma once
// "修改密码": the logged-in operator changes their own password (no right needed).

#include "shell/entrydialog.h"

namespace Ui { class TF_PwdModi; }
class QLabel;
class QLineEdit;

class TF_PwdModi : public EntryDialog
{
    Q_OBJECT
public:
    explicit TF_PwdModi(QWidget *parent = nullptr);
    ~TF_PwdModi() override;

    QLabel *aname() const;
    QLineEdit *tOldPwd() const;
    QLineEdit *tnewpwd() const;
    QLineEdit *tnewpwd2() const;

public slots:
    void FormActivate() override;
    void btnOKClick() override;
    void btnExitClick();

private:
    Ui::TF_PwdModi *ui;
};
