#pragma once
// What a document print hands its template: the line select that becomes the report's
// data set, and the report variables of each kind of document.

#include "core/database/db.h"

#include <QList>
#include <QPair>
#include <QString>

namespace report {
class Report;
}

// The line select of a document kind (XS XT CJ CT PD SC ST LY LT), the document number
// bound as its one parameter; empty sql for any other kind.
struct PrintLines {
    QString sql;
    db::Params params;
    bool isEmpty() const { return sql.isEmpty(); }
};
PrintLines getPrintLineSql(const QString &number, const QString &kind);

// The variables of a report kind (cgjh cgth spxs xsth scrk bmly kcpd), each value as a
// text constant of the report engine ('…', a quote inside doubled). clearFirst: the kind
// clears the report's variables and sets the company variables first; scrk, bmly and
// kcpd add to what the report holds. Any other kind: nothing at all. Beside the
// variables each kind is known by, a document kind hands its auditor as shr (empty while
// pending) for the slip's 审核 line; 制单 prints the lines' own operator.
struct PrintVars {
    bool clearFirst = false;
    QList<QPair<QString, QString>> values;
    QString value(const QString &name) const;   // unquoted, for readers and tests
};
PrintVars printVariables(const QString &number, const QString &kind);

// Sets them on the report.
void setPrintVars(report::Report &report, const QString &number, const QString &kind);

// A value as a text constant of the report engine.
QString reportText(const QString &value);
