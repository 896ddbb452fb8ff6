/*
 * Builds the SQL behind department returns and runs their writes: the outstanding issue lines,
 * whole-issue returns, consumed declarations, the pending-issue lists and the return header's
 * save. Every test of what is still out rests on one expression, ly_sl-ly_hhsl-ly_qxsl rounded to
 * the stored decimals, and outstanding() joins it to the audited-issue condition. That condition
 * expects issue lines aliased b and headers aliased c. returnWholeIssue and save each open a
 * Transaction inside runTransaction and commit as their last step. declareConsumed hands its work
 * to postinglocks::runPosting and locks the issue document inside its own transaction before
 * updating.
 */
#include "production/bmthentry.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "docframe/docentry.h"
#include "platform/data/displayformat.h"
#include "platform/widgets/period.h"

namespace production::bmth {

namespace {

// Wraps the key in the dialect's contains pattern; the statements using it match with the
// backslash as escape character.
QString like(const QString &s) { return dialect::containsPattern(s); }

// The alias is spliced in three times, so "b" gives (b.ly_sl-b.ly_hhsl-b.ly_qxsl), unrounded.
QString remainder(const QString &alias) { return QStringLiteral("(%1.ly_sl-%1.ly_hhsl-%1.ly_qxsl)").arg(alias); }

// An issue line (alias) still has goods out: issued more than returned plus consumed, at
// the stored decimals (in doubles 0.7 returned and 0.1 consumed leave 0.8 issued a tail
// short of settled).
QString hasGoodsOut(const QString &alias)
{
    // Rounding before the comparison makes a line whose difference is only a floating tail count
    // as settled rather than out.
    return dialect::round(remainder(alias), db::storedDecimals) + QStringLiteral(">0");
}

// The lines of audited issues (header c) that still have goods out (line b).
const QString &outstanding()
{
    // Built once on first use; it opens with the b-to-c join, so every statement embedding it must
    // name the issue lines b and the issue headers c in its FROM list.
    static const QString c =
        QStringLiteral("b.gl_djh=c.gl_djh and c.ly_status=1 and c.ly_flag=1 and b.ly_flag=1 and ") + hasGoodsOut(QStringLiteral("b"));
    return c;
}

} // namespace

// This rounded form is both the sysl column of the picker list and the quantity written into
// whole-issue return lines.
QString remainderExpr(const QString &alias) { return dialect::round(remainder(alias), db::storedDecimals); }

QString outstandingLinesSql(bool byClass)
{
    // Placeholders come in order: the department code, then the class code only when byClass,
    // which is the order outstandingLines and pickerListSql push them.
    return QStringLiteral("select a.g_name,a.g_jm,a.gg_name,b.*,%1 as sysl from jxc_goods a,jxc_bmlysp b,jxc_bmlyd c "
                          "where a.g_jy=0 and a.g_sn<>'00000000' and a.g_sn=b.g_sn and %2 and c.de_sn=?%3 "
                          "order by b.gl_djh,b.g_sn,b.id")
        .arg(remainderExpr(QStringLiteral("b")), outstanding(),
             byClass ? QStringLiteral(" and a.gc_sn=?") : QString());
}

RowSet outstandingLines(const QString &deptSn, const QString &classCode)
{
    // An empty class code adds neither the class condition nor its parameter, so every class is
    // listed.
    const bool byClass = !classCode.isEmpty();
    db::Params p{deptSn};
    if (byClass)
        p << classCode;
    return db::readRows(outstandingLinesSql(byClass), p);
}

std::optional<IssueLine> issueLine(qint64 id)
{
    const RowSet r = db::readRows(QStringLiteral("select id,gl_djh,g_sn,dw_name,g_sptm,t_ph,ly_sl,ly_hhsl,ly_qxsl,ly_dj,"
                                                 "g_zhxs from jxc_bmlysp where id=?"),
                                  {id});
    // No row for the id yields nullopt, which callers treat as a line that no longer exists.
    if (r.rowCount() == 0)
        return std::nullopt;
    IssueLine l;
    l.id = id;
    l.issueNumber = r.text(0, QStringLiteral("gl_djh"));
    l.goodsSn = r.text(0, QStringLiteral("g_sn"));
    l.unit = r.text(0, QStringLiteral("dw_name"));
    l.barcode = r.text(0, QStringLiteral("g_sptm"));
    l.note = r.text(0, QStringLiteral("t_ph"));
    l.issued = r.number(0, QStringLiteral("ly_sl"));
    l.returned = r.number(0, QStringLiteral("ly_hhsl"));
    l.consumed = r.number(0, QStringLiteral("ly_qxsl"));
    l.cost = r.number(0, QStringLiteral("ly_dj"));
    l.factor = r.number(0, QStringLiteral("g_zhxs"));
    return l;
}

double IssueLine::remainder() const
{
    // Rounds half away from zero at the stored decimals, e.g. issued 1, returned 0.7, consumed 0.1
    // gives 0.2 rather than a value a tail below it.
    return displayformat::roundHalfAway(issued - returned - consumed, db::storedDecimals);
}

double remainder(qint64 issueLineId)
{
    const std::optional<IssueLine> l = issueLine(issueLineId);
    // A missing line reads as 0, the same as a fully returned one.
    return l ? l->remainder() : 0;
}

bool holdsIssueLine(const QString &returnNumber, qint64 issueLineId, qint64 exceptLineId)
{
    // Counts return lines (ly_flag -1) of this return number pointing at the issue line through
    // id2; exceptLineId lets the line being edited skip itself.
    return db::getSqlValue(QStringLiteral("select count(*) from jxc_bmlysp where gl_djh=? and ly_flag=-1 and id2=? and id<>?"),
                           {returnNumber, issueLineId, exceptLineId})
               .toInt() > 0;
}

QString secondLineText(const QString &goodsSn)
{
    return QStringLiteral("当前退回单已有商品“") + goodsSn +
           QStringLiteral("”这一领用明细的退回行，同一领用明细只能退回一行，请修改原有的行！");
}

QString returnWholeIssue(const QString &returnNumber, const QString &issueNumber, bool replaceOwn, bool rounded)
{
    // The optional delete runs before the duplicate check, and both run before any insert and
    // before the commit.
    return runTransaction([&]() -> QString {
        Transaction tx;
        if (replaceOwn)
            db::runSql(QStringLiteral("delete from jxc_bmlysp where gl_djh=? and a_name=?"), {returnNumber, curAdmin});
        // Finds the first outstanding issue line (by b.id) that this return already returns
        // through id2; the parameters go issueNumber then returnNumber, matching b.gl_djh and
        // r.gl_djh in that order.
        const QString taken = db::getSqlValue(
            QStringLiteral("select b.g_sn from jxc_bmlysp b,jxc_bmlyd c where b.gl_djh=? and %1 and exists "
                           "(select 1 from jxc_bmlysp r where r.gl_djh=? and r.ly_flag=-1 and r.id2=b.id) order by b.id")
                .arg(outstanding()),
            {issueNumber, returnNumber});
        if (!taken.isEmpty())
            return secondLineText(taken);
        // Computed figures at the stored decimals, as a line the dialog writes.
        const auto stored = [](const QString &e) { return dialect::round(e, db::storedDecimals); };
        const QString rest = remainderExpr(QStringLiteral("b"));
        // With rounded the amount is cut to 2 places before the stored rounding, e.g. remainder 3
        // at cost 0.333 gives 1.00 instead of 0.999.
        const QString amount = stored(rounded ? dialect::round(rest + QStringLiteral("*b.ly_dj"), 2) : rest + QStringLiteral("*b.ly_dj"));
        // One insert-select copies every outstanding issue line as a return line: quantity the
        // remainder, ly_flag -1, returned and consumed 0, gl_djh2 and id2 pointing back, and
        // ly_zsl the remainder times the factor. Parameters follow the placeholders: return
        // number, operator, issue number.
        db::runSql(QStringLiteral("insert into jxc_bmlysp (gl_djh,ly_sl,ly_dj,ly_zje,g_sn,a_name,ly_flag,t_ph,ly_hhsl,ly_qxsl,"
                                  "gl_djh2,id2,g_zhxs,ly_zsl,dw_name,g_sptm) "
                                  "select CAST(? AS VARCHAR(16)),%1,b.ly_dj,%2,b.g_sn,CAST(? AS VARCHAR(32)),-1,b.t_ph,0,0,"
                                  "b.gl_djh,b.id,b.g_zhxs,%4,b.dw_name,b.g_sptm "
                                  "from jxc_bmlysp b,jxc_bmlyd c where b.gl_djh=? and %3 order by b.id")
                       .arg(rest, amount, outstanding(), stored(rest + QStringLiteral("*b.g_zhxs"))),
                   {returnNumber, curAdmin, issueNumber});
        tx.commit();
        return QString();
    });
}

int declareConsumed(const QString &issueNumber)
{
    // The work is a lambda so runPosting decides when it runs; inside it the issue document is
    // locked before any line changes.
    const auto once = [&] {
        Transaction tx;
        postinglocks::lockDocument(QStringLiteral("LY"), issueNumber);
        // Sets consumed to issued minus returned on the issue's outstanding lines only, leaving
        // each remainder at 0, e.g. issued 5, returned 2 gives consumed 3. n is the number of
        // lines changed.
        const int n = db::runSql(QStringLiteral("update jxc_bmlysp set ly_qxsl=") +
                                     dialect::round(QStringLiteral("ly_sl-ly_hhsl"), db::storedDecimals) +
                                     QStringLiteral(" where ly_flag=1 and gl_djh=? and ") + hasGoodsOut(QStringLiteral("jxc_bmlysp")),
                                 {issueNumber});
        // Raises to 0 any negative consumed quantity on the issue's lines, including lines the
        // update above did not touch.
        db::runSql(QStringLiteral("update jxc_bmlysp set ly_qxsl=0 where ly_qxsl<0 and gl_djh=?"), {issueNumber});
        // Logs only when some line changed, with n as the count of goods lines.
        if (n > 0)
            writeLog(QStringLiteral("部门领用单") + issueNumber + QStringLiteral("取消退回，") + QString::number(n) +
                     QStringLiteral("种商品未退回部分作为消耗品处理"));
        tx.commit();
        return n;
    };
    return postinglocks::runPosting(once);
}

Sql pendingIssuesSql(const QDate &from, const QDate &to, const QString &key, const QString &deptSn)
{
    Sql s;
    // Subquery d sums, per audited issue, the base quantity ly_zsl and the returned quantity
    // converted to base units (ly_hhsl*g_zhxs), over outstanding lines only; issues with none drop
    // out of the join.
    s.text = QStringLiteral("select a.*,c.de_name,d.zsl,d.hhsl,d.zsl-d.hhsl as dtsl,a.ly_zje as zje from jxc_bmlyd a,"
                            "jxc_dept c,(select n.gl_djh,sum(m.ly_zsl) as zsl,sum(m.ly_hhsl*m.g_zhxs) as hhsl "
                            "from jxc_bmlysp m,jxc_bmlyd n where m.gl_djh=n.gl_djh and n.ly_status=1 and n.ly_flag=1 "
                            "and ") +
             hasGoodsOut(QStringLiteral("m")) +
             QStringLiteral(" group by n.gl_djh) d where a.de_sn=c.de_sn and "
                            "a.gl_djh=d.gl_djh and a.ly_status=1 and a.ly_flag=1 and a.ly_rq>=? and a.ly_rq<=? and "
                            "(a.gl_djh like ? escape '\\' or a.ly_note like ? escape '\\')");
    // The key is trimmed, sanitised and turned into a pattern once, then bound twice: for the
    // number and for the note.
    const QString k = like(textutil::safeText(key.trimmed()));
    s.params = {period::startValue(from), period::endValue(to), k, k};
    // An empty code or "-1" adds no department condition, so every department is listed.
    if (!deptSn.isEmpty() && deptSn != QLatin1String("-1")) {
        s.text += QStringLiteral(" and a.de_sn=?");
        s.params << deptSn;
    }
    // The ordering is appended last so that it follows the optional department condition.
    s.text += QStringLiteral(" order by a.id desc");
    return s;
}

Sql issueLinesSql(const QString &issueNumber)
{
    return {QStringLiteral("select a.*,b.g_name,b.gg_name,b.color_name from jxc_bmlysp a,jxc_goods b where "
                           "a.g_sn=b.g_sn and ") + hasGoodsOut(QStringLiteral("a")) + QStringLiteral(" and a.gl_djh=? order by a.id"),
            {issueNumber}};
}

void updatePendingTotal(const QString &number)
{
    const double s = production::totalText(docframe::docWindowKind(QStringLiteral("LT")), number).toDouble();
    // Stored negated and only on a pending (status 0) header, so an audited return keeps its
    // total.
    db::runSql(QStringLiteral("update jxc_bmlyd set ly_zje=? where gl_djh=? and ly_status=0"), {-s, number});
}

void save(const Header &h, int lines, bool writeSaveLog)
{
    runTransaction([&] {
        Transaction tx;
        // The department was chosen from a list another workstation may have deleted it from since.
        recordguard::require(recordguard::checkDepartment(h.deptSn));
        // ly_flag -1 marks a return and status 0 leaves it pending with no checker; the total is
        // negated, e.g. 120.5 is stored as -120.5.
        db::insertRow(QStringLiteral("jxc_bmlyd"),
                      {{"gl_djh", h.number}, {"de_sn", h.deptSn}, {"ck_sn", QString()}, {"u_sn", QString()},
                       {"a_name", curAdmin}, {"ly_flag", -1}, {"ly_rq", h.date.toString(QStringLiteral("yyyy-MM-dd"))},
                       {"ly_note", textutil::safeText(h.note.trimmed())}, {"ly_zje", -h.total},
                       {"ly_status", 0}, {"ly_checker", QString()}, {"ly_chkrq", QString()}});
        // The save log is written only when the caller asks for it, inside the same transaction.
        if (writeSaveLog)
            writeLog(docframe::entry::saveLogText(docframe::docWindowKind(QStringLiteral("LT")), h.number, lines));
        tx.commit();
    });
}

} // namespace production::bmth
