/*
 * Shows the rows of a DataSet as a Qt table through m_order, a vector of source row numbers.
 * refresh rebuilds it in a fixed order: it looks up each column's field again, applies the filter
 * (or keeps every row in query order), sorts with reorder inside a model reset, then recomputes
 * the footer sums with resum. m_fieldIndex and m_sums hold one entry per grid column, parallel to
 * m_columns. Every cell read maps the shown row through sourceRow and the column through
 * m_fieldIndex, and gives an empty result when either is -1.
 */
#include "platform/grid/gridmodel.h"

#include "platform/data/displayformat.h"

#include <QBrush>
#include <algorithm>
#include <numeric>

namespace {
// Lets rows() return a reference when no data set is attached or the QPointer has cleared itself.
const RowSet &noRows()
{
    static const RowSet empty;
    return empty;
}
} // namespace

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setDataSet(DataSet *ds)
{
    // Cuts every link from the old data set to this model, so its changed signal no longer
    // triggers refresh.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    if (ds)
        connect(ds, &DataSet::changed, this, &GridModel::refresh);
    refresh();
}

const RowSet &GridModel::rows() const { return m_ds ? m_ds->rows() : noRows(); }

GridColumn &GridModel::addColumn(const QString &field, const QString &caption, int width)
{
    // Inserted, not a reset: the view and its header take the new sections instead of
    // laying every column out again (a grid of 20 columns was 20 resets as it was set up).
    // The views count only the columns told (columnCount), so they never see one early.
    m_columns.emplace_back(field, caption, width);
    // Keeps m_fieldIndex and m_sums the same length as m_columns, so resum and value can index
    // them by column; a field absent from the rows maps to -1.
    m_fieldIndex << rows().column(field);
    m_sums << 0;
    if (!m_holding)
        releaseColumns();
    return m_columns.back();
}

bool GridModel::releaseColumns()
{
    m_holding = false;
    // Example: with 3 columns announced and 5 held, this inserts sections 3 to 4 and sets
    // m_announced to 5.
    if (m_announced == gridColumnCount())
        return false;
    beginInsertColumns(QModelIndex(), m_announced, gridColumnCount() - 1);
    m_announced = gridColumnCount();
    endInsertColumns();
    return true;
}

void GridModel::clearColumns()
{
    beginResetModel();
    m_columns.clear();
    m_announced = 0;
    m_fieldIndex.clear();
    m_sums.clear();
    // The old sort index would point past the cleared columns, so rows return to query order.
    m_sortColumn = -1;
    endResetModel();
}

int GridModel::columnOf(const QString &field) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field().compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void GridModel::setFilter(const RowFilter &f)
{
    m_filter = f;
    refresh();
}

void GridModel::refresh()
{
    beginResetModel();
    const RowSet &rs = rows();
    // Looked up again on every refresh because the data set's columns can change along with its
    // rows.
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_fieldIndex[int(i)] = rs.column(m_columns[i].field());
    if (m_filter.isEmpty()) {
        m_order.resize(rs.rowCount());
        std::iota(m_order.begin(), m_order.end(), 0);
    } else {
        m_order = m_filter.apply(rs);
    }
    // Sorting inside the reset means views only ever see the sorted order; resum runs after
    // endResetModel, so summariesChanged reports the final rows.
    reorder();
    endResetModel();
    resum();
}

void GridModel::reorder()
{
    // -1 means query order; a stale index also leaves the filtered order untouched.
    if (m_sortColumn < 0 || m_sortColumn >= gridColumnCount())
        return;
    const int c = m_fieldIndex.value(m_sortColumn, -1);
    if (c < 0)
        return;
    const RowSet &rs = rows();
    const bool desc = m_sortOrder == Qt::DescendingOrder;
    if (rs.isNumeric(c)) {
        // Keys are indexed by source row and filled only for shown rows; stable_sort keeps query
        // order among equal keys, in both directions.
        QVector<double> key(rs.rowCount());
        for (int r : std::as_const(m_order))
            key[r] = rs.number(r, c);
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](int a, int b) { return desc ? key[b] < key[a] : key[a] < key[b]; });
    } else {
        QVector<QString> key(rs.rowCount());
        for (int r : std::as_const(m_order))
            key[r] = rs.text(r, c);
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](int a, int b) { return desc ? key[b] < key[a] : key[a] < key[b]; });
    }
}

