#include "platform/widgets/currencyedit.h"

#include "platform/data/displayformat.h"
#include "platform/data/numberinput.h"
#include "platform/data/valuetext.h"

#include <QFocusEvent>
#include <QRegularExpressionValidator>

namespace {
// QLineEdit's own default: no limit worth the name.
constexpr int kNoLimit = 32767;
} // namespace

CurrencyEdit::CurrencyEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_validator(new QRegularExpressionValidator(this))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    updateValidator();
    connect(this, &QLineEdit::returnPressed, this, &CurrencyEdit::commitTyping);
    refresh();
}

double CurrencyEdit::value() const
{
    // What is shown is what is read, whatever has the focus: a window that is not the
    // active one (after a message box, under a focus-follows-pointer window manager) still
    // takes typing into its focus widget, and hasFocus() says no all the while.
    if (typingPending())
        return typedValue();
    return m_value;
}

bool CurrencyEdit::typingPending() const
{
    // Typed text, or text a caller put in with setText: anything but the edit's own
    // rendering of its value, which may show fewer places than the value holds.
    return isModified() || (text() != plainText() && text() != formattedText());
}

double CurrencyEdit::typedValue() const
{
    // Text the validator let through that is no number yet ("", "-", ".") means 0.
    return displayformat::roundHalfAway(text().toDouble(), m_decimals);
}

void CurrencyEdit::setValue(double value)
{
    const bool changed = value != m_value;
    m_value = value;
    refresh();
    if (changed)
        emit valueChanged(m_value);
}

void CurrencyEdit::setDecimals(int places)
{
    m_decimals = qMax(0, places);
    updateValidator();
    refresh();
}

void CurrencyEdit::setMaxInputLength(int length)
{
    m_maxInputLength = length > 0 ? length : kNoLimit;
    refresh();
}

void CurrencyEdit::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    refresh();
}

QString CurrencyEdit::formattedText() const
{
    if (!m_displayFormat.isEmpty())
        return displayformat::formatNumber(m_value, m_displayFormat);
    return QString::number(displayformat::roundHalfAway(m_value, m_decimals), 'f', m_decimals);
}

QString CurrencyEdit::plainText() const
{
    const double shown = displayformat::roundHalfAway(m_value, m_decimals);
    return valuetext::plainDecimal(QString::number(shown, 'f', m_decimals));
}

void CurrencyEdit::focusInEvent(QFocusEvent *event)
{
    // Typing that came while the window was not active is kept, not replaced by the value.
    commitTyping();
    refresh();
    QLineEdit::focusInEvent(event);
}

void CurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    commitTyping();
    QLineEdit::focusOutEvent(event);
    refresh();
}

void CurrencyEdit::commitTyping()
{
    if (!typingPending())
        return;   // a value with more places than shown is not cut by merely passing through
    setModified(false);
    setValue(typedValue());
}

void CurrencyEdit::refresh()
{
    if (hasFocus()) {
        const QString plain = plainText();
        // Never cut a stored value that is longer than what may be typed.
        QLineEdit::setMaxLength(qMax(m_maxInputLength, int(plain.size())));
        setText(plain);
    } else {
        QLineEdit::setMaxLength(kNoLimit);
        setText(formattedText());
    }
}

void CurrencyEdit::updateValidator()
{
    // A typed amount has at most as many integer digits as a column can take times a
    // quantity, so what is typed always stores.
    QString pattern = QStringLiteral("-?\\d{0,%1}").arg(numberinput::kTypedIntegerDigits);
    if (m_decimals > 0)
        pattern += QStringLiteral("(\\.\\d{0,%1})?").arg(m_decimals);
    m_validator->setRegularExpression(QRegularExpression(pattern));
    setValidator(m_validator);
}
