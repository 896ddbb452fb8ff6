/*
 * Sets one price level for many goods at once. Each showing resets the level, scope and source
 * combos to their first entry, sets the ratio to 1 and shows the class name of the catalogue's
 * current goods. The save passes level, source, ratio, scope and class number to
 * goodscatalogue::applyPriceLevel. It then reopens the catalogue's list and closes. F5 works like
 * the save button.
 */
#include "masterdata/spxxgl_pfj.h"
#include "ui_spxxgl_pfj.h"

#include "masterdata/goodscatalogue.h"
#include "masterdata/spxxgl.h"

#include <QKeyEvent>

TF_Spxxgl_Pfj::TF_Spxxgl_Pfj(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Spxxgl_Pfj)
{
    ui->setupUi(this);
    connect(ui->btnSave, &QPushButton::clicked, this, &TF_Spxxgl_Pfj::btnSaveClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Spxxgl_Pfj::~TF_Spxxgl_Pfj() { delete ui; }

QLabel *TF_Spxxgl_Pfj::lbName() const { return ui->lbName; }
QComboBox *TF_Spxxgl_Pfj::comJb() const { return ui->comJb; }
QComboBox *TF_Spxxgl_Pfj::comFw() const { return ui->comFw; }
QComboBox *TF_Spxxgl_Pfj::comJs() const { return ui->comJs; }
QDoubleSpinBox *TF_Spxxgl_Pfj::tjgbl() const { return ui->tjgbl; }

void TF_Spxxgl_Pfj::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Spxxgl_Pfj::FormActivate()
{
    // The choices are reset on each showing, so a previous run's level and ratio are not applied
    // again by accident.
    ui->comJb->setCurrentIndex(0);
    ui->comFw->setCurrentIndex(0);
    ui->comJs->setCurrentIndex(0);
    ui->tjgbl->setValue(1);
    ui->lbName->setText(F_Spxxgl ? F_Spxxgl->currentText(QStringLiteral("gc_name")) : QString());
}

void TF_Spxxgl_Pfj::btnSaveClick()
{
    // Scope index 1 means all goods; any other index limits the change to classSn.
    const bool allGoods = ui->comFw->currentIndex() == 1;
    const QString classSn = F_Spxxgl ? F_Spxxgl->currentText(QStringLiteral("gc_sn")) : QString();
    // The level combo is zero-based while levels are counted from 1: the first entry gives 1 and
    // the fifth gives 5. The source index is passed unchanged.
    goodscatalogue::applyPriceLevel(ui->comJb->currentIndex() + 1, ui->comJs->currentIndex(), ui->tjgbl->value(),
                                    allGoods, classSn);
    // The list is read again so the new prices show in the catalogue.
    if (F_Spxxgl)
        F_Spxxgl->reopenGoods();
    accept();
}

void TF_Spxxgl_Pfj::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F5) {
        btnSaveClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
