// The band's rows placed on pages by arithmetic from the measures of each shape of row,
// and what follows the table (a document's totals) laid out behind the last row.

#include "platform/report/reportdocument.h"

#include "platform/report/barcode.h"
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
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

namespace report {

namespace {

// A cell's lines laid out, each as the step from the foot of the line before (from top,
// where the row's text starts, for its first): a paragraph's first line's step holds the
// margins between it and the paragraph before.
QList<double> cellSteps(const QTextDocument &doc, const QTextTableCell &cell, double top)
{
    QList<double> steps;
    double foot = top;
    const QTextBlock last = cell.lastCursorPosition().block();
    for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
        const QTextLayout *l = b.layout();
        const double base = doc.documentLayout()->blockBoundingRect(b).top();
        for (int i = 0; l && i < l->lineCount(); ++i) {
            const double end = base + l->lineAt(i).y() + l->lineAt(i).height();
            steps.append(end - foot);
            foot = end;
        }
        if (b == last)
            break;
    }
    return steps;
}

} // namespace

// Places the band rows page by page. A row that does not fit below the rows before it
// moves whole to the next page, below the repeated column heads; only a row taller than a
// page runs on: each cell's lines, line by line, onto the next pages, a line whose foot
// passes the page's end going to the next. A cell printed smaller has shorter lines, so
// each cell's lines are counted in its own line height. The page's end, where rows start
// on later pages, each column's line height and each shape's height come from laying out
// a few rows.
ReportDocument::RowLayout ReportDocument::layoutRows(const Progress &progress)
{
    const BandRows &band = *m_band;
    const int n = band.rowCount();
    // A barcode or a picture a field chooses differs row by row in size and look, which no
    // shape of row measures: its rows go on documents of their pages (layoutPages).
    if (n == 0 || std::any_of(band.gaps.begin(), band.gaps.end(), [](const BandRows::Slot &gap) { return gap.html; }))
        return RowLayout::Unsuited;
    const QString start = band.docHead + band.before + band.tableOpen + band.head;
    const double pageHeight = std::round(bodyRect().height() * 64) / 64;   // as the layout rounds it
    m_pageStep = pageHeight;

    // A document of the band as layoutDocument lays it out, but for its first `keep` rows,
    // whose cells keep the template's sizes.
    auto templateSized = [&](const QString &html, int keep) {
        auto doc = newDocument();
        doc->setPageSize(QSizeF(0, 0));   // laid out once, at the end (see layoutDocument)
        doc->setHtml(html);
        shrinkColumns(*doc, 0, keep);
        doc->setTextWidth(bodyRect().width());
        doc->documentLayout()->documentSize();
        return doc;
    };
    // The first row twice, then the rows after the band: cell widths and fonts (the
    // template's: the first row's cells keep their size), where the band starts, the rows
    // after it (each cell too narrow for its figure printed smaller, as on paper).
    QString afterHtml;
    for (const QString &row : band.after)
        afterHtml += row;
    auto d1 = templateSized(start + band.rowHtml(0) + band.rowHtml(0) + afterHtml + band.docTail, 2);
    QTextTable *t = lastTable(*d1);
    if (!t)
        return RowLayout::Unsuited;
    const int heads = t->format().headerRowCount();
    const int first = heads;
    if (t->rows() != heads + 2 + band.after.size())
        return RowLayout::Unsuited;
    // Each cell's paragraphs, read from a row whose values tell which slot stands where:
    // a cell of several paragraphs or several fonts is measured a paragraph at a time.
    {
        auto marked = templateSized(start + band.htmlOf(CellShapes::markers(band)) + band.docTail, 1);
        QTextTable *mt = lastTable(*marked);
        if (!mt || mt->rows() != heads + 1 || !m_cellShapes.setUp(*marked, *mt, band))
            return RowLayout::Unsuited;
    }
    QList<LineCounter> counters;
    QList<QFont> fonts;          // by band cell: a plain cell's text's font ...
    QList<double> lineWidths;    // ... its lines' width
    QList<double> lineHeights;   // by band cell: its first line's
    m_plainCells.clear();
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(first, c);
        if (cell.column() != c)
            continue;
        const QTextBlock b = cell.firstCursorPosition().block();
        if (!b.layout() || b.layout()->lineCount() < 1 || m_plainCells.size() >= m_cellShapes.cellCount())
            return RowLayout::Unsuited;
        bool plain = m_cellShapes.isPlain(int(m_plainCells.size())) && b == cell.lastCursorPosition().block();
        QFont font = b.charFormat().font();
        bool firstFragment = true;
        for (auto it = b.begin(); plain && !it.atEnd(); ++it) {
            const QFont f = it.fragment().charFormat().font();
            plain = firstFragment || f == font;
            font = f;
            firstFragment = false;
        }
        m_plainCells.append(plain);
        counters.append(LineCounter(font, b.layout()->lineAt(0).width(), m_layoutDevice.get()));
        fonts.append(font);
        lineWidths.append(b.layout()->lineAt(0).width());
        lineHeights.append(b.layout()->lineAt(0).height());
    }
    if (counters.size() != band.cells.size())
        return RowLayout::Unsuited;
    const QList<QTextLength> widths = t->format().columnWidthConstraints();
    const double shortest = *std::min_element(lineHeights.begin(), lineHeights.end());
    const double tallest = *std::max_element(lineHeights.begin(), lineHeights.end());
    m_firstTop = rowTop(*d1, t, first);
    m_firstText.clear();
    const QTextBlock bandBlock = t->cellAt(first, 0).firstCursorPosition().block();
    for (QTextBlock b = d1->begin(); b.isValid() && b != bandBlock; b = b.next())
        if (!b.text().isEmpty())
            m_firstText << b.text();
    m_headText.clear();
    for (int row = 0; row < heads; ++row)
        for (int col = 0; col < t->columns(); ++col) {
            const QTextTableCell cell = t->cellAt(row, col);
            QTextCursor c = cell.firstCursorPosition();
            c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            if (!c.selectedText().isEmpty())
                m_headText << c.selectedText();
        }
    // The rows after the band, their lines as laid out.
    m_afterLines.clear();
    m_afterText.clear();
    for (int j = 0; j < band.after.size(); ++j) {
        const int row = first + 2 + j;
        RowLines lines;
        lines.firstLine = 1e9;
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(row, c);
            if (cell.column() != c || cell.row() != row)
                continue;
            QList<double> heights;
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
                for (int i = 0; b.layout() && i < b.layout()->lineCount(); ++i)
                    heights.append(b.layout()->lineAt(i).height());
                if (b == cell.lastCursorPosition().block())
                    break;
            }
            if (heights.isEmpty())
                return RowLayout::Unsuited;
            lines.content = qMax(lines.content, std::accumulate(heights.begin(), heights.end(), 0.0));
            lines.firstLine = qMin(lines.firstLine, heights.first());
            lines.cells.append(heights);
        }
        lines.height = row + 1 < t->rows() ? rowTop(*d1, t, row + 1) - rowTop(*d1, t, row) : 0;
        m_afterLines.append(lines);
        m_afterText.append(rowBlockTexts(t, row));
    }

    // A row's height (from its text's start to the next row's), measured on a document of
    // two such rows; lines, when given, gets each cell's lines there (see cellSteps),
    // firstLines each cell's first line's height, and keep the document.
    auto measure = [&](const QString &rowHtml, RowLines *lines = nullptr, QList<double> *firstLines = nullptr,
                       std::unique_ptr<QTextDocument> *keep = nullptr) {
        auto d = layoutDocument(start + rowHtml + rowHtml + band.docTail);
        QTextTable *dt = lastTable(*d);
        if (!dt || dt->rows() != heads + 2)
            return 0.0;
        const double top = rowTop(*d, dt, first);
        if (lines) {
            lines->cells.clear();
            lines->content = 0;
            for (int c = 0; c < dt->columns(); ++c) {
                const QTextTableCell cell = dt->cellAt(first, c);
                if (cell.column() != c)
                    continue;
                lines->cells.append(cellSteps(*d, cell, top));
                if (firstLines) {
                    const QTextLayout *l = cell.firstCursorPosition().block().layout();
                    firstLines->append(l && l->lineCount() > 0 ? l->lineAt(0).height() : 0.0);
                }
                const QList<double> &steps = lines->cells.last();
                lines->content = qMax(lines->content, std::accumulate(steps.begin(), steps.end(), 0.0));
            }
        }
        const double height = rowTop(*d, dt, first + 1) - top;
        if (keep)
            *keep = std::move(d);
        return height;
    };
    // Each shape of band row (how many lines each cell takes, and for a cell of several
    // paragraphs or fonts how tall each line is) measured once, on the first row that has it.
    QHash<QByteArray, int> shapes;
    QList<int> samples;   // by shape: the first row that has it
    m_shapeLines.clear();
    // The key of a row's shape; counts gets each plain cell's count of lines, scales each
    // cell's scale (empty: none prints smaller).
    QList<int> counts;
    QList<double> scales;
    // A plain cell printed smaller: its lines counted in its own size, by cell and size.
    std::map<std::pair<int, int>, LineCounter> smallerCounters;
    auto appendCount = [](QByteArray *key, quint32 count) {
        // Seven bits a byte, the high bit set on all but the last: a cell of any number of
        // lines (a note of a thousand) keys apart from one of fewer.
        for (quint32 v = count;; v >>= 7) {
            key->append(char((v & 0x7f) | (v > 0x7f ? 0x80 : 0)));
            if (v <= 0x7f)
                break;
        }
    };
    // A plain cell's size and lines follow from its text alone: each text a column shows
    // (a unit, a type, a customer's name, on many rows) is measured once.
    struct PlainFit {
        double scale = 1;
        int pixels = 0;   // of its smaller font, in 1/64 pixel (0: the template's)
        int count = 1;
    };
    QList<QHash<QString, PlainFit>> plainFits(m_plainCells.size());
    auto fitPlain = [&](int c, const QString &text) {
        QHash<QString, PlainFit> &known = plainFits[c];
        const auto found = known.constFind(text);
        if (found != known.constEnd())
            return *found;
        PlainFit fit;
        // A cell too narrow for its figure or code prints smaller (as shrinkColumns prints
        // it), its lines counted in its own size.
        const double room = m_fit.room.value(c);
        fit.scale = room <= 0 ? 1.0 : m_words->cellScale(text, fonts[c], room);
        LineCounter *counter = &counters[c];
        if (fit.scale < 1) {
            const QFont font = scaledFont(fonts[c], fit.scale);
            fit.pixels = qRound(pixelsOf(font) * 64);
            counter = &smallerCounters.try_emplace({c, fit.pixels}, font, lineWidths[c], m_layoutDevice.get())
                           .first->second;
        }
        fit.count = counter->lines(text);
        if (known.size() >= 4096)
            known.clear();   // a column of many different texts (a document number) starts again
        known.insert(text, fit);
        return fit;
    };
    auto shapeOfValues = [&](const QStringList &values, QByteArray *key) {
        const QStringList texts = band.cellTextsOf(values);
        key->clear();
        counts.resize(texts.size());
        scales.clear();
        for (int c = 0; c < texts.size(); ++c) {
            // A cell too narrow for its figure or code prints smaller: its size is a part of
            // the row's shape.
            const double room = m_fit.room.value(c);
            const PlainFit plainFit = m_plainCells[c] ? fitPlain(c, texts[c]) : PlainFit();
            const double scale = m_plainCells[c] ? plainFit.scale
                                 : room <= 0     ? 1.0
                                                 : m_words->cellScale(m_cellShapes.runs(c, values), room);
            if (scale < 1) {
                if (scales.isEmpty())
                    scales = QList<double>(texts.size(), 1.0);
                scales[c] = scale;
            }
            if (m_plainCells[c]) {
                counts[c] = plainFit.count;
                appendCount(key, quint32(counts[c]));
                if (room > 0)
                    appendCount(key, quint32(plainFit.pixels));
            } else {
                if (room > 0)
                    key->append(reinterpret_cast<const char *>(&scale), sizeof scale);
                m_cellShapes.addLines(c, values, key, m_layoutDevice.get(), scale);
            }
        }
    };
    // The lines of the shape just keyed, its height measured on rowHtml (a document of
    // which keep gets).
    auto linesOfShape = [&](const QString &rowHtml, std::unique_ptr<QTextDocument> *keep) {
        RowLines lines, laidOut;
        QList<double> firstLines;
        lines.firstLine = shortest;
        lines.scales = scales;
        lines.height = measure(rowHtml, &laidOut, &firstLines, keep);
        for (int c = 0; c < m_plainCells.size(); ++c) {
            // A cell of several paragraphs or fonts as laid out: its paragraphs' margins
            // count in its lines. A plain cell printed smaller: in its own line height.
            const bool smaller = scales.value(c, 1.0) < 1;
            const double height = smaller ? firstLines.value(c) : lineHeights[c];
            lines.cells.append(m_plainCells[c] ? QList<double>(counts[c], height) : laidOut.cells.value(c));
            if (smaller)
                lines.firstLine = qMin(lines.firstLine, firstLines.value(c));
            const QList<double> &cell = lines.cells.last();
            lines.content = qMax(lines.content, std::accumulate(cell.begin(), cell.end(), 0.0));
        }
        return lines;
    };
    // How each shape is drawn (see measureBandRowPaint), measured on the document its lines
    // were, once it is known where a row's fills begin (m_rowGap): a list whose rows come
    // in many shapes lays out one document for each rather than two. The documents of the
    // shapes found before that wait (a few of the first rows', up to a handful).
    bool gapKnown = false;
    QHash<int, RowPaint> paints;
    QHash<int, std::pair<std::shared_ptr<QTextDocument>, QString>> waiting;
    auto shapeOf = [&](int r, QByteArray *key) -> int {
        shapeOfValues(band.values(r), key);
        const auto found = shapes.constFind(*key);
        if (found != shapes.constEnd())
            return *found;
        const int index = int(samples.size());
        samples.append(r);
        // Measured on the row as its drawing is (see paintSample) where that lays out alike:
        // its empty cells plain ones, each in its text's font, which a figure fills with
        // one line of that font as the empty paragraph is.
        QList<int> filled;
        const QStringList sample = paintSample(r, &filled);
        const bool alike = std::all_of(filled.begin(), filled.end(),
                                       [&](int c) { return m_plainCells[c] && m_cellShapes.emptyAsText(c); });
        const QString html = alike ? band.htmlOf(sample) : band.rowHtml(r);
        std::unique_ptr<QTextDocument> doc;
        m_shapeLines.append(linesOfShape(html, &doc));
        if (doc && gapKnown)
            paints.insert(index, measureBandRowPaint(r, m_shapeLines.last().scales, doc.get(), html));
        else if (doc && waiting.size() < 16)
            waiting.insert(index, {std::shared_ptr<QTextDocument>(std::move(doc)), html});
        shapes.insert(*key, index);
        return index;
    };

    // A row of one line: where the page's end is and where later pages start. One of the
    // list's first rows that prints nothing smaller, else the band with "0" in each text: a
    // list whose narrow columns wrap a text on every row has no such row of its own.
    QByteArray key;
    QString plain;
    double one = 0, plainContent = tallest;
    for (int r = 0; r < qMin(n, 100) && plain.isEmpty(); ++r) {
        const RowLines &s = m_shapeLines[shapeOf(r, &key)];
        if (s.content == tallest && s.height > 0 && s.scales.isEmpty()) {
            plain = band.rowHtml(r);
            one = s.height;
        }
    }
    if (plain.isEmpty()) {
        QStringList zeros = band.values(0);
        for (int i = 0; i < band.gaps.size() && i < zeros.size(); ++i)
            if (!band.gaps[i].attribute)
                zeros[i] = QStringLiteral("0");
        plain = band.htmlOf(zeros);
        RowLines lines;
        one = measure(plain, &lines);
        if (one <= 0)
            return RowLayout::Unsuited;
        // A cell of several paragraphs holds as many lines in this row too.
        plainContent = qMax(tallest, lines.content);
    }
    m_rowGap = (one - plainContent) / 2;
    gapKnown = true;
    // A page and a bit of such rows: which is the last on page 1, and where page 2 starts.
    const int rowsTried = int((pageHeight - m_firstTop) / one) + 3;
    QString rows;
    for (int i = 0; i < rowsTried; ++i)
        rows += plain;
    auto d2 = layoutDocument(start + rows + band.docTail, pageHeight);
    QTextTable *t2 = lastTable(*d2);
    if (!t2 || t2->rows() != heads + rowsTried)
        return RowLayout::Unsuited;
    int last = first;
    while (last + 1 < t2->rows() && rowTop(*d2, t2, last + 1) < pageHeight)
        ++last;
    if (last + 1 >= t2->rows())
        return RowLayout::Unsuited;
    const double lastTop = rowTop(*d2, t2, last);
    // The smallest page (in the layout's 1/64 pixel steps) that still holds that last row
    // tells how far below it the shortest first line may still end.
    auto fits = [&](qint64 h64) {
        d2->setPageSize(QSizeF(bodyRect().width(), h64 / 64.0));
        QTextTable *pt = lastTable(*d2);
        return pt && rowTop(*d2, pt, last) < h64 / 64.0;
    };
    qint64 lo = qint64(std::floor((lastTop + shortest) * 64)) - 128, hi = qint64(pageHeight * 64);
    if (fits(lo))
        return RowLayout::Unsuited;
    while (hi - lo > 1) {
        const qint64 mid = (lo + hi) / 2;
        (fits(mid) ? hi : lo) = mid;
    }
    m_pageEnd = lastTop + pageHeight - hi / 64.0 + shortest;
    // Where a row moved whole to the next page starts: that last row on a page just too short
    // for it. (The row after it on page 2 may follow the last row's lines run on there, when
    // a column printed smaller has shorter lines, which still fit on page 1.)
    d2->setPageSize(QSizeF(bodyRect().width(), lo / 64.0));
    t2 = lastTable(*d2);
    if (!t2)
        return RowLayout::Unsuited;
    m_nextTop = rowTop(*d2, t2, last) - lo / 64.0;
    // Where a cell's line that runs over a page's end goes: near that, but placed by the
    // cell rather than by the table, a fraction of a pixel apart. Measured on the same page
    // of rows, the last one's first text made of many lines.
    {
        QStringList tall = band.values(0);
        int tallSlot = -1;
        for (int i = 0; i < band.gaps.size() && i < tall.size(); ++i) {
            if (band.gaps[i].attribute)
                continue;
            tall[i] = QStringLiteral("0");
            if (tallSlot < 0 && band.gaps[i].cell >= 0 && !band.gaps[i].html)
                tallSlot = i;
        }
        if (tallSlot < 0)
            return RowLayout::Unsuited;
        tall[tallSlot] = QStringList(8, QStringLiteral("0")).join(QLatin1Char('\n'));
        QString tallRows;
        for (int i = first; i < last; ++i)
            tallRows += plain;
        auto d3 = layoutDocument(start + tallRows + band.htmlOf(tall) + plain + band.docTail, pageHeight);
        QTextTable *t3 = lastTable(*d3);
        if (!t3 || t3->rows() != last + 2)
            return RowLayout::Unsuited;
        double moved = 1e9;
        for (int c = 0; c < t3->columns(); ++c) {
            const QTextTableCell cell = t3->cellAt(last, c);
            if (cell.row() != last || cell.column() != c)
                continue;
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
                const QTextLayout *l = b.layout();
                if (l && l->lineCount() > 0) {
                    // Lines run on are moved within their block, which stays where it began.
                    const double base = d3->documentLayout()->blockBoundingRect(b).top();
                    for (int i = 0; i < l->lineCount(); ++i)
                        if (base + l->lineAt(i).y() >= pageHeight)
                            moved = qMin(moved, base + l->lineAt(i).y() - pageHeight);
                }
                if (b == cell.lastCursorPosition().block())
                    break;
            }
        }
        if (moved > m_pageEnd)
            return RowLayout::Unsuited;
        m_runOnTop = moved;
    }
    if (m_nextTop + tallest > m_pageEnd || m_firstTop + tallest > m_pageEnd)
        return RowLayout::Unsuited;
    for (RowLines &after : m_afterLines)
        for (const QList<double> &cell : std::as_const(after.cells))
            if (m_nextTop + *std::max_element(cell.begin(), cell.end()) > m_pageEnd)
                return RowLayout::Unsuited;
    // Nothing follows the last row: only its lines count.
    if (!m_afterLines.isEmpty())
        m_afterLines.last().height = m_afterLines.last().content + (one - tallest);

    // Now every row, by arithmetic.
    m_rowPages = {RowPage{0, -1, 0, m_firstTop}};
    m_rowShape.resize(n);
    double y = m_firstTop, lastRowTop = 0;
    const int total = n + int(m_afterLines.size());
    for (int r = 0; r < total; ++r) {
        if (progress && r % 2000 == 1999 && !progress(int(m_rowPages.size()), 0))
            return RowLayout::Stopped;
        if (r < n)
            m_rowShape[r] = shapeOf(r, &key);
        const RowLines &s = linesOf(r);
        if (s.height <= 0)
            return RowLayout::Unsuited;
        // A row stands whole on one page: one that does not fit below the rows before it
        // goes whole to the next, unless it is taller than a page, which it then runs over.
        const bool fitsAPage = m_nextTop + s.content <= m_pageEnd;
        if (y + (fitsAPage ? s.content : s.firstLine) > m_pageEnd) {
            m_rowPages.append(RowPage{r, r - 1, 0, m_nextTop});
            y = m_nextTop;
        }
        lastRowTop = y;
        m_rowPages.last().last = r;
        if (y + s.content <= m_pageEnd) {
            y += s.height;
            continue;
        }
        // It runs on: onto as many pages as its longest cell takes.
        const double from = y;
        for (int back = 1;; ++back) {
            const RowSpan span = spanOn(s, back, from);
            m_rowPages.append(RowPage{r, r, back, from});
            if (span.ends) {
                y = span.next;
                break;
            }
        }
    }
    m_pages = int(m_rowPages.size());
    m_plainRow = plain;
    m_rowPaint.clear();
    for (int shape = 0; shape < samples.size(); ++shape) {
        const auto doc = waiting.take(shape);
        m_rowPaint.append(paints.contains(shape) ? paints.take(shape)
                                                 : measureBandRowPaint(samples[shape], m_shapeLines[shape].scales,
                                                                       doc.first.get(), doc.second));
    }
    m_afterPaint.clear();
    for (const QString &row : band.after)
        m_afterPaint.append(measureRowPaint(row, nullptr));
    // A row running over a page's edge is drawn line by line, only the lines each page
    // shows: its document cut at the edge would still hold the lines cut off in a PDF's
    // text, read twice by a search. A page with such a row that the direct drawing cannot
    // draw (a row with more than plain text in its cells) goes to layoutPages.
    RowSpan runOnFirst, runOnLast;
    for (int page = 1; page <= m_pages; ++page)
        if (runOnSpans(page, &runOnFirst, &runOnLast)) {
            const RowPage &rp = m_rowPages[page - 1];
            for (int r = rp.first; r <= rp.last; ++r)
                if (!paintOf(r).ok)
                    return RowLayout::Unsuited;
        }
    // What follows the table goes after its last row. A last row that ran over a page's end
    // ends where its last lines do on the last page: the trailer is laid out behind a row
    // of one line whose text ends there (hidden under what the row itself draws).
    if (!band.trailer.isEmpty()) {
        const RowLines &lastLines = linesOf(total - 1);
        const bool ranOn = m_rowPages.last().back > 0;
        const double lastBottom = ranOn ? y - (lastLines.height - lastLines.content) : lastRowTop + lastLines.content;
        const RowLayout placed = ranOn ? placeTrailer(total - 1, lastBottom - plainContent, widths, lastBottom, plain)
                                       : placeTrailer(total - 1, lastRowTop, widths, lastBottom);
        if (placed != RowLayout::Done)
            return RowLayout::Unsuited;
    }
    return RowLayout::Done;
}

