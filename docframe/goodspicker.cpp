/*
 * Builds the goods picker's SQL and moves goods through the operator's basket, jxc_tempspxf, whose
 * rows are keyed by curAdmin rather than by document. A picker first lists goods with goodsListSql
 * and re-sorts them through sortOrder. It then fills the basket through addDirect, directly or via
 * addSelection, which asks the repeat and stock questions at most once per selection. One of the
 * three copy functions then moves the basket into the kind's line table with insertBasket and
 * empties it in the same write. A refused copy keeps the basket but drops rows whose goods no
 * longer exist in jxc_goods.
 */
#include "docframe/goodspicker.h"

#include "core/posting/pendingedit.h"
#include "core/posting/recordguard.h"
#include "core/session/combos.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "core/text/textutil.h"
#include "docframe/docentry.h"
#include "docframe/dockinds.h"
#include "docframe/linedialog.h"
#include "platform/data/displayformat.h"

namespace goodspicker {

bool stockRequired(const PickerKind &k)
{
    // Both must hold: a kind that checks stock still lists every goods when the system parameter
    // lets stock go negative.
    return k.stockChecked && !stockMayGoNegative();
}

// The goods columns a list reads: what its grid shows or keeps hidden, what the search looks
// in, the price of every kind and the kind's usage order (a DISTINCT list sorts only by
// what it selects). Not the whole row: a shop's catalogue is 20,000 goods of some sixty
// columns, and reading them all was most of what a picker took to open.
QString listColumns(const PickerKind &k, const QString &prefix)
{
    QStringList cols{QStringLiteral("id"),      QStringLiteral("g_sn"),    QStringLiteral("g_name"),
                     QStringLiteral("g_jm"),    QStringLiteral("g_sptm"),  QStringLiteral("dw_name"),
                     QStringLiteral("gg_name"), QStringLiteral("color_name"), QStringLiteral("gc_sn"),
                     QStringLiteral("g_sccs"),  QStringLiteral("g_bz"),    QStringLiteral("g_jj"),
                     QStringLiteral("g_sj"),    QStringLiteral("g_pjjj"),  QStringLiteral("g_kc")};
    // The order column is added only when it is not already listed (case-insensitive), so the
    // select never names a column twice.
    if (!cols.contains(k.orderColumn, Qt::CaseInsensitive))
        cols << k.orderColumn;
    QString out;
    for (const QString &c : std::as_const(cols))
        out += prefix + c + QLatin1Char(',');
    // The loop leaves a trailing comma, which this last item closes; g_kc is read again under the
    // alias kc_sl for the grid's stock column, e.g. prefix "a." ends "...,a.g_kc,a.g_kc as kc_sl".
    return out + prefix + QStringLiteral("g_kc as kc_sl");
}

QString partyGoodsCondition(const PickerKind &k, bool auditedOnly)
{
    // An IN over the party's documents rather than a join with DISTINCT: each goods is read
    // once, by its number, whatever the number of lines that name it.
    return QStringLiteral("a.g_sn in (select b.g_sn from ") + k.lineTable + QStringLiteral(" b where b.") +
           k.numberColumn + QStringLiteral(" in (select c.") + k.numberColumn + QStringLiteral(" from ") +
           k.headerTable + QStringLiteral(" c where c.") + k.partyColumn + QStringLiteral("=?") +
           (auditedOnly ? QStringLiteral(" and c.") + k.statusColumn + QStringLiteral("=1") : QString()) +
           QStringLiteral("))");
}

// Three shapes: all goods unaliased, one class joined with jxc_goodsclass, or the party's goods;
// the last two alias jxc_goods as "a". Params are pushed in the order their "?" appear: party,
// then class.
Sql goodsListSql(const PickerKind &k, bool partyOnly, const QString &partySn, const QString &classSn,
                 const QString &orderBy)
{
    Sql s;
    if (!partyOnly) {
        if (classSn.isEmpty()) {
            s.text = QStringLiteral("select ") + listColumns(k, QString()) +
                     QStringLiteral(" from jxc_goods where g_jy=0 and g_sn<>'00000000' ");
        } else {
            s.text = QStringLiteral("select ") + listColumns(k, QStringLiteral("a.")) +
                     QStringLiteral(" from jxc_goods a,jxc_goodsclass b where "
                                    "a.gc_sn=b.gc_sn and a.g_jy=0 and a.g_sn<>'00000000' and b.gc_sn=? ");
            s.params << classSn;
        }
    } else {
        // No party gives an empty Sql, whose empty text tells the caller to run nothing.
        if (partySn.isEmpty())
            return {};
        s.text = QStringLiteral("select ") + listColumns(k, QStringLiteral("a.")) +
                 QStringLiteral(" from jxc_goods a where a.g_jy=0 and a.g_sn<>'00000000' and ") +
                 partyGoodsCondition(k, true) + QLatin1Char(' ');
        s.params << partySn;
        if (!classSn.isEmpty()) {
            s.text += QStringLiteral("and a.gc_sn=? ");
            s.params << classSn;
        }
    }
    // Any select that aliases jxc_goods (party or class list) needs "a." on the stock filter and
    // the default order.
    const QString prefix = (partyOnly || !classSn.isEmpty()) ? QStringLiteral("a.") : QString();
    // The stock filter is appended after every other condition, so it always follows a condition
    // and can start with "and".
    if (stockRequired(k) && k.stockListFilter)
        s.text += QStringLiteral("and ") + prefix + QStringLiteral("g_kc>0 ");
    // A caller's orderBy is used as given; only the default is prefixed and sorted descending,
    // most used first.
    s.text += QStringLiteral("order by ") + (orderBy.isEmpty() ? prefix + k.orderColumn + QStringLiteral(" desc") : orderBy);
    return s;
}

QString sortOrder(const QString &field, bool descending, bool partyOnly)
{
    // kc_sl is an alias of the select, so the sort goes back to g_kc; e.g. ("kc_sl", true, true)
    // gives "a.g_kc desc".
    QString f = field == QLatin1String("kc_sl") ? QStringLiteral("g_kc") : field;
    if (partyOnly)
        f.prepend(QStringLiteral("a."));
    return descending ? f + QStringLiteral(" desc") : f;
}

QString searchKey(const QString &text) { return text.trimmed().toUpper(); }

QStringList searchFields()
{
    return {QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"),
            QStringLiteral("g_sptm"), QStringLiteral("gg_name"), QStringLiteral("color_name")};
}

QStringList searchFields(const PickerKind &k)
{
    QStringList f = searchFields();
    if (!k.searchColour)
        f.removeAll(QStringLiteral("color_name"));
    return f;
}

bool alreadyAdded(const PickerKind &k, const QString &goodsSn, const QString &number)
{
    // The basket lookup is by operator only, so a goods in the basket counts as added whatever
    // document the basket is for.
    if (!db::getSqlValue(QStringLiteral("select g_sn from jxc_tempspxf where g_sn=? and a_name=?"), {goodsSn, curAdmin})
             .isEmpty())
        return true;
    return !db::getSqlValue(QStringLiteral("select g_sn from ") + k.lineTable + QStringLiteral(" where g_sn=? and ") +
                                k.numberColumn + QStringLiteral("=?"),
                            {goodsSn, number})
                .isEmpty();
}

double defaultPrice(const PickerKind &k, const QString &goodsSn, const QString &partySn)
{
    // A set partyPrice wins even when defaultPriceColumn is also set.
    if (k.partyPrice)
        return k.partyPrice(goodsSn, partySn);
    const QString v = db::getSqlValue(QStringLiteral("select ") + k.defaultPriceColumn() +
                                          QStringLiteral(" from jxc_goods where g_sn=?"),
                                      {goodsSn});
    // A missing goods or a blank column reads as 0.0.
    return v.trimmed().isEmpty() ? 0.0 : v.toDouble();
}

void addDirect(const PickerKind &k, const QString &goodsSn, const QString &partySn)
{
    // A kind with its own direct add writes nothing else here.
    if (k.directAdd) {
        k.directAdd(goodsSn);
        return;
    }
    const RowSet g = db::readRows(QStringLiteral("select dw_name,g_sptm,g_pjjj from jxc_goods where g_sn=?"), {goodsSn});
    // A goods deleted meanwhile adds no row.
    if (g.rowCount() == 0)
        return;
    const double price = defaultPrice(k, goodsSn, partySn);
    // Quantity 1, so the amount comes from the price alone; the cost total below is derived from
    // the unit cost in the same way.
    const double amount = linedialog::lineAmount(price);
    db::Fields cost;
    if (k.costed) {
        const double unitCost = g.number(0, QStringLiteral("g_pjjj"));
        cost = {{QStringLiteral("ts_cbj"), unitCost},
                {QStringLiteral("ts_zcb"), linedialog::lineAmount(unitCost)},
                {QStringLiteral("t_zp"), QString()}};
    }
    // The cost fields are placed before the common fields; dw_name and g_sptm come from columns 0
    // and 1 of the goods row.
    db::insertRow(QStringLiteral("jxc_tempspxf"),
                  cost + db::Fields{{QStringLiteral("g_sn"), goodsSn},
                   {QStringLiteral("ts_dj"), price},
                   {QStringLiteral("ts_sl"), 1},
                   {QStringLiteral("ts_zje"), amount},
                   {QStringLiteral("ts_dzl"), k.directRate},
                   {QStringLiteral("a_name"), curAdmin},
                   {QStringLiteral("t_ph"), QString()},
                   {QStringLiteral("g_zhxs"), 1},
                   {QStringLiteral("ts_zsl"), 1},
                   {QStringLiteral("dw_name"), g.text(0, 0)},
                   {QStringLiteral("g_sptm"), g.text(0, 1)}});
}

int addSelection(const PickerKind &k, const QStringList &goods, const QString &number,
                 const std::function<bool()> &askRepeat, const QString &partySn,
                 const std::function<bool()> &shortStock, const std::function<bool(const QString &)> &admit)
{
    // The answers hold for the rest of this selection: 0 not asked, 1 declined, 2 accepted.
    int answer = askRepeat ? 0 : 2;
    int stockAnswer = 0;
    int added = 0;
    for (const QString &sn : goods) {
        if (admit && !admit(sn))
            continue;
        // Once accepted, later goods skip the lookup entirely. E.g. goods A, B, C with A and C
        // already added and No answered for A: A and C are skipped, B is added, and 1 is returned.
        if (answer != 2 && alreadyAdded(k, sn, number)) {
            if (answer == 1)
                continue;
            if (!askRepeat()) {
                answer = 1;
                continue;
            }
            answer = 2;
        }
        // One goods is added: stock below 1 is short of it.
        if (k.stockChecked && shortStock
            && db::getSqlValue(QStringLiteral("select g_kc from jxc_goods where g_sn=?"), {sn}).toDouble() < 1) {
            // The first short goods fixes the answer (2 add, 1 skip) for every later short goods.
            if (stockAnswer == 0)
                stockAnswer = shortStock() ? 2 : 1;
            if (stockAnswer == 1)
                continue;
        }
        addDirect(k, sn, partySn);
        ++added;
    }
    return added;
}

int basketCount()
{
    return db::getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf where a_name=?"), {curAdmin}).toInt();
}

QString basketSql()
{
    // Rows with ts_dzl of 0 or less are hidden; g_sj is price times rate, e.g. ts_dj 10 and ts_dzl
    // 0.9 give 9.
    return QStringLiteral("select b.g_name,b.gg_name,b.color_name,a.*,a.ts_dj*a.ts_dzl as g_sj from jxc_tempspxf a,"
                          "jxc_goods b where a.a_name=? and a.ts_dzl>0 and a.g_sn=b.g_sn order by a.id desc");
}

void insertBasket(const PickerKind &k, const QString &number)
{
    if (k.insertLines) {
        k.insertLines(number);
        return;
    }
    QString lineColumns, basketColumns;
    // Line and basket column lists grow in step, since the insert matches columns by position.
    for (const auto &c : k.extraLineColumns) {
        lineColumns += QLatin1Char(',') + c.first;
        basketColumns += QLatin1Char(',') + c.second;
    }
    // A fixed column takes its value bound, after the number.
    const bool fixed = !k.fixedColumn.isEmpty();
    // The binding order follows the "?" of the statement: the number first in the select list, the
    // fixed value after the basket columns, curAdmin in the where.
    db::Params params{number};
    if (fixed) {
        lineColumns += QLatin1Char(',') + k.fixedColumn;
        basketColumns += QStringLiteral(",?");
        params << k.fixedValue;
    }
    params << curAdmin;
    // "order by id" keeps the lines in the order the goods entered the basket.
    db::runSql(QStringLiteral("insert into ") + k.lineTable + QStringLiteral(" (") + k.numberColumn + QStringLiteral(",") +
                   k.priceColumn + QStringLiteral(",") + k.qtyColumn + QStringLiteral(",") + k.amountColumn +
                   QStringLiteral(",g_sn,a_name,t_ph,") + k.baseQtyColumn + QStringLiteral(",g_zhxs,dw_name,g_sptm") +
                   lineColumns +
                   QStringLiteral(") select ?,ts_dj,ts_sl,ts_zje,g_sn,a_name,t_ph,ts_zsl,g_zhxs,dw_name,g_sptm") +
                   basketColumns + QStringLiteral(" from jxc_tempspxf where a_name=? order by id"),
               params);
}

namespace {
// After a refused copy: the basket rows of goods another workstation deleted go (the
// basket grid no longer shows them, so the operator could not remove them), the rest stay
// for the next copy.
void dropDeletedGoods()
{
    // Only this operator's rows are touched; the not exists is correlated on the basket row's
    // g_sn.
    db::runSql(QStringLiteral("delete from jxc_tempspxf where a_name=? and not exists "
                              "(select 1 from jxc_goods b where b.g_sn=jxc_tempspxf.g_sn)"),
               {curAdmin});
}
} // namespace

QString copyBasket(const PickerKind &k, const QString &number, const QDate &date)
{
    // An empty basket skips the writer, so no number is checked or settled.
    if (basketCount() == 0)
        return number;
    // Inserted and emptied in the writer's transaction: a refused copy keeps the basket.
    try {
        // The writer may settle on a number other than the one passed, so the insert uses its n,
        // and that n is returned.
        return docframe::entry::writeLines(docframe::docWindowKind(k.prefix), number, date, [&](const QString &n) {
            insertBasket(k, n);
            clearTempSpxf();
        });
    } catch (const recordguard::Gone &) {
        // The deleted goods' rows are dropped before the exception goes on, so the next copy can
        // succeed.
        dropDeletedGoods();
        throw;
    }
}

void copyBasketVia(const PickerKind &k, const EntryWriter &writeEntryLines)
{
    if (basketCount() == 0)
        return;
    writeEntryLines([&](const QString &n) {
        insertBasket(k, n);
        clearTempSpxf();
    });
    // The writer signals no refusal here; a basket that is still non-empty after the write shows
    // the insert and clear did not commit.
    if (basketCount() > 0)
        dropDeletedGoods();
}

bool copyBasketTo(const PickerKind &k, const QString &number, qint64 headerId)
{
    if (basketCount() == 0)
        return true;
    // The number's prefix names the kind (a production picker serves two kinds).
    const bool copied = pendingedit::change({number.left(2), number, headerId}, [&] {
        insertBasket(k, number);
        clearTempSpxf();
    });
    // A refused change leaves the basket, so only the rows of deleted goods are removed.
    if (!copied)
        dropDeletedGoods();
    return copied;
}

} // namespace goodspicker
