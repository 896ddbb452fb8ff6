#pragma once
// What the payment log jxc_wxfk still owes: the rows (and the marks of queried charges as
// paid) that the database did not take when the gateway answered. The money is taken by
// then, so such a write is never dropped: it waits, in order, in a file of its account
// set's own beside the books (data/<books file>.wxfk, e.g. data/jxc.mdb.wxfk; the same
// name in the workstation's data folder when the books are on the server), readable only
// by the owner, and goes into that set's log at the next chance: the next charge or query,
// the payment dialog's opening and leaving, the next login into the set, the exit.
//
// A write whose answer was lost may have been stored all the same. So before such a write
// is tried again, and before every write read from a file (a run may have ended between
// the write and the file's update), the log is asked whether it already holds it: a row by its order number
// (out_trade_no) and the gateway's transaction id, or, without a transaction id, by its
// order number, time, payment code and workstation address, none of which a later mark as
// paid changes; a mark by a row of that order already carrying the reply's transaction
// id and no longer waiting for a query. What is found is not written again.
//
// The file is written, synced, before the log is first tried, and loses an entry only once
// the log is known to hold it: a run that ends while the server keeps the answer leaves
// the charge on the disk. The entries are numbered in their order, counted, and the whole
// list carries one check value (HMAC-SHA256 over the books, the count and every entry with
// its number) under a key kept in a file of its own, data/wxfk.key (0600), made at the
// first need; the key never goes into a waiting file. So an entry edited, taken out,
// repeated or moved (a mark as paid before its charge) shows, not only a changed one. A
// file of the earlier format (a check value on each entry) is read with those checks and
// written anew in this one.
//
// A file that cannot be read as this program writes it (damaged, or changed outside the
// program: a check value that does not fit) is never dropped, read in part or
// overwritten: it is renamed aside (<name>.<yyyyMMddhhmmss>.bad) and the operator is told
// where it is; so is one whose key is gone, told as the key that is missing. An entry the log cannot hold (a NUL or another control character in a
// text) is never tried: it is put into such a file of its own and told, and the entries
// after it go on.

#include "core/database/db.h"

#include <QList>
#include <QString>

namespace paylogqueue {

struct Entry {
    enum class Kind { Row, Paid } kind = Kind::Row;
    // Row: the new row's columns as they are to be stored. Paid: the columns a paid reply
    // sets (service, err_code, err_msg, trade_type, transaction_id, out_transaction_id,
    // time_end; an empty one of the last four keeps the row's value).
    db::Fields fields;
    QString orderNo;   // Paid: the order whose latest "需要查询" row it marks
    QString books;     // the account set's books file (curDbName) whose log it belongs to
    bool maybeStored = false;   // a write of it lost its answer, or it was read from a file
};

// What became of the writes waiting for the account set open now.
struct Result {
    bool stored = true;     // all of them are in its log now
    bool unsure = false;    // the last one tried lost its answer: it may be stored
    QString reason;         // the database's message when not all are stored
    // keep(): the entry itself holds a character the log cannot store. It is never written
    // to the log, whatever the database does: it went into a file of its own, or waits to
    // go into one when that file could not be written; fileProblem says which and where.
    bool unholdable = false;
    // Empty when everything still waiting is safe in its file; otherwise what the operator
    // must know: the file could not be written (with why), or one was put aside damaged.
    QString fileProblem;
};

// Queues the write for its account set, then writes what waits for the set open now.
Result keep(Entry entry);
// Writes, in order, what waits for the account set open now (curDbName), its file read
// first when this run has not read it yet; what stays waiting is kept in the file.
Result writeWaiting();
// The writes waiting for any account set in this run (the open set's file read first).
int waitingCount();
// Empty when nothing waits; otherwise the text for the operator at the exit: each order
// not yet in a log (number, amount, time), and whether it is kept for the next start.
QString waitingText();
// Where what waits is kept, one line a file (the exit's details: the text names no path).
QString waitingDetails();
// The account set's books are gone (deleted, or a leftover of a code handed out again):
// what waited for them, in this run and in their file, is dropped.
void forget(const QString &books);
// The file that keeps what waits for those books.
QString filePath(const QString &books);
// Forgets what this run read and kept in memory, as a new start would (tests).
void resetRun();

// Marks the latest "需要查询" row of the order with the paid reply's columns (see Entry);
// false when there is no such row.
bool markPaid(const db::Fields &paid, const QString &orderNo);

} // namespace paylogqueue
