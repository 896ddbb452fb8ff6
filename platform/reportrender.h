#pragma once
// Fills a template in: repeats each band once per row of its data set, puts variables,
// fields, sums and formats in place of the [ ] expressions, draws barcodes and loads
// images. The result is plain HTML for QTextDocument plus the images it refers to.

#include "platform/reporttemplate.h"
#include "platform/rowset.h"

#include <QDate>
#include <QHash>
#include <QImage>
#include <QTime>
#include <QVector>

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

struct RenderOutput {
    // Complete HTML documents (head with the template's style sheet). The header and
    // footer still hold [Page] and [TotalPages]; the page painter fills them in per page.
    QString body, header, footer;
    QHash<QString, QImage> images;   // resource name -> image
};

RenderOutput render(const RenderInput &in);

} // namespace report
