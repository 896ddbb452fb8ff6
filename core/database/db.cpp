// The statements: how each helper sends its SQL with its values bound, reads the answer
// and ends its wait; the statements kept prepared on a server connection; and the rows and
// values read back the way every caller reads them.

#include "core/database/db.h"

#include "core/database/datamodule.h"
#include "core/database/dbinternal.h"
#include "core/database/listquery.h"
#include "core/database/transaction.h"
#include "platform/data/displayformat.h"
#include "platform/data/valuetext.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <list>
#include <map>
#include <optional>

namespace db {

using namespace internal;

const QString ADOConn = QStringLiteral("ADOConn");
const QString ADOConnZT = QStringLiteral("ADOConnZT");
const QString XLSConn = QStringLiteral("XLSConn");

namespace {

QSet<QString> g_flagColumns;

// Settles the connection's statement when a helper that reads the whole answer is done,
// also when it ends with an error.
struct Settled {
    const QString &conn;
    ~Settled() { settle(conn); }
};

// Statements kept prepared on each server connection, by their text. Qt's server driver
// prepares a statement with values as PREPARE, runs it as EXECUTE and drops it again as
// DEALLOCATE: three waits for the server where one will do. A statement a helper reads
// to its end (runSql, getSqlValue, readRows, insertRow …) is prepared once per
// connection and executed again after that, one round trip each; over a link of 30 ms
// that is the difference between seconds and a minute for an audit. The least used go
// first past a bound. The statements go with their connection: it is closed first and
// the server drops them with its session, and only then are they forgotten here, with no
// driver left to drop them one by one (a DEALLOCATE each, a wait on the link at every
// close).
//
// A kept statement may meet a table that changed since it was prepared (a newer
// workstation's upgrade adds a column to a table it reads with "*"): the server refuses
// it as a plan whose result changed (0A000), or as a statement it no longer has (26000).
// Nothing ran, so it is prepared again in place and run again at once; inside a
// transaction, which that refusal has spoilt, the whole transaction is to be run again
// (DbError::Cause::Changed, runTransaction). Then every statement kept on the connection
// is prepared again when it is next used: an upgrade changes many tables at once, and the
// transaction run again must not meet the next of them, one refusal per run.
//
// Beside them, the column lists of the connection's tables (columnNames), read once by a
// statement of the program's own.
class KeptStatements
{
public:
    static constexpr int capacity = 256;

    // The statement for sql on d, prepared now when it was not kept (nothing when the
    // prepare failed: *error tells why). lend: for a db::Statement, which binds and runs
    // it for as long as it lives; until giveBack, another asking for the same text gets
    // a statement of its own, not kept.
    std::optional<QSqlQuery> get(QSqlDatabase d, const QString &key, QSqlError *error, bool lend = false)
    {
        if (const auto it = m_index.find(key); it != m_index.end()) {
            Entry &e = *it.value();
            if (!e.lent && !beingRead(e.query)) {
                // The driver drops the old statement before it prepares the new one.
                if (e.stale && !e.query.prepare(key.mid(1))) {
                    *error = e.query.lastError();
                    return std::nullopt;
                }
                e.stale = false;
                e.lent = lend;
                m_lru.splice(m_lru.begin(), m_lru, it.value());
                return e.query;
            }
        }
        QSqlQuery q(d);
        q.setForwardOnly(true);
        if (key.startsWith(QLatin1Char('d')))
            q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!q.prepare(key.mid(1))) {
            *error = q.lastError();
            return std::nullopt;
        }
        if (!m_index.contains(key)) {
            m_lru.push_front(Entry{key, q, lend});
            m_index.insert(key, m_lru.begin());
            if (m_lru.size() > capacity) {
                m_index.remove(m_lru.back().key);
                m_lru.pop_back();
            }
        }
        return q;
    }

    void giveBack(const QString &key)
    {
        if (const auto it = m_index.find(key); it != m_index.end())
            it.value()->lent = false;
    }

