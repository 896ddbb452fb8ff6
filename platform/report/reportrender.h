#pragma once
// Fills a template in: repeats each band once per row of its data set, puts variables,
// fields, sums and formats in place of the [ ] expressions, names barcodes and loads
// images. The result is plain HTML for QTextDocument plus the images it refers to.

#include "platform/data/rowset.h"
#include "platform/report/reporttemplate.h"

#include <QDate>
#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QTime>
#include <QVector>
#include <functional>
#include <memory>

namespace report {

// The rows of one named data set that the report prints, in print order.
struct DataView {
    QString name;
    const RowSet *rows = nullptr;   // null: not bound (design mode shows field names)
    QVector<int> selected;
};

struct RenderInput {
    const Template *tpl = nullptr;
    QHash<QString, QString> variables;   // lower-case names, values already unquoted
    QList<DataView> dataSets;
    bool designMode = false;             // unbound names print as "[name]"
    QDate today;
    QTime now;
};

// A table whose band repeats row by row, kept as rows rather than as one long text: the
// page layout measures each shape of row once, places the rows by arithmetic and writes
// the HTML of only the rows that the page being drawn shows. The body is then
//   docHead + before + tableOpen + head + band rows + after + tailWithTrailer()
// where what follows the table (trailer: a document's totals and signatures) stands
// between </table> and the body's end.
struct BandRows {
    QString docHead;      // the document up to and with <body>
    QString before;       // what the body shows above the table
    QString tableOpen;    // the start tags of the elements holding the table, and the table's
    QString tableClose;   // the end tags of those
    QString head;         // its column heads (thead), repeated on every page it runs onto
    QStringList after;    // its rows below the band (sums)
    QString docTail;      // from tableClose to the end, without the trailer
    QString trailer;      // what the body shows below the table (may be empty)

    int rowCount() const { return count; }
    QString rowHtml(int row) const;
    // The HTML of a band row whose slots hold these texts.
    QString htmlOf(const QStringList &slotValues) const;
    // The text of each cell of a band row as the laid-out document holds it.
    QStringList cellTexts(int row) const { return cellTextsOf(values(row)); }
    QStringList cellTextsOf(const QStringList &slotValues) const;
    QString wholeRows() const;   // every band row, one after the other
    QString wholeBody() const;   // the body as one document (tests compare against it)
    QString tailWithTrailer() const;   // docTail with the trailer in its place

    // The band row, compiled: HTML pieces with a slot between each two; a slot's value is
    // the text of one [ ] expression for the row.
    struct Slot {
        bool attribute = false;
        int cell = -1;           // cell the text is in (-1: an attribute or outside cells)
        bool html = false;       // the value is HTML already (a label's barcode)
    };
    struct CellPart {
        int slot = -1;           // -1: the literal text
        QString literal;
    };
    QStringList pieces;
    QList<Slot> gaps;   // one per slot
    QList<QList<CellPart>> cells;
    // The rows' slot texts are worked out when a row is laid out or drawn, not kept: the
    // memory a long list takes stays that of a page.
    int count = 0;
    std::function<QStringList(int row)> values;   // one text per slot
    // A picture a field chooses is named in its row's HTML by the file the field gave (as
    // the picture rule took it): the document of a page's rows reads it through this, by
    // that name, when it lays the row out, and lets it go with the page, so that no more
    // pictures are held than a page shows. Null when no field chooses a picture.
    std::function<QImage(const QString &name)> picture;

    // Labels: the band is one label, and a band row is a table row of `columns` labels
    // side by side (0: the band is a table row). values() then takes a label's index and
    // the pieces are what a label's cell holds.
    int columns = 0;
    int labels = 0;
    QString labelOpen;   // a label's cell start tag
};

// A body that is not one band's table (bands in a cell of another table, bands of div or
// paragraph blocks, several bands, none at all): its parts in their order, each standing in
// the elements the template puts around it (open: their start tags from the body in, close:
// their end tags). A page is laid out on a document of its own parts, each unit placed
// whole: a band's repetitions (its table rows, or its blocks), and each block of the fixed
// HTML between them (a paragraph, a table, a division; text between blocks as one). A
// band's rows are worked out as its page is laid out, not kept.
struct FlowPart {
    QString open{}, close{};
    QStringList fixed{};   // fixed HTML (no band), block by block
    // A band: its repetitions (rowHtml) and, for a table's band row, its table: tableOpen,
    // the column heads repeated on each page its rows run onto, the rows below the band
    // (after, each placed whole as a repetition) and tableClose.
    std::shared_ptr<const BandRows> band{};
    // A fixed table of rows: fixed holds its rows, each placed whole as a band's row is, in
    // tableOpen with its column heads (head: a thead) repeated on each page its rows run
    // onto, and tableClose after the last. Empty for other fixed HTML.
    QString tableOpen{}, head{}, tableClose{};
    int units() const { return band ? band->rowCount() + int(band->after.size()) : int(fixed.size()); }
};
struct BodyFlow {
    QString docHead;   // the document up to and with <body>
    QList<FlowPart> parts;
    // Pictures a band's field chooses, read by the document of the page that shows them.
    std::function<QImage(const QString &name)> picture;
    QString fixedHtml() const;   // the parts' fixed HTML, for the title
    QString wholeBody() const;   // the body as one document (tests compare against it)
};

// A text as HTML: escaped, and a line break as <br/> outside an attribute.
QString escaped(const QString &s, bool attribute);

// A barcode as a band's value holds it, the picture's element the filling-in writes
// (<img src="…" width="…" height="…"/>): its resource name and size; false for any other
// value.
bool barcodeOfHtml(const QString &html, QString *name, QSizeF *size);

// The picture a band row's HTML names (see BandRows::picture), read through the picture
// rule again; a null image for any other name.
QImage rowPicture(const QString &templatePath, const QString &name);

struct RenderOutput {
    // Complete HTML documents (head with the template's style sheet). The header and
    // footer still hold [Page] and [TotalPages]; the page painter fills them in per page.
    // The body is a band kept as rows (band, see BandRows) or parts (flow, see BodyFlow).
    QString header, footer;
    // Pictures and backgrounds; a barcode's picture is not among them: its resource name
    // says what it shows, and a page draws it when the page is drawn (barcode.h).
    QHash<QString, QImage> images;   // resource name -> image
    std::shared_ptr<const BandRows> band;
    std::shared_ptr<const BodyFlow> flow;
};

RenderOutput render(const RenderInput &in);

} // namespace report
