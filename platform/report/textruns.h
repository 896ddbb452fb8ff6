#pragma once
// Laid-out text drawn on a page. On a PDF (or a printer, which Qt's PDF engine feeds) each
// line of each cell drawn on its own is a text object of its own: a graphics state saved,
// a colour, a font and a text matrix set around each few glyphs, which took as much of a
// long list's PDF as its glyphs did. There the glyphs go out in the order they are drawn,
// a run of one font and colour at a time, each glyph where its line's drawing puts it.
// Elsewhere (a page's picture, the preview) each layout draws itself.
//
// A cell's text laid out for one place of a row's shape is the same on every row that
// shows the same text there (a unit, a type, a clerk's name): it is laid out and its
// glyphs found once, for the rows of a whole print.

#include <QColor>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <memory>
#include <utility>

class QPainter;
class QTextLayout;

namespace report {

// A laid-out text, and its glyphs line by line once a PDF asked for them.
struct LaidOutText {
    std::shared_ptr<const QTextLayout> layout;
    mutable QList<QList<QGlyphRun>> lines;
};

// The texts laid out so far, by what they were laid out for (a cell of a row's shape) and
// their text. Holds a bounded number: a list of many different texts starts again.
class TextCache
{
public:
    std::shared_ptr<const LaidOutText> find(const void *place, const QString &text) const
    {
        return m_texts.value({place, text});
    }
    std::shared_ptr<const LaidOutText> insert(const void *place, const QString &text,
                                              std::shared_ptr<const QTextLayout> layout);
    void clear() { m_texts.clear(); }

private:
    QHash<std::pair<const void *, QString>, std::shared_ptr<const LaidOutText>> m_texts;
};

class TextRuns
{
public:
    explicit TextRuns(QPainter &p);
    ~TextRuns() { flush(); }
    TextRuns(const TextRuns &) = delete;
    TextRuns &operator=(const TextRuns &) = delete;

    // A layout's lines (or one of them) as QTextLayout::draw and QTextLine::draw put them at
    // `at`, in color where its formats give its text none.
    void draw(const LaidOutText &text, const QPointF &at, const QColor &color);
    void drawLine(const LaidOutText &text, int line, const QPointF &at, const QColor &color);
    // Draws what is gathered: before anything else is drawn over it.
    void flush();

private:
    bool gathers(const LaidOutText &text) const;
    void add(const LaidOutText &text, int line, const QPointF &at, const QColor &color);

    QPainter &m_p;
    bool m_pdf = false;
    QRawFont m_font;
    QColor m_color;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
};

} // namespace report
