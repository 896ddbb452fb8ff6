#pragma once
// The gift line dialog (商品信息(商品赠送)): the line dialog configured for gift lines. It
// takes only the quantity and the note; the line is written at price 0 and amount 0 in
// the base unit with the tag "(赠品)" and its cost (trading/spxsgift.h). Its jobs
// (seleMode):
//   "spxs_add"     a new row of the operator's basket (the gift picker)
//   "spxs_modi"    the focused basket row (the gift picker)
//   "spxs"         the focused line of the sale being entered
//   "spxs_modish"  the focused line of the selected pending sale
// A quantity above the stock shown asks before it goes on, whatever cs_kc says. The
// history lists the customer's sale lines of the goods with cs_activate on: curKhSn with
// addMode "xs", the selected pending sale's customer with "sh".

#include "docframe/linedialogbase.h"

class TF_Spxs_Sele2 : public LineDialog
{
    Q_OBJECT
public:
    explicit TF_Spxs_Sele2(QWidget *parent = nullptr);
    ~TF_Spxs_Sele2() override;

    const QString &historyCustomer() const { return m_customer; }

protected:
    double openingPrice(const QString &) override { return 0; }
    double unitPrice(const QString &, const QString &, bool) override { return 0; }
    linedialog::Sql historySql(const QString &goodsSn) override;
    bool pricesShown() const override;
    bool acceptLine(const linedialog::Line &line) override;
    void writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId) override;
    void beginActivate() override;
    void endActivate() override;

private:
    QString m_customer;
};

extern TF_Spxs_Sele2 *F_Spxs_Sele2;
