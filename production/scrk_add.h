#pragma once
// The production goods picker (添加商品), one for the production receipt and the
// defective-rework windows: newGoodsSn ("scrk" / "sctk") says which window's document
// being entered addMode "scrk" fills (its number checked and renumbered when another
// operator's lines hold it), "scrk_wsh" / "sctk_wsh" the pending receipt or rework
// selected on that window's pending page. Goods are listed by purchase frequency without
// a stock condition and priced at their moving-average cost; a goods picked again gets
// another row without a question. Rework lines are written with sc_flag -1.

#include "docframe/pickerwindow.h"

class ProdDocWindow;

class TF_Scrk_Add : public GoodsPickerWindow
{
    Q_OBJECT
public:
    explicit TF_Scrk_Add(QWidget *parent = nullptr);
    ~TF_Scrk_Add() override;

    static const PickerWindowKind &windowKind();
    // The target is a rework document (sc_flag -1).
    static bool reworkTarget();

protected:
    QString targetNumber() const override;
    QString targetParty() const override;
    void copyIntoTarget() override;

private:
    static bool pendingTarget();
    static ProdDocWindow *targetWindow();
};

extern TF_Scrk_Add *F_Scrk_Add;
