/*
 * Puts goods into the operator's basket, the jxc_tempspxf rows whose a_name is curAdmin, and
 * copies that basket into a document's line table. A PickerKind names the line and header tables
 * and the document columns. goodsListSql, sortOrder and searchFields drive the picker list,
 * alreadyAdded and addSelection fill the basket, and the copyBasket functions move its rows into
 * lines inside one transaction and then empty it. Because the basket belongs to one operator,
 * every basket read, count and insert here filters on a_name.
 */
#include "trading/goodspicker.h"

#include "core/combos.h"
#include "core/session.h"
#include "core/textutil.h"
#include "core/transaction.h"
#include "platform/displayformat.h"
#include "trading/cgjhentry.h"
#include "trading/docentry.h"
#include "trading/dockinds.h"

namespace goodspicker {

// Built once on the first call and shared by every caller afterwards.
const PickerKind &purchasePicker()
{
    static const PickerKind k{QStringLiteral("CJ"), QStringLiteral("jxc_jhsp"), QStringLiteral("gl_djh"),
                              QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), QStringLiteral("ghs_sn"),
                              QStringLiteral("g_cgpl"), QStringLiteral("jh_dj"), QStringLiteral("jh_sl"),
                              QStringLiteral("jh_zje"), QStringLiteral("jh_zsl"),
                              QStringLiteral("当前单据还未保存，是否保存？"), &cgjh::purchasePriceColumn};
    return k;
}

// Produces one of three queries: all enabled goods, the goods of one class joined to the class
// table, or, with partyOnly, the distinct goods on lines of partySn's headers with status 1.
// distinct is needed because a goods can sit on many lines. Parameters are appended in placeholder
// order: partySn comes before classSn.
Sql goodsListSql(const PickerKind &k, bool partyOnly, const QString &partySn, const QString &classSn,
                 const QString &orderBy)
{
    Sql s;
    if (!partyOnly) {
        if (classSn.isEmpty()) {
            s.text = QStringLiteral("select *,g_kc as kc_sl from jxc_goods where g_jy=0 and g_sn<>'00000000' ");
        } else {
            s.text = QStringLiteral("select a.*,a.g_kc as kc_sl from jxc_goods a,jxc_goodsclass b where "
                                    "a.gc_sn=b.gc_sn and a.g_jy=0 and a.g_sn<>'00000000' and b.gc_sn=? ");
            s.params << classSn;
        }
    } else {
        s.text = QStringLiteral("select distinct a.*,a.g_kc as kc_sl from jxc_goods a,") + k.lineTable +
                 QStringLiteral(" c,") + k.headerTable + QStringLiteral(" d where a.g_jy=0 and a.g_sn<>'00000000' and a.g_sn=c.g_sn and c.") +
                 k.numberColumn + QStringLiteral("=d.") + k.numberColumn + QStringLiteral(" and d.") + k.statusColumn +
                 QStringLiteral("=1 and d.") + k.partyColumn + QStringLiteral("=? ");
        s.params << partySn;
        if (!classSn.isEmpty()) {
            s.text += QStringLiteral("and a.gc_sn=? ");
            s.params << classSn;
        }
    }
    // The joined queries need the a. prefix on the default order column; for example, partyOnly
    // with g_cgpl gives "order by a.g_cgpl desc". An explicit orderBy is used exactly as given.
    const QString prefix = (partyOnly || !classSn.isEmpty()) ? QStringLiteral("a.") : QString();
    s.text += QStringLiteral("order by ") + (orderBy.isEmpty() ? prefix + k.orderColumn + QStringLiteral(" desc") : orderBy);
    return s;
}

