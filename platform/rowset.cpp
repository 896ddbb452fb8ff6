/*
 * Holds a table in memory as a list of names plus one flat cell vector filled row after row, with
 * cell (r, c) at r times the column count plus c. setColumns clears everything and fixes the
 * column count, so it must come before any appendRow. Name lookups go through column, and an
 * unknown name makes the getters return an empty value. inferNumericColumns runs once all rows are
 * in, and it only ever turns columns numeric.
 */
#include "platform/rowset.h"

#include "platform/valuetext.h"

// Only the integer and floating types listed here count, so a number held as text, a bool or a
// date returns false.
bool RowSet::isNumericType(int id)
{
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

int RowSet::column(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RowSet::value(int row, const QString &name) const
{
    const int c = column(name);
    return c < 0 ? QVariant() : value(row, c);
}

QString RowSet::text(int row, int col) const { return valuetext::valueText(value(row, col), isFlag(col)); }

QString RowSet::text(int row, const QString &name) const
{
    const int c = column(name);
    return c < 0 ? QString() : text(row, c);
}

double RowSet::number(int row, const QString &name) const { return value(row, name).toDouble(); }

void RowSet::setColumns(const QStringList &names, const QVector<bool> &numeric, const QVector<bool> &flags)
{
    clear();
    m_names = names;
    // A numeric or flag list whose length differs from names is replaced by all false, so
    // isNumeric and isFlag have one entry per column.
    m_numeric = numeric.size() == names.size() ? numeric : QVector<bool>(names.size(), false);
    m_flags = flags.size() == names.size() ? flags : QVector<bool>(names.size(), false);
}

void RowSet::renameColumn(int c, const QString &name)
{
    if (c >= 0 && c < m_names.size())
        m_names[c] = name;
}

void RowSet::appendRow(const QVariantList &cells)
{
    // Missing cells are stored as invalid QVariants and extra cells are dropped: with 3 columns,
    // {1} stores 1, null, null.
    for (int i = 0; i < m_names.size(); ++i)
        m_cells.append(cells.value(i));
    ++m_rows;
}

void RowSet::reserveRows(int rows) { m_cells.reserve(qsizetype(rows) * m_names.size()); }

void RowSet::clear()
{
    m_names.clear();
    m_flags.clear();
    m_numeric.clear();
    m_cells.clear();
    m_rows = 0;
}

void RowSet::inferNumericColumns()
{
    for (int i = 0; i < m_names.size(); ++i) {
        // Columns already marked numeric are left alone, and with no rows nothing is inferred.
        if (m_numeric[i] || m_rows == 0)
            continue;
        bool allNumbers = true, any = false;
        for (int r = 0; r < m_rows && allNumbers; ++r) {
            const QVariant &v = value(r, i);
            if (v.isNull())
                continue;
            any = true;
            allNumbers = isNumericType(v.typeId());
        }
        m_numeric[i] = any && allNumbers;
    }
}
