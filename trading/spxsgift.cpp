/*
 * Reads and writes gift lines for the gift picker and gift line dialog. listSql lists gift goods
 * and inBasket checks the operator's basket. giftOf builds a Gift from the goods row and lookups,
 * and quickAddToBasket builds a quantity-1 Gift from the goods row alone. addToBasket,
 * updateBasketRow and updateSaleLine each store a Gift at price 0, amount 0, rate 1 and factor 1,
 * with the gift tag and its cost.
 */
#include "trading/spxsgift.h"

#include "core/database/db.h"
#include "core/session/lookups.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "core/text/textutil.h"
#include "trading/tradepickers.h"

namespace spxsgift {

QString tag() { return QStringLiteral("(赠品)"); }

const goodspicker::PickerKind &salePickerKind() { return goodspicker::salePicker(); }

goodspicker::Sql listSql(const QString &classSn)
{
    goodspicker::Sql s;
    // Only gift goods with g_jy 0, excluding goods number '00000000'; kc_sl repeats g_kc under the
    // name the picker reads.
    s.text = QStringLiteral("select *,g_kc as kc_sl from jxc_goods where g_jy=0 and g_sn<>'00000000' and g_iszp<>0 ");
    if (!classSn.isEmpty()) {
        // The class parameter is bound only when a class is given.
        s.text += QStringLiteral("and gc_sn=? ");
        s.params << classSn;
    }
    // When negative stock is not permitted, only goods in stock are listed, ordered by g_xspl
    // descending.
    if (!stockMayGoNegative())
        s.text += QStringLiteral(" and g_kc>0 ");
    s.text += QStringLiteral(" order by g_xspl desc");
    return s;
}

bool inBasket(const QString &goodsSn)
{
    // Any basket row of this goods for the current operator counts, whether or not it is a gift.
    return !db::getSqlValue(QStringLiteral("select g_sn from jxc_tempspxf where g_sn=? and a_name=?"), {goodsSn, curAdmin})
                .isEmpty();
}

Gift giftOf(const QString &goodsSn, double qty, const QString &note)
{
    Gift g;
    g.goodsSn = goodsSn;
    g.qty = qty;
    // The note is trimmed and passed through safeText; the unit is the goods' base unit, with that
    // unit's barcode.
    g.note = textutil::safeText(note.trimmed());
    g.unit = db::getSqlValue(QStringLiteral("select dw_name from jxc_goods where g_sn=?"), {goodsSn});
    g.barcode = getUnitBarcode(goodsSn, g.unit);
    g.avgCost = getAvgCost(goodsSn);
    return g;
}

void addToBasket(const Gift &g)
{
    db::insertRow(QStringLiteral("jxc_tempspxf"),
                  {{QStringLiteral("g_sn"), g.goodsSn},
                   {QStringLiteral("ts_dj"), 0},
                   {QStringLiteral("ts_sl"), g.qty},
                   {QStringLiteral("ts_zje"), 0},
                   {QStringLiteral("ts_dzl"), 1},
                   {QStringLiteral("a_name"), curAdmin},
                   {QStringLiteral("t_zp"), tag()},
                   {QStringLiteral("t_ph"), g.note},
                   {QStringLiteral("g_zhxs"), 1},
                   {QStringLiteral("ts_zsl"), g.qty},
                   {QStringLiteral("dw_name"), g.unit},
                   {QStringLiteral("g_sptm"), g.barcode},
                   {QStringLiteral("ts_cbj"), g.avgCost},
                   {QStringLiteral("ts_zcb"), g.totalCost()}});
}

void quickAddToBasket(const QString &goodsSn)
{
    const RowSet r = db::readRows(QStringLiteral("select dw_name,g_sptm,g_pjjj from jxc_goods where g_sn=?"), {goodsSn});
    // Unknown goods add nothing. Here the barcode and cost come straight from the goods row, and
    // the note stays empty.
    if (r.rowCount() == 0)
        return;
    Gift g;
    g.goodsSn = goodsSn;
    g.qty = 1;
    g.unit = r.text(0, QStringLiteral("dw_name"));
    g.barcode = r.text(0, QStringLiteral("g_sptm"));
    g.avgCost = r.number(0, QStringLiteral("g_pjjj"));
    addToBasket(g);
}

void updateBasketRow(qint64 id, const Gift &g)
{
    // The base quantity equals the quantity because gifts use factor 1. The goods, unit and
    // barcode of the row are left as they were.
    db::runSql(QStringLiteral("update jxc_tempspxf set ts_dj=0,ts_sl=?,ts_zje=0,ts_dzl=1,t_zp=?,t_ph=?,ts_zsl=?,"
                              "ts_cbj=?,ts_zcb=? where id=?"),
               {g.qty, tag(), g.note, g.qty, g.avgCost, g.totalCost(), id});
}

void updateSaleLine(qint64 id, const Gift &g)
{
    db::runSql(QStringLiteral("update jxc_lsxssp set ls_dj=0,ls_sl=?,ls_zje=0,ls_dzl=1,t_zp=?,t_ph=?,ls_zsl=?,"
                              "ls_cbj=?,ls_zcb=? where id=?"),
               {g.qty, tag(), g.note, g.qty, g.avgCost, g.totalCost(), id});
}

} // namespace spxsgift
