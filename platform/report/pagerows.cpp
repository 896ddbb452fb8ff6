// The band's rows placed page by page on documents of each page's own rows: the layout
// of every list whose rows the measures of bandlayout.cpp do not cover (a cell holding a
// table, a barcode or a picture a field chooses, a row taller than a page that only a
// document draws, a page those measures do not match). Each page, and the pages of a row taller than a page, is one document of
// its own, so a row stands whole on its page and no list is ever laid out whole.

#include "platform/report/reportdocument.h"

#include "platform/report/pagefills.h"
#include "platform/report/tablecells.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <climits>
#include <cmath>

namespace report {

namespace {

// The pages (0-based, in pages of height h) on which a table row's lines start and end.
QPair<int, int> rowPages(const QTextDocument &doc, const QTextTable &t, int row, double h)
{
    int first = INT_MAX, last = 0;
    for (int c = 0; c < t.columns(); ++c) {
        const QTextTableCell cell = t.cellAt(row, c);
        if (cell.row() != row || cell.column() != c)
            continue;
        const QTextBlock end = cell.lastCursorPosition().block();
        for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
            const double top = doc.documentLayout()->blockBoundingRect(b).top();
            const QTextLayout *l = b.layout();
            for (int i = 0; l && i < l->lineCount(); ++i) {
                const int page = int(std::floor((top + l->lineAt(i).y()) / h));
                first = qMin(first, page);
                last = qMax(last, page);
            }
            if (b == end)
                break;
        }
    }
    return {first == INT_MAX ? 0 : first, last};
}

// A paint device that passes what is drawn on it to another painter, but for the text
// that lies wholly outside a band of its height: the layout draws the lines of a table's
// cell that runs over a page's edge on each page the cell is on, those of the other pages
// clipped away, yet a PDF's text would still hold them, read twice by a search.
class TextBand : public QPaintEngine
{
public:
    TextBand(QPainter &target, double top, double bottom)
        : QPaintEngine(QPaintEngine::AllFeatures), m_target(target), m_base(target.worldTransform()), m_top(top),
          m_bottom(bottom)
    {
    }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        const QPaintEngine::DirtyFlags dirty = state.state();
        if (dirty & DirtyTransform) {
            m_transform = state.transform();
            m_target.setWorldTransform(m_transform * m_base);
        }
        if (dirty & DirtyPen)
            m_target.setPen(state.pen());
        if (dirty & DirtyBrush)
            m_target.setBrush(state.brush());
        if (dirty & DirtyBrushOrigin)
            m_target.setBrushOrigin(state.brushOrigin());
        if (dirty & DirtyFont)
            m_target.setFont(state.font());
        if (dirty & DirtyBackground)
            m_target.setBackground(state.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            m_target.setBackgroundMode(state.backgroundMode());
        if (dirty & DirtyCompositionMode)
            m_target.setCompositionMode(state.compositionMode());
        if (dirty & DirtyOpacity)
            m_target.setOpacity(state.opacity());
        if (dirty & DirtyHints)
            m_target.setRenderHints(state.renderHints());
        if (dirty & DirtyClipPath)
            m_target.setClipPath(state.clipPath(), state.clipOperation());
        if (dirty & DirtyClipRegion)
            m_target.setClipRegion(state.clipRegion(), state.clipOperation());
        if (dirty & DirtyClipEnabled)
            m_target.setClipping(state.isClipEnabled());
    }
    void drawTextItem(const QPointF &p, const QTextItem &ti) override
    {
        const QRectF extent = m_transform.mapRect(QRectF(p.x(), p.y() - ti.ascent(), 1, ti.ascent() + ti.descent()));
        if (extent.bottom() > m_top && extent.top() < m_bottom)
            m_target.drawTextItem(p, ti);
    }
    void drawRects(const QRectF *rects, int count) override { m_target.drawRects(rects, count); }
    void drawLines(const QLineF *lines, int count) override { m_target.drawLines(lines, count); }
    void drawPath(const QPainterPath &path) override { m_target.drawPath(path); }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        switch (mode) {
        case PolylineMode:
            m_target.drawPolyline(points, count);
            break;
        case ConvexMode:
            m_target.drawConvexPolygon(points, count);
            break;
        default:
            m_target.drawPolygon(points, count, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        }
    }
    void drawEllipse(const QRectF &r) override { m_target.drawEllipse(r); }
    void drawPoints(const QPointF *points, int count) override { m_target.drawPoints(points, count); }
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override { m_target.drawPixmap(r, pm, sr); }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags flags) override
    {
        m_target.drawImage(r, image, sr, flags);
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pm, const QPointF &p) override { m_target.drawTiledPixmap(r, pm, p); }

private:
    QPainter &m_target;
    QTransform m_base, m_transform;
    double m_top, m_bottom;
};

