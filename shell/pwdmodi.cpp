/*
 * The password-change dialog. Each activation shows the logged-in operator's name from the session
 * and empties the three fields. OK hands the name and the three typed texts to
 * operators::changePassword, which does every check and the storing.
 */
#include "shell/pwdmodi.h"
#include "ui_pwdmodi.h"

#include "core/session/session.h"
#include "platform/system/messages.h"
#include "shell/operators.h"


TF_PwdModi::TF_PwdModi(QWidget *parent) : EntryDialog(parent), ui(new Ui::TF_PwdModi)
{
    ui->setupUi(this);
    connect(ui->btnOK, &QPushButton::clicked, this, &TF_PwdModi::btnOKClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &TF_PwdModi::btnExitClick);
}

TF_PwdModi::~TF_PwdModi() { delete ui; }

QLabel *TF_PwdModi::aname() const { return ui->aname; }
QLineEdit *TF_PwdModi::tOldPwd() const { return ui->tOldPwd; }
QLineEdit *TF_PwdModi::tnewpwd() const { return ui->tnewpwd; }
QLineEdit *TF_PwdModi::tnewpwd2() const { return ui->tnewpwd2; }

// Runs on each activation, so passwords typed the last time never stay in the fields.
void TF_PwdModi::FormActivate()
{
    ui->aname->setText(curAdmin);
    ui->tOldPwd->clear();
    ui->tnewpwd->clear();
    ui->tnewpwd2->clear();
    ui->tOldPwd->setFocus();
}

void TF_PwdModi::btnOKClick()
{
    QString message;
    const bool changed = operators::changePassword(ui->aname->text(), ui->tOldPwd->text(), ui->tnewpwd->text(),
                                                   ui->tnewpwd2->text(), &message);
    msg::showInfo(message, this);
    // On a refusal the dialog stays open with what was typed, so the operator can correct it and
    // try again.
    if (changed)
        accept();
}

void TF_PwdModi::btnExitClick() { reject(); }
