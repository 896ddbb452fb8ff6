#include "platform/data/numberinput.h"

#include <cmath>

namespace numberinput {

bool fits(double value) { return std::isfinite(value) && std::fabs(value) < kColumnLimit; }

Parsed parse(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {Verdict::Empty, 0};
    // Words the C library reads as numbers are no numbers to a shop.
    for (const QChar c : t) {
        if (c.isLetter() && c != QLatin1Char('e') && c != QLatin1Char('E'))
            return {Verdict::NotANumber, 0};
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        // An overflow ("1e999") is refused like bad text by toDouble; tell it apart so
        // the operator hears that the number is too large, not that it is no number.
        const int e = t.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
        bool mantissaOk = false, expOk = false;
        if (e > 0) {
            t.left(e).toDouble(&mantissaOk);
            const int exp = t.mid(e + 1).toInt(&expOk);
            if (mantissaOk && expOk && exp > 0)
                return {Verdict::OutOfRange, 0};
        }
        return {Verdict::NotANumber, 0};
    }
    if (!fits(v))
        return {Verdict::OutOfRange, 0};
    return {Verdict::Ok, v == 0 ? 0.0 : v};
}

std::optional<double> number(const QString &text)
{
    const Parsed p = parse(text);
    if (!p.ok())
        return std::nullopt;
    return p.value;
}

} // namespace numberinput