    // The server refused the statement's plan: prepared again at its next use.
    void setStale(const QString &key)
    {
        if (const auto it = m_index.find(key); it != m_index.end())
            it.value()->stale = true;
        m_columns.clear();
    }
    // ... and inside a transaction, every statement kept (see above).
    void setAllStale()
    {
        for (Entry &e : m_lru)
            e.stale = true;
        m_columns.clear();
    }

    // A table's columns as last read on this connection (nothing when not read since the
    // last change of a table).
    const QStringList *columns(const QString &table) const
    {
        const auto it = m_columns.constFind(table);
        return it == m_columns.constEnd() ? nullptr : &it.value();
    }
    void keepColumns(const QString &table, const QStringList &names) { m_columns.insert(table, names); }
    void forgetColumns() { m_columns.clear(); }

    // What a statement is kept under: how its numbers are read ('d' as doubles, 'h' at
    // the connection's high precision, 's' a db::Statement's), then its text.
    static QString key(char kind, const QString &sql) { return QLatin1Char(kind) + sql; }

private:
    // An openSelect's caller may still be reading the rows of this statement's last run:
    // that run is not cut short by another. Only a run read past its last row is surely
    // done (one that found no row looks like one not read yet, and is left alone too).
    static bool beingRead(const QSqlQuery &q) { return q.isActive() && q.isSelect() && q.at() != QSql::AfterLastRow; }

    struct Entry {
        QString key;
        QSqlQuery query;
        bool lent = false;
        bool stale = false;
    };
    std::list<Entry> m_lru;   // the most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
    QHash<QString, QStringList> m_columns;   // table (lower case) -> its columns, in order
};
std::map<QString, KeptStatements> g_kept;   // connection name -> its statements

} // namespace

namespace internal {

// Once the connection is closed (or gone): the driver that would drop each statement on
// the server is gone with it, and the server dropped them with the session.
void forgetStatements(const QString &conn) { g_kept.erase(conn); }

void forgetColumns(const QString &conn)
{
    if (const auto it = g_kept.find(conn); it != g_kept.end())
        it->second.forgetColumns();
}

// The server's refusal of a kept statement whose plan no longer fits its table, or that it
// no longer has.
bool planGone(const QSqlError &err)
{
    const QString code = err.nativeErrorCode();
    return code == QLatin1String("26000") || code == QLatin1String("0A000");
}

} // namespace internal

QString tableChangedText()
{
    return QStringLiteral("另一台工作站刚刚改变了数据库的结构（例如升级了本系统），刚才的操作没有完成，没有做任何修改。"
                          "请再操作一次。");
}

