/*
 * Loaded rows are held column by column: each column's Cells keeps its values in one typed vector
 * (doubles, integers or texts) beside a NULL mask, and turns into a vector of QVariants once it
 * meets a second kind of value or a NULL of another type. setColumns comes first, since it clears
 * the set and makes one Cells per name; appendRow then feeds every column one cell per row. text
 * and number read the typed vector directly where they can and fall back to value otherwise, and
 * inferNumericColumns marks numeric columns once the rows are in.
 */
#include "platform/data/rowset.h"

#include "platform/data/valuetext.h"

#include <algorithm>

// The type ids that scanNumbers counts as numbers in a mixed column; text, dates and every other
// type are not.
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

// A linear search ignoring case, so of two names that differ only in case the first wins; -1 when
// absent, which the by-name readers turn into an invalid QVariant or an empty text.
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

// A flag column always goes through valueText with its flag set; other columns return a text
// stored in the column as it is when Cells hands one back.
QString RowSet::text(int row, int col) const
{
    // A text column's cell is its own text (a NULL the null text), as valueText gives it.
    if (!isFlag(col))
        if (const QString *t = m_columns[size_t(col)].bareText(row))
            return *t;
    return valuetext::valueText(value(row, col), isFlag(col));
}

QString RowSet::text(int row, const QString &name) const
{
    const int c = column(name);
    return c < 0 ? QString() : text(row, c);
}

double RowSet::number(int row, const QString &name) const { return value(row, name).toDouble(); }

// Double, integer and all-NULL columns answer from the typed vector (all-NULL as 0); text and
// mixed columns convert the QVariant.
double RowSet::number(int row, int col) const
{
    double d = 0;
    if (m_columns[size_t(col)].bareNumber(row, &d))
        return d;
    return value(row, col).toDouble();
}

// A numeric or flags vector whose size differs from the names is replaced by all false, so every
// column has both marks.
void RowSet::setColumns(const QStringList &names, const QVector<bool> &numeric, const QVector<bool> &flags)
{
    clear();
    m_names = names;
    m_numeric = numeric.size() == names.size() ? numeric : QVector<bool>(names.size(), false);
    m_flags = flags.size() == names.size() ? flags : QVector<bool>(names.size(), false);
    m_columns.assign(size_t(names.size()), Cells());
}

void RowSet::renameColumn(int c, const QString &name)
{
    if (c >= 0 && c < m_names.size())
        m_names[c] = name;
}

// A short row is padded with invalid QVariants, and cells beyond the column count are dropped;
// m_rows counts rows, not cells.
void RowSet::appendRow(const QVariantList &cells)
{
    static const QVariant missing;
    for (qsizetype i = 0; i < m_names.size(); ++i)
        m_columns[size_t(i)].append(i < cells.size() ? cells.at(i) : missing);
    ++m_rows;
}

void RowSet::reserveRows(int rows)
{
    for (Cells &c : m_columns)
        c.reserve(rows);
}

void RowSet::clear()
{
    m_names.clear();
    m_flags.clear();
    m_numeric.clear();
    m_columns.clear();
    m_rows = 0;
}

// Columns already marked numeric are left as they are; a column whose every cell is NULL stays
// non-numeric, since any is false.
void RowSet::inferNumericColumns()
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_numeric[i] || m_rows == 0)
            continue;
        bool allNumbers = true, any = false;
        m_columns[size_t(i)].scanNumbers(&allNumbers, &any);
        m_numeric[i] = any && allNumbers;
    }
}

// --- RowSet::Cells ---

QVariant RowSet::Cells::value(int row) const
{
    // A NULL cell comes back as a null QVariant of the type it was read with; an Int column
    // narrows its stored qint64 back to int.
    if (m_kind == Kind::Mixed)
        return m_mixed[row];
    if (m_null[size_t(row)])
        return QVariant(m_nullType);
    switch (m_kind) {
    case Kind::Double:
        return QVariant(m_doubles[row]);
    case Kind::LongLong:
        return QVariant(m_ints[row]);
    case Kind::Int:
        return QVariant(int(m_ints[row]));
    case Kind::Text:
        return QVariant(m_texts[row]);
    default:
        return QVariant();
    }
}

bool RowSet::Cells::bareNumber(int row, double *d) const
{
    switch (m_kind) {
    // Empty means no non-NULL value has been appended yet.
    case Kind::Empty: *d = 0; return true;   // every cell NULL
    case Kind::Double: *d = m_doubles[row]; return true;
    case Kind::LongLong: case Kind::Int: *d = double(m_ints[row]); return true;
    default: return false;
    }
}

