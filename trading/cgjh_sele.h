#pragma once
// The purchase line dialog (商品信息(采购进货)): the line dialog configured for purchase
// receipts. Its jobs (seleMode):
//   "cgjh_new"     a new line of the receipt being entered (after a new goods was made)
//   "cgjh"         the selected line of the receipt being entered
//   "cgjh_add"     a new row of the operator's basket (the goods picker)
//   "cgjh_modi"    the selected basket row (the goods picker)
//   "cgjh_modish"  the selected line of a pending receipt
// The three that edit a row take it from linedialog::curLineId or else the current row of
// the opener's grid over Q_Jhsp, Q_Tempspxf or Q_Shsp. The history lists the supplier's lines with
// cs_employ on: curGhsSn with addMode "cgjh", the selected pending receipt's supplier with
// "cgjh_wsh".

#include "docframe/linedialogbase.h"

class TF_Cgjh_Sele : public LineDialog
{
    Q_OBJECT
public:
    explicit TF_Cgjh_Sele(QWidget *parent = nullptr);
    ~TF_Cgjh_Sele() override;

    // The supplier whose lines the history lists.
    const QString &historySupplier() const { return m_supplier; }

protected:
    double openingPrice(const QString &goodsSn) override;
    double unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit) override;
    linedialog::Sql historySql(const QString &goodsSn) override;
    bool pricesShown() const override;
    void writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId) override;
    void beginActivate() override;

private:
    QString m_supplier;
};

extern TF_Cgjh_Sele *F_Cgjh_Sele;
