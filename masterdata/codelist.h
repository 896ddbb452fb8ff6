#pragma once
// What the short code lists of this folder (the small dictionaries, zones) do alike with
// their grid: plain columns over a data-module query, no sorting, header filters or
// footer, and a current row that follows a saved or deleted row.

#include <QString>
#include <QList>

class DataGrid;
class ListQuery;

namespace codelist {

// Binds the grid to the query with these (field, caption, width) columns.
struct Column {
    QString field;
    QString caption;
    int width;
};
void setUp(DataGrid *grid, ListQuery *query, const QList<Column> &columns);

// Reopens the query on its SQL; the current row becomes the row of that id, else the
// shown row at fallbackRow (clamped to the last); nothing when no row is shown.
void reopen(DataGrid *grid, ListQuery *query, const QString &sql, qint64 id, int fallbackRow = 0);

// A field of the current row ("" without one), and its id (0 without one).
QString currentText(const DataGrid *grid, const ListQuery *query, const QString &field);
qint64 currentId(const DataGrid *grid, const ListQuery *query);

} // namespace codelist
