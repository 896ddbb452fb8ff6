#include "platform/report/reportdocument.h"

#include "platform/data/durablefile.h"
#include "platform/report/barcode.h"
#include "platform/report/pdftext.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QPaintEngine>

#include <algorithm>
#include <numeric>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <climits>
#include <cmath>
#include <tuple>
#include <vector>

namespace report {

namespace {

double mmToPx(double mm) { return mm / 25.4 * kLayoutDpi; }

// Lines break where a reader expects them: at spaces, between Chinese characters and
// after a hyphen or a slash before a letter. A word longer than its whole line (a long
// model name) breaks anywhere rather than running out of its cell. A figure, a date, a
// document number or a code is never split inside itself (on paper "100000." over "00"
// reads as two figures): a column too narrow for one is given a smaller font instead
// (fitColumns), down to kMinPoints.
constexpr QTextOption::WrapMode kWrap = QTextOption::WrapAtWordBoundaryOrAnywhere;

// No text prints smaller than this: below it a figure is a grey speck on paper.
constexpr double kMinPoints = 6.0;

// Characters a line may break after or before on their own: Chinese, Japanese and Korean
// script and their full-width punctuation. ("￥" and other full-width signs that belong to
// a figure are not among them.)
bool breaksAlone(char16_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF)
           || (c >= 0xFF01 && c <= 0xFF60);
}

bool breaksLine(char16_t c) { return c == u' ' || c == u'\t' || c == QChar::LineSeparator; }

// The longest a code or a figure runs (a document number, a barcode, an amount in the
// billions with its separators); a longer word is a name's.
constexpr qsizetype kLongestCode = 24;

// A part of a name's word this short is kept whole like a code, rather than broken.
constexpr qsizetype kShortWord = 6;

// Whether a word (between spaces and Chinese characters) is one a line must not split: a
// figure, a date, a document number or a code. A name's word ("Apple-iPhone15ProMax",
// "Titanium") holds a run of lower-case letters; a code's letters are capitals, units or
// single letters ("XS2401", "PH2x100mm", "500ml"). Other words wrap after their hyphens
// and slashes, and anywhere when still too long: they never make a column print smaller.
bool keptWhole(QStringView word)
{
    if (word.size() > kLongestCode)
        return false;
    int lower = 0;
    for (QChar ch : word) {
        lower = ch.isLower() ? lower + 1 : 0;
        if (lower >= 3)
            return false;
    }
    return true;
}

// A font's size in layout pixels.
double pixelsOf(const QFont &f) { return f.pointSizeF() > 0 ? f.pointSizeF() * kLayoutDpi / 72 : f.pixelSize(); }

// The smallest whole pixel size at or above kMinPoints.
int smallestPixels() { return int(std::ceil(kMinPoints * kLayoutDpi / 72 - 1e-9)); }

// The scale that takes a font down to kMinPoints (1: it is that small already).
double smallestScale(const QFont &f)
{
    const double px = pixelsOf(f);
    return px > smallestPixels() ? smallestPixels() / px : 1.0;
}

QFont defaultFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"), QStringLiteral("WenQuanYi Zen Hei"),
                   QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(10);
    // No contextual shaping for Latin and Han text: shaping gives the digits of a mixed run
    // ("XS2401", "PH2x100mm") alternate glyphs that no character maps to, and a PDF reader
    // would then read those digits as nothing. The characters drawn stay the same.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// The document's last top-level table, or the one `trailing` frames before the end.
QTextTable *lastTable(QTextDocument &doc, int trailing = 0)
{
    const QList<QTextFrame *> frames = doc.rootFrame()->childFrames();
    return frames.size() <= trailing ? nullptr : qobject_cast<QTextTable *>(frames.at(frames.size() - 1 - trailing));
}

// Where the text of a table row starts (its cells' first lines) in document coordinates.
double rowTop(const QTextDocument &doc, const QTextTable *t, int row)
{
    double y = 1e12;
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(row, c);
        if (cell.row() == row)
            y = qMin(y, doc.documentLayout()->blockBoundingRect(cell.firstCursorPosition().block()).top());
    }
    return y;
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
        option.setWrapMode(kWrap);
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

// Qt's PDF writer (which also feeds the printer) takes two buffers of 10 MB for each page
// it finishes. With the C library's usual settings that memory goes back to the system
// after every page and is faulted in again on the next, which took a third of a long
// export. While a job runs it is kept; afterwards the usual settings return.
class KeepPageBuffers
{
public:
    KeepPageBuffers()
    {
#ifdef __GLIBC__
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    }
    ~KeepPageBuffers()
    {
#ifdef __GLIBC__
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
        mallopt(M_TRIM_THRESHOLD, 128 << 10);
        malloc_trim(0);
#endif
    }
    KeepPageBuffers(const KeepPageBuffers &) = delete;
    KeepPageBuffers &operator=(const KeepPageBuffers &) = delete;
};

// A paint device that keeps the solid fills drawn on it (a table's borders and cell
// backgrounds) and ignores text. Anything else it cannot keep marks the drawing unsuited.
class FillRecorder : public QPaintEngine
{
public:
    QList<ReportFill> fills;
    bool unsuited = false;

    FillRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
        if (state.state() & DirtyPen)
            m_pen = state.pen();
    }
    void drawRects(const QRectF *rects, int count) override
    {
        if (m_pen.style() != Qt::NoPen || m_transform.type() > QTransform::TxScale
            || (m_brush.style() != Qt::SolidPattern && m_brush.style() != Qt::NoBrush)) {
            unsuited = true;
            return;
        }
        if (m_brush.style() == Qt::NoBrush)
            return;
        for (int i = 0; i < count; ++i)
            fills.append({m_brush.color().rgba(), m_transform.mapRect(rects[i])});
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }
    void drawTextItem(const QPointF &, const QTextItem &) override {}
    void drawPath(const QPainterPath &) override { unsuited = true; }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { unsuited = true; }
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override { unsuited = true; }
    void drawLines(const QLineF *, int) override { unsuited = true; }
    void drawLines(const QLine *, int) override { unsuited = true; }
    void drawEllipse(const QRectF &) override { unsuited = true; }
    void drawPoints(const QPointF *, int) override { unsuited = true; }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { unsuited = true; }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { unsuited = true; }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { unsuited = true; }

private:
    QTransform m_transform;
    QBrush m_brush;
    QPen m_pen;
};

class FillDevice : public QPaintDevice
{
public:
    mutable FillRecorder engine;
    QPaintEngine *paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 1 << 20;
        case PdmWidthMM:
        case PdmHeightMM:
            return int((1 << 20) / kLayoutDpi * 25.4);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return int(kLayoutDpi);
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

// The fills a document draws.
QList<ReportFill> documentFills(const QTextDocument &doc, bool *suited)
{
    FillDevice device;
    {
        QPainter p(&device);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&p, ctx);
    }
    *suited = !device.engine.unsuited;
    return device.engine.fills;
}

// The part of each fill between top and bottom (in its own coordinates), moved by dy.
void cutFills(const QList<ReportFill> &fills, double top, double bottom, double dy, QList<ReportFill> *out)
{
    for (const auto &f : fills) {
        const double t = qMax(f.rect.top(), top), b = qMin(f.rect.bottom(), bottom);
        if (b > t)
            out->append({f.color, QRectF(f.rect.left(), t + dy, f.rect.width(), b - t)});
    }
}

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
// paragraph is more than text of one format (two formats, a line over, under or through
// it, a text background other than its cell's, raised or lowered, a picture in it), or
// when its text through a layout of its own breaks or measures otherwise than in the
// document. own, when given, gets that layout.
template<typename Cell>
bool measureParagraph(const QTextDocument &doc, const QTextBlock &b, const QBrush &cellBackground, QPaintDevice *device,
                      Cell *out, std::unique_ptr<QTextLayout> *own = nullptr)
{
    const QTextLayout *l = b.layout();
    if (!l || l->lineCount() < 1 || b.text().contains(QChar::ObjectReplacementCharacter))
        return false;
    QTextCharFormat format = b.charFormat();
    int fragments = 0;
    for (auto it = b.begin(); !it.atEnd(); ++it, ++fragments)
        format = it.fragment().charFormat();
    // A text background is drawn over the text's extent, which differs from row to row;
    // one the colour of the cell's own background (as a cell's colour gives its text)
    // does not show. A text raised or lowered is drawn smaller and off its line; the other
    // vertical alignments (a label's cell aligned to its top passes its own on to its
    // text) place only pictures, and there is none.
    const QBrush background = format.background();
    if (fragments > 1 || format.fontUnderline() || format.fontOverline() || format.fontStrikeOut()
        || (background.style() != Qt::NoBrush && background != cellBackground)
        || format.verticalAlignment() == QTextCharFormat::AlignSuperScript
        || format.verticalAlignment() == QTextCharFormat::AlignSubScript
        || (format.foreground().style() != Qt::NoBrush && format.foreground().style() != Qt::SolidPattern))
        return false;
    out->origin = doc.documentLayout()->blockBoundingRect(b).topLeft();
    out->width = l->lineAt(0).width();
    out->lines.clear();
    out->heights.clear();
    for (int i = 0; i < l->lineCount(); ++i) {
        out->lines.append(l->lineAt(i).position());
        out->heights.append(l->lineAt(i).height());
    }
    out->font = format.font();
    out->option = l->textOption();
    out->color = format.foreground().style() == Qt::SolidPattern ? format.foreground().color() : QColor(Qt::black);
    // The same text through a layout of its own breaks and measures as in the document.
    auto mine = std::make_unique<QTextLayout>(b.text(), out->font, device);
    if (!layoutCell(*mine, *out))
        return false;
    for (int i = 0; i < l->lineCount(); ++i)
        if (mine->lineAt(i).naturalTextWidth() != l->lineAt(i).naturalTextWidth()
            || mine->lineAt(i).textStart() != l->lineAt(i).textStart())
            return false;
    if (own)
        *own = std::move(mine);
    return true;
}

