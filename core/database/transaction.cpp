#include "core/database/transaction.h"

#include "core/database/db.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {
struct ConnState {
    int depth = 0;
    int counter = 0;
    int generation = 0;
    quint64 serial = 0;
};
QHash<QString, ConnState> g_state;
} // namespace

Transaction::Transaction(const QString &conn, Mode mode) : m_conn(conn)
{
    // A connection the server dropped is opened again before new work begins on it.
    if (mode == Normal && !active(conn))
        db::reconnectIfLost(conn);
    ConnState &st = g_state[conn];
    m_generation = st.generation;
    if (st.depth == 0) {
        if (mode == SavepointOnly) {
            m_noop = true;
            return;
        }

        exec(db::isPostgres() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
        ++st.serial;
    } else {
        m_savepoint = QStringLiteral("jxc_sp%1").arg(++st.counter);
        exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    ++st.depth;
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            rollback();
        } catch (...) {
            // The connection is gone or broken; nothing more can be undone here.
        }
    }
}

void Transaction::exec(const QString &sql)
{
    QSqlQuery q(db::connection(m_conn));
    if (!q.exec(sql))
        db::throwSqlError(m_conn, q.lastError());
}

// Closes this scope's bookkeeping; false when there is nothing left to do (a no-op scope,
// already closed, or the connection was replaced meanwhile).
bool Transaction::leave()
{
    if (m_noop || !m_open)
        return false;
    m_open = false;
    ConnState &st = g_state[m_conn];
    if (st.generation != m_generation)
        return false;
    --st.depth;
    return true;
}

void Transaction::commit()
{
    if (!leave())
        return;
    if (!m_savepoint.isEmpty()) {
        exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
        return;
    }
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // A failed COMMIT leaves the transaction to be rolled back.
        QSqlQuery(db::connection(m_conn)).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void Transaction::rollback()
{
    if (!leave())
        return;
    if (m_savepoint.isEmpty()) {
        exec(QStringLiteral("ROLLBACK"));
    } else {
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
        exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    }
}

bool Transaction::active(const QString &conn) { return g_state.value(conn).depth > 0; }

quint64 Transaction::serial(const QString &conn)
{
    return g_state.value(conn).serial;
}

void Transaction::forget(const QString &conn)
{
    ConnState &st = g_state[conn];
    st.depth = 0;
    ++st.generation;
}