// What follows the table is laid out once, in pages of the body's height, behind the
// table's last row: that row alone in the table (its columns as wide as the whole table
// gives them), moved down by a paragraph of a fixed height until its text starts where
// the row layout placed it on its page. From the row down, the document then lies as the
// whole body lies from that row on: the table's bottom edge, then the totals and
// signatures, on that page while they fit and breaking onto the next pages as the whole
// layout breaks them (a table's row or a paragraph's line that does not fit going on).
ReportDocument::RowLayout ReportDocument::placeTrailer(int lastRow, double lastTop, const QList<QTextLength> &widths,
                                                      double lastBottom, const QString &rowHtml)
{
    const BandRows &band = *m_band;
    // Columns that take their width from the row's content would be narrower or wider
    // here than in the whole table.
    if (std::any_of(widths.begin(), widths.end(), [](const QTextLength &w) { return w.type() == QTextLength::VariableLength; }))
        return RowLayout::Unsuited;
    const QString html = band.docHead + QStringLiteral("<p>&#160;</p>") + band.tableOpen
                         + (rowHtml.isEmpty() ? rowsHtml(lastRow, lastRow) : rowHtml) + band.tailWithTrailer();
    auto layOut = [&](double filler) -> std::unique_ptr<QTextDocument> {
        auto doc = newDocument();
        doc->setPageSize(QSizeF(0, 0));   // laid out once, at the end (see layoutDocument)
        doc->setHtml(html);
        QTextTable *t = lastTable(*doc, m_trailerFrames);
        QTextCursor start(doc.get());
        if (!t || start.currentTable() || widths.size() != t->columns())
            return nullptr;   // not the paragraph and table written above
        QTextBlockFormat fixed;
        fixed.setTopMargin(0);
        fixed.setBottomMargin(0);
        fixed.setLineHeight(filler, QTextBlockFormat::FixedHeight);
        start.mergeBlockFormat(fixed);
        QTextTableFormat format = t->format();
        format.setColumnWidthConstraints(widths);
        format.setHeaderRowCount(0);
        t->setFormat(format);
        shrinkColumns(*doc, m_trailerFrames);
        doc->setPageSize(bodyRect().size());
        doc->documentLayout()->documentSize();   // lays it out
        return doc;
    };
    auto rowStart = [&](QTextDocument &doc) { return rowTop(doc, lastTable(doc, m_trailerFrames), 0); };
    auto doc = layOut(1);
    if (!doc)
        return RowLayout::Unsuited;
    const double filler = 1 + lastTop - rowStart(*doc);
    if (filler <= 0)
        return RowLayout::Unsuited;
    doc = layOut(filler);
    if (!doc || std::abs(rowStart(*doc) - lastTop) > 1.0 / 128)
        return RowLayout::Unsuited;
    QTextTable *t = lastTable(*doc, m_trailerFrames);
    // Below the last row's text: its padding and the table's bottom edge, which the row's
    // own drawing draws too, the same, and then the trailer.
    m_trailerTop = lastBottom;
    m_trailerFrom = t->lastPosition() + 1;
    m_pages += qMax(1, doc->pageCount()) - 1;
    m_trailerDoc = std::move(doc);
    return RowLayout::Done;
}

