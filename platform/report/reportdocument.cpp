// A report's pages built: which layout its body takes (band rows, labels, or parts), the
// documents of its body, header and footer, the texts a page shows, and a page drawn. The
// layouts themselves are in the files platform/report/README.md names.

#include "platform/report/reportdocument.h"

#include "platform/report/barcode.h"
#include "platform/report/glyphbatch.h"
#include "platform/report/pagefills.h"
#include "platform/report/tablecells.h"
#include "platform/report/textfit.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QTextFrame>
#include <QTextObjectInterface>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// A page holds every picture it shows as a resource, put there when the template was
// filled in through the picture rule, or reads a picture a band row's field chooses by
// the name the filling-in gave it (BandRows::picture, the picture rule again). Qt would
// read any other name it meets as a file (a device, a pipe, a file outside the program's
// folders); this page reads nothing else.
class ClosedDocument : public QTextDocument
{
public:
    std::function<QImage(const QString &)> pictures;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type != QTextDocument::ImageResource || !pictures)
            return QVariant();
        const QImage picture = pictures(name.toString());
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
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
        const QString name = format.toImageFormat().name();
        // A row of labels being recorded keeps its barcodes apart, to draw them itself.
        if (barcode::isResourceName(name) && notePicture(*painter, rect, name))
            return;
        if (barcode::drawResource(*painter, rect, name))
            return;
        if (m_images && !barcode::isResourceName(format.toImageFormat().name()))
            m_images->drawObject(painter, rect, doc, pos, format);
    }

private:
    QTextObjectInterface *m_images;
};

// What a document laid out in pages of height h shows on a page (1-based), top to bottom:
// its paragraphs from position `from` on, and the column heads that the layout repeats at
// the top of each page a table continues on. byLine: a paragraph counts on the page of its
// first line rather than of its top (see pageOf).
QStringList pageParts(QTextDocument &doc, int page, double h, int from = 0, bool byLine = false)
{
    const QAbstractTextDocumentLayout *layout = doc.documentLayout();
    // A paragraph whose line did not fit at a page's foot keeps its top there, its line
    // moved to the next page: the line's middle tells which page (the layout's page edge
    // and the line's top are each rounded their own way).
    auto pageOf = [&](const QTextBlock &b) {
        const QTextLayout *l = byLine ? b.layout() : nullptr;
        const QTextLine line = l && l->lineCount() > 0 ? l->lineAt(0) : QTextLine();
        return int((layout->blockBoundingRect(b).top() + (line.isValid() ? line.y() + line.height() / 2 : 0)) / h) + 1;
    };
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

// Puts number at each place (start, length) of doc, the last place first so that the
// earlier ones stay put, and moves the places to where it stands.
void putNumber(QTextDocument &doc, QList<QPair<int, int>> *places, const QString &number)
{
    QTextCursor c(&doc);
    for (qsizetype i = places->size() - 1; i >= 0; --i) {
        auto &[at, length] = (*places)[i];
        c.setPosition(at);
        c.setPosition(at + length, QTextCursor::KeepAnchor);
        c.insertText(number);
        const int moved = int(number.size()) - length;
        length = int(number.size());
        for (qsizetype j = i + 1; j < places->size(); ++j)
            (*places)[j].first += moved;
    }
}

} // namespace

ReportDocument::ReportDocument() = default;

ReportDocument::~ReportDocument() = default;

std::unique_ptr<QTextDocument> ReportDocument::newDocument() const
{
    auto doc = std::make_unique<ClosedDocument>();
    if (m_band)
        doc->pictures = m_band->picture;
    else if (m_flow)
        doc->pictures = m_flow->picture;
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    layout->registerHandler(QTextFormat::ImageObject,
                            new BarcodeObjects(layout->handlerForObject(QTextFormat::ImageObject), doc.get()));
    layout->setPaintDevice(m_layoutDevice.get());
    doc->setDefaultFont(defaultFont());
    QTextOption option = doc->defaultTextOption();
    // A label's column widens for a code longer than it (see layoutLabels) rather than
    // breaking it; in a list a word wider than its column breaks, and in a body in parts
    // too unless it holds labels.
    const bool flowWraps = m_flow && std::none_of(m_flow->parts.cbegin(), m_flow->parts.cend(), [](const FlowPart &p) {
                               return p.band && p.band->columns > 0;
                           });
    option.setWrapMode((m_band && !isLabels()) || flowWraps ? kWrap : QTextOption::WordWrap);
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
    if (kept.doc && (!numbered || kept.page == page))
        return *kept.doc;
    if (kept.doc && !kept.numbers.isEmpty()) {
        // Only the number changes, in place: a document made from the template's HTML for
        // every page took as long as the page's rows.
        putNumber(*kept.doc, &kept.numbers, QString::number(page));
        kept.page = page;
        return *kept.doc;
    }
    kept.page = page;
    kept.numbers.clear();
    if (numbered)
        kept.doc = numberedDocument(html, page, &kept.numbers);
    if (!kept.doc)
        kept.doc = pageDocument(html, page);
    return *kept.doc;
}