// Draws fills (in the painter's coordinates) cut to clip. Joined: fills one above the
// other with the same colour and sides become one. Otherwise each is drawn as it is, in
// its turn, as the document draws them: where two smoothed edges meet in one pixel, the
// pixel comes out as the document's only so.
void paintFills(QPainter &p, QList<ReportFill> fills, const QRectF &clip, bool join = true)
{
    if (join)
        std::sort(fills.begin(), fills.end(), [](const ReportFill &a, const ReportFill &b) {
            return std::make_tuple(a.color, a.rect.left(), a.rect.right(), a.rect.top())
                   < std::make_tuple(b.color, b.rect.left(), b.rect.right(), b.rect.top());
        });
    QList<QRectF> rects;
    p.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < fills.size();) {
        const QRgb color = fills[i].color;
        rects.clear();
        for (; i < fills.size() && fills[i].color == color; ++i) {
            const QRectF &r = fills[i].rect;
            if (join && !rects.isEmpty() && rects.last().left() == r.left() && rects.last().right() == r.right()
                && r.top() <= rects.last().bottom())
                rects.last().setBottom(qMax(rects.last().bottom(), r.bottom()));
            else
                rects.append(r);
        }
        for (QRectF &r : rects)
            r = r.intersected(clip);
        rects.removeIf([](const QRectF &r) { return r.isEmpty(); });
        // One by one: a viewer draws a fill of one thin rectangle as a crisp line, as it
        // drew the document's borders. In the device's own coordinates, so that a PDF
        // holds each as a rectangle alone rather than with a transformation of its own.
        p.setBrush(QColor::fromRgba(color));
        const QTransform toDevice = p.combinedTransform();
        if (toDevice.type() <= QTransform::TxScale) {
            p.save();
            p.resetTransform();
            for (const QRectF &r : std::as_const(rects))
                p.drawRect(toDevice.mapRect(r));
            p.restore();
        } else {
            for (const QRectF &r : std::as_const(rects))
                p.drawRect(r);
        }
    }
    p.setBrush(Qt::NoBrush);
}

} // namespace

ReportDocument::ReportDocument() = default;
ReportDocument::~ReportDocument() = default;

namespace {
// A page holds every picture it shows as a resource, put there when the template was
// filled in through the picture rule. Qt would read any other name it meets as a file
// (a device, a pipe, a file outside the program's folders); this page reads nothing.
class ClosedDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

// Barcodes are drawn from their names, in lines rather than as pictures, when their page
// is drawn: nothing of them is kept, and a long label run holds the barcodes of no page.
// Every other picture goes to the document's usual handler. A barcode's size is always
// given in the page's HTML, so the layout never asks for it here.
class BarcodeObjects : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    BarcodeObjects(QTextObjectInterface *images, QObject *parent) : QObject(parent), m_images(images) {}

    QSizeF intrinsicSize(QTextDocument *doc, int pos, const QTextFormat &format) override
    {
        const QTextImageFormat image = format.toImageFormat();
        if (barcode::isResourceName(image.name()))
            return QSizeF(image.width(), image.height());
        return m_images ? m_images->intrinsicSize(doc, pos, format) : QSizeF();
    }
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int pos,
                    const QTextFormat &format) override
    {
        if (barcode::drawResource(*painter, rect, format.toImageFormat().name()))
            return;
        if (m_images && !barcode::isResourceName(format.toImageFormat().name()))
            m_images->drawObject(painter, rect, doc, pos, format);
    }

private:
    QTextObjectInterface *m_images;
};

} // namespace

std::unique_ptr<QTextDocument> ReportDocument::newDocument() const
{
    auto doc = std::make_unique<ClosedDocument>();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    layout->registerHandler(QTextFormat::ImageObject,
                            new BarcodeObjects(layout->handlerForObject(QTextFormat::ImageObject), doc.get()));
    layout->setPaintDevice(m_layoutDevice.get());
    doc->setDefaultFont(defaultFont());
    QTextOption option = doc->defaultTextOption();
    // A label's column widens for a code longer than it (see layoutLabels) rather than
    // breaking it; in a list a word wider than its column breaks.
    option.setWrapMode(m_band && !isLabels() ? kWrap : QTextOption::WordWrap);
    doc->setDefaultTextOption(option);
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

const QTextDocument &ReportDocument::marginDocument(bool footer, int page) const
{
    const QString &html = footer ? m_footerHtml : m_headerHtml;
    MarginDocument &kept = m_margins[footer ? 1 : 0];
    const bool numbered = html.contains(QLatin1String("[Page]"), Qt::CaseInsensitive)
                          || html.contains(QLatin1String("[TotalPages]"), Qt::CaseInsensitive);
    if (!kept.doc || (numbered && kept.page != page)) {
        kept.doc = pageDocument(html, page);
        kept.page = page;
    }
    return *kept.doc;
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
    if (m_band)
        shrinkColumns(*doc);
    doc->documentLayout()->documentSize();   // lays it out
    return doc;
}

void ReportDocument::fitColumns()
{
    m_columnScale.clear();
    m_columnWidths.clear();
    const BandRows &band = *m_band;
    const int columns = int(band.cells.size());
    // The template's columns, each band cell holding a figure that fits any column; laid
    // out wrapping anywhere, so that nothing widens a column beyond the template's width.
    QStringList sample(band.gaps.size());
    for (const QList<BandRows::CellPart> &cell : band.cells)
        for (const BandRows::CellPart &part : cell)
            if (part.slot >= 0)
                sample[part.slot] = QStringLiteral("0");
    auto d = newDocument();
    QTextOption anywhere = d->defaultTextOption();
    anywhere.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    d->setDefaultTextOption(anywhere);
    d->setTextWidth(bodyRect().width());
    d->setHtml(band.docHead + band.before + band.tableOpen + band.head + band.htmlOf(sample) + band.after.join(QString())
               + band.docTail);
    d->documentLayout()->documentSize();
    QTextTable *t = lastTable(*d);
    if (!t || t->columns() != columns)
        return;
    const int row = t->format().headerRowCount();
    if (t->rows() != row + 1 + band.after.size())
        return;

    // The widest run of a text that no line may break, by the sum of its characters'
    // advances (cached per font), then measured whole.
    struct Column {
        QFont font;
        double width = 0;     // the text's room in the template
        double need = 0;      // the widest word of the column
    };
    QList<Column> cols(columns);
    QHash<QString, std::shared_ptr<std::vector<float>>> advances;
    auto measure = [&](Column &col, const QString &text, const QFont &font) {
        const QString key = font.key();
        auto &cache = advances[key];
        if (!cache)
            cache = std::make_shared<std::vector<float>>(0x10000, -1.f);
        const QFontMetricsF metrics(font, m_layoutDevice.get());
        double run = 0;
        qsizetype start = 0;
        auto endRun = [&](qsizetype end) {
            const QStringView word = QStringView(text).mid(start, end - start);
            if (run > col.need && keptWhole(word)) {
                col.need = qMax(run, metrics.horizontalAdvance(word.toString()));
            } else if (run > col.need) {
                // A name's word breaks after its hyphens and slashes; a short part of it
                // ("admin", "Apple-") still reads best whole.
                for (qsizetype from = 0, i = 0; i < word.size(); ++i)
                    if (word[i] == u'-' || word[i] == u'/' || i + 1 == word.size()) {
                        if (i + 1 - from <= kShortWord)
                            col.need = qMax(col.need, metrics.horizontalAdvance(word.mid(from, i + 1 - from).toString()));
                        from = i + 1;
                    }
            }
            run = 0;
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (breaksLine(c) || breaksAlone(c)) {
                endRun(i);
                start = i + 1;
                continue;
            }
            float &a = (*cache)[c];
            if (a < 0)
                a = float(metrics.horizontalAdvance(QChar(c)));
            run += a;
        }
        endRun(text.size());
    };
    for (int c = 0; c < columns; ++c) {
        const QTextTableCell cell = t->cellAt(row, c);
        const QTextBlock b = cell.firstCursorPosition().block();
        if (cell.column() != c || !b.layout() || b.layout()->lineCount() < 1)
            return;
        cols[c].width = b.layout()->lineAt(0).width();
        // As the layout takes it: what the cell leaves unsaid comes from the document.
        cols[c].font = (b.begin().atEnd() ? b.charFormat() : b.begin().fragment().charFormat()).font().resolve(d->defaultFont());
    }
    for (int r = 0; r < band.rowCount(); ++r) {
        const QStringList texts = band.cellTexts(r);
        for (int c = 0; c < columns; ++c)
            measure(cols[c], texts[c], cols[c].font);
    }
    // The sums below the band: in their own (often bold) font.
    for (int r = row + 1; r < t->rows(); ++r)
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() != r || cell.column() != c || cell.columnSpan() != 1)
                continue;
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
                for (auto it = b.begin(); !it.atEnd(); ++it)
                    measure(cols[c], it.fragment().text(), it.fragment().charFormat().font().resolve(d->defaultFont()));
                if (b == cell.lastCursorPosition().block())
                    break;
            }
        }
    // A column whose figures or codes do not fit even at the smallest size takes the room
    // they lack from the columns beside it: names and notes wrap onto more lines (each
    // keeping at least two characters' width), other codes print smaller (down to the
    // smallest size).
    QList<QTextLength> widths = t->format().columnWidthConstraints();
    {
        const double perCent = bodyRect().width() / 100;
        QList<double> lack(columns, 0.0), spare(columns, 0.0);
        double lacking = 0, spared = 0;
        for (int c = 0; c < columns && c < widths.size(); ++c) {
            if (widths[c].type() != QTextLength::PercentageLength)
                continue;
            const Column &col = cols[c];
            const double room = col.width - 2;
            const double least = col.need * smallestScale(col.font);
            if (least > room)
                lacking += lack[c] = least - room + 2;
            else
                spared += spare[c] = qMax(0.0, room - qMax(least, 2 * pixelsOf(col.font)) - 2);
        }
        if (lacking > 0 && spared > 0) {
            const double moved = qMin(lacking, spared);
            for (int c = 0; c < columns && c < widths.size(); ++c) {
                const double px = lack[c] > 0 ? lack[c] * moved / lacking : -spare[c] * moved / spared;
                if (px == 0)
                    continue;
                widths[c] = QTextLength(QTextLength::PercentageLength, widths[c].rawValue() + px / perCent);
            }
            m_columnWidths = widths;
            QTextTableFormat format = t->format();
            format.setColumnWidthConstraints(widths);
            t->setFormat(format);
            d->documentLayout()->documentSize();
            for (int c = 0; c < columns; ++c)
                cols[c].width = t->cellAt(row, c).firstCursorPosition().block().layout()->lineAt(0).width();
        }
    }
    bool shrinks = false;
    // A column the template gives no width grows with its text in the layout: it never
    // needs to print smaller.
    for (int c = 0; c < columns; ++c) {
        const Column &col = cols[c];
        const bool fixed = c < widths.size() && widths[c].type() != QTextLength::VariableLength;
        // A little room to spare: a measure of a word's parts may differ from the layout's
        // by a fraction of a pixel.
        const double room = col.width - 2;
        const double scale = fixed && col.need > room && room > 0 ? qMax(smallestScale(col.font), room / col.need) : 1.0;
        shrinks = shrinks || scale < 1;
        m_columnScale.append(scale);
    }
    if (!shrinks)
        m_columnScale.clear();
}

