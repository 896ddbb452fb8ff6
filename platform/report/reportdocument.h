#pragma once
// A prepared report: the filled-in body laid out into pages, with the page header and
// footer drawn on each. Layout happens at 96 dots per inch whatever the screen, so a
// report breaks its pages the same in the preview, on paper and in a PDF.
//
// A body whose list is a table band (the usual list or ledger print) is laid out row by
// row: each shape of row (how many lines each cell wraps to, counted from the cell's own
// text: a cell of one paragraph in one font by its characters' widths, a cell of several
// paragraphs or fonts a paragraph at a time through a text layout in its formats, see
// CellShapes) is measured once by the text layout, the rows are placed by arithmetic with the same page-break rules the text
// layout applies, and a page is drawn only when it is shown, printed or exported. Its rows
// are drawn from their shapes' measures: the borders and backgrounds as plain fills, each
// cell's text through a text layout of its own. The rows below the band (the sums) are
// measured and drawn the same way, each on its own. A page those measures do not cover
// (cells with more than plain text, a picture) is drawn through a document of its rows. What follows
// the table (a document's totals and signatures) is laid out once, with the table's last
// row, where the row layout put that row, and breaks over pages as in the whole body.
// A list whose rows those measures do not cover (a table in a cell, a row running over a
// page's edge that only its document draws, a barcode or a picture a field chooses, a page
// the calibration does not match) is laid out page by page on documents of each page's
// rows (pagerows.cpp), each reading only the pictures its rows show: the same guarantees,
// each page drawn and read from its own document. Any other body (a band's table in
// another table's cell, a band of blocks, several bands, none) goes in parts, page by page
// on documents of each page's parts (flowlayout.cpp): each repetition of a band, and each
// block of the fixed HTML between them, whole on one page.
//
// Labels go by rows too: a row of labels that does not fit goes whole to the next page, so
// that no label is cut over a page edge; what follows them goes below their last row, as
// a document's totals below its table (or, where that placing refuses, on a document of the
// last page's rows followed by it). No labels at all make a page of what stands around them. Rows of one shape (each paragraph's lines as the
// text layout breaks them, at the widths its widest words give) are measured once, the
// pages placed by arithmetic and each row drawn at the top worked out for it: the first
// row drawn of those laid out alike (every paragraph in the same place, at the same width,
// with the same lines) from a document of its own, which is recorded; the others from that
// record, their borders and backgrounds as fills and each paragraph's text through a text
// layout of its own, checked to break into the recorded lines (a row that does not goes
// through its document), and each barcode (alone in its paragraph, or on a line of its own
// after the paragraph's text) by its name where the recorded row had its own, when it is of
// that size. A page near a label wider than its column (it widens the column for its
// page's rows) is found and drawn on a document of its own rows. Their barcodes are drawn
// only while their page is (see barcode::resourceName).
//
// A band row stands whole on one page: one that does not fit below the rows before it goes
// whole to the next page (only a row taller than a page runs over pages).
//
// Lines break at spaces, between Chinese characters and after hyphens and slashes; a word
// of a name longer than its column breaks anywhere. A figure, a date or a code stays whole:
// a band column too narrow for the widest of them over the whole list (its sums included)
// takes the room it lacks from the columns of names beside it where a smaller font (down to
// 6 pt) is not enough; and a cell whose own figure or code is still too wide prints smaller,
// at the largest size at which it fits, never below 6 pt, its column's other cells at the
// template's size.

#include "platform/report/cellshapes.h"
#include "platform/report/reportrender.h"
#include "platform/report/textcache.h"

#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QSet>
#include <QStringList>
#include <QTextLength>
#include <QTextOption>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QPagedPaintDevice;
class QTextDocument;
class QTextLayout;
class QTextTable;

namespace report {

class WordWidths;

// A solid fill that a page draws (a border or a cell's background).
struct ReportFill {
    QRgb color;
    QRectF rect;
};

class ReportDocument
{
public:
    // Called after each page of a long job: pages done of pages. False stops the job.
    using Progress = std::function<bool(int done, int total)>;

