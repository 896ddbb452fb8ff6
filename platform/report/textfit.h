#pragma once
// How the report's text breaks into lines, and how far a cell's text may shrink so that a
// figure, a date or a code stays whole: the rules every layout of the report layer
// shares (the band's rows, the labels, the whole document).

#include "platform/report/reporttemplate.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>
#include <QPaintDevice>
#include <QStringView>
#include <QTextCharFormat>
#include <QTextOption>
#include <QVector>
#include <QHash>
#include <memory>
#include <utility>
#include <vector>

namespace report {

inline double mmToPx(double mm) { return mm / 25.4 * kLayoutDpi; }

// Lines break where a reader expects them: at spaces, between Chinese characters and
// after a hyphen or a slash before a letter. A word longer than its whole line (a long
// model name) breaks anywhere rather than running out of its cell. A figure, a date, a
// document number or a code is never split inside itself (on paper "100000." over "00"
// reads as two figures): a cell too narrow for one prints in a smaller font instead (its
// column takes room from names first, see fitColumns), down to kMinPoints.
inline constexpr QTextOption::WrapMode kWrap = QTextOption::WrapAtWordBoundaryOrAnywhere;

// No text prints smaller than this: below it a figure is a grey speck on paper.
inline constexpr double kMinPoints = 6.0;

// Characters a line may break after or before on their own: Chinese, Japanese and Korean
// script and their full-width punctuation. ("￥" and other full-width signs that belong to
// a figure are not among them.)
bool breaksAlone(char16_t c);

inline bool breaksLine(char16_t c) { return c == u' ' || c == u'\t' || c == QChar::LineSeparator; }

// The longest a code or a figure runs (a document number, a barcode, an amount in the
// billions with its separators); a longer word is a name's.
inline constexpr qsizetype kLongestCode = 24;

// A part of a name's word this short is kept whole like a code, rather than broken.
inline constexpr qsizetype kShortWord = 6;

// Whether a word (between spaces and Chinese characters) is one a line must not split: a
// figure, a date, a document number or a code. A name's word ("Apple-iPhone15ProMax",
// "Titanium") holds a run of lower-case letters; a code's letters are capitals, units or
// single letters ("XS2401", "PH2x100mm", "500ml"). Other words wrap after their hyphens
// and slashes, and anywhere when still too long: they never make a column print smaller.
bool keptWhole(QStringView word);

// A font's size in layout pixels.
inline double pixelsOf(const QFont &f) { return f.pointSizeF() > 0 ? f.pointSizeF() * kLayoutDpi / 72 : f.pixelSize(); }

// The smallest whole pixel size at or above kMinPoints.
inline int smallestPixels() { return int(std::ceil(kMinPoints * kLayoutDpi / 72 - 1e-9)); }

// The scale that takes a font down to kMinPoints (1: it is that small already).
double smallestScale(const QFont &f);

QFont defaultFont();

// How many lines a cell's text wraps to: a sum of cached character widths settles the
// common case (clearly one line); anything close runs the real line breaker.
class LineCounter
{
public:
    LineCounter(const QFont &font, double width, QPaintDevice *device)
        : m_font(font), m_width(width), m_device(device), m_metrics(font, device), m_advance(0x10000, -1.f)
    {
    }
    int lines(const QString &text)
    {
        if (text.isEmpty())
            return 1;
        double sum = 0;
        bool simple = true;
        for (QChar ch : text) {
            if (ch.isSurrogate() || ch == QChar::LineSeparator) {
                simple = false;
                break;
            }
            float &a = m_advance[ch.unicode()];
            if (a < 0)
                a = float(m_metrics.horizontalAdvance(ch));
            sum += a;
        }
        if (simple && sum <= m_width - 2)
            return 1;
        QTextLayout layout(text, m_font, m_device);
        QTextOption option;
        option.setWrapMode(kWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        int n = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(m_width);
            ++n;
        }
        layout.endLayout();
        return qMax(1, n);
    }

private:
    QFont m_font;
    double m_width;
    QPaintDevice *m_device;
    QFontMetricsF m_metrics;
    QVector<float> m_advance;
};

// A font's size times the scale, down to whole pixels: text is drawn at whole pixel sizes,
// so a size between two would take the larger one's room. Never below kMinPoints (a text
// already smaller keeps its size).
QTextCharFormat smaller(const QFont &f, double scale);
// The font itself at that size, as a text in it merged with smaller() lays out.
QFont scaledFont(const QFont &f, double scale);

// How wide the words of a text are that no line may break: a figure, a date, a document
// number or a code whole, and of a name's word its short parts ("admin", "Apple-"). Each
// font's character advances are measured once.
class WordWidths
{
public:
    explicit WordWidths(QPaintDevice *device) : m_device(device) {}
    // Widens *widest to the widest such word of text in font (a word ends where the text
    // does). A word no wider than *widest by its characters' advances is not measured whole.
    void widen(double *widest, QStringView text, const QFont &font) { widen(widest, text, font, nullptr); }
    // The scale a cell's text prints at in a column whose text has room for `room` pixels:
    // 1 when each such word fits, else the largest at which the widest does, never below
    // kMinPoints of font. runs: the cell's text, a part in each of its fonts (font: the
    // first's). A text whose characters' advances all together fit the room fits.
    using Run = std::pair<QString, QFont>;
    double cellScale(const QList<Run> &runs, double room);
    double cellScale(const QString &text, const QFont &font, double room);
    // The widest such word of a text as widen() finds it, and its font.
    struct Widest {
        double width = 0;
        QString word;
        QFont font;
    };
    void widen(Widest *widest, QStringView text, const QFont &font);
    // How wide a text in font is at kMinPoints, laid out as a cell lays it out: more than
    // its width times the sizes' ratio, as a small size's glyphs take whole pixels each.
    double smallestWidth(const QString &text, const QFont &font);

private:
    struct Advances {
        QFontMetricsF metrics;
        std::vector<float> of;
    };
    Advances &advancesOf(const QFont &font);
    float advance(Advances &a, char16_t c)
    {
        float &v = a.of[c];
        if (v < 0)
            v = float(a.metrics.horizontalAdvance(QChar(c)));
        return v;
    }
    void widen(double *widest, QStringView text, const QFont &font, QString *word);
    QPaintDevice *m_device;
    QHash<QString, std::shared_ptr<Advances>> m_advances;
    // The fonts asked for so far, found by comparing (a copy of a font compares at once)
    // rather than by their keys, which are made anew each time.
    std::vector<std::pair<QFont, Advances *>> m_recent;
};

} // namespace report
