/*
 * Selects the first row whose field equals the text. Empty text or no match selects row 0, and an
 * empty grid is left untouched.
 */
#include "shell/gridrows.h"

#include "platform/datagrid.h"

void setCurrentByText(DataGrid *grid, const QString &field, const QString &text)
{
    if (grid->rowCount() == 0)
        return;
    int row = 0;
    for (int i = 0; i < grid->rowCount() && !text.isEmpty(); ++i) {
        if (grid->text(i, field) == text) {
            row = i;
            break;
        }
    }
    grid->setCurrentRow(row);
}
