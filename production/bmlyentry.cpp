/*
 * Implements the department issue's work outside its window. The scan test reads the goods' stock
 * and compares it with one piece of the scanned unit. The kit issue builds its lines from a static
 * description made on first use. save and updatePendingTotal each run one Transaction inside
 * runTransaction and commit only after every write. overviewSql builds the 综合查询 statement, with
 * its parameters appended in the order of its placeholders.
 */
#include "production/bmlyentry.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "core/text/textutil.h"
#include "docframe/docentry.h"
#include "docframe/dockinds.h"
#include "docframe/linedialog.h"
#include "docframe/tradeentry.h"
#include "platform/widgets/period.h"
#include "production/prodentry.h"

namespace bmly {

const docframe::DocWindowKind &kind() { return docframe::docWindowKind(QStringLiteral("LY")); }

// The stock is compared with the unit's factor, not with 1. For a carton of 12, stock 12 is Enough
// (the test is >=), while stock 10 is Refused or Ask, depending on stockMayGoNegative.
ScanStock scanStock(const production::Scanned &s)
{
    const double stock =
        db::getSqlValue(QStringLiteral("select g_kc from jxc_goods where g_sn=?"), {s.goodsSn}).toDouble();
    if (stock >= s.factor)
        return ScanStock::Enough;
    const bool refuse = !stockMayGoNegative();
    return refuse ? ScanStock::Refused : ScanStock::Ask;
}

const kitissue::Use &kitUse()
{
    // Built once on first call. The lambda turns one component into jxc_bmlysp fields in its base
    // unit: factor 1 and ly_zsl equal to ly_sl. For example, avgCost 2.5 and qty 4 give ly_dj 2.5
    // and ly_zje lineAmount(10).
    static const kitissue::Use u{
        QStringLiteral("bmly"), QStringLiteral("jxc_bmlysp"),
        QStringLiteral("配料库存数量小于出库数量，出库后将产生负库存，继续出库吗?"),
        QStringLiteral("】  配料领用出库。"), [](const QString &number, const kitissue::Component &c) {
            return db::Fields{{QStringLiteral("gl_djh"), number},
                              {QStringLiteral("ly_sl"), c.qty},
                              {QStringLiteral("ly_dj"), c.avgCost},
                              {QStringLiteral("ly_zje"), linedialog::lineAmount(c.avgCost * c.qty)},
                              {QStringLiteral("g_sn"), c.goodsSn},
                              {QStringLiteral("a_name"), curAdmin},
                              {QStringLiteral("ly_flag"), 1},
                              {QStringLiteral("g_zhxs"), 1},
                              {QStringLiteral("ly_zsl"), c.qty},
                              {QStringLiteral("dw_name"), c.unit},
                              {QStringLiteral("g_sptm"), c.barcode}};
        }};
    return u;
}

void save(const Header &h, int lines, bool writeSaveLog)
{
    runTransaction([&] {
        Transaction tx;
        // The department was chosen from a list another workstation may have deleted it from since.
        recordguard::require(recordguard::checkDepartment(h.deptSn));
        // The header starts pending (ly_status 0) with no checker and empty ck_sn and u_sn. The
        // date is stored as yyyy-MM-dd text, and the note is trimmed before safeText.
        db::insertRow(QStringLiteral("jxc_bmlyd"),
                      {{"gl_djh", h.number}, {"ck_sn", QString()}, {"de_sn", h.deptSn}, {"u_sn", QString()},
                       {"a_name", curAdmin}, {"ly_rq", h.date.toString(QStringLiteral("yyyy-MM-dd"))},
                       {"ly_zje", h.total}, {"ly_note", textutil::safeText(h.note.trimmed())}, {"ly_status", 0},
                       {"ly_checker", QString()}, {"ly_flag", 1}});
        // The log is written inside the same transaction, before the commit.
        if (writeSaveLog)
            writeLog(docframe::entry::saveLogText(kind(), h.number, lines));
        tx.commit();
    });
}

void updatePendingTotal(const QString &number)
{
    // Under the number's lock: a line written by another workstation meanwhile is either
    // in the sum or waits for it. A pending total posts nothing: no stocktaking barrier.
    runTransaction([&] {
        Transaction tx;
        postinglocks::Records r;
        r.number = number;
        r.barrier = false;
        // barrier false: the lock is taken without the stocktaking barrier.
        postinglocks::lock(r);
        // The total comes from every line now stored under the number, not only the ones just
        // changed.
        const double s = production::totalText(kind(), number).toDouble();
        // ly_status=0 limits the update to a pending header, so an audited issue's total is left
        // as it is.
        db::runSql(QStringLiteral("update jxc_bmlyd set ly_zje=? where gl_djh=? and ly_status=0"), {s, number});
        tx.commit();
    });
}

Sql overviewSql(const QDate &from, const QDate &to, const QString &deptSn, const QString &key)
{
    Sql s;
    s.text = QStringLiteral(
        "select a.ly_rq,a.ly_checker,a.ly_chkrq,a.ly_note,c.de_name,b.gl_djh,b.g_sn,b.ly_sl,b.ly_hhsl,b.ly_qxsl,b.ly_dj,"
        "b.ly_zje,b.gl_djh2,b.a_name,b.t_ph,b.id,a.id as rid,d.g_name,b.dw_name,d.color_name,d.gg_name"
        " from jxc_bmlyd a,jxc_bmlysp b,jxc_dept c,jxc_goods d where a.de_sn=c.de_sn and a.gl_djh=b.gl_djh"
        " and b.g_sn=d.g_sn and a.ly_flag=1 and a.ly_status=1 and a.ly_rq>=? and a.ly_rq<=?"
        " and ");
    // The statement text ends in " and ", so the key clause appended next is required to complete
    // it.
    s.params = {period::startValue(from), period::endValue(to)};
    // Notes are stored through safeText, goods numbers and names as typed: the key is looked
    // for in each form.
    s.text += dialect::containsAny({QStringLiteral("a.gl_djh"), QStringLiteral("a.ly_note"), QStringLiteral("d.g_sn"),
                                    QStringLiteral("d.g_jm"), QStringLiteral("d.g_name")},
                                   key, &s.params);
    // Both an empty code and "-1" mean all departments, so no department condition is added.
    if (!deptSn.isEmpty() && deptSn != QLatin1String("-1")) {
        s.text += QStringLiteral(" and a.de_sn=?");
        s.params << deptSn;
    }
    s.text += QStringLiteral(" order by a.ly_rq desc,b.gl_djh desc,b.id");
    return s;
}

} // namespace bmly
