#pragma once
// The gift picker (增加商品(商品赠送)): the goods picker window restricted to gift goods,
// for the sale being entered (addMode "xs") or the pending sale selected in the sale
// window (addMode "sh"). Its departures from the frame: no customer filter, the lists
// load the gift goods (g_iszp<>0; in stock only when cs_kc is off) and sort themselves,
// one goods at a time, a search that is trimmed but not upper-cased and runs as typed, a
// goods already in the basket refused (the sale's own lines are not looked at), quick add
// without the repeat check, and "添加新商品(&W)" in the list menu through the quick goods
// add TF_Cgjh_Goods_Add. Every line goes through the gift line dialog TF_Spxs_Sele2.

#include "docframe/pickerwindow.h"

class TF_Spxs_Add2 : public GoodsPickerWindow
{
    Q_OBJECT
public:
    explicit TF_Spxs_Add2(QWidget *parent = nullptr);
    ~TF_Spxs_Add2() override;

    static const PickerWindowKind &windowKind();

    // The pending sale selected in the sale window, and its customer (empty without one).
    static QString pendingNumber();
    static QString pendingCustomer();

protected:
    QString targetNumber() const override;
    QString targetParty() const override;
    void copyIntoTarget() override;
    goodspicker::Sql listSql(bool partyOnly, const QString &classSn, const QString &orderBy) const override;
    void selectOne(double stock) override;
    void quickAdd(const QString &goodsSn, double stock) override;
    void newGoods() override;

private:
    static bool pendingTarget();
};

extern TF_Spxs_Add2 *F_Spxs_Add2;
