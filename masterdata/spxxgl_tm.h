#pragma once
// The extra-barcode dialog (caption "一品多码设置"): one more barcode for a goods' base
// unit. seleMode tells the job as for the auxiliary-unit dialog (masterdata/goodssides.h);
// the dialog writes the row and reopens the data module's Q_GoodsTmp.

#include "masterdata/goodssides.h"
#include "shell/entrydialog.h"

namespace Ui { class TF_Spxxgl_Tm; }
class QLineEdit;

class TF_Spxxgl_Tm : public EntryDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Tm(QWidget *parent = nullptr);
    ~TF_Spxxgl_Tm() override;

    QLineEdit *sptm() const;

public slots:
    void FormActivate() override;
    void btnOKClick() override;

private:
    Ui::TF_Spxxgl_Tm *ui;
    goodssides::Mode m_mode = goodssides::Mode::None;
    goodssides::Owner m_owner;
    qint64 m_id = 0;
};
