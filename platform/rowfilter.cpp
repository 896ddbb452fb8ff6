/*
 * Filters rows of a RowSet by groups of conditions: every group must pass, and within a group the
 * conditions are joined by OR when `any` is set, else by AND. Before rows are tested, the
 * conditions are compiled against the row set so each column is looked up once and a plain "%key%"
 * pattern becomes a case-insensitive substring search. LIKE treats % as any run of characters and
 * _ as exactly one, comparing case-folded. text() shows the filter as an SQL-like string.
 */
#include "platform/rowfilter.h"

namespace {

// A condition with its column looked up once, and "%key%" (the usual case) recognised so
// it runs as a plain case-insensitive search.
struct Compiled {
    int col;
    RowFilter::Op op;
    QString value;
    bool contains;
};

// Recursive match of p from pi against v from vi. A run of % collapses to one, a trailing %
// accepts the rest, and otherwise every start k up to v.size() is tried, so % may match nothing.
// Example: "a%c" on "abc" matches 'a', fails at k=1 ('c' vs 'b'), then succeeds at k=2.
bool likeAt(const QString &v, int vi, const QString &p, int pi)
{
    while (pi < p.size()) {
        const QChar pc = p.at(pi);
        if (pc == QLatin1Char('%')) {
            while (pi < p.size() && p.at(pi) == QLatin1Char('%'))
                ++pi;
            if (pi == p.size())
                return true;
            for (int k = vi; k <= v.size(); ++k)
                if (likeAt(v, k, p, pi))
                    return true;
            return false;
        }
        if (vi >= v.size())
            return false;
        if (pc != QLatin1Char('_') && pc.toCaseFolded() != v.at(vi).toCaseFolded())
            return false;
        ++vi;
        ++pi;
    }
    // The pattern is used up, so the value must be used up too.
    return vi == v.size();
}

bool holds(const Compiled &c, const RowSet &rows, int row)
{
    // A negative column index (column not found) compares as empty text.
    const QString text = c.col < 0 ? QString() : rows.text(row, c.col);
    // Equals is exact and case-sensitive, unlike Like.
    if (c.op == RowFilter::Op::Equals)
        return text == c.value;
    if (c.contains)
        return text.contains(c.value, Qt::CaseInsensitive);
    return RowFilter::like(text, c.value);
}

struct CompiledGroup {
    bool any;
    QVector<Compiled> conditions;
};

QVector<CompiledGroup> compile(const QList<RowFilter::Group> &groups, const RowSet &rows)
{
    QVector<CompiledGroup> out;
    for (const RowFilter::Group &g : groups) {
        CompiledGroup cg{g.any, {}};
        for (const RowFilter::Condition &c : g.conditions) {
            // Only a Like of the form %inner% with no wildcard inside gets the substring shortcut;
            // "%ab%" becomes contains "ab", while "%a_b%" stays a LIKE match.
            Compiled k{rows.column(c.column), c.op, c.value, false};
            if (c.op == RowFilter::Op::Like && c.value.size() >= 2 && c.value.startsWith(QLatin1Char('%'))
                && c.value.endsWith(QLatin1Char('%'))) {
                const QString inner = c.value.mid(1, c.value.size() - 2);
                if (!inner.contains(QLatin1Char('%')) && !inner.contains(QLatin1Char('_'))) {
                    k.value = inner;
                    k.contains = true;
                }
            }
            cg.conditions << k;
        }
        out << cg;
    }
    return out;
}

bool passes(const QVector<CompiledGroup> &groups, const RowSet &rows, int row)
{
    for (const CompiledGroup &g : groups) {
        // A group with no conditions accepts every row.
        if (g.conditions.isEmpty())
            continue;
        // An OR group starts false and needs one hit; an AND group starts true and fails on the
        // first miss.
        bool ok = !g.any;
        for (const Compiled &c : g.conditions) {
            const bool h = holds(c, rows, row);
            if (g.any && h) {
                ok = true;
                break;
            }
            if (!g.any && !h) {
                ok = false;
                break;
            }
        }
        if (!ok)
            return false;
    }
    return true;
}

QString quotedText(const QString &v)
{
    // Single quotes are doubled, so it's becomes 'it''s'.
    return QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace

void RowFilter::addGroup(const Group &g)
{
    if (!g.conditions.isEmpty())
        m_groups << g;
}

void RowFilter::addAnyContains(const QStringList &columns, const QString &key)
{
    // A key holding % or _ acts as wildcards and skips the substring shortcut.
    if (key.isEmpty())
        return;
    Group g;
    for (const QString &c : columns)
        g.conditions << Condition{c, Op::Like, QLatin1Char('%') + key + QLatin1Char('%')};
    addGroup(g);
}

void RowFilter::addLike(const QString &column, const QString &pattern)
{
    addGroup(Group{false, {Condition{column, Op::Like, pattern}}});
}

void RowFilter::addEquals(const QString &column, const QString &value)
{
    addGroup(Group{false, {Condition{column, Op::Equals, value}}});
}

RowFilter &RowFilter::operator&=(const RowFilter &other)
{
    // Appending groups ANDs the two filters, since all groups must pass.
    m_groups += other.m_groups;
    return *this;
}

bool RowFilter::accepts(const RowSet &rows, int row) const
{
    // Compiles on every call; apply() compiles once for all rows.
    return passes(compile(m_groups, rows), rows, row);
}

QVector<int> RowFilter::apply(const RowSet &rows) const
{
    QVector<int> out;
    out.reserve(rows.rowCount());
    const QVector<CompiledGroup> groups = compile(m_groups, rows);
    for (int r = 0; r < rows.rowCount(); ++r)
        if (passes(groups, rows, r))
            out << r;
    return out;
}

QString RowFilter::text() const
{
    QStringList parts;
    for (const Group &g : m_groups) {
        QStringList conds;
        for (const Condition &c : g.conditions)
            conds << c.column + (c.op == Op::Like ? QStringLiteral(" LIKE ") : QStringLiteral(" = "))
                    + quotedText(c.value);
        const QString joined = conds.join(g.any ? QStringLiteral(" OR ") : QStringLiteral(" AND "));
        // Parentheses are added only when there are several groups and this group has several
        // conditions.
        parts << (m_groups.size() > 1 && conds.size() > 1 ? QLatin1Char('(') + joined + QLatin1Char(')') : joined);
    }
    return parts.join(QStringLiteral(" AND "));
}

bool RowFilter::like(const QString &value, const QString &pattern)
{
    return likeAt(value, 0, pattern, 0);
}
