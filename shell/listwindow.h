#pragma once
// The list windows over one data-module query (operators, roles, the stock lists): the
// query opens each time the window is shown and closes with the window; after a change the
// list is reopened with the current row on the changed record. A window whose statement
// follows its controls puts the new text (and its bound values) in before reopening.

#include <QDialog>
#include <QVariantList>

class DataGrid;
class ListQuery;

class ListWindow : public QDialog
{
    Q_OBJECT
public:
    DataGrid *grid() const { return m_grid; }

public slots:
    virtual void FormActivate();
    void FormClose();

protected:
    // keyField: the code column the current row is found by after a reopen.
    ListWindow(const QString &queryName, const QString &sql, const QString &keyField, QWidget *parent);
    // Binds the window's grid to the query.
    void setGrid(DataGrid *grid);
    ListQuery *query() const { return m_query; }
    // The statement the next reopen runs.
    void setSql(const QString &sql, const QVariantList &params = {});
    // Runs the statement into the query; a window whose rows need more than the plain
    // result overrides it.
    virtual void openQuery();
    // Reopens the list; the current row goes to the record with that code (the first row
    // when there is none, as a freshly opened query stands on its first).
    void reopen(const QString &code = QString());
    bool hasCurrentRow() const;
    QString currentText(const QString &field) const;
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    ListQuery *m_query;
    QString m_sql;
    QVariantList m_params;
    QString m_keyField;
    DataGrid *m_grid = nullptr;
};
