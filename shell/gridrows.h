#pragma once
// After a list is reopened: the current row goes to the row whose field shows that text,
// or to the first row when there is none (as a freshly opened query stands on its first).

#include <QString>

class DataGrid;

void setCurrentByText(DataGrid *grid, const QString &field, const QString &text);
