/*
 * Chooses the purchase price columns by the cs_cgdj parameter and reads prices and purchase
 * history through the line dialog helpers. Both price columns come from one rule, so the two
 * choices change together.
 */
#include "trading/purchaseline.h"

#include "core/session/session.h"
#include "core/text/textutil.h"

namespace purchaseline {

namespace {
// The price column by cs_cgdj: g_scjj for "1", whenTwo for "2", otherwise for any other value.
QString columnBy(const char *whenTwo, const char *otherwise)
{
    // Example: cs_cgdj "1" gives g_scjj for both callers. "2" opens with g_pjjj and prices with
    // g_jj. Any other value opens with g_jj and prices with g_pjjj.
    if (SysPara.cs_cgdj == QLatin1String("1"))
        return QStringLiteral("g_scjj");
    return QLatin1String(SysPara.cs_cgdj == QLatin1String("2") ? whenTwo : otherwise);
}
} // namespace

QString openingPriceColumn() { return columnBy("g_pjjj", "g_jj"); }

double openingPrice(const QString &goodsSn)
{
    // An empty unit with base unit true reads the goods' own price.
    return linedialog::unitPriceIn(openingPriceColumn(), goodsSn, QString(), true);
}

QString priceColumn() { return columnBy("g_jj", "g_pjjj"); }

double unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit)
{
    return linedialog::unitPriceIn(priceColumn(), goodsSn, unit, baseUnit);
}

linedialog::Sql historySql(const QString &goodsSn, const QString &supplierSn)
{
    // Joins the lines to their receipt for its date j_jhrq; the supplier filter on ghs_sn applies
    // only when cs_employ is not off.
    return linedialog::lastLinesSql(QStringLiteral("select b.j_jhrq,a.* from jxc_jhsp a,jxc_jhd b where a.gl_djh=b.gl_djh"),
                                    goodsSn, !textutil::isOff(SysPara.cs_employ), QStringLiteral("ghs_sn"), supplierSn);
}

} // namespace purchaseline
