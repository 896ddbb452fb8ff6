#pragma once
// A query result held in memory: column names and a flat vector of cells. Grids and the
// report layer read it; numbers are doubles or integers, texts QString, NULL an invalid
// QVariant.

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class RowSet
{
public:
    RowSet() = default;

    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_names.size()); }
    const QStringList &columnNames() const { return m_names; }
    QString columnName(int c) const { return m_names.value(c); }
    // Index of a column by name, case-insensitive; -1 when missing.
    int column(const QString &name) const;
    bool isFlag(int c) const { return m_flags.value(c); }
    // True when the column holds numbers (integers or decimals).
    bool isNumeric(int c) const { return m_numeric.value(c); }

    const QVariant &value(int row, int col) const { return m_cells[qsizetype(row) * m_names.size() + col]; }
    QVariant value(int row, const QString &name) const;
    // The text form of a cell (see valuetext.h).
    QString text(int row, int col) const;
    QString text(int row, const QString &name) const;
    double number(int row, const QString &name) const;

    void setColumns(const QStringList &names, const QVector<bool> &numeric = {},
                    const QVector<bool> &flags = {});
    // Gives a column another name (a computed column taking the name a report reads);
    // an index out of range changes nothing.
    void renameColumn(int c, const QString &name);
    void appendRow(const QVariantList &cells);
    void reserveRows(int rows);
    void clear();
    // A column whose type said nothing (SQLite expressions, spreadsheets) is numeric when
    // all its non-empty values are numbers.
    void inferNumericColumns();
    // Marks a column as holding text after all (a typed column that held a word).
    void setText(int c)
    {
        if (c >= 0 && c < m_numeric.size())
            m_numeric[c] = false;
    }

    static bool isNumericType(int metaTypeId);

private:
    QStringList m_names;
    QVector<bool> m_flags;
    QVector<bool> m_numeric;
    QVector<QVariant> m_cells;
    int m_rows = 0;
};