namespace {
// A font's size times the scale, down to whole pixels: text is drawn at whole pixel sizes,
// so a size between two would take the larger one's room. Never below kMinPoints (a text
// already smaller keeps its size).
QTextCharFormat smaller(const QFont &f, double scale)
{
    QTextCharFormat m;
    const double px = pixelsOf(f);
    const int to = qMax(qMin(smallestPixels(), int(std::floor(px + 1e-9))), int(std::floor(px * scale + 1e-9)));
    if (f.pointSizeF() > 0)
        m.setFontPointSize(to * 72.0 / kLayoutDpi);
    else
        m.setProperty(QTextFormat::FontPixelSize, to);
    return m;
}
} // namespace

void ReportDocument::shrinkColumns(QTextDocument &doc, int trailing) const
{
    if (m_columnScale.isEmpty() && m_columnWidths.isEmpty())
        return;
    QTextTable *t = lastTable(doc, trailing);
    if (!t)
        return;
    if (!m_columnWidths.isEmpty() && t->columns() == m_columnWidths.size()) {
        QTextTableFormat format = t->format();
        format.setColumnWidthConstraints(m_columnWidths);
        t->setFormat(format);
    }
    if (t->columns() != m_columnScale.size())
        return;
    struct Change {
        int from, to;
        QTextCharFormat format;
    };
    QList<Change> changes;
    for (int r = t->format().headerRowCount(); r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            const double scale = m_columnScale[c];
            const QTextTableCell cell = t->cellAt(r, c);
            if (scale >= 1 || cell.row() != r || cell.column() != c || cell.columnSpan() != 1)
                continue;
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
                // An empty cell's paragraph too: a text put in it (the direct painting's
                // sample) takes the paragraph's font.
                changes.append({-1 - b.position(), 0, smaller(b.charFormat().font(), scale)});
                for (auto it = b.begin(); !it.atEnd(); ++it) {
                    const QFont f = it.fragment().charFormat().font();
                    changes.append({it.fragment().position(), it.fragment().position() + it.fragment().length(),
                                    smaller(f, scale)});
                }
                if (b == cell.lastCursorPosition().block())
                    break;
            }
        }
    QTextCursor cursor(&doc);
    // One edit: the layout runs once after all of them, not after each.
    cursor.beginEditBlock();
    for (const Change &ch : changes) {
        if (ch.from < 0) {
            cursor.setPosition(-1 - ch.from);
            cursor.mergeBlockCharFormat(ch.format);
        } else {
            cursor.setPosition(ch.from);
            cursor.setPosition(ch.to, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(ch.format);
        }
    }
    cursor.endEditBlock();
}

bool ReportDocument::build(const RenderOutput &html, const QPageLayout &layout, const Progress &progress)
{
    m_body.reset();
    m_band.reset();
    m_rowPages.clear();
    m_rowPaint.clear();
    m_afterPaint.clear();
    m_rowShape.clear();
    m_labelRows.clear();
    m_labelParagraphs.clear();
    m_labelPaint.clear();
    m_widenedPages.clear();
    m_columnScale.clear();
    m_columnWidths.clear();
    m_headDoc[0].reset();
    m_headDoc[1].reset();
    m_trailerDoc.reset();
    m_trailerFrames = 0;
    m_margins[0] = MarginDocument();
    m_margins[1] = MarginDocument();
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
        if (!m_band->trailer.isEmpty())
            m_trailerFrames = int(pageDocument(m_band->docHead + m_band->trailer + QStringLiteral("</body></html>"), 1)
                                      ->rootFrame()->childFrames().size());
        if (!isLabels())
            fitColumns();
        const RowLayout done = !m_byRows                                   ? RowLayout::Unsuited
                               : !isLabels()                               ? layoutRows(progress)
                               : m_band->trailer.isEmpty()                 ? layoutLabels(progress)
                                                                           : RowLayout::Unsuited;
        if (done == RowLayout::Done)
            return true;
        m_band.reset();
        m_trailerDoc.reset();
        m_rowPages.clear();
        m_pages = 0;
        if (done == RowLayout::Stopped)
            return false;   // a table the row layout cannot measure: lay it out whole
        m_body = pageDocument(html.band->wholeBody(), 0);
        shrinkColumns(*m_body, m_trailerFrames);   // the columns as fitted over the list, all the same
    } else {
        m_body = pageDocument(html.body, 0);
    }
    m_pages = qMax(1, m_body->pageCount());
    return true;
}

