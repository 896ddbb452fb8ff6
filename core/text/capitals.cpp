#include "core/text/capitals.h"

namespace capitals {

QString digitToCapital(QChar digit)
{
    static const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    if (digit < QLatin1Char('0') || digit > QLatin1Char('9'))
        return QString();
    return kDigits.at(digit.unicode() - '0');
}

QString posToCapitalUnit(int n)
{
    switch (n) {
    case 1: return QStringLiteral("分");
    case 2: return QStringLiteral("角");
    case 3: return QString();   // the yuan digit; "元" is written by the caller
    }
    if (n < 4 || n > 30)
        return QString();
    switch ((n - 4) % 4) {
    case 0: return QStringLiteral("拾");
    case 1: return QStringLiteral("佰");
    case 2: return QStringLiteral("仟");
    }
    // Section units at 7, 11, 15, …, 27.
    static const QString kSections[] = {
        QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万亿"),
        QStringLiteral("亿亿"), QStringLiteral("万亿亿"), QStringLiteral("亿亿亿"),
    };
    return kSections[(n - 7) / 4];
}

namespace {

// Section units sit at 7, 11, 15, …: beyond the yuan group, one before a multiple of 4.
bool isSectionPos(int p) { return p > 4 && (p + 1) % 4 == 0; }

// The amount in fen as a digit string without leading zeros ("0" for zero), from the
// digits before the first point and the first two digits after it.
QString fenDigits(const QString &text)
{
    const int point = text.indexOf(QLatin1Char('.'));
    QString yuan = point < 0 ? text : text.left(point);
    QString fen = point < 0 ? QString() : text.mid(point + 1);
    fen.remove(QLatin1Char('.'));
    fen = fen.left(2).leftJustified(2, QLatin1Char('0'));
    QString t = yuan + fen;
    int lead = 0;
    while (lead < t.size() - 1 && t.at(lead) == QLatin1Char('0'))
        ++lead;
    return t.mid(lead);
}

} // namespace

QString amountToCapital(const QString &amount)
{
    QString text = amount;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    for (const QChar c : std::as_const(text)) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digit && c != QLatin1Char('.'))
            return QString();
    }

    const QString t = fenDigits(text);
    const int len = t.size();
    QString out;
    bool zeroPending = false;
    bool sectionAllowed = true;
    for (int i = 0; i < len; ++i) {
        const int p = len - i;
        const QChar d = t.at(i);
        if (d != QLatin1Char('0')) {
            if (zeroPending)
                out += QStringLiteral("零");
            out += digitToCapital(d) + posToCapitalUnit(p);
            zeroPending = false;
            // The section unit came with this digit; a zero there must not repeat it.
            sectionAllowed = !isSectionPos(p);
        } else {
            zeroPending = true;
            if (isSectionPos(p) && sectionAllowed) {
                out += posToCapitalUnit(p);
                zeroPending = false;
                sectionAllowed = false;
            }
        }
        if (p == 3) {
            out += QStringLiteral("元");
            zeroPending = false;
        }
    }
    if (len > 1 && t.endsWith(QLatin1String("00")))
        out += QStringLiteral("整");
    // A zero amount reads "零元整" whatever its sign: "-0" must not print a lone "负".
    if (out.isEmpty())
        return QStringLiteral("零元整");
    return negative ? QStringLiteral("负") + out : out;
}

} // namespace capitals
