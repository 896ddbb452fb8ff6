#include "platform/data/displayformat.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <charconv>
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

// A value already rounded to the section's decimals.
QString renderRounded(double r, const Section &sec)
{
    const int places = sec.decZeros + sec.decHashes;
    const QString digits = QString::number(r, 'f', places);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QStringView intPart = point < 0 ? QStringView(digits) : QStringView(digits).left(point);
    QStringView decPart = places > 0 && point >= 0 ? QStringView(digits).mid(point + 1) : QStringView();
    // Optional decimals drop trailing zeros.
    while (decPart.size() > sec.decZeros && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    // Integer part: no leading zeros beyond the forced digits ("#" shows nothing for 0).
    while (intPart.startsWith(QLatin1Char('0')))
        intPart = intPart.mid(1);
    const qsizetype padded = qMax<qsizetype>(intPart.size(), sec.intZeros);
    QString out;
    out.reserve(sec.prefix.size() + padded + padded / 3 + 1 + decPart.size() + sec.suffix.size());
    out += sec.prefix;
    // The integer's digits, the forced zeros first, a group mark before each group of three
    // but the first.
    for (qsizetype i = 0; i < padded; ++i) {
        if (sec.grouping && padded > 3 && i > 0 && (padded - i) % 3 == 0)
            out += QLatin1Char(',');
        const qsizetype from = i - (padded - intPart.size());
        out += from < 0 ? QChar(QLatin1Char('0')) : intPart[from];
    }
    if (!decPart.isEmpty()) {
        out += QLatin1Char('.');
        out += decPart;
    }
    return out + sec.suffix;
}

QString render(double absValue, const Section &sec)
{
    return renderRounded(roundHalfAway(absValue, sec.decZeros + sec.decHashes), sec);
}

// The sections of a pattern, parsed once: a printed list formats the same few patterns
// for every row.
struct Sections {
    Section pos, neg, zero;
    bool hasNeg = false, hasZero = false;
};

const Sections &sectionsOf(const QString &pattern)
{
    thread_local QHash<QString, Sections> known;
    const auto found = known.constFind(pattern);
    if (found != known.constEnd())
        return *found;
    if (known.size() >= 256)
        known.clear();
    const QStringList parts = pattern.split(QLatin1Char(';'));
    Sections s;
    s.pos = parse(parts.value(0));
    s.hasNeg = parts.size() > 1 && !parts[1].isEmpty();
    if (s.hasNeg)
        s.neg = parse(parts[1]);
    s.hasZero = parts.size() > 2;
    if (s.hasZero)
        s.zero = parse(parts[2]);
    return *known.insert(pattern, s);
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
    // a computed 1.005 * 3. The digits are worked on in place (the ledger re-run rounds
    // three figures a row).
    constexpr int kDigits = 15;
    // A whole number of up to 15 digits reads as itself: nothing to round (counts and
    // stock quantities mostly are).
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return value == 0 && places < kDigits - 1 ? 0.0 : value;   // -0 as 0, as below
    char sci[32];
    const auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, kDigits - 1);
    if (res.ec != std::errc())
        return value;
    // "d.dddddddddddddde±xx": the 15 digits, then the exponent.
    const char *e = std::find(sci, res.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), res.ptr, exponent);
    const int whole = exponent + 1;   // digits before the point
    if (whole >= kDigits)
        return value;   // no decimals at this precision
    const int decimals = kDigits - whole;   // digits after the point, leading zeros included
    if (decimals <= places)
        return value;
    char mantissa[kDigits];
    mantissa[0] = sci[0];
    std::copy(sci + 2, sci + 1 + kDigits, mantissa + 1);
    // The k-th decimal: after the whole digits of the mantissa; for a value under 0.1,
    // leading zeros come first.
    auto decimal = [&](int k) { return whole > 0 ? mantissa[whole + k] : k < -whole ? '0' : mantissa[k + whole]; };
    // The kept digits as text, "0" before the point of a value under 1.
    char out[400];
    int n = 0;
    if (whole > 0) {
        std::copy(mantissa, mantissa + whole, out);
        n = whole;
    } else {
        out[n++] = '0';
    }
    const bool up = decimal(places) >= '5';
    if (places > 0) {
        out[n++] = '.';
        for (int k = 0; k < places; ++k)
            out[n++] = decimal(k);
    }
    if (up) {
        int i = n - 1;
        for (; i >= 0; --i) {
            if (out[i] == '.')
                continue;
            if (out[i] != '9') {
                ++out[i];
                break;
            }
            out[i] = '0';
        }
        if (i < 0) {
            std::copy_backward(out, out + n, out + n + 1);
            out[0] = '1';
            ++n;
        }
    }
    double r = 0;
    std::from_chars(out, out + n, r);
    if (r == 0)
        return 0.0;   // no "-0.00" from a small negative
    return value < 0 ? -r : r;
}

QString spreadsheetFormat(const QString &pattern)
{
    // Literal text in quotes (a quote itself cannot be written in one and is left out);
    // a minus sign stands for itself.
    auto literal = [](const QString &text) {
        QString out, run;
        auto flush = [&] {
            if (!run.isEmpty())
                out += QLatin1Char('"') + run + QLatin1Char('"');
            run.clear();
        };
        for (QChar c : text) {
            if (c == QLatin1Char('-')) {
                flush();
                out += c;
            } else if (c != QLatin1Char('"')) {
                run += c;
            }
        }
        flush();
        return out;
    };
    QStringList codes;
    for (const QString &s : pattern.split(QLatin1Char(';'))) {
        const Section sec = parse(s);
        QString code = literal(sec.prefix);
        const bool digits = sec.intZeros + sec.decZeros + sec.decHashes > 0 || sec.hasPoint || sec.grouping
                            || s.contains(QLatin1Char('#'));
        if (digits) {
            const QString forced(qMax(sec.intZeros, 0), QLatin1Char('0'));
            if (sec.grouping)
                code += sec.intZeros > 0 ? QStringLiteral("#,##0") : QStringLiteral("#,###");
            else
                code += forced.isEmpty() ? QStringLiteral("#") : forced;
            if (sec.hasPoint && sec.decZeros + sec.decHashes > 0)
                code += QLatin1Char('.') + QString(sec.decZeros, QLatin1Char('0')) + QString(sec.decHashes, QLatin1Char('#'));
            code += literal(sec.suffix);
        }
        codes << code;
    }
    return codes.join(QLatin1Char(';'));
}

int decimalsOf(const QString &pattern)
{
    const Section s = parse(pattern.section(QLatin1Char(';'), 0, 0));
    return s.decZeros + s.decHashes;
}

QString formatNumber(double value, const QString &pattern)
{
    const Sections &s = sectionsOf(pattern);
    const Section &pos = s.pos;
    const int places = pos.decZeros + pos.decHashes;
    const double rounded = roundHalfAway(value, places);
    if (rounded == 0 && s.hasZero)
        return render(0, s.zero);
    // Rounding is the same either side of zero: the positive section's figure is the one
    // just rounded.
    if (rounded < 0) {
        if (s.hasNeg)
            return render(-value, s.neg);
        return QLatin1Char('-') + renderRounded(-rounded, pos);
    }
    return renderRounded(std::fabs(rounded), pos);
}

} // namespace displayformat
