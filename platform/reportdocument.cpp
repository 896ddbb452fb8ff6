#include "platform/reportdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>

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

QTextTable *lastTable(QTextDocument &doc)
{
    const QList<QTextFrame *> frames = doc.rootFrame()->childFrames();
    return frames.isEmpty() ? nullptr : qobject_cast<QTextTable *>(frames.last());
}

// Where the text of a table row starts (its cells' first lines) in document coordinates.
double rowTop(QTextDocument &doc, QTextTable *t, int row)
{
    double y = 1e12;
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(row, c);
        if (cell.row() == row)
            y = qMin(y, doc.documentLayout()->blockBoundingRect(cell.firstCursorPosition().block()).top());
    }
    return y;
}

// The most lines any cell of a table row takes.
int rowLines(QTextTable *t, int row)
{
    int most = 1;
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(row, c);
        int lines = 0;
        for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
            lines += b.layout() ? b.layout()->lineCount() : 0;
            if (b == cell.lastCursorPosition().block())
                break;
        }
        most = qMax(most, lines);
    }
    return most;
}

// The texts of a row's cells, block by block, the empty ones left out.
QStringList rowBlockTexts(QTextTable *t, int row)
{
    QStringList texts;
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(row, c);
        if (cell.column() != c || cell.row() != row)
            continue;
        for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
            if (!b.text().isEmpty())
                texts << b.text();
            if (b == cell.lastCursorPosition().block())
                break;
        }
    }
    return texts;
}

// How many lines a cell's text wraps to: a sum of cached character widths settles the
// common case (clearly one line); anything close runs the real line breaker.
class LineCounter
{
public:
    LineCounter(const QFont &font, double width, QPaintDevice *device)
        : m_font(font), m_width(width), m_device(device), m_metrics(font, device), m_advance(0x10000, -1.f)
    {
    }
    int lines(const QString &text)
    {
        if (text.isEmpty())
            return 1;
        double sum = 0;
        bool simple = true;
        for (QChar ch : text) {
            if (ch.isSurrogate() || ch == QChar::LineSeparator) {
                simple = false;
                break;
            }
            float &a = m_advance[ch.unicode()];
            if (a < 0)
                a = float(m_metrics.horizontalAdvance(ch));
            sum += a;
        }
        if (simple && sum <= m_width - 2)
            return 1;
        QTextLayout layout(text, m_font, m_device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int n = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(m_width);
            ++n;
        }
        layout.endLayout();
        return qMax(1, n);
    }

private:
    QFont m_font;
    double m_width;
    QPaintDevice *m_device;
    QFontMetricsF m_metrics;
    QVector<float> m_advance;
};

} // namespace

ReportDocument::ReportDocument() = default;
ReportDocument::~ReportDocument() = default;

std::unique_ptr<QTextDocument> ReportDocument::newDocument() const
{
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(m_layoutDevice.get());
    doc->setDefaultFont(defaultFont());
    doc->setDocumentMargin(0);
    for (auto it = m_images.constBegin(); it != m_images.constEnd(); ++it)
        doc->addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    return doc;
}

