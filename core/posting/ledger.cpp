#include "core/posting/ledger.h"

#include "core/database/amountsbyid.h"
#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/session/session.h"
#include "platform/data/displayformat.h"

#include <vector>

// Every row of a goods item is decided by the rows before it in ledger order (date, then
// id) and by nothing a previous re-run wrote: its before-values are the after-values of
// the row before it (0 and 0 for the first row). A cost a row stated is kept, 0 included
// (goods received free); only while no row of the goods has stated a cost yet does a
// carried average of 0 fall back on the cost the first stating row after it gives (then
// the goods' purchase price). So a re-run from any row gives the same rows as a re-run
// from the first, and a second re-run writes nothing.

namespace {

using displayformat::roundHalfAway;

// Row kinds as the walk tells them apart. The kind is decided once, in the select, so the
// walk compares small numbers instead of texts for every row of a long ledger.
enum Kind : unsigned char { Other, Qc, Cj, Ct, Sc, St, Pd, Xs, Xt, Ly, Lt, Dh };

constexpr struct {
    const char *flag;
    Kind kind;
} kKinds[] = {{"qc", Qc}, {"cj", Cj}, {"ct", Ct}, {"sc", Sc}, {"st", St}, {"pd", Pd},
              {"xs", Xs}, {"xt", Xt}, {"ly", Ly}, {"lt", Lt}, {"dh", Dh}};

// "case gl_flag when 'qc' then 1 ... else 0 end": any other flag, NULL included, is Other.
QString kindExpression()
{
    QString e = QStringLiteral("case gl_flag");
    for (const auto &k : kKinds)
        e += QStringLiteral(" when '%1' then %2").arg(QLatin1String(k.flag)).arg(int(k.kind));
    return e + QStringLiteral(" else 0 end");
}

bool isCostBearing(Kind k) { return k == Cj || k == Ct || k == Sc || k == St; }
// The same in SQL.
const char *const kCostBearing = "gl_flag in ('cj','ct','sc','st')";
bool addsToStock(Kind k) { return isCostBearing(k) || k == Pd; }
bool takesFromStock(Kind k) { return k == Xs || k == Xt || k == Ly || k == Lt || k == Dh; }

// Rows that state a cost of the goods: a receipt or production receipt bringing goods in,
// at its price (0 for goods received free); an opening row a year-end closing marked as
// stated, at its stored average (0 included, with or without stock); an opening row
// marked as not stated, never; any other opening row (the goods forms'): when it has stock
// or a price, at its stored average. An opening row states the average it stores, never
// its price: a walk that starts after the row carries that stored average on, so one that
// starts at the row must take the same. The same condition in SQL.
const char *const kStatesCost = "((gl_flag in ('cj','sc') and gl_sl>0) or "
                                "(gl_flag='qc' and (gl_cbzt=1 or (coalesce(gl_cbzt,0)=0 and "
                                "(coalesce(gl_kc,0)<>0 or gl_dj>0)))))";

// The running values of a row: as stored before the re-run, then as the walk decides them.
// A NULL one (never written) differs from every result, so its row is written.
enum Value : unsigned char { Sqsl, Sqje, Pjjj, Kc, Kczje, ValueCount };
// Their columns, in that order.
const QStringList &valueColumns()
{
    static const QStringList columns{QStringLiteral("gl_sqsl"), QStringLiteral("gl_sqje"), QStringLiteral("gl_pjjj"),
                                     QStringLiteral("gl_kc"), QStringLiteral("gl_kczje")};
    return columns;
}

struct Row {
    qint64 id;
    double sl, zje, dj;
    double value[ValueCount];
    unsigned char nullValue;   // bit i: value[i] was NULL
    Kind kind;
    unsigned char costState;   // an opening row's gl_cbzt (ledger.h), 0 when NULL
    bool changed;

    bool holds(Value i, double now) const { return !(nullValue & (1u << i)) && value[i] == now; }
    bool isNull(Value i) const { return nullValue & (1u << i); }

