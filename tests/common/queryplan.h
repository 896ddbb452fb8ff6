#pragma once
// The SQLite plan of a select, one step a line ("SEARCH c USING INDEX ix_jxc_lsxsd_kh_sn
// (kh_sn=?)"), for a test that a list reads through the index it is built on rather than
// through every row of a table. Empty on the server, whose plans depend on its statistics.

#include "core/database/db.h"
#include "tests/common/testenv.h"

#include <QStringList>

namespace testenv {

inline QStringList sqlitePlan(const QString &sql, const db::Params &params)
{
    QStringList out;
    if (isPg())
        return out;
    const RowSet rs = db::readRows(QStringLiteral("explain query plan ") + sql, params);
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.text(r, rs.columnCount() - 1);
    return out;
}

// Whether the plan reads the table under `alias` through `index`, and no table of it whole.
inline bool readsThrough(const QStringList &plan, const QString &alias, const QString &index)
{
    if (plan.isEmpty())
        return true;
    bool found = false;
    for (const QString &step : plan) {
        if (step.startsWith(QLatin1String("SCAN ")))
            return false;
        found = found || step.startsWith(QStringLiteral("SEARCH ") + alias + QStringLiteral(" USING INDEX ") + index);
    }
    return found;
}

} // namespace testenv