    ReportDocument();
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    // Lays the body out. The progress call hears of the pages counted so far (of 0: the
    // total is not known yet); when it returns false the document stays empty.
    bool build(const RenderOutput &html, const QPageLayout &layout, const Progress &progress = {});
    // For tests only: the body laid out whole, as one document, a band's columns fitted as
    // the row layouts fit them: the layout those are held to (each row's texts in their
    // order, no more pages). A report is never laid out so: the whole document divides a
    // row between pages.
    bool buildWhole(const RenderOutput &html, const QPageLayout &layout);
    bool isEmpty() const { return !m_body && !m_band && !m_flow; }
    // True when the body was laid out row by row (see above).
    bool isLaidOutByRows() const { return bool(m_band); }
    // True when those rows were placed on documents of each page's rows (see layoutPages)
    // rather than by the measures of their shapes.
    bool isLaidOutByPageDocuments() const { return m_band && m_pageRows; }
    // True when the body went in parts (see BodyFlow): a band that is no table's rows of its
    // own, several bands, or none; each page on a document of its parts (see flowlayout.cpp).
    bool isLaidOutInParts() const { return bool(m_flow); }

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
    // to this report's page layout. False when the device cannot be painted on or the
    // progress call stopped the job.
    bool paint(QPagedPaintDevice &device, int from = 1, int to = 0, const Progress &progress = {}) const;
    // Writes the PDF (pages from..to) whole or not at all: a failed or stopped export
    // leaves no file (and an older file of that name as it was). *error: why the file was
    // not written (empty when the export was stopped or there is nothing to export).
    bool exportPdf(const QString &path, const QString &title = QString(), const Progress &progress = {},
                   QString *error = nullptr, int from = 1, int to = 0) const;
    // Prints pages from..to on a printer set to this report's page layout. A printer
    // that writes a PDF file (the print dialog's printing to a file) gets the file
    // exportPdf writes, on the paper chosen there, so that its text reads back as printed
    // rather than as the look-alike characters Qt's PDF engine names.
    // *error: why a PDF file was not written.
    bool print(QPrinter &printer, int from = 1, int to = 0, const Progress &progress = {},
               QString *error = nullptr) const;
    QImage pageImage(int page, int dpi) const;

