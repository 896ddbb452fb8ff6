// Labels laid out by rows: the shapes of rows of labels measured once, the rows placed on
// pages, and the HTML of a page of labels.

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
// A row with a word wider than its paragraph (it could widen a column), a barcode shown as
// text, or a barcode after a text whose last line could hold it has no shape, and neither
// has any row when a label's paragraphs are not each of one font or a table inside a label
// could share out its widths by what its cells hold.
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
        const qsizetype pictureGaps = std::count_if(m_band.gaps.begin(), m_band.gaps.end(),
                                                    [](const BandRows::Slot &gap) { return gap.html; });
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
                // A text followed by the label's barcode (its one picture) is counted when
                // the picture goes on a line of its own below the text (see measure).
                const QString &tail = p.parts.isEmpty() ? QString() : p.parts.last().literal;
                p.picture = object && texts > 0 && barcodes == 0 && pictureGaps == 1 && p.parts.last().slot < 0
                            && tail.endsWith(QChar::ObjectReplacementCharacter)
                            && text.count(QChar::ObjectReplacementCharacter) == 1;
                if ((object && texts > 0 && !p.picture) || (barcodes > 0 && p.parts.size() > 1) || fillLeft)
                    return;   // a picture beside a text: its lines are not counted
                // A barcode alone in its paragraph is told by its size.
                p.counted = texts > 0 && barcodes == 0;
                paragraphs.append(std::move(p));
            }
            labels.append(std::move(paragraphs));
        }
        m_labels = std::move(labels);
        m_innerTables = !inner.isEmpty();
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
    // then each paragraph's lines at those widths. Labels without a table of their own
    // are cells of the label grid's percentages, which no run narrower than its paragraph
    // changes (a wider one makes no shape): their runs do not count, or every row of
    // labels with names of other widths would be laid out anew.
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
        QList<double> pictureWidths;   // by label: its barcode's (-1: none)
        for (int k = 0; k < m_band.columns; ++k) {
            const int label = r * m_band.columns + k;
            pictureWidths.append(-1);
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
                    QString name;
                    QSizeF picture;
                    if (barcodeOfHtml(v, &name, &picture))
                        pictureWidths.last() = picture.width();
                    appendInt(&shape->runs, qint32(s.size()));
                    shape->runs += s;
                    v.clear();
                }
            }
            texts.append(m_texts[k].cellTextsOf(values));
            for (int p = 0; p < m_labels[k].size(); ++p) {
                Paragraph &para = m_labels[k][p];
                if (para.counted && m_innerTables)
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
                const double width = shape->widths[next++];
                QString text = texts[k].value(p);
                if (para.picture) {
                    // Its text, then the barcode: only where that cannot follow the text's
                    // last line is its place told without laying it out.
                    if (pictureWidths[k] < 0 || !text.endsWith(QChar::ObjectReplacementCharacter))
                        return false;
                    text.chop(1);
                }
                const Measured &m = para.measure(text, width, m_device);
                // A word wider than its paragraph could widen a column: measured as laid out.
                if (m.wider || (para.picture && m.lastLine + pictureWidths[k] <= width))
                    return false;
                // The text's last line before a barcode takes the picture's measures where
                // they are larger: its depth below the baseline counts too.
                const QByteArray lines = para.picture ? m.lines + m.lastDescent : m.lines;
                appendInt(&shape->key, qint32(lines.size()));
                shape->key += lines;
                shape->lines.append(lines);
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
                if (!l || l->lineCount() < 1 || next >= shape.lines.size() || l->lineAt(0).width() != shape.widths[next])
                    return false;
                if (!m_labels[k][p].picture) {
                    if (linesKey(*l) != shape.lines[next++])
                        return false;
                    continue;
                }
                // A text followed by a barcode: the barcode on a line of its own after the
                // text's, the text's lines as counted but for the last one's measures (those
                // of the picture where they are larger: they follow from the picture's size
                // and that line's height and depth, all in the shape).
                const int lines = l->lineCount() - 1;
                const QByteArray &counted = shape.lines[next++];
                if (lines < 1 || counted.size() != qsizetype(sizeof(qint32)) * (lines + 1)
                    || linesKey(*l, lines - 1) != counted.left(qsizetype(sizeof(qint32)) * (lines - 1))
                    || l->lineAt(lines).textStart() != blocks[p].text().indexOf(QChar::ObjectReplacementCharacter))
                    return false;
            }
        }
        return next == shape.lines.size();
    }