// Places the band rows page by page. A row that does not fit below the rows before it
// moves whole to the next page, below the repeated column heads; only a row taller than a
// page runs on: each cell's lines, line by line, onto the next pages, a line whose foot
// passes the page's end going to the next. A column printed smaller has shorter
// lines, so each cell's lines are counted in its own column's line height. The page's
// end, where rows start on later pages, each column's line height and each shape's height
// come from laying out a few rows.
ReportDocument::RowLayout ReportDocument::layoutRows(const Progress &progress)
{
    const BandRows &band = *m_band;
    const int n = band.rowCount();
    if (n == 0)
        return RowLayout::Unsuited;
    const QString start = band.docHead + band.before + band.tableOpen + band.head;
    const double pageHeight = std::round(bodyRect().height() * 64) / 64;   // as the layout rounds it
    m_pageStep = pageHeight;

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
    QList<double> lineHeights;   // by band cell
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
    // two such rows.
    auto measure = [&](const QString &rowHtml) {
        auto d = layoutDocument(start + rowHtml + rowHtml + band.docTail);
        QTextTable *dt = lastTable(*d);
        return dt && dt->rows() == heads + 2 ? rowTop(*d, dt, first + 1) - rowTop(*d, dt, first) : 0.0;
    };
    // Each shape of band row (how many lines each cell takes) measured once, on the first
    // row that has it.
    QHash<QByteArray, int> shapes;
    QList<int> samples;   // by shape: the first row that has it
    m_shapeLines.clear();
    auto shapeOf = [&](int r, QByteArray *key) -> int {
        const QStringList texts = band.cellTexts(r);
        key->resize(texts.size());
        for (int c = 0; c < texts.size(); ++c)
            (*key)[c] = char(qMin(counters[c].lines(texts[c]), 127));
        const auto found = shapes.constFind(*key);
        if (found != shapes.constEnd())
            return *found;
        RowLines lines;
        lines.firstLine = shortest;
        for (int c = 0; c < key->size(); ++c) {
            lines.cells.append(QList<double>(key->at(c), lineHeights[c]));
            lines.content = qMax(lines.content, key->at(c) * lineHeights[c]);
        }
        lines.height = measure(band.rowHtml(r));
        const int index = int(samples.size());
        samples.append(r);
        m_shapeLines.append(lines);
        shapes.insert(*key, index);
        return index;
    };

    // A row of one line: where the page's end is and where later pages start. One of the
    // list's first rows, else the band with "0" in each text: a list whose narrow columns
    // wrap a text on every row has no such row of its own.
    QByteArray key;
    QString plain;
    double one = 0;
    for (int r = 0; r < qMin(n, 100) && plain.isEmpty(); ++r) {
        const RowLines &s = m_shapeLines[shapeOf(r, &key)];
        if (s.content == tallest && s.height > 0) {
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
        one = measure(plain);
        if (one <= 0)
            return RowLayout::Unsuited;
    }
    m_rowGap = (one - tallest) / 2;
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
    for (int sample : std::as_const(samples))
        m_rowPaint.append(measureBandRowPaint(sample));
    m_afterPaint.clear();
    for (const QString &row : band.after)
        m_afterPaint.append(measureRowPaint(row, {}));
    // A page that only the direct drawing draws as laid out, and that it cannot draw (a
    // row with more than plain text in its cells): the list is laid out whole.
    for (int page = 1; page <= m_pages; ++page)
        if (needsDirectDrawing(page) && !drawsRowsDirectly(page))
            return RowLayout::Unsuited;
    // What follows the table goes after its last row; a last row that runs over a page's
    // end is left to the whole layout.
    if (!band.trailer.isEmpty() && (m_rowPages.last().back > 0 || placeTrailer(total - 1, lastRowTop, widths) != RowLayout::Done))
        return RowLayout::Unsuited;
    return RowLayout::Done;
}

// What follows the table is laid out once, in pages of the body's height, behind the
// table's last row: that row alone in the table (its columns as wide as the whole table
// gives them), moved down by a paragraph of a fixed height until its text starts where
// the row layout placed it on its page. From the row down, the document then lies as the
// whole body lies from that row on: the table's bottom edge, then the totals and
// signatures, on that page while they fit and breaking onto the next pages as the whole
// layout breaks them (a table's row or a paragraph's line that does not fit going on).
ReportDocument::RowLayout ReportDocument::placeTrailer(int lastRow, double lastTop, const QList<QTextLength> &widths)
{
    const BandRows &band = *m_band;
    // Columns that take their width from the row's content would be narrower or wider
    // here than in the whole table.
    if (std::any_of(widths.begin(), widths.end(), [](const QTextLength &w) { return w.type() == QTextLength::VariableLength; }))
        return RowLayout::Unsuited;
    const QString html = band.docHead + QStringLiteral("<p>&#160;</p>") + band.tableOpen + rowsHtml(lastRow, lastRow)
                         + band.tailWithTrailer();
    auto layOut = [&](double filler) -> std::unique_ptr<QTextDocument> {
        auto doc = newDocument();
        doc->setPageSize(bodyRect().size());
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
    m_trailerTop = lastTop + linesOf(lastRow).content;
    m_trailerFrom = t->lastPosition() + 1;
    m_pages += qMax(1, doc->pageCount()) - 1;
    m_trailerDoc = std::move(doc);
    return RowLayout::Done;
}

QString ReportDocument::labelPageHtml(bool firstPage, int first, int last) const
{
    return labelPageHtmlOf(firstPage, rowsHtml(first, last));
}

QString ReportDocument::labelPageHtmlOf(bool firstPage, const QString &rowsHtml) const
{
    const BandRows &band = *m_band;
    return band.docHead + (firstPage ? band.before : QString()) + band.tableOpen + band.head + rowsHtml
           + band.docTail;
}

std::unique_ptr<QTextDocument> ReportDocument::labelPage(int page) const
{
    const RowPage &rp = m_rowPages[page - 1];
    return layoutDocument(labelPageHtml(page == 1, rp.first, rp.last));
}

bool ReportDocument::drawsLabelRows(int page) const
{
    // Column heads would stand above every row's document: such a page goes whole.
    return m_direct && isLabels() && page >= 1 && page <= m_rowPages.size() && !m_widenedPages.contains(page)
           && m_rowShape.size() == m_band->rowCount() && m_band->head.trimmed().isEmpty();
}

// Each row of labels goes where the layout's arithmetic put it: the page is never laid out
// again as a whole. Its columns are the template's (no label on the page is wider than its
// column), so a row lays out alone as among the page's rows, and every row of a shape alike:
// the first row of a shape drawn is laid out in a document of its own, which also gives the
// shape's paint record; the shape's later rows are drawn from that record.
bool ReportDocument::labelParts(int page, const LabelPart &part, const LabelRecorded &recorded) const
{
    if (!drawsLabelRows(page))
        return false;
    const BandRows &band = *m_band;
    const RowPage &rp = m_rowPages[page - 1];
    const bool firstPage = page == 1;
    if (firstPage && !band.before.trimmed().isEmpty())
        part(*layoutDocument(labelPageHtmlOf(true, QString())), 0);
    // One document, its rows replaced row by row: a row's document is small, and setting
    // a new one up for each cost more than laying the row out.
    std::unique_ptr<QTextDocument> doc;
    double y = firstPage ? m_firstTop : m_nextTop;
    for (int r = rp.first; r <= rp.last; ++r) {
        const int measure = m_rowShape[r];
        const int paintClass = m_labelRows[measure].paintClass;
        const bool shaped = recorded && paintClass >= 0;
        const std::shared_ptr<const LabelPaint> paint = shaped ? m_labelPaint.value(paintClass) : nullptr;
        const bool drawn = paint && paint->ok && recorded(paint, labelTexts(r), y - paint->top);
        if (!drawn) {
            if (!doc) {
                doc = newDocument();
                doc->setTextWidth(bodyRect().width());
            }
            doc->setHtml(labelPageHtmlOf(false, rowsHtml(r, r)));
            doc->documentLayout()->documentSize();   // lays it out
            QTextTable *t = lastTable(*doc);
            // A row that does not lay out as one row of the table: the page goes whole
            // through its document (the rows handed out before are drawn there again, in
            // their same places), never short of a row.
            if (!t || t->rows() != t->format().headerRowCount() + 1)
                return false;
            // The class's first row drawn, or one with a text where the record knows none.
            if (shaped && (!paint || (paint->ok && !paint->blank.isEmpty()))) {
                if (m_labelPaint.size() >= 512)
                    m_labelPaint.clear();   // a page's worth of memory, not the job's
                m_labelPaint.insert(paintClass, measureLabelPaint(*doc, *t, r, paint.get()));
            }
            part(*doc, y - rowTop(*doc, t, t->format().headerRowCount()));
        }
        y += m_labelRows[measure].advance;
    }
    return true;
}

// Each paragraph's text laid out at the record's width, checked to break into the record's
// lines: a row whose texts break otherwise is not added (its document draws it).
bool ReportDocument::addRecordedRow(LabelDrawing *drawing, const std::shared_ptr<const LabelPaint> &paint,
                                    const QStringList &texts, double dy) const
{
    for (int i : paint->blank)
        if (!texts[i].isEmpty())
            return false;
    const size_t laidOut = drawing->layouts.size();
    LabelDrawing::Row row{paint, dy, {}};
    for (const RowPaint::Cell &c : paint->paragraphs) {
        const QString &text = texts[c.index];
        if (text.isEmpty())
            continue;
        const QTextLayout *layout = paint->fixed[c.index].get();
        if (!layout) {
            auto own = std::make_unique<QTextLayout>(text, c.font, m_layoutDevice.get());
            if (!layoutCell(*own, c)) {
                drawing->layouts.resize(laidOut);
                return false;
            }
            layout = own.get();
            drawing->layouts.push_back(std::move(own));
        }
        row.texts.push_back({layout, c.origin, c.color});
    }
    drawing->rows.push_back(std::move(row));
    return true;
}

int ReportDocument::labelRowsFromRecords(int page) const
{
    LabelDrawing drawing;
    labelParts(page, [](const QTextDocument &, double) {},
               [&](const std::shared_ptr<const LabelPaint> &paint, const QStringList &texts, double dy) {
                   return addRecordedRow(&drawing, paint, texts, dy);
               });
    return int(drawing.rows.size());
}

QStringList ReportDocument::labelTexts(int row) const
{
    const BandRows &band = *m_band;
    QStringList texts;
    for (int k = 0; k < band.columns && k < m_labelParagraphs.size(); ++k) {
        const int label = row * band.columns + k;
        if (label >= band.labels)
            break;
        texts += m_labelParagraphs[k].cellTextsOf(band.values(label));
    }
    return texts;
}

// Every block of the row's document is a paragraph of one of its labels (or empty), each
// as measureParagraph takes it, and its borders and backgrounds are plain fills. A
// paragraph of the template's own text keeps the layout that checked it.
std::shared_ptr<const ReportDocument::LabelPaint> ReportDocument::measureLabelPaint(const QTextDocument &doc,
                                                                                     const QTextTable &t, int row,
                                                                                     const LabelPaint *known) const
{
    auto paint = std::make_shared<LabelPaint>();
    const BandRows &band = *m_band;
    const int tableRow = t.format().headerRowCount();
    const QStringList texts = labelTexts(row);
    QHash<int, int> indexOf;   // block number -> paragraph
    QList<bool> fixed;         // by paragraph: it holds no text of the row's
    for (int k = 0; k < band.columns; ++k) {
        const QTextTableCell cell = t.cellAt(tableRow, k);
        if (cell.row() != tableRow || cell.column() != k)
            return paint;
        if (row * band.columns + k >= band.labels)
            continue;   // an empty cell after the last label: its blocks hold nothing
        const QList<QList<BandRows::CellPart>> &paragraphs = m_labelParagraphs.value(k).cells;
        int p = 0;
        const QTextBlock last = cell.lastCursorPosition().block();
        for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next(), ++p) {
            if (p >= paragraphs.size())
                return paint;
            indexOf.insert(b.blockNumber(), int(fixed.size()));
            fixed.append(std::all_of(paragraphs[p].begin(), paragraphs[p].end(),
                                     [](const BandRows::CellPart &part) { return part.slot < 0; }));
            if (b == last)
                break;
        }
        if (p + 1 != paragraphs.size())
            return paint;
    }
    if (fixed.size() != texts.size())
        return paint;
    bool suited = false;
    paint->fills = documentFills(doc, &suited);
    if (!suited)
        return paint;
    paint->top = rowTop(doc, &t, tableRow);
    paint->fixed.resize(texts.size());
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.textList())
            return paint;   // its number or bullet is drawn apart from its text
        const auto found = indexOf.constFind(b.blockNumber());
        if (found == indexOf.constEnd()) {
            if (!b.text().isEmpty())
                return paint;
            continue;
        }
        const int index = *found;
        if (b.text() != texts[index])
            return paint;
        if (b.text().isEmpty()) {
            paint->blank.append(index);
            continue;
        }
        const QTextTable *own = QTextCursor(b).currentTable();
        const QBrush background = own ? own->cellAt(b.position()).format().background() : QBrush();
        RowPaint::Cell paragraph;
        paragraph.index = index;
        std::unique_ptr<QTextLayout> layout;
        if (!measureParagraph(doc, b, background, m_layoutDevice.get(), &paragraph, &layout))
            return paint;
        if (fixed[index])
            paint->fixed[index] = std::shared_ptr<const QTextLayout>(std::move(layout));
        paint->paragraphs.append(paragraph);
    }
    paint->ok = true;
    if (!known || !known->ok || known->fixed.size() != paint->fixed.size())
        return paint;
    // The class's record with what this row tells of the paragraphs blank there, in the
    // document's order (that of their indexes).
    auto merged = std::make_shared<LabelPaint>();
    merged->ok = true;
    merged->top = known->top;
    merged->fills = known->fills;
    merged->fixed = known->fixed;
    merged->paragraphs = known->paragraphs;
    for (const RowPaint::Cell &c : std::as_const(paint->paragraphs))
        if (known->blank.contains(c.index)) {
            merged->paragraphs.append(c);
            merged->fixed[c.index] = paint->fixed[c.index];
        }
    std::sort(merged->paragraphs.begin(), merged->paragraphs.end(),
              [](const RowPaint::Cell &a, const RowPaint::Cell &b) { return a.index < b.index; });
    for (int i : known->blank)
        if (paint->blank.contains(i))
            merged->blank.append(i);
    return merged;
}

