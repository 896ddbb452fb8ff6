#pragma once
// The sale goods picker (增加商品(商品销售)): the goods picker window for the sale. addMode
// "xs" fills the sale being entered in F_Spxs (its number checked and renumbered when
// another operator's lines hold it; the window then shows the number used), "sh" the
// pending sale selected on the sale window's pending page (no renumbering). Prices of a
// direct add follow the target's customer: the level of its type, the quote with cs_xsdj
// "1"; with cs_kc off the lists keep goods in stock and a direct add refuses one below 1.
// The filter box keeps goods of audited sales to that customer.

#include "docframe/pickerwindow.h"

class DocPending;

class TF_Spxs_Add : public GoodsPickerWindow
{
    Q_OBJECT
public:
    explicit TF_Spxs_Add(QWidget *parent = nullptr);
    ~TF_Spxs_Add() override;

    static const PickerWindowKind &windowKind();

protected:
    QString targetNumber() const override;
    QString targetParty() const override;
    void copyIntoTarget() override;

private:
    bool pendingTarget() const;
};

extern TF_Spxs_Add *F_Spxs_Add;

namespace spxs {
// The sale window's pending page, when it has one.
DocPending *pendingPage();
// The number and customer of the pending sale selected there (empty without).
QString pendingNumber();
QString pendingCustomer();
} // namespace spxs
