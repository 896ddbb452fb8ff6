/*
 * Formats a number by a pattern of up to three ";"-separated sections (positive, negative, zero)
 * and rounds half away from zero on the decimal a double reads as. parse splits a section into the
 * text before and after its run of "0", "#", "," and "." and counts forced and optional digits;
 * render lays out an absolute value by those counts; formatNumber picks the section from the value
 * rounded to the first section's places.
 */
#include "platform/displayformat.h"

#include <QStringList>
#include <charconv>
#include <cmath>
#include <string>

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

// The run spans from the first mark to the last: "¥#,##0.00元" gives prefix "¥", suffix "元",
// grouping, one forced integer digit and two forced decimals. Other characters inside the run are
// ignored.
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
    // A section without marks is all prefix; its number is written after it with no forced digits.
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
            // A comma after the point does not turn grouping on.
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
    // Rounded first, so the text shows the same digits roundHalfAway gives.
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
    // With no forced integer digits a fraction has no leading zero: "#.00" shows 0.5 as ".50".
    while (intPart.size() < sec.intZeros)
        intPart.prepend(QLatin1Char('0'));
    // Commas are put in from the right every three digits: "1234567" becomes "1,234,567".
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
    if (!std::isfinite(value) || places < 0)
        return value;
    // Round the decimal the value reads as, not its binary neighbour: 1.005 is stored
    // as 1.00499999…, and a shop expects 1.01. That decimal is the value to 15
    // significant digits, which is also what each backend's SQL rounds (SQLite's
    // round(), PostgreSQL's cast of a double to NUMERIC), so C++ and SQL agree even on
    // a computed 1.005 * 3.
    char buf[64];
    // Fourteen digits after the point are 15 significant ones: 1.005 reads "1.00500000000000e+00",
    // its mantissa "100500000000000" and its exponent 0.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    if (res.ec != std::errc())
        return value;
    const std::string sci(buf, res.ptr);
    const auto e = sci.find('e');
    std::string mantissa = sci.substr(0, e);
    mantissa.erase(mantissa.find('.'), 1);   // 15 digits
    const int exponent = std::stoi(sci.substr(e + 1));
    // All 15 digits lie before the point: there is nothing to round.
    if (exponent + 1 >= static_cast<int>(mantissa.size()))
        return value;   // no decimals at this precision
    // The plain decimal of the mantissa; an exponent of -3 puts two zeros after "0.", so 0.00123
    // reads "0.00123…".
    std::string digits = exponent + 1 <= 0
                             ? "0." + std::string(static_cast<size_t>(-(exponent + 1)), '0') + mantissa
                             : mantissa.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                                   mantissa.substr(static_cast<size_t>(exponent + 1));
    const auto point = digits.find('.');
    // The decimal already has no more places than asked: unchanged.
    if (point == std::string::npos || digits.size() - point - 1 <= static_cast<size_t>(places))
        return value;
    // The first dropped digit decides: for 1.005 at 2 places it is the '5', so "1.00" goes up to
    // "1.01".
    const bool up = digits[point + 1 + static_cast<size_t>(places)] >= '5';
    digits.resize(places == 0 ? point : point + 1 + static_cast<size_t>(places));
    // The carry runs left over 9s and past the point; "9.99" rounded up becomes "10.00", the '1'
    // inserted in front.
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[static_cast<size_t>(i)] == '.')
                continue;
            if (digits[static_cast<size_t>(i)] != '9') {
                ++digits[static_cast<size_t>(i)];
                break;
            }
            digits[static_cast<size_t>(i)] = '0';
        }
        if (i < 0)
            digits.insert(digits.begin(), '1');
    }
    double r = 0;
    // The digits were of the absolute value; the sign is put back after parsing.
    std::from_chars(digits.data(), digits.data() + digits.size(), r);
    if (r == 0)
        return 0.0;   // no "-0.00" from a small negative
    return value < 0 ? -r : r;
}

int decimalsOf(const QString &pattern)
{
    // Only the first section counts, as formatNumber rounds by it for every section.
    const Section s = parse(pattern.section(QLatin1Char(';'), 0, 0));
    return s.decZeros + s.decHashes;
}

QString formatNumber(double value, const QString &pattern)
{
    const QStringList sections = pattern.split(QLatin1Char(';'));
    const Section pos = parse(sections.value(0));
    const int places = pos.decZeros + pos.decHashes;
    const double rounded = roundHalfAway(value, places);
    // A value that rounds to zero takes the third section when there is one, so -0.004 at 2 places
    // is shown as zero, never negative.
    if (rounded == 0 && sections.size() > 2)
        return render(0, parse(sections[2]));
    if (rounded < 0) {
        // A negative section carries its own sign or brackets ("(#,##0.00)"), so no "-" is added;
        // without one, "-" goes before the positive section.
        if (sections.size() > 1 && !sections[1].isEmpty())
            return render(-value, parse(sections[1]));
        return QLatin1Char('-') + render(-value, pos);
    }
    return render(std::fabs(value), pos);
}

} // namespace displayformat