namespace {

void appendInt(QByteArray *key, qint32 v) { key->append(reinterpret_cast<const char *>(&v), sizeof v); }

void appendDouble(QByteArray *key, double v) { key->append(reinterpret_cast<const char *>(&v), sizeof v); }

// Where a row of labels (row `row` of the band, the first band row of t) puts each of its
// paragraphs, nested tables' too, from the row's text top: the paragraph's place and size,
// its line width and each line's place and height; and the values of the labels'
// attributes (a colour, a style). Rows alike in all that draw alike but for their texts:
// the borders and backgrounds follow from the paragraphs' places and sizes.
QByteArray labelRowGeometry(const QTextDocument &doc, const QTextTable &t, const BandRows &band, int row)
{
    QByteArray key;
    const int tableRow = t.format().headerRowCount();
    const double top = rowTop(doc, &t, tableRow);
    for (int k = 0; k < t.columns(); ++k) {
        const QTextTableCell cell = t.cellAt(tableRow, k);
        const QTextBlock last = cell.lastCursorPosition().block();
        for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
            const QRectF rect = doc.documentLayout()->blockBoundingRect(b);
            for (double v : {rect.left(), rect.top() - top, rect.width(), rect.height()})
                appendDouble(&key, v);
            const QTextLayout *l = b.layout();
            appendInt(&key, l ? l->lineCount() : -1);
            for (int i = 0; l && i < l->lineCount(); ++i)
                for (double v : {l->lineAt(i).width(), l->lineAt(i).y(), l->lineAt(i).height()})
                    appendDouble(&key, v);
            if (b == last)
                break;
        }
        appendInt(&key, -2);
    }
    for (int k = 0; k < band.columns && row * band.columns + k < band.labels; ++k) {
        const QStringList values = band.values(row * band.columns + k);
        for (int i = 0; i < band.gaps.size() && i < values.size(); ++i)
            if (band.gaps[i].attribute) {
                const QByteArray v = values[i].toUtf8();
                appendInt(&key, qint32(v.size()));
                key += v;
            }
    }
    return key;
}

// The shape of a row of labels: for each label, each paragraph holding a text of the row
// laid out as the document lays it out (the paragraph's font, width and text option, the
// text shaped, so kerning and a fallback font's taller lines count): how many lines it
// takes and how tall each is; each barcode's size; each attribute's value. Rows of one
// shape lay out alike, so one of them laid out tells where every such row's labels end.
// A row with a word wider than its paragraph (it could widen a column) or a barcode shown
// as text has no shape, and neither has any row when a label's paragraphs are not each of
// one font or a table inside a label could share out its widths by what its cells hold.
class LabelShapes
{
public:
    LabelShapes(const BandRows &band, QPaintDevice *device) : m_band(band), m_device(device) {}

    // A label holding, for each text, a mark that tells which one it is and a long run of
    // words after it: a paragraph's first line then has all the width the paragraph has.
    QStringList markers() const
    {
        const QStringList first = m_band.values(0);
        const QString fill = QString(QStringLiteral(" ") + QChar(kFill)).repeated(kFillWords);
        QStringList marks;
        for (int i = 0; i < m_band.gaps.size(); ++i) {
            const QString &value = first.value(i);
            // A barcode as a picture, as it stands in a row: it makes a paragraph of its own.
            const bool picture = m_band.gaps[i].html && value.startsWith(QLatin1String("<img "));
            marks.append(m_band.gaps[i].attribute || picture ? value : QChar(kMark + i) + fill);
        }
        return marks;
    }
    // From a laid-out table whose first band row holds the marked labels.
    void setUp(const QTextDocument &doc, const QTextTable &t)
    {
        if (m_band.gaps.size() > 0x1000)
            return;
        const int row = t.format().headerRowCount();
        QList<QList<Paragraph>> labels;
        QSet<const QTextTable *> inner;
        for (int k = 0; k < m_band.columns; ++k) {
            QList<Paragraph> paragraphs;
            for (const QTextBlock &b : blocksOf(t, row, k)) {
                if (!b.layout() || b.layout()->lineCount() < 1)
                    return;
                // A table inside the label: its columns must not depend on what they hold.
                const QTextTable *own = QTextCursor(b).currentTable();
                if (own && own != &t && !inner.contains(own)) {
                    inner.insert(own);
                    const QList<QTextLength> widths = own->format().columnWidthConstraints();
                    if (own->format().width().type() == QTextLength::VariableLength || widths.size() != own->columns()
                        || std::count_if(widths.begin(), widths.end(), [](const QTextLength &w) {
                               return w.type() == QTextLength::VariableLength;
                           }) > 1)
                        return;
                }
                QFont font = b.charFormat().font();
                bool firstFragment = true;
                for (auto it = b.begin(); !it.atEnd(); ++it) {
                    const QFont f = it.fragment().charFormat().font();
                    if (!firstFragment && f != font)
                        return;
                    font = f;
                    firstFragment = false;
                }
                Paragraph p;
                p.font = font.resolve(doc.defaultFont());
                p.width = b.layout()->lineAt(0).width();
                p.option = b.layout()->textOption();
                QString literal;
                bool object = false;
                const QString text = b.text();
                for (qsizetype i = 0; i < text.size(); ++i) {
                    const QChar ch = text[i];
                    const int slot = ch.unicode() - kMark;
                    if (slot >= 0 && slot < m_band.gaps.size()) {
                        if (!literal.isEmpty())
                            p.parts.append(BandRows::CellPart{-1, literal});
                        literal.clear();
                        p.parts.append(BandRows::CellPart{slot, QString()});
                        while (i + 2 < text.size() && text[i + 1] == QLatin1Char(' ') && text[i + 2] == QChar(kFill))
                            i += 2;
                    } else {
                        object = object || ch == QChar::ObjectReplacementCharacter;
                        literal += ch;
                    }
                }
                if (!literal.isEmpty())
                    p.parts.append(BandRows::CellPart{-1, literal});
                int texts = 0, barcodes = 0;
                bool fillLeft = false;   // a mark's run of words broken up: not read right
                for (const BandRows::CellPart &part : std::as_const(p.parts)) {
                    fillLeft = fillLeft || part.literal.contains(QChar(kFill));
                    texts += part.slot >= 0;
                    barcodes += part.slot >= 0 && m_band.gaps[part.slot].html;
                }
                if ((object && texts > 0) || (barcodes > 0 && p.parts.size() > 1) || fillLeft)
                    return;   // a picture beside a text: its lines are not counted
                // A barcode alone in its paragraph is told by its size.
                p.counted = texts > 0 && barcodes == 0;
                paragraphs.append(std::move(p));
            }
            labels.append(std::move(paragraphs));
        }
        m_labels = std::move(labels);
        m_texts.resize(m_labels.size());
        for (int k = 0; k < m_labels.size(); ++k)
            for (const Paragraph &p : std::as_const(m_labels[k]))
                m_texts[k].cells.append(p.parts);
        m_on = true;
    }

    // By column: its label's paragraphs as cells (empty when the labels have no shapes).
    const QList<BandRows> &paragraphs() const { return m_texts; }

