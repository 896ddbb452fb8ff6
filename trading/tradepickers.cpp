/*
 * Builds each picker kind once, as a function-local static, and hands out references that stay
 * valid for the whole run. The purchase kind is a plain aggregate. The sale kind is built in a
 * lambda, so its extra members can be set after the aggregate fields.
 */
#include "trading/tradepickers.h"

#include "core/session/session.h"
#include "docframe/linedialog.h"
#include "trading/saleline.h"
#include "trading/purchaseline.h"

namespace goodspicker {

const PickerKind &purchasePicker()
{
    static const PickerKind k{QStringLiteral("CJ"), QStringLiteral("jxc_jhsp"), QStringLiteral("gl_djh"),
                              QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), QStringLiteral("ghs_sn"),
                              QStringLiteral("g_cgpl"), QStringLiteral("jh_dj"), QStringLiteral("jh_sl"),
                              QStringLiteral("jh_zje"), QStringLiteral("jh_zsl"),
                              QStringLiteral("当前单据还未保存，是否保存？"), &purchaseline::priceColumn};
    return k;
}

const PickerKind &salePicker()
{
    static const PickerKind k = [] {
        PickerKind s{QStringLiteral("XS"), QStringLiteral("jxc_lsxssp"), QStringLiteral("gl_djh"),
                     QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"), QStringLiteral("kh_sn"),
                     QStringLiteral("g_xspl"), QStringLiteral("ls_dj"), QStringLiteral("ls_sl"),
                     QStringLiteral("ls_zje"), QStringLiteral("ls_zsl"),
                     QStringLiteral("所选商品还未保存，是否保存？"), [] { return QStringLiteral("g_sj"); }};
        // The level of the customer's type; the quote only with cs_xsdj "1".
        s.partyPrice = [](const QString &goodsSn, const QString &customerSn) {
            // Only the exact text "1" selects the quote. Any other value, empty included, uses the
            // level price.
            return SysPara.cs_xsdj == QLatin1String("1") ? saleline::quotedPrice(goodsSn, customerSn)
                                                         : saleline::levelPrice(goodsSn, customerSn);
        };
        s.stockChecked = true;
        s.costed = true;
        // Each pair links a sale-line column to the basket column its value comes from when the
        // basket is copied into the sale.
        s.extraLineColumns = {{QStringLiteral("ls_dzl"), QStringLiteral("ts_dzl")},
                              {QStringLiteral("ls_zhje"), QStringLiteral("ts_zje")},
                              {QStringLiteral("t_zp"), QStringLiteral("t_zp")},
                              {QStringLiteral("ls_cbj"), QStringLiteral("ts_cbj")},
                              {QStringLiteral("ls_zcb"), QStringLiteral("ts_zcb")}};
        return s;
    }();
    return k;
}

} // namespace goodspicker
