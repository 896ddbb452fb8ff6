#pragma once
// The rows a new business database starts with: the discount goods, the catch-all
// supplier and customer, the built-in dictionaries, the administrator with his role, the
// company row, the parameter defaults, the daily tips and the import field map; and the
// built-in account set of the catalogue.

#include "core/database/db.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

namespace seed {

struct Rows {
    QStringList columns;
    QList<QVariantList> rows;   // values in the order of columns
};

// The seed rows of a table (business tables and jxc_xtzt); no columns and no rows when it starts empty.
const Rows &rowsOf(const QString &table);

// Every column of jxc_xtcs with its default value, in the order created; the settings
// window's restore-defaults writes the same values.
const db::Fields &xtcsDefaults();
// The same with the schema date cs_employdate set (restore defaults keeps the stored one).
db::Fields xtcsDefaults(const QString &schemaDate);

} // namespace seed
