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
