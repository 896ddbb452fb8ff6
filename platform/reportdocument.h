#pragma once
// A prepared report: the filled-in body laid out into pages, with the page header and
// footer drawn on each. Layout happens at 96 dots per inch whatever the screen, so a
// report breaks its pages the same in the preview, on paper and in a PDF.

#include "platform/reportrender.h"

#include <QPageLayout>
#include <QStringList>
#include <memory>

class QPainter;
class QPagedPaintDevice;
class QTextDocument;

namespace report {

class ReportDocument
{
public:
    ReportDocument();
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    void build(const RenderOutput &html, const QPageLayout &layout);
    bool isEmpty() const { return !m_body; }

    int pageCount() const { return m_pages; }
    QPageLayout pageLayout() const { return m_layout; }
    // The laid-out text of the body, block by block (table cells one per line).
    QString text() const;
    // What one page (1-based) shows: its header, its part of the body, its footer.
    QString pageText(int page) const;

    // Draws one page (1-based) with the painter's origin at the paper's top-left corner
    // and its scale at layout pixels (96 dpi).
    void paintPage(QPainter &painter, int page) const;
    // Prints pages from..to (1-based, 0 = last) on a printer or PDF writer already set
    // to this report's page layout. False when the device cannot be painted on.
    bool paint(QPagedPaintDevice &device, int from = 1, int to = 0) const;
    bool exportPdf(const QString &path, const QString &title = QString()) const;
    QImage pageImage(int page, int dpi) const;

private:
    // The body (page 0, laid out into pages) or a header or footer for one page.
    std::unique_ptr<QTextDocument> pageDocument(const QString &html, int page) const;
    QRectF bodyRect() const;   // in layout pixels on the paper

    std::unique_ptr<QTextDocument> m_body;
    QString m_headerHtml, m_footerHtml;
    QHash<QString, QImage> m_images;
    QPageLayout m_layout;
    double m_headerHeight = 0, m_footerHeight = 0;
    int m_pages = 0;
    std::unique_ptr<QImage> m_layoutDevice;
};

} // namespace report