    // Band rows are drawn directly (borders as fills, each cell's text through its own
    // text layout) rather than through a document of the page, and rows of labels each
    // from a document of its own; off, every page goes through the document. The two look
    // the same.
    void setDirectRowPainting(bool on) { m_direct = on; }
    // Whether a page (1-based) is drawn that way: a page of band rows and the rows below
    // the band is (a row running over its edge included); one with a row that is not just
    // text in plain borders and backgrounds goes through its document. So is a page of
    // labels whose columns are the template's.
    bool drawsRowsDirectly(int page) const;
    // How many rows of labels a page (1-based) draws from their shape's paint record, laid
    // out by no document (see LabelPaint).
    int labelRowsFromRecords(int page) const;

private:
    // A band table's columns against the widest figure or code each holds over the whole
    // list (its rows and the sums below): a column whose figures or codes do not fit even at
    // the smallest size gets the room it lacks from columns of names (widths), and a column
    // too narrow for one of them its text's room (room), in which each of its cells too wide
    // prints smaller. Every document of the band's rows applies both (applyColumnFits), so
    // no figure or code breaks and every page gives each column the same place.
    struct ColumnFit {
        QList<QTextLength> widths;   // the columns as fitted (empty: the template's)
        QTextLength tableWidth;      // the table's width, where the template gives none
        // By column: the room its text has, for a column some cell of which prints smaller
        // (0: none of its cells does; empty: no column's).
        QList<double> room;
        bool isEmpty() const { return widths.isEmpty() && room.isEmpty(); }
    };
    // Everything of an earlier build cleared, the page's header and footer measured, and a
    // band's columns fitted.
    void startBuild(const RenderOutput &html, const QPageLayout &layout);
    // An empty document set up for layout at 96 dpi, with the report's images.
    std::unique_ptr<QTextDocument> newDocument() const;
    // The body (page 0, laid out into pages) or a header or footer for one page.
    std::unique_ptr<QTextDocument> pageDocument(const QString &html, int page) const;
    // The header's (or footer's) document for a page, kept for the next page when it shows
    // no page number.
    const QTextDocument &marginDocument(bool footer, int page) const;
    struct MarginDocument {
        std::unique_ptr<QTextDocument> doc;
        int page = 0;
        // Where the page number stands in it, each place's start and length: the next
        // page changes only those characters (empty: the next page lays it out anew).
        QList<QPair<int, int>> numbers;
    };
    mutable MarginDocument m_margins[2];
    std::unique_ptr<QTextDocument> numberedDocument(const QString &html, int page, QList<QPair<int, int>> *places) const;
    // A document laid out at the body's width, in pages of pageHeight (0: one long page);
    // trailing: how many of its frames follow the band's table.
    std::unique_ptr<QTextDocument> layoutDocument(const QString &html, double pageHeight = 0, int trailing = 0) const;
    QRectF bodyRect() const;   // in layout pixels on the paper
    enum class RowLayout { Done, Unsuited, Stopped };
    RowLayout layoutRows(const Progress &progress);
    RowLayout layoutLabels(const Progress &progress);
    // The band rows placed page by page on documents of each page's rows: for every list
    // layoutRows does not take (see pagerows.cpp). Each page's RowPage holds the rows of
    // its document, and `back` which of that document's pages it is.
    RowLayout layoutPages(const Progress &progress);
    QString pageRowsHtml(bool firstPage, int first, int last, bool trailer) const;
    QTextDocument &pageRowsDocument(int page) const;
    QString pageRowsText() const;
    void paintPageRows(QPainter &p, int page) const;
    int pageRowsTotal() const;   // the band rows and the rows after the band
    // A body in parts placed page by page, each page on a document of the parts it shows;
    // a page's RowPage holds the first and last of those parts' units (a band's repetition,
    // a row after a band, a fixed part), numbered over the whole body (see flowlayout.cpp).
    RowLayout layoutFlow(const Progress &progress);
    bool addPages(int first, int last, int pages, const Progress &progress);
    QString flowHtml(int first, int last) const;
    QString flowText() const;
    std::shared_ptr<const BodyFlow> m_flow;
    QList<int> m_flowStart;   // by part: the number of its first unit; last: the units in all
    // A band's table in parts fitted as the band kept as rows is (fitColumns), each on a
    // document of its part with one row: by part (empty for a part of no band table).
    void fitFlowColumns();
    QList<ColumnFit> m_flowFits;
    // Each band table of a document of parts given its part's fit.
    void applyFlowFits(QTextDocument &doc) const;
    bool m_pageRows = false;
    mutable std::unique_ptr<QTextDocument> m_pageRowsDoc;   // the last page's drawn or read
    mutable int m_pageRowsDocPage = 0;                      // ... and its first page
    // The trailer after the table's last row (lastRow), whose text starts at lastTop and
    // ends at lastBottom on the last page of rows; widths: the table's column widths.
    // rowHtml, when given, stands for the last row there (one that ran on from the pages
    // before, of which only the end shows).
    RowLayout placeTrailer(int lastRow, double lastTop, const QList<QTextLength> &widths, double lastBottom,
                           const QString &rowHtml = QString());
    // What follows the labels on a document of the last page's rows, when placeTrailer
    // cannot place it.
    void placeTrailerWithPage();
    QStringList trailerTexts(int page) const;
    bool isLabels() const { return m_band && m_band->columns > 0; }
    // A page of labels (1-based) as a document of its rows, laid out.
    std::unique_ptr<QTextDocument> labelPage(int page) const;
    // How a page of labels is drawn, told part by part with how far down the page each
    // goes: what stands above the table as a document, then each row of labels at the top
    // the layout gave it, from its shape's paint record (`recorded`, when given, which may
    // refuse a row) or else from a document of that row alone (`part`). False for a page
    // whose rows widen a column, or a row that does not lay out as one row of the table:
    // its document draws the page (the rows recorded so far are then not drawn).
    struct LabelPaint;
    using LabelPart = std::function<void(const QTextDocument &doc, double dy)>;
    using LabelRecorded =
        std::function<bool(const std::shared_ptr<const LabelPaint> &paint, const QStringList &texts, double dy)>;
    bool labelParts(int page, const LabelPart &part, const LabelRecorded &recorded = {}) const;
    bool drawsLabelRows(int page) const;
    // Each row of labels: how far below its top its labels end and where the next row
    // starts; rows of one shape share one (m_rowShape).
    struct LabelRow {
        double bottom = 0, advance = 0;
        bool widens = false;   // a label in it is wider than its column
        // Rows laid out alike (each paragraph's place, width and lines, the labels'
        // attributes) are drawn from one paint record (m_labelPaint); -1: drawn from a
        // document of the row (the labels have no shapes, or the row widens a column).
        int paintClass = -1;
    };
    QList<LabelRow> m_labelRows;
    // By column: its label's paragraphs as cells of a band row (their texts from a label's
    // values, see BandRows::cellTextsOf); empty when the labels have no shapes.
    QList<BandRows> m_labelParagraphs;
    // Every paragraph's text of a row of labels, label by label, then the values that are
    // HTML (a barcode's picture, or the text shown for it), label by label.
    QStringList labelTexts(int row) const;
    QSet<int> m_widenedPages;   // pages of labels drawn through their document
    QString labelPageHtml(bool firstPage, int first, int last) const;
    QString labelPageHtmlOf(bool firstPage, const QString &rowsHtml) const;
    // The band kept as rows: its fit (m_fit).
    void fitColumns();
    // A band row with a figure in each slot, and a document of the band's table around it
    // laid out for fitting (see columnfit.cpp).
    static QString sampleRow(const BandRows &band);
    std::unique_ptr<QTextDocument> fitDocument(const QString &html) const;
    // The fit of a band's table t, laid out in d with one band row (a figure in each slot) at
    // its row `row` and the rows after the band below it; across: the width the table's own
    // width is of (the body's, or the cell's it stands in).
    ColumnFit fitColumns(QTextDocument &d, QTextTable &t, int row, const BandRows &band, double across) const;
    // Every column of t given a width, and the table one, where the template leaves them to
    // the content (see columnfit.cpp), into fit; natural: a column's width as t laid it out.
    void fixColumnWidths(QTextDocument &doc, QTextTable &t, double across, const std::function<double(int)> &natural,
                         ColumnFit *fit) const;
    // The band's fit applied to its table: trailing: how many of the document's frames
    // follow the band's table (the trailer's); the table's first fitFrom rows below the
    // heads keep the template's sizes.
    void shrinkColumns(QTextDocument &doc, int trailing = 0, int fitFrom = 0) const;
    // Each table given its fit (from its row fitFrom below the heads on), in one edit.
    using TableFit = std::pair<QTextTable *, const ColumnFit *>;
    void applyColumnFits(QTextDocument &doc, const QList<TableFit> &tables, int fitFrom = 0) const;
    bool writePdf(const QString &path, const QString &title, const QPageLayout &paper, int from, int to,
                  const Progress &progress, QString *error = nullptr) const;
    QString rowsHtml(int first, int last) const;
    void paintRows(QPainter &p, int page) const;
    bool paintRowsDirect(QPainter &p, int page) const;
    QStringList rowTexts(int page) const;
    QStringList paragraphTexts(int row) const;

