#include "platform/data/rowfilter.h"

namespace {

// A LIKE pattern taken apart once: the pieces between its % signs, each a run of
// characters where a null QChar stands for _ (one character). A backslash makes the next
// character literal, so a key escaped with RowFilter::literal matches only itself.
struct Pattern {
    QVector<QString> pieces;   // pieces.size() == number of % + 1
    bool plain = true;         // no _ in any piece
};

Pattern parse(const QString &p)
{
    Pattern out;
    QString cur;
    for (int i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        if (c == QLatin1Char('\\') && i + 1 < p.size()) {
            cur += p.at(++i).toCaseFolded();
        } else if (c == QLatin1Char('%')) {
            out.pieces << cur;
            cur.clear();
        } else if (c == QLatin1Char('_')) {
            cur += QChar();
            out.plain = false;
        } else {
            cur += c.toCaseFolded();
        }
    }
    out.pieces << cur;
    return out;
}

// Whether piece matches v at position at (case folded already on both sides).
bool pieceAt(const QString &v, int at, const QString &piece)
{
    if (at < 0 || at + piece.size() > v.size())
        return false;
    for (int k = 0; k < piece.size(); ++k)
        if (!piece.at(k).isNull() && piece.at(k) != v.at(at + k))
            return false;
    return true;
}

// Leftmost position from `from` where piece matches, or -1.
int findPiece(const QString &v, int from, const QString &piece, bool plain)
{
    if (plain)
        return v.indexOf(piece, from);
    for (int at = from; at + piece.size() <= v.size(); ++at)
        if (pieceAt(v, at, piece))
            return at;
    return -1;
}

// Each piece between two % is taken at its leftmost place after the one before: any
// later place only leaves less room for the rest, so no backtracking is needed and the
// work grows with the text, not exponentially with the number of %.
bool matches(const QString &value, const Pattern &p)
{
    QString v(value.size(), Qt::Uninitialized);
    for (int i = 0; i < value.size(); ++i)
        v[i] = value.at(i).toCaseFolded();
    const QString &first = p.pieces.first();
    if (p.pieces.size() == 1)
        return v.size() == first.size() && pieceAt(v, 0, first);
    const QString &last = p.pieces.last();
    if (first.size() + last.size() > v.size() || !pieceAt(v, 0, first) || !pieceAt(v, v.size() - last.size(), last))
        return false;
    int pos = first.size();
    const int end = v.size() - last.size();
    for (int i = 1; i + 1 < p.pieces.size(); ++i) {
        const QString &piece = p.pieces.at(i);
        const int at = findPiece(v, pos, piece, p.plain);
        if (at < 0 || at + piece.size() > end)
            return false;
        pos = at + piece.size();
    }
    return true;
}

// A condition with its column looked up and its pattern taken apart once.
struct Compiled {
    int col;
    RowFilter::Op op;
    QString value;
    Pattern pattern;
};

bool holds(const Compiled &c, const RowSet &rows, int row)
{
    const QString text = c.col < 0 ? QString() : rows.text(row, c.col);
    if (c.op == RowFilter::Op::Equals)
        return text == c.value;
    return matches(text, c.pattern);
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
            Compiled k{rows.column(c.column), c.op, c.value, {}};
            if (c.op == RowFilter::Op::Like)
                k.pattern = parse(c.value);
            cg.conditions << k;
        }
        out << cg;
    }
    return out;
}

bool passes(const QVector<CompiledGroup> &groups, const RowSet &rows, int row)
{
    for (const CompiledGroup &g : groups) {
        if (g.conditions.isEmpty())
            continue;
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
    addAnyContains(columns, QStringList{key});
}

void RowFilter::addAnyContains(const QStringList &columns, const QStringList &keys)
{
    Group g;
    QStringList seen;
    for (const QString &key : keys) {
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen << key;
        for (const QString &c : columns)
            g.conditions << Condition{c, Op::Like, QLatin1Char('%') + literal(key) + QLatin1Char('%')};
    }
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
    m_groups += other.m_groups;
    return *this;
}

bool RowFilter::accepts(const RowSet &rows, int row) const
{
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
        parts << (m_groups.size() > 1 && conds.size() > 1 ? QLatin1Char('(') + joined + QLatin1Char(')') : joined);
    }
    return parts.join(QStringLiteral(" AND "));
}

bool RowFilter::like(const QString &value, const QString &pattern)
{
    return matches(value, parse(pattern));
}

QString RowFilter::literal(const QString &key)
{
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}