void GridModel::resum()
{
    const RowSet &rs = rows();
    for (int i = 0; i < gridColumnCount(); ++i) {
        double s = 0;
        const int c = m_fieldIndex[i];
        // Only Sum columns whose field exists add up the shown rows; every other column stores 0.
        if (m_columns[size_t(i)].summary().kind() == GridSummary::Kind::Sum && c >= 0)
            for (int r : std::as_const(m_order))
                s += rs.number(r, c);
        m_sums[i] = s;
    }
    emit summariesChanged();
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    // Column -1 is the order of the query itself. The rows keep the order they are in
    // (every refresh sorts them): the view's own call as sorting is switched on, before
    // any column or row, reset nothing.
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    refresh();
}

QVariant GridModel::value(int shownRow, int col) const
{
    const int r = sourceRow(shownRow);
    // value(col, -1) also covers a column index outside m_fieldIndex.
    const int c = m_fieldIndex.value(col, -1);
    return r < 0 || c < 0 ? QVariant() : rows().value(r, c);
}

QString GridModel::displayText(int shownRow, int col) const
{
    const int r = sourceRow(shownRow);
    const int c = m_fieldIndex.value(col, -1);
    if (r < 0 || c < 0)
        return QString();
    const RowSet &rs = rows();
    const QString &format = m_columns[size_t(col)].displayFormat();
    if (format.isEmpty())
        return rs.text(r, c);
    const QVariant v = rs.value(r, c);
    // Only non-null numeric values are formatted; text or null in a formatted column falls back to
    // its plain text.
    if (!v.isNull() && RowSet::isNumericType(v.typeId()))
        return displayformat::formatNumber(v.toDouble(), format);
    return rs.text(r, c);
}

bool GridModel::isFlagColumn(int col) const
{
    const int c = m_fieldIndex.value(col, -1);
    return c >= 0 && rows().isFlag(c);
}

int GridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : shownCount(); }
// Columns added while held stay invisible to views until releaseColumns.
int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_announced; }

QIcon GridModel::mark(const QModelIndex &index) const
{
    const QHash<QString, QIcon> &marks = m_columns[size_t(index.column())].marks();
    // Looked up by display text, so a column's format changes which key a mark must use.
    return marks.isEmpty() ? QIcon() : marks.value(displayText(index.row(), index.column()));
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // A flag column shows a check box, not the words "True"/"False" (its text stays for
        // export, filters and sorting).
        if (isFlagColumn(index.column()) || !mark(index).isNull())
            return {};
        return displayText(index.row(), index.column());
    case Qt::DecorationRole: {
        const QIcon m = mark(index);
        return m.isNull() ? QVariant() : QVariant::fromValue(m);
    }
    case Qt::CheckStateRole:
        if (!isFlagColumn(index.column()))
            return {};
        // Any text other than "True", the empty text included, reads as Unchecked.
        return int(displayText(index.row(), index.column()) == QLatin1String("True") ? Qt::Checked : Qt::Unchecked);
    case Qt::TextAlignmentRole: {
        const int c = m_fieldIndex.value(index.column(), -1);
        const bool numeric = c >= 0 && rows().isNumeric(c);
        return int((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole:
        // The predicate receives the source row, not the shown position.
        if (m_redRow && m_redRow(rows(), sourceRow(index.row())))
            return QBrush(Qt::red);
        return {};
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    // Captions are given for every column, including held ones not yet announced.
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < gridColumnCount())
        return m_columns[size_t(section)].caption();
    return QAbstractTableModel::headerData(section, o, role);
}
