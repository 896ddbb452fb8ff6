// The rows of an SQLite result read straight from the statement the driver ran.
//
// Qt's driver hands every cell over as a QVariant, made UTF-16 by SQLite and copied once
// more into a QString, and its cached result copies each row again: a year of ledger
// lines (12,000 rows of some 40 columns) cost four times the read itself. Here the
// driver still prepares, binds, runs the statement and fetches its first row (so
// statements, values and errors are the driver's as everywhere else); the rest is read
// with SQLite's own calls from the statement it prepared, each cell straight into the
// RowSet, as the same value the driver would have given (integers as qint64, reals as
// doubles, texts as QString, NULL as a null of type QString, blobs as QByteArray).

#include "core/database/dbinternal.h"

#include "platform/data/rowset.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace db::internal {

namespace {

sqlite3_stmt *statementOf(const QSqlQuery &query)
{
    if (!query.driver() || query.driver()->dbmsType() != QSqlDriver::SQLite || !query.result())
        return nullptr;
    const QVariant h = query.result()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(h.constData());
}

// A text cell; a column's texts repeat (units, names, dates, the operator), and a text
// equal to the one above shares its QString rather than making another.
struct TextColumn {
    std::string lastBytes;
    QString last;
    bool any = false;
};

} // namespace

bool readSqliteRows(QSqlQuery &query, RowSet &rs, const QVector<bool> &numeric, QVector<bool> &holdsWords,
                    QSqlError *error)
{
    sqlite3_stmt *st = statementOf(query);
    // Reals read as ints (a precision policy this program never sets) stay with the driver.
    if (!st || query.at() != QSql::BeforeFirstRow ||
        (query.numericalPrecisionPolicy() != QSql::HighPrecision &&
         query.numericalPrecisionPolicy() != QSql::LowPrecisionDouble))
        return false;
    const int n = rs.columnCount();
    if (sqlite3_column_count(st) != n)
        return false;
    // The driver has stepped to the first row when it ran the statement and keeps it;
    // taking it from the driver leaves the statement standing on that row.
    if (!query.next()) {
        *error = query.lastError();
        return true;
    }
    for (int c = 0; c < n; ++c) {
        QVariant v = query.value(c);
        if (numeric[c])
            numberCell(v, &holdsWords[c]);
        rs.appendValue(c, v);
    }
    rs.endRow();
    static const QMetaType nullType = QMetaType::fromType<QString>();
    static const QString emptyText = QStringLiteral("");
    std::vector<TextColumn> texts(static_cast<size_t>(n));
    for (;;) {
        const int res = sqlite3_step(st);
        if (res == SQLITE_DONE)
            break;
        if (res != SQLITE_ROW) {
            // As the driver tells a failed fetch: the specific code of a generic error is
            // given by the reset.
            const int reset = sqlite3_reset(st);
            const int code = res == SQLITE_ERROR || res == SQLITE_CONSTRAINT ? reset : res;
            sqlite3 *handle = sqlite3_db_handle(st);
            *error = QSqlError(QStringLiteral("Unable to fetch row"),
                               QString(reinterpret_cast<const QChar *>(sqlite3_errmsg16(handle))),
                               QSqlError::ConnectionError, QString::number(code));
            return true;
        }
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                rs.appendLongLong(c, sqlite3_column_int64(st, c));
                break;
            case SQLITE_FLOAT:
                rs.appendDouble(c, sqlite3_column_double(st, c));
                break;
            case SQLITE_NULL:
                rs.appendNull(c, nullType);
                break;
            case SQLITE_BLOB: {
                const auto *p = static_cast<const char *>(sqlite3_column_blob(st, c));
                rs.appendValue(c, QByteArray(p, sqlite3_column_bytes(st, c)));
                break;
            }
            default: {
                const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                const int bytes = sqlite3_column_bytes(st, c);
                TextColumn &t = texts[size_t(c)];
                if (!t.any || t.lastBytes.size() != size_t(bytes) || std::memcmp(t.lastBytes.data(), p, size_t(bytes)) != 0) {
                    t.lastBytes.assign(p, size_t(bytes));
                    t.last = bytes == 0 ? emptyText : QString::fromUtf8(p, bytes);
                    t.any = true;
                }
                double d = 0;
                if (numeric[c]) {
                    if (textAsNumber(t.last, &d)) {
                        rs.appendDouble(c, d);
                        break;
                    }
                    holdsWords[c] = true;
                }
                rs.appendText(c, t.last);
                break;
            }
            }
        }
        rs.endRow();
    }
    return true;
}

} // namespace db::internal
