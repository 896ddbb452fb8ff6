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

public slots:
    // Enter in the barcode edit: one line of quantity 1 at the goods' (or unit's) cost.
    void tSptmKeyDown();
};

extern TF_Scrk *F_Scrk;