private:
    static constexpr int kMark = 0xe000;   // the private use area
    static constexpr int kFill = 0xf8ff;
    static constexpr int kFillWords = 200;
    // Each line's height in the layout's own units (1/64 pixel).
    static QByteArray descentKey(const QTextLine &line)
    {
        QByteArray key;
        appendInt(&key, qint32(std::lround(line.descent() * 64)));
        return key;
    }
    static QByteArray linesKey(const QTextLayout &l, int lines = -1)
    {
        QByteArray key;
        for (int i = 0; i < (lines < 0 ? l.lineCount() : lines); ++i)
            appendInt(&key, qint32(std::lround(l.lineAt(i).height() * 64)));
        return key;
    }
    struct Measured {
        qint32 run = 0;        // the widest unbreakable run, in 1/64 pixel
        double width = -1;     // the width the lines were laid out at ...
        QByteArray lines;      // ... their heights
        bool wider = false;    // ... and whether one is wider
        double lastLine = 0;   // the last line's text width (without the spaces it ends in)
        QByteArray lastDescent;   // ... and its depth below the baseline
    };
    struct Paragraph {
        QList<BandRows::CellPart> parts;
        QFont font;
        double width = 0;       // as the marked label laid it out
        QTextOption option;
        bool counted = false;   // it holds a text of the row's
        bool picture = false;   // ... and ends in the label's barcode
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
            const QTextLine last = layout.lineAt(layout.lineCount() - 1);
            found->lastLine = last.isValid() ? last.naturalTextWidth() : 0;
            found->lastDescent = last.isValid() ? descentKey(last) : QByteArray();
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
    bool m_innerTables = false;         // a label holds a table of its own
    QList<QList<Paragraph>> m_labels;   // by column: each paragraph of its label
    QList<BandRows> m_texts;            // by column: its label's paragraphs as cells
    QHash<QByteArray, QList<double>> m_widths;   // by widest runs: the counted paragraphs' widths
};

} // namespace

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

QStringList ReportDocument::labelTexts(int row) const
{
    const BandRows &band = *m_band;
    QStringList texts, pictures;
    for (int k = 0; k < band.columns && k < m_labelParagraphs.size(); ++k) {
        const int label = row * band.columns + k;
        if (label >= band.labels)
            break;
        const QStringList values = band.values(label);
        texts += m_labelParagraphs[k].cellTextsOf(values);
        for (int i = 0; i < band.gaps.size(); ++i)
            if (band.gaps[i].html)
                pictures.append(values.value(i));
    }
    return texts + pictures;
}

// Pages of labels: as many rows of labels as fit whole. A row taller than a page stands
// alone on its page.
//
// The rows a page tries are those a document of the page's rows and one more would hold
// (twice as many while they all fit). Where none of them holds a label wider than its
// column, the columns are the template's and each row lays out alike wherever it stands:
// its height and where its labels end are measured once, each row in a table of its own
// with an empty row under it (many rows to a document), and the page is placed by
// arithmetic. A label too wide for its column widens that column for every row of the
// document it is in, so such a page is found on documents of its own rows; so is every
// page where the rows cannot be measured apart (their table does not lay out as that of
// the plain rows, or a row lays out as more than one). What follows the labels goes below
// their last row (see placeTrailer), or else on a document of the last page's rows with
// it, breaking onto pages of its own: each row of labels stays whole either way.
ReportDocument::RowLayout ReportDocument::layoutLabels(const Progress &progress)
{
    const int n = m_band->rowCount();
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
    // Whether rows are placed by their measures (else each page by a document of its rows).
    bool byMeasures = n > 0 && measure(*layoutDocument(band.docHead + band.tableOpen + band.head + plainRow + band.docTail), &plain);
    // Where a page's first row starts, and how far below where the row after its last row
    // would start the document ends: on page 1 below what stands above the table.
    struct Start {
        double top = 0, end = 0;
    } starts[2];
    for (const bool firstPage : {false, true}) {
        Measure m;
        byMeasures = byMeasures && measure(*layoutDocument(labelPageHtmlOf(firstPage, plainRow + plainRow)), &m)
                     && m.tops.size() == 2;
        if (byMeasures)
            starts[firstPage] = {m.tops[0], m.tail + m.bottoms[1] - (2 * m.tops[1] - m.tops[0])};
    }

    // Each row measured: how far below its top its labels end, where the next row starts,
    // whether a label in it is wider than its column. A row of a shape measured already
    // takes that shape's measure; the others are laid out, many to a document, and each
    // new shape's first row stands for the rows of its shape from then on.
    m_labelRows.clear();
    m_rowShape.clear();
    LabelShapes shapes(band, m_layoutDevice.get());
    if (byMeasures) {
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
                            + (i + 1 < pending.size() ? band.tableClose : QString());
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
    // -1 when a row of them widens a column, or rows are not placed by their measures.
    auto fitByMeasures = [&](int first, int k, bool firstPage) {
        byMeasures = byMeasures && measureUpTo(first + k - 1);
        if (!byMeasures)
            return -1;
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
        int k = qMin(tried, n - first);
        int fit = fitByMeasures(first, k, firstPage);
        bool widened = fit < 0;
        if (widened) {
            Measure m;
            fit = 0;
            if (measure(*layoutDocument(labelPageHtml(firstPage, first, first + k - 1)), &m) && m.bottoms.size() == k) {
                while (fit < k && m.bottoms[fit] + m.tail <= pageHeight)
                    ++fit;
            } else {
                k = 1;   // rows not told apart on their document: one row a page, whole
            }
            widened = !byMeasures || m.columns != plain.columns;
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
                if (!measure(*layoutDocument(labelPageHtml(firstPage, first, first + fit - 1)), &own)) {
                    fit = 1;
                    break;
                }
                if (own.bottoms.last() + own.tail <= pageHeight)
                    break;
            }
        }
        m_rowPages.append(RowPage{first, first + fit - 1, 0, 0});
        for (int r = first; r < first + fit; ++r)
            if (!byMeasures || m_labelRows[m_rowShape[r]].widens)
                m_widenedPages.insert(int(m_rowPages.size()));
        first += fit;
        tried = fit + 1;
        if (progress && !progress(int(m_rowPages.size()), 0))
            return RowLayout::Stopped;
    }
    if (n == 0)
        m_rowPages.append(RowPage{0, -1, 0, 0});   // no labels: what stands above and below them
    m_pages = int(m_rowPages.size());
    if (band.trailer.isEmpty())
        return RowLayout::Done;
    // What follows the labels goes below their last row, where the last page's document
    // puts it.
    const RowPage &last = m_rowPages.last();
    Measure m;
    if (n > 0 && measure(*layoutDocument(labelPageHtml(m_rowPages.size() == 1, last.first, last.last)), &m)
        && m.tops.size() == last.last - last.first + 1) {
        auto table = layoutDocument(band.docHead + band.tableOpen + band.head + plainRow + band.docTail);
        QTextTable *t = lastTable(*table);
        if (t && placeTrailer(n - 1, m.tops.last(), t->format().columnWidthConstraints(), m.bottoms.last()) == RowLayout::Done)
            return RowLayout::Done;
    }
    placeTrailerWithPage();
    return RowLayout::Done;
}

