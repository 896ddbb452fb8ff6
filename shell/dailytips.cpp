/*
 * Picks a daily tip from jxc_mryt and records it as shown. Each choosing function finds a tip by
 * id order, then hands it to recorded, which moves the single mr_state '1' mark onto that tip and
 * puts today's date in mr_rq.
 */
#include "shell/dailytips.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/transaction.h"

namespace dailytips {

namespace {

QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Columns 0 and 1 of the first row become the tip's id and text. No row gives a Tip with an empty
// id, which counts as none.
Tip firstRow(const QString &sql, const db::Params &params = {})
{
    const RowSet rs = db::readRows(sql + dialect::limit(1), params);
    return rs.rowCount() ? Tip{rs.text(0, 0), rs.text(0, 1)} : Tip{};
}

Tip lowest() { return firstRow(QStringLiteral("select id,mr_ts from jxc_mryt order by id")); }
Tip highest() { return firstRow(QStringLiteral("select id,mr_ts from jxc_mryt order by id desc")); }

// Marks the tip as the one shown last. A table without rows has nothing to mark.
Tip recorded(const Tip &tip, const QDate &today)
{
    if (tip.isNone())
        return tip;
    // Clearing every mark before setting the new one leaves only the chosen tip marked, and both
    // updates commit together.
    return runTransaction([&]() -> Tip {
        Transaction t;
        db::runSql(QStringLiteral("update jxc_mryt set mr_state='0'"));
        db::runSql(QStringLiteral("update jxc_mryt set mr_state='1',mr_rq=? where id=?"),
                   {dayText(today), tip.id.toLongLong()});
        t.commit();
        return tip;
    });
}

} // namespace

Tip openingTip(const QDate &today)
{
    // Tips not shown last first (a state never set counts as not shown), each by id.
    const RowSet rs = db::readRows(QStringLiteral("select id,mr_ts,mr_rq from jxc_mryt "
                                                  "order by COALESCE(mr_state,'0'),id") +
                                   dialect::limit(2));
    if (rs.rowCount() == 0)
        return {};
    const QString shownOn = rs.text(0, 2);
    Tip tip;
    // Row 0's mr_rq decides: unset or today keeps row 0, otherwise row 1 follows. In a one-row
    // table whose tip was shown yesterday, the code falls back to lowest(), which is that same
    // tip.
    if (shownOn.isEmpty() || shownOn == dayText(today))
        tip = {rs.text(0, 0), rs.text(0, 1)};
    else if (rs.rowCount() > 1)
        tip = {rs.text(1, 0), rs.text(1, 1)};
    else
        tip = lowest();
    return recorded(tip, today);
}

Tip nextTip(const QString &currentId, const QDate &today)
{
    // An empty id converts to 0, so the lowest id above 0 is chosen. With ids 1, 2, 3 and current
    // 3, nothing is found and the search wraps to 1.
    Tip tip = firstRow(QStringLiteral("select id,mr_ts from jxc_mryt where id>? order by id"),
                       {currentId.toLongLong()});
    if (tip.isNone())
        tip = lowest();
    return recorded(tip, today);
}

Tip previousTip(const QString &currentId, const QDate &today)
{
    Tip tip = firstRow(QStringLiteral("select id,mr_ts from jxc_mryt where id<? order by id desc"),
                       {currentId.toLongLong()});
    if (tip.isNone())
        tip = highest();
    return recorded(tip, today);
}

void storeShowAtStart(bool on) { db::runSql(QStringLiteral("update jxc_xtcs set cs_mryt=?"), {on ? 1 : 0}); }

} // namespace dailytips