    // A row's shape. Its paragraphs' widths follow from what the row holds: a table in a
    // label gives a column the room its widest unbreakable run needs, taking it from a
    // column sized by percentage. So the shape is found in two steps: the widest
    // unbreakable run of each paragraph (with the barcodes' sizes, the attributes and the
    // labels left empty) tells the widths, learnt from the first row laid out with them;
    // then each paragraph's lines at those widths.
    struct Shape {
        QByteArray runs;                // the first step
        bool known = false;             // the widths for those runs are known ...
        QByteArray key;                 // ... and the whole shape
        QList<double> widths;           // each counted paragraph's width
        QList<QByteArray> lines;        // ... and lines there
    };
    // Row r's shape; false when it has none.
    bool shapeOf(int r, Shape *shape)
    {
        *shape = Shape();
        if (!m_on)
            return false;
        QList<QStringList> texts;
        for (int k = 0; k < m_band.columns; ++k) {
            const int label = r * m_band.columns + k;
            if (label >= m_band.labels) {
                appendInt(&shape->runs, -1);
                texts.append(QStringList());
                continue;
            }
            QStringList values = m_band.values(label);
            for (int i = 0; i < m_band.gaps.size() && i < values.size(); ++i) {
                if (m_band.gaps[i].attribute) {
                    const QByteArray v = values[i].toUtf8();
                    appendInt(&shape->runs, qint32(v.size()));
                    shape->runs += v;
                } else if (m_band.gaps[i].html) {
                    // A barcode's picture: its size; its name (what it shows) draws alike.
                    QString &v = values[i];
                    if (!v.isEmpty() && !v.startsWith(QLatin1String("<img ")))
                        return false;
                    const qsizetype size = v.indexOf(QLatin1String("\" width="));
                    const QByteArray s = (size < 0 ? QString() : v.mid(size)).toUtf8();
                    appendInt(&shape->runs, qint32(s.size()));
                    shape->runs += s;
                    v.clear();
                }
            }
            texts.append(m_texts[k].cellTextsOf(values));
            for (int p = 0; p < m_labels[k].size(); ++p) {
                Paragraph &para = m_labels[k][p];
                if (para.counted)
                    appendInt(&shape->runs, para.runOf(texts[k].value(p), m_device));
            }
        }
        const auto widths = m_widths.constFind(shape->runs);
        if (widths == m_widths.constEnd())
            return true;
        shape->known = true;
        shape->widths = *widths;
        shape->key = shape->runs;
        int next = 0;
        for (int k = 0; k < m_band.columns && r * m_band.columns + k < m_band.labels; ++k)
            for (int p = 0; p < m_labels[k].size(); ++p) {
                Paragraph &para = m_labels[k][p];
                if (!para.counted)
                    continue;
                if (next >= shape->widths.size())
                    return false;
                const Measured &m = para.measure(texts[k].value(p), shape->widths[next++], m_device);
                // A word wider than its paragraph could widen a column: measured as laid out.
                if (m.wider)
                    return false;
                appendInt(&shape->key, qint32(m.lines.size()));
                shape->key += m.lines;
                shape->lines.append(m.lines);
            }
        return next == shape->widths.size();
    }
    // The widths of the counted paragraphs of row r laid out (the first band row of t),
    // kept for the rows whose paragraphs' widest runs are those of `shape`.
    void learnWidths(const QTextTable &t, int r, const Shape &shape)
    {
        QList<double> widths;
        const int row = t.format().headerRowCount();
        for (int k = 0; k < m_band.columns && r * m_band.columns + k < m_band.labels; ++k) {
            const QList<QTextBlock> blocks = blocksOf(t, row, k);
            if (blocks.size() != m_labels[k].size())
                return;
            for (int p = 0; p < blocks.size(); ++p) {
                const QTextLayout *l = blocks[p].layout();
                if (!m_labels[k][p].counted)
                    continue;
                if (!l || l->lineCount() < 1)
                    return;
                widths.append(l->lineAt(0).width());
            }
        }
        if (m_widths.size() >= 512)
            m_widths.clear();   // a page's worth of memory, not the job's
        m_widths.insert(shape.runs, widths);
    }
    // Whether row r laid out (the first band row of t) has its labels' paragraphs at the
    // widths and with the lines its shape counted.
    bool laidOutAsShaped(const QTextTable &t, int r, const Shape &shape) const
    {
        const int row = t.format().headerRowCount();
        int next = 0;
        for (int k = 0; k < m_band.columns && r * m_band.columns + k < m_band.labels; ++k) {
            const QList<QTextBlock> blocks = blocksOf(t, row, k);
            if (blocks.size() != m_labels[k].size())
                return false;
            for (int p = 0; p < blocks.size(); ++p) {
                if (!m_labels[k][p].counted)
                    continue;
                const QTextLayout *l = blocks[p].layout();
                if (!l || l->lineCount() < 1 || next >= shape.lines.size()
                    || l->lineAt(0).width() != shape.widths[next] || linesKey(*l) != shape.lines[next])
                    return false;
                ++next;
            }
        }
        return next == shape.lines.size();
    }

private:
    static constexpr int kMark = 0xe000;   // the private use area
    static constexpr int kFill = 0xf8ff;
    static constexpr int kFillWords = 200;
    // Each line's height in the layout's own units (1/64 pixel).
    static QByteArray linesKey(const QTextLayout &l)
    {
        QByteArray key;
        for (int i = 0; i < l.lineCount(); ++i)
            appendInt(&key, qint32(std::lround(l.lineAt(i).height() * 64)));
        return key;
    }
    struct Measured {
        qint32 run = 0;        // the widest unbreakable run, in 1/64 pixel
        double width = -1;     // the width the lines were laid out at ...
        QByteArray lines;      // ... their heights
        bool wider = false;    // ... and whether one is wider
    };
    struct Paragraph {
        QList<BandRows::CellPart> parts;
        QFont font;
        double width = 0;       // as the marked label laid it out
        QTextOption option;
        bool counted = false;   // it holds a text of the row's
        // Texts laid out already: a shop's units, makers and prices repeat from row to row.
        QHash<QString, Measured> known;
        // The widest run does not depend on the width: any measure of the text tells it.
        qint32 runOf(const QString &text, QPaintDevice *device)
        {
            const auto found = known.constFind(text);
            return found != known.constEnd() ? found->run : measure(text, width, device).run;
        }
        const Measured &measure(const QString &text, double width, QPaintDevice *device)
        {
            auto found = known.find(text);
            if (found != known.end() && found->width == width)
                return *found;
            if (found == known.end()) {
                if (known.size() >= 512)
                    known.clear();   // a page's worth of memory, not the job's
                found = known.insert(text, Measured());
            }
            QTextLayout layout(text, font, device);
            layout.setTextOption(option);
            layout.beginLayout();
            bool wider = false;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                wider = wider || line.naturalTextWidth() > width;
            }
            layout.endLayout();
            found->run = qint32(std::lround(layout.minimumWidth() * 64));
            found->width = width;
            found->lines = linesKey(layout);
            found->wider = wider;
            return *found;
        }
    };
    static QList<QTextBlock> blocksOf(const QTextTable &t, int row, int column)
    {
        const QTextTableCell cell = t.cellAt(row, column);
        QList<QTextBlock> blocks;
        const QTextBlock last = cell.lastCursorPosition().block();
        for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
            blocks.append(b);
            if (b == last)
                break;
        }
        return blocks;
    }
    const BandRows &m_band;
    QPaintDevice *m_device;
    bool m_on = false;
    QList<QList<Paragraph>> m_labels;   // by column: each paragraph of its label
    QList<BandRows> m_texts;            // by column: its label's paragraphs as cells
    QHash<QByteArray, QList<double>> m_widths;   // by widest runs: the counted paragraphs' widths
};

} // namespace

