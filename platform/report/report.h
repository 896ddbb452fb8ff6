#pragma once
// A report: one template file, its variables and its data sets, prepared into pages that
// preview, print and export to PDF. Windows that print hold one and use it like this:
//
//   Report r;
//   if (r.load(apppaths::reportDir() + "cgjh.fr3") != Report::Loaded) return;  // missing: no message
//   r.setDataSet("frxDBDataset1", F_DataModule->query("Q_GoodsPrin"));
//   r.setVariable("comName", "'" + name + "'");
//   r.showPreview(this);
//
// Variables are given the way the report engine of old took them: a value between single
// quotes is a text constant (the quotes are dropped, '' inside stands for one quote);
// anything else is taken as it is.

#include "platform/data/dataset.h"
#include "platform/report/reportdocument.h"
#include "platform/report/reporttemplate.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

class QPrinter;
class QWidget;

namespace report {

// Which rows of a data set to print. A grid hands over its current filter this way
// ([&](int r) { return filter.accepts(rows, r); }) or as the list of rows it shows
// (setDataSetRows), which also keeps the grid's sort order.
using RowPredicate = std::function<bool(int row)>;

class Report : public QObject
{
    Q_OBJECT
public:
    enum LoadResult { Loaded, Missing, Faulty };

    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    // Reads a template. A missing file shows nothing and returns Missing (the printing
    // windows then do nothing); a faulty one shows its fault, naming the file, and
    // returns Faulty. Variables are cleared; bound data sets stay.
    LoadResult load(const QString &path);
    // The designer's way in: text held in memory, checked, no message shown.
    bool setTemplateText(const QString &text, const QString &path);
    const QString &fileName() const { return m_tpl.path(); }
    const TemplateError &lastError() const { return m_error; }
    bool isLoaded() const { return m_tpl.isLoaded(); }
    const Template &templ() const { return m_tpl; }

    // A list print leaves out the columns its screen hides (Template::leaveOutFields);
    // called after load.
    void leaveOutFields(const QStringList &fields) { m_tpl.leaveOutFields(fields); }

    void clearVariables();
    void setVariable(const QString &name, const QString &value);
    QString variable(const QString &name) const;
    const QHash<QString, QString> &variables() const { return m_vars; }

    // Binds a data set under a name. It is read when the report is prepared; a filter
    // (or a list of row indexes, in print order) limits and orders the rows printed.
    void setDataSet(const QString &name, const DataSet *dataSet, RowPredicate filter = {});
    void setDataSetRows(const QString &name, const DataSet *dataSet, const QVector<int> &rows);
    // A copy of rows held by the report itself (for rows that live nowhere else).
    void setDataSet(const QString &name, const RowSet &rows, RowPredicate filter = {});
    void removeDataSet(const QString &name);
    // Takes the other report's data sets and variables (the designer previews with them).
    void copyBindings(const Report &other);
    void clearDataSets();

    // Design mode: names bound to nothing print as "[name]" so the layout shows.
    void setDesignMode(bool on) { m_designMode = on; }

    // Fills in the template and lays out the pages. False when no template is loaded.
    bool prepare();
    const ReportDocument &document() const { return m_doc; }
    // What the prepared report calls itself (its title line, variables filled in, "库存报警表"),
    // else the template's file name without its extension: the preview's caption and the
    // name proposed for its PDF.
    QString title() const;

    // The preview window (zoom, pages, print, PDF), modal. False when nothing to show.
    bool showPreview(QWidget *parent = nullptr);
    // The print dialog, then printing on the chosen printer.
    bool print(QWidget *parent = nullptr);
    // Printing without a dialog, on the named printer or the default one. A missing
    // printer says "没有找到可用的打印机！" and returns false.
    bool printDirect(const QString &printerName = QString());
    bool printTo(QPrinter &printer);
    bool exportPdf(const QString &path);
    // Opens this report's template in the designer (modal); a missing file opens blank.
    void design(QWidget *parent = nullptr);

signals:
    // Preparing a report for a preview or a printout used to show the engine's progress
    // window, and its closing re-activated the window that printed. Windows whose
    // activation work relied on that (report windows resetting their filters) connect
    // their activation here; windows that must not be reset guard it (skipActivate).
    void engineWindowClosed();

private:
    struct Bound {
        QString name;
        QPointer<const DataSet> dataSet;
        RowSet own;
        bool owned = false;
        RowPredicate filter;
        QVector<int> rows;
        bool explicitRows = false;
    };
    void bind(Bound b);
    // Prepares a preview or printout. Under test nothing is shown or printed: the output
    // is recorded instead.
    enum class Output { Failed, Recorded, Go };
    Output prepareForOutput(int recordedKind, QWidget *parent);
    // Prepares with the progress window (none under test); false when cancelled.
    bool prepare(QWidget *parent, bool withProgress);

    Template m_tpl;
    TemplateError m_error;
    QHash<QString, QString> m_vars;
    QList<Bound> m_bound;
    bool m_designMode = false;
    ReportDocument m_doc;
    QString m_title;   // the title line of the last preparation
};

// Strips the single quotes of a text constant ("'abc'" -> "abc", "'it''s'" -> "it's").
QString unquote(const QString &value);
// The text of the first element of class "title" in an HTML text (tags dropped, spaces
// simplified); empty when there is none.
QString titleOfHtml(const QString &html);
// A title as a file name: the characters no file name may hold become "_".
QString fileNameOfTitle(const QString &title);

// --- tests ---
// In the seams' test mode no window opens and no printer is used: previews, printouts
// and designer calls are recorded here instead.
struct Recorded {
    enum Kind { Preview, Print, Design };
    Kind kind;
    QString file;
    int pages = 0;
    QString text;   // the laid-out body text (empty for Design)
    QString title;  // the report's title (Report::title)
    bool dialog = false;   // a printout that asked for the printer first (print, not printDirect)
};
QList<Recorded> &recorded();

} // namespace report
