#pragma once
// "修改密码": the logged-in operator changes their own password (no right needed).

#include <QDialog>

namespace Ui { class TF_PwdModi; }
class QLabel;
class QLineEdit;

class TF_PwdModi : public QDialog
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
    void FormActivate();
    void btnOKClick();
    void btnExitClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::TF_PwdModi *ui;
};
