#include "core/posting/postinglocks.h"
#include "core/posting/trylock.h"

#include "core/database/db.h"
#include "core/schema/stockdocs.h"
#include "platform/system/messages.h"

#include <QRandomGenerator>
#include <QSet>

namespace postinglocks {

namespace {

// Advisory lock keys (class, object) of this program.
constexpr int kBarrierClass = 7401;
constexpr int kNumberClass = 7402;
constexpr int kTableClass = 7403;

const QString kDiscountGoods = QStringLiteral("00000000");

// What the open transaction already holds.
struct Held {
    quint64 serial = 0;
    QSet<QString> keys;
};
Held g_held;

QSet<QString> &heldKeys()
{
    const quint64 serial = Transaction::serial();
    if (g_held.serial != serial) {
        g_held.serial = serial;
        g_held.keys.clear();
    }
    return g_held.keys;
}

// Locks, in key order, the rows of one table whose key is in `keys` (a list of "?" or a
// sub-select), and remembers them as held.
void lockRows(const QString &table, const QString &key, const QString &prefix, const QString &keys,
              const db::Params &params)
{
    const RowSet rows = db::readRows(QStringLiteral("select ") + key + QStringLiteral(" from ") + table +
                                         QStringLiteral(" where ") + key + QStringLiteral(" in (") + keys +
                                         QStringLiteral(") and ") + key + QStringLiteral("<>'") + kDiscountGoods +
                                         QStringLiteral("' order by ") + key + QStringLiteral(" for update"),
                                     params);
    QSet<QString> &held = heldKeys();
    for (int i = 0; i < rows.rowCount(); ++i)
        held.insert(prefix + rows.text(i, 0));
}

// The rows among the names that this transaction does not hold yet.
void lockListed(const QString &table, const QString &key, const QString &prefix, const QStringList &names)
{
    const QSet<QString> &held = heldKeys();
    QStringList marks;
    db::Params params;
    for (const QString &n : names) {
        if (n.isEmpty() || n == kDiscountGoods || held.contains(prefix + n) || params.contains(n))
            continue;
        marks << QStringLiteral("?");
        params << n;
    }
    if (!params.isEmpty())
        lockRows(table, key, prefix, marks.join(QLatin1Char(',')), params);
}

// Steps 1 and 2 of the order: the closing's lock (alone for a closing, shared for a write
// of ledger rows that posts nothing), the barrier (shared, alone for a stocktaking or a
// closing, or none for a write that posts nothing), then the document number. One
// statement; its functions run from left to right.
void lockBarrierAndNumber(const Records &r)
{
    QSet<QString> &held = heldKeys();
    const bool alone = r.stocktaking || r.wholeLedger;
    const bool barrier = r.barrier || alone;
    QStringList calls;
    db::Params params;
    if (r.wholeLedger && !held.contains(QStringLiteral("C")))
        calls << QStringLiteral("pg_advisory_xact_lock(%1,1)").arg(kBarrierClass);
    // The barrier, held in either way, already keeps every closing out.
    else if (r.ledgerRows && !barrier && !held.contains(QStringLiteral("c")) && !held.contains(QStringLiteral("b")))
        calls << QStringLiteral("pg_advisory_xact_lock_shared(%1,1)").arg(kBarrierClass);
    if (alone && !held.contains(QStringLiteral("B")))
        calls << QStringLiteral("pg_advisory_xact_lock(%1,0)").arg(kBarrierClass);
    else if (barrier && !alone && !held.contains(QStringLiteral("b")))
        calls << QStringLiteral("pg_advisory_xact_lock_shared(%1,0)").arg(kBarrierClass);
    if (!r.number.isEmpty() && !held.contains(QStringLiteral("n:") + r.number)) {
        calls << QStringLiteral("pg_advisory_xact_lock(%1,hashtext(CAST(? AS TEXT)))").arg(kNumberClass);
        params << r.number;
    }
    if (calls.isEmpty())
        return;
    db::readRows(QStringLiteral("select ") + calls.join(QLatin1Char(',')), params);
    if (r.wholeLedger)
        held.insert(QStringLiteral("C"));
    if (r.wholeLedger || r.ledgerRows)
        held.insert(QStringLiteral("c"));
    if (barrier)
        held.insert(QStringLiteral("b"));
    if (alone)
        held.insert(QStringLiteral("B"));
    if (!r.number.isEmpty())
        held.insert(QStringLiteral("n:") + r.number);
}

struct PartyTable {
    const char *table, *key, *prefix;
};
const PartyTable *partyTableOf(const QString &partyKind)
{
    static const PartyTable ghs{"jxc_ghsxx", "ghs_sn", "ghs:"}, kh{"jxc_khxx", "kh_sn", "kh:"};
    return partyKind == QLatin1String("ghs") ? &ghs : partyKind == QLatin1String("kh") ? &kh : nullptr;
}

bool mustLock()
{
    if (!Transaction::active())
        throw DbError(QStringLiteral("记录加锁须在事务之中"));
    return db::isPostgres();   // SQLite: BEGIN IMMEDIATE made this connection the only writer
}

} // namespace

void lock(const Records &r)
{
    if (!mustLock())
        return;
    lockBarrierAndNumber(r);
    if (const PartyTable *p = partyTableOf(r.partyKind))
        lockListed(QLatin1String(p->table), QLatin1String(p->key), QLatin1String(p->prefix), r.parties);
    lockListed(QStringLiteral("jxc_goods"), QStringLiteral("g_sn"), QStringLiteral("g:"), r.goods);
}

void lockDocument(const QString &kind, const QString &number)
{
    // Nothing more to take when this transaction already holds the document's records
    // (the posting inside an audit).
    const QString whole = QStringLiteral("d:") + number;
    if (!mustLock() || heldKeys().contains(whole))
        return;
    const StockDocKind &k = stockDocKindOrThrow(kind);
    Records first;
    first.number = number;
    first.stocktaking = k.prefix == QLatin1String("PD");
    lockBarrierAndNumber(first);
    // The rows are found by sub-selects, so the locking reads nothing beforehand.
    if (const PartyTable *p = partyTableOf(k.partyKind); p && !k.party.isEmpty())
        lockRows(QLatin1String(p->table), QLatin1String(p->key), QLatin1String(p->prefix),
                 QStringLiteral("select ") + k.party + QStringLiteral(" from ") + k.header + QStringLiteral(" where gl_djh=?"),
                 {number});
    lockRows(QStringLiteral("jxc_goods"), QStringLiteral("g_sn"), QStringLiteral("g:"),
             QStringLiteral("select g_sn from ") + k.lines +
                 QStringLiteral(" where gl_djh=? union select g_sn from jxc_goodslist where gl_djh=?"),
             {number, number});
    heldKeys().insert(whole);
}

void lockTables(const QStringList &tables, const QString &conn)
{
    if (!Transaction::active(conn))
        throw DbError(QStringLiteral("记录加锁须在事务之中"));
    if (!db::isPostgres())
        return;
    QStringList names = tables;
    names.removeAll(QString());
    names.sort();
    names.removeDuplicates();
    if (names.isEmpty())
        return;
    // One statement; its functions run from left to right, so the locks come in name order.
    QStringList calls;
    db::Params params;
    for (const QString &t : std::as_const(names)) {
        calls << QStringLiteral("pg_advisory_xact_lock(%1,hashtext(CAST(? AS TEXT)))").arg(kTableClass);
        params << t;
    }
    db::readRows(QStringLiteral("select ") + calls.join(QLatin1Char(',')), params, conn);
}

bool tryLockTable(const QString &table, const QString &conn)
{
    if (!Transaction::active(conn))
        throw DbError(QStringLiteral("记录加锁须在事务之中"));
    if (!db::isPostgres())
        return true;
    return db::readRows(QStringLiteral("select case when pg_try_advisory_xact_lock(%1,hashtext(CAST(? AS TEXT))) "
                                       "then 1 else 0 end")
                            .arg(kTableClass),
                        {table}, conn)
               .value(0, 0)
               .toInt() == 1;
}

namespace {
enum class Step1 { Barrier, None, Ledger };
Records withStep1(Records r, Step1 step)
{
    r.barrier = step == Step1::Barrier;
    r.ledgerRows = step == Step1::Ledger;
    return r;
}
Records goodsRecords(const QStringList &goods, Step1 step)
{
    Records r;
    r.goods = goods;
    return withStep1(r, step);
}
Records partyRecords(const QString &partyKind, const QString &party, Step1 step)
{
    Records r;
    r.partyKind = partyKind;
    r.parties = {party};
    return withStep1(r, step);
}
} // namespace

void lockGoods(const QStringList &goods) { lock(goodsRecords(goods, Step1::Barrier)); }
void lockParty(const QString &partyKind, const QString &party) { lock(partyRecords(partyKind, party, Step1::Barrier)); }
void lockGoodsRows(const QStringList &goods) { lock(goodsRecords(goods, Step1::None)); }
void lockPartyRow(const QString &partyKind, const QString &party) { lock(partyRecords(partyKind, party, Step1::None)); }
void lockGoodsRowsAndLedger(const QStringList &goods) { lock(goodsRecords(goods, Step1::Ledger)); }
void lockPartyRowAndLedger(const QString &partyKind, const QString &party)
{
    lock(partyRecords(partyKind, party, Step1::Ledger));
}
void lockLedger() { lock(withStep1(Records{}, Step1::Ledger)); }

void tellBusy(const DbError &e) { msg::showInfo(e.message()); }

void pauseBeforeAttempt(int attempt)
{
    // Apart a little, and not in step with the other workstation.
    QThread::msleep(20 * attempt + QRandomGenerator::global()->bounded(40));
}

} // namespace postinglocks
