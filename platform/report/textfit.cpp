/*
 * Measures text for the report's cells: which characters break alone, which words must stay whole,
 * how far a font may shrink, and how wide the unbreakable words are. WordWidths measures each
 * character once per font. It skips exact measuring whenever the sum of a word's advances cannot
 * beat the widest so far. cellScale turns the widest unbreakable word into the scale its cell
 * prints at.
 */
#include "platform/report/textfit.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QPaintEngine>
#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>

namespace report {

bool breaksAlone(char16_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF)
           || (c >= 0xFF01 && c <= 0xFF60);
}

bool keptWhole(QStringView word)
{
    if (word.size() > kLongestCode)
        return false;
    int lower = 0;
    for (QChar ch : word) {
        // lower counts consecutive lower-case letters, and any other character resets it.
        // "PH2x100mm" peaks at 2 and stays whole; "Titanium" reaches 3 and may break.
        lower = ch.isLower() ? lower + 1 : 0;
        if (lower >= 3)
            return false;
    }
    return true;
}

double smallestScale(const QFont &f)
{
    const double px = pixelsOf(f);
    // A font at or below the smallest pixel size gives 1, so it is never enlarged.
    return px > smallestPixels() ? smallestPixels() / px : 1.0;
}

QFont defaultFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"), QStringLiteral("WenQuanYi Zen Hei"),
                   QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(10);
    // No contextual shaping for Latin and Han text: shaping gives the digits of a mixed run
    // ("XS2401", "PH2x100mm") alternate glyphs that no character maps to, and a PDF reader
    // would then read those digits as nothing. The characters drawn stay the same.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

QTextCharFormat smaller(const QFont &f, double scale)
{
    QTextCharFormat m;
    const double px = pixelsOf(f);
    // The scaled size is floored to whole pixels but kept at least the smaller of the smallest
    // size and the font's own floored size. The 1e-9 keeps an exact product from flooring one
    // pixel low. For example, 20 px at scale 0.5 gives 10 px, unless 10 px is below the smallest
    // size.
    const int to = qMax(qMin(smallestPixels(), int(std::floor(px + 1e-9))), int(std::floor(px * scale + 1e-9)));
    // A point-sized font gets its whole-pixel size back as points, so the font keeps its kind of
    // size.
    if (f.pointSizeF() > 0)
        m.setFontPointSize(to * 72.0 / kLayoutDpi);
    else
        m.setProperty(QTextFormat::FontPixelSize, to);
    return m;
}

QFont scaledFont(const QFont &f, double scale)
{
    const QTextCharFormat m = smaller(f, scale);
    QFont g = f;
    if (m.hasProperty(QTextFormat::FontPointSize))
        g.setPointSizeF(m.fontPointSize());
    else
        g.setPixelSize(m.intProperty(QTextFormat::FontPixelSize));
    return g;
}

WordWidths::Advances &WordWidths::advancesOf(const QFont &font)
{
    // Comparing fonts directly avoids building font.key() on every call. Once the list holds 64
    // fonts, any further font is found through the key hash.
    for (const auto &[f, a] : m_recent)
        if (f == font)
            return *a;
    auto &found = m_advances[font.key()];
    if (!found)
        found = std::make_shared<Advances>(Advances{QFontMetricsF(font, m_device), std::vector<float>(0x10000, -1.f)});
    if (m_recent.size() < 64)
        m_recent.emplace_back(font, found.get());
    return *found;
}

void WordWidths::widen(double *widest, QStringView text, const QFont &font, QString *widestWord)
{
    Advances &a = advancesOf(font);
    double run = 0;
    qsizetype start = 0;
    auto endRun = [&](qsizetype end) {
        const QStringView word = text.mid(start, end - start);
        const auto take = [&](QStringView whole) {
            const double w = a.metrics.horizontalAdvance(whole.toString());
            if (w > *widest && widestWord)
                *widestWord = whole.toString();
            *widest = qMax(*widest, w);
        };
        // run is the sum of single-character advances. A word is measured whole only when its run
        // beats the widest so far, so most words cost no shaping. A word kept whole sets the
        // widest to the larger of its run and its true width.
        if (run > *widest && keptWhole(word)) {
            if (widestWord)
                *widestWord = word.toString();
            *widest = qMax(run, a.metrics.horizontalAdvance(word.toString()));
        } else if (run > *widest) {
            // A name's word breaks after its hyphens and slashes; a short part of it
            // ("admin", "Apple-") still reads best whole.
            for (qsizetype from = 0, i = 0; i < word.size(); ++i)
                if (word[i] == u'-' || word[i] == u'/' || i + 1 == word.size()) {
                    // Parts end after each hyphen or slash and at the word's end. Only parts of at
                    // most kShortWord characters count: "Apple-iPhone15ProMax" yields "Apple-" (6)
                    // but not its 14-character rest.
                    if (i + 1 - from <= kShortWord)
                        take(word.mid(from, i + 1 - from));
                    from = i + 1;
                }
        }
        run = 0;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The breaking character adds no width, and the next word starts after it.
        if (breaksLine(c) || breaksAlone(c)) {
            endRun(i);
            start = i + 1;
            continue;
        }
        run += advance(a, c);
    }
    // The end of the text closes its last word.
    endRun(text.size());
}

double WordWidths::cellScale(const QList<Run> &runs, double room)
{
    if (room <= 0 || runs.isEmpty())
        return 1.0;
    double total = 0;
    for (const Run &r : runs) {
        Advances &a = advancesOf(r.second);
        for (QChar ch : r.first)
            total += advance(a, ch.unicode());
    }
    // When all the characters together fit the room, nothing needs to break, so the words are not
    // examined.
    if (total <= room)
        return 1.0;
    double need = 0;
    for (const Run &r : runs)
        widen(&need, r.first, r.second);
    // For example, a widest word of 120 px in a 90 px room gives 0.75, unless the first run's font
    // limit is larger.
    return need > room ? qMax(smallestScale(runs.first().second), room / need) : 1.0;
}

void WordWidths::widen(Widest *widest, QStringView text, const QFont &font)
{
    const double was = widest->width;
    QString word;
    widen(&widest->width, text, font, &word);
    // The word and font change only when this text raised the width, so they stay those of the
    // overall widest.
    if (widest->width > was) {
        widest->word = word;
        widest->font = font;
    }
}

double WordWidths::smallestWidth(const QString &text, const QFont &font)
{
    QTextLayout layout(text, scaledFont(font, smallestScale(font)), m_device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The very wide line keeps the text on one line, so its natural width is its unwrapped width.
    line.setLineWidth(1e6);
    layout.endLayout();
    return line.isValid() ? line.naturalTextWidth() : 0.0;
}

double WordWidths::cellScale(const QString &text, const QFont &font, double room)
{
    return room > 0 ? cellScale(QList<Run>{Run(text, font)}, room) : 1.0;
}

} // namespace report
