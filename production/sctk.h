#pragma once
// The defective-rework window (次品返工): the production configuration of the document
// window (prodwindow.h) for kind ST. No barcode panel, no menu or double-click on the
// entry grid; F2 adds goods from any page.

#include "production/prodwindow.h"

class TF_Sctk : public ProdDocWindow
{
    Q_OBJECT
public:
    explicit TF_Sctk(QWidget *parent = nullptr);
    ~TF_Sctk() override;
};

extern TF_Sctk *F_Sctk;
