/*
 * Handles the database side of entering production receipts and reworks without a window. It
 * resolves a scanned code to goods, unit, factor and cost, appends one line per scan, sums and
 * deletes lines, writes the pending header, and recomputes a pending header's totals from its
 * lines. The functions share no state. Each takes the kind row, whose doc entry names the line
 * table and amount column, and the document number that links lines (gl_djh) to the header in
 * jxc_scrkd. The header sign comes from flagOf: receipt totals are stored positive and rework
 * totals negative.
 */
#include "production/prodentry.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/recordguard.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "docframe/docentry.h"
#include "docframe/linedialog.h"
#include "docframe/tradeentry.h"

namespace production {

const docframe::DocWindowKind &kind(const QString &prefix) { return docframe::docWindowKind(prefix); }

int flagOf(const docframe::DocWindowKind &k) { return k.doc->flagValue; }

std::optional<Scanned> findBarcode(const QString &code)
{
    // An empty goods number means the code matched nothing, so the caller gets no value.
    const QString sn = docframe::trade::goodsOfCode(code);
    if (sn.isEmpty())
        return std::nullopt;
    const RowSet g = db::readRows(QStringLiteral("select dw_name,g_pjjj from jxc_goods where g_sn=?"), {sn});
    if (g.rowCount() == 0)
        return std::nullopt;
    // Starts from the goods' base unit with factor 1 and the goods' cost. When unitOfCode returns
    // a row for the code, that row's unit, factor and cost replace all three.
    Scanned s{sn, g.text(0, 0), 1, g.number(0, QStringLiteral("g_pjjj"))};
    const RowSet u = docframe::trade::unitOfCode(sn, code, QStringLiteral("dw_name,g_zhxs,g_pjjj"));
    if (u.rowCount() > 0) {
        s.unit = u.text(0, 0);
        s.factor = u.number(0, QStringLiteral("g_zhxs"));
        s.cost = u.number(0, QStringLiteral("g_pjjj"));
    }
    return s;
}

// Drops the last three characters of the kind's line amount column, so "sc_zje" gives "sc_".
QString linePrefix(const docframe::DocWindowKind &k) { return k.doc->lineAmount.chopped(3); }

void insertScannedLine(const docframe::DocWindowKind &k, const QString &number, const Scanned &s, const QString &code)
{
    const QString p = linePrefix(k);
    // One unit of the scanned unit, so the base quantity equals the factor. For example, a unit of
    // factor 12 at cost 30 gives sl 1, zsl 12 and an amount of lineAmount(30).
    db::insertRow(k.doc->lines, {{"gl_djh", number}, {p + QStringLiteral("dj"), s.cost}, {p + QStringLiteral("sl"), 1},
                                 {p + QStringLiteral("zje"), linedialog::lineAmount(s.cost)}, {"g_sn", s.goodsSn},
                                 {p + QStringLiteral("flag"), 1}, {"a_name", curAdmin}, {"g_zhxs", s.factor},
                                 {p + QStringLiteral("zsl"), s.factor}, {"dw_name", s.unit}, {"g_sptm", code}});
}

QString totalText(const docframe::DocWindowKind &k, const QString &number)
{
    return db::getSqlValue(
        QStringLiteral("select sum(%1) as zje from %2 where gl_djh=?").arg(k.doc->lineAmount, k.doc->lines), {number});
}

void deleteGoodsLines(const docframe::DocWindowKind &k, qint64 lineId, const QString &goodsSn, const QString &number)
{
    // Both deletes share one transaction, so the clicked line and the other lines of its goods in
    // the document go together or not at all.
    runTransaction([&] {
        Transaction tx;
        db::runSql(QStringLiteral("delete from %1 where id=?").arg(k.doc->lines), {lineId});
        db::runSql(QStringLiteral("delete from %1 where g_sn=? and gl_djh=?").arg(k.doc->lines), {goodsSn, number});
        tx.commit();
    });
}

void save(const docframe::DocWindowKind &k, const Header &h, int lines, bool writeSaveLog)
{
    // The edited total is stored signed in both the due and paid columns: 250 stays 250 for SC and
    // becomes -250 for ST.
    const double total = flagOf(k) * h.total;
    db::Fields f{{"gl_djh", h.number}, {"de_sn", h.deptSn}, {"ck_sn", QString()}, {"u_sn", QString()},
                 {"a_name", curAdmin}, {"sc_flag", flagOf(k)}, {"sc_rq", h.date.toString(QStringLiteral("yyyy-MM-dd"))},
                 {"sc_note", textutil::safeText(h.note.trimmed())}, {"sc_yfje", total}, {"sc_sfje", total},
                 {"sc_status", 0}, {"sc_checker", QString()}};
    // The rework writes the unused supplier column as empty text; the receipt leaves it.
    if (flagOf(k) < 0)
        f.append({QStringLiteral("ghs_sn"), QString()});
    // The department check runs in the same transaction, ahead of the header insert.
    runTransaction([&] {
        Transaction tx;
        // The department was chosen from a list another workstation may have deleted it from since.
        recordguard::require(recordguard::checkDepartment(h.deptSn));
        db::insertRow(QStringLiteral("jxc_scrkd"), f);
        if (writeSaveLog)
            writeLog(docframe::entry::saveLogText(k, h.number, lines));
        tx.commit();
    });
}

void updatePendingTotals(const docframe::DocWindowKind &k, const QString &number)
{
    // Lines of goods '00000000' are left out of the sum. For ST, lines of 100 and 40 store -140.
    // The update only matches a header still at status 0.
    const double s = db::getSqlValue(QStringLiteral("select sum(sc_zje) as zje from jxc_scrksp where g_sn<>'00000000' and gl_djh=?"),
                                     {number})
                         .toDouble();
    const double total = flagOf(k) * s;
    db::runSql(QStringLiteral("update jxc_scrkd set sc_yfje=?,sc_sfje=? where gl_djh=? and sc_status=0"),
               {total, total, number});
}

} // namespace production
