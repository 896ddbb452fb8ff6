#pragma once
// A report template: a well-formed HTML file (so that a fault can be pointed at by line
// and column) that QTextDocument renders once the engine has filled it in.
//
//   <html><head>
//     <meta name="page" content="A4"/>            A4, A5, B5, Letter or WIDTHxHEIGHT in mm
//     <meta name="orientation" content="portrait"/>   or landscape
//     <meta name="margins" content="12 10 12 10"/>  top right bottom left, mm
//     <style>...</style>
//   </head><body>
//     <div class="page-header">[comName] 第[Page]页</div>    drawn on every page
//     <div class="page-footer">共[TotalPages]页</div>
//     <tr band="frxDBDataset1"><td>[Line]</td><td>[g_name]</td><td>[jh_zje|￥,0.00;-￥,0.00]</td></tr>
//     <div band="frxDBDataset1" columns="3">...one label...</div>    labels across, then down
//     <barcode type="ean13" value="[g_sptm]" width="36mm" height="16mm" fallback="text"/>
//     <img src="logo.png" width="30mm"/>          relative to the template's folder
//     <img src="picture/[g_sn].jpg"/>             or in the picture folder beside it
//   </body></html>
//
// A template is a file users edit, so reading it has limits: elements nest at most
// kMaxElementDepth deep and tables (label grids included) kMaxTableDepth deep, which
// keeps every later step (checks, filling in, text layout) quick and within its stack.
// The depth is checked while the text is read, before any tree is built. Layout work
// grows with the cells and, for nested tables, with the product of the cells of each
// table and the tables around it (every level lays its cells out more than once), so a
// template holds at most kMaxTemplateCells table cells, a band row at most kMaxBandCells
// (it repeats for every row printed) and no chain of nested tables more than
// kMaxNestingProduct cells multiplied together. A cell counts as the cells it covers
// (colspan x rowspan), and a span is a number written in the template, never a field.
// A band row's own cells span no rows: each record prints in a row of its own (a rowspan
// there is dropped when the report is filled in, and the designer notes it).
//
// Whatever a template makes the page load from a file (<img src>, background="...",
// url(...) in a style, fonts included) goes through imagePath: a picture in the template's
// folder or the picture folder, a regular file of bounded size. Anything else is left
// out, and the designer lists it among the notes. <link> style sheets are never read.
//
// Inside [ ]: a variable or a field of the band's row (name), a field of another data set
// (dataset.field), SUM(field), SUM(dataset.field), COUNT(dataset), and Line, Date, Time,
// Page, TotalPages; "|pattern" formats a number (displayformat patterns).

#include <QDomDocument>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>

namespace report {

struct TemplateError {
    QString file;
    int line = 0;
    int column = 0;
    QString message;
    bool isError() const { return !message.isEmpty(); }
    // "报表模板文件 <file> 有错误（第 l 行第 c 列）：message"
    QString text() const;
};

// One [ ] expression, parsed.
struct Expression {
    enum Kind { Name, Sum, Count };
    Kind kind = Name;
    QString dataSet;   // empty: the band's data set, or the variable/field by name alone
    QString name;      // field or variable name (for Count: unused)
    QString format;    // displayformat pattern after "|", or empty
};

// Parses "name", "ds.field", "ds.\"field\"", "SUM(x)", "COUNT(ds)" with an optional
// "|pattern". False (with *error) for an empty or malformed expression.
bool parseExpression(const QString &text, Expression *out, QString *error);

// Calls f(expression text, start, length) for each [ ] in s; false with *error when a
// "[" is not closed.
bool scanExpressions(const QString &s, const std::function<void(const QString &, int, int)> &f,
                     QString *error);

class Template
{
public:
    // Reads and checks the file. A missing file is not an error: exists() tells.
    bool load(const QString &path, TemplateError *error);
    // The same checks on text held in memory (the designer's editor).
    bool setText(const QString &text, const QString &pathForMessages, TemplateError *error);

    bool exists() const { return m_exists; }
    bool isLoaded() const { return !m_dom.isNull(); }
    const QString &path() const { return m_path; }
    const QString &text() const { return m_text; }
    const QDomDocument &dom() const { return m_dom; }
    // Data set names used by bands, in the order they appear.
    const QStringList &bandDataSets() const { return m_bands; }
    // What the template asks for that printing leaves out (a picture from outside the
    // template's folders, or missing), one line each, for the designer to show.
    const QStringList &notes() const { return m_notes; }
    QPageLayout pageLayout() const { return m_layout; }

    // Leaves the columns of the band tables whose band cell shows one of the fields alone
    // out of the print: their heads, band cells and the cells below, a spanning cell
    // spanning one column less. The widths of the remaining heads grow in proportion.
    // A list print thus shows the columns its screen shows. Returns the columns left out.
    int leaveOutFields(const QStringList &fields);

    // The text of a new, empty template (the designer opens it for a missing file).
    static QString blankText();

private:
    bool check(const QDomElement &root, TemplateError *error);
    QString m_path;
    QString m_text;
    QDomDocument m_dom;
    QStringList m_bands;
    QStringList m_notes;
    QPageLayout m_layout;
    bool m_exists = false;
};

constexpr int kMaxElementDepth = 64;
constexpr int kMaxTableDepth = 8;
constexpr int kMaxTemplateCells = 2000;
constexpr int kMaxBandCells = 100;
constexpr qint64 kMaxNestingProduct = 1000;
constexpr qint64 kMaxPictureBytes = 20LL * 1024 * 1024;

// The file an <img src> shows: a relative path inside the template's folder, or one that
// begins "picture/" inside the picture folder beside the template's folder (for a template
// in report/, the program's picture/). Absolute paths, "..", drive letters and URLs, and
// links that lead out of those folders, give an empty path and *why; so do devices, pipes
// and folders (only regular files are read) and files over kMaxPictureBytes.
QString imagePath(const QString &templatePath, const QString &src, QString *why);

// The style text with each url(...) replaced by url("<to(address)>"), or by none when
// to() gives an empty text.
QString mapCssUrls(const QString &css, const std::function<QString(const QString &)> &to);
// The addresses named by url(...) in a style text, in order.
QStringList cssUrls(const QString &css);

// Length in a template attribute ("36mm", "12pt", "40", "40px") in layout pixels (96 dpi);
// not ok for a negative one, one that is no finite figure, or one over kMaxLengthPixels.
constexpr double kMaxLengthPixels = 100000;   // about 26 m: longer than any paper
double lengthToPixels(const QString &value, bool *ok = nullptr);
constexpr double kLayoutDpi = 96.0;

} // namespace report
