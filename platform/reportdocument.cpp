#include "platform/reportdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace report {

namespace {

double mmToPx(double mm) { return mm / 25.4 * kLayoutDpi; }

QFont defaultFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"), QStringLiteral("WenQuanYi Zen Hei"),
                   QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(10);
    return f;
}

} // namespace

ReportDocument::ReportDocument() = default;
ReportDocument::~ReportDocument() = default;

std::unique_ptr<QTextDocument> ReportDocument::pageDocument(const QString &htmlIn, int page) const
{
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(m_layoutDevice.get());
    doc->setDefaultFont(defaultFont());
    doc->setDocumentMargin(0);
    for (auto it = m_images.constBegin(); it != m_images.constEnd(); ++it)
        doc->addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    QString html = htmlIn;
    if (page > 0) {
        html.replace(QLatin1String("[Page]"), QString::number(page), Qt::CaseInsensitive);
        html.replace(QLatin1String("[TotalPages]"), QString::number(m_pages), Qt::CaseInsensitive);
    }
    // Size first: setting it after the content would lay the whole text out twice.
    if (page > 0)
        doc->setTextWidth(bodyRect().width());
    else
        doc->setPageSize(bodyRect().size());
    doc->setHtml(html);
    return doc;
}

QRectF ReportDocument::bodyRect() const
{
    const QRectF paper = m_layout.fullRect(QPageLayout::Millimeter);
    const QMarginsF m = m_layout.margins(QPageLayout::Millimeter);
    const double w = mmToPx(paper.width() - m.left() - m.right());
    const double top = mmToPx(m.top()) + m_headerHeight;
    const double h = mmToPx(paper.height() - m.top() - m.bottom()) - m_headerHeight - m_footerHeight;
    return QRectF(mmToPx(m.left()), top, w, qMax(20.0, h));
}

void ReportDocument::build(const RenderOutput &html, const QPageLayout &layout)
{
    m_layout = layout;
    m_images = html.images;
    m_headerHtml = html.header;
    m_footerHtml = html.footer;
    m_layoutDevice = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    m_layoutDevice->setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
    m_layoutDevice->setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
    m_headerHeight = m_footerHeight = 0;
    m_pages = 1;
    // Header and footer heights with a page number in place (their size does not depend
    // on which number it is, near enough).
    if (!m_headerHtml.isEmpty())
        m_headerHeight = pageDocument(m_headerHtml, 1)->size().height();
    if (!m_footerHtml.isEmpty())
        m_footerHeight = pageDocument(m_footerHtml, 1)->size().height();
    m_body = pageDocument(html.body, 0);
    m_pages = qMax(1, m_body->pageCount());
}

QString ReportDocument::text() const
{
    return m_body ? m_body->toPlainText() : QString();
}

QString ReportDocument::pageText(int page) const
{
    if (!m_body || page < 1 || page > m_pages)
        return {};
    QStringList lines;
    if (!m_headerHtml.isEmpty())
        lines << pageDocument(m_headerHtml, page)->toPlainText();
    const double h = bodyRect().height();
    const QAbstractTextDocumentLayout *layout = m_body->documentLayout();
    auto pageOf = [&](const QTextBlock &b) { return int(layout->blockBoundingRect(b).top() / h) + 1; };
    // (position on the page, text), body blocks and the column heads that the layout
    // repeats at the top of each page a table continues on.
    QList<QPair<double, QString>> parts;
    for (QTextBlock b = m_body->begin(); b.isValid(); b = b.next())
        if (pageOf(b) == page && !b.text().isEmpty())
            parts.append({layout->blockBoundingRect(b).top(), b.text()});
    for (QTextFrame *frame : m_body->rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        const int heads = table ? table->format().headerRowCount() : 0;
        if (heads <= 0 || pageOf(table->cellAt(0, 0).firstCursorPosition().block()) >= page
            || pageOf(table->cellAt(table->rows() - 1, 0).firstCursorPosition().block()) < page)
            continue;
        for (int row = heads - 1; row >= 0; --row)
            for (int col = table->columns() - 1; col >= 0; --col) {
                const QTextTableCell cell = table->cellAt(row, col);
                QTextCursor c = cell.firstCursorPosition();
                c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                if (!c.selectedText().isEmpty())
                    parts.prepend({(page - 1) * h - 1, c.selectedText()});
            }
    }
    std::stable_sort(parts.begin(), parts.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &part : parts)
        lines << part.second;
    if (!m_footerHtml.isEmpty())
        lines << pageDocument(m_footerHtml, page)->toPlainText();
    return lines.join(QLatin1Char('\n'));
}

void ReportDocument::paintPage(QPainter &p, int page) const
{
    if (!m_body)
        return;
    const QRectF body = bodyRect();
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    auto drawAt = [&](QTextDocument &doc, const QPointF &at, const QRectF &clip) {
        p.save();
        p.translate(at);
        ctx.clip = clip;
        p.setClipRect(clip);
        doc.documentLayout()->draw(&p, ctx);
        p.restore();
    };
    const QMarginsF m = m_layout.margins(QPageLayout::Millimeter);
    if (!m_headerHtml.isEmpty()) {
        auto doc = pageDocument(m_headerHtml, page);
        drawAt(*doc, QPointF(body.left(), mmToPx(m.top())), QRectF(QPointF(0, 0), doc->size()));
    }
    const double offset = (page - 1) * body.height();
    // A little below the page so that the last row's bottom border is not cut off; the
    // next row starts on the next page anyway.
    drawAt(*m_body, QPointF(body.left(), body.top() - offset), QRectF(-2, offset, body.width() + 4, body.height() + 2));
    if (!m_footerHtml.isEmpty()) {
        auto doc = pageDocument(m_footerHtml, page);
        drawAt(*doc, QPointF(body.left(), body.bottom()), QRectF(QPointF(0, 0), doc->size()));
    }
}

bool ReportDocument::paint(QPagedPaintDevice &device, int from, int to) const
{
    if (!m_body)
        return false;
    if (to <= 0 || to > m_pages)
        to = m_pages;
    from = qBound(1, from, to);
    QPainter p;
    if (!p.begin(&device))
        return false;
    // The device may print from its printable area; our margins are measured from the
    // paper's edge, so move back to it.
    const QRectF paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const double scale = device.logicalDpiX() / kLayoutDpi;
    for (int page = from; page <= to; ++page) {
        if (page > from)
            device.newPage();
        p.save();
        p.translate(-paint.left(), -paint.top());
        p.scale(scale, device.logicalDpiY() / kLayoutDpi);
        paintPage(p, page);
        p.restore();
    }
    return p.end();
}

bool ReportDocument::exportPdf(const QString &path, const QString &title) const
{
    QPdfWriter pdf(path);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("jxc"));
    pdf.setResolution(600);
    pdf.setPageLayout(QPageLayout(m_layout.pageSize(), m_layout.orientation(), QMarginsF()));
    return paint(pdf);
}

QImage ReportDocument::pageImage(int page, int dpi) const
{
    const QSizeF paper = m_layout.fullRect(QPageLayout::Inch).size();
    QImage img(qRound(paper.width() * dpi), qRound(paper.height() * dpi), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(dpi / kLayoutDpi, dpi / kLayoutDpi);
    paintPage(p, page);
    return img;
}

} // namespace report
