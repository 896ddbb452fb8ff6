/*
 * Lays the document's pages in one column on a scrolling viewport and paints only the pages that
 * meet the visible area. The zoom either follows the viewport size (whole width or whole page) or
 * is a fixed factor. applyZoom recomputes the zoom, resets both scroll ranges and empties the
 * picture cache; resize and document changes run it again. Page pictures are rendered at the zoom
 * and the screen's pixel ratio, and kept in a short list with the most recent first. Scrolls, zoom
 * changes and page jumps emit previewChanged.
 */
#include "platform/report/reportpageview.h"

#include "platform/report/reportdocument.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace report {

namespace {
constexpr int kGap = 12;       // between pages and around them, screen pixels
// Past this count, pageImage drops the least recently used picture.
constexpr int kCachedPages = 6;
} // namespace

ReportPageView::ReportPageView(const ReportDocument &doc, QWidget *parent) : QAbstractScrollArea(parent), m_doc(doc)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
    applyZoom();
}

int ReportPageView::pageCount() const { return m_doc.pageCount(); }

QSizeF ReportPageView::pageSize() const
{
    const QSizeF mm = m_doc.pageLayout().fullRect(QPageLayout::Millimeter).size();
    // Millimetres to pixels at 96 per inch: a page 210 mm wide is 210 / 25.4 * 96 ≈ 794 pixels.
    return mm / 25.4 * 96.0;
}

double ReportPageView::pageStep() const { return pageSize().height() * m_zoom + kGap; }

int ReportPageView::currentPage() const
{
    if (pageCount() == 0)
        return 0;
    // The page at the top of the view; at the end of the scroll range, the last one.
    const QScrollBar *bar = verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() >= bar->maximum())
        return pageCount();
    // Looks below the top edge by a quarter of the viewport or half a page, whichever is less.
    // With a step of 1000, a viewport of 800 and a value of 900, that is 900 + 200 = 1100, which
    // gives page 2.
    const double top = bar->value() + qMin(viewport()->height() / 4.0, pageStep() / 2);
    return qBound(1, int(top / pageStep()) + 1, pageCount());
}

void ReportPageView::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    page = qBound(1, page, pageCount());
    verticalScrollBar()->setValue(qRound((page - 1) * pageStep()));
    emit previewChanged();
}

void ReportPageView::setZoomFactor(double factor)
{
    // currentPage depends on pageStep, which depends on m_zoom, so it must be read before the zoom
    // changes.
    const int page = currentPage();   // at the old zoom
    m_mode = CustomZoom;
    m_zoom = qBound(0.1, factor, 8.0);
    applyZoom(page);
}

void ReportPageView::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    applyZoom();
}

void ReportPageView::applyZoom(int page)
{
    if (page < 0)
        page = currentPage();
    const QSizeF size = pageSize();
    if (m_mode == FitToWidth && size.width() > 0)
        m_zoom = qMax(0.1, (viewport()->width() - 2.0 * kGap) / size.width());
    else if (m_mode == FitInView && size.height() > 0)
        m_zoom = qMax(0.1, qMin((viewport()->width() - 2.0 * kGap) / size.width(),
                                (viewport()->height() - 2.0 * kGap) / size.height()));
    // The cached pictures were drawn at the old zoom.
    m_cache.clear();
    // One gap above the first page, then each page with its gap below: 3 pages with a step of 500
    // give 1512.
    const double total = kGap + pageCount() * pageStep();
    verticalScrollBar()->setRange(0, qMax(0, qRound(total - viewport()->height())));
    verticalScrollBar()->setPageStep(viewport()->height());
    const double width = size.width() * m_zoom + 2 * kGap;
    horizontalScrollBar()->setRange(0, qMax(0, qRound(width - viewport()->width())));
    horizontalScrollBar()->setPageStep(viewport()->width());
    // page is 0 when there are no pages, and the scroll position is then left as it is.
    if (page > 0)
        verticalScrollBar()->setValue(qRound((page - 1) * pageStep()));
    viewport()->update();
    emit previewChanged();
}

void ReportPageView::updatePreview()
{
    applyZoom();
}

QImage ReportPageView::pageImage(int page)
{
    for (int i = 0; i < m_cache.size(); ++i)
        if (m_cache[i].page == page) {
            // A hit moves to the front, so the removal at the back always drops the least recently
            // used picture.
            if (i > 0)
                m_cache.move(i, 0);
            return m_cache.first().image;
        }
    const QSizeF size = pageSize() * m_zoom;
    // On a screen with a ratio of 2 the picture has twice the pixels but draws at the same logical
    // size.
    const qreal ratio = devicePixelRatioF();
    QImage img((size * ratio).toSize(), QImage::Format_RGB32);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::white);
    {
        // The painter must end before the image is stored and returned.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(m_zoom, m_zoom);
        m_doc.paintPage(p, page);
    }
    m_cache.prepend({page, img});
    while (m_cache.size() > kCachedPages)
        m_cache.removeLast();
    return img;
}

void ReportPageView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const int n = pageCount();
    if (n == 0)
        return;
    const QSizeF size = pageSize() * m_zoom;
    const double step = pageStep();
    const int top = verticalScrollBar()->value();
    const double left = qMax(double(kGap), (viewport()->width() - size.width()) / 2) - horizontalScrollBar()->value();
    // The first page whose area can reach the top of the viewport; later pages stop at the bottom
    // edge.
    const int first = qBound(1, int((top - kGap) / step) + 1, n);
    for (int page = first; page <= n; ++page) {
        const double y = kGap + (page - 1) * step - top;
        if (y > viewport()->height())
            break;
        const QRectF rect(left, y, size.width(), size.height());
        // A translucent shadow offset 3 pixels down and right.
        p.fillRect(rect.translated(3, 3), QColor(0, 0, 0, 90));
        p.drawImage(rect.topLeft(), pageImage(page));
    }
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    applyZoom();
}

void ReportPageView::scrollContentsBy(int, int)
{
    // paintEvent reads the scroll bar values itself, so a repaint is all a scroll needs.
    viewport()->update();
    emit previewChanged();
}

} // namespace report
