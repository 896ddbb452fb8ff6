#include "core/text/formats.h"

#include "platform/data/displayformat.h"
#include "platform/widgets/currencyedit.h"

namespace formats {

namespace {

bool inRange(int decimals) { return decimals >= 0 && decimals <= 6; }

// positive + ";" + negative, each ending in the point and `decimals` zeros (no point at 0).
QString twoSections(int decimals, const QString &positive, const QString &negative)
{
    if (!inRange(decimals))
        return QString();
    const QString tail = decimals == 0 ? QString() : QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return positive + tail + QLatin1Char(';') + negative + tail;
}

void applyEditFormat(CurrencyEdit *edit, int decimals, const QString &format)
{
    if (!edit)
        return;
    edit->setDecimals(decimals);
    edit->setMaxInputLength(decimals + 13);
    if (!format.isEmpty())
        edit->setDisplayFormat(format);
}

} // namespace

QString yuanFormat(int decimals)
{
    return twoSections(decimals, QStringLiteral("￥,0"), QStringLiteral("-￥,0"));
}

QString moneyText(double value, int decimals)
{
    return displayformat::formatNumber(value, yuanFormat(decimals));
}

QString qtyFormat(int decimals)
{
    // At 0 decimals the positive section drops its forced zero too: "#;-#".
    return twoSections(decimals, decimals == 0 ? QStringLiteral("#") : QStringLiteral("#0"),
                       QStringLiteral("-#"));
}

QString amountFooterFormat(int decimals)
{
    return twoSections(decimals, QStringLiteral("#"), QStringLiteral("-#"));
}

QString bandedAmountFooterFormat(int decimals)
{
    // The banded footers keep a leading zero at 6 places only.
    if (decimals == 6)
        return qtyFormat(decimals);
    return amountFooterFormat(decimals);
}

void setMoneyEditFormat(CurrencyEdit *edit, int decimals)
{
    applyEditFormat(edit, decimals, yuanFormat(decimals));
}

void setQtyEditFormat(CurrencyEdit *edit, int decimals)
{
    applyEditFormat(edit, decimals, qtyFormat(decimals));
}

} // namespace formats