    // An opening row's stock, as stored.
    double openingStock() const { return isNull(Kc) ? 0 : value[Kc]; }
    bool statesCost() const
    {
        if (kind != Qc)
            return (kind == Cj || kind == Sc) && sl > 0;
        if (costState != ledger::Unmarked)
            return costState == ledger::Stated;
        return openingStock() != 0 || dj > 0;
    }
    // An opening row that states a cost states its stored average.
    bool statesAverage() const { return kind == Qc && statesCost(); }
    // The cost a stating row gives. A goods form's row without stock whose average is
    // stored as 0 was written before the forms stored the average as the walk reads it
    // (they store the price there when no average was typed): its price.
    double statedCost(int ad) const
    {
        if (!statesAverage())
            return dj;
        const double average = isNull(Pjjj) ? 0 : value[Pjjj];
        if (average == 0 && costState == ledger::Unmarked && openingStock() == 0)
            return dj;
        return roundHalfAway(average, ad);
    }
};

// Where the re-run must begin to recompute every row a change from date D on can reach.
// Once a row before D has stated a cost, no row before D looks past it; until then every
// row may have taken its cost from a row at D or later, so the walk begins at the first row.
struct WalkStart {
    QString date;
    bool costStated;
};
WalkStart walkStart(const QString &G, const QString &D)
{
    if (!db::getSqlValue(QStringLiteral("select id from jxc_goodslist where g_sn=? and gl_kdrq<? and ") +
                             QLatin1String(kStatesCost) + QStringLiteral(" LIMIT 1"),
                         {G, D})
             .isEmpty())
        return {D, true};
    // (A closing's opening row has an empty date, which sorts first.)
    const RowSet first = db::readRows(QStringLiteral("select gl_kdrq from jxc_goodslist where g_sn=? and gl_kdrq<? "
                                                     "order by gl_kdrq,id LIMIT 1"),
                                      {G, D});
    return {first.rowCount() > 0 ? first.text(0, 0) : D, false};
}

} // namespace

QString ledger::statesCostCondition() { return QLatin1String(kStatesCost); }
QString ledger::costBearingCondition() { return QLatin1String(kCostBearing); }

void ledger::followPurchasePrice(const QString &goodsSn)
{
    if (!db::getSqlValue(QStringLiteral("select id from jxc_goodslist where g_sn=? and ") + QLatin1String(kStatesCost) +
                             QStringLiteral(" LIMIT 1"),
                         {goodsSn})
             .isEmpty())
        return;
    const QString first = db::getSqlValue(
        QStringLiteral("select id from jxc_goodslist where g_sn=? order by gl_kdrq,id LIMIT 1"), {goodsSn});
    if (!first.isEmpty())
        recalcGoodsList(first, QStringLiteral("0"));
}

