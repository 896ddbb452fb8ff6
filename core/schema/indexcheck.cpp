#include "core/schema/indexcheck.h"

#include "core/database/db.h"
#include "core/database/sqlitehandle.h"
#include "core/schema/schema.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

namespace indexcheck {

namespace {

const char *const sumName = "jxc_entrysum";
const char *const orderedName = "jxc_entrysum_ordered";

// Drawn once a run: a file made elsewhere cannot know it.
size_t hashKey()
{
    static const size_t key = size_t(QRandomGenerator::system()->generate64());
    return key;
}

// One value of an entry, as an index holds and orders it.
struct Value {
    int type = SQLITE_NULL;
    sqlite3_int64 i = 0;
    double r = 0;
    std::string bytes;
};

// SQLite's order of kinds: NULL, numbers, text, blobs.
int kindRank(int type)
{
    switch (type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 1;
    case SQLITE_TEXT: return 2;
    default: return 3;
    }
}

// A whole number against a real one, exactly (as SQLite compares them).
int compareIntReal(sqlite3_int64 i, double r)
{
    const long double x = static_cast<long double>(i);
    const long double y = r;
    return x < y ? -1 : x > y ? 1 : 0;
}

// SQLite's comparison of two values of an index column under the BINARY collation.
int compare(const Value &a, const Value &b)
{
    const int ka = kindRank(a.type), kb = kindRank(b.type);
    if (ka != kb)
        return ka < kb ? -1 : 1;
    switch (ka) {
    case 0: return 0;
    case 1:
        if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER)
            return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
        if (a.type == SQLITE_FLOAT && b.type == SQLITE_FLOAT)
            return a.r < b.r ? -1 : a.r > b.r ? 1 : 0;
        return a.type == SQLITE_INTEGER ? compareIntReal(a.i, b.r) : -compareIntReal(b.i, a.r);
    default: {
        const size_t n = std::min(a.bytes.size(), b.bytes.size());
        const int c = n ? std::memcmp(a.bytes.data(), b.bytes.data(), n) : 0;
        if (c != 0)
            return c < 0 ? -1 : 1;
        return a.bytes.size() < b.bytes.size() ? -1 : a.bytes.size() > b.bytes.size() ? 1 : 0;
    }
    }
}

struct Sum {
    quint64 count = 0;
    quint64 sum = 0;
    bool disordered = false;
    bool first = true;
    std::vector<Value> previous, current;
    std::string buffer;
};

void read(sqlite3_value *v, Value *out)
{
    out->type = sqlite3_value_type(v);
    switch (out->type) {
    case SQLITE_INTEGER: out->i = sqlite3_value_int64(v); break;
    case SQLITE_FLOAT: out->r = sqlite3_value_double(v); break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void *p = out->type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
        const int n = sqlite3_value_bytes(v);
        out->bytes.assign(p ? static_cast<const char *>(p) : "", p ? size_t(n) : 0);
        break;
    }
    default: break;
    }
}

// The entry as bytes for the hash: a number equal to a whole one counts as that whole
// number (a real column keeps whole values as integers on the disk).
void appendEntry(const std::vector<Value> &entry, std::string *out)
{
    out->clear();
    for (const Value &v : entry) {
        sqlite3_int64 whole = v.i;
        int type = v.type;
        if (type == SQLITE_FLOAT && v.r >= -9223372036854775808.0 && v.r < 9223372036854775808.0 &&
            double(sqlite3_int64(v.r)) == v.r) {
            whole = sqlite3_int64(v.r);
            type = SQLITE_INTEGER;
        }
        out->push_back(char(type));
        if (type == SQLITE_INTEGER) {
            out->append(reinterpret_cast<const char *>(&whole), sizeof whole);
        } else if (type == SQLITE_FLOAT) {
            out->append(reinterpret_cast<const char *>(&v.r), sizeof v.r);
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const quint32 n = quint32(v.bytes.size());
            out->append(reinterpret_cast<const char *>(&n), sizeof n);
            out->append(v.bytes);
        }
    }
}

Sum *state(sqlite3_context *ctx, bool make)
{
    auto **slot = static_cast<Sum **>(sqlite3_aggregate_context(ctx, make ? int(sizeof(Sum *)) : 0));
    if (!slot)
        return nullptr;
    if (!*slot && make)
        *slot = new Sum;
    return *slot;
}

void step(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Sum *s = state(ctx, true);
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    s->current.resize(size_t(argc));
    for (int i = 0; i < argc; ++i)
        read(argv[i], &s->current[size_t(i)]);
    if (sqlite3_user_data(ctx)) {
        // Every entry after the one before it: the whole entry, its row id last, is unique.
        if (!s->first && !s->disordered) {
            int c = 0;
            for (size_t i = 0; i < s->current.size() && c == 0; ++i)
                c = compare(s->previous[i], s->current[i]);
            s->disordered = c >= 0;
        }
        s->first = false;
    }
    appendEntry(s->current, &s->buffer);
    s->sum += quint64(qHashBits(s->buffer.data(), s->buffer.size(), hashKey()));
    ++s->count;
    std::swap(s->previous, s->current);
}