    std::unique_ptr<QTextDocument> m_body;
    QString m_headerHtml, m_footerHtml;
    QHash<QString, QImage> m_images;
    QPageLayout m_layout;
    double m_headerHeight = 0, m_footerHeight = 0;
    int m_pages = 0;
    std::unique_ptr<QImage> m_layoutDevice;

    // Row by row: band rows 0..n-1, then the table's rows after the band.
    struct RowPage {
        int first = 0;      // first row drawn (it may have started on an earlier page)
        int last = -1;      // last row drawn (it may run on to the next page)
        int back = 0;       // how many pages before this one the first row started
        double from = 0;    // where the first row's text starts on the page it starts on
    };
    // A row's lines, cell by cell, each line's height: a cell printed smaller has shorter
    // lines than the rest, and each cell's lines break over a page on their own.
    struct RowLines {
        QList<QList<double>> cells;
        // A band row's: by cell, the scale its text prints at (empty: every cell at the
        // template's size).
        QList<double> scales;
        double content = 0;    // the tallest cell's lines
        double firstLine = 0;  // the shortest first line: the row stays if that one fits
        double height = 0;     // from the row's text start to the next row's
    };
    // Where a row, its text starting at y on the page it starts on, is on the page `back`
    // pages later (see spanOn).
    struct RowSpan {
        double shift = 0;        // where the row's text top goes for its fills (and its document)
        double top = -1e9;       // what of it shows: below the column heads on a page it runs on to,
        double bottom = 1e9;     // above its last line shown on a page it runs on from
        bool ends = true;        // it ends on this page ...
        double next = 0;         // ... and the next row's text starts here
        bool uniform = true;     // its document moved by shift and cut at top and bottom shows it
    };
    using LinePlaced = std::function<void(int cell, int line, double y)>;
    RowSpan spanOn(const RowLines &row, int back, double y, const LinePlaced &onPage = {}) const;
    const RowLines &linesOf(int row) const;
    // The spans of a page's first row (when it runs on from an earlier page) and last row
    // (when it runs on to the next); false when the page has none.
    bool runOnSpans(int page, RowSpan *first, RowSpan *last) const;
    // A page whose row runs over a page edge with cells of lines of different heights:
    // only the direct drawing places each cell's lines as the layout does.
    bool needsDirectDrawing(int page) const;
    std::shared_ptr<const BandRows> m_band;
    QList<RowPage> m_rowPages;
    double m_firstTop = 0;     // where the first band row's text starts on page 1
    double m_nextTop = 0;      // ... and the first row's on each later page
    double m_runOnTop = 0;     // ... and a cell's first line there when its row runs on
    double m_pageEnd = 0;      // the lowest a line's foot may reach on a page
    double m_pageStep = 0;     // the page's height as the layout counts it
    double m_rowGap = 0;       // padding and border above a row's text
    QList<RowLines> m_shapeLines;   // by shape
    // The band row's cells, paragraph by paragraph, each character in its format.
    CellShapes m_cellShapes;
    QList<bool> m_plainCells;  // by band cell: its lines are counted from its text alone
    QList<RowLines> m_afterLines;   // the rows after the band
    QStringList m_firstText;   // body text above the band on page 1 (with the column heads)
    QStringList m_headText;    // the column heads repeated on later pages
    QList<QStringList> m_afterText;