std::unique_ptr<QTextDocument> ReportDocument::pageDocument(const QString &htmlIn, int page) const
{
    auto doc = newDocument();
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

std::unique_ptr<QTextDocument> ReportDocument::layoutDocument(const QString &html, double pageHeight) const
{
    auto doc = newDocument();
    if (pageHeight > 0)
        doc->setPageSize(QSizeF(bodyRect().width(), pageHeight));
    else
        doc->setTextWidth(bodyRect().width());
    doc->setHtml(html);
    doc->documentLayout()->documentSize();   // lays it out
    return doc;
}

bool ReportDocument::build(const RenderOutput &html, const QPageLayout &layout, const Progress &progress)
{
    m_body.reset();
    m_band.reset();
    m_rowPages.clear();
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
    if (html.band) {
        m_band = html.band;
        const RowLayout done = layoutRows(progress);
        if (done == RowLayout::Done)
            return true;
        m_band.reset();
        m_rowPages.clear();
        m_pages = 0;
        if (done == RowLayout::Stopped)
            return false;   // a table the row layout cannot measure: lay it out whole
        m_body = pageDocument(html.band->wholeBody(), 0);
    } else {
        m_body = pageDocument(html.body, 0);
    }
    m_pages = qMax(1, m_body->pageCount());
    return true;
}

// Places the band rows page by page. The rules are the text layout's own: a row whose
// first line does not fit moves to the next page, below the repeated column heads; a row
// whose first line fits but not all of it runs on, line by line, onto the next pages.
// The page's bottom (the last place a row's first line may start), where rows start on
// later pages, the line height and each shape's height come from laying out a few rows.
ReportDocument::RowLayout ReportDocument::layoutRows(const Progress &progress)
{
    const BandRows &band = *m_band;
    const int n = band.rowCount();
    if (n == 0)
        return RowLayout::Unsuited;
    const QString start = band.docHead + band.before + band.tableOpen + band.head;
    const double pageHeight = std::round(bodyRect().height() * 64) / 64;   // as the layout rounds it

    // The first row twice, then the rows after the band: cell widths and fonts, where the
    // band starts, the rows after it.
    QString afterHtml;
    for (const QString &row : band.after)
        afterHtml += row;
    auto d1 = layoutDocument(start + band.rowHtml(0) + band.rowHtml(0) + afterHtml + band.docTail);
    QTextTable *t = lastTable(*d1);
    if (!t)
        return RowLayout::Unsuited;
    const int heads = t->format().headerRowCount();
    const int first = heads;
    if (t->rows() != heads + 2 + band.after.size())
        return RowLayout::Unsuited;
    QList<LineCounter> counters;
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(first, c);
        if (cell.column() != c)
            continue;
        const QTextBlock b = cell.firstCursorPosition().block();
        if (b != cell.lastCursorPosition().block() || !b.layout() || b.layout()->lineCount() < 1)
            return RowLayout::Unsuited;   // more than one paragraph in a cell
        QFont font = b.charFormat().font();
        bool firstFragment = true;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QFont f = it.fragment().charFormat().font();
            if (!firstFragment && f != font)
                return RowLayout::Unsuited;   // mixed fonts in one cell
            font = f;
            firstFragment = false;
        }
        counters.append(LineCounter(font, b.layout()->lineAt(0).width(), m_layoutDevice.get()));
    }
    if (counters.size() != band.cells.size())
        return RowLayout::Unsuited;
    m_lineHeight = t->cellAt(first, 0).firstCursorPosition().block().layout()->lineAt(0).height();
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
    struct Shape {
        double height = 0;   // from one row's text start to the next row's
        int lines = 1;
    };
    QList<Shape> after;
    m_afterText.clear();
    for (int j = 0; j < band.after.size(); ++j) {
        const int row = first + 2 + j;
        const double next = row + 1 < t->rows() ? rowTop(*d1, t, row + 1) : rowTop(*d1, t, row);
        after.append({next - rowTop(*d1, t, row), rowLines(t, row)});
        m_afterText.append(rowBlockTexts(t, row));
    }

    // Each shape of band row measured once, on the first row that has it.
    QHash<QByteArray, Shape> shapes;
    auto shapeOf = [&](int r, QByteArray *key) -> Shape {
        const QStringList texts = band.cellTexts(r);
        key->resize(texts.size());
        for (int c = 0; c < texts.size(); ++c)
            (*key)[c] = char(qMin(counters[c].lines(texts[c]), 127));
        const auto found = shapes.constFind(*key);
        if (found != shapes.constEnd())
            return *found;
        auto d = layoutDocument(start + band.rowHtml(r) + band.rowHtml(r) + band.docTail);
        QTextTable *dt = lastTable(*d);
        Shape s;
        if (dt && dt->rows() == heads + 2) {
            s.height = rowTop(*d, dt, first + 1) - rowTop(*d, dt, first);
            s.lines = rowLines(dt, first);
        }
        shapes.insert(*key, s);
        return s;
    };

    // A row of one line: where the page's bottom is and where later pages start.
    QByteArray key;
    int plain = -1;
    Shape one;
    for (int r = 0; r < n && plain < 0; ++r) {
        one = shapeOf(r, &key);
        if (one.lines == 1 && one.height > 0)
            plain = r;
    }
    if (plain < 0)
        return RowLayout::Unsuited;
    m_rowGap = (one.height - m_lineHeight) / 2;
    // A page and a bit of such rows: which is the last on page 1, and where page 2 starts.
    const int rowsTried = int((pageHeight - m_firstTop) / one.height) + 3;
    QString rows;
    for (int i = 0; i < rowsTried; ++i)
        rows += band.rowHtml(plain);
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
    m_nextTop = rowTop(*d2, t2, last + 1) - pageHeight;
    // The smallest page (in the layout's 1/64 pixel steps) that still holds that last row
    // tells how far below it a row's first line may still start.
    auto fits = [&](qint64 h64) {
        d2->setPageSize(QSizeF(bodyRect().width(), h64 / 64.0));
        QTextTable *pt = lastTable(*d2);
        return pt && rowTop(*d2, pt, last) < h64 / 64.0;
    };
    qint64 lo = qint64(std::floor((lastTop + m_lineHeight) * 64)) - 128, hi = qint64(pageHeight * 64);
    if (fits(lo))
        return RowLayout::Unsuited;
    while (hi - lo > 1) {
        const qint64 mid = (lo + hi) / 2;
        (fits(mid) ? hi : lo) = mid;
    }
    const double lastStart = lastTop + pageHeight - hi / 64.0;   // the last line start that fits
    if (m_nextTop > lastStart || m_firstTop > lastStart)
        return RowLayout::Unsuited;

    // Now every row, by arithmetic.
    const double lh = m_lineHeight;
    m_rowPages = {RowPage{}};
    double y = m_firstTop;
    const int total = n + int(after.size());
    for (int r = 0; r < total; ++r) {
        if (progress && r % 2000 == 1999 && !progress(int(m_rowPages.size()), 0))
            return RowLayout::Stopped;
        Shape s = r < n ? shapeOf(r, &key) : after[r - n];
        if (r == total - 1 && r >= n)   // nothing follows the last row: only its lines count
            s.height = s.lines * lh + (one.height - lh);
        if (s.height <= 0)
            return RowLayout::Unsuited;
        if (y > lastStart) {
            m_rowPages.append(RowPage{r, 0, r - 1, -1});
            y = m_nextTop;
        }
        int placed = 0;
        for (;;) {
            const int fit = y > lastStart ? 0 : int(std::floor((lastStart - y) / lh + 1e-9)) + 1;
            if (fit >= s.lines - placed) {
                y += (s.lines - placed) * lh + (s.height - s.lines * lh);
                m_rowPages.last().last = r;
                m_rowPages.last().cut = -1;
                break;
            }
            placed += fit;
            m_rowPages.last().last = r;
            m_rowPages.last().cut = placed;
            m_rowPages.append(RowPage{r, placed, r, -1});
            y = m_nextTop;
        }
    }
    m_pages = int(m_rowPages.size());
    return RowLayout::Done;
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
    for (int r = rp.first + (rp.skip > 0 ? 1 : 0); r <= rp.last; ++r) {
        if (r >= n) {
            texts += m_afterText.value(r - n);
            continue;
        }
        for (const QString &cell : m_band->cellTexts(r))
            if (!cell.isEmpty())
                texts << cell;
    }
    return texts;
}

