#pragma once
// Made-up rows for the band of any list template, so that benchmarks and tests can print
// every template of runtime/report at any size: each field the band row names gets
// values of the kind its name stands for (document numbers, dates, codes, names of goods,
// parties and operators, figures in the template's format, some of seven digits), with
// long names and empty cells here and there.

#include "platform/data/rowset.h"

#include <QStringList>

namespace bandrows {

struct Band {
    QString dataSet;       // the band's data set name ("" when the template has no band)
    QStringList fields;    // every field the band names, in order
    QList<bool> numeric;   // per field: shown through a number format
};

// The band of a template's text (the first one).
Band bandOf(const QString &templateText);
// count rows for those fields.
RowSet rows(const Band &band, int count);

} // namespace bandrows
