#pragma once
// Texts drawn into a PDF as few text objects as they make (see GlyphBatch).

#include <QColor>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>

class QPainter;
class QTextLayout;

namespace report {

// The texts of a page drawn into a PDF as few text objects as they make. Qt's PDF writer
// opens a text object of its own for each piece a text layout draws (saving the state,
// giving the colour and the font, restoring the state), which cost as much as a cell's
// glyphs; the texts of one font and colour that follow one another go out as one run of
// glyphs, each glyph where its layout puts it and in the same order (the order a reader
// reads them in). Any other device, and a text with formats of its own (a colour), draws
// through the layout. Whatever else the painter draws in between (a fill, a picture) comes
// after flush().
class GlyphBatch
{
public:
    explicit GlyphBatch(QPainter &p);
    ~GlyphBatch() { flush(); }
    GlyphBatch(const GlyphBatch &) = delete;
    GlyphBatch &operator=(const GlyphBatch &) = delete;

    // A laid-out text with its origin at `at`, or one of its lines.
    void draw(const QTextLayout &layout, const QPointF &at, const QColor &color);
    void draw(const QTextLayout &layout, int line, const QPointF &at, const QColor &color);
    // Draws the glyphs gathered so far.
    void flush();

private:
    void add(const QTextLayout &layout, int line, const QPointF &at, const QColor &color);

    QPainter &m_p;
    const bool m_on;
    QRawFont m_font;
    QColor m_color;
    QList<quint32> m_indexes;
    QList<QPointF> m_positions;
};

} // namespace report