// Pages of labels: as many rows of labels as fit whole. A row taller than a page stands
// alone on its page.
//
// The rows a page tries are those a document of the page's rows and one more would hold
// (twice as many while they all fit). Where none of them holds a label wider than its
// column, the columns are the template's and each row lays out alike wherever it stands:
// its height and where its labels end are measured once, each row in a table of its own
// with an empty row under it (many rows to a document), and the page is placed by
// arithmetic. A label too wide for its column widens that column for every row of the
// document it is in, so such a page is found on documents of its own rows.
ReportDocument::RowLayout ReportDocument::layoutLabels(const Progress &progress)
{
    const int n = m_band->rowCount();
    if (n == 0)
        return RowLayout::Unsuited;
    const BandRows &band = *m_band;
    const double pageHeight = bodyRect().height();
    // Where each row's labels start and end, and how far below the last row the document
    // ends.
    struct Measure {
        QList<double> tops, bottoms;
        double tail = 0;
        QList<double> columns;   // where the first row's cells start
        QList<double> widths;    // and how wide they are
    };
    auto measureTable = [&](QTextDocument &doc, QTextTable *t, Measure *m) {
        if (!t || t->rows() < 1)
            return false;
        const QAbstractTextDocumentLayout *layout = doc.documentLayout();
        for (int r = t->format().headerRowCount(); r < t->rows(); ++r) {
            double top = 1e12, bottom = 0;
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                const QRectF first = layout->blockBoundingRect(cell.firstCursorPosition().block());
                top = qMin(top, first.top());
                bottom = qMax(bottom, layout->blockBoundingRect(cell.lastCursorPosition().block()).bottom());
                if (m->bottoms.isEmpty()) {
                    m->columns.append(first.left());
                    m->widths.append(first.width());
                }
            }
            m->tops.append(top);
            m->bottoms.append(bottom);
        }
        m->tail = doc.size().height() - m->bottoms.last();
        return true;
    };
    auto measure = [&](QTextDocument &doc, Measure *m) { return measureTable(doc, lastTable(doc), m); };

    // The columns as the template sets them: a row with no label in it cannot widen one.
    QString plainRow = QStringLiteral("<tr>");
    for (int k = 0; k < band.columns; ++k)
        plainRow += band.labelOpen + QStringLiteral("</td>");
    plainRow += QStringLiteral("</tr>");
    Measure plain;
    if (!measure(*layoutDocument(band.docHead + band.tableOpen + band.head + plainRow + band.docTail), &plain))
        return RowLayout::Unsuited;
    // Where a page's first row starts, and how far below where the row after its last row
    // would start the document ends: on page 1 below what stands above the table.
    struct Start {
        double top = 0, end = 0;
    } starts[2];
    for (const bool firstPage : {false, true}) {
        Measure m;
        if (!measure(*layoutDocument(labelPageHtmlOf(firstPage, plainRow + plainRow)), &m) || m.tops.size() != 2)
            return RowLayout::Unsuited;
        starts[firstPage] = {m.tops[0], m.tail + m.bottoms[1] - (2 * m.tops[1] - m.tops[0])};
    }

    // Each row measured: how far below its top its labels end, where the next row starts,
    // whether a label in it is wider than its column. A row of a shape measured already
    // takes that shape's measure; the others are laid out, many to a document, and each
    // new shape's first row stands for the rows of its shape from then on.
    m_labelRows.clear();
    m_rowShape.clear();
    LabelShapes shapes(band, m_layoutDevice.get());
    {
        QString marked = QStringLiteral("<tr>");
        const QString label = band.labelOpen + band.htmlOf(shapes.markers()) + QStringLiteral("</td>");
        for (int k = 0; k < band.columns; ++k)
            marked += label;
        auto doc = layoutDocument(band.docHead + band.tableOpen + band.head + marked + QStringLiteral("</tr>")
                                  + band.docTail);
        Measure m;
        if (measure(*doc, &m) && m.columns == plain.columns && m.widths == plain.widths)
            shapes.setUp(*doc, *lastTable(*doc));
        m_labelParagraphs = shapes.paragraphs();
    }
    QHash<QByteArray, int> byShape;
    QHash<QByteArray, int> paintClasses;   // by a row's geometry (labelRowGeometry)
    QSet<QByteArray> unsure;   // shapes whose first row laid out otherwise than counted
    auto measureUpTo = [&](int last) {
        constexpr int kRowsADocument = 32;
        while (m_rowShape.size() <= last) {
            const int from = int(m_rowShape.size());
            QList<int> pending;                 // rows to lay out
            QList<LabelShapes::Shape> keys;     // ... their shapes
            QList<bool> keyed;                  // ... whether they have one
            QHash<QByteArray, int> waiting;     // a new shape: its first row among them
            QList<int> shapeOf;                 // from `from` on: a measure, or -1 - a row laid out
            LabelShapes::Shape shape;
            for (int r = from; r < n; ++r) {
                bool has = shapes.shapeOf(r, &shape);
                has = has && !unsure.contains(shape.known ? shape.key : shape.runs);
                const bool whole = has && shape.known;
                const auto found = whole ? byShape.constFind(shape.key) : byShape.constEnd();
                if (found != byShape.constEnd()) {
                    shapeOf.append(*found);
                } else if (whole && waiting.contains(shape.key)) {
                    shapeOf.append(-1 - waiting.value(shape.key));
                } else {
                    if (whole)
                        waiting.insert(shape.key, int(pending.size()));
                    shapeOf.append(-1 - int(pending.size()));
                    pending.append(r);
                    keys.append(shape);
                    keyed.append(has);
                }
                if (r >= last && (pending.isEmpty() || pending.size() >= kRowsADocument || r - last >= 8 * kRowsADocument))
                    break;
            }
            QList<int> laidOut;   // by pending row: its measure
            if (!pending.isEmpty()) {
                QString html = band.docHead;
                for (int i = 0; i < pending.size(); ++i)
                    html += band.tableOpen + band.head + rowsHtml(pending[i], pending[i]) + plainRow
                            + (i + 1 < pending.size() ? QStringLiteral("</table>") : QString());
                auto doc = layoutDocument(html + band.docTail);
                const QList<QTextFrame *> frames = doc->rootFrame()->childFrames();
                if (frames.size() < pending.size())
                    return false;
                for (int i = 0; i < pending.size(); ++i) {
                    auto *t = qobject_cast<QTextTable *>(frames[i]);
                    Measure m;
                    if (!measureTable(*doc, t, &m) || m.tops.size() != 2)
                        return false;
                    LabelRow row{m.bottoms[0] - m.tops[0], m.tops[1] - m.tops[0],
                                 m.columns != plain.columns || m.widths != plain.widths};
                    if (!row.widens && !m_labelParagraphs.isEmpty()) {
                        // Its paint class, from how it laid out (the rows that share its
                        // measure share its shape, and so lay out alike).
                        const QByteArray geometry = labelRowGeometry(*doc, *t, band, pending[i]);
                        row.paintClass = *paintClasses.insert(geometry, paintClasses.value(geometry, int(paintClasses.size())));
                    }
                    m_labelRows.append(row);
                    laidOut.append(int(m_labelRows.size()) - 1);
                    if (!keyed[i] || row.widens)
                        continue;
                    // The first row of its widest runs tells the widths they get.
                    if (!keys[i].known) {
                        shapes.learnWidths(*t, pending[i], keys[i]);
                        if (!shapes.shapeOf(pending[i], &keys[i]) || !keys[i].known)
                            continue;
                        if (byShape.contains(keys[i].key))
                            continue;
                    }
                    // A row laid out unlike its shape counted it stands for no other row.
                    if (shapes.laidOutAsShaped(*t, pending[i], keys[i]))
                        byShape.insert(keys[i].key, laidOut.last());
                    else
                        unsure.insert(keys[i].key);
                }
            }
            for (int s : std::as_const(shapeOf)) {
                if (s < 0) {
                    // A row waiting for a shape that turned out unsure is laid out itself,
                    // on the next round.
                    const int i = -1 - s;
                    if (pending[i] != m_rowShape.size() && unsure.contains(keys[i].key))
                        break;
                    s = laidOut[i];
                }
                m_rowShape.append(s);
            }
        }
        return true;
    };
    // The rows of the page from `first` that fit, on a document of k rows, by arithmetic:
    // -1 when a row of them widens a column.
    auto fitByMeasures = [&](int first, int k, bool firstPage) {
        if (!measureUpTo(first + k - 1))
            return -2;
        QList<double> bottoms;
        double y = starts[firstPage].top;
        for (int r = first; r < first + k; ++r) {
            const LabelRow &row = m_labelRows[m_rowShape[r]];
            if (row.widens)
                return -1;
            bottoms.append(y + row.bottom);
            y += row.advance;
        }
        const double tail = y + starts[firstPage].end - bottoms.last();
        int fit = 0;
        while (fit < k && bottoms[fit] + tail <= pageHeight)
            ++fit;
        return fit;
    };

    m_firstTop = starts[true].top;
    m_nextTop = starts[false].top;
    m_rowPages.clear();
    m_widenedPages.clear();
    int first = 0, tried = 8;
    while (first < n) {
        const bool firstPage = m_rowPages.isEmpty();
        const int k = qMin(tried, n - first);
        int fit = fitByMeasures(first, k, firstPage);
        if (fit == -2)
            return RowLayout::Unsuited;
        bool widened = fit < 0;
        if (widened) {
            Measure m;
            if (!measure(*layoutDocument(labelPageHtml(firstPage, first, first + k - 1)), &m) || m.bottoms.size() != k)
                return RowLayout::Unsuited;
            fit = 0;
            while (fit < k && m.bottoms[fit] + m.tail <= pageHeight)
                ++fit;
            widened = m.columns != plain.columns;
        }
        if (fit == k && first + k < n) {
            tried = k * 2;
            continue;
        }
        if (fit == 0) {
            fit = 1;
        } else if (fit < k && widened) {
            // A label the rows left off widened a column: the page's own rows decide.
            for (; fit > 1; --fit) {
                Measure own;
                if (!measure(*layoutDocument(labelPageHtml(firstPage, first, first + fit - 1)), &own))
                    return RowLayout::Unsuited;
                if (own.bottoms.last() + own.tail <= pageHeight)
                    break;
            }
        }
        m_rowPages.append(RowPage{first, first + fit - 1, 0, 0});
        for (int r = first; r < first + fit; ++r)
            if (m_labelRows[m_rowShape[r]].widens)
                m_widenedPages.insert(int(m_rowPages.size()));
        first += fit;
        tried = fit + 1;
        if (progress && !progress(int(m_rowPages.size()), 0))
            return RowLayout::Stopped;
    }
    m_pages = int(m_rowPages.size());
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
    if (!m_band || page < 1 || page > m_rowPages.size())
        return false;
    RowSpan first, last;
    return runOnSpans(page, &first, &last) && (!first.uniform || !last.uniform);
}

// A row measured on a document of two such rows: the fills between the first row's top
// and the second's make the row; from the second row's top down they make the page's last
// row, with the table's bottom edge. Each cell keeps where its text starts, its line width
// and lines, font, options and colour.
ReportDocument::RowPaint ReportDocument::measureRowPaint(const QString &rowHtml, const QStringList &texts) const
{
    RowPaint rp;
    const BandRows &band = *m_band;
    auto d = layoutDocument(band.docHead + band.before + band.tableOpen + band.head + rowHtml + rowHtml + band.docTail);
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
    const bool ownTexts = texts.isEmpty();
    int index = 0;
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(row, c);
        if (cell.column() != c)
            continue;
        const QTextBlock b = cell.firstCursorPosition().block();
        const QTextLayout *l = b.layout();
        if (b != cell.lastCursorPosition().block() || !l || l->lineCount() < 1 || (!ownTexts && b.text() != texts.value(index)))
            return rp;
        if (ownTexts) {
            rp.texts.append(b.text());
            if (b.text().isEmpty()) {   // nothing to draw
                ++index;
                continue;
            }
        }
        RowPaint::Cell cc;
        cc.index = index++;
        if (!measureParagraph(*d, b, cell.format().background(), m_layoutDevice.get(), &cc))
            return rp;
        cc.origin -= QPointF(0, t1);
        rp.cells.append(cc);
    }
    rp.ok = ownTexts || index == texts.size();
    return rp;
}

// The sample row with a figure in each of its empty cells that can hold text: an empty
// cell's layout tells nothing of how a text in it is placed. A figure takes one line as
// the empty cell does, so the row keeps its shape.
ReportDocument::RowPaint ReportDocument::measureBandRowPaint(int sampleRow) const
{
    const BandRows &band = *m_band;
    QStringList sample = band.values(sampleRow);
    const QStringList given = band.cellTextsOf(sample);
    for (int c = 0; c < band.cells.size(); ++c)
        if (given[c].isEmpty())
            for (const BandRows::CellPart &part : band.cells[c])
                if (part.slot >= 0)
                    sample[part.slot] = QStringLiteral("0");
    return measureRowPaint(band.htmlOf(sample), band.cellTextsOf(sample));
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
    if (!m_band || page < 1 || page > m_rowPages.size() || !(m_direct || needsDirectDrawing(page)))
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
    }
    QTextDocument &head = *m_headDoc[kind];
    QTextTable *t = lastTable(head);
    if (!t || t->rows() != t->format().headerRowCount() + 1)
        return false;
    const double shift = startY - rowTop(head, t, t->format().headerRowCount());
    const double split = startY - m_rowGap;   // where the heads end and the rows begin

    // Every cell's text laid out first: a row that does not come out as measured sends
    // the page to its document.
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<std::pair<QPointF, QColor>> places;
    // The lines of rows running over a page edge: (layout, line, where, colour).
    struct Line {
        const QTextLayout *layout;
        int line;
        QPointF at;
        QColor color;
    };
    std::vector<std::unique_ptr<QTextLayout>> runOnLayouts;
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
        const QStringList texts = r < band.rowCount() ? band.cellTexts(r) : shape.texts;
        const int back = r == rp.first ? rp.back : 0;
        const double from = r == rp.first ? rp.from : y;
        std::vector<std::tuple<int, int, double>> placed;   // cell, line, where
        const RowSpan span = spanOn(lines, back, from, [&](int c, int i, double at) { placed.emplace_back(c, i, at); });
        const bool whole = back == 0 && span.ends;
        for (const RowPaint::Cell &cell : shape.cells) {
            const QString &text = texts[cell.index];
            if (text.isEmpty())
                continue;
            auto layout = std::make_unique<QTextLayout>(text, cell.font, m_layoutDevice.get());
            if (!layoutCell(*layout, cell))
                return false;
            if (whole) {
                layouts.push_back(std::move(layout));
                places.emplace_back(cell.origin + QPointF(0, y), cell.color);
                continue;
            }
            // Only the lines on this page: a line left out of the drawing is not in a PDF's
            // text either, read twice by a search.
            for (const auto &[c, i, at] : placed)
                if (c == cell.index && i < layout->lineCount())
                    runOnLines.push_back({layout.get(), i, cell.origin + QPointF(0, at - cell.lines[i].y()), cell.color});
            runOnLayouts.push_back(std::move(layout));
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
    for (size_t i = 0; i < layouts.size(); ++i) {
        p.setPen(places[i].second);
        layouts[i]->draw(&p, places[i].first);
    }
    for (const Line &l : runOnLines) {
        p.setPen(l.color);
        l.layout->lineAt(l.line).draw(&p, l.at);
    }
    p.restore();

    // The heads over their fills (which they draw again, the same).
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
        for (const QString &cell : m_band->cellTexts(r))
            if (!cell.isEmpty())
                texts << cell;
    }
    return texts;
}

