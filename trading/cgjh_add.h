#pragma once
// The purchase goods picker (增加商品(采购进货)): the goods picker window for the purchase
// receipt. addMode "cgjh" fills the receipt being entered in F_Cgjh (its number checked and
// renumbered when another operator's lines hold it; the window then shows the number used),
// "cgjh_wsh" the pending receipt selected on its pending page (no renumbering). The filter
// box keeps goods of audited receipts of the receipt's supplier.

#include "docframe/pickerwindow.h"

class TF_Cgjh_Add : public GoodsPickerWindow
{
    Q_OBJECT
public:
    explicit TF_Cgjh_Add(QWidget *parent = nullptr);
    ~TF_Cgjh_Add() override;

    static const PickerWindowKind &windowKind();

protected:
    QString targetNumber() const override;
    QString targetParty() const override;
    void copyIntoTarget() override;

private:
    bool pendingTarget() const;
};

extern TF_Cgjh_Add *F_Cgjh_Add;
