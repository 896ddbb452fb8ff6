#pragma once
// A line edit for amounts and quantities. While it has the focus it shows and takes the
// plain number ("1234.5"); otherwise it shows the value through its display format
// ("￥1,234.50" with "￥,0.00;-￥,0.00"), or with its decimal places when it has none.
// Typing is limited to an optional minus, digits and at most `decimals` places, and to
// the maximum input length. text() is what is shown; value() is the number it shows,
// typed or not, whatever has the focus.

#include <QLineEdit>
#include <QString>

class QRegularExpressionValidator;

class CurrencyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CurrencyEdit(QWidget *parent = nullptr);

    double value() const;
    void setValue(double value);

    int decimals() const { return m_decimals; }
    // Negative places count as 0.
    void setDecimals(int places);

    // The longest plain number the operator may type. The formatted text shown without
    // the focus may be longer (currency sign, thousands separators).
    int maxInputLength() const { return m_maxInputLength; }
    void setMaxInputLength(int length);

    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format);

    // The text shown without the focus, and the one shown while editing.
    QString formattedText() const;
    QString plainText() const;

signals:
    // The value changed, by setValue or by the operator's finished typing.
    void valueChanged(double value);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool typingPending() const;
    double typedValue() const;
    void commitTyping();
    void refresh();
    void updateValidator();

    double m_value = 0;
    int m_decimals = 2;
    int m_maxInputLength = 32767;
    QString m_displayFormat;
    QRegularExpressionValidator *m_validator = nullptr;
};