QString sortOrder(const QString &field, bool descending, bool partyOnly)
{
    // kc_sl is only an alias of g_kc in the list query, so the order has to name the real column;
    // with partyOnly it also gets the a. prefix of the joined query.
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

// A goods counts as added when this operator's basket already holds it, or when it is already a
// line of number.
bool alreadyAdded(const PickerKind &k, const QString &goodsSn, const QString &number)
{
    if (!db::getSqlValue(QStringLiteral("select g_sn from jxc_tempspxf where g_sn=? and a_name=?"), {goodsSn, curAdmin})
             .isEmpty())
        return true;
    return !db::getSqlValue(QStringLiteral("select g_sn from ") + k.lineTable + QStringLiteral(" where g_sn=? and ") +
                                k.numberColumn + QStringLiteral("=?"),
                            {goodsSn, number})
                .isEmpty();
}

double defaultPrice(const PickerKind &k, const QString &goodsSn)
{
    const QString v = db::getSqlValue(QStringLiteral("select ") + k.defaultPriceColumn() +
                                          QStringLiteral(" from jxc_goods where g_sn=?"),
                                      {goodsSn});
    // A blank price column reads as 0.
    return v.trimmed().isEmpty() ? 0.0 : v.toDouble();
}

// Adds one unit of a known goods at its default price; an unknown sn adds nothing. With cs_zjews
// on, the amount is the price rounded to 2 places half away from zero, so 12.125 is stored as
// 12.13.
void addDirect(const PickerKind &k, const QString &goodsSn)
{
    const RowSet g = db::readRows(QStringLiteral("select dw_name,g_sptm from jxc_goods where g_sn=?"), {goodsSn});
    if (g.rowCount() == 0)
        return;
    const double price = defaultPrice(k, goodsSn);
    const double amount = textutil::strToBool(SysPara.cs_zjews) ? displayformat::roundHalfAway(price, 2) : price;
    db::insertRow(QStringLiteral("jxc_tempspxf"),
                  {{QStringLiteral("g_sn"), goodsSn},
                   {QStringLiteral("ts_dj"), price},
                   {QStringLiteral("ts_sl"), 1},
                   {QStringLiteral("ts_zje"), amount},
                   {QStringLiteral("ts_dzl"), 1},
                   {QStringLiteral("a_name"), curAdmin},
                   {QStringLiteral("t_ph"), QString()},
                   {QStringLiteral("g_zhxs"), 1},
                   {QStringLiteral("ts_zsl"), 1},
                   {QStringLiteral("dw_name"), g.text(0, 0)},
                   {QStringLiteral("g_sptm"), g.text(0, 1)}});
}

int addSelection(const PickerKind &k, const QStringList &goods, const QString &number,
                 const std::function<bool()> &askRepeat)
{
    // The answer holds for the rest of this selection: 0 not asked, 1 declined, 2 accepted.
    int answer = 0;
    int added = 0;
    for (const QString &sn : goods) {
        // Only goods that are already added cause a question. For example, with A new, B repeated
        // and declined, and C repeated, askRepeat is asked once, C is skipped and 1 is returned.
        if (answer != 2 && alreadyAdded(k, sn, number)) {
            if (answer == 1)
                continue;
            if (!askRepeat()) {
                answer = 1;
                continue;
            }
            answer = 2;
        }
        addDirect(k, sn);
        ++added;
    }
    return added;
}

int basketCount()
{
    return db::getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf where a_name=?"), {curAdmin}).toInt();
}

// The basket view lists only rows with ts_dzl above 0, and g_sj is the unit price times ts_dzl.
QString basketSql()
{
    return QStringLiteral("select b.g_name,b.gg_name,b.color_name,a.*,a.ts_dj*a.ts_dzl as g_sj from jxc_tempspxf a,"
                          "jxc_goods b where a.a_name=? and a.ts_dzl>0 and a.g_sn=b.g_sn order by a.id desc");
}

// Copies every basket row of this operator into lines of number, in id order. A kind with a
// fixedColumn also gets that column set to fixedValue, whose ? sits between number and curAdmin in
// the parameters.
void insertBasket(const PickerKind &k, const QString &number)
{
    const bool fixed = !k.fixedColumn.isEmpty();
    db::Params params{number};
    if (fixed)
        params << k.fixedValue;
    params << curAdmin;
    db::runSql(QStringLiteral("insert into ") + k.lineTable + QStringLiteral(" (") + k.numberColumn + QStringLiteral(",") +
                   k.priceColumn + QStringLiteral(",") + k.qtyColumn + QStringLiteral(",") + k.amountColumn +
                   QStringLiteral(",g_sn,a_name,t_ph,") + k.baseQtyColumn + QStringLiteral(",g_zhxs,dw_name,g_sptm") +
                   (fixed ? QStringLiteral(",") + k.fixedColumn : QString()) +
                   QStringLiteral(") select ?,ts_dj,ts_sl,ts_zje,g_sn,a_name,t_ph,ts_zsl,g_zhxs,dw_name,g_sptm") +
                   (fixed ? QStringLiteral(",?") : QString()) +
                   QStringLiteral(" from jxc_tempspxf where a_name=? order by id"),
               params);
}

// With an empty basket the number comes back unchanged. Otherwise writeLines decides the number
// that is actually used, receives the basket insert as its callback, and the basket is cleared
// before the commit, so one transaction covers the lines and the clearing.
QString copyBasket(const PickerKind &k, const QString &number, const QDate &date)
{
    if (basketCount() == 0)
        return number;
    Transaction t;
    const QString used = trading::entry::writeLines(trading::docWindowKind(k.prefix), number, date,
                                                    [&](const QString &n) { insertBasket(k, n); });
    clearTempSpxf();
    t.commit();
    return used;
}

// Same as copyBasket, except that the caller's writer decides where the lines go.
void copyBasketVia(const PickerKind &k, const EntryWriter &writeEntryLines)
{
    if (basketCount() == 0)
        return;
    Transaction t;
    writeEntryLines([&](const QString &n) { insertBasket(k, n); });
    clearTempSpxf();
    t.commit();
}

void copyBasketTo(const PickerKind &k, const QString &number)
{
    if (basketCount() == 0)
        return;
    Transaction t;
    insertBasket(k, number);
    clearTempSpxf();
    t.commit();
}

} // namespace goodspicker
