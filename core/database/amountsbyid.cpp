/*
 * Turns keyed row updates into as few statements as the database makes worthwhile. The constructor
 * chooses how many rows one statement carries, and sql() writes that statement once with numbered
 * placeholders. Each write() binds one row under the names of the next waiting row, and rowBound()
 * runs the statement once a full set of rows is bound. finish() fills the unused rows with NULL
 * and runs the statement. AmountsById binds its doubles and id directly instead of going through a
 * QVariantList.
 */
#include "core/database/amountsbyid.h"

#include "core/database/dialect.h"

#include <QRegularExpression>

namespace {

// The most rows a statement carries on the server: more makes each statement's plan dearer
// than the round trips it saves.
constexpr qsizetype kServerRows = 150;

QString castType(KeyedUpdate::Type t)
{
    // Text has no cast type of its own and falls through to the memo type below.
    switch (t) {
    case KeyedUpdate::Amount:
        return dialect::amountType();
    case KeyedUpdate::Int:
        return dialect::intType();
    case KeyedUpdate::Text:
        break;
    }
    return dialect::memoType();
}

QString sql(const QString &table, const KeyedUpdate::Column &key, const QList<KeyedUpdate::Column> &values,
            QString assignments, qsizetype rowsPerStatement)
{
    const qsizetype width = values.size() + 1;
    // With one row per statement, the placeholder order (values :p0.., then the key) is the order
    // of the names row 0 binds. For example, values qty and avg with key g_sn give
    // "g_kc=COALESCE(g_kc,0)+:p0,g_pjjj=:p1 where g_sn=:p2".
    if (rowsPerStatement == 1) {
        // v.<name> becomes the row's own placeholder.
        for (qsizetype k = 0; k < values.size(); ++k)
            assignments.replace(QRegularExpression(QStringLiteral("\\bv\\.") + values[k].first + QStringLiteral("\\b")),
                                QStringLiteral(":p%1").arg(k));
        return QStringLiteral("update ") + table + QStringLiteral(" set ") + assignments + QStringLiteral(" where ") +
               key.first + QStringLiteral("=:p%1").arg(values.size());
    }
    // The values as a table v(values..., key); the casts tell the server their types, and
    // pad rows (all NULL) match no row.
    QStringList columns;
    for (const KeyedUpdate::Column &c : values)
        columns << c.first;
    columns << key.first;
    QStringList rows;
    qsizetype n = 0;
    // Numbering runs on across rows, so cell k of row i is :p(i*width+k). This matches m_names and
    // the offset m_waiting*m_width used by names().
    for (qsizetype i = 0; i < rowsPerStatement; ++i) {
        QStringList cells;
        for (qsizetype k = 0; k < width; ++k)
            cells << QStringLiteral("cast(:p%1 as ").arg(n++) + castType(k < values.size() ? values[k].second : key.second) +
                         QLatin1Char(')');
        rows << QLatin1Char('(') + cells.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return QStringLiteral("with v(") + columns.join(QLatin1Char(',')) + QStringLiteral(") as (values ") +
           rows.join(QLatin1Char(',')) + QStringLiteral(") update ") + table + QStringLiteral(" set ") + assignments +
           QStringLiteral(" from v where ") + table + QLatin1Char('.') + key.first + QStringLiteral("=v.") + key.first;
}

QString copyAssignments(const QStringList &columns)
{
    QStringList set;
    for (const QString &c : columns)
        set << c + QStringLiteral("=v.") + c;
    return set.join(QLatin1Char(','));
}

QList<KeyedUpdate::Column> amountColumns(const QStringList &columns)
{
    QList<KeyedUpdate::Column> out;
    for (const QString &c : columns)
        out << KeyedUpdate::Column{c, KeyedUpdate::Amount};
    return out;
}

} // namespace

KeyedUpdate::KeyedUpdate(const QString &table, const Column &key, const QList<Column> &values,
                         const QString &assignments, qsizetype rows)
    : m_width(values.size() + 1), m_perStatement(0)
{
    // With nothing to write, m_update stays empty and m_perStatement stays 0.
    if (rows <= 0)
        return;
    const qsizetype most = dialect::isPg() ? kServerRows : 1;
    // On the server, 400 rows need 3 statements of ceil(400/3)=134 rows, so the last carries 132
    // rows and 2 pads. On SQLite every row is its own statement.
    const qsizetype statements = (rows + most - 1) / most;
    m_perStatement = (rows + statements - 1) / statements;   // so the last one pads few rows
    for (qsizetype i = 0; i < m_perStatement * m_width; ++i)
        m_names << QStringLiteral(":p%1").arg(i);
    m_update.emplace(sql(table, key, values, assignments, m_perStatement));
}

// Bound by placeholder name: binding by position makes Qt build that position's name anew
// for every value, a cost that showed in a long re-run.
void KeyedUpdate::write(const QVariantList &valuesThenKey)
{
    Q_ASSERT(m_update && valuesThenKey.size() == m_width);
    QSqlQuery &q = query();
    const QString *name = names();
    for (qsizetype k = 0; k < m_width; ++k)
        q.bindValue(name[k], db::boundValue(valuesThenKey[k]));
    rowBound();
}

void KeyedUpdate::rowBound()
{
    // When m_perStatement is 1 the statement runs at every row, so finish() never has a row left
    // waiting.
    if (++m_waiting == m_perStatement) {
        m_update->exec({});
        m_waiting = 0;
    }
}

void KeyedUpdate::finish()
{
    if (m_waiting == 0)
        return;
    // The placeholders after the last bound row get NULL, so those pad rows update nothing.
    for (qsizetype i = m_waiting * m_width; i < m_names.size(); ++i)
        m_update->query().bindValue(m_names[i], QVariant());
    m_update->exec({});
    m_waiting = 0;
}

AmountsById::AmountsById(const QString &table, const QStringList &columns, qsizetype rows)
    : KeyedUpdate(table, {QStringLiteral("id"), Int}, amountColumns(columns), copyAssignments(columns), rows)
{
}

void AmountsById::write(qint64 id, const double *values)
{
    QSqlQuery &q = query();
    const QString *name = names();
    // Every name but the last takes an amount; the last name is the id key.
    for (qsizetype k = 0; k + 1 < width(); ++k)
        q.bindValue(name[k], values[k]);
    q.bindValue(name[width() - 1], id);
    rowBound();
}
