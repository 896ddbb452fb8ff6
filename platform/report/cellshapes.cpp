#include "platform/report/cellshapes.h"

#include "platform/report/textfit.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr int kMark = 0xe000;   // the private use area: no value or template text holds it
constexpr int kMaxSlots = 0x1000;

} // namespace

QStringList CellShapes::markers(const BandRows &band)
{
    const QStringList first = band.rowCount() > 0 ? band.values(0) : QStringList();
    QStringList marks;
    for (int i = 0; i < band.gaps.size(); ++i)
        marks.append(band.gaps[i].attribute || band.gaps[i].html || i >= kMaxSlots
                         ? first.value(i)
                         // Twice, over a line break: a value's line break takes a format of its own.
                         : QString(QChar(kMark + i)) + QLatin1Char('\n') + QChar(kMark + i));
    return marks;
}

bool CellShapes::setUp(const QTextDocument &doc, const QTextTable &t, const BandRows &band)
{
    m_paragraphs.clear();
    m_cells.clear();
    m_formats.clear();
    m_device = doc.documentLayout()->paintDevice();
    if (band.gaps.size() > kMaxSlots)
        return false;
    // Nothing set up when a cell cannot be read so.
    const auto refuse = [this] {
        m_paragraphs.clear();
        m_cells.clear();
        return false;
    };
    const int row = t.format().headerRowCount();
    QList<int> seen(band.gaps.size(), 0);
    auto formatIndex = [&](const QTextCharFormat &f) {
        const qsizetype at = m_formats.indexOf(f);
        if (at >= 0)
            return int(at);
        m_formats.append(f);
        return int(m_formats.size()) - 1;
    };
    for (int c = 0; c < t.columns(); ++c) {
        const QTextTableCell cell = t.cellAt(row, c);
        if (cell.column() != c || cell.row() != row)
            continue;
        Cell shape;
        const QTextBlock last = cell.lastCursorPosition().block();
        for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
            if (b.textList() || QTextCursor(b).currentTable() != &t || !b.layout() || b.layout()->lineCount() < 1)
                return refuse();   // a list's number, or a table inside the cell
            Paragraph p;
            p.cell = int(m_cells.size());
            p.font = doc.defaultFont();
            p.option = b.layout()->textOption();
            p.width = b.layout()->lineAt(0).width();
            int open = -1;   // the slot whose first mark was read, its second not yet
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QString text = it.fragment().text();
                const int format = formatIndex(it.fragment().charFormat());
                for (QChar ch : text) {
                    const int slot = ch.unicode() - kMark;
                    if (ch == QChar::ObjectReplacementCharacter)
                        shape.picture = true;
                    if (open >= 0 && slot == open) {
                        open = -1;
                    } else if (open >= 0 && ch == QChar::LineSeparator && p.parts.last().slot == open) {
                        p.parts.last().breakFormat = format;
                    } else if (slot >= 0 && slot < band.gaps.size() && !band.gaps[slot].attribute) {
                        ++seen[slot];
                        open = slot;
                        p.parts.append(Part{slot, QString(), format});
                    } else if (!p.parts.isEmpty() && p.parts.last().slot < 0 && p.parts.last().format == format) {
                        p.parts.last().literal += ch;
                    } else {
                        p.parts.append(Part{-1, QString(ch), format});
                    }
                }
            }
            shape.paragraphs.append(int(m_paragraphs.size()));
            m_paragraphs.append(std::move(p));
            if (b == last)
                break;
        }
        if (shape.picture) {
            // A picture of the row's own: the cell is the same on every row, unless a value
            // stands beside it (then the whole layout measures it).
            for (int p : std::as_const(shape.paragraphs))
                for (const Part &part : std::as_const(m_paragraphs[p].parts))
                    if (part.slot >= 0)
                        return refuse();
            m_cells.append(shape);
            continue;
        }
        const Paragraph &first = m_paragraphs[shape.paragraphs.first()];
        shape.plain = shape.paragraphs.size() == 1;
        for (const Part &part : first.parts)
            for (int f : {part.format, part.breakFormat})
                shape.plain = shape.plain && (f < 0 || m_formats[f].font() == m_formats[first.parts.constFirst().format].font());
        shape.emptyAsText = shape.plain && !first.parts.isEmpty()
                            && m_formats[first.parts.constFirst().format].font() == cell.firstCursorPosition().block().charFormat().font();
        m_cells.append(shape);
    }
    // Each text the row shows is read from where it stands, once.
    for (int i = 0; i < band.gaps.size(); ++i)
        if (!band.gaps[i].attribute && band.gaps[i].cell >= 0 && !band.gaps[i].html && seen[i] != 1)
            return refuse();
    if (m_cells.size() != band.cells.size())
        return refuse();
    return true;
}

