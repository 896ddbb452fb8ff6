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
        lower = ch.isLower() ? lower + 1 : 0;
        if (lower >= 3)
            return false;
    }
    return true;
}

double smallestScale(const QFont &f)
{
    const double px = pixelsOf(f);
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
    const int to = qMax(qMin(smallestPixels(), int(std::floor(px + 1e-9))), int(std::floor(px * scale + 1e-9)));
    if (f.pointSizeF() > 0)
        m.setFontPointSize(to * 72.0 / kLayoutDpi);
    else
        m.setProperty(QTextFormat::FontPixelSize, to);
    return m;
}

} // namespace report
