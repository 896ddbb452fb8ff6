// The band table's columns fitted to the widest figure or code each holds over the list
// (as the layout draws it at the smallest size): room taken from columns of names where a
// smaller font is not enough, down to a character a line where the figures need it, and
// each cell too wide for its column printed smaller.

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

// A band row with a figure in each slot: one that fits any column, so that only the
// template's widths and the heads size the columns.
QString ReportDocument::sampleRow(const BandRows &band)
{
    QStringList sample(band.gaps.size());
    for (const QList<BandRows::CellPart> &cell : band.cells)
        for (const BandRows::CellPart &part : cell)
            if (part.slot >= 0)
                sample[part.slot] = QStringLiteral("0");
    return band.htmlOf(sample);
}

// A document of a band's table around its sample row, laid out at the body's width
// wrapping anywhere, so that nothing widens a column beyond the template's width.
std::unique_ptr<QTextDocument> ReportDocument::fitDocument(const QString &html) const
{
    auto d = newDocument();
    QTextOption anywhere = d->defaultTextOption();
    anywhere.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    d->setDefaultTextOption(anywhere);
    d->setTextWidth(bodyRect().width());
    d->setHtml(html);
    d->documentLayout()->documentSize();
    return d;
}

void ReportDocument::fitColumns()
{
    m_fit = ColumnFit();
    const BandRows &band = *m_band;
    auto d = fitDocument(band.docHead + band.before + band.tableOpen + band.head + sampleRow(band)
                         + band.after.join(QString()) + band.docTail);
    if (QTextTable *t = lastTable(*d))
        m_fit = fitColumns(*d, *t, t->format().headerRowCount(), band, bodyRect().width());
}

