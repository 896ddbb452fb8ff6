#include "platform/displayformat.h"

#include <QStringList>
#include <cmath>

namespace displayformat {

namespace {

struct Section {
    QString prefix, suffix;
    int intZeros = 0;       // forced integer digits
    bool grouping = false;
    int decZeros = 0;       // forced decimals
    int decHashes = 0;      // optional decimals
    bool hasPoint = false;
};

Section parse(const QString &s)
{
    Section sec;
    int first = -1, last = -1;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        sec.prefix = s;
        return sec;
    }
    sec.prefix = s.left(first);
    sec.suffix = s.mid(last + 1);
    bool afterPoint = false;
    for (int i = first; i <= last; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('.')) {
            afterPoint = true;
            sec.hasPoint = true;
        } else if (c == QLatin1Char(',')) {
            if (!afterPoint)
                sec.grouping = true;
        } else if (c == QLatin1Char('0')) {
            afterPoint ? ++sec.decZeros : ++sec.intZeros;
        } else if (c == QLatin1Char('#')) {
            if (afterPoint)
                ++sec.decHashes;
        }
    }
    return sec;
}

QString render(double absValue, const Section &sec)
{
    const int places = sec.decZeros + sec.decHashes;
    const double r = roundHalfAway(absValue, places);
    QString digits = QString::number(r, 'f', places);
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    QString decPart = places > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    // Optional decimals drop trailing zeros.
    while (decPart.size() > sec.decZeros && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    // Integer part: no leading zeros beyond the forced digits ("#" shows nothing for 0).
    while (intPart.startsWith(QLatin1Char('0')) && intPart.size() > 0)
        intPart.remove(0, 1);
    while (intPart.size() < sec.intZeros)
        intPart.prepend(QLatin1Char('0'));
    if (sec.grouping && intPart.size() > 3) {
        QString g;
        int n = 0;
        for (int i = intPart.size() - 1; i >= 0; --i) {
            g.prepend(intPart[i]);
            if (++n % 3 == 0 && i > 0)
                g.prepend(QLatin1Char(','));
        }
        intPart = g;
    }
    QString out = sec.prefix + intPart;
    if (!decPart.isEmpty())
        out += QLatin1Char('.') + decPart;
    return out + sec.suffix;
}

} // namespace

double roundHalfAway(double value, int places)
{
    const double scale = std::pow(10.0, places);
    const double scaled = value * scale;
    const double r = scaled >= 0 ? std::floor(scaled + 0.5) : std::ceil(scaled - 0.5);
    return r / scale;
}

int decimalsOf(const QString &pattern)
{
    const Section s = parse(pattern.section(QLatin1Char(';'), 0, 0));
    return s.decZeros + s.decHashes;
}

QString formatNumber(double value, const QString &pattern)
{
    const QStringList sections = pattern.split(QLatin1Char(';'));
    const Section pos = parse(sections.value(0));
    const int places = pos.decZeros + pos.decHashes;
    const double rounded = roundHalfAway(value, places);
    if (rounded == 0 && sections.size() > 2)
        return render(0, parse(sections[2]));
    if (rounded < 0) {
        if (sections.size() > 1 && !sections[1].isEmpty())
            return render(-value, parse(sections[1]));
        return QLatin1Char('-') + render(-value, pos);
    }
    return render(std::fabs(value), pos);
}

} // namespace displayformat