class TextBandDevice : public LayoutPaintDevice
{
public:
    TextBandDevice(QPainter &target, double top, double bottom) : m_engine(target, top, bottom) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }

private:
    mutable TextBand m_engine;
};

} // namespace

// One page of a page's rows' document (the page's own, or one its row taller than a page
// or its trailer runs on to) drawn at the body's top-left, with the painter's origin at
// the paper's: only what stands on that page, in the picture and in a PDF's text.
void ReportDocument::paintPageRows(QPainter &p, int page) const
{
    const QTextDocument &doc = pageRowsDocument(page);
    const QRectF body = bodyRect();
    const double offset = m_rowPages[page - 1].back * body.height();
    p.save();
    p.translate(body.topLeft());
    {
        // A little below the page so that the last row's bottom border is not cut off; the
        // next row starts on the next page anyway.
        TextBandDevice device(p, -0.5, body.height() + 0.5);
        QPainter band(&device);
        band.translate(0, -offset);
        const QRectF clip(-2, offset, body.width() + 4, body.height() + 2);
        band.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        ctx.clip = clip;
        doc.documentLayout()->draw(&band, ctx);
    }
    p.restore();
}

// A page's rows (or those of a row taller than a page and the rows that follow it on its
// last page) as a document: what stands above the table on page 1, the column heads, the
// rows, and on the last of them the trailer.
QString ReportDocument::pageRowsHtml(bool firstPage, int first, int last, bool trailer) const
{
    const BandRows &band = *m_band;
    return band.docHead + (firstPage ? band.before : QString()) + band.tableOpen + band.head + rowsHtml(first, last)
           + (trailer ? band.tailWithTrailer() : band.docTail);
}

// Pages of band rows, and the rows below the band after them, each page found on a
// document of its rows laid out in pages of the body's height: the rows a page takes are
// those whose every line stands on its first page (the layout moves a line that does not
// fit to the next). A page tries the rows a page before took and one more, twice as many
// while they all fit, so each row is laid out about once. A row that does not fit on a
// page of its own runs over the next pages from the top of its page, the column heads
// above it on each, and the rows after it follow on its last page. The trailer follows
// the last row in the last page's document, over as many pages as it takes.
ReportDocument::RowLayout ReportDocument::layoutPages(const Progress &progress)
{
    const BandRows &band = *m_band;
    const int total = band.rowCount() + int(band.after.size());
    const double h = bodyRect().height();
    m_rowPages.clear();
    m_pageRowsDoc.reset();
    m_pageRowsDocPage = 0;
    // The first page's row (rows from `first` on, k of them), with the page index of the
    // first row's end; -1: not the table written.
    auto fitOf = [&](bool firstPage, int first, int k, int *span) {
        auto doc = layoutDocument(pageRowsHtml(firstPage, first, first + k - 1, false), h);
        QTextTable *t = lastTable(*doc);
        const int heads = t ? t->format().headerRowCount() : 0;
        if (!t || t->rows() != heads + k)
            return -1;
        *span = rowPages(*doc, *t, heads, h).second;
        int fit = 1;
        while (fit < k && rowPages(*doc, *t, heads + fit, h).second == *span)
            ++fit;
        return fit;
    };
    int first = 0, tried = 8;
    do {
        const bool firstPage = m_rowPages.isEmpty();
        const int k = qMin(tried, total - first);
        int span = 0, fit = 0;
        if (k > 0) {
            fit = fitOf(firstPage, first, k, &span);
            if (fit < 0)
                return RowLayout::Unsuited;
            if (fit == k && first + k < total) {
                tried = 2 * k;
                continue;
            }
            // A row below what stands above the table on page 1 that would fit a page of its
            // own starts on page 2.
            int ownSpan = 0;
            if (firstPage && span > 0 && fitOf(false, first, 1, &ownSpan) == 1 && ownSpan == 0) {
                fit = 0;
                span = 0;
            }
        }
        int pages = span + 1;
        if (first + fit >= total && !band.trailer.isEmpty()) {
            auto doc = layoutDocument(pageRowsHtml(firstPage, first, first + fit - 1, true), h, m_trailerFrames);
            pages = qMax(pages, doc->pageCount());
        }
        if (!addPages(first, first + fit - 1, pages, progress))
            return RowLayout::Stopped;
        first += fit;
        tried = fit + 1;
    } while (first < total);
    m_pages = int(m_rowPages.size());
    return RowLayout::Done;
}