namespace {

// Whether statements are kept on this connection: one of the server's that the program
// opened and closes itself (not a passing maintenance connection).
bool keepsStatements(const QString &conn) { return isPostgres() && g_connectedFile.contains(conn); }

// Whether the statement starts with one of these words.
bool startsWithOneOf(const QString &sql, std::initializer_list<const char *> verbs)
{
    const QString t = sql.trimmed();
    for (const char *verb : verbs)
        if (t.startsWith(QLatin1String(verb), Qt::CaseInsensitive))
            return true;
    return false;
}

// A statement that makes, changes or drops a table (an anonymous block may do any of it).
bool changesTables(const QString &sql) { return startsWithOneOf(sql, {"alter", "create", "drop", "do "}); }

// An empty text is stored as empty text, also when it is a null QString (an untouched
// edit, a default argument); NULL is a null variant (QVariant(), or a NULL read back).
// A number goes in at the 6 places the server keeps every amount, price and quantity to
// (NUMERIC(28,6)): SQLite's REAL would keep the binary tail of a computed figure (1.1
// cartons of 12 are 13.200000000000001 units), so the two backends would store, and
// compare, different figures. Both get the same rounded figure. A spreadsheet being
// imported keeps its cells as read.
QVariant bindable(const QString &conn, const QVariant &p)
{
    if (p.isNull())
        return p;
    if (p.typeId() == QMetaType::QString && p.toString().isNull())
        return QVariant(QStringLiteral(""));
    if (p.typeId() == QMetaType::Double && conn != XLSConn)
        return QVariant(displayformat::roundHalfAway(p.toDouble(), storedDecimals));
    return p;
}

// A statement that runs on its own (no transaction open) and changes something commits as
// it runs: when its link breaks while the server works on it, it may have been carried out,
// and it is not told as undone. (A link broken before it was sent is found out first, see
// reconnectIfLost.)
[[noreturn]] void failStatement(const QString &conn, const QString &sql, const QSqlError &err)
{
    try {
        failOn(conn, err);
    } catch (const DbError &e) {
        if (e.cause() == DbError::Cause::Lost && !Transaction::active(conn) &&
            !sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
            throw DbError(commitUnsureText(), DbError::Cause::Unsure, e.driverText());
        throw;
    }
}

// A statement that writes rows, and may hand some of them back (insert, update or delete
// ... returning).
bool writesRows(const QString &sql) { return startsWithOneOf(sql, {"insert", "update", "delete"}); }

// Steps a statement that changes something through the rest of its rows, and throws what it
// meets there. SQLite's driver steps one that returns rows (insert ... returning) only to
// its first row; outside a transaction the commit comes with the last step, and an error of
// that commit (a full disk, an I/O error) would otherwise go unread, with the row not
// stored. The server's driver has the whole answer already.
void readToEnd(const QString &conn, const QString &sql, QSqlQuery &q)
{
    if (!q.isSelect())
        return;
    while (q.next()) {
    }
    const QSqlError err = q.lastError();
    if (err.isValid() && err.type() != QSqlError::NoError)
        failStatement(conn, sql, err);
}

// decimalsAsDoubles: the server's exact decimals come as doubles, not as texts to be
// parsed again (a list that keeps numbers as doubles anyway: one allocation less a cell).
//
// keep: on the server the statement may be kept prepared for the next time
// (KeptStatements): either the caller reads the answer to its end before it returns, or
// (openSelect) the kept statement is run again only once its rows are all read.
QSqlQuery prepared(const QString &conn, const QString &sql, const Params &params, bool decimalsAsDoubles = false,
                   bool keep = false)
{
    reconnectIfLost(conn);
    QSqlDatabase d = connection(conn);
    if (!d.isOpen())
        throw DbError(QStringLiteral("数据库未连接：") + conn);
    watchStatement(conn);
    // A table made, changed or dropped here: its columns are read again when asked for.
    if (changesTables(sql))
        forgetColumns(conn);
    if (keep && !params.isEmpty() && keepsStatements(conn)) {
        KeptStatements &kept = g_kept[conn];
        const QString key = KeptStatements::key(decimalsAsDoubles ? 'd' : 'h', sql);
        for (bool first = true;; first = false) {
            QSqlError error;
            std::optional<QSqlQuery> q = kept.get(d, key, &error);
            if (!q)
                failOn(conn, error);
            for (int i = 0; i < params.size(); ++i)
                q->bindValue(i, bindable(conn, params[i]));
            if (q->exec())
                return *q;
            const QSqlError err = q->lastError();
            if (planGone(err)) {
                if (Transaction::active(conn)) {
                    kept.setAllStale();
                    throw DbError(tableChangedText(), DbError::Cause::Changed, err.text());
                }
                kept.setStale(key);
                if (first) {
                    watchStatement(conn);
                    continue;
                }
            }
            failStatement(conn, sql, err);
        }
    }
    QSqlQuery q(d);
    q.setForwardOnly(true);
    if (decimalsAsDoubles)
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (params.isEmpty()) {
        if (!q.exec(sql))
            failStatement(conn, sql, q.lastError());
        return q;
    }
    if (!q.prepare(sql))
        failOn(conn, q.lastError());
    for (const QVariant &p : params)
        q.addBindValue(bindable(conn, p));
    if (!q.exec())
        failStatement(conn, sql, q.lastError());
    return q;
}

// Ends a kept statement's answer once its helper has read it (the rows go, the prepared
// statement stays).
struct Finished {
    QSqlQuery &q;
    ~Finished() { q.finish(); }
};

QString firstValueText(QSqlQuery &q)
{
    if (!q.next()) {
        checkRows(q);
        return QString();
    }
    const QSqlField f = q.record().field(0);
    const QVariant v = q.value(0);
    if (v.isNull())
        return QString();
    if (f.metaType().id() == QMetaType::Double && v.typeId() == QMetaType::QString)
        return valuetext::plainDecimal(v.toString());
    return valuetext::valueText(v, isFlagColumn(f.name()));
}

} // namespace

QVariant boundValue(const QVariant &value, const QString &conn) { return bindable(conn, value); }

QString getSqlValueOn(const QString &conn, const QString &sql, const Params &params)
{
    const Settled settled{conn};
    QSqlQuery q = prepared(conn, sql, params, false, true);
    const Finished finished{q};
    const QString value = firstValueText(q);
    if (writesRows(sql))
        readToEnd(conn, sql, q);
    return value;
}

QString getSqlValue(const QString &sql, const Params &params) { return getSqlValueOn(ADOConn, sql, params); }
QString getSqlValueZt(const QString &sql, const Params &params) { return getSqlValueOn(ADOConnZT, sql, params); }

int runSqlOn(const QString &conn, const QString &sql, const Params &params)
{
    const Settled settled{conn};
    QSqlQuery q = prepared(conn, sql, params, false, true);
    const Finished finished{q};
    const int changed = q.numRowsAffected();
    // Run, not read: whatever it hands back is stepped through.
    readToEnd(conn, sql, q);
    return changed;
}

int runSql(const QString &sql, const Params &params) { return runSqlOn(ADOConn, sql, params); }
int runSqlZt(const QString &sql, const Params &params) { return runSqlOn(ADOConnZT, sql, params); }

bool tryRunSql(const QString &sql, const Params &params, const QString &conn)
{
    // Only the statement's own failure is false: one that met a table another workstation
    // changed is undone to its savepoint, and runs again prepared anew.
    for (int run = 1;; ++run) {
        try {
            Transaction t(conn, Transaction::SavepointOnly);
            runSqlOn(conn, sql, params);
            t.commit();
            return true;
        } catch (const DbError &e) {
            if (e.cause() != DbError::Cause::Changed || run >= kChangedRuns)
                return false;
        }
    }
}

QSqlQuery openSelectOn(const QString &conn, const QString &sql, const Params &params)
{
    return prepared(conn, sql, params, false, true);
}

QSqlQuery openSelect(const QString &sql, const Params &params) { return openSelectOn(ADOConn, sql, params); }

QSqlQuery openSelectAsDoubles(const QString &sql, const Params &params)
{
    return prepared(ADOConn, sql, params, true, true);
}

void forEachRow(const QString &sql, const Params &params, const std::function<void(const QSqlQuery &)> &row,
                bool decimalsAsDoubles)
{
    const Settled settled{ADOConn};
    QSqlQuery q = prepared(ADOConn, sql, params, decimalsAsDoubles, true);
    const Finished finished{q};
    while (q.next())
        row(q);
    checkRows(q);
}

QSet<QString> textsOf(const QString &sql, const Params &params)
{
    QSet<QString> out;
    const Settled settled{ADOConn};
    QSqlQuery q = prepared(ADOConn, sql, params, false, true);
    const Finished finished{q};
    while (q.next()) {
        const QString v = q.value(0).toString();
        if (!v.isEmpty())
            out.insert(v);
    }
    checkRows(q);
    return out;
}

namespace {

// The rows a list of n values is given room for: the next power of two.
qsizetype roomFor(qsizetype n)
{
    qsizetype room = 1;
    while (room < n)
        room *= 2;
    return room;
}

} // namespace

QString inList(Params *values)
{
    const qsizetype room = roomFor(values->size());
    while (values->size() < room)
        values->append(QVariant());
    QString marks = QStringLiteral("?");
    for (qsizetype i = 1; i < room; ++i)
        marks += QStringLiteral(",?");
    return marks;
}

QString valuesTable(const QString &name, const QStringList &columns, const QStringList &types, Params *values)
{
    Q_ASSERT(columns.size() == types.size() && values->size() % columns.size() == 0);
    const qsizetype room = roomFor(values->size() / columns.size());
    while (values->size() < room * columns.size())
        values->append(QVariant());
    QStringList cells;
    for (const QString &t : types)
        cells << QStringLiteral("cast(? as ") + t + QLatin1Char(')');
    const QString row = QLatin1Char('(') + cells.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList rows;
    for (qsizetype i = 0; i < room; ++i)
        rows << row;
    return name + QLatin1Char('(') + columns.join(QLatin1Char(',')) + QStringLiteral(") as (values ") +
           rows.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString columnsTable(const QString &name, const QStringList &columns, const QStringList &types, Params *values)
{
    if (!isPostgres())
        return valuesTable(name, columns, types, values);
    Q_ASSERT(columns.size() == types.size() && values->size() % columns.size() == 0);
    // Each value as its parameter would go (bindable), quoted as an array element.
    const qsizetype n = columns.size();
    std::vector<QString> arrays(size_t(n), QStringLiteral("{"));
    for (qsizetype i = 0; i < values->size(); ++i) {
        QString &a = arrays[size_t(i % n)];
        if (i >= n)
            a += QLatin1Char(',');
        const QVariant v = bindable(QString(), values->at(i));
        if (v.isNull()) {
            a += QStringLiteral("NULL");
            continue;
        }
        QString text = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest)
                                                       : v.toString();
        text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        a += QLatin1Char('"') + text + QLatin1Char('"');
    }
    values->clear();
    QStringList cells;
    for (qsizetype c = 0; c < n; ++c) {
        *values << arrays[size_t(c)] + QLatin1Char('}');
        cells << QStringLiteral("cast(? as ") + types[c] + QStringLiteral("[])");
    }
    return name + QLatin1Char('(') + columns.join(QLatin1Char(',')) + QStringLiteral(") as (select * from unnest(") +
           cells.join(QLatin1Char(',')) + QStringLiteral("))");
}

qsizetype rowsPerStatement(qsizetype valuesPerRow, qsizetype most)
{
    constexpr qsizetype kSqliteValues = 256;
    if (isPostgres())
        return most;
    return std::clamp(kSqliteValues / std::max<qsizetype>(valuesPerRow, 1), qsizetype(1), most);
}

RowSet readRows(const QString &sql, const Params &params, const QString &conn)
{
    const Settled settled{conn};
    QSqlQuery q = prepared(conn, sql, params, true, true);
    const Finished finished{q};
    return rowsFromQuery(q);
}

void openQuery(ListQuery *query, const QString &sql, const Params &params)
{
    query->open(sql, params);
}

void openQuery(const QString &queryName, const QString &sql, const Params &params)
{
    openQuery(TF_DataModule::instance()->query(queryName), sql, params);
}

Statement::Statement(const QString &sql, const QString &conn)
    : m_sql(sql), m_conn(conn), m_query((reconnectIfLost(conn), connection(conn)))
{
    m_query.setForwardOnly(true);
    const Settled settled{m_conn};
    watchStatement(m_conn);
    if (keepsStatements(m_conn)) {
        // Kept prepared for the next statement of this text (a re-run makes one per goods).
        QSqlError error;
        std::optional<QSqlQuery> q = g_kept[m_conn].get(connection(m_conn), KeptStatements::key('s', sql), &error, true);
        if (!q)
            failOn(m_conn, error);
        m_query = *q;
        m_kept = true;
        return;
    }
    if (!m_query.prepare(sql))
        failOn(m_conn, m_query.lastError());
}

Statement::~Statement()
{
    if (!m_kept)
        return;
    m_query.finish();
    if (const auto it = g_kept.find(m_conn); it != g_kept.end())
        it->second.giveBack(KeptStatements::key('s', m_sql));
}

int Statement::exec(const Params &params)
{
    for (bool first = true;; first = false) {
        for (int i = 0; i < params.size(); ++i)
            m_query.bindValue(i, bindable(m_conn, params[i]));
        // Until the next statement: a select's rows are read from query() afterwards.
        watchStatement(m_conn);
        if (m_query.exec())
            return m_query.numRowsAffected();
        const QSqlError err = m_query.lastError();
        // A kept statement that meets a changed table, as in prepared().
        if (m_kept && planGone(err)) {
            if (Transaction::active(m_conn)) {
                if (const auto it = g_kept.find(m_conn); it != g_kept.end())
                    it->second.setAllStale();
                throw DbError(tableChangedText(), DbError::Cause::Changed, err.text());
            }
            if (first) {
                watchStatement(m_conn);
                if (!m_query.prepare(m_sql))
                    failOn(m_conn, m_query.lastError());
                continue;
            }
        }
        failOn(m_conn, err);
    }
}

qint64 insertRow(const QString &table, const Fields &fields, const QString &conn)
{
    QStringList cols, marks;
    Params values;
    for (const auto &f : fields) {
        cols << f.first;
        marks << QStringLiteral("?");
        values << f.second;
    }
    const bool hasId = columnNames(table, conn).contains(QStringLiteral("id"), Qt::CaseInsensitive);
    QString sql = QStringLiteral("insert into ") + table;
    if (cols.isEmpty())
        sql += QStringLiteral(" default values");
    else
        sql += QStringLiteral(" (") + cols.join(QLatin1Char(',')) + QStringLiteral(") values (") +
               marks.join(QLatin1Char(',')) + QLatin1Char(')');
    if (hasId)
        sql += QStringLiteral(" returning id");
    const Settled settled{conn};
    QSqlQuery q = prepared(conn, sql, values, false, true);
    const Finished finished{q};
    const qint64 id = hasId && q.next() ? q.value(0).toLongLong() : 0;
    readToEnd(conn, sql, q);
    return id;
}

void dropTable(const QString &table, const QString &conn)
{
    // "if exists" already makes a missing table no error; anything else (a lock another
    // workstation holds past the bound, a lost server) must reach the caller, or the
    // create that follows fails on the table still standing.
    runSqlOn(conn, QStringLiteral("drop table if exists ") + table);
}

bool tableExists(const QString &table, const QString &conn)
{
    QSqlDatabase d = connection(conn);
    if (!d.isOpen())
        return false;
    if (isPostgres())
        return !getSqlValueOn(conn, QStringLiteral("select 1 from information_schema.tables where "
                                                   "table_schema=current_schema() and table_name=?"),
                              {table.toLower()}).isEmpty();
    return !getSqlValueOn(conn, QStringLiteral("select 1 from sqlite_master where type='table' and "
                                               "lower(name)=?"),
                          {table.toLower()}).isEmpty();
}

QStringList columnNames(const QString &table, const QString &conn)
{
    if (!isPostgres()) {
        // The file's own schema, read by SQLite in this process.
        const QSqlRecord rec = connection(conn).record(table);
        QStringList out;
        for (int i = 0; i < rec.count(); ++i)
            out << rec.fieldName(i);
        return out;
    }
    // On the server the driver's own look-up (QSqlDatabase::record) goes out of the
    // watch's reach; this one is a statement like any other, and on a connection of the
    // program's a table's columns are read once (a row added per line of a document asks
    // again every time).
    const QString name = table.toLower();
    const bool keeps = keepsStatements(conn);
    if (keeps)
        if (const QStringList *known = g_kept[conn].columns(name))
            return *known;
    const RowSet rows = readRows(QStringLiteral("select a.attname from pg_attribute a join pg_class c on c.oid=a.attrelid "
                                                "where c.relname=? and c.relnamespace=(select oid from pg_namespace "
                                                "where nspname=current_schema()) and a.attnum>0 and not a.attisdropped "
                                                "order by a.attnum"),
                                 {name}, conn);
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.text(r, 0);
    if (keeps)
        g_kept[conn].keepColumns(name, out);
    return out;
}

void registerFlagColumns(const QStringList &names)
{
    for (const QString &n : names)
        g_flagColumns.insert(n.toLower());
}

bool isFlagColumn(const QString &name) { return g_flagColumns.contains(name.toLower()); }

QString numberText(double d) { return valuetext::numberText(d); }

namespace internal {

// The server hands exact decimals over as text; keep numbers as numbers. A column typed by
// its first value (SQLite without a declared type, a spreadsheet) can hold a word further
// down: it stays a word, never a 0. NULL stays NULL (an empty cell, a price not given), as
// on every backend.
bool textAsNumber(const QString &t, double *d)
{
    bool ok = false;
    *d = t.toDouble(&ok);
    return ok || t.isEmpty();
}

void numberCell(QVariant &v, bool *holdsWord)
{
    if (v.typeId() != QMetaType::QString || v.isNull())
        return;
    double d = 0;
    if (textAsNumber(v.toString(), &d))
        v = d;
    else
        *holdsWord = true;
}

} // namespace internal

namespace {

// A read that failed part-way, told as every helper tells it: the busy or lost-server
// message, or that not all the data was read.
[[noreturn]] void failRead(const QSqlDriver *driver, const QSqlError &err)
{
    QString conn;
    for (auto it = g_connectedFile.constBegin(); it != g_connectedFile.constEnd() && conn.isEmpty(); ++it)
        if (QSqlDatabase::database(it.key(), false).driver() == driver)
            conn = it.key();
    if (!conn.isEmpty() && serverGone(conn, err))
        failOn(conn, err);
    const DbError e = DbError::fromSql(err);
    if (e.cause() != DbError::Cause::Other)
        throw e;
    throw DbError(QStringLiteral("读取数据时出错，没有读到全部数据，本次操作没有完成！"), DbError::Cause::Other,
                  e.driverText());
}

bool failed(const QSqlError &err) { return err.isValid() && err.type() != QSqlError::NoError; }

} // namespace

void checkRows(const QSqlQuery &query)
{
    const QSqlError err = query.lastError();
    if (failed(err))
        failRead(query.driver(), err);
}

RowSet rowsFromQuery(QSqlQuery &query)
{
    const QSqlRecord rec = query.record();
    const int n = rec.count();
    QStringList names;
    QVector<bool> numeric, flags;
    for (int i = 0; i < n; ++i) {
        const QSqlField f = rec.field(i);
        names << f.name();
        flags << isFlagColumn(f.name());
        numeric << RowSet::isNumericType(f.metaType().id());
    }
    RowSet rs;
    rs.setColumns(names, numeric, flags);
    QVector<bool> holdsWords(n, false);
    // Ends the result however the read ends: the rows are all read, or the read failed.
    const Finished finished{query};
    QSqlError err;
    if (readSqliteRows(query, rs, numeric, holdsWords, &err)) {
        if (failed(err))
            failRead(query.driver(), err);
    } else {
        // The server tells the row count before the rows are read: room for all at once.
        if (query.size() > 0)
            rs.reserveRows(query.size());
        QVariantList cells;
        cells.reserve(n);
        while (query.next()) {
            cells.clear();
            for (int i = 0; i < n; ++i) {
                QVariant v = query.value(i);
                if (numeric[i])
                    numberCell(v, &holdsWords[i]);
                cells.append(std::move(v));
            }
            rs.appendRow(cells);
        }
        checkRows(query);
    }
    for (int i = 0; i < n; ++i)
        if (holdsWords[i])
            rs.setText(i);
    rs.inferNumericColumns();
    return rs;
}

} // namespace db
