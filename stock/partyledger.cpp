/*
 * Builds and runs the customer and supplier statements over jxc_ysyfk, and recalculates their
 * balances. A Side holds the table and column names and the texts that fill() puts into each
 * statement's placeholders, so one statement text serves both sides. detailSql gives each party an
 * opening line followed by its period rows. summarySql gives each party its opening balance, its
 * movement and its closing balance for the period. recalcParties locks the chosen parties and
 * reruns recalcBalance for each of them inside one transaction.
 */
#include "stock/partyledger.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/transaction.h"
#include "core/posting/balance.h"
#include "core/posting/postinglocks.h"
#include "platform/widgets/period.h"

#include <algorithm>

namespace partyledger {

namespace {

// Index 0 is the customer side and index 1 the supplier side, as customers() and suppliers()
// return them. The first six fields are what fill() substitutes.
const Side sides[] = {
    {"kh", "jxc_khxx", "kh_sn", "kh_name", "kh_forbid", "期初应收", "所有客户", "请选择客户！",
     "重新计算可能会修改期末应收金额，\r\n\r\n并且不可恢复。现在是否重新计算？"},
    {"ghs", "jxc_ghsxx", "ghs_sn", "ghs_name", "ghs_forbid", "期初应付", "所有供货商", "请选择供货商！",
     "重新计算可能会修改期末应付金额，\r\n\r\n并且不可恢复。现在是否重新计算？"},
};

// Puts the side's constants into a statement: {K} kind, {T} party table, {C} code,
// {N} name, {F} disabled flag, {O} opening text.
QString fill(const Side &s, QString sql)
{
    sql.replace(QLatin1String("{K}"), QLatin1String(s.kind));
    sql.replace(QLatin1String("{T}"), QLatin1String(s.table));
    sql.replace(QLatin1String("{C}"), QLatin1String(s.code));
    sql.replace(QLatin1String("{N}"), QLatin1String(s.name));
    sql.replace(QLatin1String("{F}"), QLatin1String(s.forbid));
    // Only the opening text is converted from UTF-8, because it holds Chinese text; the other
    // constants are plain ASCII names.
    sql.replace(QLatin1String("{O}"), QString::fromUtf8(s.opening));
    return sql;
}

// " and <column>=?" with the party, when the name field is not blank.
void partyFilter(const Filter &f, const QString &column, QString *sql, QVariantList *params)
{
    // Without partyOn, neither the condition nor its parameter is added, so the text and the
    // params stay in step.
    if (!f.partyOn)
        return;
    *sql += QStringLiteral(" and ") + column + QStringLiteral("=? ");
    *params << f.party;
}

// Each party's last row before the start (highest id on its latest such date) as
// k_ghskh, qcje; the statement and its values.
Sql openingBalances(const Side &s, const Filter &f)
{
    Sql q;
    // The inner query finds each party's latest date before the start, and the outer query takes
    // the highest id on that date. That row's k_ljje becomes qcje.
    q.text = fill(s, QStringLiteral("select k_ghskh,k_ljje as qcje from jxc_ysyfk where id in "
                                    "(select max(x.id) as rowid from jxc_ysyfk x,(select max(k_rq) as kdrq,k_ghskh "
                                    "from jxc_ysyfk where k_type='{K}' and k_rq<? "));
    q.params << period::startValue(f.start);
    // The party condition sits inside the innermost query, before its group by, so only the chosen
    // party's date is looked up.
    partyFilter(f, QStringLiteral("k_ghskh"), &q.text, &q.params);
    q.text += fill(s, QStringLiteral("group by k_ghskh) y where x.k_type='{K}' and x.k_ghskh=y.k_ghskh and "
                                     "x.k_rq=y.kdrq group by x.k_ghskh)"));
    return q;
}

} // namespace

const Side &customers() { return sides[0]; }
const Side &suppliers() { return sides[1]; }

Sql detailSql(const Side &s, const Filter &f)
{
    Sql q;
    // The opening line: the party's latest date before the start is picked through the
    // date-and-code text pair, and its last row on that date by the highest id.
    q.text = fill(s, QStringLiteral(
        "select * from (select a.id,a.k_ghskh,'' as a_name,'' as u_sn,'{O}' as k_fkfs,0 as k_sfje,0 as k_yhje,"
        "a.k_ljje as k_qcje,a.k_ljje,0 as k_yfje,'' as k_type,'{O}' as k_djlx,'{O}' as k_djtxt,'' as k_note,"
        "CAST(NULL AS INTEGER) as k_flag,CAST(? AS VARCHAR(32)) as k_rq,'' as gl_djh,b.{N},1 as dsort "
        "from jxc_ysyfk a,{T} b where a.k_ghskh=b.{C} and b.{F}=0 and a.id in (select max(id) as rowid "
        "from jxc_ysyfk where k_type='{K}' and ")) +
             dialect::concat({QStringLiteral("k_rq"), QStringLiteral("k_ghskh")}) +
             QStringLiteral(" in (select ") +
             dialect::concat({QStringLiteral("max(k_rq)"), QStringLiteral("k_ghskh")}) +
             fill(s, QStringLiteral(" as rq from jxc_ysyfk where k_type='{K}' and k_rq<? group by k_ghskh) "
                                    "group by k_ghskh) "));
    // The first start value fills the opening line's k_rq, dating it at the start, and the second
    // bounds the date subquery. The order follows the placeholders.
    q.params << period::startValue(f.start) << period::startValue(f.start);
    // This condition applies to the outer opening select, after its subqueries have closed. A
    // party with no row before the start gets no opening line.
    partyFilter(f, QStringLiteral("a.k_ghskh"), &q.text, &q.params);
    // Both parts join the party table and keep only rows whose {F} flag is 0, so disabled parties
    // are left out.
    q.text += fill(s, QStringLiteral(
        " union all select a.id,a.k_ghskh,a.a_name,a.u_sn,a.k_fkfs,a.k_sfje,a.k_yhje,a.k_qcje,a.k_ljje,a.k_yfje,"
        "a.k_type,a.k_djlx,a.k_djtxt,a.k_note,a.k_flag,a.k_rq,a.gl_djh,b.{N},2 as dsort from jxc_ysyfk a,{T} b "
        "where a.k_ghskh=b.{C} and b.{F}=0 and a.k_type='{K}' and a.k_rq>=? and a.k_rq<=? "));
    q.params << period::startValue(f.start) << period::endValue(f.end);
    partyFilter(f, QStringLiteral("a.k_ghskh"), &q.text, &q.params);
    // Ordering by party, then k_rq, then dsort puts the opening line, dated at the start, before
    // that day's period rows. id breaks any remaining tie.
    q.text += QStringLiteral(") DERIVEDTBL order by k_ghskh,k_rq,dsort,id");
    return q;
}

Sql summarySql(const Side &s, const Filter &f)
{
    Sql q;
    // wfje is the opening plus yfje minus sfje, with a missing opening counted as 0. For example,
    // an opening of 100, yfje of 50 and sfje of 30 give a wfje of 120.
    q.text = fill(s, QStringLiteral(
        "select a.{N},b.* from {T} a inner join (select m.k_ghskh,m.yfje,m.sfje,"
        "CASE WHEN n.qcje IS NULL THEN 0 ELSE n.qcje END as qcje,"
        "CASE WHEN n.qcje IS NULL THEN m.yfje-m.sfje ELSE m.yfje+n.qcje-m.sfje END as wfje "
        "from (select k_ghskh,sum(k_yfje) as yfje,sum(k_sfje) as sfje from jxc_ysyfk where k_type='{K}' "
        "and k_rq>=? and k_rq<=? "));
    q.params << period::startValue(f.start) << period::endValue(f.end);
    partyFilter(f, QStringLiteral("k_ghskh"), &q.text, &q.params);
    const Sql opening = openingBalances(s, f);
    // The left join keeps parties that have period rows but no earlier row. The parameters follow
    // the text: the period bounds, then the party, then the opening query's own.
    q.text += QStringLiteral("group by k_ghskh) m left outer join (") + opening.text +
              fill(s, QStringLiteral(") n on m.k_ghskh=n.k_ghskh) b on a.{C}=b.k_ghskh where a.{F}=0"));
    q.params << opening.params;
    // Without allParties, a party with no rows in the period does not appear at all.
    if (f.allParties) {
        // Parties with rows before the start and none in the period, at zero movement.
        q.text += fill(s, QStringLiteral(" union all select a.{N},n.k_ghskh,0 as yfje,0 as sfje,n.qcje,n.qcje as wfje "
                                         "from {T} a inner join (")) +
                  opening.text +
                  fill(s, QStringLiteral(") n on a.{C}=n.k_ghskh where a.{F}=0 and not exists (select 1 from "
                                         "jxc_ysyfk p where p.k_type='{K}' and p.k_ghskh=n.k_ghskh and "
                                         "p.k_rq>=? and p.k_rq<=?)"));
        // The second copy of the opening query needs its parameters again, then the period bounds
        // for the not exists.
        q.params << opening.params << period::startValue(f.start) << period::endValue(f.end);
    }
    // This order by sorts the whole union, both parts together.
    q.text += QStringLiteral(" order by k_ghskh");
    return q;
}

RowSet detail(const Side &s, const Filter &f)
{
    const Sql q = detailSql(s, f);
    return db::readRows(q.text, q.params);
}

RowSet summary(const Side &s, const Filter &f)
{
    const Sql q = summarySql(s, f);
    return db::readRows(q.text, q.params);
}

int recalcParties(const Side &s, bool partyOn, const QString &party, const QDate &from)
{
    return runTransaction([&]() -> int {
        Transaction tx;
        const QString kind = QLatin1String(s.kind);
        QString sql = fill(s, QStringLiteral("select {C} from {T}"));
        db::Params params;
        if (partyOn) {
            sql += fill(s, QStringLiteral(" where {C}=?"));
            params << party;
        }
        // With partyOn, only that code is read; an unknown code gives zero parties, takes no lock
        // and recalculates nothing.
        const RowSet rows = db::readRows(sql + QStringLiteral(" order by id"), params);
        QStringList codes;
        for (int r = 0; r < rows.rowCount(); ++r)
            codes << rows.text(r, 0);
        // All of them first, by code and in bounded batches, as every posting takes them.
        QStringList ordered = codes;
        // Only the copy is sorted, so locks are taken in code order while the recalculation below
        // keeps id order.
        std::sort(ordered.begin(), ordered.end());
        // For example, 2500 codes are locked in three calls of 1000, 1000 and 500.
        constexpr int batch = 1000;
        for (int i = 0; i < ordered.size(); i += batch)
            postinglocks::lock({QString(), kind, ordered.mid(i, batch), {}, false});
        // from is passed in its start value form, the same form the queries use for a period's
        // start.
        const QString date = period::startValue(from);
        for (const QString &code : codes)
            recalcBalance(code, kind, date);
        // The transaction commits only after every party's balance has been recalculated, and the
        // number of parties is returned.
        tx.commit();
        return int(codes.size());
    });
}

} // namespace partyledger
