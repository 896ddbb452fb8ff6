/*
 * Takes the row and advisory locks that a posting transaction needs on the server, and remembers
 * them per transaction so that a second request for the same record asks nothing. lock() always
 * works in the same order: first the stocktaking barrier (exclusive for a stocktaking, shared for
 * anything else), then the document number, then the party rows, then the goods rows. ofDocument()
 * reads which parties and goods a document touches, and lockDocument(), lockGoods() and
 * lockParty() build the Records that lock() takes. On SQLite nothing is taken, because BEGIN
 * IMMEDIATE already makes the connection the only writer.
 */
#include "core/postinglocks.h"

#include "core/db.h"
#include "core/stockdocs.h"

#include <QRandomGenerator>
#include <QSet>

namespace postinglocks {

namespace {

// Advisory lock keys (class, object) of this program.
constexpr int kBarrierClass = 7401;
constexpr int kNumberClass = 7402;

// Goods under this code are never locked by take().
const QString kDiscountGoods = QStringLiteral("00000000");

// What the open transaction already holds.
struct Held {
    // The Transaction::serial() of the transaction these keys belong to.
    quint64 serial = 0;
    QSet<QString> keys;
};
Held g_held;

QSet<QString> &heldKeys()
{
    const quint64 serial = Transaction::serial();
    // A new transaction starts with an empty set, since transaction-scoped locks end with the
    // transaction that took them.
    if (g_held.serial != serial) {
        g_held.serial = serial;
        g_held.keys.clear();
    }
    return g_held.keys;
}

// Keys not held yet, marked as held; in the order given.
QStringList take(const QString &prefix, const QStringList &names)
{
    QSet<QString> &held = heldKeys();
    QStringList fresh;
    for (const QString &n : names) {
        // Empty names and repeated names are dropped, so a name given twice becomes one
        // placeholder.
        if (n.isEmpty() || n == kDiscountGoods)
            continue;
        if (!held.contains(prefix + n) && !fresh.contains(n))
            fresh << n;
    }
    return fresh;
}

void markHeld(const QString &prefix, const QStringList &names)
{
    QSet<QString> &held = heldKeys();
    for (const QString &n : names)
        held.insert(prefix + n);
}

// Locks the rows of one table whose key is among the names, in key order.
void lockRows(const QString &table, const QString &key, const QString &prefix, const QStringList &names)
{
    const QStringList fresh = take(prefix, names);
    if (fresh.isEmpty())
        return;
    QStringList marks;
    db::Params params;
    for (const QString &n : fresh) {
        marks << QStringLiteral("?");
        params << n;
    }
    // Ordering by key makes every transaction lock the same rows in the same sequence, which keeps
    // two postings from each holding a row the other waits for.
    db::readRows(QStringLiteral("select ") + key + QStringLiteral(" from ") + table + QStringLiteral(" where ") + key +
                     QStringLiteral(" in (") + marks.join(QLatin1Char(',')) + QStringLiteral(") order by ") + key +
                     QStringLiteral(" for update"),
                 params);
    // Names are marked only after the select returns, so a lock that throws leaves them unmarked.
    markHeld(prefix, fresh);
}

QStringList texts(const RowSet &rows)
{
    QStringList out;
    for (int i = 0; i < rows.rowCount(); ++i)
        out << rows.text(i, 0);
    return out;
}

} // namespace

void lock(const Records &r)
{
    if (!Transaction::active())
        throw DbError(QStringLiteral("记录加锁须在事务之中"));
    if (!db::isPostgres())
        return;   // BEGIN IMMEDIATE: this connection is the only writer already

    QSet<QString> &held = heldKeys();
    // "B" stands for the exclusive barrier and "b" for at least the shared one, so after an
    // exclusive lock no shared request is made.
    if (r.stocktaking && !held.contains(QStringLiteral("B"))) {
        db::readRows(QStringLiteral("select pg_advisory_xact_lock(%1,0)").arg(kBarrierClass));
        held.insert(QStringLiteral("B"));
        held.insert(QStringLiteral("b"));
    } else if (!held.contains(QStringLiteral("b"))) {
        db::readRows(QStringLiteral("select pg_advisory_xact_lock_shared(%1,0)").arg(kBarrierClass));
        held.insert(QStringLiteral("b"));
    }
    if (!r.number.isEmpty() && !held.contains(QStringLiteral("n:") + r.number)) {
        // hashtext folds the number into the lock's second integer, so two numbers with the same
        // hash also wait on each other.
        db::readRows(QStringLiteral("select pg_advisory_xact_lock(%1,hashtext(CAST(? AS TEXT)))").arg(kNumberClass),
                     {r.number});
        held.insert(QStringLiteral("n:") + r.number);
    }
    if (r.partyKind == QLatin1String("ghs"))
        lockRows(QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_sn"), QStringLiteral("ghs:"), r.parties);
    else if (r.partyKind == QLatin1String("kh"))
        lockRows(QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"), QStringLiteral("kh:"), r.parties);
    lockRows(QStringLiteral("jxc_goods"), QStringLiteral("g_sn"), QStringLiteral("g:"), r.goods);
}

Records ofDocument(const QString &kind, const QString &number)
{
    const StockDocKind &k = stockDocKindOrThrow(kind);
    Records r;
    r.number = number;
    r.stocktaking = k.prefix == QLatin1String("PD");
    if (!k.party.isEmpty()) {
        r.partyKind = k.partyKind;
        // distinct: a header read twice still gives each party once.
        r.parties = texts(db::readRows(QStringLiteral("select distinct ") + k.party + QStringLiteral(" from ") + k.header +
                                           QStringLiteral(" where gl_djh=?"),
                                       {number}));
    }
    // union removes goods that appear both in the lines and in the stock-ledger rows.
    r.goods = texts(db::readRows(QStringLiteral("select g_sn from ") + k.lines +
                                     QStringLiteral(" where gl_djh=? and g_sn is not null union "
                                                    "select g_sn from jxc_goodslist where gl_djh=? and g_sn is not null"),
                                 {number, number}));
    return r;
}

void lockDocument(const QString &kind, const QString &number)
{
    // Nothing to read when there is nothing to take: SQLite, or the document's records
    // already locked by this transaction (the posting inside an audit).
    if (Transaction::active() && (!db::isPostgres() || heldKeys().contains(QStringLiteral("n:") + number)))
        return;
    lock(ofDocument(kind, number));
}

void lockGoods(const QStringList &goods)
{
    Records r;
    r.goods = goods;
    lock(r);
}

void lockParty(const QString &partyKind, const QString &party)
{
    Records r;
    r.partyKind = partyKind;
    r.parties = {party};
    lock(r);
}

void pauseBeforeAttempt(int attempt)
{
    // Apart a little, and not in step with the other workstation.
    QThread::msleep(20 * attempt + QRandomGenerator::global()->bounded(40));
}

} // namespace postinglocks
