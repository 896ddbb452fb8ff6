#pragma once
// Reading a laid-out table of a QTextDocument: where a row's text starts, what its cells
// hold, and a paragraph of a cell as a text layout of its own that draws it the same.

#include "platform/report/textfit.h"

#include <QAbstractTextDocumentLayout>
#include <QBrush>
#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <memory>

namespace report {

// The document's last top-level table, or the one `trailing` frames before the end.
QTextTable *lastTable(QTextDocument &doc, int trailing = 0);

// Where the text of a table row starts (its cells' first lines) in document coordinates.
double rowTop(const QTextDocument &doc, const QTextTable *t, int row);

// A paragraph's text as a document's plain text has it (a fixed space as a space, a line
// break inside the paragraph as a new line).
QString plainText(const QTextBlock &b);

// The texts of a row's cells, block by block, the empty ones left out.
QStringList rowBlockTexts(QTextTable *t, int row);

// Lays a cell's text out as the document laid out the cell of the row its shape was
// measured on; false when it breaks or measures otherwise.
template<typename Cell>
bool layoutCell(QTextLayout &layout, const Cell &cell)
{
    layout.setTextOption(cell.option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    int i = 0;
    bool same = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++i) {
        if (i >= cell.lines.size()) {
            same = false;
            break;
        }
        line.setLineWidth(cell.width);
        line.setPosition(cell.lines[i]);
        if (line.height() != cell.heights[i])
            same = false;
    }
    layout.endLayout();
    return same && i == cell.lines.size();
}

// A paragraph of a laid-out document as a text layout of its own draws it: where the
// layout goes, its line width and lines, font, options and colour. False when the
// paragraph is more than text (a line over, under or through it, a text background other
// than its cell's, raised or lowered, a picture in it), of more than one format unless
// `mine` comes with the formats as ranges, or when its text through a layout of its own
// breaks or measures otherwise than in the document. mine, when given, is that layout,
// its text, fonts and formats set (a band row's paragraph, see CellShapes); else one is
// made of the paragraph's text in its one format. own, when given, gets the layout.
// pictureLast: the paragraph ends in a picture on a line of its own, drawn apart; the
// rest is measured.
template<typename Cell>
bool measureParagraph(const QTextDocument &doc, const QTextBlock &b, const QBrush &cellBackground, QPaintDevice *device,
                      Cell *out, std::unique_ptr<QTextLayout> *own = nullptr, std::unique_ptr<QTextLayout> mine = nullptr,
                      bool pictureLast = false)
{
    const QTextLayout *l = b.layout();
    const QString text = pictureLast ? b.text().chopped(1) : b.text();
    const int lines = l ? l->lineCount() - (pictureLast ? 1 : 0) : 0;
    if (lines < 1 || text.contains(QChar::ObjectReplacementCharacter)
        || (pictureLast && l->lineAt(lines).textStart() != text.size()))
        return false;
    QTextCharFormat format = b.charFormat();
    int fragments = 0;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        if (pictureLast && it.fragment().position() - b.position() >= text.size())
            continue;
        format = it.fragment().charFormat();
        ++fragments;
        // A text background is drawn over the text's extent, which differs from row to row;
        // one the colour of the cell's own background (as a cell's colour gives its text)
        // does not show. A text raised or lowered is drawn smaller and off its line; the other
        // vertical alignments (a label's cell aligned to its top passes its own on to its
        // text) place only pictures, and there is none.
        const QBrush background = format.background();
        if (format.fontUnderline() || format.fontOverline() || format.fontStrikeOut()
            || (background.style() != Qt::NoBrush && background != cellBackground)
            || format.verticalAlignment() == QTextCharFormat::AlignSuperScript
            || format.verticalAlignment() == QTextCharFormat::AlignSubScript
            || (format.foreground().style() != Qt::NoBrush && format.foreground().style() != Qt::SolidPattern))
            return false;
    }
    if (fragments > 1 && !mine)
        return false;
    out->origin = doc.documentLayout()->blockBoundingRect(b).topLeft();
    out->width = l->lineAt(0).width();
    out->lines.clear();
    out->heights.clear();
    for (int i = 0; i < lines; ++i) {
        out->lines.append(l->lineAt(i).position());
        out->heights.append(l->lineAt(i).height());
    }
    out->option = l->textOption();
    if (mine) {
        // Each fragment's colour is in its format.
        out->font = mine->font();
        out->color = Qt::black;
    } else {
        out->font = format.font();
        out->color = format.foreground().style() == Qt::SolidPattern ? format.foreground().color() : QColor(Qt::black);
    }
    if (pictureLast) {
        // The text's last line stands as high and as deep as the picture on the next (the
        // layout gives the line the measures of what did not fit on it), its text on the
        // line's baseline.
        QTextLayout probe(text, out->font, device);
        probe.setTextOption(out->option);
        probe.beginLayout();
        for (QTextLine line = probe.createLine(); line.isValid(); line = probe.createLine())
            line.setLineWidth(out->width);
        probe.endLayout();
        const QTextLine last = l->lineAt(lines - 1);
        if (probe.lineCount() != lines)
            return false;
        out->lines.last().ry() += last.ascent() - probe.lineAt(lines - 1).ascent();
        out->heights.last() = probe.lineAt(lines - 1).height();
    }
    if (!mine)
        mine = std::make_unique<QTextLayout>(text, out->font, device);
    // The same text through a layout of its own breaks and measures as in the document.
    if (mine->text() != text || !layoutCell(*mine, *out))
        return false;
    for (int i = 0; i < lines; ++i)
        if (mine->lineAt(i).naturalTextWidth() != l->lineAt(i).naturalTextWidth()
            || mine->lineAt(i).textStart() != l->lineAt(i).textStart())
            return false;
    if (own)
        *own = std::move(mine);
    return true;
}

} // namespace report