const ReportDocument::RowLines &ReportDocument::linesOf(int row) const
{
    const int n = m_band->rowCount();
    return row < n ? m_shapeLines[m_rowShape[row]] : m_afterLines[row - n];
}

// Each cell's lines placed one under the other from y, a line whose foot passes the
// page's end going to the top of the next page's rows; the row ends where its last line
// on its last page ends. What of it is on the page `back` pages after the one it starts
// on: onPage hears of each line there, and the span says where its fills go and what of
// it shows.
ReportDocument::RowSpan ReportDocument::spanOn(const RowLines &row, int back, double y, const LinePlaced &onPage) const
{
    RowSpan span;
    span.shift = y;
    if (back == 0 && y + row.content <= m_pageEnd) {   // all of it here
        span.next = y + row.height;
        if (onPage)
            for (int c = 0; c < row.cells.size(); ++c) {
                double pos = y;
                for (int i = 0; i < row.cells[c].size(); ++i) {
                    onPage(c, i, pos);
                    pos += row.cells[c][i];
                }
            }
        return span;
    }
    struct Line {
        int page;
        double y, height, offset;   // offset: from the cell's first line, as a document has it
    };
    std::vector<Line> lines;
    int lastPage = 0;
    double end = y, before = 0, bottom = -1e9;
    for (int c = 0; c < row.cells.size(); ++c) {
        int page = 0;
        double pos = y, offset = 0, shown = 0;
        for (int i = 0; i < row.cells[c].size(); ++i) {
            const double h = row.cells[c][i];
            while (pos + h > m_pageEnd) {
                ++page;
                pos = m_runOnTop;
            }
            if (page == back) {
                bottom = qMax(bottom, pos + h);
                if (onPage)
                    onPage(c, i, pos);
            } else if (page < back) {
                shown += h;
            }
            lines.push_back({page, pos, h, offset});
            pos += h;
            offset += h;
        }
        before = qMax(before, shown);
        if (page > lastPage) {
            lastPage = page;
            end = pos;
        } else if (page == lastPage) {
            end = qMax(end, pos);
        }
    }
    span.ends = back >= lastPage;
    if (span.ends) {
        span.next = end + (row.height - row.content);
        // The layout gives a row it ran on over pages a height of whole pixels, from its
        // start to the next row's, counted over the pages between.
        const double over = back * m_pageStep;
        span.next = y + std::floor(over + span.next - y + 0.5) - over;
    } else {
        span.bottom = bottom + 1;
    }
    if (back > 0) {
        span.top = m_nextTop - m_rowGap;
        span.shift = span.ends ? end - row.content : qMax(bottom - row.content, m_runOnTop - before);
    }
    // A document of the row draws each line at the shift and its offset, and shows those
    // whose middle is inside the cut.
    for (const Line &l : lines) {
        const double at = span.shift + l.offset, middle = at + l.height / 2;
        const bool shows = middle >= span.top && middle <= span.bottom;
        if (l.page == back ? (at != l.y || !shows) : shows)
            span.uniform = false;
    }
    return span;
}

bool ReportDocument::runOnSpans(int page, RowSpan *first, RowSpan *last) const
{
    const RowPage &rp = m_rowPages[page - 1];
    bool any = false;
    *first = *last = RowSpan();
    if (rp.back > 0) {
        *first = spanOn(linesOf(rp.first), rp.back, rp.from);
        any = true;
    }
    if (page < m_rowPages.size() && m_rowPages[page].back > 0) {
        const RowPage &next = m_rowPages[page];
        *last = next.first == rp.first && rp.back > 0 ? *first : spanOn(linesOf(next.first), next.back - 1, next.from);
        any = true;
    }
    return any;
}

bool ReportDocument::needsDirectDrawing(int page) const
{
    if (!m_band || m_pageRows || page < 1 || page > m_rowPages.size())
        return false;
    RowSpan first, last;
    return runOnSpans(page, &first, &last) && (!first.uniform || !last.uniform);
}

} // namespace report
