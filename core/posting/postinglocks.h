#pragma once
// Several workstations on one database. Every transaction that posts or recomputes (an
// audit, a cancel, a ledger re-run, a balance recompute, and every later posting such as
// registrations and year-end) locks what it will recompute before it reads it, through
// these functions and in no other way, in this one order:
//
//   0. the master-data tables (lockTables), for a transaction that also changes master data;
//   1. the closing's lock, then the stocktaking barrier. The barrier is shared by every
//      posting and taken alone by the audit and the cancel of a stocktaking, so a
//      stocktaking and a back-dated document never both pass. The closing's lock is shared
//      by every write that posts nothing yet writes ledger rows (Records::ledgerRows). A
//      year-end closing and a data clearing take both alone (Records::wholeLedger): they read
//      the whole ledger and write back what they read, so nothing that changes it may run
//      beside them;
//   2. the document number, so the number repairs of two workstations cannot cross;
//   3. the party records of the document (by code);
//   4. the goods records of its lines and ledger rows, by goods number.
//
// Why the order is fixed: two transactions that take the same locks in different orders
// can each hold one that the other waits for, a deadlock; taken in one order, the second
// waits for the first and then runs on what it committed. The party comes before the
// goods because a document has one party and many goods; the goods go by number, the one
// order both workstations know without asking each other.
//
// PostgreSQL: the party and goods rows are locked with SELECT ... FOR UPDATE (the real
// records, so any other writer of them waits as well); the barrier and the number guard no
// single row and take transaction-level advisory locks. SQLite: BEGIN IMMEDIATE already
// admits one writer at a time, so there is nothing more to take. Locks last until the
// transaction ends; what the transaction already holds is not asked for again, so a
// re-run inside an audit costs nothing here.
//
// Waiting: a lock held by another connection is waited for up to the setting lockwait
// (DbSettings), then the statement fails with DbError Busy. A deadlock or serialisation
// failure that still happens (a program that does not follow this order) fails with
// DbError Conflict; runPosting() runs the whole transaction again a few times. Both carry
// DbError::busyText() for the operator, never the driver's text.

#include "core/database/dberror.h"
#include "core/database/transaction.h"

#include <QStringList>
#include <QThread>
#include <optional>
#include <utility>

namespace postinglocks {

struct Records {
    QString number;           // document number; empty for none
    QString partyKind;        // "ghs" (suppliers) or "kh" (customers); empty for none
    QStringList parties;
    QStringList goods;
    bool stocktaking = false; // take the barrier alone (a stocktaking's audit or cancel)
    // Step 1 shared. A write that posts nothing (a pending document's lines, a quote, a
    // queued label, a delete, the re-check that a record still exists) sets it false and
    // takes steps 2-4 only: it changes no ledger a stocktaking reads, so it must not queue
    // behind a stocktaking audited elsewhere. Such a transaction posts nothing afterwards
    // either, or it would ask for the barrier after rows it holds, against the order.
    bool barrier = true;
    // A write that posts nothing yet writes ledger rows, or renumbers or deletes what they
    // name (a goods' opening row, a goods renumbered, a goods or customer deleted with its
    // rows, a supplier's name on its rows, goods added or imported with their opening
    // stock): it shares the closing's lock, so it runs wholly before or wholly after a
    // closing on another workstation, and still passes a stocktaking. Set together with
    // barrier, only the barrier is taken (shared): it shuts a closing out as well.
    bool ledgerRows = false;
    // The closing's lock and the barrier, both alone (a year-end closing, a data clearing).
    bool wholeLedger = false;
};

// Locks them in the transaction open on ADOConn (DbError when none is open). The discount
// goods is never locked: no posting changes it.
void lock(const Records &records);
// The records of a stock document of any kind (CJ CT XS XT SC ST LY LT PD): its number
// (a stocktaking takes the barrier alone), the party of its headers (trading kinds), the
// goods of its lines and of its posted ledger rows.
void lockDocument(const QString &kind, const QString &number);
// A posting's goods and party (a ledger re-run, a balance recompute): with the barrier.
void lockGoods(const QStringList &goods);
void lockParty(const QString &partyKind, const QString &party);
// The rows alone, without the barrier: for the writes that post nothing.
void lockGoodsRows(const QStringList &goods);
void lockPartyRow(const QString &partyKind, const QString &party);
// The same for a write that posts nothing but writes or deletes ledger rows
// (Records::ledgerRows): the closing's lock shared, then the rows.
void lockGoodsRowsAndLedger(const QStringList &goods);
void lockPartyRowAndLedger(const QString &partyKind, const QString &party);
// The closing's lock shared alone, for such a write that locks its rows later (through
// recordguard) or names none yet (an add, an import).
void lockLedger();

// Master data. A code drawn as the highest stored one plus one (getNextSn, getNextSnZt, a
// class key), and a code, number, name or barcode checked for being free before it is
// written, are only safe while no other workstation does the same: on PostgreSQL the
// other's uncommitted row is invisible, so both would pass. So every such add or change
// locks its table first, in its transaction and before it reads anything; the second
// workstation waits and then sees what the first committed. The same lock guards a
// parent row and what hangs on it: an add that names a parent (a goods into its class, a
// supplier with its type, an operator with a role, a partner into a zone) locks the
// parent's table and checks the parent is still there, and the parent's delete locks that
// table before it checks for dependants, so one of the two waits for the other.
//
// All the tables a transaction needs go in one call, at its start (they are taken in name
// order, the one order every workstation knows). conn names the connection whose
// transaction holds them (the account-set catalogue locks its own table). SQLite: the
// transaction's BEGIN IMMEDIATE already made the connection the only writer.
void lockTables(const QStringList &tables, const QString &conn = QStringLiteral("ADOConn"));

// How many times a posting runs in all when it keeps meeting deadlocks.
constexpr int kAttempts = 4;
void pauseBeforeAttempt(int attempt);

// Runs fn, one whole posting transaction; when it fails with a Conflict it has rolled
// back, and it is run again (kAttempts in all). It runs through runTransaction
// (transaction.h), so it runs again at once as well when a statement met a table another
// workstation changed meanwhile. A master-data write that locks goods rows runs the same
// way: a posting of those goods may meet it. Inside a transaction opened by a caller
// nothing is run again: the caller's transaction is spoilt and the caller decides.
template <typename Fn>
auto runPosting(Fn &&fn) -> decltype(fn())
{
    const bool outermost = !Transaction::active();
    for (int attempt = 1;; ++attempt) {
        try {
            return runTransaction(fn);
        } catch (const DbError &e) {
            if (e.cause() != DbError::Cause::Conflict || !outermost || attempt >= kAttempts)
                throw;
        }
        pauseBeforeAttempt(attempt);
    }
}

// runPosting for a step the operator asked for: records that stay busy past the bound, or
// deadlocks that keep coming, end in DbError::busyText() under "系统提示" and no result;
// nothing has changed. Inside a caller's transaction the error goes on to the caller.
void tellBusy(const DbError &e);
template <typename Fn>
auto runPostingOrTell(Fn &&fn) -> std::optional<decltype(fn())>
{
    const bool outermost = !Transaction::active();
    try {
        return runPosting(std::forward<Fn>(fn));
    } catch (const DbError &e) {
        if (!e.isLockProblem() || !outermost)
            throw;
        tellBusy(e);
        return std::nullopt;
    }
}

} // namespace postinglocks