QString ReportDocument::text() const
{
    if (isLabels()) {
        QStringList texts;
        for (int page = 1; page <= m_pages; ++page)
            texts << labelPage(page)->toPlainText();
        return texts.join(QLatin1Char('\n'));
    }
    if (m_band) {
        QStringList texts;
        for (int page = 1; page <= m_rowPages.size(); ++page)
            texts += page == 1 ? rowTexts(page) : rowTexts(page).mid(m_headText.size());
        for (QTextBlock b = m_trailerDoc ? m_trailerDoc->findBlock(m_trailerFrom) : QTextBlock(); b.isValid(); b = b.next())
            if (!b.text().isEmpty())
                texts << b.text();
        return texts.join(QLatin1Char('\n'));
    }
    return m_body ? m_body->toPlainText() : QString();
}

namespace {

// What a document laid out in pages of height h shows on a page (1-based), top to bottom:
// its paragraphs from position `from` on, and the column heads that the layout repeats at
// the top of each page a table continues on.
QStringList pageParts(QTextDocument &doc, int page, double h, int from = 0)
{
    const QAbstractTextDocumentLayout *layout = doc.documentLayout();
    auto pageOf = [&](const QTextBlock &b) { return int(layout->blockBoundingRect(b).top() / h) + 1; };
    QList<QPair<double, QString>> parts;
    for (QTextBlock b = doc.findBlock(from); b.isValid(); b = b.next())
        if (pageOf(b) == page && !b.text().isEmpty())
            parts.append({layout->blockBoundingRect(b).top(), b.text()});
    for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        const int heads = table ? table->format().headerRowCount() : 0;
        if (heads <= 0 || table->firstPosition() < from
            || pageOf(table->cellAt(0, 0).firstCursorPosition().block()) >= page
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
    QStringList lines;
    for (const auto &part : parts)
        lines << part.second;
    return lines;
}

} // namespace

// The trailer's lines on a page (1-based): none before the last page of rows.
QStringList ReportDocument::trailerTexts(int page) const
{
    const int first = int(m_rowPages.size());
    if (!m_trailerDoc || page < first)
        return {};
    return pageParts(*m_trailerDoc, page - first + 1, bodyRect().height(), m_trailerFrom);
}

QString ReportDocument::pageText(int page) const
{
    if (isEmpty() || page < 1 || page > m_pages)
        return {};
    QStringList lines;
    if (!m_headerHtml.isEmpty())
        lines << pageDocument(m_headerHtml, page)->toPlainText();
    if (m_band) {
        if (isLabels()) {
            // Top to bottom, as a page laid out whole reads: the labels of a row side by side.
            QList<QPair<double, QString>> parts;
            const auto blocks = [&](const QTextDocument &doc, double dy) {
                for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
                    if (!b.text().isEmpty())
                        parts.append({doc.documentLayout()->blockBoundingRect(b).top() + dy, b.text()});
            };
            // A row the drawing takes from its record reads from it too, one it refuses
            // from its document (as paintPage).
            const auto recorded = [&](const std::shared_ptr<const LabelPaint> &paint, const QStringList &texts, double dy) {
                LabelDrawing row;
                if (!addRecordedRow(&row, paint, texts, dy))
                    return false;
                for (const RowPaint::Cell &c : paint->paragraphs)
                    if (!texts[c.index].isEmpty())
                        parts.append({c.origin.y() + dy, texts[c.index]});
                return true;
            };
            if (!labelParts(page, blocks, recorded)) {
                parts.clear();
                blocks(*labelPage(page), 0);
            }
            std::stable_sort(parts.begin(), parts.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
            for (const auto &part : parts)
                lines << part.second;
        } else {
            if (page <= m_rowPages.size())
                lines += rowTexts(page);
            lines += trailerTexts(page);
        }
        if (!m_footerHtml.isEmpty())
            lines << pageDocument(m_footerHtml, page)->toPlainText();
        return lines.join(QLatin1Char('\n'));
    }
    lines += pageParts(*m_body, page, bodyRect().height());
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
    auto drawAt = [&](const QTextDocument &doc, const QPointF &at, const QRectF &clip) {
        p.save();
        p.translate(at);
        ctx.clip = clip;
        p.setClipRect(clip);
        doc.documentLayout()->draw(&p, ctx);
        p.restore();
    };
    const QMarginsF m = m_layout.margins(QPageLayout::Millimeter);
    if (!m_headerHtml.isEmpty()) {
        const QTextDocument &doc = marginDocument(false, page);
        drawAt(doc, QPointF(body.left(), mmToPx(m.top())), QRectF(QPointF(0, 0), doc.size()));
    }
    if (isLabels()) {
        const auto draw = [&](const QTextDocument &doc, double dy) {
            drawAt(doc, body.topLeft() + QPointF(0, dy), QRectF(-2, -2 - dy, body.width() + 4, body.height() + 4));
        };
        // Rows drawn from their shape's record, each as its document would draw it: moved
        // down to its place, its fills in their turn, then its texts.
        LabelDrawing recordedRows;
        const auto recorded = [&](const std::shared_ptr<const LabelPaint> &paint, const QStringList &texts, double dy) {
            return addRecordedRow(&recordedRows, paint, texts, dy);
        };
        if (!labelParts(page, draw, recorded)) {
            recordedRows.rows.clear();
            draw(*labelPage(page), 0);
        }
        for (const LabelDrawing::Row &row : recordedRows.rows) {
            p.save();
            p.translate(body.topLeft() + QPointF(0, row.dy));
            paintFills(p, row.paint->fills, QRectF(-2, -2 - row.dy, body.width() + 4, body.height() + 4), false);
            for (const LabelDrawing::Text &t : row.texts) {
                p.setPen(t.color);
                t.layout->draw(&p, t.at);
            }
            p.restore();
        }
    } else if (m_band) {
        if (page <= m_rowPages.size() && !paintRowsDirect(p, page))
            paintRows(p, page);
        // The trailer: below the table's edge on the last page of rows, whole pages after.
        const int k = page - int(m_rowPages.size());
        if (m_trailerDoc && k >= 0) {
            const double offset = k * body.height(), top = k == 0 ? m_trailerTop : offset;
            drawAt(*m_trailerDoc, QPointF(body.left(), body.top() - offset),
                   QRectF(-2, top, body.width() + 4, offset + body.height() + 2 - top));
        }
    } else {
        const double offset = (page - 1) * body.height();
        // A little below the page so that the last row's bottom border is not cut off; the
        // next row starts on the next page anyway.
        drawAt(*m_body, QPointF(body.left(), body.top() - offset), QRectF(-2, offset, body.width() + 4, body.height() + 2));
    }
    if (!m_footerHtml.isEmpty()) {
        const QTextDocument &doc = marginDocument(true, page);
        drawAt(doc, QPointF(body.left(), body.bottom()), QRectF(QPointF(0, 0), doc.size()));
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

bool ReportDocument::paint(QPagedPaintDevice &device, int from, int to, const Progress &progress) const
{
    if (isEmpty())
        return false;
    if (to <= 0 || to > m_pages)
        to = m_pages;
    from = qBound(1, from, to);
    const KeepPageBuffers buffers;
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

bool ReportDocument::exportPdf(const QString &path, const QString &title, const Progress &progress,
                               QString *error, int from, int to) const
{
    return writePdf(path, title, QPageLayout(m_layout.pageSize(), m_layout.orientation(), QMarginsF()), from, to,
                    progress, error);
}

bool ReportDocument::writePdf(const QString &path, const QString &title, const QPageLayout &paper, int from, int to,
                              const Progress &progress, QString *error) const
{
    if (isEmpty())
        return false;
    // Qt's PDF goes to a file beside the target first, and its text layer is repaired as it
    // is copied into place: a long list's PDF is never held in memory.
    const QFileInfo target(path);
    QTemporaryFile written(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    const auto failed = [&] {
        if (error)
            *error = durablefile::isDiskFull(written) ? durablefile::diskFullText() : written.errorString();
        return false;
    };
    if (!written.open())
        return failed();
    bool ok = false;
    {
        QPdfWriter pdf(&written);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("jxc"));
        pdf.setResolution(600);
        pdf.setPageLayout(paper);
        ok = paint(pdf, from, to, progress);
    }
    if (!ok)
        return false;
    if (!written.flush() || written.error() != QFileDevice::NoError)
        return failed();
    const QFont font = defaultFont();
    if (durablefile::replaceWith(path, [&](const durablefile::Put &put) {
            return pdftext::repairToUnicode(written, font, put);
        }, error))
        return true;
    if (error && error->isEmpty())
        *error = written.errorString();
    return false;
}

bool ReportDocument::print(QPrinter &printer, int from, int to, const Progress &progress, QString *error) const
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const QPageLayout chosen = printer.pageLayout();
        return writePdf(printer.outputFileName(), printer.docName(),
                        QPageLayout(chosen.pageSize(), chosen.orientation(), QMarginsF()), from, to, progress,
                        error);
    }
    if (paint(printer, from, to, progress))
        return true;
    printer.abort();   // a stopped job is not sent half
    return false;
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

#include "reportdocument.moc"
