#include "docframe/tradeentry.h"

#include "core/database/db.h"
#include "core/database/dberror.h"
#include "core/database/transaction.h"
#include "core/posting/discount.h"
#include "core/posting/recordguard.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "docframe/docentry.h"
#include "docframe/linedialog.h"
#include "platform/data/displayformat.h"

namespace docframe::trade {

namespace {
bool differs(double a, double b) { return qAbs(a - b) > 0.0000005; }

// The header column the stock-document description does not name.
struct Settled {
    const char *prefix, *returned;
};
const Settled kSettled[] = {{"CJ", "j_th"}, {"XS", "ls_th"}};

const Settled &settledOf(const DocWindowKind &k)
{
    for (const Settled &s : kSettled)
        if (k.prefix == QLatin1String(s.prefix))
            return s;
    throw DbError(QStringLiteral("未知的单据类型：") + k.prefix);
}
} // namespace

QString goodsOfCode(const QString &code)
{
    QString sql = QStringLiteral("select g_sn from jxc_goods where g_sn=? or g_sptm=? ");
    db::Params p{code, code};
    if (textutil::strToBool(SysPara.cs_fzdw)) {
        sql += QStringLiteral(" union select g_sn from jxc_goodsdw where g_sptm=? "
                              " union select g_sn from jxc_goodstm where g_sptm=? ");
        p << code << code;
    }
    const RowSet found = db::readRows(QStringLiteral("select g_sn from (") + sql +
                                          QStringLiteral(") t where g_sn<>'00000000' order by g_sn"),
                                      p);
    return found.rowCount() == 0 ? QString() : found.text(0, 0);
}

RowSet unitOfCode(const QString &goodsSn, const QString &code, const QString &columns)
{
    if (!textutil::strToBool(SysPara.cs_fzdw))
        return RowSet();
    return db::readRows(QStringLiteral("select ") + columns +
                            QStringLiteral(" from jxc_goodsdw where g_sn=? and g_sptm=? order by id"),
                        {goodsSn, code});
}

QString dueText(const DocWindowKind &k, const QString &number)
{
    return db::getSqlValue(QStringLiteral("select sum(") + k.doc->lineAmount + QStringLiteral(") as zje from ") +
                               k.doc->lines + QStringLiteral(" where g_sn<>'00000000' and gl_djh=?"),
                           {number});
}

double save(const DocWindowKind &k, const Header &h, int lines, bool writeSaveLog)
{
    const Settled &s = settledOf(k);
    const StockDocKind &d = *k.doc;
    const double paid = linedialog::lineAmount(h.paid);
    return runTransaction([&]() -> double {
        Transaction tx;
        // The operator's delete on another workstation waits for this header (it looks for
        // headers under the name), so no later operator of the name inherits it.
        recordguard::holdOperator(curAdmin);
        // The party was chosen from a list another workstation may have deleted it from since.
        recordguard::require(recordguard::checkParty(d.partyKind, h.partySn));
        const qint64 id = db::insertRow(d.header, {{"gl_djh", h.number}, {d.party, h.partySn}, {"ck_sn", QString()},
                                                   {d.date, h.date.toString(QStringLiteral("yyyy-MM-dd"))}, {d.due, h.due},
                                                   {d.paid, paid}, {"u_sn", QString()}, {d.note, h.note.trimmed()},
                                                   {"a_name", curAdmin}, {d.status, 0}, {d.checker, QString()}, {d.yhje, 0},
                                                   {QString::fromLatin1(s.returned), 0}, {d.jsfs, h.jsfs}});
        // Balanced now, so the pending document, its pages and its slip say what the audit
        // will post: a discount line, or lines that carry the spread under a header of
        // due = paid. The audit balances again only what its own amount paid changes.
        if (h.jsfs == 0 && differs(h.due, paid))
            settleByPaid(k.prefix, h.number, id, paid);
        if (writeSaveLog)
            writeLog(entry::saveLogText(k, h.number, lines));
        tx.commit();
        return paid;
    });
}

void updateHeaderTotals(const DocWindowKind &k, const QString &number)
{
    const StockDocKind &d = *k.doc;
    const QString sum = QStringLiteral("select sum(%1) from %2 where gl_djh=?").arg(d.lineAmount, d.lines);
    const double due = db::getSqlValue(sum + QStringLiteral(" and g_sn<>'00000000'"), {number}).toDouble();
    const double all = db::getSqlValue(sum, {number}).toDouble();
    const QString jsfs =
        db::getSqlValue(QStringLiteral("select %1 from %2 where gl_djh=? and %3=0").arg(d.jsfs, d.header, d.status), {number});
    const QString &paidStartsAtZero = settledOf(k).prefix == QLatin1String("CJ") ? SysPara.cs_cgje : SysPara.cs_xsje;
    if (jsfs == QLatin1String("1") && textutil::strToBool(paidStartsAtZero))
        db::runSql(QStringLiteral("update %1 set %2=? where gl_djh=? and %3=0").arg(d.header, d.due, d.status),
                   {due, number});
    else
        db::runSql(QStringLiteral("update %1 set %2=?,%3=? where gl_djh=? and %4=0").arg(d.header, d.due, d.paid, d.status),
                   {due, all, number});
}

} // namespace docframe::trade