QString CellShapes::text(int paragraph, const QStringList &values, QList<QTextLayout::FormatRange> *formats,
                         double scale) const
{
    const QList<Part> &parts = m_paragraphs[paragraph].parts;
    // The usual paragraph, its texts of no white space, line break or picture, reads as
    // they are put together: each part's text whole, a format range a part (or parts side
    // by side in one format), as the reading below makes them character by character.
    const auto plain = [](QStringView raw) {
        return std::none_of(raw.begin(), raw.end(), [](QChar ch) {
            return ch == QLatin1Char(' ') || ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n')
                   || ch == QChar::LineSeparator || ch == QChar::ObjectReplacementCharacter;
        });
    };
    if (std::all_of(parts.begin(), parts.end(),
                    [&](const Part &part) { return plain(part.slot < 0 ? part.literal : values.value(part.slot)); })) {
        QString text;
        if (formats)
            formats->clear();
        int last = -1;   // the format of the range before
        for (const Part &part : parts) {
            const QString &raw = part.slot < 0 ? part.literal : values.value(part.slot);
            if (raw.isEmpty())
                continue;
            if (formats) {
                if (part.format == last)
                    formats->last().length += int(raw.size());
                else
                    formats->append(QTextLayout::FormatRange{int(text.size()), int(raw.size()), m_formats[part.format]});
            }
            last = part.format;
            text += raw;
        }
        if (formats && scale < 1)
            for (QTextLayout::FormatRange &range : *formats)
                range.format.setFont(scaledFont(range.format.font(), scale));
        return text;
    }
    // As the HTML reader reads a cell (see BandRows::cellTextsOf): runs of white space fold
    // into one space, none at either end; a line break stays as a line separator.
    QString text;
    QList<int> charFormats;
    bool space = false;
    int spaceFormat = 0;
    for (const Part &part : parts) {
        const QString &raw = part.slot < 0 ? part.literal : values.value(part.slot);
        for (QChar ch : raw) {
            if (ch == QChar::ObjectReplacementCharacter)
                continue;   // a picture: no text
            if (ch == QLatin1Char('\n') || ch == QChar::LineSeparator) {
                text += QChar::LineSeparator;
                charFormats.append(part.slot >= 0 && part.breakFormat >= 0 ? part.breakFormat : part.format);
                space = false;
            } else if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t') || ch == QLatin1Char('\r')) {
                if (!space)
                    spaceFormat = part.format;
                space = !text.isEmpty() && text.back() != QChar::LineSeparator;
            } else {
                if (space) {
                    text += QLatin1Char(' ');
                    charFormats.append(spaceFormat);
                }
                space = false;
                text += ch;
                charFormats.append(part.format);
            }
        }
    }
    if (formats) {
        formats->clear();
        for (int i = 0; i < charFormats.size(); ++i) {
            if (!formats->isEmpty() && i > 0 && charFormats[i] == charFormats[i - 1]) {
                ++formats->last().length;
                continue;
            }
            formats->append(QTextLayout::FormatRange{i, 1, m_formats[charFormats[i]]});
        }
        // Each font whole (a format's font leaves unsaid what the document's font gives
        // it), at its smaller size.
        if (scale < 1)
            for (QTextLayout::FormatRange &range : *formats)
                range.format.setFont(scaledFont(range.format.font(), scale));
    }
    return text;
}

bool CellShapes::isOneFormat(int paragraph) const
{
    const QList<Part> &parts = m_paragraphs[paragraph].parts;
    return std::all_of(parts.begin(), parts.end(), [&](const Part &part) {
        return part.format == parts.first().format && (part.breakFormat < 0 || part.breakFormat == part.format);
    });
}

void CellShapes::layOut(QTextLayout &layout, int paragraph, const QStringList &values, double scale) const
{
    const Paragraph &p = m_paragraphs[paragraph];
    QList<QTextLayout::FormatRange> formats;
    layout.setText(text(paragraph, values, &formats, scale));
    if (formats.size() == 1 && formats.first().length == layout.text().size()) {
        // Text of one format: in its font (as the document draws a paragraph of one format).
        // Its colour stays a format of its own: the drawing takes each text's colour from
        // its formats, and a red note drawn in the pen's black would lose it.
        layout.setFont(formats.first().format.font());
        const QTextCharFormat &only = formats.first().format;
        if (only.hasProperty(QTextFormat::ForegroundBrush)) {
            QTextCharFormat colour;
            colour.setForeground(only.foreground());
            layout.setFormats({QTextLayout::FormatRange{0, int(layout.text().size()), colour}});
        } else {
            layout.clearFormats();
        }
    } else {
        layout.setFont(p.font);
        layout.setFormats(formats);
    }
    layout.setTextOption(p.option);
    layout.setCacheEnabled(true);
}

void CellShapes::addLines(int cell, const QStringList &values, QByteArray *key, QPaintDevice *device, double scale) const
{
    if (m_cells[cell].picture)
        return;   // the same on every row
    for (int paragraph : m_cells[cell].paragraphs) {
        QTextLayout layout(QString(), m_paragraphs[paragraph].font, device ? device : m_device);
        layOut(layout, paragraph, values, scale);
        layout.beginLayout();
        QList<qint32> heights;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(m_paragraphs[paragraph].width);
            heights.append(qint32(std::lround(line.height() * 64)));
        }
        layout.endLayout();
        const qint32 count = qint32(heights.size());
        key->append(reinterpret_cast<const char *>(&count), sizeof count);
        for (qint32 h : std::as_const(heights))
            key->append(reinterpret_cast<const char *>(&h), sizeof h);
    }
}

QList<std::pair<QString, QFont>> CellShapes::runs(int cell, const QStringList &values) const
{
    QList<std::pair<QString, QFont>> out;
    if (m_cells[cell].picture)
        return out;
    QList<QTextLayout::FormatRange> formats;
    for (int paragraph : m_cells[cell].paragraphs) {
        const QString all = text(paragraph, values, &formats);
        const QFont &base = m_paragraphs[paragraph].font;
        bool joins = false;   // a paragraph's first part starts a word
        for (const QTextLayout::FormatRange &range : std::as_const(formats)) {
            const QFont f = range.format.font().resolve(base);
            if (joins && out.last().second == f)
                out.last().first += all.mid(range.start, range.length);
            else
                out.append({all.mid(range.start, range.length), f});
            joins = true;
        }
    }
    return out;
}

} // namespace report
