#pragma once
// What must stand or fall together runs inside a Transaction scope:
//
//   Transaction t;          // BEGIN, or a savepoint when a transaction is already open
//   ... runSql(...) ...
//   t.commit();             // without it the destructor rolls back
//
// Scopes nest: an inner scope (a ledger re-run inside an audit) becomes a savepoint of
// the outer transaction, so its own failure can be rolled back alone, and nothing is
// committed until the outermost scope commits.
//
// A transaction that posts or recomputes locks its records first through postinglocks.h.
//
// An action runs its transaction through runTransaction (below): a newer workstation's
// upgrade may change a table while this one runs, and the action then runs again at once
// instead of telling the operator.

#include "core/database/dberror.h"

#include <QString>

class Transaction
{
public:
    enum Mode {
        Normal,          // begin a transaction, or a savepoint inside one
        SavepointOnly    // only a savepoint inside an open transaction; outside, no-op
    };
    explicit Transaction(const QString &conn = QStringLiteral("ADOConn"), Mode mode = Normal);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();

    // True while a transaction is open on the connection.
    static bool active(const QString &conn = QStringLiteral("ADOConn"));
    // The connection was closed or replaced: forget its open scopes.
    static void forget(const QString &conn);
    // Tells outermost transactions apart: changes with every BEGIN on the connection.
    static quint64 serial(const QString &conn = QStringLiteral("ADOConn"));

private:
    void exec(const QString &sql);
    bool leave();
    QString m_conn;
    QString m_savepoint;   // empty for the outermost scope
    bool m_open = false;
    bool m_noop = false;
    int m_generation = 0;
};

// Runs fn, one action that opens, fills and commits a Transaction of its own (a return
// before the commit leaves it rolled back), and returns what fn returns.
//
// A statement kept prepared on the server may meet a table another workstation changed
// since (a newer workstation's upgrade adds a column): the server refuses it, and the
// transaction it spoilt ends with DbError::Cause::Changed, nothing of it done. Every
// statement kept on the connection is then prepared anew at its next use (db.cpp), so fn,
// run again at once, goes through: the operator never hears of it. Only when fn's
// transaction is the outermost one; inside a caller's transaction fn runs once, and the
// caller's transaction, spoilt too, is run again by its own runTransaction.
//
// So fn may run twice: whatever it does besides the transaction's statements (a question
// to the operator, a file written, what a window or a caller's list holds) comes before
// it or after its commit, or is the same done twice.
inline constexpr int kChangedRuns = 3;
template <typename Fn>
auto runTransaction(Fn &&fn, const QString &conn = QStringLiteral("ADOConn")) -> decltype(fn())
{
    if (Transaction::active(conn))
        return fn();
    for (int run = 1;; ++run) {
        try {
            return fn();
        } catch (const DbError &e) {
            if (e.cause() != DbError::Cause::Changed || run >= kChangedRuns)
                throw;
        }
    }
}
