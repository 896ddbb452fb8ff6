#include "core/schema/valuefit.h"

#include "core/database/sqlitehandle.h"

#include <cmath>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace valuefit {

namespace {

const char *const functionName = "jxc_misfit";

// What one value must be. The rules of a call come as its first argument, one letter (and
// a number) per value: k the id, i INTEGER, s SMALLINT, t<n> text of at most n characters,
// m text of any length, a<k> an amount below 10^k.
struct Rule {
    char kind = 0;
    int n = 0;
    double bound = 0;                // of an amount: 10^n
    sqlite3_int64 wholeBound = 0;    // the same as a whole number; 0 above every one SQLite stores
};

bool parseRules(const unsigned char *text, std::vector<Rule> *out)
{
    if (!text)
        return false;
    const char *p = reinterpret_cast<const char *>(text);
    while (*p) {
        Rule r;
        r.kind = *p++;
        if (!std::strchr("kismta", r.kind))
            return false;
        while (*p >= '0' && *p <= '9' && r.n < 1000)
            r.n = r.n * 10 + (*p++ - '0');
        if (r.kind == 'a') {
            r.bound = std::pow(10.0, r.n);
            if (r.n <= 18) {
                r.wholeBound = 1;
                for (int i = 0; i < r.n; ++i)
                    r.wholeBound *= 10;
            }
        }
        out->push_back(r);
        if (*p == ',')
            ++p;
    }
    return true;
}

bool wholeNumberIn(sqlite3_value *v, sqlite3_int64 low, sqlite3_int64 high)
{
    if (sqlite3_value_type(v) != SQLITE_INTEGER)
        return false;
    const sqlite3_int64 i = sqlite3_value_int64(v);
    return i >= low && i <= high;
}

// Characters as SQLite's length() counts them in UTF-8: a lead byte and the continuation
// bytes after it are one.
sqlite3_int64 characters(const unsigned char *z, int bytes)
{
    sqlite3_int64 n = 0;
    const unsigned char *end = z + bytes;
    while (z < end) {
        ++n;
        if (*z++ >= 0xc0)
            while (z < end && (*z & 0xc0) == 0x80)
                ++z;
    }
    return n;
}

bool fits(const Rule &r, sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL)
        return r.kind != 'k';
    switch (r.kind) {
    case 'k':
    case 'i': return wholeNumberIn(v, -2147483648LL, 2147483647LL);
    case 's': return wholeNumberIn(v, -32768, 32767);
    case 't':
    case 'm': {
        if (type != SQLITE_TEXT)
            return false;
        const unsigned char *z = sqlite3_value_text(v);
        const int bytes = sqlite3_value_bytes(v);
        if (!z || std::memchr(z, 0, size_t(bytes)))
            return false;
        return r.kind == 'm' || characters(z, bytes) <= r.n;
    }
    case 'a': {
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 i = sqlite3_value_int64(v);
            return r.wholeBound == 0 || (i < r.wholeBound && i > -r.wholeBound);
        }
        if (type != SQLITE_FLOAT)
            return false;
        const double x = sqlite3_value_double(v);
        return x < r.bound && x > -r.bound;
    }
    }
    return false;
}

void misfit(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // The rules are the same for every row of a statement: read once, kept with it.
    auto *kept = static_cast<const std::vector<Rule> *>(sqlite3_get_auxdata(ctx, 0));
    std::vector<Rule> read;
    if (!kept) {
        if (argc < 1 || !parseRules(sqlite3_value_text(argv[0]), &read) || int(read.size()) != argc - 1) {
            sqlite3_result_error(ctx, "jxc_misfit: rules that do not match the values", -1);
            return;
        }
        kept = &read;
    }
    int first = 0;
    for (int i = 1; i < argc && first == 0; ++i)
        if (!fits((*kept)[size_t(i - 1)], argv[i]))
            first = i;
    if (kept == &read)
        sqlite3_set_auxdata(ctx, 0, new std::vector<Rule>(std::move(read)),
                            [](void *p) { delete static_cast<std::vector<Rule> *>(p); });
    sqlite3_result_int(ctx, first);
}

QString ruleOf(const schema::Column &c)
{
    switch (c.type) {
    case schema::Type::VarChar:
    case schema::Type::NVarChar: return QStringLiteral("t%1").arg(c.size);
    case schema::Type::Memo: return QStringLiteral("m");
    case schema::Type::Int: return QStringLiteral("i");
    case schema::Type::Flag: return QStringLiteral("s");
    case schema::Type::Amount: return QStringLiteral("a%1").arg(c.size - 6);
    }
    return QString();
}

} // namespace

bool install(const QString &conn)
{
    sqlite3 *handle = db::sqliteHandle(conn);
    return handle && sqlite3_create_function_v2(handle, functionName, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                            nullptr, misfit, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString firstMisfit(const QList<schema::Column> &columns)
{
    // A call takes at most 127 arguments (SQLite's own bound); a wider row is tested in parts,
    // the first part that finds a misfit naming it.
    constexpr int perCall = 100;
    QStringList rules{QStringLiteral("k")};
    QStringList values{QStringLiteral("id")};
    for (const schema::Column &c : columns) {
        rules << ruleOf(c);
        values << c.name;
    }
    QStringList parts;
    for (int from = 0; from < values.size(); from += perCall) {
        const int count = std::min<int>(perCall, int(values.size()) - from);
        parts << QStringLiteral("nullif(%1('%2',%3),0)%4")
                     .arg(QLatin1String(functionName), rules.mid(from, count).join(QLatin1Char(',')),
                          values.mid(from, count).join(QLatin1Char(',')),
                          from == 0 ? QString() : QStringLiteral("+%1").arg(from));
    }
    return QStringLiteral("coalesce(") + parts.join(QLatin1Char(',')) + QStringLiteral(",0)");
}

} // namespace valuefit