// The pages of rows (or units) first..last, which start on the first and run on over the
// others; false when the operator stopped the print.
bool ReportDocument::addPages(int first, int last, int pages, const Progress &progress)
{
    for (int back = 0; back < pages; ++back)
        m_rowPages.append(RowPage{first, last, back, 0});
    return !progress || progress(int(m_rowPages.size()), 0);
}

int ReportDocument::pageRowsTotal() const { return m_band->rowCount() + int(m_band->after.size()); }

// The document of a page's rows laid out in pages, its first page that of the page's
// first row: one is kept, for the next page drawn or read is mostly of the same rows.
QTextDocument &ReportDocument::pageRowsDocument(int page) const
{
    const RowPage &rp = m_rowPages[page - 1];
    const int from = page - rp.back;
    if (!m_pageRowsDoc || m_pageRowsDocPage != from) {
        m_pageRowsDoc.reset();   // one at a time
        if (m_flow) {
            m_pageRowsDoc = layoutDocument(flowHtml(rp.first, rp.last), bodyRect().height());
        } else {
            const bool trailer = rp.last + 1 >= pageRowsTotal() && !m_band->trailer.isEmpty();
            m_pageRowsDoc = layoutDocument(pageRowsHtml(from == 1, rp.first, rp.last, trailer), bodyRect().height(),
                                           trailer ? m_trailerFrames : 0);
        }
        m_pageRowsDocPage = from;
    }
    return *m_pageRowsDoc;
}

// The texts of every page's rows in their order, as a document's plain text has them, the
// column heads once: each page's document from its first row on (the first page's whole).
QString ReportDocument::pageRowsText() const
{
    QStringList texts;
    for (int page = 1; page <= m_rowPages.size(); ++page) {
        const RowPage &rp = m_rowPages[page - 1];
        if (rp.back > 0)
            continue;
        QTextDocument &doc = pageRowsDocument(page);
        const bool trailer = rp.last + 1 >= pageRowsTotal() && !m_band->trailer.isEmpty();
        QTextTable *t = lastTable(doc, trailer ? m_trailerFrames : 0);
        int from = 0;
        if (page > 1 && t) {
            const int heads = t->format().headerRowCount();
            from = heads < t->rows() ? t->cellAt(heads, 0).firstCursorPosition().position() : t->lastPosition() + 1;
        }
        for (QTextBlock b = doc.findBlock(from); b.isValid(); b = b.next()) {
            const QString text = plainText(b);
            if (!text.isEmpty())
                texts << text;
        }
    }
    return texts.join(QLatin1Char('\n'));
}

} // namespace report
