/*
 * Edits a partner's short code without touching the database itself. The opener calls setPartner
 * with the name, the current code and a save callback, then shows the dialog. Saving runs the
 * callback: a refusal keeps the dialog open, and otherwise curGoodsSn is set to "1" and the dialog
 * accepts.
 */
#include "masterdata/ghsgljm.h"
#include "ui_ghsgljm.h"

#include "core/session/session.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"

#include <QKeyEvent>

TF_Ghsgl_Jm::TF_Ghsgl_Jm(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Ghsgl_Jm)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    connect(ui->btnSave, &QPushButton::clicked, this, &TF_Ghsgl_Jm::btnSaveClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Ghsgl_Jm::~TF_Ghsgl_Jm() { delete ui; }

QLabel *TF_Ghsgl_Jm::lName() const { return ui->lName; }
QLineEdit *TF_Ghsgl_Jm::tjm() const { return ui->tjm; }

void TF_Ghsgl_Jm::setPartner(const QString &name, const QString &shortCode, Save save)
{
    m_save = std::move(save);
    ui->lName->setText(name);
    ui->tjm->setText(shortCode);
    ui->tjm->setFocus();
}

void TF_Ghsgl_Jm::btnSaveClick()
{
    // With no callback set, nothing is checked or stored, and the dialog still goes on to report
    // success.
    if (const QString refusal = m_save ? m_save(ui->tjm->text()) : QString(); !refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    curGoodsSn = QStringLiteral("1");
    accept();
}

void TF_Ghsgl_Jm::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F5) {
        btnSaveClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
