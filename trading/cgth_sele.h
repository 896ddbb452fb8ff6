#pragma once
// The purchase return line dialog (商品信息(采购退货)): the line dialog configured for
// purchase returns. Its jobs (seleMode):
//   "cgth"         the selected line of the return being entered (Q_Thsp)
//   "cgth_add"     a new row of the operator's basket (the return picker)
//   "cgth_modi"    the selected basket row (the return picker)
//   "cgth_modish"  the selected line of a pending return (Q_Shsp)
// The history lists the goods' last purchase receipt lines, only the return supplier's
// with cs_employ on. A quantity (in base units) above the stock shown is refused with
// cs_kc off and asked about with it on.

#include "docframe/linedialogbase.h"
#include "trading/cgthentry.h"

class TF_Cgth_Sele : public LineDialog
{
    Q_OBJECT
public:
    explicit TF_Cgth_Sele(QWidget *parent = nullptr);
    ~TF_Cgth_Sele() override;

    const QString &historySupplier() const { return m_supplier; }

protected:
    double openingPrice(const QString &goodsSn) override;
    double unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit) override;
    linedialog::Sql historySql(const QString &goodsSn) override;
    bool pricesShown() const override;
    bool acceptLine(const linedialog::Line &line) override;
    void writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId) override;
    void beginActivate() override;

private:
    QString m_supplier;
};

extern TF_Cgth_Sele *F_Cgth_Sele;
