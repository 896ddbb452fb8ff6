/*
 * Prepares a report for one stock document from its two-letter number prefix: documentPrintOfKind
 * picks the template, line kind and variable kind, and loadDocument opens the data module's
 * Q_GoodsPrin on the number's lines, loads the template from the report directory and binds the
 * lines to it. setStoredDocument then takes the header variables from the database through
 * setPrintVars, while setEntryDocument sets the company fields and the window's PrintVars.
 * previewDocument runs the stored path, shows the preview and closes Q_GoodsPrin afterwards, so
 * the shared query stays open only while a report reads it.
 */
#include "docframe/docprint.h"

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "platform/report/report.h"

namespace docframe::docprint {

namespace {

// Each call fetches the same named query from the data module, so loadDocument, closeLines and
// previewDocument all work on one Q_GoodsPrin.
ListQuery *printLines() { return TF_DataModule::instance()->query(QStringLiteral("Q_GoodsPrin")); }

// Opens the lines, loads the template and binds the lines to it.
bool loadDocument(report::Report &r, const DocumentPrint &p, const QString &number)
{
    // A kind with no template file fails before the line query is touched, so nothing is opened.
    if (p.templateFile.isEmpty())
        return false;
    ListQuery *q = printLines();
    const PrintLines lines = getPrintLineSql(number, p.lineKind);
    // The lines are opened before the template loads; when the load fails they are closed again,
    // so a failed print leaves Q_GoodsPrin closed.
    q->open(lines.sql, lines.params);
    if (r.load(apppaths::reportDir() + p.templateFile) != report::Report::Loaded) {
        q->close();
        return false;
    }
    r.setDataSet(lineDataSet(), q);
    return true;
}

} // namespace

std::optional<DocumentPrint> documentPrintOfKind(const QString &prefix)
{
    // The right is checked at each call, so a change of the role's rights picks the other file on
    // the next print.
    const auto priced = [](const char *withPrice, const char *without) {
        return QString::fromLatin1(hasRight(QStringLiteral("qtcz"), 13) ? withPrice : without);
    };
    // Builds the entry for this prefix; lines selects the line statement (getPrintLineSql) and
    // vars the header variables (setPrintVars).
    const auto p = [&](const QString &file, const char *lines, const char *vars) {
        return DocumentPrint{prefix, file, QString::fromLatin1(lines), QString::fromLatin1(vars)};
    };
    if (prefix == QLatin1String("CJ"))
        return p(priced("cgjh.fr3", "cgjh2.fr3"), "CJ", "cgjh");
    if (prefix == QLatin1String("CT"))
        return p(priced("cgth.fr3", "cgth2.fr3"), "CT", "cgth");
    if (prefix == QLatin1String("XS"))
        return p(spxsReport, "XS", "spxs");
    if (prefix == QLatin1String("XT"))
        return p(xsthReport, "XT", "xsth");
    // The production kinds share their tables, and so do the department kinds.
    if (prefix == QLatin1String("SC"))
        return p(QStringLiteral("scrkd.fr3"), "SC", "scrk");
    // ST differs from SC only in its template file; LT likewise differs from LY only in its file.
    if (prefix == QLatin1String("ST"))
        return p(QStringLiteral("sctkd.fr3"), "SC", "scrk");
    if (prefix == QLatin1String("LY"))
        return p(QStringLiteral("bmlyd.fr3"), "LY", "bmly");
    if (prefix == QLatin1String("LT"))
        return p(QStringLiteral("bmthd.fr3"), "LY", "bmly");
    if (prefix == QLatin1String("PD"))
        return p(QStringLiteral("kcpdd.fr3"), "PD", "kcpd");
    return std::nullopt;
}

std::optional<DocumentPrint> documentPrintOf(const QString &number)
{
    // Only the first two characters count: a number beginning "CJ" resolves as CJ, and a number of
    // fewer than two letters matches no kind.
    return documentPrintOfKind(number.left(2));
}

bool setStoredDocument(report::Report &r, const QString &number)
{
    const std::optional<DocumentPrint> p = documentPrintOf(number);
    if (!p || !loadDocument(r, *p, number))
        return false;
    setPrintVars(r, number, p->varsKind);
    return true;
}

bool setEntryDocument(report::Report &r, const QString &prefix, const QString &number, const PrintVars &vars)
{
    const std::optional<DocumentPrint> p = documentPrintOfKind(prefix);
    if (!p || !loadDocument(r, *p, number))
        return false;
    // The company fields come from the session's system parameters through reportText and are set
    // before the window's own values.
    r.setVariable(QStringLiteral("comName"), reportText(SysPara.c_name));
    r.setVariable(QStringLiteral("comTele"), reportText(SysPara.c_tele));
    r.setVariable(QStringLiteral("comAddress"), reportText(SysPara.c_address));
    for (const auto &v : vars.values)
        r.setVariable(v.first, v.second);
    return true;
}

void closeLines() { printLines()->close(); }

bool previewDocument(const QString &number, const QStringList &kinds, QWidget *parent,
                     const std::function<void()> &engineWindowClosed)
{
    // The kind test uses the first two letters, so a list limited to "CJ" ignores a number
    // beginning "CT".
    if (number.isEmpty() || !kinds.contains(number.left(2)))
        return false;
    report::Report r;
    if (!setStoredDocument(r, number))
        return false;
    // The connection has r as its context, so it lasts only as long as r does.
    if (engineWindowClosed)
        QObject::connect(&r, &report::Report::engineWindowClosed, &r, engineWindowClosed);
    r.showPreview(parent);
    // Q_GoodsPrin is closed once showPreview returns.
    closeLines();
    return true;
}

} // namespace docframe::docprint
