#pragma once
// The stocktaking picker (盘点商品添加): the goods picker window collecting goods to be
// counted. addMode "kcpd" fills the stocktaking being entered in F_Kcpd (its number
// checked and renumbered when another operator's lines hold it), "kcpd_wsh" the pending
// stocktaking selected on its pending page. A goods already in the basket or on the
// target is refused; quick add counts a goods equal to its stock; the book quantity is
// the stock at the moment the goods is picked.

#include "docframe/pickerwindow.h"

class TF_Kcpd_Add : public GoodsPickerWindow
{
    Q_OBJECT
public:
    explicit TF_Kcpd_Add(QWidget *parent = nullptr);
    ~TF_Kcpd_Add() override;

    static const PickerWindowKind &windowKind();

protected:
    QString targetNumber() const override;
    QString targetParty() const override { return QString(); }
    void copyIntoTarget() override;

private:
    bool pendingTarget() const;
};

extern TF_Kcpd_Add *F_Kcpd_Add;
