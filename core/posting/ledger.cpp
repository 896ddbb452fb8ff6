#include "core/posting/ledger.h"

#include "core/database/amountsbyid.h"
#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/walkrows.h"
#include "core/session/session.h"
#include "platform/data/displayformat.h"

#include <algorithm>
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
QString kindExpression(const QString &prefix = QString())
{
    QString e = QStringLiteral("case ") + prefix + QStringLiteral("gl_flag");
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

// The goods a set re-run takes in one pass: their statements' values stay well within
// what either backend binds to one statement.
constexpr qsizetype kGoodsPerPass = 1000;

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

// One goods item of a re-run: where its walk starts and the rows it walks.
struct GoodsWalk {
    const ledger::GoodsStart *start;
    QString from;            // the date the walk starts at
    WalkState state;         // after the last row before it
    double purchasePrice;    // g_jj, for rows that have no cost to fall back on
    size_t first = 0, count = 0;   // its rows in the pass's row array
    bool allRead = true;     // every row from `from` on was read
    bool readAgain = false;  // its rows are the ones read whole, after a first few
    WalkEnd end;
};

// The columns a walk reads of a row (of the table named by prefix: "b." or none), in the
// order readRow takes them.
QString walkColumns(const QString &prefix = QString())
{
    QString values;
    for (const QString &c : valueColumns())
        values += QLatin1Char(',') + prefix + c;
    return prefix + QStringLiteral("id,") + kindExpression(prefix) + QStringLiteral(" as kind,") + prefix +
           QStringLiteral("gl_sl,") + prefix + QStringLiteral("gl_zje,") + prefix + QStringLiteral("gl_dj") + values +
           QStringLiteral(",coalesce(") + prefix + QStringLiteral("gl_cbzt,0) as cbzt");
}

// Numbers as doubles straight from the driver: the server's exact decimals would otherwise
// come as texts to be parsed, each the same double in the end.
Row readRow(const QSqlQuery &it, int at)
{
    Row r;
    r.id = it.value(at).toLongLong();
    r.kind = Kind(it.value(at + 1).toInt());
    r.sl = it.value(at + 2).toDouble();
    r.zje = it.value(at + 3).toDouble();
    r.dj = it.value(at + 4).toDouble();
    r.nullValue = 0;
    for (int i = 0; i < ValueCount; ++i) {
        const QVariant stored = it.value(at + 5 + i);
        if (stored.isNull())
            r.nullValue |= 1u << i;
        r.value[i] = stored.toDouble();
    }
    r.costState = (unsigned char)(it.value(at + 5 + ValueCount).toInt());
    r.changed = false;
    return r;
}

// Where each goods item's walk must begin to recompute every row a change from its date D
// on can reach. Once a row before D has stated a cost, no row before D looks past it, and
// the walk starts at D after the last row before it; until then every row may have taken
// its cost from a row at D or later, so the walk begins at the first row, from nothing.
// (A closing's opening row has an empty date, which sorts first.) One statement for all.
void findStarts(std::vector<GoodsWalk> &walks)
{
    db::Params values;
    for (size_t i = 0; i < walks.size(); ++i)
        values << qint64(i) << walks[i].start->goods << walks[i].start->date;
    const QString text = dialect::memoType();
    const QString sql =
        QStringLiteral("with ") +
        db::columnsTable(QStringLiteral("v"), {QStringLiteral("n"), QStringLiteral("g"), QStringLiteral("d")},
                        {dialect::intType(), text, text}, &values) +
        QStringLiteral(" select v.n,case when exists (select 1 from jxc_goodslist where g_sn=v.g and gl_kdrq<v.d and ") +
        QLatin1String(kStatesCost) +
        QStringLiteral(") then 1 else 0 end,(select min(f.gl_kdrq) from jxc_goodslist f where f.g_sn=v.g and "
                       "f.gl_kdrq<v.d),(select p.g_jj from jxc_goods p where p.g_sn=v.g),") +
        walkColumns(QStringLiteral("b.")) +
        QStringLiteral(" from v left join jxc_goodslist b on b.id=(select x.id from jxc_goodslist x where x.g_sn=v.g and "
                       "x.gl_kdrq<v.d order by x.gl_kdrq desc,x.id desc LIMIT 1) where v.n is not null");
    const int ad = amountDecimals;
    db::forEachRow(sql, values, [&](const QSqlQuery &it) {
        GoodsWalk &w = walks[size_t(it.value(0).toLongLong())];
        w.purchasePrice = it.value(3).toDouble();
        if (it.value(1).toInt() != 0) {
            w.from = w.start->date;
            // The row before carries on what a walk through it left, and an opening row that
            // states its average carries the cost it states: an older opening row stored
            // without stock and with an average of 0 states its price (Row::statedCost), as
            // in a walk that starts at it.
            const Row before = readRow(it, 4);
            const double average =
                before.statesAverage() ? roundHalfAway(before.statedCost(ad), ad) : before.value[Pjjj];
            w.state = {before.value[Kc], before.value[Kczje], average, true};
        } else {
            // Nothing before the first row.
            const QString firstDate = it.value(2).toString();
            w.from = it.value(2).isNull() ? w.start->date : firstDate;
            w.state = WalkState();
        }
    }, true);
}

// The rows of the walks, at most `limit` of each (0: all), into rows (walkrows.h).
void readWalkRows(const std::vector<GoodsWalk *> &walks, qsizetype limit, std::vector<Row> &rows)
{
    const QString text = dialect::memoType();
    walkrows::read<GoodsWalk, Row>(
        {walkColumns(), QStringLiteral("jxc_goodslist"), QStringLiteral("g_sn=%1 and gl_kdrq>=%2 and id<>%3"),
         QStringLiteral("gl_kdrq"), {text, text, dialect::intType()}},
        walks, limit, rows,
        [](const GoodsWalk &w) { return db::Params{w.start->goods, w.from, w.start->removed}; }, readRow);
}

// The walk over one goods item's rows (in ledger order), deciding each row's values. With
// untilSettled it ends after a row that already holds what it decides once a cost has been
// stated: from there on nothing looks ahead, and each row depends on the one before it
// alone, so rows that a whole walk left as they are stay so.
WalkEnd walkRows(Row *rows, size_t count, const WalkState &s, double purchasePrice, bool untilSettled)
{
    // The cost a row falls back on while no row has stated one and the carried average is
    // 0: the cost the first stating row from that row on gives (found by looking ahead, at
    // most once per row), else the goods' purchase price.
    double q = s.q, v = s.v, a = s.a;
    bool stated = s.stated;
    size_t statingAt = 0;   // no stating row before this index is ahead of the walk

    const int ad = amountDecimals, qd = qtyDecimals;
    WalkEnd end;
    for (size_t i = 0; i < count; ++i) {
        Row &r = rows[i];
        const double sqsl = q, sqje = v;
        if (a == 0 && !stated) {
            if (statingAt < i)
                statingAt = i;
            while (statingAt < count && !rows[statingAt].statesCost())
                ++statingAt;
            if (statingAt < count) {
                a = rows[statingAt].statedCost(ad);
            } else {
                end.lookedPastEnd = true;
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

// The first rows of each goods item a re-run until settled reads; the rest only when they
// do not settle it.
constexpr qsizetype kSettlingRows = 4;

// One pass of a set re-run (see recalcGoods), over goods each named once.
void recalcPass(const ledger::GoodsStart *starts, qsizetype n, ledger::Reach reach)
{
    std::vector<GoodsWalk> walks(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        walks[size_t(i)].start = starts + i;
    findStarts(walks);

    // The rows to re-run, read into memory first. A re-run until settled reads the first
    // few of each goods item; only the goods whose rows neither settle it nor hold the cost
    // a row looks ahead for are read whole and walked again.
    const bool untilSettled = reach == ledger::Reach::UntilSettled;
    std::vector<GoodsWalk *> all;
    for (GoodsWalk &w : walks)
        all.push_back(&w);
    std::vector<Row> rows, moreRows;
    std::vector<GoodsWalk *> again;
    readWalkRows(all, untilSettled ? kSettlingRows : 0, rows);
    for (GoodsWalk &w : walks) {
        w.end = walkRows(rows.data() + w.first, w.count, w.state, w.purchasePrice, untilSettled);
        if (!w.allRead && (w.end.walked == w.count || w.end.lookedPastEnd)) {
            w.readAgain = true;
            again.push_back(&w);
        }
    }
    if (!again.empty()) {
        readWalkRows(again, 0, moreRows);
        for (GoodsWalk *w : again)
            w->end = walkRows(moreRows.data() + w->first, w->count, w->state, w->purchasePrice, untilSettled);
    }
    auto rowsOf = [&](const GoodsWalk &w) { return (w.readAgain ? moreRows.data() : rows.data()) + w.first; };

    // Each changed row is written once; an unchanged one not at all.
    qsizetype changed = 0;
    for (const GoodsWalk &w : walks)
        changed += qsizetype(w.end.changed);
    AmountsById update(QStringLiteral("jxc_goodslist"), valueColumns(), changed);
    for (const GoodsWalk &w : walks) {
        const Row *r = rowsOf(w);
        for (size_t i = 0; i < w.end.walked; ++i)
            if (r[i].changed)
                update.write(r[i].id, r[i].value);
    }
    update.finish();
    // An opening row that states no cost is priced as it is valued: its price is the
    // average the walk gives it, whether that came before the closing wrote the row (the
    // closing takes the average the rows it stands for had) or after it.
    db::Params unstated;
    for (const GoodsWalk &w : walks) {
        const Row *r = rowsOf(w);
        for (size_t i = 0; i < w.end.walked; ++i)
            if (r[i].changed && r[i].kind == Qc && r[i].costState == ledger::NotStated)
                unstated << r[i].id;
    }
    if (!unstated.isEmpty())
        db::runSql(QStringLiteral("update jxc_goodslist set gl_dj=gl_pjjj where id in (") + db::inList(&unstated) +
                       QLatin1Char(')'),
                   unstated);

    db::Params removed;
    QStringList goods;
    for (const GoodsWalk &w : walks) {
        if (w.start->removed != 0)
            removed << w.start->removed;
        goods << w.start->goods;
    }
    if (!removed.isEmpty())
        db::runSql(QStringLiteral("delete from jxc_goodslist where id in (") + db::inList(&removed) + QLatin1Char(')'),
                   removed);
    ledger::followLastRows(goods);
}

} // namespace

void ledger::followLastRows(const QStringList &goods)
{
    const QString last = QStringLiteral("(select l.%1 from jxc_goodslist l where l.g_sn=jxc_goods.g_sn "
                                        "order by l.gl_kdrq desc,l.id desc LIMIT 1)");
    // Whether any row is left, as the last row's id: the same step back from the end of
    // the goods' index as the values take (an exists may become a pass over the ledger).
    const QString anyRow = last.arg(QStringLiteral("id")) + QStringLiteral(" is not null");
    const QString stock = QStringLiteral("case when ") + anyRow + QStringLiteral(" then ") +
                          last.arg(QStringLiteral("gl_kc")) + QStringLiteral(" else 0 end");
    const QString average = QStringLiteral("case when ") + anyRow + QStringLiteral(" then ") +
                            last.arg(QStringLiteral("gl_pjjj")) + QStringLiteral(" else g_pjjj end");
    const qsizetype perStatement = db::rowsPerStatement(1, kGoodsPerPass);
    for (qsizetype at = 0; at < goods.size(); at += perStatement) {
        db::Params names;
        for (const QString &g : goods.mid(at, perStatement))
            names << g;
        // The names as a table, not an IN list: the server tests each goods record against
        // an IN list value by value, a table it looks up once per name (and takes as one
        // array, db.h).
        // A record that already holds them is left as it is: after a closing or a re-run
        // that settled at once, that is nearly every one, and a write costs far more than
        // the look.
        db::runSql(QStringLiteral("with ") +
                       db::columnsTable(QStringLiteral("v"), {QStringLiteral("g")}, {dialect::memoType()}, &names) +
                       QStringLiteral(" update jxc_goods set g_kc=") + stock + QStringLiteral(",g_pjjj=") + average +
                       QStringLiteral(" where g_sn in (select v.g from v) and case when g_kc=") + stock +
                       QStringLiteral(" and g_pjjj=") + average + QStringLiteral(" then 0 else 1 end=1"),
                   names);
    }
}

bool ledger::statedOpeningHolds(double kc, double pjjj, double kczje)
{
    // The row as the closing inserts it (its price is its average, its quantity and
    // amount its stock and value), walked alone: a stating row needs nothing after it.
    Row r;
    r.id = 0;
    r.kind = Qc;
    r.sl = kc;
    r.zje = kczje;
    r.dj = pjjj;
    r.value[Sqsl] = 0;
    r.value[Sqje] = 0;
    r.value[Pjjj] = pjjj;
    r.value[Kc] = kc;
    r.value[Kczje] = kczje;
    r.nullValue = 0;
    r.costState = Stated;
    r.changed = false;
    const WalkEnd end = walkRows(&r, 1, WalkState(), 0, true);
    return end.walked == 1 && end.changed == 0 && !end.lookedPastEnd;
}

void ledger::recalcGoods(const QVector<GoodsStart> &starts, Reach reach)
{
    if (starts.isEmpty())
        return;
    runTransaction([&] {
        Transaction tx;
        QStringList goods;
        for (const GoodsStart &s : starts)
            goods << s.goods;
        postinglocks::lockGoods(goods);
        // Four values a goods item in the statements that name each one.
        const qsizetype perPass = db::rowsPerStatement(4, kGoodsPerPass);
        for (qsizetype at = 0; at < starts.size(); at += perPass)
            recalcPass(starts.constData() + at, std::min(perPass, starts.size() - at), reach);
        tx.commit();
    });
}

void recalcGoodsList(const QString &rowIdText, const QString &mode, ledger::Reach reach)
{
    const qint64 start = rowIdText.isEmpty() ? 0 : rowIdText.toLongLong();
    const RowSet startRow = db::readRows(QStringLiteral("select g_sn,gl_kdrq from jxc_goodslist where id=?"), {start});
    if (startRow.rowCount() > 0)
        ledger::recalcGoods({{startRow.text(0, 0), startRow.text(0, 1), mode == QLatin1String("1") ? start : 0}}, reach);
}