namespace {

// The rows a walk reads: only what it uses, as numbers.
std::vector<Row> readWalkRows(const QString &where, const db::Params &params, qsizetype limit)
{
    const QString sql = QStringLiteral("select id,") + kindExpression() + QStringLiteral(",gl_sl,gl_zje,gl_dj,") +
                        valueColumns().join(QLatin1Char(',')) + QStringLiteral(",coalesce(gl_cbzt,0)") + where +
                        QStringLiteral(" order by gl_kdrq,id") +
                        (limit > 0 ? QStringLiteral(" LIMIT ") + QString::number(limit) : QString());
    std::vector<Row> rows;
    // Sized first: growing the array of a long ledger row by row cost more than reading it.
    rows.reserve(limit > 0 ? size_t(limit)
                           : size_t(db::getSqlValue(QStringLiteral("select count(*)") + where, params).toLongLong()));
    // Numbers as doubles straight from the driver: the server's exact decimals would
    // otherwise come as texts to be parsed, each the same double in the end.
    QSqlQuery it = db::openSelectAsDoubles(sql, params);
    while (it.next()) {
        Row r;
        r.id = it.value(0).toLongLong();
        r.kind = Kind(it.value(1).toInt());
        r.sl = it.value(2).toDouble();
        r.zje = it.value(3).toDouble();
        r.dj = it.value(4).toDouble();
        r.nullValue = 0;
        for (int i = 0; i < ValueCount; ++i) {
            const QVariant stored = it.value(5 + i);
            if (stored.isNull())
                r.nullValue |= 1u << i;
            r.value[i] = stored.toDouble();
        }
        r.costState = (unsigned char)(it.value(5 + ValueCount).toInt());
        r.changed = false;
        rows.push_back(r);
    }
    db::checkRows(it);
    return rows;
}

// Where the walk starts: stock, value and average after the row before it, and whether a
// row before it stated a cost.
struct WalkState {
    double q = 0, v = 0, a = 0;
    bool stated = false;
};

struct WalkEnd {
    size_t walked = 0;           // rows decided; the ones after are left as stored
    size_t changed = 0;          // of those, the ones whose values changed
    bool lookedPastEnd = false;  // a row took its cost from beyond the rows read
};

// The walk over rows (in ledger order), deciding each row's values. With untilSettled it
// ends after a row that already holds what it decides once a cost has been stated: from
// there on nothing looks ahead, and each row depends on the one before it alone, so rows
// that a whole walk left as they are stay so.
WalkEnd walkRows(std::vector<Row> &rows, WalkState s, const QString &G, bool untilSettled)
{
    // The cost a row falls back on while no row has stated one and the carried average is
    // 0: the cost the first stating row from that row on gives (found by looking ahead, at
    // most once per row), else the goods' purchase price (read when needed).
    double q = s.q, v = s.v, a = s.a;
    bool stated = s.stated;
    size_t statingAt = 0;   // no stating row before this index is ahead of the walk
    bool purchasePriceRead = false;
    double purchasePrice = 0;

    const int ad = amountDecimals, qd = qtyDecimals;
    WalkEnd end;
    for (size_t i = 0; i < rows.size(); ++i) {
        Row &r = rows[i];
        const double sqsl = q, sqje = v;
        if (a == 0 && !stated) {
            if (statingAt < i)
                statingAt = i;
            while (statingAt < rows.size() && !rows[statingAt].statesCost())
                ++statingAt;
            if (statingAt < rows.size()) {
                a = rows[statingAt].statedCost(ad);
            } else {
                end.lookedPastEnd = true;
                if (!purchasePriceRead) {
                    purchasePrice = db::getSqlValue(QStringLiteral("select g_jj from jxc_goods where g_sn=?"), {G}).toDouble();
                    purchasePriceRead = true;
                }
                a = purchasePrice;
            }
            // At the amount decimals, as every carried average: so each row before the
            // first stating one is valued at the same average, and a closing's opening row
            // that stated none values its stock as those rows did.
            a = roundHalfAway(a, ad);
        }
        const bool cost = isCostBearing(r.kind);
        if (addsToStock(r.kind))
            q += r.sl;
        else if (takesFromStock(r.kind))
            q -= r.sl;
        if (cost && q > 0) {
            q = roundHalfAway(q, qd);
            if (q > 0)
                a = (r.zje + v) / q;
        }
        if (cost && q < 0)
            a = r.dj;
        // An opening row sets the stock. One that states its average sets it, and its value
        // as stored; one that states nothing values its stock at the carried average.
        bool openingValue = false;
        if (r.kind == Qc) {
            q = r.openingStock();
            if (r.statesAverage()) {
                a = r.statedCost(ad);
                openingValue = q != 0 && !r.isNull(Kczje);
            }
        }
        if (a < 0)
            a = r.dj;
        if (cost && q > 0)
            v = r.zje + v;
        else if (openingValue)
            v = r.value[Kczje];
        else
            v = a * q;
        if (q == 0)
            v = 0;
        a = roundHalfAway(a, ad);
        v = roundHalfAway(v, ad);
        q = roundHalfAway(q, qd);
        if (r.statesCost())
            stated = true;

        end.walked = i + 1;
        if (!(r.holds(Sqsl, sqsl) && r.holds(Sqje, sqje) && r.holds(Pjjj, a) && r.holds(Kc, q) && r.holds(Kczje, v))) {
            r.value[Sqsl] = sqsl;
            r.value[Sqje] = sqje;
            r.value[Pjjj] = a;
            r.value[Kc] = q;
            r.value[Kczje] = v;
            r.changed = true;
            ++end.changed;
        } else if (untilSettled && stated) {
            break;
        }
    }
    return end;
}

// The first rows a re-run until settled reads; the rest only when they do not settle it.
constexpr qsizetype kSettlingRows = 64;

} // namespace

