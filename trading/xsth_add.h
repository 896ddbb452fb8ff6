#pragma once
// The customer return picker (增加商品(销售退货)): the goods picker window for the customer
// return. addMode "xsth" fills the return being entered in F_Xsth (its number checked and
// renumbered when another operator's lines hold it; the window then shows the number
// used), "xsth_wsh" the pending return selected on its pending page. The target customer
// (curKhSn, or the pending return's) sets the lists (cs_xt: only goods sold to it) and the
// prices; curKhSn itself is left alone. There is no party box, no stock filter or stock
// test and no repeat question. After a copy the window's customer button is locked.

#include "docframe/pickerwindow.h"

class TF_Xsth_Add : public GoodsPickerWindow
{
    Q_OBJECT
public:
    explicit TF_Xsth_Add(QWidget *parent = nullptr);
    ~TF_Xsth_Add() override;

    static const PickerWindowKind &windowKind();

protected:
    QString targetNumber() const override;
    QString targetParty() const override;
    void copyIntoTarget() override;
    goodspicker::Sql listSql(bool partyOnly, const QString &classSn, const QString &orderBy) const override;
    bool asksRepeat() const override { return false; }

private:
    bool pendingTarget() const;
};

extern TF_Xsth_Add *F_Xsth_Add;
