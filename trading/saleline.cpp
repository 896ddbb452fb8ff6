/*
 * Holds a sale line's pricing, its history query, its costing and the writes of its rows, apart
 * from the dialog window. A price starts from the column that the customer's type selects through
 * spxs::priceColumn. quotedPrice uses the customer's last price when getLastPrice returns one and
 * the level price otherwise. withCost fills the cost fields of a line before writeLine stores it.
 * The mode string given to writeLine picks the table and key: the operator's basket row in
 * jxc_tempspxf, or the stored sale line in jxc_lsxssp.
 */
#include "trading/saleline.h"

#include "core/session/lookups.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "platform/data/displayformat.h"
#include "trading/spxsentry.h"

namespace saleline {

double levelPrice(const QString &goodsSn, const QString &customerSn)
{
    // An empty unit with baseUnit set asks unitPrice for the base unit's price in the customer
    // type's price column.
    return unitPrice(goodsSn, QString(), true, customerSn);
}

double quotedPrice(const QString &goodsSn, const QString &customerSn)
{
    const QString quote = getLastPrice(customerSn, goodsSn);
    return quote.isEmpty() ? levelPrice(goodsSn, customerSn) : quote.toDouble();
}

double unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit, const QString &customerSn)
{
    // getKhTypeSn turns the customer into its type, and the type picks the price column;
    // unitPriceIn then reads the goods row or the unit row as baseUnit says.
    return linedialog::unitPriceIn(spxs::priceColumn(getKhTypeSn(customerSn)), goodsSn, unit, baseUnit);
}

linedialog::Sql historySql(const QString &goodsSn, const QString &customerSn)
{
    // The join puts the header's sale date ahead of the line's columns. kh_sn and the customer are
    // handed on together with the flag, which is true unless cs_activate is off.
    return linedialog::lastLinesSql(QStringLiteral("select b.ls_xsrq,a.* from jxc_lsxssp a,jxc_lsxsd b where a.gl_djh=b.gl_djh"),
                                    goodsSn, !textutil::isOff(SysPara.cs_activate), QStringLiteral("kh_sn"), customerSn);
}

QString customerOfLine(qint64 lineId)
{
    // gl_djh links the line to its sale header, and the header's kh_sn is the value returned.
    return db::getSqlValue(QStringLiteral("select b.kh_sn from jxc_lsxssp a,jxc_lsxsd b where a.gl_djh=b.gl_djh and a.id=?"),
                           {lineId});
}

linedialog::Line withCost(linedialog::Line l)
{
    // The unit cost is the factor times the average cost: with factor 12 and an average cost of
    // 1.5, a unit costs 18, and 5 of that unit give 90 before lineAmount applies its rounding.
    l.unitCost = l.factor * getAvgCost(l.goodsSn);
    l.totalCost = linedialog::lineAmount(l.unitCost * l.qty);
    return l;
}

void writeLine(const QString &mode, const linedialog::Line &l, qint64 id)
{
    // A new basket row is stamped with curAdmin in a_name, which ties it to the operator. The gift
    // mark t_zp is written empty.
    if (mode == QLatin1String("spxs_add")) {
        db::insertRow(QStringLiteral("jxc_tempspxf"),
                      {{QStringLiteral("g_sn"), l.goodsSn},
                       {QStringLiteral("ts_dj"), l.price},
                       {QStringLiteral("ts_sl"), l.qty},
                       {QStringLiteral("ts_zje"), l.amount},
                       {QStringLiteral("ts_dzl"), l.rate},
                       {QStringLiteral("a_name"), curAdmin},
                       {QStringLiteral("t_ph"), l.note},
                       {QStringLiteral("t_zp"), QString()},
                       {QStringLiteral("g_zhxs"), l.factor},
                       {QStringLiteral("ts_zsl"), l.baseQty},
                       {QStringLiteral("dw_name"), l.unit},
                       {QStringLiteral("g_sptm"), l.barcode},
                       {QStringLiteral("ts_cbj"), l.unitCost},
                       {QStringLiteral("ts_zcb"), l.totalCost}});
    } else if (mode == QLatin1String("spxs_modi")) {
        // This update leaves g_sn and a_name alone, so the row keeps its goods and its operator
        // and only the figures, unit, barcode and note change.
        db::runSql(QStringLiteral("update jxc_tempspxf set ts_dj=?,ts_sl=?,ts_zje=?,ts_dzl=?,t_ph=?,t_zp=?,g_zhxs=?,"
                                  "ts_zsl=?,dw_name=?,g_sptm=?,ts_cbj=?,ts_zcb=? where id=?"),
                   {l.price, l.qty, l.amount, l.rate, l.note, QString(), l.factor, l.baseQty, l.unit, l.barcode,
                    l.unitCost, l.totalCost, id});
    } else if (mode == QLatin1String("spxs") || mode == QLatin1String("spxs_modish")) {
        // ls_zhje gets the same value as ls_zje. The entry page's "spxs" and the pending page's
        // "spxs_modish" both land here, keyed by the sale line's id.
        db::runSql(QStringLiteral("update jxc_lsxssp set ls_dj=?,ls_sl=?,ls_zje=?,ls_dzl=?,ls_zhje=?,t_ph=?,t_zp=?,"
                                  "g_zhxs=?,ls_zsl=?,dw_name=?,g_sptm=?,ls_cbj=?,ls_zcb=? where id=?"),
                   {l.price, l.qty, l.amount, l.rate, l.amount, l.note, QString(), l.factor, l.baseQty, l.unit,
                    l.barcode, l.unitCost, l.totalCost, id});
    }
}

} // namespace saleline
