/*
 * Implements the cache of laid-out cell texts and TextRuns' glyph gathering. On a PDF painter, a
 * layout without formats has its lines turned into glyph runs once and appends them to a pending
 * run while the font and colour stay the same. flush writes that pending run as one drawGlyphRun.
 * Any other layout flushes first and then draws itself, which keeps the drawing order.
 */
#include "platform/report/textruns.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>

namespace report {

namespace {

// Texts kept laid out at most: a list's repeated texts are few, and each costs a few
// kilobytes.
constexpr qsizetype kMostTexts = 2048;

} // namespace

std::shared_ptr<const LaidOutText> TextCache::insert(const void *place, const QString &text,
                                                     std::shared_ptr<const QTextLayout> layout)
{
    // At the limit the whole cache is dropped, not one entry at a time. Texts callers still hold
    // through their returned pointers stay alive.
    if (m_texts.size() >= kMostTexts)
        m_texts.clear();
    auto laidOut = std::make_shared<LaidOutText>(LaidOutText{std::move(layout), {}});
    m_texts.insert({place, text}, laidOut);
    return laidOut;
}

TextRuns::TextRuns(QPainter &p) : m_p(p)
{
    m_pdf = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Pdf;
}

// A layout with no formats draws all its glyphs in the pen's colour; one with formats (a
// colour of its own) draws itself.
bool TextRuns::gathers(const LaidOutText &text) const
{
    return m_pdf && text.layout->formats().isEmpty();
}

void TextRuns::draw(const LaidOutText &text, const QPointF &at, const QColor &color)
{
    if (!gathers(text)) {
        flush();
        m_p.setPen(color);
        text.layout->draw(&m_p, at);
        return;
    }
    for (int i = 0; i < text.layout->lineCount(); ++i)
        add(text, i, at, color);
}

void TextRuns::drawLine(const LaidOutText &text, int line, const QPointF &at, const QColor &color)
{
    if (!gathers(text)) {
        flush();
        m_p.setPen(color);
        text.layout->lineAt(line).draw(&m_p, at);
        return;
    }
    add(text, line, at, color);
}

void TextRuns::add(const LaidOutText &text, int line, const QPointF &at, const QColor &color)
{
    // Glyph runs are taken on first use and then reused by every row that draws the same cached
    // text.
    if (text.lines.isEmpty())
        for (int i = 0; i < text.layout->lineCount(); ++i)
            text.lines.append(text.layout->lineAt(i).glyphRuns());
    for (const QGlyphRun &run : std::as_const(text.lines[line])) {
        // One glyph run draws in one font and one pen, so a change of either ends the pending run.
        if (run.rawFont() != m_font || color != m_color) {
            flush();
            m_font = run.rawFont();
            m_color = color;
        }
        m_glyphs += run.glyphIndexes();
        // Positions are relative to the line, so each is moved by at to where the line would draw
        // itself.
        for (const QPointF &pos : run.positions())
            m_positions.append(pos + at);
    }
}

void TextRuns::flush()
{
    if (m_glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_font);
    run.setGlyphIndexes(m_glyphs);
    run.setPositions(m_positions);
    m_p.setPen(m_color);
    m_p.drawGlyphRun(QPointF(0, 0), run);
    m_glyphs.clear();
    m_positions.clear();
}

} // namespace report
