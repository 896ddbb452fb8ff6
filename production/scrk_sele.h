#pragma once
// The production line dialog, one for the production receipt and the defective-rework
// windows; its caption follows newGoodsSn ("生产入库商品设置" / "生产退库商品设置"). The
// price is the moving-average cost (the goods' or the chosen unit's). Its jobs (seleMode):
//   "scrk_add"    a new row of the operator's basket (the picker), quantity 1
//   "scrk_modi"   the selected basket row (the picker)
//   "scrk"        the selected line of the document being entered
//   "scrk_modi2"  the selected line of a pending document
// The three that edit a row take it from linedialog::curLineId or else the current row of
// the opener's grid over Q_Tempspxf, Q_Scrksp or Q_Shsp. No history grid.

#include "docframe/linedialogbase.h"

class TF_Scrk_Sele : public LineDialog
{
    Q_OBJECT
public:
    explicit TF_Scrk_Sele(QWidget *parent = nullptr);
    ~TF_Scrk_Sele() override;

protected:
    double openingPrice(const QString &goodsSn) override;
    double unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit) override;
    linedialog::Sql historySql(const QString &goodsSn) override;
    bool pricesShown() const override;
    void writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId) override;
    void beginActivate() override;
};

extern TF_Scrk_Sele *F_Scrk_Sele;
