#pragma once
// The model behind the data grid: the rows of a DataSet seen through the grid's filter and
// sort order. It keeps only a vector of row numbers beside the data set's rows (no object
// per cell), so a 100,000-row result filters, sorts and sums in a few milliseconds.

#include "platform/data/dataset.h"
#include "platform/data/rowfilter.h"
#include "platform/grid/gridcolumn.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <deque>
#include <functional>

class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);

    void setDataSet(DataSet *ds);
    DataSet *dataSet() const { return m_ds; }
    const RowSet &rows() const;

    GridColumn &addColumn(const QString &field, const QString &caption, int width);
    // While columns are held, those added reach the views only at releaseColumns(), in
    // one insert: a header measures every caption again at each insert, so a grid set up
    // column by column paid for its columns squared. The model counts only the columns
    // its views were told of.
    void holdColumns() { m_holding = true; }
    // The columns added while held, told to the views; false when there were none.
    bool releaseColumns();
    void clearColumns();
    int gridColumnCount() const { return int(m_columns.size()); }
    GridColumn &gridColumn(int i) { return m_columns[size_t(i)]; }
    const GridColumn &gridColumn(int i) const { return m_columns[size_t(i)]; }
    int columnOf(const QString &field) const;

    void setFilter(const RowFilter &f);
    const RowFilter &filter() const { return m_filter; }
    void setRedRow(std::function<bool(const RowSet &, int)> isRed) { m_redRow = std::move(isRed); }

    // Rows as shown: count, and the data set's row number behind a shown row.
    int shownCount() const { return int(m_order.size()); }
    int sourceRow(int shownRow) const { return m_order.value(shownRow, -1); }
    int shownRowOf(int sourceRow) const { return int(m_order.indexOf(sourceRow)); }
    // A cell's value as stored, and as displayed (with the column's format).
    QVariant value(int shownRow, int col) const;
    QString displayText(int shownRow, int col) const;
    // The column holds a flag (0/1 read back as "True"/"False"): shown as a check box.
    bool isFlagColumn(int col) const;
    // The column's mark for the cell's value (null: the cell shows its text).
    QIcon mark(const QModelIndex &index) const;
    double sum(int col) const { return m_sums.value(col); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // Re-reads the data set: filter, sort and sums again.
    void refresh();

signals:
    void summariesChanged();

private:
    void reorder();
    void resum();

    QPointer<DataSet> m_ds;
    std::deque<GridColumn> m_columns;
    int m_announced = 0;         // the columns the views know of
    bool m_holding = false;
    QVector<int> m_fieldIndex;   // grid column -> row-set column (-1 when missing)
    RowFilter m_filter;
    std::function<bool(const RowSet &, int)> m_redRow;
    QVector<int> m_order;
    QVector<double> m_sums;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