void recalcGoodsList(const QString &rowIdText, const QString &mode, ledger::Reach reach)
{
    const qint64 start = rowIdText.isEmpty() ? 0 : rowIdText.toLongLong();
    Transaction tx;

    const RowSet startRow = db::readRows(
        QStringLiteral("select id,g_sn,gl_djh,gl_kdrq,gl_flag from jxc_goodslist where id=?"), {start});
    if (startRow.rowCount() == 0) {
        tx.commit();
        return;
    }
    const QString G = startRow.text(0, QStringLiteral("g_sn"));
    postinglocks::lockGoods({G});
    // Nothing sorts before an empty date (a closing's opening rows have one).
    const QString startDate = startRow.text(0, QStringLiteral("gl_kdrq"));
    const WalkStart from = startDate.isEmpty() ? WalkStart{startDate, false} : walkStart(G, startDate);
    const QString D = from.date;
    const bool removeStart = mode == QLatin1String("1");

    // Stock, value and average after the last row before the walk; 0, 0 and 0 when none.
    WalkState state;
    state.stated = from.costStated;
    const RowSet before =
        D.isEmpty() ? RowSet()
                    : db::readRows(QStringLiteral("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn=? "
                                                  "and gl_kdrq<? order by gl_kdrq desc,id desc LIMIT 1"), {G, D});
    if (before.rowCount() > 0) {
        state.q = before.number(0, QStringLiteral("gl_kc"));
        state.v = before.number(0, QStringLiteral("gl_kczje"));
        state.a = before.number(0, QStringLiteral("gl_pjjj"));
    }

    // The rows to re-run, read into memory first. A re-run until settled reads the first
    // few; only when they neither settle it nor hold the cost a row looks ahead for does
    // it read them all and walk again.
    QString rowsOfTheWalk = QStringLiteral(" from jxc_goodslist where g_sn=? and gl_kdrq>=?");
    db::Params params{G, D};
    if (removeStart) {
        rowsOfTheWalk += QStringLiteral(" and id<>?");
        params << start;
    }
    const bool untilSettled = reach == ledger::Reach::UntilSettled;
    std::vector<Row> rows;
    WalkEnd end;
    if (untilSettled) {
        rows = readWalkRows(rowsOfTheWalk, params, kSettlingRows);
        end = walkRows(rows, state, G, true);
        const bool allRead = qsizetype(rows.size()) < kSettlingRows;
        if (!allRead && (end.walked == rows.size() || end.lookedPastEnd))
            rows.clear();
    }
    if (rows.empty()) {
        rows = readWalkRows(rowsOfTheWalk, params, 0);
        end = walkRows(rows, state, G, untilSettled);
    }
    // Each changed row is written once; an unchanged one not at all.
    AmountsById update(QStringLiteral("jxc_goodslist"), valueColumns(), qsizetype(end.changed));
    for (size_t i = 0; i < end.walked; ++i)
        if (rows[i].changed)
            update.write(rows[i].id, rows[i].value);
    update.finish();

    if (removeStart)
        db::runSql(QStringLiteral("delete from jxc_goodslist where id=?"), {start});

    // Stock and average of the goods from its last row; with no row left the stock is 0
    // and the average stays as it was.
    const RowSet last = db::readRows(QStringLiteral("select gl_kc,gl_pjjj from jxc_goodslist where g_sn=? "
                                                    "order by gl_kdrq desc,id desc LIMIT 1"), {G});
    if (last.rowCount() > 0)
        db::runSql(QStringLiteral("update jxc_goods set g_kc=?,g_pjjj=? where g_sn=?"),
                   {last.value(0, 0), last.value(0, 1), G});
    else
        db::runSql(QStringLiteral("update jxc_goods set g_kc=0 where g_sn=?"), {G});
    tx.commit();
}
