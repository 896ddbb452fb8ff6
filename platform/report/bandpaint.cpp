// A page of band rows drawn: directly (fills, and each cell's text through a text layout
// of its own) or through a document of the page's rows; the texts each page shows.

#include "platform/report/reportdocument.h"

#include "platform/report/barcode.h"
#include "platform/report/glyphbatch.h"
#include "platform/report/pagefills.h"
#include "platform/report/pdftext.h"
#include "platform/report/tablecells.h"
#include "platform/report/textfit.h"
#include "platform/data/durablefile.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextFrame>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <tuple>
#include <vector>

namespace report {

// A row measured on a document of two such rows: the fills between the first row's top
// and the second's make the row; from the second row's top down they make the page's last
// row, with the table's bottom edge. Each paragraph keeps where its text starts, its line
// width and lines, font, options and colour; a band row's paragraphs their formats too,
// as CellShapes gives them for the row's values.
ReportDocument::RowPaint ReportDocument::measureRowPaint(const QString &rowHtml, const QStringList *values,
                                                         const QList<double> &scales, QTextDocument *laidOut) const
{
    RowPaint rp;
    const BandRows &band = *m_band;
    std::unique_ptr<QTextDocument> own;
    if (!laidOut)
        own = layoutDocument(band.docHead + band.before + band.tableOpen + band.head + rowHtml + rowHtml + band.docTail);
    QTextDocument *d = laidOut ? laidOut : own.get();
    QTextTable *t = lastTable(*d);
    if (!t || t->rows() != t->format().headerRowCount() + 2)
        return rp;
    // Columns whose widths do not depend on what the rows hold: each page's document, and
    // each shape's, gives every column the same place.
    const QList<QTextLength> widths = t->format().columnWidthConstraints();
    if (t->format().width().type() == QTextLength::VariableLength || widths.size() != t->columns()
        || std::any_of(widths.begin(), widths.end(), [](const QTextLength &w) { return w.type() == QTextLength::VariableLength; }))
        return rp;
    const int row = t->format().headerRowCount();
    const double t1 = rowTop(*d, t, row), t2 = rowTop(*d, t, row + 1);
    rp.height = t2 - t1;
    bool suited = false;
    const QList<ReportFill> fills = documentFills(*d, &suited);
    if (!suited)
        return rp;
    cutFills(fills, t1 - m_rowGap, t2 - m_rowGap, -t1, &rp.inner);
    cutFills(fills, t2 - m_rowGap, 1e9, -t2, &rp.last);
    int index = 0, cellIndex = 0;
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(row, c);
        if (cell.column() != c)
            continue;
        const QTextBlock last = cell.lastCursorPosition().block();
        const bool plain = !values || m_plainCells.value(cellIndex);
        int line0 = 0;
        double foot = 0;   // where the cell's lines so far end, as RowLines counts them
        for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
            const QTextLayout *l = b.layout();
            if (!l || l->lineCount() < 1 || (!values && b != last) || (values && index >= m_cellShapes.paragraphCount()))
                return rp;
            // A plain cell's text of more than one format (a line break in a value is one of
            // its own) lays out otherwise through a layout of its own: its document draws it.
            if (plain && values && !b.begin().atEnd() && !(++b.begin()).atEnd())
                return rp;
            std::unique_ptr<QTextLayout> mine;
            if (values) {
                mine = std::make_unique<QTextLayout>(QString(), QFont(), m_layoutDevice.get());
                m_cellShapes.layOut(*mine, index, *values, scales.value(cellIndex, 1.0));
                if (b.text() != mine->text())
                    return rp;
            } else {
                rp.texts.append(b.text());
            }
            RowPaint::Cell cc;
            cc.index = index++;
            cc.cell = cellIndex;
            cc.line0 = line0;
            const bool drawn = values || !b.text().isEmpty();   // a row below's empty cell draws nothing
            if (drawn && !measureParagraph(*d, b, cell.format().background(), m_layoutDevice.get(), &cc, nullptr, std::move(mine)))
                return rp;
            if (drawn) {
                cc.origin -= QPointF(0, t1);
                // A plain cell's lines follow one another from the row's text top; the lines of a
                // cell of several paragraphs or fonts from the foot of the line before (cellSteps).
                for (int i = 0; i < cc.lines.size(); ++i) {
                    const double top = cc.origin.y() + cc.lines[i].y();
                    cc.lead.append(plain ? cc.origin.y() : top - foot);
                    foot = plain ? foot + cc.heights[i] : top + cc.heights[i];
                }
                line0 += int(cc.lines.size());
                rp.cells.append(cc);
            }
            if (b == last)
                break;
        }
        ++cellIndex;
    }
    rp.ok = !values || index == m_cellShapes.paragraphCount();
    return rp;
}

