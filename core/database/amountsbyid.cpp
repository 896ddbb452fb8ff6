#include "core/database/amountsbyid.h"

#include "core/database/dialect.h"

namespace {

// The most rows a statement carries on the server: more makes each statement's plan dearer
// than the round trips it saves.
constexpr qsizetype kServerRows = 150;

} // namespace

AmountsById::AmountsById(const QString &table, const QStringList &columns, qsizetype rows)
    : m_width(columns.size() + 1), m_perStatement(0)
{
    if (rows <= 0)
        return;
    const qsizetype most = dialect::isPg() ? kServerRows : 1;
    const qsizetype statements = (rows + most - 1) / most;
    m_perStatement = (rows + statements - 1) / statements;   // so the last one pads few rows
    for (qsizetype i = 0; i < m_perStatement * m_width; ++i)
        m_names << QStringLiteral(":p%1").arg(i);
    m_update.emplace(sql(table, columns, m_perStatement));
}

QString AmountsById::sql(const QString &table, const QStringList &columns, qsizetype rowsPerStatement)
{
    QStringList set;
    if (rowsPerStatement == 1) {
        for (qsizetype k = 0; k < columns.size(); ++k)
            set << columns[k] + QStringLiteral("=:p%1").arg(k);
        return QStringLiteral("update ") + table + QStringLiteral(" set ") + set.join(QLatin1Char(',')) +
               QStringLiteral(" where id=:p%1").arg(columns.size());
    }
    // The values as a table v(columns..., id); the casts tell the server their types, and
    // pad rows (all NULL) match no row.
    for (const QString &c : columns)
        set << c + QStringLiteral("=v.") + c;
    QStringList rows;
    qsizetype n = 0;
    for (qsizetype i = 0; i < rowsPerStatement; ++i) {
        QStringList cells;
        for (qsizetype k = 0; k < columns.size(); ++k)
            cells << QStringLiteral("cast(:p%1 as ").arg(n++) + dialect::amountType() + QLatin1Char(')');
        cells << QStringLiteral("cast(:p%1 as ").arg(n++) + dialect::intType() + QLatin1Char(')');
        rows << QLatin1Char('(') + cells.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return QStringLiteral("with v(") + columns.join(QLatin1Char(',')) + QStringLiteral(",id) as (values ") +
           rows.join(QLatin1Char(',')) + QStringLiteral(") update ") + table + QStringLiteral(" set ") +
           set.join(QLatin1Char(',')) + QStringLiteral(" from v where ") + table + QStringLiteral(".id=v.id");
}

// Bound by placeholder name: binding by position makes Qt build that position's name anew
// for every value, a cost that showed in a long re-run.
void AmountsById::write(qint64 id, const double *values)
{
    Q_ASSERT(m_update);
    QSqlQuery &q = m_update->query();
    const QString *name = m_names.constData() + m_waiting * m_width;
    for (qsizetype k = 0; k + 1 < m_width; ++k)
        q.bindValue(name[k], values[k]);
    q.bindValue(name[m_width - 1], id);
    if (++m_waiting == m_perStatement) {
        m_update->exec({});
        m_waiting = 0;
    }
}

void AmountsById::finish()
{
    if (m_waiting == 0)
        return;
    for (qsizetype i = m_waiting * m_width; i < m_names.size(); ++i)
        m_update->query().bindValue(m_names[i], QVariant());
    m_update->exec({});
    m_waiting = 0;
}