void RowSet::Cells::reserve(int rows)
{
    m_null.reserve(size_t(rows));
    switch (m_kind) {
    case Kind::Double: m_doubles.reserve(rows); break;
    case Kind::LongLong: case Kind::Int: m_ints.reserve(rows); break;
    case Kind::Text: m_texts.reserve(rows); break;
    case Kind::Mixed: m_mixed.reserve(rows); break;
    case Kind::Empty: break;
    }
}

// Once mixed a column stays mixed; any type but Double, LongLong, Int and QString, a QDate for
// one, turns it mixed.
void RowSet::Cells::append(const QVariant &v)
{
    if (m_kind == Kind::Mixed) {
        appendMixed(v);
        return;
    }
    if (v.isNull()) {
        appendNull(v.metaType());
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double: appendDouble(v.toDouble()); break;
    case QMetaType::LongLong: appendInteger(v.toLongLong(), true); break;
    case QMetaType::Int: appendInteger(v.toInt(), false); break;
    case QMetaType::QString: appendText(v.toString()); break;
    default:
        toMixed();
        appendMixed(v);
        break;
    }
}

void RowSet::Cells::appendMixed(const QVariant &v)
{
    m_mixed.append(v);
    m_null.push_back(v.isNull());
}

void RowSet::Cells::appendNull(QMetaType type)
{
    if (m_kind == Kind::Mixed) {
        appendMixed(QVariant(type));
        return;
    }
    // NULLs of one column come typed alike; one of another type keeps the column as
    // QVariants, so each cell gives back the type it was read with.
    if (!m_nullTypeSet) {
        m_nullType = type;
        m_nullTypeSet = true;
    } else if (type != m_nullType) {
        toMixed();
        appendMixed(QVariant(type));
        return;
    }
    // The placeholder keeps the typed vector's index equal to the row index of m_null.
    m_null.push_back(true);
    switch (m_kind) {
    case Kind::Double: m_doubles.append(0); break;
    case Kind::LongLong: case Kind::Int: m_ints.append(0); break;
    case Kind::Text: m_texts.append(QString()); break;
    default: break;
    }
}

// True when the value can go in the typed vector. LongLong and Int are separate kinds, so an Int
// column that meets a LongLong turns mixed and the caller appends a QVariant.
bool RowSet::Cells::takes(Kind k)
{
    if (m_kind == k)
        return true;
    if (m_kind == Kind::Empty) {
        // The first value: the NULLs before it get their room in the bare vector.
        m_kind = k;
        const int row = size();
        // The NULL mask's capacity carries over what reserveRows set aside before the first value
        // came.
        const qsizetype room = qMax(qsizetype(row), qsizetype(m_null.capacity()));
        switch (k) {
        case Kind::Double: m_doubles.reserve(room); m_doubles.resize(row); break;
        case Kind::LongLong: case Kind::Int: m_ints.reserve(room); m_ints.resize(row); break;
        default: m_texts.reserve(room); m_texts.resize(row); break;
        }
        return true;
    }
    if (m_kind != Kind::Mixed)
        toMixed();
    return false;
}

void RowSet::Cells::appendDouble(double d)
{
    if (!takes(Kind::Double)) {
        appendMixed(QVariant(d));
        return;
    }
    m_null.push_back(false);
    m_doubles.append(d);
}

void RowSet::Cells::appendInteger(qint64 v, bool longLong)
{
    if (!takes(longLong ? Kind::LongLong : Kind::Int)) {
        appendMixed(longLong ? QVariant(v) : QVariant(int(v)));
        return;
    }
    m_null.push_back(false);
    m_ints.append(v);
}

void RowSet::Cells::appendText(const QString &t)
{
    if (!takes(Kind::Text)) {
        appendMixed(QVariant(t));
        return;
    }
    m_null.push_back(false);
    m_texts.append(t);
}

// Every value(r) is read before m_kind changes, since value picks its vector by the kind.
void RowSet::Cells::toMixed()
{
    QVector<QVariant> all;
    all.reserve(qMax(qsizetype(size()), qsizetype(m_null.capacity())));
    for (int r = 0; r < size(); ++r)
        all.append(value(r));
    m_mixed = std::move(all);
    m_doubles = {};
    m_ints = {};
    m_texts = {};
    m_kind = Kind::Mixed;
}

// For a typed column, any tells whether some cell is not NULL; a text column with such a cell is
// not all numbers, while double and integer columns are.
void RowSet::Cells::scanNumbers(bool *allNumbers, bool *any) const
{
    *allNumbers = true;
    *any = false;
    if (m_kind == Kind::Mixed) {
        for (const QVariant &v : m_mixed) {
            if (v.isNull())
                continue;
            *any = true;
            if (!isNumericType(v.typeId())) {
                *allNumbers = false;
                return;
            }
        }
        return;
    }
    *any = std::find(m_null.begin(), m_null.end(), false) != m_null.end();
    if (m_kind == Kind::Text && *any)
        *allNumbers = false;
}
