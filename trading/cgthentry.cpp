/*
 * Handles the data side of the purchase return (kind "CT"). The due, save and header totals go
 * through the shared trade and return helpers. goodsListSql builds the picker's goods query from
 * the parameters, and returnPicker describes the return's tables and columns. StockAnswer asks or
 * refuses once per shortfall and then remembers the outcome until cleared.
 */
#include "trading/cgthentry.h"

#include "core/database/db.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "core/text/textutil.h"
#include "docframe/tradeentry.h"
#include "trading/purchaseline.h"
#include "trading/returnentry.h"
#include "trading/tradepickers.h"

namespace cgth {

namespace {
const docframe::DocWindowKind &kind() { return docframe::docWindowKind(QStringLiteral("CT")); }
} // namespace

QString dueText(const QString &number) { return docframe::trade::dueText(kind(), number); }

double save(const Header &h, int lines, bool writeSaveLog)
{
    return trading::returns::save(kind(), {h.number, h.date, h.supplierSn, h.due, h.paid, h.note}, lines, writeSaveLog);
}

// cs_cgje is passed on so the helper can decide whether the paid amount follows the lines.
void updateCheckShdjYfje(const QString &number) { trading::returns::updateTotals(kind(), number, SysPara.cs_cgje); }

goodspicker::Sql goodsListSql(const QString &supplierSn, const QString &classSn, const QString &orderBy)
{
    goodspicker::Sql s;
    // The base query reads goods rows with g_jy 0, skips one fixed goods number, and exposes g_kc
    // as kc_sl.
    s.text = QStringLiteral("select a.*,a.g_kc as kc_sl from jxc_goods a where a.g_jy=0 and a.g_sn<>'00000000'");
    // Unless cs_ct is off, only the supplier's goods are listed; its condition uses the supplier
    // as its one parameter.
    if (!textutil::isOff(SysPara.cs_ct)) {
        // No supplier chosen yet: no list, and nothing read.
        if (supplierSn.isEmpty())
            return {};
        s.text += QStringLiteral(" and ") + goodspicker::partyGoodsCondition(goodspicker::purchasePicker(), false);
        s.params << supplierSn;
    }
    if (!classSn.isEmpty()) {
        s.text += QStringLiteral(" and a.gc_sn=?");
        s.params << classSn;
    }
    // When stock may not go negative, goods with none are left out.
    if (!stockMayGoNegative())
        s.text += QStringLiteral(" and a.g_kc>0");
    // The default order is g_cgpl descending, and a bare column gets the alias: "g_name" becomes
    // "a.g_name".
    QString order = orderBy.isEmpty() ? QStringLiteral("g_cgpl desc") : orderBy;
    if (!order.startsWith(QLatin1String("a.")))
        order.prepend(QStringLiteral("a."));
    s.text += QStringLiteral(" order by ") + order;
    return s;
}

const goodspicker::PickerKind &returnPicker()
{
    // Built once and shared, since the picker window's kind keeps a pointer to it.
    static const goodspicker::PickerKind k{QStringLiteral("CT"), QStringLiteral("jxc_thsp"), QStringLiteral("gl_djh"),
                                           QStringLiteral("jxc_thd"), QStringLiteral("th_status"),
                                           QStringLiteral("ghs_sn"), QStringLiteral("g_cgpl"),
                                           QStringLiteral("th_dj"), QStringLiteral("th_sl"), QStringLiteral("th_zje"),
                                           QStringLiteral("th_zsl"), QStringLiteral("当前单据还未保存，是否保存？"),
                                           &purchaseline::openingPriceColumn};
    return k;
}

StockAnswer::StockAnswer(std::function<void(const QString &)> refuse, std::function<bool(const QString &)> ask)
    : m_refuse(std::move(refuse)), m_ask(std::move(ask))
{
}

bool StockAnswer::admits(double stock, double qty)
{
    // Enough stock passes before any remembered answer is consulted, so a refusal blocks only
    // short goods.
    if (stock >= qty || m_state == State::Accepted)
        return true;
    if (m_state == State::Refused)
        return false;
    // With negative stock forbidden the refusal is shown once, and later shortfalls return false
    // silently.
    if (!stockMayGoNegative()) {
        m_refuse(shortRefusal());
        m_state = State::Refused;
        return false;
    }
    // The answer is kept, so the rest of the action's shortfalls follow it without asking again.
    m_state = m_ask(shortQuestion()) ? State::Accepted : State::Refused;
    return m_state == State::Accepted;
}

} // namespace cgth
