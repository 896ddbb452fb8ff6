#pragma once
// The auxiliary-unit dialog (caption "辅助单位设置"): one further unit of a goods with its
// conversion factor, its own barcode and its own prices. seleMode tells the job
// ("spxxgl_add", "spxxgl_modi" for the goods entry window's editing copy; "spxxgl_add2",
// "spxxgl_modi2" for the goods being modified, masterdata/goodssides.h); the dialog
// writes the row and reopens the data module's Q_GoodsDw, which the opener's grid shows.

#include "masterdata/goodssides.h"
#include "shell/entrydialog.h"

namespace Ui { class TF_Spxxgl_Dw; }
class CurrencyEdit;
class QComboBox;
class QLineEdit;

class TF_Spxxgl_Dw : public EntryDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Dw(QWidget *parent = nullptr);
    ~TF_Spxxgl_Dw() override;

    QComboBox *comDw() const;
    CurrencyEdit *zhxs() const;
    QLineEdit *sptm() const;
    // The seven price edits: g_jj, g_sj, g_sj1 … g_sj5.
    CurrencyEdit *price(int i) const;

public slots:
    void FormActivate() override;
    void btnOKClick() override;
    void zhxsChange();
    void comDwSelect(int index);

private:
    Ui::TF_Spxxgl_Dw *ui;
    goodssides::Mode m_mode = goodssides::Mode::None;
    goodssides::Owner m_owner;
    qint64 m_id = 0;
};
