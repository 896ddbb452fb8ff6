#pragma once
// The purchase return picker (增加商品(采购退货)): the goods picker window for the purchase
// return. addMode "cgth" fills the return being entered in F_Cgth (its number checked and
// renumbered when another operator's lines hold it; the window then shows the number used),
// "cgth_wsh" the pending return selected on its pending page. The lists follow cs_ct (only
// goods received from the return's supplier) and cs_kc (only goods in stock); there is no
// party box and no repeat question. Goods added at quantity 1 meet the stock test, whose
// answer holds for the rest of the add action.

#include "docframe/pickerwindow.h"
#include "trading/cgthentry.h"

class TF_Cgth_Add : public GoodsPickerWindow
{
    Q_OBJECT
public:
    explicit TF_Cgth_Add(QWidget *parent = nullptr);
    ~TF_Cgth_Add() override;

    static const PickerWindowKind &windowKind();

protected:
    QString targetNumber() const override;
    QString targetParty() const override;
    void copyIntoTarget() override;
    goodspicker::Sql listSql(bool partyOnly, const QString &classSn, const QString &orderBy) const override;
    bool asksRepeat() const override { return false; }
    void beginAddAction() override { m_stock.clear(); }
    bool admitGoods(const QString &goodsSn) override;
    void showEvent(QShowEvent *e) override;

private:
    bool pendingTarget() const;
    cgth::StockAnswer m_stock;
};

extern TF_Cgth_Add *F_Cgth_Add;
