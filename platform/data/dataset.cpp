/*
 * Replacing or clearing the rows sets the open flag, then emits changed().
 */
#include "platform/data/dataset.h"

void DataSet::setRows(RowSet rows)
{
    m_rows = std::move(rows);
    m_open = true;
    emit changed();
}

void DataSet::clearRows()
{
    m_rows.clear();
    m_open = false;
    emit changed();
}
