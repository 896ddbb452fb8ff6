/*
 * Binds a template, its variables and its data sets to a report, turns them into a RenderInput at
 * preparation, renders it, and lays the result out in the ReportDocument that the preview,
 * printing and PDF export read. Preview and print go through prepareForOutput, which prepares with
 * a progress window and, in the seams' test mode, appends a Recorded entry instead of opening a
 * window or printer. A binding holds either a pointer to a data set, read only at preparation, or
 * a copy of rows the report owns. The title is taken from the rendered HTML at each preparation.
 */
#include "platform/report/report.h"

#include "platform/report/reportdesigner.h"
#include "platform/report/reportpreview.h"
#include "platform/report/reportprogress.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <optional>

namespace report {

// A function-local static: the list lives for the whole program and starts empty on first use;
// nothing here clears it.
QList<Recorded> &recorded()
{
    static QList<Recorded> list;
    return list;
}

// Only a value at least two characters long with a quote at each end counts as a constant:
// "'it''s'" gives "it's", while "'" or "abc'" come back unchanged.
QString unquote(const QString &value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''))) {
        QString inner = value.mid(1, value.size() - 2);
        return inner.replace(QLatin1String("''"), QLatin1String("'"));
    }
    return value;
}

QString titleOfHtml(const QString &html)
{
    // The backreference \1 makes the match end at a closing tag of the same name as the opening
    // one; the lazy .*? with DotMatchesEverything stops at the first such close, across lines.
    static const QRegularExpression re(
        QStringLiteral(R"(<(\w+)\b[^>]*\bclass\s*=\s*["']?title["']?[^>]*>(.*?)</\1\s*>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(html);
    if (!m.hasMatch())
        return QString();
    // The captured inner HTML is parsed so tags and entities drop out, then runs of whitespace
    // collapse to single spaces.
    return QTextDocumentFragment::fromHtml(m.captured(2)).toPlainText().simplified();
}

QString fileNameOfTitle(const QString &title)
{
    // Each backslash, slash, colon, asterisk, question mark, double quote, angle bracket, pipe or
    // control character becomes one underscore, so the length is unchanged until trimming.
    static const QRegularExpression bad(QStringLiteral(R"([\\/:*?"<>|\x00-\x1f])"));
    QString name = title;
    name.replace(bad, QStringLiteral("_"));
    return name.trimmed();
}

Report::Report(QObject *parent) : QObject(parent) {}
Report::~Report() = default;

Report::LoadResult Report::load(const QString &path)
{
    // Variables are cleared even when the load fails; m_bound is left alone.
    m_vars.clear();
    if (m_tpl.load(path, &m_error))
        return Loaded;
    // A failed load of a file that does not exist returns Missing silently; only an existing but
    // faulty file shows m_error.
    if (!m_tpl.exists())
        return Missing;
    msg::showInfo(m_error.text());
    return Faulty;
}

bool Report::setTemplateText(const QString &text, const QString &path)
{
    return m_tpl.setText(text, path, &m_error);
}

void Report::clearVariables() { m_vars.clear(); }

void Report::setVariable(const QString &name, const QString &value)
{
    // Names are stored lower-cased, so variable("ComName") and variable("comname") find the same
    // value; setting a name again overwrites it.
    m_vars.insert(name.toLower(), unquote(value));
}

QString Report::variable(const QString &name) const { return m_vars.value(name.toLower()); }

void Report::bind(Bound b)
{
    // Removing first keeps at most one binding per name, compared case-insensitively; the new
    // binding goes to the end of the list.
    removeDataSet(b.name);
    m_bound.append(std::move(b));
}

void Report::setDataSet(const QString &name, const DataSet *dataSet, RowPredicate filter)
{
    Bound b;
    b.name = name;
    b.dataSet = dataSet;
    b.filter = std::move(filter);
    bind(std::move(b));
}

void Report::setDataSetRows(const QString &name, const DataSet *dataSet, const QVector<int> &rows)
{
    Bound b;
    b.name = name;
    b.dataSet = dataSet;
    b.rows = rows;
    // With explicitRows, prepare takes these indexes in this order, drops any outside the data
    // set, and applies no filter.
    b.explicitRows = true;
    bind(std::move(b));
}

void Report::setDataSet(const QString &name, const RowSet &rows, RowPredicate filter)
{
    Bound b;
    b.name = name;
    b.own = rows;
    b.owned = true;
    b.filter = std::move(filter);
    bind(std::move(b));
}

void Report::removeDataSet(const QString &name)
{
    m_bound.removeIf([&](const Bound &b) { return b.name.compare(name, Qt::CaseInsensitive) == 0; });
}

void Report::clearDataSets() { m_bound.clear(); }

void Report::copyBindings(const Report &other)
{
    // Both lists are copied as values, so the two reports point at the same data sets and share
    // the same filter functions.
    m_bound = other.m_bound;
    m_vars = other.m_vars;
}

bool Report::prepare()
{
    return prepare(nullptr, false);
}

bool Report::prepare(QWidget *parent, bool withProgress)
{
    // Without a loaded template the previous document and title stay as they were.
    if (!m_tpl.isLoaded())
        return false;
    RenderInput in;
    in.tpl = &m_tpl;
    in.variables = m_vars;
    in.designMode = m_designMode;
    in.today = seams::today();
    in.now = seams::now().time();
    for (const Bound &b : m_bound) {
        // Owned rows win; otherwise the QPointer is null once the data set has been destroyed, and
        // the binding is skipped.
        const RowSet *rows = b.owned ? &b.own : (b.dataSet ? &b.dataSet->rows() : nullptr);
        if (!rows)
            continue;   // the data set is gone: print as if unbound
        DataView v;
        v.name = b.name;
        v.rows = rows;
        // Explicit rows keep their given order and any duplicates; rows {5, -1, 2} over a
        // three-row set select only {2}.
        if (b.explicitRows) {
            for (int r : b.rows)
                if (r >= 0 && r < rows->rowCount())
                    v.selected.append(r);
        } else {
            // Otherwise every row index in order, kept where there is no filter or the filter
            // accepts it.
            v.selected.reserve(rows->rowCount());
            for (int r = 0; r < rows->rowCount(); ++r)
                if (!b.filter || b.filter(r))
                    v.selected.append(r);
        }
        in.dataSets.append(v);
    }
    RenderOutput out = render(in);
    // The title line may sit in the page header or in the body; a list whose rows are
    // kept apart (out.band) has no body text, its title stands above or below the table.
    m_title = titleOfHtml(out.header);
    if (m_title.isEmpty())
        m_title = titleOfHtml(out.band   ? out.band->before + out.band->tailWithTrailer()
                              : out.flow ? out.flow->fixedHtml()
                                         : QString());
    if (!withProgress || seams::isTestMode())
        return m_doc.build(std::move(out), m_tpl.pageLayout());
    ReportProgress progress(QStringLiteral("正在准备报表"), parent);
    // The callback reports pages built so far; its return value decides whether building goes on,
    // so cancelling the window makes prepare return false.
    return m_doc.build(std::move(out), m_tpl.pageLayout(), [&](int pages, int) { return progress.step(pages, 0); });
}

Report::Output Report::prepareForOutput(int kind, QWidget *parent)
{
    if (!prepare(parent, true))
        return Output::Failed;
    // Emitted after every successful preparation for output, under test as well, before anything
    // is shown.
    emit engineWindowClosed();
    if (!seams::isTestMode())
        return Output::Go;
    // Under test the document's page count, text and title are recorded, and Recorded counts as
    // success for the callers.
    recorded().append(Recorded{Recorded::Kind(kind), fileName(), m_doc.pageCount(), m_doc.text(),
                               title()});
    return Output::Recorded;
}

QString Report::title() const
{
    return m_title.isEmpty() ? QFileInfo(fileName()).completeBaseName() : m_title;
}

bool Report::showPreview(QWidget *parent)
{
    // Go means a real window opens; Failed returns false and Recorded returns true without showing
    // anything.
    if (const Output o = prepareForOutput(Recorded::Preview, parent); o != Output::Go)
        return o == Output::Recorded;
    ReportPreview preview(m_doc, title(), parent);
    preview.exec();
    return true;
}

bool Report::print(QWidget *parent)
{
    if (const Output o = prepareForOutput(Recorded::Print, parent); o != Output::Go) {
        // Marks the entry prepareForOutput just appended as a printout that went through the
        // dialog.
        if (o == Output::Recorded)
            recorded().last().dialog = true;
        return o == Output::Recorded;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_doc.pageLayout());
    // Offers the whole page range in the dialog; printTo reads back the range the user chose.
    printer.setFromTo(1, m_doc.pageCount());
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return printTo(printer);
}

bool Report::printDirect(const QString &printerName)
{
    if (const Output o = prepareForOutput(Recorded::Print, nullptr); o != Output::Go)
        return o == Output::Recorded;
    // An empty name selects the system's default printer.
    const QPrinterInfo info = printerName.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                    : QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) {
        msg::showInfo(QStringLiteral("没有找到可用的打印机！"));
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    return printTo(printer);
}

bool Report::printTo(QPrinter &printer)
{
    // printTo may be called without an earlier preparation; it prepares only when the document is
    // empty.
    if (m_doc.isEmpty() && !prepare())
        return false;
    // fromPage is 0 when no range was set, hence the fallback to page 1 below; the last page
    // passes through as read.
    const int from = printer.fromPage(), to = printer.toPage();
    printer.setDocName(title());
    const QPageLayout &layout = m_doc.pageLayout();
    if (!printer.setPageLayout(QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF()))) {
        // A printer that keeps minimum margins still takes the paper; paint() measures
        // from the paper's edge either way.
        printer.setPageSize(layout.pageSize());
        printer.setPageOrientation(layout.orientation());
    }
    // Tests print without the progress window.
    std::optional<ReportProgress> progress;
    if (!seams::isTestMode())
        progress.emplace(QStringLiteral("正在打印"));
    QString why;
    const bool done = m_doc.print(
        printer, from > 0 ? from : 1, to,
        [&](int page, int pages) { return !progress || progress->step(page, pages); }, &why);
    // The failure message is shown only for PDF output, and not when the user cancelled the
    // progress window.
    if (!done && !(progress && progress->wasCancelled()) && printer.outputFormat() == QPrinter::PdfFormat)
        msg::showInfo(pdfPrintFailedText(printer.outputFileName(), why));
    return done;
}

bool Report::exportPdf(const QString &path)
{
    if (!prepare(nullptr, true))
        return false;
    // Unlike preview and print, exporting records nothing under test and emits no signal.
    if (seams::isTestMode())
        return m_doc.exportPdf(path, title());
    ReportProgress progress(QStringLiteral("正在导出PDF"));
    return m_doc.exportPdf(path, title(), [&](int page, int pages) { return progress.step(page, pages); });
}

void Report::design(QWidget *parent)
{
    if (seams::isTestMode()) {
        // Under test the designer call is only recorded, with no pages, text or title.
        recorded().append(Recorded{Recorded::Design, fileName(), 0, QString(), QString()});
        return;
    }
    // The designer copies this report's bindings for its own preview report.
    ReportDesigner designer(fileName(), this, parent);
    designer.exec();
}

} // namespace report
