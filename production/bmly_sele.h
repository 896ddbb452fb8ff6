#pragma once
// The department issue line dialog (领用商品设置): the quantity, unit and note of one issue
// line valued at the moving-average cost, shown read-only and without an amount edit. Its
// jobs (seleMode):
//   "bmly_add"    a new row of the operator's basket (the picker), quantity 1, base unit
//   "bmly_modi"   the selected basket row (the picker)
//   "bmly"        the selected line of the issue being entered
//   "bmly_modi2"  the selected line of a pending issue
// The three that edit a row take it from linedialog::curLineId or else the current row of
// the opener's grid over Q_Tempspxf, Q_Bmlysp or Q_Shsp; they open on the row's quantity,
// note and unit, with the current cost of that unit (the goods' for the base unit, the
// auxiliary unit's own), so a carton line keeps a carton's cost when confirmed unchanged.
//
// Confirming refuses a quantity of 0 (a negative one is accepted), then checks quantity ×
// factor against the stock shown: refused with cs_kc off, else asked.

#include "docframe/linedialogbase.h"

class TF_Bmly_Sele : public LineDialog
{
    Q_OBJECT
public:
    explicit TF_Bmly_Sele(QWidget *parent = nullptr);
    ~TF_Bmly_Sele() override;

protected:
    double openingPrice(const QString &goodsSn) override;
    double unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit) override;
    linedialog::Sql historySql(const QString &goodsSn) override;
    bool pricesShown() const override { return true; }
    bool negativeQuantity() const override { return true; }
    void beginActivate() override;
    void rowFilled(const linedialog::Kind::RowMode &rm, qint64 id) override;
    void endActivate() override;
    bool acceptLine(const linedialog::Line &line) override;
    linedialog::Line completeLine(const linedialog::Line &l) const override;
    void writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId) override;
};

extern TF_Bmly_Sele *F_Bmly_Sele;