ReportDocument::ColumnFit ReportDocument::fitColumns(QTextDocument &doc, QTextTable &table, int row, const BandRows &band,
                                                     double across) const
{
    ColumnFit fit;
    QTextDocument *d = &doc;
    QTextTable *t = &table;
    const int columns = int(band.cells.size());
    if (t->columns() != columns || t->rows() != row + 1 + band.after.size())
        return fit;

    // The widest run of a text that no line may break, by the sum of its characters'
    // advances, then measured whole.
    struct Column {
        QFont font;
        double width = 0;     // the text's room in the template
        WordWidths::Widest need;   // the widest word of the column
        double least = 0;          // its width at the smallest size
    };
    QList<Column> cols(columns);
    WordWidths &words = *m_words;
    for (int c = 0; c < columns; ++c) {
        const QTextTableCell cell = t->cellAt(row, c);
        const QTextBlock b = cell.firstCursorPosition().block();
        if (cell.column() != c || !b.layout() || b.layout()->lineCount() < 1)
            return fit;
        cols[c].width = b.layout()->lineAt(0).width();
        // As the layout takes it: what the cell leaves unsaid comes from the document.
        cols[c].font = (b.begin().atEnd() ? b.charFormat() : b.begin().fragment().charFormat()).font().resolve(d->defaultFont());
    }
    fixColumnWidths(*d, *t, across, [&](int c) { return cols[c].width; }, &fit);
    for (int c = 0; c < columns; ++c)
        cols[c].width = t->cellAt(row, c).firstCursorPosition().block().layout()->lineAt(0).width();
    for (int r = 0; r < band.rowCount(); ++r) {
        const QStringList texts = band.cellTexts(r);
        for (int c = 0; c < columns; ++c)
            words.widen(&cols[c].need, texts[c], cols[c].font);
    }
    // The sums below the band: in their own (often bold) font.
    for (int r = row + 1; r < t->rows(); ++r)
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() != r || cell.column() != c || cell.columnSpan() != 1)
                continue;
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
                for (auto it = b.begin(); !it.atEnd(); ++it)
                    words.widen(&cols[c].need, it.fragment().text(), it.fragment().charFormat().font().resolve(d->defaultFont()));
                if (b == cell.lastCursorPosition().block())
                    break;
            }
        }
    for (Column &col : cols)
        col.least = col.need.word.isEmpty() ? 0.0 : words.smallestWidth(col.need.word, col.need.font);
    // A column whose figures or codes do not fit even at the smallest size takes the room
    // they lack from the columns beside it: names and notes wrap onto more lines (each
    // keeping at least two characters' width), other codes print smaller (down to the
    // smallest size). Where that is not room enough (a list of many columns of figures),
    // the others give more, in proportion to what each still has: a name or a note down to
    // a character a line, or to its widest word at the smallest size. The widths are one
    // set for the whole list, fitted to the widest text of any of its rows.
    QList<QTextLength> widths = t->format().columnWidthConstraints();
    const QList<QTextLength> fromTemplate = widths;
    // Again while the layout's whole pixels leave a column short of what it was given (they
    // move a column's edge by a pixel or two either way); in the end the widths that leave
    // the fewest columns short of their figures.
    double margin = 1;
    const auto apply = [&](const QList<QTextLength> &to) {
        QTextTableFormat format = t->format();
        format.setColumnWidthConstraints(to);
        t->setFormat(format);
        d->documentLayout()->documentSize();
        for (int c = 0; c < columns; ++c)
            cols[c].width = t->cellAt(row, c).firstCursorPosition().block().layout()->lineAt(0).width();
    };
    // How short the columns are of their widest figures: how many, then by how much.
    const auto shortOfFigures = [&] {
        double sum = 0;
        for (const Column &col : cols)
            sum += col.least > col.width ? 1e4 + col.least - col.width : 0.0;
        return sum;
    };
    double leastShort = shortOfFigures();
    QList<QTextLength> best = fit.widths;
    for (int pass = 0; pass < 6; ++pass) {
        const double perCent = across / 100;
        QList<double> lack(columns, 0.0), spare(columns, 0.0), more(columns, 0.0);
        double lacking = 0, spared = 0, further = 0;
        const auto measure = [&](double edge) {
            lacking = spared = further = 0;
            for (int c = 0; c < columns && c < widths.size(); ++c) {
                lack[c] = spare[c] = more[c] = 0;
                if (widths[c].type() != QTextLength::PercentageLength)
                    continue;
                const Column &col = cols[c];
                const double room = col.width - edge;
                // After the first step only a column its figure does not fit takes more:
                // one a pixel's rounding left at the edge of its margin stays as it is.
                if (pass == 0 ? col.least > room : col.least > col.width) {
                    lacking += lack[c] = col.least - room + edge;
                } else {
                    spared += spare[c] = qMax(0.0, room - qMax(col.least, 2 * pixelsOf(col.font)) - edge);
                    further += more[c] = qMax(0.0, room - qMax(col.least, pixelsOf(col.font)) - edge) - spare[c];
                }
            }
        };
        // Each column's text keeps a pixel beyond its widest word on either side (the
        // layout's whole pixels move its edges by about that much), or half of one where the
        // page has not that much room; names give more only when that is still not enough.
        if (pass == 0) {
            measure(margin);
            if (lacking > spared)
                margin = 0.5;
        }
        measure(margin);
        if (lacking <= 0 || spared + further <= 0)
            break;
        {
            const double moved = qMin(lacking, spared + further);
            const double fromSpare = qMin(moved, spared), fromMore = moved - fromSpare;
            // Where the page has not the room for all of them, as many columns as it has room
            // for get all they lack, those that lack least first, rather than each a part and
            // none enough: the figures of the others print split, at the smallest size.
            QList<double> given(columns, 0.0);
            {
                QList<int> order;
                for (int c = 0; c < columns; ++c)
                    if (lack[c] > 0)
                        order.append(c);
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lack[a] < lack[b]; });
                double left = moved;
                for (int c : std::as_const(order)) {
                    given[c] = moved >= lacking ? lack[c] : qMin(lack[c], left);
                    left -= given[c];
                }
            }
            for (int c = 0; c < columns && c < widths.size(); ++c) {
                const double px = lack[c] > 0 ? given[c]
                                              : -(spared > 0 ? spare[c] * fromSpare / spared : 0.0)
                                                    - (further > 0 ? more[c] * fromMore / further : 0.0);
                if (px == 0)
                    continue;
                widths[c] = QTextLength(QTextLength::PercentageLength, widths[c].rawValue() + px / perCent);
            }
            fit.widths = widths;
            apply(widths);
            if (shortOfFigures() < leastShort || pass == 0) {
                leastShort = shortOfFigures();
                best = widths;
            }
            if (leastShort <= 0)
                break;
        }
    }
    if (fit.widths != best) {
        widths = best.isEmpty() ? fromTemplate : best;
        fit.widths = best;
        apply(widths);
    }
    // A column holding a word wider than its text's room: each of its cells whose own word
    // is prints smaller (see shrinkColumns), the others at the template's size.
    bool shrinks = false;
    for (int c = 0; c < columns; ++c) {
        const Column &col = cols[c];
        const bool fixed = c < widths.size() && widths[c].type() != QTextLength::VariableLength;
        // A little room to spare: a measure of a word's parts may differ from the layout's
        // by a fraction of a pixel.
        const double room = col.width - 2;
        const bool narrow = fixed && col.need.width > room && room > 0;
        shrinks = shrinks || narrow;
        fit.room.append(narrow ? room : 0.0);
    }
    if (!shrinks)
        fit.room.clear();
    return fit;
}

