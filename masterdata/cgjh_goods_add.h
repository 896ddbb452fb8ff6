#pragma once
// The quick goods add (caption "增加商品") a goods picker opens to create a goods on the
// spot: the goods entry window's form without barcode, price levels, auxiliary units,
// extra barcodes or photo preview. It closes after one save; then newGoodsSn and
// curGoodsSn hold the new number. Closed without a save, curGoodsSn is empty and nothing
// is created. The save is goodsentry::addQuickGoods.

#include "masterdata/spxxgl_add.h"

class TF_Cgjh_Goods_Add : public TF_Spxxgl_Add
{
    Q_OBJECT
public:
    explicit TF_Cgjh_Goods_Add(QWidget *parent = nullptr);
    ~TF_Cgjh_Goods_Add() override;

public slots:
    void FormActivate() override;
    void btnOKClick() override;

protected:
    void done(int r) override;

private:
    bool m_saved = false;
};

extern TF_Cgjh_Goods_Add *F_Cgjh_Goods_Add;