QString ReportDocument::text() const
{
    if (m_band) {
        QStringList texts;
        for (int page = 1; page <= m_pages; ++page)
            texts += page == 1 ? rowTexts(page) : rowTexts(page).mid(m_headText.size());
        return texts.join(QLatin1Char('\n'));
    }
    return m_body ? m_body->toPlainText() : QString();
}

QString ReportDocument::pageText(int page) const
{
    if (isEmpty() || page < 1 || page > m_pages)
        return {};
    QStringList lines;
    if (!m_headerHtml.isEmpty())
        lines << pageDocument(m_headerHtml, page)->toPlainText();
    if (m_band) {
        lines += rowTexts(page);
        if (!m_footerHtml.isEmpty())
            lines << pageDocument(m_footerHtml, page)->toPlainText();
        return lines.join(QLatin1Char('\n'));
    }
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
    if (isEmpty() || page < 1 || page > m_pages)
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
    if (m_band) {
        paintRows(p, page);
    } else {
        const double offset = (page - 1) * body.height();
        // A little below the page so that the last row's bottom border is not cut off; the
        // next row starts on the next page anyway.
        drawAt(*m_body, QPointF(body.left(), body.top() - offset), QRectF(-2, offset, body.width() + 4, body.height() + 2));
    }
    if (!m_footerHtml.isEmpty()) {
        auto doc = pageDocument(m_footerHtml, page);
        drawAt(*doc, QPointF(body.left(), body.bottom()), QRectF(QPointF(0, 0), doc->size()));
    }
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
    const double lastRow = rowTop(*doc, t, heads + rp.last - rp.first);
    const double shift = (page == 1 ? m_firstTop : m_nextTop) - firstRow;   // heads and rows
    const double runOn = rp.skip * m_lineHeight;   // lines of the first row shown before
    double bottom = body.height() + 2;
    if (rp.cut >= 0)   // the last row is drawn shifted like the rest: cut below its line `cut`
        bottom = lastRow + shift - runOn + rp.cut * m_lineHeight + 1;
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
        draw(shift - runOn, split, bottom);
    } else {
        draw(shift, -2, bottom);
    }
}

bool ReportDocument::paint(QPagedPaintDevice &device, int from, int to, const Progress &progress) const
{
    if (isEmpty())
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
        if (progress && !progress(page - from + 1, to - from + 1)) {
            p.end();
            return false;
        }
    }
    return p.end();
}

bool ReportDocument::exportPdf(const QString &path, const QString &title, const Progress &progress) const
{
    QSaveFile file(path);
    if (isEmpty() || !file.open(QIODevice::WriteOnly))
        return false;
    bool ok = false;
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("jxc"));
        pdf.setResolution(600);
        pdf.setPageLayout(QPageLayout(m_layout.pageSize(), m_layout.orientation(), QMarginsF()));
        ok = paint(pdf, 1, 0, progress);
    }
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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
