/*
 * Balances a purchase receipt or sale whose amount paid differs from its amount due. It either
 * writes the difference onto one discount line of goods "00000000", or takes an equal share off
 * each qualifying line and then sets the header's due and paid to the lines' new sum. Side names
 * one kind's tables and columns, so one alloc serves both kinds, and the public entry points only
 * choose the side. Every write runs in one Transaction, committed at the end; any other cs_xsjgts
 * value commits without a change.
 */
#include "core/discount.h"

#include "core/db.h"
#include "core/dialect.h"
#include "core/session.h"
#include "core/transaction.h"
#include "platform/displayformat.h"

namespace {

// These names are spliced into the SQL text, not bound. insertSql binds the number, the amount and
// the operator, in that order.
struct Side {
    QString lines, header, amount, price, qty, dueColumn, paidColumn;
    QString takesPart;   // extra condition of the lines that share a spread discount
    QString insertSql;
};

Side purchase()
{
    return {QStringLiteral("jxc_jhsp"), QStringLiteral("jxc_jhd"), QStringLiteral("jh_zje"), QStringLiteral("jh_dj"),
            QStringLiteral("jh_sl"), QStringLiteral("j_yfje"), QStringLiteral("j_sfje"), QString(),
            QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph,g_zhxs,jh_zsl,dw_name,g_sptm) "
                           "values (?,0,0,?,'00000000',?,'',1,0,'','')")};
}

// Only sale lines with an empty t_zp share a spread discount; a purchase has no such extra
// condition.
Side sale()
{
    return {QStringLiteral("jxc_lsxssp"), QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_zje"), QStringLiteral("ls_dj"),
            QStringLiteral("ls_sl"), QStringLiteral("ls_yfje"), QStringLiteral("ls_sfje"), QStringLiteral("t_zp='' and "),
            QStringLiteral("insert into jxc_lsxssp (gl_djh,ls_dj,ls_sl,ls_zje,g_sn,a_name,ls_dzl,ls_zhje,t_ph,t_zp,g_zhxs,"
                           "ls_zsl,dw_name,g_sptm) values (?,0,0,?,'00000000',?,1,0,'','',1,0,'','')")};
}

void alloc(const Side &s, const QString &number, double due, double paid)
{
    Transaction tx;
    if (SysPara.cs_xsjgts == QLatin1String("1")) {
        // Example: due 100 and paid 95 give the discount line an amount of -5.
        const double difference = paid - due;
        // An existing discount line is overwritten rather than added to, so repeated runs keep a
        // single line holding the latest difference.
        if (!db::getSqlValue(QStringLiteral("select g_sn from ") + s.lines +
                                 QStringLiteral(" where g_sn='00000000' and gl_djh=?"), {number}).isEmpty())
            db::runSql(QStringLiteral("update ") + s.lines + QStringLiteral(" set ") + s.amount +
                           QStringLiteral("=? where g_sn='00000000' and gl_djh=?"), {difference, number});
        else
            db::runSql(s.insertSql, {number, difference, curAdmin});
    } else if (SysPara.cs_xsjgts == QLatin1String("0")) {
        const int n = db::getSqlValue(QStringLiteral("select count(*) from ") + s.lines + QStringLiteral(" where ") +
                                          s.takesPart + s.qty + QStringLiteral(">0 and gl_djh=?"), {number}).toInt();
        if (n > 0) {
            // Example: due 100 and paid 90 over 3 lines give a share of 3.333 off each line.
            const double share = displayformat::roundHalfAway((due - paid) / n, 3);
            // Lines whose amount is below the share are left as they are, so no line's amount goes
            // negative; the share is bound twice.
            db::runSql(QStringLiteral("update ") + s.lines + QStringLiteral(" set ") + s.amount + QLatin1Char('=') +
                           s.amount + QStringLiteral("-(?) where ") + s.takesPart + s.amount + QStringLiteral(">=? and ") +
                           s.qty + QStringLiteral(">0 and gl_djh=?"), {share, share, number});
            // Each affected line's unit price is recomputed from its reduced amount and quantity,
            // to 3 places in the database's own rounding.
            db::runSql(QStringLiteral("update ") + s.lines + QStringLiteral(" set ") + s.price + QLatin1Char('=') +
                           dialect::round(s.amount + QLatin1Char('/') + s.qty, 3) + QStringLiteral(" where ") +
                           s.takesPart + s.qty + QStringLiteral(">0 and gl_djh=?"), {number});
            // The header takes the sum over all the lines, including those left alone above, as
            // both due and paid; an empty sum counts as 0.
            QString total = db::getSqlValue(QStringLiteral("select sum(") + s.amount + QStringLiteral(") as zje from ") +
                                                s.lines + QStringLiteral(" where gl_djh=?"), {number});
            if (total.isEmpty())
                total = QStringLiteral("0");
            db::runSql(QStringLiteral("update ") + s.header + QStringLiteral(" set ") + s.dueColumn + QStringLiteral("=?,") +
                           s.paidColumn + QStringLiteral("=? where gl_djh=?"), {total.toDouble(), total.toDouble(), number});
        }
    }
    tx.commit();
}

} // namespace

void allocJhDiscount(const QString &number, double due, double paid) { alloc(purchase(), number, due, paid); }
void allocXsDiscount(const QString &number, double due, double paid) { alloc(sale(), number, due, paid); }
