#pragma once
// The goods modification window (caption "修改商品"): the goods entry window's form on
// one stored goods. The catalogue hands over the goods' number in seleMode; the side
// grids show and change the goods' own component lines, units and barcodes at once; the
// opening stock may change only while no document of the goods is posted; the save is
// goodsmodify::modifyGoods (one transaction, the number rename included). After a save
// seleMode holds the number as saved, so the catalogue finds the goods again.

#include "masterdata/goodsentry.h"
#include "masterdata/spxxgl_add.h"

class TF_Spxxgl_Modi : public TF_Spxxgl_Add
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Modi(QWidget *parent = nullptr);
    ~TF_Spxxgl_Modi() override;

public slots:
    void FormActivate() override;
    void btnOKClick() override;

private:
    goodsentry::NewGoods m_loaded;   // the values as shown at activation
    // The form's values with the combo texts as shown.
    goodsentry::NewGoods editedGoods() const;
};

extern TF_Spxxgl_Modi *F_Spxxgl_Modi;