// The sample row with a figure in each of its empty cells that can hold text: an empty
// cell's layout tells nothing of how a text in it is placed. A figure takes one line as
// the empty cell does, so the row keeps its shape.
QStringList ReportDocument::paintSample(int row, QList<int> *filled) const
{
    const BandRows &band = *m_band;
    QStringList sample = band.values(row);
    const QStringList given = band.cellTextsOf(sample);
    for (int c = 0; c < band.cells.size(); ++c)
        if (given[c].isEmpty()) {
            for (const BandRows::CellPart &part : band.cells[c])
                if (part.slot >= 0)
                    sample[part.slot] = QStringLiteral("0");
            if (filled)
                filled->append(c);
        }
    return sample;
}

ReportDocument::RowPaint ReportDocument::measureBandRowPaint(int sampleRow, const QList<double> &scales,
                                                             QTextDocument *laidOut, const QString &laidOutHtml) const
{
    QStringList sample = paintSample(sampleRow);
    const QString html = m_band->htmlOf(sample);
    return measureRowPaint(html, &sample, scales, laidOut && html == laidOutHtml ? laidOut : nullptr);
}

const ReportDocument::RowPaint &ReportDocument::paintOf(int row) const
{
    static const RowPaint none;
    const int n = m_band->rowCount();
    if (row < n)
        return row >= 0 && row < m_rowShape.size() && m_rowShape[row] < m_rowPaint.size() ? m_rowPaint[m_rowShape[row]] : none;
    return row - n < m_afterPaint.size() ? m_afterPaint[row - n] : none;
}

// A page of band rows and the rows below the band drawn without a document: the column
// heads from a document laid out once, then each row's fills (joined with the heads' and the rows' next to it
// into as few rectangles as they make) and each cell's text through its own layout. False
// (nothing drawn) when the page holds a row this cannot draw; the page's document does.
bool ReportDocument::drawsRowsDirectly(int page) const
{
    if (isLabels())
        return drawsLabelRows(page);
    if (!m_band || m_pageRows || page < 1 || page > m_rowPages.size() || !(m_direct || needsDirectDrawing(page)))
        return false;
    const RowPage &rp = m_rowPages[page - 1];
    if (rp.last < rp.first)
        return false;
    for (int r = rp.first; r <= rp.last; ++r)
        if (!paintOf(r).ok)
            return false;
    return true;
}

