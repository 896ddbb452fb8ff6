#pragma once
// The payment dialog "微信支付宝付款": the operator scans the payment code on the
// customer's phone and charges the amount through the online payment gateway
// (trading/wxpay.h); a charge whose result the gateway cannot tell at once is queried with
// "付款查询(F6)". The opener hands over the order number and amount in payDjh/payValue and
// the caller in dateChanged; "退出(Esc)" hands the amount back in payValue unless a charge
// still awaits its query; the close box hands nothing back. A charge the gateway took is
// handed back even when its payment-log row could not be written yet (wxpay.h: the row is
// kept and written at the next chance, also when the dialog opens or is left).

#include <QDialog>

namespace Ui { class TF_Wxfk; }
class QKeyEvent;

class TF_Wxfk : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Wxfk(QWidget *parent = nullptr);
    ~TF_Wxfk() override;

public slots:
    void FormShow();
    void btnFkClick();
    void btnFkcxClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    template <class Call>
    void send(Call call);

    Ui::TF_Wxfk *ui;
};

namespace wxfk {

// The sale window's "微信收款(F6)" exists only with online payment switched on and a
// merchant id and key set.
bool isAvailable();
// Opens the payment dialog for the document numbered djh, with the amount received as
// plain decimal text, for the caller ("spxs"); returns the amount received as the dialog
// left it (unchanged when the operator closed it otherwise than by 退出 or while a charge
// awaits its query). The hand-over strings are cleared afterwards.
QString collect(QWidget *parent, const QString &djh, const QString &amountText,
                const QString &caller = QStringLiteral("spxs"));

} // namespace wxfk
