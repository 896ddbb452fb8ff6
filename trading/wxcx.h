#pragma once
// The payment log window "微信支付宝业务查询": the rows the payment dialog logged, by
// period, order number or operator, and wallet; "删除" removes the focused row after a
// question, "导出" writes the list to a spreadsheet file and "打印" previews it with the
// layout the window holds. F2 searches and Esc closes, whatever has the focus.

#include "shell/listwindow.h"

namespace Ui { class TF_Wxcx; }
class QComboBox;
class QDateEdit;
class QLineEdit;
class PeriodButton;

class TF_Wxcx : public ListWindow
{
    Q_OBJECT
public:
    explicit TF_Wxcx(QWidget *parent = nullptr);
    ~TF_Wxcx() override;

    QDateEdit *tdate11() const;
    QDateEdit *tdate12() const;
    QLineEdit *tKey1() const;
    QComboBox *comZffs() const;
    PeriodButton *btnMenu1() const { return m_btnMenu1; }

public slots:
    void FormActivate() override;
    void btnSearch1Click();
    void btn_DeleClick();
    void btn_Export0Click();
    void btn_PrinClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::TF_Wxcx *ui;
    PeriodButton *m_btnMenu1;
};
