#pragma once
// What an operator does in the goods pickers and line dialogs, for the window tests: the
// goods a list shows, a selection of several rows, typing into an edit (ending with
// Enter), picking a unit, and a customer of a price type.

#include "core/database/db.h"
#include "platform/grid/datagrid.h"
#include "tests/common/stockfixture.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStringList>
#include <QTableView>
#include <QtTest>

namespace pickerinput {

// The goods numbers of a list's rows, in the order shown.
inline QStringList listed(DataGrid *g)
{
    QStringList out;
    for (int i = 0; i < g->rowCount(); ++i)
        out << g->text(i, QStringLiteral("g_sn"));
    return out;
}

// Selects the rows of those goods (or of those values of another key field), as
// Ctrl-clicks do.
inline void selectRows(DataGrid *g, const QStringList &goods, const QString &field = QStringLiteral("g_sn"))
{
    QItemSelectionModel *s = g->view()->selectionModel();
    s->clearSelection();
    for (int i = 0; i < g->rowCount(); ++i)
        if (goods.contains(g->text(i, field))) {
            s->select(g->model()->index(i, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            s->setCurrentIndex(g->model()->index(i, 0), QItemSelectionModel::NoUpdate);
        }
}

// Types into an edit as the operator does, ending with Enter.
inline void type(QLineEdit *e, const QString &keys)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, keys);
    QTest::keyClick(e, Qt::Key_Return);
}

// The operator picks a unit from the list.
inline void pickUnit(QComboBox *c, int index)
{
    c->setCurrentIndex(index);
    emit c->activated(index);
}

// A customer of a price type (1000 … 1005).
inline void customerOfType(const QString &sn, const QString &type)
{
    stockfixture::customer(sn);
    db::runSql(QStringLiteral("update jxc_khxx set kt_sn=? where kh_sn=?"), {type, sn});
}

} // namespace pickerinput