// What follows the labels laid out on a document of the last page's rows with it after
// them, in pages of the body's height: the rows fit that page, so they stand there as the
// page draws them, and the trailer goes on below the last row and over pages of its own.
// Should that document's page break move a row (its rules and the rows' measures part by a
// hair), the trailer starts on the next page instead: no row is drawn twice.
void ReportDocument::placeTrailerWithPage()
{
    const BandRows &band = *m_band;
    const RowPage &last = m_rowPages.last();
    const bool firstPage = m_rowPages.size() == 1;
    const QString rows = rowsHtml(last.first, last.last);
    // The trailer starts where the page's document without it ends.
    const auto page = layoutDocument(labelPageHtmlOf(firstPage, rows));
    const int from = page->lastBlock().position();
    auto doc = newDocument();
    doc->setPageSize(bodyRect().size());
    doc->setHtml(band.docHead + (firstPage ? band.before : QString()) + band.tableOpen + band.head + rows
                 + band.tailWithTrailer());
    doc->documentLayout()->documentSize();   // lays it out
    m_trailerFrom = from;
    m_trailerTop = doc->documentLayout()->blockBoundingRect(doc->findBlock(from)).top();
    // The rows' table ends where it ends on the page's own document (none: no labels).
    QTextTable *own = lastTable(*page), *withTrailer = lastTable(*doc, m_trailerFrames);
    const auto bottom = [](const QTextDocument &d, QTextTable *t) { return d.documentLayout()->frameBoundingRect(t).bottom(); };
    if ((own && (!withTrailer || std::abs(bottom(*page, own) - bottom(*doc, withTrailer)) > 1.0 / 128))) {
        // A paragraph as tall as the page, then the trailer.
        const double height = bodyRect().height();
        doc = newDocument();
        doc->setPageSize(bodyRect().size());
        doc->setHtml(band.docHead + QStringLiteral("<p>&#160;</p>") + band.trailer + QStringLiteral("</body></html>"));
        QTextBlockFormat fixed;
        fixed.setTopMargin(0);
        fixed.setBottomMargin(0);
        fixed.setLineHeight(height, QTextBlockFormat::FixedHeight);
        QTextCursor(doc.get()).mergeBlockFormat(fixed);
        doc->documentLayout()->documentSize();
        m_trailerFrom = doc->begin().next().position();
        m_trailerTop = height;
    }
    m_pages += qMax(1, doc->pageCount()) - 1;
    m_trailerDoc = std::move(doc);
}

} // namespace report
