/*
 * Shared grid plumbing for the short code lists. setUp binds a grid to a query once, and reopen
 * reloads the query and places the current row. currentText and currentId read that row back from
 * the query's rows.
 */
#include "masterdata/codelist.h"

#include "core/database/listquery.h"
#include "platform/grid/datagrid.h"

namespace codelist {

void setUp(DataGrid *grid, ListQuery *query, const QList<Column> &columns)
{
    grid->setDataSet(query);
    for (const Column &c : columns)
        grid->addColumn(c.field, c.caption, c.width);
    grid->setSortingEnabled(false);
    grid->setHeaderFiltersEnabled(false);
    grid->setFooterVisible(false);
}

void reopen(DataGrid *grid, ListQuery *query, const QString &sql, qint64 id, int fallbackRow)
{
    query->open(sql);
    int row = -1;
    // The search is skipped when id is 0 or below, so a plain reopen goes straight to the
    // fallback. Each shown row is turned into its source row before its id is read, and the last
    // match wins.
    for (int r = 0; id > 0 && r < grid->rowCount(); ++r)
        if (query->rows().value(grid->sourceRow(r), QStringLiteral("id")).toLongLong() == id)
            row = r;
    // Clamped to the shown rows, so fallbackRow 7 over 5 rows gives row 4, and a negative fallback
    // gives row 0.
    if (row < 0 && grid->rowCount() > 0)
        row = qBound(0, fallbackRow, grid->rowCount() - 1);
    if (row >= 0)
        grid->setCurrentRow(row);
}

QString currentText(const DataGrid *grid, const ListQuery *query, const QString &field)
{
    const int r = grid->currentRow();
    return r < 0 ? QString() : query->rows().text(r, field);
}

qint64 currentId(const DataGrid *grid, const ListQuery *query)
{
    return currentText(grid, query, QStringLiteral("id")).toLongLong();
}

} // namespace codelist
