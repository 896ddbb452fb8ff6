/*
 * Binds a grid to a named data-module query, reopening it on every show and closing it in done;
 * reopen then restores the current row by key-field text.
 */
#include "shell/listwindow.h"

#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "platform/grid/datagrid.h"

ListWindow::ListWindow(const QString &queryName, const QString &sql, const QString &keyField, QWidget *parent)
    : QDialog(parent), m_query(F_DataModule->query(queryName)), m_sql(sql), m_keyField(keyField)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void ListWindow::setGrid(DataGrid *grid)
{
    m_grid = grid;
    m_grid->setDataSet(m_query);
}

void ListWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void ListWindow::FormActivate() { reopen(); }

void ListWindow::FormClose() { m_query->close(); }

void ListWindow::done(int r)
{
    // Closing before the dialog's done releases the query on accept and reject alike.
    FormClose();
    QDialog::done(r);
}

void ListWindow::setSql(const QString &sql, const QVariantList &params)
{
    m_sql = sql;
    m_params = params;
}

void ListWindow::openQuery() { m_query->open(m_sql, m_params); }

void ListWindow::reopen(const QString &code)
{
    openQuery();
    if (m_grid->rowCount() == 0)
        return;
    // An empty or unmatched code leaves row 0 current; the loop stops at the first match.
    int row = 0;
    for (int i = 0; i < m_grid->rowCount() && !code.isEmpty(); ++i) {
        if (m_grid->text(i, m_keyField) == code) {
            row = i;
            break;
        }
    }
    m_grid->setCurrentRow(row);
}

bool ListWindow::hasCurrentRow() const { return m_grid->rowCount() > 0 && m_grid->currentRow() >= 0; }

QString ListWindow::currentText(const QString &field) const
{
    const int r = m_grid->currentRow();
    // Reads from the query's rows, not the grid, using the grid's current row; -1 gives an empty
    // string.
    return r < 0 ? QString() : m_query->rows().text(r, field);
}
