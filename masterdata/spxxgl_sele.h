#pragma once
// The component-line dialog ("添加配料" / "修改配料"): one component of a kit with its
// quantity per set. seleMode "add" adds a line for the goods curGoodsSn under the kit
// number retValue ("-1" for a goods being entered); "modi" changes the quantity of the
// line the opener handed over with setLine(). Either way the data module's Q_Plxx is
// reopened after the save.

#include "masterdata/goodssides.h"
#include "shell/entrydialog.h"

namespace Ui { class TF_Spxxgl_Sele; }
class CurrencyEdit;
class QLabel;

class TF_Spxxgl_Sele : public EntryDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Sele(QWidget *parent = nullptr);
    ~TF_Spxxgl_Sele() override;

    // The component line a "modi" opening works on, as the opener's grid lists it.
    void setLine(const goodssides::ComponentLine &line) { m_line = line; }
    CurrencyEdit *tsl() const;
    QLabel *gsn() const;
    QLabel *gname() const;

public slots:
    void FormActivate() override;
    void btnOKClick() override;

private:
    Ui::TF_Spxxgl_Sele *ui;
    goodssides::ComponentLine m_line;
};