// The margin's document for a page with the places of its page number: made with the
// marks in place, each of which must be a run of one format in the document's text (then
// a number put there lays out as the HTML with that number); null unless every [Page] of
// the HTML is such a mark.
std::unique_ptr<QTextDocument> ReportDocument::numberedDocument(const QString &html, int page,
                                                                QList<QPair<int, int>> *places) const
{
    const QLatin1String mark("[Page]");
    QString marked = html;
    marked.replace(QLatin1String("[TotalPages]"), QString::number(m_pages), Qt::CaseInsensitive);
    const qsizetype marks = marked.count(mark, Qt::CaseInsensitive);
    if (marks == 0)
        return nullptr;
    auto doc = newDocument();
    doc->setUndoRedoEnabled(false);   // the numbers put in, page after page, are not kept
    doc->setTextWidth(bodyRect().width());
    doc->setHtml(marked);
    places->clear();
    for (QTextCursor c = doc->find(mark); !c.isNull(); c = doc->find(mark, c)) {
        QTextCursor first(doc.get());
        first.setPosition(c.selectionStart() + 1);
        if (first.charFormat() != c.charFormat())
            return nullptr;
        places->append({c.selectionStart(), int(mark.size())});
    }
    if (places->size() != marks) {
        places->clear();
        return nullptr;
    }
    putNumber(*doc, places, QString::number(page));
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

std::unique_ptr<QTextDocument> ReportDocument::layoutDocument(const QString &html, double pageHeight, int trailing) const
{
    auto doc = newDocument();
    // Of no size while the HTML goes in and the columns are fitted, the document is laid
    // out once, when it gets its size: each of those steps would lay it out anew (a table
    // in another table's cell costs twice a plain one).
    doc->setPageSize(QSizeF(0, 0));
    doc->setHtml(html);
    if (m_flow)
        applyFlowFits(*doc);
    if (m_band)
        shrinkColumns(*doc, trailing);
    if (pageHeight > 0)
        doc->setPageSize(QSizeF(bodyRect().width(), pageHeight));
    else
        doc->setTextWidth(bodyRect().width());
    doc->documentLayout()->documentSize();   // lays it out
    return doc;
}

void ReportDocument::startBuild(const RenderOutput &html, const QPageLayout &layout)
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
    m_fit = ColumnFit();
    m_flowFits.clear();
    m_headDoc[0].reset();
    m_headDoc[1].reset();
    m_cellTexts.clear();
    m_trailerDoc.reset();
    m_trailerFrames = 0;
    m_pageRows = false;
    m_pageRowsDoc.reset();
    m_pageRowsDocPage = 0;
    m_flow.reset();
    m_flowStart.clear();
    m_margins[0] = MarginDocument();
    m_margins[1] = MarginDocument();
    m_layout = layout;
    m_images = html.images;
    m_headerHtml = html.header;
    m_footerHtml = html.footer;
    m_layoutDevice = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    m_layoutDevice->setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
    m_layoutDevice->setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
    m_words = std::make_unique<WordWidths>(m_layoutDevice.get());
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
    }
}

bool ReportDocument::build(const RenderOutput &html, const QPageLayout &layout, const Progress &progress)
{
    startBuild(html, layout);
    if (m_band) {
        // What stands above the band's table (another band's rows among it), with the
        // column heads, taller than a page: only the body in parts places it over pages.
        const BandRows &band = *m_band;
        const bool tallTop = layoutDocument(band.docHead + band.before + band.tableOpen + band.head + band.docTail)
                                 ->size().height()
                             > bodyRect().height();
        RowLayout done = tallTop ? RowLayout::Unsuited : !isLabels() ? layoutRows(progress) : layoutLabels(progress);
        if (done == RowLayout::Unsuited && !isLabels() && !tallTop) {
            // Rows the measures do not cover: each page found on a document of its rows.
            m_trailerDoc.reset();
            m_rowShape.clear();
            m_rowPaint.clear();
            m_afterPaint.clear();
            m_pages = 1;
            m_pageRows = true;
            done = layoutPages(progress);
        }
        if (done == RowLayout::Done)
            return true;
        m_band.reset();
        m_trailerDoc.reset();
        m_rowPages.clear();
        m_pageRows = false;
        m_pageRowsDoc.reset();
        m_pages = 0;
        if (done == RowLayout::Stopped)
            return false;
        // The body in parts: as the filling in cut it (the other bands above the table each
        // a band of its own), or else what stands above the table, the band's rows in their
        // table, and what follows (a band whose rows do not make rows of one table: no
        // template the renderer fills in makes one; labels always find their pages).
        if (!html.flow) {
            auto flow = std::make_shared<BodyFlow>();
            flow->docHead = html.band->docHead;
            flow->picture = html.band->picture;
            flow->parts = {FlowPart{.fixed = {html.band->before}},
                           FlowPart{.band = html.band},
                           FlowPart{.fixed = {html.band->trailer}}};
            m_flow = flow;
        }
    }
    if (!m_flow)
        m_flow = html.flow ? html.flow : std::make_shared<BodyFlow>();
    m_pageRows = true;
    if (layoutFlow(progress) == RowLayout::Done)
        return true;
    m_flow.reset();
    m_rowPages.clear();
    m_pageRows = false;
    m_pageRowsDoc.reset();
    m_pages = 0;
    return false;
}

