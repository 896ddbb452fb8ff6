#pragma once
// The sale line dialog (商品信息(商品销售)): the line dialog configured for sales, with a
// discount rate (打折率) and the price-level picker (TF_Price, retValue "spxs"). Its jobs
// (seleMode):
//   "spxs_add"     a new row of the operator's basket (the sale picker); the customer's
//                  quote replaces the level price
//   "spxs_modi"    the selected basket row (the sale picker)
//   "spxs"         the selected line of the sale being entered
//   "spxs_modish"  the selected line of a pending sale
// The three that edit a row take it from linedialog::curLineId or else the current row of
// the opener's grid over Q_Tempspxf, Q_Lsxssp or Q_Shsp.
//
// The price customer, whose level, quote and history apply: curKhSn with addMode "xs" or
// "spxs_add", the pending sale's customer with "sh"; a pending sale's line ("spxs_modish")
// always prices by its own sale's customer, whatever addMode the pending page left.
// Otherwise the previous one stays.
//
// Confirming checks, in turn: the rate above 0, a quantity other than 0 (negative is
// accepted), the stock against quantity × factor (refused with cs_kc off, else asked), and
// a price after discount at or below cost (two questions). A price of 0 with an amount
// takes amount ÷ quantity at rate 1. The line records its unit cost (factor × average cost).

#include "docframe/linedialogbase.h"

class QToolButton;

class TF_Spxs_Sele : public LineDialog
{
    Q_OBJECT
public:
    explicit TF_Spxs_Sele(QWidget *parent = nullptr);
    ~TF_Spxs_Sele() override;

    CurrencyEdit *tgsj() const { return tgpjjj(); }
    CurrencyEdit *tdzl() const { return m_tdzl; }
    QToolButton *btnSpsj() const { return m_btnSpsj; }
    QLabel *lHint() const { return m_hint; }
    // Joins the price-level picker's callers under "spxs" (its labels and price edit).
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
    bool acceptInputs() override;
    bool acceptLine(const linedialog::Line &line) override;
    void writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId) override;
    void beginActivate() override;
    void endActivate() override;
    void rowFilled(const linedialog::Kind::RowMode &rm, qint64 id) override;
    bool negativeQuantity() const override { return true; }
    double computedAmount() const override;
    void amountTyped(double amount, double qty) override;
    linedialog::Line completeLine(const linedialog::Line &l) const override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    CurrencyEdit *m_tdzl;
    QToolButton *m_btnSpsj;
    QLabel *m_hint;
    QString m_customer;
};

extern TF_Spxs_Sele *F_Spxs_Sele;
