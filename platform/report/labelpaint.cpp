// A page of labels drawn: each row from the paint record of its class, or from a document
// of the row; the records themselves.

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
#include <numeric>
#include <tuple>
#include <vector>

namespace report {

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
    if (texts.size() != paint->texts)
        return false;
    for (int i : paint->blank)
        if (!texts[i].isEmpty())
            return false;
    // A picture among the row's values where the record has none is drawn by no record.
    for (qsizetype v = qsizetype(paint->fixed.size()), p = 0; v < texts.size(); ++v) {
        while (p < paint->pictures.size() && paint->pictures[p].value < v)
            ++p;
        const bool recorded = p < paint->pictures.size() && paint->pictures[p].value == v;
        if (!recorded && texts[v].startsWith(QLatin1String("<img ")))
            return false;
    }
    const size_t laidOut = drawing->layouts.size();
    LabelDrawing::Row row{paint, dy, {}};
    // Texts and barcodes in the order of their paragraphs, as the row's document draws them.
    auto picture = paint->pictures.cbegin();
    const auto addPictures = [&](int before) {
        for (; picture != paint->pictures.cend() && picture->index < before; ++picture) {
            QString name;
            QSizeF size;
            if (!barcodeOfHtml(texts[picture->value], &name, &size) || size != picture->size)
                return false;
            row.texts.push_back({nullptr, QPointF(picture->rect.left(), picture->top), QColor(), name, picture->rect,
                                 picture->alone ? QString(QChar::ObjectReplacementCharacter) : QString()});
        }
        return true;
    };
    for (const RowPaint::Cell &c : paint->paragraphs) {
        if (!addPictures(c.index)) {
            drawing->layouts.resize(laidOut);
            return false;
        }
        const QString &text = texts[c.index];
        if (text.isEmpty())
            continue;
        // A text with a barcode after it: the text's layout without the picture.
        const bool pictureLast = picture != paint->pictures.cend() && picture->index == c.index;
        const QTextLayout *layout = paint->fixed[c.index].get();
        if (!layout) {
            auto own = std::make_unique<QTextLayout>(pictureLast ? text.chopped(1) : text, c.font, m_layoutDevice.get());
            // Its last line placed for the ascent the record's text had there.
            if (!layoutCell(*own, c)
                || (pictureLast && own->lineAt(own->lineCount() - 1).ascent() != picture->textAscent)) {
                drawing->layouts.resize(laidOut);
                return false;
            }
            layout = own.get();
            drawing->layouts.push_back(std::move(own));
        }
        row.texts.push_back({layout, c.origin, c.color, {}, {}, text});
    }
    if (!addPictures(INT_MAX)) {
        drawing->layouts.resize(laidOut);
        return false;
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
    QList<int> labelOf;        // by paragraph: its label's column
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
            labelOf.append(k);
            fixed.append(std::all_of(paragraphs[p].begin(), paragraphs[p].end(),
                                     [](const BandRows::CellPart &part) { return part.slot < 0; }));
            if (b == last)
                break;
        }
        if (p + 1 != paragraphs.size())
            return paint;
    }
    // After the paragraphs' texts, each label's values of HTML: its barcodes in the order
    // the document holds them, each the next of its label's values that is a picture.
    const qsizetype htmlValues = std::count_if(band.gaps.begin(), band.gaps.end(),
                                               [](const BandRows::Slot &gap) { return gap.html; });
    const int present = qMin(band.columns, band.labels - row * band.columns);
    if (texts.size() != fixed.size() + present * htmlValues)
        return paint;
    QList<qsizetype> nextValue(present);
    for (int k = 0; k < present; ++k)
        nextValue[k] = fixed.size() + k * htmlValues;
    const auto isPicture = [](const QString &value) { return value.startsWith(QLatin1String("<img ")); };
    paint->texts = texts.size();
    bool suited = false;
    // The barcodes are drawn by name, each row its own: not among the fills.
    QList<NamedPicture> pictures;
    paint->fills = documentFills(doc, &suited, &pictures);
    if (!suited)
        return paint;
    paint->top = rowTop(doc, &t, tableRow);
    paint->fixed.resize(fixed.size());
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
        const QString blockText = b.text();
        if (blockText.endsWith(QChar::ObjectReplacementCharacter) && texts[index] == blockText) {
            // A barcode, alone in its paragraph or on a line of its own after the
            // paragraph's text, drawn where the document drew it.
            const int k = labelOf[index];
            qsizetype &value = nextValue[k];
            const qsizetype end = fixed.size() + (k + 1) * htmlValues;
            while (value < end && !isPicture(texts[value]))
                ++value;
            QString name;
            QSizeF size;
            if (value >= end || !barcodeOfHtml(texts[value], &name, &size))
                return paint;
            QTextFragment fragment;
            for (auto it = b.begin(); !it.atEnd(); ++it)
                fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QTextImageFormat image = format.toImageFormat();
            if (fragment.length() != 1 || !format.isImageFormat() || image.name() != name
                || QSizeF(image.width(), image.height()) != size || format.fontUnderline() || format.fontOverline()
                || format.fontStrikeOut())
                return paint;
            const QRectF block = doc.documentLayout()->blockBoundingRect(b);
            const auto drawn = std::find_if(pictures.begin(), pictures.end(), [&](const NamedPicture &p) {
                return p.name == name && block.contains(p.rect.center());
            });
            if (drawn == pictures.end())
                return paint;
            const bool alone = blockText.size() == 1;
            paint->pictures.append({index, int(value++), block.top(), drawn->rect, size, alone});
            pictures.erase(drawn);
            if (alone)
                continue;
        }
        const bool pictureLast = !paint->pictures.isEmpty() && paint->pictures.last().index == index;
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
        if (!measureParagraph(doc, b, background, m_layoutDevice.get(), &paragraph, &layout, nullptr, pictureLast))
            return paint;
        if (pictureLast)
            paint->pictures.last().textAscent = layout->lineAt(layout->lineCount() - 1).ascent();
        if (fixed[index])
            paint->fixed[index] = std::shared_ptr<const QTextLayout>(std::move(layout));
        paint->paragraphs.append(paragraph);
    }
    // Every barcode the row drew stands alone in a paragraph, and every picture the row's
    // values hold is one of them.
    if (!pictures.isEmpty())
        return paint;
    for (int k = 0; k < present; ++k)
        for (qsizetype v = nextValue[k]; v < fixed.size() + (k + 1) * htmlValues; ++v)
            if (isPicture(texts[v]))
                return paint;
    paint->ok = true;
    if (!known || !known->ok || known->fixed.size() != paint->fixed.size())
        return paint;
    // The class's record with what this row tells of the paragraphs blank there, in the
    // document's order (that of their indexes).
    auto merged = std::make_shared<LabelPaint>();
    merged->ok = true;
    merged->top = known->top;
    merged->texts = known->texts;
    merged->fills = known->fills;
    merged->fixed = known->fixed;
    merged->paragraphs = known->paragraphs;
    merged->pictures = known->pictures;
    for (const RowPaint::Cell &c : std::as_const(paint->paragraphs))
        if (known->blank.contains(c.index)) {
            merged->paragraphs.append(c);
            merged->fixed[c.index] = paint->fixed[c.index];
        }
    for (const LabelPaint::Picture &picture : std::as_const(paint->pictures))
        if (known->blank.contains(picture.index))
            merged->pictures.append(picture);
    std::sort(merged->paragraphs.begin(), merged->paragraphs.end(),
              [](const RowPaint::Cell &a, const RowPaint::Cell &b) { return a.index < b.index; });
    std::sort(merged->pictures.begin(), merged->pictures.end(),
              [](const LabelPaint::Picture &a, const LabelPaint::Picture &b) { return a.index < b.index; });
    for (int i : known->blank)
        if (paint->blank.contains(i))
            merged->blank.append(i);
    return merged;
}

} // namespace report
