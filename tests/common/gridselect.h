#pragma once
// Selecting grid rows in tests as the operator would with Ctrl-clicks: the rows whose goods
// number is listed, the last of them current.

#include "platform/datagrid.h"

#include <QItemSelectionModel>
#include <QStringList>
#include <QTableView>

namespace testenv {

inline void selectRows(DataGrid *g, const QStringList &goods)
{
    QItemSelectionModel *s = g->view()->selectionModel();
    s->clearSelection();
    for (int i = 0; i < g->rowCount(); ++i)
        if (goods.contains(g->text(i, QStringLiteral("g_sn")))) {
            s->select(g->model()->index(i, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            s->setCurrentIndex(g->model()->index(i, 0), QItemSelectionModel::NoUpdate);
        }
}

} // namespace testenv