bool ReportDocument::paintRowsDirect(QPainter &p, int page) const
{
    if (!drawsRowsDirectly(page))
        return false;
    const RowPage &rp = m_rowPages[page - 1];
    const BandRows &band = *m_band;
    const double startY = page == 1 ? m_firstTop : m_nextTop;
    const int kind = page == 1 ? 0 : 1;
    if (!m_headDoc[kind]) {
        m_headDoc[kind] = layoutDocument(band.docHead + (kind == 0 ? band.before : QString()) + band.tableOpen + band.head
                                         + m_plainRow + band.docTail);
        bool suited = false;
        m_headFills[kind] = documentFills(*m_headDoc[kind], &suited);
        if (!suited)
            m_headFills[kind].clear();
        m_headDirect[kind] = suited && measureHeadTexts(kind);
        QTextTable *t = lastTable(*m_headDoc[kind]);
        m_headRowTop[kind] = t && t->rows() == t->format().headerRowCount() + 1
                                 ? rowTop(*m_headDoc[kind], t, t->format().headerRowCount())
                                 : std::nan("");
    }
    QTextDocument &head = *m_headDoc[kind];
    if (std::isnan(m_headRowTop[kind]))
        return false;
    const double shift = startY - m_headRowTop[kind];
    const double split = startY - m_rowGap;   // where the heads end and the rows begin

    // Every cell's text laid out first: a row that does not come out as measured sends
    // the page to its document. A text a cell of the same shape showed before is drawn
    // from the layout made then (see TextCache).
    struct Placed {
        std::shared_ptr<const QTextLayout> layout;
        QPointF at;
        QColor color;
    };
    std::vector<Placed> placedTexts;
    // The lines of rows running over a page edge: (layout, line, where, colour).
    struct Line {
        std::shared_ptr<const QTextLayout> layout;
        int line;
        QPointF at;
        QColor color;
    };
    std::vector<Line> runOnLines;
    QList<ReportFill> fills;
    cutFills(m_headFills[kind], -1e9, split - shift, shift, &fills);
    // A row running on from the page before shows the lines the layout put on this page,
    // below the heads' end; one running on to the next page is cut below its last line
    // shown here, as the page's document draws them. Each cell's lines go where the
    // layout put them: a column printed smaller breaks after other lines than the rest.
    const double rowsTop = rp.back > 0 ? split : -1e9;
    double y = startY;
    for (int r = rp.first; r <= rp.last; ++r) {
        const RowPaint &shape = paintOf(r);
        const RowLines &lines = linesOf(r);
        const bool bandRow = r < band.rowCount();
        const QStringList values = bandRow ? band.values(r) : QStringList();
        const int back = r == rp.first ? rp.back : 0;
        const double from = r == rp.first ? rp.from : y;
        std::vector<std::tuple<int, int, double>> placed;   // cell, line, where
        const RowSpan span = spanOn(lines, back, from, [&](int c, int i, double at) { placed.emplace_back(c, i, at); });
        const bool whole = back == 0 && span.ends;
        for (const RowPaint::Cell &cell : shape.cells) {
            const double scale = lines.scales.value(cell.cell, 1.0);
            const QString text = bandRow ? m_cellShapes.text(cell.index, values, nullptr, scale) : shape.texts[cell.index];
            if (text.isEmpty())
                continue;
            // A paragraph of several formats is laid out for each row: its text does not tell
            // which of its characters are in which.
            const bool kept = !bandRow || m_cellShapes.isOneFormat(cell.index);
            std::shared_ptr<const QTextLayout> laidOut = kept ? m_cellTexts.find(&cell, text) : nullptr;
            if (!laidOut) {
                auto layout = std::make_shared<QTextLayout>(bandRow ? QString() : text, cell.font, m_layoutDevice.get());
                if (bandRow)
                    m_cellShapes.layOut(*layout, cell.index, values, scale);
                if (!layoutCell(*layout, cell))
                    return false;
                if (kept)
                    m_cellTexts.insert(&cell, text, layout);
                laidOut = std::move(layout);
            }
            if (whole) {
                placedTexts.push_back({std::move(laidOut), cell.origin + QPointF(0, y), cell.color});
                continue;
            }
            // Only the lines on this page: a line left out of the drawing is not in a PDF's
            // text either, read twice by a search.
            for (const auto &[c, i, at] : placed) {
                const int k = i - cell.line0;   // the paragraph's own line
                if (c == cell.cell && k >= 0 && k < laidOut->lineCount())
                    runOnLines.push_back(
                        {laidOut, k, QPointF(cell.origin.x(), at + cell.lead[k] - cell.lines[k].y()), cell.color});
            }
        }
        cutFills(r == rp.last ? shape.last : shape.inner, rowsTop - span.shift, span.bottom - span.shift, span.shift,
                 &fills);
        if (!span.ends)
            break;
        y = span.next;
    }

    const QRectF body = bodyRect();
    p.save();
    p.translate(body.topLeft());
    paintFills(p, std::move(fills), QRectF(-2, -2, body.width() + 4, body.height() + 4));
    {
        GlyphBatch glyphs(p);
        for (const Placed &t : placedTexts)
            glyphs.draw(*t.layout, t.at, t.color);
        for (const Line &l : runOnLines)
            glyphs.draw(*l.layout, l.line, l.at, l.color);
    }
    p.restore();

    // The heads over their fills: each paragraph through its own layout, or else their
    // document (which draws the fills again, the same).
    if (m_headDirect[kind]) {
        p.save();
        p.translate(body.left(), body.top() + shift);
        {
            GlyphBatch glyphs(p);
            for (const HeadText &h : m_headTexts[kind])
                glyphs.draw(*h.layout, h.origin, h.color);
        }
        p.restore();
        return true;
    }
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    p.save();
    p.translate(body.left(), body.top() + shift);
    ctx.clip = QRectF(-2, -2 - shift, body.width() + 4, split + 2);
    p.setClipRect(ctx.clip);
    head.documentLayout()->draw(&p, ctx);
    p.restore();
    return true;
}

// The column heads' document (of page 1 or of the later pages) drawn as its fills and
// its paragraphs, each through a text layout of its own, as the rows are: the heads drawn
// for every page through their document took as long as a page's rows. Every paragraph
// above the band row must be plain text as measureParagraph takes it, within what the
// page shows of the document (down to where the rows begin), and nothing but an empty
// paragraph may stand below the table; otherwise the document draws the heads.
bool ReportDocument::measureHeadTexts(int kind) const
{
    m_headTexts[kind].clear();
    QTextDocument &head = *m_headDoc[kind];
    QTextTable *t = lastTable(head);
    if (!t || t->rows() != t->format().headerRowCount() + 1)
        return false;
    const int row = t->format().headerRowCount();
    // What a page shows of the document (see paintRowsDirect): from 2 pixels above the
    // body down to where the rows begin.
    const double shift = (kind == 0 ? m_firstTop : m_nextTop) - rowTop(head, t, row);
    const QRectF shown(-2, -2 - shift, bodyRect().width() + 4, rowTop(head, t, row) - m_rowGap + 2 + shift);
    const int bandFrom = t->cellAt(row, 0).firstCursorPosition().position();
    const QAbstractTextDocumentLayout *layout = head.documentLayout();
    for (QTextBlock b = head.begin(); b.isValid(); b = b.next()) {
        if (b.position() >= bandFrom) {
            // The band row's sample and what follows the table: not shown.
            if (b.position() > t->lastPosition() && !b.text().isEmpty())
                return false;
            continue;
        }
        if (b.textList())
            return false;   // its number or bullet is drawn apart from its text
        if (b.text().isEmpty())
            continue;
        const QRectF rect = layout->blockBoundingRect(b);
        if (!shown.contains(rect))
            return false;   // partly cut off where the page shows the document
        const QTextTable *own = QTextCursor(b).currentTable();
        const QBrush background = own ? own->cellAt(b.position()).format().background() : QBrush();
        RowPaint::Cell paragraph;
        std::unique_ptr<QTextLayout> laidOut;
        if (!measureParagraph(head, b, background, m_layoutDevice.get(), &paragraph, &laidOut))
            return false;
        m_headTexts[kind].push_back({std::shared_ptr<const QTextLayout>(std::move(laidOut)), paragraph.origin,
                                     paragraph.color});
    }
    return true;
}