// Every column's width and the table's from the template, none from what the rows hold:
// each document of the rows (each page's, each shape's, the trailer's) then gives each
// column the same place, and the longest text of a long list widens no column on the page
// it is on. A column the template gives no width gets a share of the room the others
// leave, in proportion to its width with a figure in each of its slots (natural: laid out
// so in t, which sizes it by its head and the band's own text); a table with no width
// takes the body's. t gets the widths, and doc is laid out anew.
void ReportDocument::fixColumnWidths(QTextDocument &doc, QTextTable &t, double across,
                                     const std::function<double(int)> &natural, ColumnFit *fit) const
{
    QTextTableFormat format = t.format();
    QList<QTextLength> widths = format.columnWidthConstraints();
    const int columns = t.columns();
    const auto sized = [](const QTextLength &w) { return w.type() != QTextLength::VariableLength; };
    if (sized(format.width()) && widths.size() == columns && std::all_of(widths.begin(), widths.end(), sized))
        return;
    fit->tableWidth = sized(format.width()) ? format.width() : QTextLength(QTextLength::PercentageLength, 100);
    const double tablePx = fit->tableWidth.value(across);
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
    fit->widths = widths;
    format.setWidth(fit->tableWidth);
    format.setColumnWidthConstraints(widths);
    t.setFormat(format);
    doc.documentLayout()->documentSize();
}

// The columns as fitted, and each cell whose figure or code is wider than its column at the
// size that it fits (its every paragraph and piece of text, an empty paragraph too: a text
// put in it, the direct painting's sample, takes the paragraph's font). A cell's size
// follows from its own text alone, so that each document of a row (each page's, each
// shape's, the trailer's) prints it alike.
void ReportDocument::shrinkColumns(QTextDocument &doc, int trailing, int fitFrom) const
{
    if (m_fit.isEmpty())
        return;
    if (QTextTable *t = lastTable(doc, trailing))
        applyColumnFits(doc, {{t, &m_fit}}, fitFrom);
}

void ReportDocument::applyColumnFits(QTextDocument &doc, const QList<TableFit> &tables, int fitFrom) const
{
    struct Change {
        int from, to;
        QTextCharFormat format;
    };
    QList<Change> changes;
    QList<WordWidths::Run> runs;
    for (const auto &[t, fit] : tables) {
        if (!fit->widths.isEmpty() && t->columns() == fit->widths.size()) {
            QTextTableFormat format = t->format();
            format.setColumnWidthConstraints(fit->widths);
            if (fit->tableWidth.type() != QTextLength::VariableLength)
                format.setWidth(fit->tableWidth);
            t->setFormat(format);
        }
        if (t->columns() != fit->room.size())
            continue;
        for (int r = t->format().headerRowCount() + fitFrom; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                if (fit->room[c] <= 0 || cell.row() != r || cell.column() != c || cell.columnSpan() != 1)
                    continue;
                const QTextBlock last = cell.lastCursorPosition().block();
                runs.clear();
                for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
                    bool joins = false;   // a paragraph's first piece starts a word
                    for (auto it = b.begin(); !it.atEnd(); ++it) {
                        const QFont f = it.fragment().charFormat().font().resolve(doc.defaultFont());
                        QString text = it.fragment().text();
                        text.remove(QChar::ObjectReplacementCharacter);   // a picture: no text
                        if (joins && runs.last().second == f)
                            runs.last().first += text;
                        else
                            runs.append({text, f});
                        joins = true;
                    }
                    if (b == last)
                        break;
                }
                const double scale = m_words->cellScale(runs, fit->room[c]);
                if (scale >= 1)
                    continue;
                for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
                    changes.append({-1 - b.position(), 0, smaller(b.charFormat().font(), scale)});
                    for (auto it = b.begin(); !it.atEnd(); ++it) {
                        const QFont f = it.fragment().charFormat().font();
                        changes.append({it.fragment().position(), it.fragment().position() + it.fragment().length(),
                                        smaller(f, scale)});
                    }
                    if (b == last)
                        break;
                }
            }
    }
    if (changes.isEmpty())
        return;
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
