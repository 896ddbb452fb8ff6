/*
 * Sanitises user text by walking one fixed replacement table: safeText applies every entry,
 * safeText2 skips the entries marked to stay in names, and storedForms combines both into the
 * forms a key may be stored in. The other helpers read flag texts, find the n-th occurrence of a
 * part, and cut trimmed or blank-free prefixes by scanning only as far as the kept characters
 * reach.
 */
#include "core/text/textutil.h"

#include "platform/data/textcut.h"

namespace textutil {

namespace {

// Each entry's replacement is one character or empty, so sanitising never makes a text longer.
struct Replacement {
    QChar from;
    QString to;        // empty: the character is dropped
    bool keepInNames;  // safeText2 leaves it alone
};

// In the order they are applied. None of the replacements yields a character that a
// later one would touch, so the order only matters for reading.
const Replacement kReplacements[] = {
    {QLatin1Char('\''), QStringLiteral("\u2018"), false},
    {QLatin1Char('?'), QStringLiteral("\uFF1F"), false},
    {QLatin1Char('.'), QStringLiteral("\uFF0E"), false},
    {QLatin1Char('%'), QStringLiteral("\uFF05"), false},
    {QLatin1Char('!'), QStringLiteral("\uFF01"), false},
    {QLatin1Char('$'), QStringLiteral("\uFFE5"), false},
    {QLatin1Char('&'), QStringLiteral("\uFF06"), false},
    {QLatin1Char(','), QStringLiteral("\uFF0C"), false},
    {QLatin1Char('('), QStringLiteral("\uFF08"), true},
    {QLatin1Char(')'), QStringLiteral("\uFF09"), true},
    {QLatin1Char('+'), QStringLiteral("\uFF0B"), true},
    {QLatin1Char('-'), QStringLiteral("\uFF0D"), true},
    {QLatin1Char('/'), QStringLiteral("\uFF0F"), true},
    {QLatin1Char('@'), QStringLiteral("\uFF20"), false},
    {QLatin1Char('^'), QString(), false},
    {QLatin1Char('~'), QStringLiteral("\uFF5E"), false},
    {QLatin1Char('`'), QString(), false},
    {QLatin1Char('"'), QStringLiteral("\u201C"), false},
};

// The text is taken by value, so each replace changes only this copy; every occurrence of an
// entry's character is replaced before the next entry runs.
QString sanitise(QString text, bool forNames)
{
    for (const Replacement &r : kReplacements) {
        if (forNames && r.keepInNames)
            continue;
        text.replace(r.from, r.to);
    }
    return text;
}

} // namespace

QString safeText(const QString &text) { return sanitise(text, false); }
QString safeText2(const QString &text) { return sanitise(text, true); }

// Order is typed, safeText2, safeText. For example, "a-b." gives "a-b.", "a-b．" and "a－b．"; "ab"
// gives only "ab"; an empty key gives an empty list.
QStringList storedForms(const QString &typed)
{
    QStringList out;
    for (const QString &form : {typed, safeText2(typed), safeText(typed)})
        if (!form.isEmpty() && !out.contains(form))
            out << form;
    return out;
}

// The comparisons are exact and case-sensitive.
bool strToBool(const QString &text)
{
    return !(text.isEmpty() || text == QLatin1String("0") || text == QLatin1String("False"));
}

bool isOff(const QString &text)
{
    return text == QLatin1String("0") || text == QLatin1String("False");
}

// Each search starts one past the previous match, so occurrences may overlap; found + 1 turns the
// 0-based index into a 1-based position, and -1 into 0. An n of 0 or less returns 0.
int posOfNth(const QString &part, const QString &text, int n)
{
    if (part.isEmpty())
        return 0;
    int found = -1;
    for (int i = 0; i < n; ++i) {
        const int next = text.indexOf(part, found + 1);
        if (next < 0)
            break;
        found = next;
    }
    return found + 1;
}

// When nothing was trimmed or cut, the original string is returned, which Qt shares implicitly
// instead of copying.
QString trimmedLeft(const QString &text, int n)
{
    const QStringView kept = textcut::leftChars(QStringView(text).trimmed(), n);
    return kept.size() == text.size() ? text : kept.toString();
}

QString withoutSpace(const QString &text, int n)
{
    QString out;
    int kept = 0;
    // The loop stops as soon as n characters are kept, so the rest of a long text is never read.
    for (qsizetype i = 0; i < text.size() && (n < 0 || kept < n); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace())
            continue;
        out.append(c);
        // The high half of a pair is kept with its low half: a character is never cut.
        if (c.isHighSurrogate() && i + 1 < text.size())
            out.append(text.at(++i));
        ++kept;
    }
    return out;
}

} // namespace textutil
