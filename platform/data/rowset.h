#pragma once
// A query result held in memory: column names and the cells column by column. Grids and
// the report layer read it; numbers are doubles or integers, texts QString, NULL a null
// QVariant (of the type the reader gave it).
//
// A column whose cells share one type keeps the bare values (a double in 8 bytes, not a
// 32-byte QVariant); only a column of mixed types keeps QVariants. The goods catalogue of a
// shop is over a million cells: their memory, more than the query, was what a goods list
// took to open.

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>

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

    QVariant value(int row, int col) const { return m_columns[size_t(col)].value(row); }
    QVariant value(int row, const QString &name) const;
    // The text form of a cell (see valuetext.h).
    QString text(int row, int col) const;
    QString text(int row, const QString &name) const;
    double number(int row, const QString &name) const;
    // A cell as a number (0 for NULL and for a text that is none), read from the bare
    // values where the column keeps them: a footer sums its column without a QVariant a cell.
    double number(int row, int col) const;

    void setColumns(const QStringList &names, const QVector<bool> &numeric = {},
                    const QVector<bool> &flags = {});
    // Gives a column another name (a computed column taking the name a report reads);
    // an index out of range changes nothing.
    void renameColumn(int c, const QString &name);
    void appendRow(const QVariantList &cells);
    // A reader that has its values unboxed fills a row cell by cell instead: every column
    // in order, then endRow(). A cell kept the way appendRow keeps the same QVariant.
    void appendNull(int c, QMetaType type) { m_columns[size_t(c)].appendNull(type); }
    void appendDouble(int c, double d) { m_columns[size_t(c)].appendDouble(d); }
    void appendLongLong(int c, qint64 v) { m_columns[size_t(c)].appendInteger(v, true); }
    void appendText(int c, const QString &t) { m_columns[size_t(c)].appendText(t); }
    void appendValue(int c, const QVariant &v) { m_columns[size_t(c)].append(v); }
    void endRow() { ++m_rows; }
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
    // One column's cells in the narrowest form that gives every cell back exactly.
    class Cells
    {
    public:
        QVariant value(int row) const;
        // The cell's own text where the column keeps texts bare (nullptr otherwise).
        const QString *bareText(int row) const { return m_kind == Kind::Text ? &m_texts[row] : nullptr; }
        // The cell's number where the column keeps numbers bare (NULL as 0); false otherwise.
        bool bareNumber(int row, double *d) const;
        void append(const QVariant &v);
        void appendNull(QMetaType type);
        void appendDouble(double d);
        void appendInteger(qint64 v, bool longLong);
        void appendText(const QString &t);
        void reserve(int rows);
        // Whether every non-null cell is a number, and whether any is not null.
        void scanNumbers(bool *allNumbers, bool *any) const;

    private:
        enum class Kind : quint8 { Empty, Double, LongLong, Int, Text, Mixed };
        void toMixed();
        // Whether a value of kind k goes into the bare vectors (the column's first value
        // sets the kind); false when the column keeps QVariants from now on.
        bool takes(Kind k);
        void appendMixed(const QVariant &v);
        int size() const { return int(m_null.size()); }

        Kind m_kind = Kind::Empty;
        QMetaType m_nullType;        // the type of the null cells (invalid: an untyped NULL)
        bool m_nullTypeSet = false;
        std::vector<bool> m_null;    // one per cell
        QVector<double> m_doubles;   // one per cell (0 where null) in the bare kinds
        QVector<qint64> m_ints;
        QVector<QString> m_texts;
        QVector<QVariant> m_mixed;
    };

    QStringList m_names;
    QVector<bool> m_flags;
    QVector<bool> m_numeric;
    std::vector<Cells> m_columns;
    int m_rows = 0;
};
