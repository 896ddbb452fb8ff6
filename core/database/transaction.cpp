#include "core/database/transaction.h"

#include "core/database/db.h"
#include "core/database/dbinternal.h"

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
    const db::StatementWatch watch(m_conn);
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
    // Should the link break while the server commits, the answer is lost with it: the
    // transaction may stand or not. Its id, read first, lets a new connection find out.
    QString xid;
    int pid = 0;
    if (db::isPostgres()) {
        const db::StatementWatch watch(m_conn);
        QSqlQuery q(db::connection(m_conn));
        if (q.exec(QStringLiteral("select pg_current_xact_id_if_assigned()::text, pg_backend_pid()")) && q.next()) {
            xid = q.value(0).toString();
            pid = q.value(1).toInt();
        } else {
            // A transaction spoilt by a failed statement cannot be asked, and its COMMIT
            // rolls back; only a lost server ends the commit here.
            try {
                db::throwSqlError(m_conn, q.lastError());
            } catch (const DbError &e) {
                if (e.isServerLost())
                    throw;
            }
        }
    }
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (const DbError &e) {
        if (!e.isServerLost()) {
            // A failed COMMIT leaves the transaction to be rolled back.
            db::internal::forgetColumns(m_conn);
            const db::StatementWatch watch(m_conn);
            QSqlQuery(db::connection(m_conn)).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        switch (db::commitOutcome(xid, pid)) {
        case db::CommitOutcome::Committed:
            // Done: the work stands, and the next statement connects again.
            return;
        case db::CommitOutcome::RolledBack:
            throw;
        case db::CommitOutcome::Unknown:
            throw DbError(db::commitUnsureText(), DbError::Cause::Unsure, e.driverText());
        }
    }
}

void Transaction::rollback()
{
    if (!leave())
        return;
    // A table made or changed in it is undone: its columns are read again.
    db::internal::forgetColumns(m_conn);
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
