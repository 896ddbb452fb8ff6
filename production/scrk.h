#pragma once
// The production receipt window (生产入库): the production configuration of the document
// window (prodwindow.h) for kind SC, with barcode entry on its panel.

#include "production/prodwindow.h"

class TF_Scrk : public ProdDocWindow
{
    Q_OBJECT
public:
    explicit TF_Scrk(QWidget *parent = nullptr);
    ~TF_Scrk() override;
};

extern TF_Scrk *F_Scrk;
