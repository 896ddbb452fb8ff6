/*
 * Dialog that edits a set's name, note and default flag. The fields are filled from the stored
 * ZtRow each time it is shown, and OK hands the row's id and number with the new values to
 * accountsets::modifyAccountSet.
 */
#include "shell/ztgl_modi.h"
#include "ui_ztgl_modi.h"

#include "core/database/dberror.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"

TF_Ztgl_Modi::TF_Ztgl_Modi(const accountsets::ZtRow &row, QWidget *parent)
    : ToolDialog(parent), ui(new Ui::TF_Ztgl_Modi), m_row(row)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    connect(ui->btnOK, &QPushButton::clicked, this, &TF_Ztgl_Modi::btnOKClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Ztgl_Modi::~TF_Ztgl_Modi() { delete ui; }

QLineEdit *TF_Ztgl_Modi::tname() const { return ui->tname; }
QLineEdit *TF_Ztgl_Modi::tnote() const { return ui->tnote; }
QCheckBox *TF_Ztgl_Modi::chkDefault() const { return ui->chkDefault; }

void TF_Ztgl_Modi::showEvent(QShowEvent *e)
{
    ToolDialog::showEvent(e);
    // Every show refills the fields from m_row, so edits typed before a hide are lost.
    FormActivate();
}

void TF_Ztgl_Modi::FormActivate()
{
    ui->tname->setText(m_row.name);
    ui->tnote->setText(m_row.note);
    ui->chkDefault->setChecked(m_row.isDefault);
}

void TF_Ztgl_Modi::btnOKClick()
{
    // Only the name is required; the note may be empty.
    if (ui->tname->text().trimmed().isEmpty()) {
        msg::showInfo(QStringLiteral("帐套名称必须填写！"), this);
        return;
    }
    try {
        // A non-empty return is a refusal: it is shown and the dialog stays open, as it does when
        // a DbError is thrown.
        if (const QString refusal = accountsets::modifyAccountSet(m_row.id, m_row.sn, ui->tname->text(), ui->tnote->text(),
                                                                  ui->chkDefault->isChecked());
            !refusal.isEmpty()) {
            msg::showInfo(refusal, this);
            return;
        }
    } catch (const DbError &e) {
        msg::showInfo(QStringLiteral("修改帐套失败：") + e.message(), this);
        return;
    }
    // Accepted only when the change went through without refusal or error.
    accept();
}
