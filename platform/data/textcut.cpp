/*
 * Counts and cuts UTF-16 text by characters instead of units, where a high surrogate followed by a
 * low one is one character and any unpaired half is one too. pairAt and strayAt are the two tests
 * everything builds on: leftChars walks forward a pair at a time, leftUnits steps back one unit
 * when a cut would split a pair, and fitAtCursor drops stray halves first so its later counting
 * stays exact.
 */
#include "platform/data/textcut.h"

namespace textcut {

namespace {

// True only where a whole pair starts at i; the last unit of the text is never the start of one.
bool pairAt(QStringView text, qsizetype i)
{
    return i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate();
}

bool strayAt(QStringView text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return !pairAt(text, i);
    // A low half is stray at the start of the text or after anything but a high half.
    return c.isLowSurrogate() && (i == 0 || !text.at(i - 1).isHighSurrogate());
}

} // namespace

qsizetype charCount(QStringView text)
{
    qsizetype pairs = 0;
    // The low half of a pair is skipped, so "a😀b" counts 4 units, one pair and 3 characters.
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (pairAt(text, i)) {
            ++pairs;
            ++i;
        }
    return text.size() - pairs;
}

QStringView leftChars(QStringView text, qsizetype n)
{
    if (n < 0 || n >= text.size())
        return text;   // n units hold at most n characters
    qsizetype units = 0;
    // For "😀😀x" and n = 2, units becomes 2, then 4, and the view is the two pairs.
    for (qsizetype chars = 0; chars < n && units < text.size(); ++chars)
        units += pairAt(text, units) ? 2 : 1;
    return text.left(units);
}

QString leftChars(const QString &text, qsizetype n)
{
    const QStringView kept = leftChars(QStringView(text), n);
    return kept.size() == text.size() ? text : kept.toString();
}

QString leftUnits(const QString &text, qsizetype n)
{
    if (n < 0 || n >= text.size())
        return text;
    // A cut after a high half is moved back one unit: "x😀" with n = 2 gives "x".
    return text.left(n > 0 && pairAt(text, n - 1) ? n - 1 : n);
}

QString abbreviated(const QString &text, qsizetype n)
{
    const QStringView kept = leftChars(QStringView(text), n);
    return kept.size() == text.size() ? text : kept.toString() + QStringLiteral("…");
}

void fitAtCursor(QString &text, int &cursor, qsizetype n)
{
    // Walked from the end, so a removal never shifts a unit still to be checked; the cursor moves
    // back only for removals before it.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (strayAt(text, i)) {
            text.remove(i, 1);
            if (i < cursor)
                --cursor;
        }
    }
    qsizetype excess = charCount(text) - n;
    while (excess > 0 && cursor > 0) {
        const int width = cursor >= 2 && pairAt(text, cursor - 2) ? 2 : 1;
        text.remove(cursor - width, width);
        cursor -= width;
        --excess;
    }
    // The cursor reached the start with the text still too long: the tail goes instead.
    if (excess > 0)
        text = leftChars(text, n);
    cursor = qMin(cursor, int(text.size()));
}

} // namespace textcut
