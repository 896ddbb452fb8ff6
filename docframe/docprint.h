#pragma once
// Printing a stock document: which template, line select and header variables each kind
// of document prints with, and the document preview the lists offer ("查看单据" and a
// double-click on a row of a pending page, a query page or a statistics window).
//
// Every document prints from its lines opened into the data module's Q_GoodsPrin, which
// the template reads under the data set name "frxDBDataset1". A stored document takes its
// header variables from the database (setPrintVars); the document being entered takes
// them from its window, which hands them over as PrintVars.

#include "core/posting/printvars.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;
namespace report { class Report; }

namespace docframe::docprint {

// How one kind of document prints.
struct DocumentPrint {
    QString prefix;        // number prefix: CJ CT XS XT SC ST LY LT PD
    QString templateFile;  // in report/
    QString lineKind;      // getPrintLineSql kind
    QString varsKind;      // setPrintVars kind
};

// The print of a number's kind, by its first two letters; nothing for any other number.
// The purchase kinds print without prices (cgjh2.fr3, cgth2.fr3) for a role without the
// cost-price right (qtcz 13); the sale kinds take the file the session chose by the sale
// price right (spxsReport, xsthReport).
std::optional<DocumentPrint> documentPrintOf(const QString &number);
// The same for a kind prefix.
std::optional<DocumentPrint> documentPrintOfKind(const QString &prefix);

// The data set name of Q_GoodsPrin in every document template.
inline QString lineDataSet() { return QStringLiteral("frxDBDataset1"); }

// A stored document (print mode "2"): Q_GoodsPrin opened on its lines, its kind's
// template loaded into the report with Q_GoodsPrin bound, its header variables set.
// False (Q_GoodsPrin closed) when the number is of no kind or the template is missing
// or faulty (a faulty one has shown its fault).
bool setStoredDocument(report::Report &r, const QString &number);
// The document being entered (print mode "1"): lines and template as above for the kind
// prefix, then the company's name, telephone and address and the window's variables.
bool setEntryDocument(report::Report &r, const QString &prefix, const QString &number, const PrintVars &vars);
// Closes Q_GoodsPrin once a print is done.
void closeLines();

// Document preview from a list: previews the stored document `number` when it begins
// with one of `kinds` (the prefixes the list may show; a purchase receipt window only
// "CJ"). A number of another kind, or none, does nothing and returns false. A list that
// starts afresh once the report engine's window has closed passes engineWindowClosed.
bool previewDocument(const QString &number, const QStringList &kinds, QWidget *parent = nullptr,
                     const std::function<void()> &engineWindowClosed = {});

} // namespace docframe::docprint
