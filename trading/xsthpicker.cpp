/*
 * Return-specific data behind the goods picker and the line dialog: the picker's goods-list SQL,
 * its column kind, the customer lookups, and the pricing, completion and writing of a line. Lists
 * start from goods with g_jy 0 other than code '00000000', narrowed to goods sold to the customer
 * through the sale picker's party condition when cs_xt is on, and optionally to one class. Basket
 * jobs are written by the sale's line writer under the sale's modes; return-line jobs update
 * jxc_xsthsp rows directly.
 */
#include "trading/xsthpicker.h"

#include "core/database/db.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "trading/saleline.h"
#include "trading/tradepickers.h"

namespace xsthpicker {

bool limitedToCustomer() { return !textutil::isOff(SysPara.cs_xt); }

goodspicker::Sql goodsListSql(const QString &customerSn, const QString &classSn, const QString &orderBy)
{
    goodspicker::Sql s;
    s.text = QStringLiteral("select a.*,a.g_kc as kc_sl from jxc_goods a where a.g_jy=0 and a.g_sn<>'00000000'");
    if (limitedToCustomer()) {
        // No customer chosen yet: no list, and nothing read.
        if (customerSn.isEmpty())
            return {};
        s.text += QStringLiteral(" and ") + goodspicker::partyGoodsCondition(goodspicker::salePicker(), false);
        s.params << customerSn;
    }
    if (!classSn.isEmpty()) {
        s.text += QStringLiteral(" and a.gc_sn=?");
        s.params << classSn;
    }
    // The prefix is applied to every sort field, limited list or not: "g_name" becomes "a.g_name",
    // "a.g_sn" stays, and an empty field becomes "a.id".
    QString order = orderBy.isEmpty() ? QStringLiteral("id") : orderBy;
    if (!order.startsWith(QLatin1String("a.")))
        order.prepend(QStringLiteral("a."));
    s.text += QStringLiteral(" order by ") + order;
    return s;
}

const goodspicker::PickerKind &returnPicker()
{
    // Built once, on first use, and shared by every caller.
    static const goodspicker::PickerKind k = [] {
        goodspicker::PickerKind r{};
        r.prefix = QStringLiteral("XT");
        r.lineTable = QStringLiteral("jxc_xsthsp");
        r.numberColumn = QStringLiteral("gl_djh");
        r.headerTable = QStringLiteral("jxc_xsthd");
        r.statusColumn = QStringLiteral("th_status");
        r.partyColumn = QStringLiteral("kh_sn");
        r.orderColumn = QStringLiteral("id");
        r.priceColumn = QStringLiteral("th_dj");
        r.qtyColumn = QStringLiteral("th_sl");
        r.amountColumn = QStringLiteral("th_zje");
        r.baseQtyColumn = QStringLiteral("th_zsl");
        r.closeQuestion = QStringLiteral("当前单据还未保存，是否保存？");
        r.defaultPriceColumn = [] { return QStringLiteral("g_sj"); };
        // The sale's price of goods added at quantity 1: the customer type's level, the
        // quote only with cs_xsdj "1".
        r.partyPrice = goodspicker::salePicker().partyPrice;
        r.costed = true;
        // Each pair names a return-line column and the basket column it is copied from.
        r.extraLineColumns = {{QStringLiteral("th_dzl"), QStringLiteral("ts_dzl")},
                              {QStringLiteral("th_zhje"), QStringLiteral("ts_zje")},
                              {QStringLiteral("g_xlh"), QStringLiteral("g_xlh")},
                              {QStringLiteral("th_cbj"), QStringLiteral("ts_cbj")},
                              {QStringLiteral("th_zcb"), QStringLiteral("ts_zcb")}};
        return r;
    }();
    return k;
}

QString customerOfReturn(const QString &number)
{
    // An empty number returns empty text without querying.
    if (number.isEmpty())
        return QString();
    return db::getSqlValue(QStringLiteral("select kh_sn from jxc_xsthd where gl_djh=?"), {number});
}

QString customerOfLine(qint64 lineId)
{
    return db::getSqlValue(QStringLiteral("select b.kh_sn from jxc_xsthsp a,jxc_xsthd b where a.gl_djh=b.gl_djh and a.id=?"),
                           {lineId});
}

double openingPrice(const QString &goodsSn, const QString &customerSn, bool newRow)
{
    return newRow ? saleline::quotedPrice(goodsSn, customerSn) : saleline::levelPrice(goodsSn, customerSn);
}

linedialog::Line completeLine(const linedialog::Line &l)
{
    linedialog::Line c = linedialog::complete(l);
    // The rate is forced to 1 and the amount recomputed after the shared completion, so a quantity
    // of 3 at 12.5 yields amountOf(3, 12.5) whatever amount came in; withCost then adds the cost
    // fields.
    c.rate = 1;
    c.amount = linedialog::amountOf(c.qty, c.price);
    return saleline::withCost(c);
}

void writeLine(const QString &mode, const linedialog::Line &l, qint64 id)
{
    // A basket row is written as the sale's (rate 1, no gift text).
    if (mode == QLatin1String("xsth_add")) {
        saleline::writeLine(QStringLiteral("spxs_add"), l, id);
    } else if (mode == QLatin1String("xsth_modi")) {
        saleline::writeLine(QStringLiteral("spxs_modi"), l, id);
    } else if (mode == QLatin1String("xsth") || mode == QLatin1String("xsth_modish")) {
        // th_zhje is absent from the update, so a line's discounted amount is kept when it is
        // edited.
        db::runSql(QStringLiteral("update jxc_xsthsp set th_dj=?,th_sl=?,th_zje=?,t_ph=?,g_zhxs=?,th_zsl=?,dw_name=?,"
                                  "g_sptm=?,th_cbj=?,th_zcb=? where id=?"),
                   {l.price, l.qty, l.amount, l.note, l.factor, l.baseQty, l.unit, l.barcode, l.unitCost, l.totalCost, id});
    }
}

} // namespace xsthpicker
