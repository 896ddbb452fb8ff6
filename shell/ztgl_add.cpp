/*
 * Dialog that creates an account set from a name and note. OK requires a non-blank name, passes
 * both texts to accountsets::createAccountSet and accepts only when that does not throw, so the
 * manager re-reads its list only after a create.
 */
#include "shell/ztgl_add.h"
#include "ui_ztgl_add.h"

#include "core/database/dberror.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "shell/accountsets.h"

TF_Ztgl_Add::TF_Ztgl_Add(QWidget *parent) : ToolDialog(parent), ui(new Ui::TF_Ztgl_Add)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    connect(ui->btnOK, &QPushButton::clicked, this, &TF_Ztgl_Add::btnOKClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Ztgl_Add::~TF_Ztgl_Add() { delete ui; }

QLineEdit *TF_Ztgl_Add::tname() const { return ui->tname; }
QLineEdit *TF_Ztgl_Add::tnote() const { return ui->tnote; }

void TF_Ztgl_Add::btnOKClick() { saveValue(); }

void TF_Ztgl_Add::saveValue()
{
    // Trimmed only for this check; the text is passed on as typed.
    if (ui->tname->text().trimmed().isEmpty()) {
        msg::showInfo(QStringLiteral("帐套名称必须填写！"), this);
        return;
    }
    try {
        accountsets::createAccountSet(ui->tname->text(), ui->tnote->text());
    } catch (const DbError &e) {
        msg::showInfo(QStringLiteral("建立帐套失败：") + e.message(), this);
        return;
    }
    // Reached only when no error was thrown; on an error the dialog stays open for another try.
    accept();
}
