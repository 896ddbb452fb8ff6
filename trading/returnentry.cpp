/*
 * Writes a pending return header and keeps its totals in step with its lines, for the purchase and
 * customer return windows. The StockDocKind of the window kind supplies every header, lines and
 * column name, so one code path serves both returns. save() runs in one transaction;
 * updateTotals() is called after the lines change.
 */
#include "trading/returnentry.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/recordguard.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "docframe/docentry.h"
#include "docframe/linedialog.h"
#include "docframe/tradeentry.h"

namespace trading::returns {

double save(const docframe::DocWindowKind &k, const Header &h, int lines, bool writeSaveLog)
{
    const StockDocKind &d = *k.doc;
    // Rounded once here, so the stored −paid and the returned value agree.
    const double paid = linedialog::lineAmount(h.paid);
    // The lambda's paid is the value save returns.
    return runTransaction([&]() -> double {
        // tx.commit() is reached only when the guard and the insert did not throw.
        Transaction tx;
        // The party was chosen from a list another workstation may have deleted it from since.
        recordguard::require(recordguard::checkParty(d.partyKind, h.partySn));
        // Stored negative. Example: due 50 and paid 20 are written as −50 and −20, with an empty
        // warehouse and user, status 0, th_qk 0 and settlement 1.
        db::insertRow(d.header, {{QStringLiteral("gl_djh"), h.number},
                                 {d.party, h.partySn},
                                 {QStringLiteral("ck_sn"), QString()},
                                 {d.date, h.date.toString(QStringLiteral("yyyy-MM-dd"))},
                                 {d.due, -h.due},
                                 {d.paid, -paid},
                                 {QStringLiteral("u_sn"), QString()},
                                 {d.note, h.note.trimmed()},
                                 {QStringLiteral("a_name"), curAdmin},
                                 {d.status, 0},
                                 {d.checker, QString()},
                                 {QStringLiteral("th_qk"), 0},
                                 {d.jsfs, 1}});
        if (writeSaveLog)
            writeLog(docframe::entry::saveLogText(k, h.number, lines));
        tx.commit();
        return paid;
    });
}

void updateTotals(const docframe::DocWindowKind &k, const QString &number, const QString &paidStartsAtZero)
{
    const StockDocKind &d = *k.doc;
    // The sum of the return's line amounts. Example: lines of 30 and 20 give 50, stored as −50.
    const double sum =
        db::getSqlValue(QStringLiteral("select sum(%1) from %2 where gl_djh=?").arg(d.lineAmount, d.lines), {number})
            .toDouble();
    // The settlement of the pending header only; when there is no pending header of this number it
    // is empty and the else branch runs.
    const QString jsfs = db::getSqlValue(
        QStringLiteral("select %1 from %2 where gl_djh=? and %3=0").arg(d.jsfs, d.header, d.status), {number});
    // Only the pending header: an audited one of the same number is posted and stays.
    if (jsfs == QLatin1String("1") && textutil::strToBool(paidStartsAtZero))
        db::runSql(QStringLiteral("update %1 set %2=? where gl_djh=? and %3=0").arg(d.header, d.due, d.status),
                   {-sum, number});
    else
        db::runSql(QStringLiteral("update %1 set %2=?,%3=? where gl_djh=? and %4=0").arg(d.header, d.due, d.paid, d.status),
                   {-sum, -sum, number});
}

} // namespace trading::returns
