#pragma once
// The customer return line dialog (商品信息(销售退货)): the line dialog configured for
// customer returns, with the price-level picker (TF_Price, retValue "xsth"). Its jobs
// (seleMode):
//   "xsth_add"     a new row of the operator's basket (the return picker); the customer's
//                  quote, when there is one, replaces the level price
//   "xsth_modi"    the selected basket row (the return picker)
//   "xsth"         the selected line of the return being entered (Q_Xsth)
//   "xsth_modish"  the selected line of a pending return (Q_Shsp)
// The three that edit a row take it from linedialog::curLineId or else the current row of
// the opener's grid over that list.
//
// The customer, whose level, quote and history apply, follows addMode: curKhSn with
// "xsth", the pending return's customer with "xsth_wsh". The amount is price × quantity
// (no amount edit); a quantity of 0 is refused, a negative one accepted; there is no
// stock test. The line records its unit cost (factor × average cost).

#include "docframe/linedialogbase.h"

class QToolButton;

class TF_Xsth_Sele : public LineDialog
{
    Q_OBJECT
public:
    explicit TF_Xsth_Sele(QWidget *parent = nullptr);
    ~TF_Xsth_Sele() override;

    CurrencyEdit *tgsj() const { return tgpjjj(); }
    QToolButton *btnSpsj() const { return m_btnSpsj; }
    // Joins the price-level picker's callers under "xsth" (its labels and price edit).
    static void registerPriceCaller();
    // The customer whose prices and history the dialog shows.
    const QString &priceCustomer() const { return m_customer; }

public slots:
    // The price-level picker writes the chosen level into the price.
    void btnSpsjClick();

protected:
    double openingPrice(const QString &goodsSn) override;
    double unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit) override;
    linedialog::Sql historySql(const QString &goodsSn) override;
    bool pricesShown() const override;
    void writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId) override;
    void beginActivate() override;
    void endActivate() override;
    bool negativeQuantity() const override { return true; }
    linedialog::Line completeLine(const linedialog::Line &l) const override;

private:
    QToolButton *m_btnSpsj;
    QString m_customer;
};

extern TF_Xsth_Sele *F_Xsth_Sele;
