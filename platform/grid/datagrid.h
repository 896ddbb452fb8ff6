#pragma once
// The one data grid of every list window: a QTableView over a DataSet (a data-module
// query), with captions, widths and display formats per column, optional bands over the
// column headers, click-to-sort, header filters (a window may switch them off), filters
// set by code, multi-row selection, a red row style, and a footer: "记录数：" with the
// row count under the first column (or "记录数：" alone there and the count under the
// next) and red sums under the summed columns. Count and sums follow the filtered rows.
// Tab and Ctrl+Tab (with Shift: backwards) move from the grid to the window's next field.
//
//   grid->setDataSet(F_DataModule->query("Q_Jhsp"));
//   grid->addColumn("g_sn", "商品编号", 90);
//   grid->addColumn("gl_sl", "数量").summary().setKind(GridSummary::Kind::Sum);
//   grid->setSearch({"g_name", "g_jm", "g_sn"}, key);

#include "platform/grid/gridmodel.h"

#include <QWidget>

class QTableView;
class ColumnStrip;

class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setDataSet(DataSet *ds);
    DataSet *dataSet() const { return m_model->dataSet(); }

    GridColumn &addColumn(const QString &field, const QString &caption, int width = 80);
    // A grid set up column by column: the columns added while the batch stands reach the
    // view together when it ends (or at the grid's next applyColumns), the header measured
    // once and the footer set once, not at every column.
    class ColumnBatch
    {
    public:
        explicit ColumnBatch(DataGrid *grid);
        ~ColumnBatch();
        ColumnBatch(const ColumnBatch &) = delete;
        ColumnBatch &operator=(const ColumnBatch &) = delete;

    private:
        DataGrid *m_grid;
    };
    GridColumn *column(const QString &field);
    // Drops every column (a grid set up again for another shape of list).
    void clearColumns();
    int columnCount() const { return m_model->gridColumnCount(); }
    GridColumn &columnAt(int i) { return m_model->gridColumn(i); }
    // Re-reads captions, widths, visibility and bands after columns were changed.
    void applyColumns();
    // Visible columns in the order they are shown.
    QList<int> visibleColumns() const;
    // The fields of the columns the grid does not show: a print of the list leaves them out.
    QStringList hiddenFields() const;

    // Footer: where the count stands.
    enum class CountPlace { FirstColumn, NextColumn };
    void setCountPlace(CountPlace p);
    // The caption before (or beside) the count; "记录数：" unless a window names its own.
    void setCountCaption(const QString &caption);
    void setFooterVisible(bool on);
    QString footerText(int col) const;
    QString footerText(const QString &field) const;

    // Filters. The grid's own filter (set by code) and the header filters together make
    // its current filter, which a print applies to its data set.
    void setFilter(const RowFilter &f);
    const RowFilter &filter() const { return m_filter; }
    void clearFilter() { setFilter(RowFilter()); }
    // The search boxes: one OR group of LIKE "%key%" over the columns; "" shows all rows.
    void setSearch(const QStringList &columns, const QString &key);
    void setHeaderFilter(const QString &field, const QString &value);   // "" removes it
    void setHeaderFiltersEnabled(bool on);
    bool headerFiltersEnabled() const { return m_headerFiltersOn; }
    RowFilter currentFilter() const;

    // Row numbers (1 for the first shown row) beside the rows.
    void setRowNumbersVisible(bool on);
    // A column whose long texts are cut at its edge rather than widening it past the
    // grid's: in a narrow grid (a picker's basket) the figures right of it stay in sight.
    // It still widens into room left free.
    void setCutColumn(const QString &field) { m_cutField = field; }
    // The width the visible columns ask for as set, with the grid's frame and scroll bar.
    int columnsWidth() const;

    void setSortingEnabled(bool on);
    void sortBy(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);
    void setRedRow(std::function<bool(const RowSet &, int)> isRed);

    // Rows as shown.
    int rowCount() const { return m_model->shownCount(); }
    int sourceRow(int shownRow) const { return m_model->sourceRow(shownRow); }
    QString text(int shownRow, const QString &field) const;
    double sum(const QString &field) const;
    // The data set's row number of the current row (-1 when none), and of the selected rows.
    int currentRow() const;
    // True when the grid moved onto another row (and so told currentRowChanged): a
    // window that shows a row's detail on that signal need not show it again.
    bool setCurrentRow(int shownRow);
    QList<int> selectedRows() const;

    // Never squeezed below its header, two rows and its footer: a grid pressed flatter by
    // its window's layout would cut its footer's count and sums.
    QSize minimumSizeHint() const override;

    QTableView *view() const { return m_view; }
    GridModel *model() const { return m_model; }

signals:
    void currentRowChanged(int sourceRow);
    void rowDoubleClicked(int sourceRow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void refilter();
    // The columns held by a batch, to the view with their widths.
    void showHeldColumns();
    void updateFooter();
    // Widens the columns whose header, cells or footer would be cut: into the free room
    // right of the last column, then into what wider columns can spare beyond their own
    // texts, then past the right edge (the grid scrolls sideways).
    void fitColumns();
    void scheduleFitColumns();
    // The widest cell of a column as the view measures it.
    int contentWidth(int col) const;
    void showHeaderFilterMenu(const QPoint &pos);

    GridModel *m_model;
    QTableView *m_view;
    ColumnStrip *m_bands = nullptr;   // made with the first band
    ColumnStrip *m_footer;
    RowFilter m_filter;
    QHash<QString, QString> m_headerFilters;
    bool m_headerFiltersOn = true;
    CountPlace m_countPlace = CountPlace::FirstColumn;
    QString m_countCaption;
    // The widest cell of each column as last measured, kept until the rows or columns
    // change: a grid laid out again just after its rows came (it was shown with them) is
    // not measured twice. Where the view measures only the rows near those in sight,
    // the rows in sight are part of the key.
    struct MeasuredWidth {
        int top, bottom, width;
        int cellWidth;   // the cell width the texts were laid out in
    };
    mutable QHash<int, MeasuredWidth> m_measured;
    mutable QFont m_measuredFont;
    bool m_fitPending = false;
    int m_batches = 0;   // the column batches standing
    QString m_cutField;
};

// A row of texts lined up with the grid's columns: the bands above the headers and the
// footer below the rows.
class ColumnStrip : public QWidget
{
    Q_OBJECT
public:
    ColumnStrip(QTableView *view, bool merge, QWidget *parent = nullptr);
    void setTexts(const QStringList &texts, const QColor &color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QTableView *m_view;
    bool m_merge;   // neighbours with the same text share one cell (bands)
    QStringList m_texts;
    QColor m_color;
};
