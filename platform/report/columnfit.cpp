// The band table's columns fitted to the widest figure or code each holds over the list:
// a font scale per column and, where that is not enough, room taken from columns of names.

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
    // Per font: its metrics and each character's advance, as measured so far.
    struct Advances {
        QFontMetricsF metrics;
        std::vector<float> of;
    };
    QHash<QString, std::shared_ptr<Advances>> advances;
    auto advancesOf = [&](const QFont &font) {
        auto &found = advances[font.key()];
        if (!found)
            found = std::make_shared<Advances>(Advances{QFontMetricsF(font, m_layoutDevice.get()), std::vector<float>(0x10000, -1.f)});
        return found;
    };
    auto measure = [&](Column &col, const QString &text, Advances &fontAdvances) {
        std::vector<float> &cache = fontAdvances.of;
        const QFontMetricsF &metrics = fontAdvances.metrics;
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
            float &a = cache[c];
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
    fixColumnWidths(*d, *t, [&](int c) { return cols[c].width; });
    for (int c = 0; c < columns; ++c)
        cols[c].width = t->cellAt(row, c).firstCursorPosition().block().layout()->lineAt(0).width();
    // The rows' cells in their column's font, found once rather than by its name for
    // every cell.
    std::vector<std::shared_ptr<Advances>> ofColumn;
    for (const Column &col : std::as_const(cols))
        ofColumn.push_back(advancesOf(col.font));
    for (int r = 0; r < band.rowCount(); ++r) {
        const QStringList texts = band.cellTexts(r);
        for (int c = 0; c < columns; ++c)
            measure(cols[c], texts[c], *ofColumn[c]);
    }
    // The sums below the band: in their own (often bold) font.
    for (int r = row + 1; r < t->rows(); ++r)
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() != r || cell.column() != c || cell.columnSpan() != 1)
                continue;
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
                for (auto it = b.begin(); !it.atEnd(); ++it)
                    measure(cols[c], it.fragment().text(), *advancesOf(it.fragment().charFormat().font().resolve(d->defaultFont())));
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

// Every column's width and the table's from the template, none from what the rows hold:
// each document of the rows (each page's, each shape's, the trailer's) then gives each
// column the same place, and the longest text of a long list widens no column on the page
// it is on. A column the template gives no width gets a share of the room the others
// leave, in proportion to its width with a figure in each of its slots (natural: laid out
// so in t, which sizes it by its head and the band's own text); a table with no width
// takes the body's. t gets the widths, and doc is laid out anew.
void ReportDocument::fixColumnWidths(QTextDocument &doc, QTextTable &t, const std::function<double(int)> &natural)
{
    QTextTableFormat format = t.format();
    QList<QTextLength> widths = format.columnWidthConstraints();
    const int columns = t.columns();
    const auto sized = [](const QTextLength &w) { return w.type() != QTextLength::VariableLength; };
    if (sized(format.width()) && widths.size() == columns && std::all_of(widths.begin(), widths.end(), sized))
        return;
    m_tableWidth = sized(format.width()) ? format.width() : QTextLength(QTextLength::PercentageLength, 100);
    const double tablePx = m_tableWidth.value(bodyRect().width());
    widths.resize(columns);
    double given = 0, unsized = 0;
    for (int c = 0; c < columns; ++c) {
        if (!sized(widths[c]))
            unsized += qMax(1.0, natural(c));
        else
            given += widths[c].type() == QTextLength::PercentageLength ? widths[c].rawValue()
                                                                         : 100 * widths[c].rawValue() / qMax(1.0, tablePx);
    }
    // Columns given all the room still leave each of the others a little of it.
    const double left = qMax(100 - given, 5.0 * std::count_if(widths.begin(), widths.end(), [&](const QTextLength &w) {
                                              return !sized(w);
                                          }));
    for (int c = 0; c < columns; ++c)
        if (!sized(widths[c]))
            widths[c] = QTextLength(QTextLength::PercentageLength, left * qMax(1.0, natural(c)) / unsized);
    m_columnWidths = widths;
    format.setWidth(m_tableWidth);
    format.setColumnWidthConstraints(widths);
    t.setFormat(format);
    doc.documentLayout()->documentSize();
}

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
        if (m_tableWidth.type() != QTextLength::VariableLength)
            format.setWidth(m_tableWidth);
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

} // namespace report