bool ReportDocument::buildWhole(const RenderOutput &html, const QPageLayout &layout)
{
    startBuild(html, layout);
    m_band.reset();
    m_body = pageDocument(html.band   ? html.band->wholeBody()
                          : html.flow ? html.flow->wholeBody()
                                      : QString(),
                          0);
    shrinkColumns(*m_body, m_trailerFrames);
    m_pages = qMax(1, m_body->pageCount());
    return true;
}

QString ReportDocument::text() const
{
    if (m_flow)
        return flowText();
    if (m_pageRows)
        return pageRowsText();
    if (m_band) {
        QStringList texts;
        for (int page = 1; page <= m_rowPages.size(); ++page) {
            if (isLabels())
                texts << labelPage(page)->toPlainText();
            else
                texts += page == 1 ? rowTexts(page) : rowTexts(page).mid(m_headText.size());
        }
        for (QTextBlock b = m_trailerDoc ? m_trailerDoc->findBlock(m_trailerFrom) : QTextBlock(); b.isValid(); b = b.next())
            if (!b.text().isEmpty())
                texts << b.text();
        return texts.join(QLatin1Char('\n'));
    }
    return m_body ? m_body->toPlainText() : QString();
}

// The trailer's lines on a page (1-based): none before the last page of rows.
QStringList ReportDocument::trailerTexts(int page) const
{
    const int first = int(m_rowPages.size());
    if (!m_trailerDoc || page < first)
        return {};
    return pageParts(*m_trailerDoc, page - first + 1, bodyRect().height(), m_trailerFrom, true);
}

QString ReportDocument::pageText(int page) const
{
    if (isEmpty() || page < 1 || page > m_pages)
        return {};
    QStringList lines;
    if (!m_headerHtml.isEmpty())
        lines << pageDocument(m_headerHtml, page)->toPlainText();
    if (m_band && !m_pageRows) {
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
                // A barcode reads as the picture's character, as in the document.
                for (const LabelDrawing::Text &t : row.rows.front().texts)
                    if (!t.read.isEmpty())
                        parts.append({t.at.y() + dy, t.read});
                return true;
            };
            if (page <= m_rowPages.size() && !labelParts(page, blocks, recorded)) {
                parts.clear();
                blocks(*labelPage(page), 0);
            }
            std::stable_sort(parts.begin(), parts.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
            for (const auto &part : parts)
                lines << part.second;
            lines += trailerTexts(page);
        } else {
            if (page <= m_rowPages.size())
                lines += rowTexts(page);
            lines += trailerTexts(page);
        }
        if (!m_footerHtml.isEmpty())
            lines << pageDocument(m_footerHtml, page)->toPlainText();
        return lines.join(QLatin1Char('\n'));
    }
    if (m_pageRows)
        lines += pageParts(pageRowsDocument(page), m_rowPages[page - 1].back + 1, bodyRect().height(), 0, true);
    else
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
        if (page <= m_rowPages.size() && !labelParts(page, draw, recorded)) {
            recordedRows.rows.clear();
            draw(*labelPage(page), 0);
        }
        for (const LabelDrawing::Row &row : recordedRows.rows) {
            p.save();
            p.translate(body.topLeft() + QPointF(0, row.dy));
            paintFills(p, row.paint->fills, QRectF(-2, -2 - row.dy, body.width() + 4, body.height() + 4), false);
            GlyphBatch glyphs(p);
            for (const LabelDrawing::Text &t : row.texts) {
                if (!t.layout) {
                    glyphs.flush();
                    barcode::drawResource(p, t.rect, t.picture);
                    continue;
                }
                glyphs.draw(*t.layout, t.at, t.color);
            }
            glyphs.flush();
            p.restore();
        }
    } else if (m_pageRows) {
        paintPageRows(p, page);
    } else if (m_band && page <= m_rowPages.size() && !paintRowsDirect(p, page)) {
        paintRows(p, page);
    }
    if (m_pageRows) {
        // Drawn with its rows.
    } else if (m_band) {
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

} // namespace report

#include "reportdocument.moc"
