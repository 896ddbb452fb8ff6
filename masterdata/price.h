#pragma once
// The price-level picker (caption "商品售价选择"): the six sale prices of the goods shown
// by the line dialog that opened it; the price picked goes into that dialog's unit price
// (masterdata/openers.h says how the caller is found).

#include <QDialog>
#include <array>

namespace Ui { class TF_Price; }
class CurrencyEdit;
class QLabel;
class QToolButton;

// g_sj and g_sj1 to g_sj5 of the goods, unrounded; zeros for a goods that is not there
// and for a price never set.
std::array<double, 6> goodsPriceLevels(const QString &goodsSn);

class TF_Price : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Price(QWidget *parent = nullptr);
    ~TF_Price() override;

    QLabel *gsn() const;
    QLabel *gname() const;
    // The price edits and their buttons, level 0 (the preset sale price) to 5.
    CurrencyEdit *priceEdit(int level) const;
    QToolButton *priceButton(int level) const;

public slots:
    void FormActivate();
    void btnExitClick();
    // Writes that level's price into the caller and closes.
    void choosePrice(int level);

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    Ui::TF_Price *ui;
    std::array<CurrencyEdit *, 6> m_edits{};
    std::array<QToolButton *, 6> m_buttons{};
};