void finish(sqlite3_context *ctx)
{
    Sum *s = state(ctx, false);
    QByteArray told = "0 0";
    if (s && s->disordered)
        told = "disordered";
    else if (s)
        told = QByteArray::number(s->count) + ' ' + QByteArray::number(s->sum, 16);
    delete s;
    sqlite3_result_text(ctx, told.constData(), int(told.size()), SQLITE_TRANSIENT);
}

bool install(sqlite3 *handle)
{
    static int ordered = 1;
    const int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
    return sqlite3_create_function_v2(handle, sumName, -1, flags, nullptr, nullptr, step, finish, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(handle, orderedName, -1, flags, &ordered, nullptr, step, finish, nullptr) ==
               SQLITE_OK;
}

struct Index {
    QString name;
    QStringList columns;   // the table's columns in the index's order, "rowid" for the row id
};

// A name that goes into a statement as it stands: letters, digits and underscores.
bool plainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// The indexes of the table, each over plain columns of the table; false when one is of
// another kind.
bool indexesOf(const QString &conn, const schema::Table &t, QList<Index> *out)
{
    QStringList columns{QStringLiteral("id")};
    columns << t.columnNames();
    const RowSet list = db::readRows(QStringLiteral("select name, partial from pragma_index_list(?)"), {t.name}, conn);
    for (int i = 0; i < list.rowCount(); ++i) {
        Index index;
        index.name = list.text(i, 0);
        if (list.value(i, 1).toInt() != 0 || !plainName(index.name))
            return false;
        const RowSet keys = db::readRows(QStringLiteral("select cid, name, desc, coll from pragma_index_xinfo(?) "
                                                        "where key=1 order by seqno"),
                                         {index.name}, conn);
        for (int k = 0; k < keys.rowCount(); ++k) {
            const int cid = keys.value(k, 0).toInt();
            if (cid == -2 || keys.value(k, 2).toInt() != 0 ||
                keys.text(k, 3).compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
                return false;
            if (cid == -1) {
                index.columns << QStringLiteral("rowid");
                continue;
            }
            const QString name = keys.text(k, 1);
            const auto known = std::find_if(columns.cbegin(), columns.cend(), [&name](const QString &c) {
                return c.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (known == columns.cend())
                return false;
            index.columns << *known;
        }
        index.columns << QStringLiteral("rowid");
        out->append(index);
    }
    return true;
}

} // namespace

Verdict check(const QString &conn)
{
    Verdict v;
    sqlite3 *handle = db::sqliteHandle(conn);
    // Text is compared as the bytes of UTF-8 (a file of another encoding orders its text by
    // the bytes of that one).
    if (!handle || !install(handle) ||
        db::getSqlValueOn(conn, QStringLiteral("PRAGMA encoding")) != QLatin1String("UTF-8")) {
        v.told = false;
        return v;
    }
    for (const schema::Table &t : schema::businessTables()) {
        if (db::getSqlValueOn(conn, QStringLiteral("select count(*) from sqlite_master where type='table' and name=?"),
                              {t.name}) == QLatin1String("0"))
            continue;
        QList<Index> indexes;
        if (!indexesOf(conn, t, &indexes)) {
            v.told = false;
            return v;
        }
        if (indexes.isEmpty())
            continue;
        // Every index's sum over the table's rows, in one reading of the table.
        QStringList sums;
        for (const Index &index : std::as_const(indexes))
            sums << QString::fromLatin1(sumName) + QLatin1Char('(') + index.columns.join(QLatin1Char(',')) +
                        QLatin1Char(')');
        const RowSet ofTable = db::readRows(QStringLiteral("select ") + sums.join(QLatin1Char(',')) +
                                                QStringLiteral(" from ") + t.name + QStringLiteral(" not indexed"),
                                            {}, conn);
        for (int i = 0; i < indexes.size(); ++i) {
            const Index &index = indexes.at(i);
            const QString ofIndex =
                db::getSqlValueOn(conn, QStringLiteral("select ") + QString::fromLatin1(orderedName) + QLatin1Char('(') +
                                            index.columns.join(QLatin1Char(',')) + QStringLiteral(") from ") + t.name +
                                            QStringLiteral(" indexed by ") + index.name);
            if (ofIndex != ofTable.text(0, i))
                v.stale << index.name;
        }
    }
    return v;
}

} // namespace indexcheck
