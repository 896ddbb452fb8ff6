/*
 * Holds a query result as a flat, row-major grid of values with column names, and keeps per column
 * whether it is a flag and whether it is numeric. fromQuery() fills the grid and works out which
 * columns are numbers, while setColumns() and appendRow() build a grid by hand.
 */
#include "core/rowset.h"

#include "core/db.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
bool isNumericType(int id)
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
} // namespace

int RowSet::column(const QString &name) const
{
    // Names match regardless of case; a name that is not found gives -1, and the by-name getters
    // then return an empty value.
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

QString RowSet::text(int row, int col) const { return db::valueText(value(row, col), isFlag(col)); }

QString RowSet::text(int row, const QString &name) const
{
    const int c = column(name);
    return c < 0 ? QString() : text(row, c);
}

double RowSet::number(int row, const QString &name) const { return value(row, name).toDouble(); }

RowSet RowSet::fromQuery(QSqlQuery &query)
{
    RowSet rs;
    const QSqlRecord rec = query.record();
    const int n = rec.count();
    for (int i = 0; i < n; ++i) {
        const QSqlField f = rec.field(i);
        rs.m_names << f.name();
        rs.m_flags << db::isFlagColumn(f.name());
        rs.m_numeric << isNumericType(f.metaType().id());
    }
    while (query.next()) {
        for (int i = 0; i < n; ++i) {
            QVariant v = query.value(i);
            // The server hands exact decimals over as text; keep numbers as numbers.
            if (rs.m_numeric[i] && v.typeId() == QMetaType::QString)
                v = v.toString().toDouble();
            rs.m_cells.append(std::move(v));
        }
        ++rs.m_rows;
    }
    // A column whose declared type said nothing (SQLite expressions) is numeric when its
    // values are.
    for (int i = 0; i < n; ++i) {
        // Skipped when the type is already known or when there are no rows to judge by.
        if (rs.m_numeric[i] || rs.m_rows == 0)
            continue;
        bool allNumbers = true, any = false;
        for (int r = 0; r < rs.m_rows && allNumbers; ++r) {
            const QVariant &v = rs.value(r, i);
            // Nulls do not count, but a column with only nulls stays non-numeric because any stays
            // false.
            if (v.isNull())
                continue;
            any = true;
            allNumbers = isNumericType(v.typeId());
        }
        rs.m_numeric[i] = any && allNumbers;
    }
    return rs;
}

void RowSet::setColumns(const QStringList &names, const QVector<bool> &numeric)
{
    clear();
    m_names = names;
    m_flags = QVector<bool>(names.size(), false);
    // A numeric list of the wrong length is replaced by all false.
    m_numeric = numeric.size() == names.size() ? numeric : QVector<bool>(names.size(), false);
}

void RowSet::appendRow(const QVariantList &cells)
{
    // Missing cells become null values and extra cells are ignored, so every row keeps the width
    // of the column list.
    for (int i = 0; i < m_names.size(); ++i)
        m_cells.append(cells.value(i));
    ++m_rows;
}

void RowSet::clear()
{
    m_names.clear();
    m_flags.clear();
    m_numeric.clear();
    m_cells.clear();
    m_rows = 0;
}
