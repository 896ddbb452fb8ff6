/*
 * Extra-barcode dialog. FormActivate turns seleMode into a mode and fetches the owning goods. In
 * the modify modes it takes the barcode row id from that owner and shows that row's barcode. The
 * save passes mode, text, owner, row id and operator to goodssides::saveBarcode. A refusal keeps
 * the dialog open; otherwise Q_GoodsTmp is reopened when open.
 */
#include "masterdata/spxxgl_tm.h"
#include "ui_spxxgl_tm.h"

#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"

using goodssides::Mode;

TF_Spxxgl_Tm::TF_Spxxgl_Tm(QWidget *parent) : EntryDialog(parent), ui(new Ui::TF_Spxxgl_Tm)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    connect(ui->btnSave, &QPushButton::clicked, this, &TF_Spxxgl_Tm::btnOKClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Spxxgl_Tm::~TF_Spxxgl_Tm() { delete ui; }

QLineEdit *TF_Spxxgl_Tm::sptm() const { return ui->g_sptm; }

void TF_Spxxgl_Tm::FormActivate()
{
    m_mode = goodssides::modeOf(seleMode);
    m_owner = goodssides::owner(m_mode);
    // m_id 0 marks a new row, so in the add modes the field starts empty.
    m_id = goodssides::isModify(m_mode) ? m_owner.barcodeRowId : 0;
    // The mode decides which store the barcode row is read from.
    ui->g_sptm->setText(m_id ? goodssides::readBarcode(m_mode == Mode::Modify, m_id) : QString());
    ui->g_sptm->setFocus();
}

void TF_Spxxgl_Tm::btnOKClick()
{
    const QString refusal = goodssides::saveBarcode(m_mode, ui->g_sptm->text(), m_owner, m_id, curAdmin);
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    ListQuery *q = TF_DataModule::instance()->query(QStringLiteral("Q_GoodsTmp"));
    if (q->isOpen())
        q->reopen();
    accept();
}
