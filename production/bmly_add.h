#pragma once
// The department issue picker (领用商品添加): the goods picker window for the issue.
// addMode "bmly" fills the issue being entered in F_Bmly (its number checked and
// renumbered when another operator's lines hold it; the window then shows the number
// used), "bmlysh" the pending issue selected on the window's pending page (its number
// unchanged). Goods are listed by purchase frequency whatever their stock and added at
// their moving-average cost, again without a question when already picked; a goods with
// stock below 1 added at default values is refused (cs_kc off) or asked about once per
// selection, and the answer holds for the rest of that selection.

#include "docframe/pickerwindow.h"

class TF_Bmly_Add : public GoodsPickerWindow
{
    Q_OBJECT
public:
    explicit TF_Bmly_Add(QWidget *parent = nullptr);
    ~TF_Bmly_Add() override;

    static const PickerWindowKind &windowKind();

protected:
    QString targetNumber() const override;
    QString targetParty() const override;
    void copyIntoTarget() override;

private:
    static bool pendingTarget();
};

extern TF_Bmly_Add *F_Bmly_Add;
