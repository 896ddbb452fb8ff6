/*
 * Small lookups used while entering documents: a customer's last quoted price, the customer's type
 * code, zones created on demand, and a goods's units. The unit list and barcode lookups depend on
 * the cs_fzdw setting: when it is off, only the goods's own unit and barcode are used; when it is
 * on, units from jxc_goodsdw are added.
 */
#include "core/session/lookups.h"

#include "core/database/db.h"
#include "core/session/numbering.h"
#include "core/session/session.h"
#include "core/text/pinyin.h"
#include "core/text/textutil.h"

#include <QComboBox>

QString getLastPrice(const QString &khSn, const QString &goodsSn)
{
    // Empty text when this customer has no quoted price for the goods.
    return db::getSqlValue(QStringLiteral("select kb_dj from jxc_khbj where kh_sn=? and g_sn=?"), {khSn, goodsSn});
}

QString getKhTypeSn(const QString &khSn)
{
    const QString t = db::getSqlValue(QStringLiteral("select kt_sn from jxc_khxx where kh_sn=? LIMIT 1"), {khSn});
    // "1000" is used both when the customer is not found and when its kt_sn is empty.
    return t.isEmpty() ? QStringLiteral("1000") : t;
}

void ensureZone(const QString &zoneName)
{
    if (zoneName.isEmpty())
        return;
    // An existing zone of that name is kept as it is, so adding the same name twice inserts one
    // row.
    if (!db::getSqlValue(QStringLiteral("select z_name from jxc_zone where z_name=?"), {zoneName}).isEmpty())
        return;
    db::runSql(QStringLiteral("insert into jxc_zone (z_sn,z_name,z_jm,z_default) values (?,?,?,0)"),
               {getNextSn(QStringLiteral("jxc_zone"), QStringLiteral("z_sn")), zoneName, pinyin::getPyjm(zoneName)});
}

void fillGoodsUnits(QComboBox *combo, const QString &goodsSn)
{
    combo->clear();
    QString sql = QStringLiteral("select dw_name,1 as dsort from jxc_goods where g_sn=?");
    QVariantList params{goodsSn};
    if (textutil::strToBool(SysPara.cs_fzdw)) {
        sql += QStringLiteral(" union select dw_name,2 as dsort from jxc_goodsdw where g_sn=?");
        params << goodsSn;
    }
    // The base unit has dsort 1, so it is listed first. The union drops only rows equal in both
    // name and dsort.
    const RowSet rs = db::readRows(QStringLiteral("select * from (") + sql +
                                       QStringLiteral(") derivedtbl order by dsort"), params);
    for (int r = 0; r < rs.rowCount(); ++r)
        combo->addItem(rs.text(r, 0));
}

double getUnitFactor(const QString &goodsSn, const QString &unitName)
{
    const QString f = db::getSqlValue(QStringLiteral("select g_zhxs from jxc_goodsdw where g_sn=? and dw_name=?"),
                                      {goodsSn, unitName});
    // A unit with no jxc_goodsdw row, such as the base unit, gets factor 1.
    return f.isEmpty() ? 1.0 : f.toDouble();
}

QString getUnitBarcode(const QString &goodsSn, const QString &unitName)
{
    const QString own = db::getSqlValue(QStringLiteral("select g_sptm from jxc_goods where g_sn=?"), {goodsSn});
    // Order tried: the unit's own barcode, then the goods's barcode, then the first jxc_goodstm
    // barcode by id.
    if (!textutil::strToBool(SysPara.cs_fzdw))
        return own;
    const QString unit = db::getSqlValue(QStringLiteral("select g_sptm from jxc_goodsdw where g_sn=? and dw_name=?"),
                                         {goodsSn, unitName});
    if (!unit.isEmpty())
        return unit;
    if (!own.isEmpty())
        return own;
    return db::getSqlValue(QStringLiteral("select g_sptm from jxc_goodstm where g_sn=? order by id LIMIT 1"), {goodsSn});
}

double getAvgCost(const QString &goodsSn)
{
    return db::getSqlValue(QStringLiteral("select g_pjjj from jxc_goods where g_sn=?"), {goodsSn}).toDouble();
}