    // How a band row of one shape is drawn without a document: the fills of its borders
    // and backgrounds, and where each cell's text goes. Rows are placed by their text
    // top; the fills of the page's last row include the table's bottom edge.
    struct RowPaint {
        bool ok = false;
        double height = 0;
        QList<ReportFill> inner, last;   // x from the body's left, y from the row's text top
        struct Cell {
            int index = 0;       // in the texts: the band's paragraphs (CellShapes), a row below's cells
            int cell = 0;        // the band cell it is in ...
            int line0 = 0;       // ... and how many lines of that cell come before its own
            // By line: how far below where the row's lines before it end (RowLines) it
            // starts: a paragraph's margins, a cell's own padding.
            QList<double> lead;
            QPointF origin;      // where the cell's text layout is drawn
            double width = 0;    // its line width
            QList<QPointF> lines;
            QList<double> heights;
            QFont font;
            QTextOption option;
            QColor color;
        };
        QList<Cell> cells;
        QStringList texts;   // a row below the band: its cells' texts (a band row's come from its values)
    };
    // A row measured on a document of two such rows. values: the band row's slot values;
    // null: the row's own texts as laid out (a row below the band), kept in the result.
    // scales: the band row's, by cell (see RowLines). laidOut: that document, laid out
    // already (else one is).
    RowPaint measureRowPaint(const QString &rowHtml, const QStringList *values, const QList<double> &scales = {},
                             QTextDocument *laidOut = nullptr) const;
    // A band row of one shape, measured on the first row that has it (on laidOut, a
    // document of two rows of laidOutHtml, when that is the sample's).
    RowPaint measureBandRowPaint(int sampleRow, const QList<double> &scales, QTextDocument *laidOut = nullptr,
                                 const QString &laidOutHtml = QString()) const;
    // The values of that sample: a row's with a figure in each empty cell (filled: those cells).
    QStringList paintSample(int row, QList<int> *filled = nullptr) const;
    const RowPaint &paintOf(int row) const;
    QList<RowPaint> m_rowPaint;     // by shape
    QList<RowPaint> m_afterPaint;   // the rows after the band
    // A row of labels of one shape drawn without laying a document out: the fills of its
    // borders and backgrounds and where each paragraph's text goes (nested tables' too),
    // all in the coordinates of the document of the row it was measured on.
    struct LabelPaint {
        bool ok = false;
        double top = 0;   // that row's text top there
        qsizetype texts = 0;   // how many texts a row of the class has (labelTexts)
        QList<ReportFill> fills;
        // Index: in the row's texts (labelTexts), in the order the document holds them.
        QList<RowPaint::Cell> paragraphs;
        // Paragraphs empty in the rows measured: nothing tells how a text there is drawn
        // until a row of the class with a text there is measured too.
        QList<int> blank;
        // By paragraph: laid out once where its text is the template's own (else null).
        std::vector<std::shared_ptr<const QTextLayout>> fixed;
        // Barcodes, each the whole of its paragraph or on a line of its own after its text
        // (index as above): a row whose picture there is of this size draws its own where
        // the measured row drew its.
        struct Picture {
            int index = 0;
            int value = 0;    // where the row's texts hold the picture's HTML
            double top = 0;   // its paragraph's top
            QRectF rect;
            QSizeF size;      // as the row's HTML gives it
            bool alone = true;   // the whole of its paragraph (else after the paragraph's text ...
            double textAscent = 0;   // ... whose last line rises this far above its baseline)
        };
        QList<Picture> pictures;
    };
    // Rows of labels drawn from their records, each dy below where its record was measured:
    // the record (its fills), and its texts' layouts.
    struct LabelDrawing {
        // A paragraph's text, or (no layout) the barcode named picture drawn into rect; and
        // what the paragraph reads as (empty: read with its text).
        struct Text {
            const QTextLayout *layout;
            QPointF at;
            QColor color;
            QString picture;
            QRectF rect;
            QString read;
        };
        struct Row {
            std::shared_ptr<const LabelPaint> paint;
            double dy = 0;
            std::vector<Text> texts;
        };
        std::vector<Row> rows;
        std::vector<std::unique_ptr<QTextLayout>> layouts;   // those not kept in a record
    };
    // Adds a row drawn from paint with these texts; false (nothing added) when a text does
    // not lay out as the record's.
    bool addRecordedRow(LabelDrawing *drawing, const std::shared_ptr<const LabelPaint> &paint, const QStringList &texts,
                        double dy) const;
    // The record of a row of labels laid out in doc (its table t); not ok when the row holds
    // more than paragraphs of plain text in plain borders and backgrounds. Given the record
    // of its class so far (known), the paragraphs blank there are taken from this row.
    std::shared_ptr<const LabelPaint> measureLabelPaint(const QTextDocument &doc, const QTextTable &t, int row,
                                                        const LabelPaint *known = nullptr) const;
    mutable QHash<int, std::shared_ptr<const LabelPaint>> m_labelPaint;   // by paint class (LabelRow)
    QList<int> m_rowShape;        // band row -> shape
    ColumnFit m_fit;   // the band table's columns (see fitColumns)
    mutable std::unique_ptr<WordWidths> m_words;   // the characters' advances, font by font
    QString m_plainRow;           // the HTML of a band row of one line
    bool m_direct = true;
    // What follows the table, laid out with the table's last row (see placeTrailer): its
    // first page is the last page of rows; the trailer starts below trailerTop there.
    std::unique_ptr<QTextDocument> m_trailerDoc;
    double m_trailerTop = 0;
    int m_trailerFrom = 0;      // the trailer's first position in m_trailerDoc
    int m_trailerFrames = 0;    // the top-level frames (tables) the trailer makes
    // The column heads, laid out once: on page 1 (with what stands above the table) and on
    // later pages.
    mutable std::unique_ptr<QTextDocument> m_headDoc[2];
    mutable QList<ReportFill> m_headFills[2];   // of those, in their own coordinates
    mutable double m_headRowTop[2] = {0, 0};    // where their band row starts (NaN: no band row)
    // Their paragraphs, each drawn through the text layout that checked it (see
    // measureParagraph) over those fills; not direct: the heads' document draws them.
    struct HeadText {
        std::shared_ptr<const QTextLayout> layout;
        QPointF origin;   // in the heads' document
        QColor color;
    };
    mutable std::vector<HeadText> m_headTexts[2];
    mutable bool m_headDirect[2] = {false, false};
    bool measureHeadTexts(int kind) const;
    // The band rows' cells laid out by the direct drawing, by their place in a row's shape.
    mutable TextCache m_cellTexts;
};

} // namespace report
