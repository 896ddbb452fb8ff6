/*
 * Batches text drawn on a PDF painter into single glyph runs, so that consecutive text of one raw
 * font and colour becomes one drawGlyphRun call. draw either adds a layout's lines to the pending
 * batch, or flushes and draws through the layout directly. The direct path is taken for other
 * devices and for layouts with formats. add flushes whenever the font or colour changes, and the
 * destructor flushes what remains.
 */
#include "platform/report/glyphbatch.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>

namespace report {

// Batching is on only when the painter's engine is of type Pdf, and it stays fixed for the
// object's life.
GlyphBatch::GlyphBatch(QPainter &p) : m_p(p), m_on(p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Pdf) {}

void GlyphBatch::draw(const QTextLayout &layout, const QPointF &at, const QColor &color)
{
    if (!m_on || !layout.formats().isEmpty()) {
        // Flushing first keeps earlier batched glyphs ahead of this text in paint order.
        flush();
        m_p.setPen(color);
        layout.draw(&m_p, at);
        return;
    }
    for (int i = 0; i < layout.lineCount(); ++i)
        add(layout, i, at, color);
}

void GlyphBatch::draw(const QTextLayout &layout, int line, const QPointF &at, const QColor &color)
{
    if (!m_on || !layout.formats().isEmpty()) {
        flush();
        m_p.setPen(color);
        layout.lineAt(line).draw(&m_p, at);
        return;
    }
    add(layout, line, at, color);
}

void GlyphBatch::flush()
{
    if (m_indexes.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_font);
    run.setGlyphIndexes(m_indexes);
    run.setPositions(m_positions);
    m_p.setPen(m_color);
    // Positions were made absolute in add, so the run is drawn from the origin.
    m_p.drawGlyphRun(QPointF(), run);
    m_indexes.clear();
    m_positions.clear();
}

void GlyphBatch::add(const QTextLayout &layout, int line, const QPointF &at, const QColor &color)
{
    // The line's whole text, the spaces it ends in too, as QTextLine::draw draws it.
    const QTextLine l = layout.lineAt(line);
    const QList<QGlyphRun> runs = l.glyphRuns(l.textStart(), int(layout.text().size()) - l.textStart());
    for (const QGlyphRun &run : runs) {
        // Decorated and right-to-left runs are drawn at once, after a flush that keeps the order.
        if (run.overline() || run.underline() || run.strikeOut() || run.isRightToLeft()) {
            flush();
            m_p.setPen(color);
            m_p.drawGlyphRun(at, run);
            continue;
        }
        // Only a change of raw font or colour starts a new batch.
        if (!m_indexes.isEmpty() && (run.rawFont() != m_font || color != m_color))
            flush();
        m_font = run.rawFont();
        m_color = color;
        m_indexes += run.glyphIndexes();
        for (const QPointF &pos : run.positions())
            m_positions.append(pos + at);
    }
}

} // namespace report
