/*
 * Lets the operator change the short code of the goods selected in the catalogue window F_Spxxgl.
 * Each time the dialog is shown, FormActivate takes the goods' id, number, name and short code
 * from the catalogue's current row. The save passes that id and number to
 * goodscatalogue::saveShortCode, and a non-empty refusal keeps the dialog open. Otherwise the
 * catalogue's goods list is reopened and the dialog accepted. F5 works like the save button.
 */
#include "masterdata/spxxgl_jmmodi.h"
#include "ui_spxxgl_jmmodi.h"

#include "masterdata/goodscatalogue.h"
#include "masterdata/spxxgl.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"

#include <QKeyEvent>

TF_Spxxgl_JmModi::TF_Spxxgl_JmModi(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Spxxgl_JmModi)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    connect(ui->btnSave, &QPushButton::clicked, this, &TF_Spxxgl_JmModi::btnSaveClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Spxxgl_JmModi::~TF_Spxxgl_JmModi() { delete ui; }

QLabel *TF_Spxxgl_JmModi::lName() const { return ui->lName; }
QLineEdit *TF_Spxxgl_JmModi::tjm() const { return ui->tjm; }

void TF_Spxxgl_JmModi::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Spxxgl_JmModi::FormActivate()
{
    // Id and number are captured here, not at save time, so the save acts on the goods as listed
    // at activation even if the catalogue's selection moves meanwhile. With no catalogue window
    // they stay 0 and empty.
    m_id = F_Spxxgl ? F_Spxxgl->currentId() : 0;
    m_sn = F_Spxxgl ? F_Spxxgl->currentText(QStringLiteral("g_sn")) : QString();
    ui->lName->setText(F_Spxxgl ? F_Spxxgl->currentText(QStringLiteral("g_name")) : QString());
    ui->tjm->setText(F_Spxxgl ? F_Spxxgl->currentText(QStringLiteral("g_jm")) : QString());
    ui->tjm->setFocus();
}

void TF_Spxxgl_JmModi::btnSaveClick()
{
    // With m_id 0 nothing is written, but the list is still reopened and the dialog closed.
    if (m_id > 0) {
        if (const QString refusal = goodscatalogue::saveShortCode(m_id, m_sn, ui->tjm->text()); !refusal.isEmpty()) {
            msg::showInfo(refusal, this);
            return;
        }
    }
    if (F_Spxxgl)
        F_Spxxgl->reopenGoods();
    accept();
}

void TF_Spxxgl_JmModi::keyPressEvent(QKeyEvent *e)
{
    // F5 saves and is not passed on to QDialog.
    if (e->key() == Qt::Key_F5) {
        btnSaveClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