QString ReportDocument::rowsHtml(int first, int last) const
{
    QString html;
    const int n = m_band->rowCount();
    for (int r = first; r <= last; ++r)
        html += r < n ? m_band->rowHtml(r) : m_band->after.value(r - n);
    return html;
}

// The rows that start on a page, cell by cell (a row running on from the page before
// counts on the page it started on).
QStringList ReportDocument::rowTexts(int page) const
{
    const RowPage &rp = m_rowPages[page - 1];
    QStringList texts = page == 1 ? m_firstText : m_headText;
    const int n = m_band->rowCount();
    for (int r = rp.first + (rp.back > 0 ? 1 : 0); r <= rp.last; ++r) {
        if (r >= n) {
            texts += m_afterText.value(r - n);
            continue;
        }
        texts += paragraphTexts(r);
    }
    return texts;
}

// A band row's texts, paragraph by paragraph (as a document of the row holds them), the
// empty ones left out.
QStringList ReportDocument::paragraphTexts(int row) const
{
    const QStringList values = m_band->values(row);
    const QStringList cells = m_band->cellTextsOf(values);
    QStringList texts;
    for (int c = 0, p = 0; c < cells.size(); ++c) {
        const bool plain = m_plainCells.value(c, true);
        for (; p < m_cellShapes.paragraphCount() && m_cellShapes.cellOf(p) == c; ++p) {
            const QString text = plain ? cells[c] : m_cellShapes.text(p, values);
            if (!text.isEmpty())
                texts << text;
        }
        if (m_cellShapes.paragraphCount() == 0 && !cells[c].isEmpty())
            texts << cells[c];
    }
    return texts;
}

// One page's rows, written as a small document of their own: the column heads, then the
// rows, placed where the row layout put them. A row that runs over a page break is cut
// between two of its lines.
void ReportDocument::paintRows(QPainter &p, int page) const
{
    const RowPage &rp = m_rowPages[page - 1];
    const BandRows &band = *m_band;
    auto doc = layoutDocument(band.docHead + (page == 1 ? band.before : QString()) + band.tableOpen + band.head
                              + rowsHtml(rp.first, rp.last) + band.docTail);
    QTextTable *t = lastTable(*doc);
    if (!t)
        return;
    const int heads = t->format().headerRowCount();
    const QRectF body = bodyRect();
    const double firstRow = rowTop(*doc, t, heads);
    const double shift = (page == 1 ? m_firstTop : m_nextTop) - firstRow;   // heads and rows
    // A row running over a page edge: the rows drawn moved up by the part of the first row
    // shown before, and cut below the last row's last line shown here.
    RowSpan from, to;
    runOnSpans(page, &from, &to);
    const double runOn = rp.back > 0 ? (page == 1 ? m_firstTop : m_nextTop) - from.shift : 0;
    const double bottom = qMin(body.height() + 2, to.bottom);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    auto draw = [&](double dy, double top, double end) {
        if (end <= top)
            return;
        p.save();
        p.translate(body.left(), body.top() + dy);
        ctx.clip = QRectF(-2, top - dy, body.width() + 4, end - top);
        p.setClipRect(ctx.clip);
        doc->documentLayout()->draw(&p, ctx);
        p.restore();
    };
    if (runOn > 0) {
        const double split = m_nextTop - m_rowGap;
        draw(shift, -2, split);
        // The rows after it go where the layout put them: it gave the row run on a height of
        // whole pixels (see spanOn), which its document here does not.
        const double after = from.ends ? from.next - m_rowGap : bottom;
        draw(shift - runOn, split, qMin(after, bottom));
        if (from.ends)
            draw(shift - runOn + from.next - (from.shift + linesOf(rp.first).height), after, bottom);
    } else {
        draw(shift, -2, bottom);
    }
}

} // namespace report
