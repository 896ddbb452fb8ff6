#include "core/posting/unaudit.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/auditguards.h"
#include "core/posting/balance.h"
#include "core/posting/goodsledger.h"
#include "core/posting/ledger.h"
#include "core/posting/postinglocks.h"
#include "core/schema/stockdocs.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "platform/system/messages.h"

namespace {

// --- how each kind takes its rows back from the goods ---

const KeyedUpdate::Column kQty{QStringLiteral("qty"), KeyedUpdate::Amount};

// Stock and purchase count back by the row; the average loses the row's value while the
// stock left stays above 0 (else it stays, or becomes the row's price when priceWhenEmpty).
GoodsMove takeBackCost(const char *countDelta, double nudge, int places, bool priceWhenEmpty)
{
    return {QStringLiteral("g_kc=COALESCE(g_kc,0)-v.qty,g_cgpl=COALESCE(g_cgpl,0)") + QLatin1String(countDelta) +
                QStringLiteral(",g_pjjj=case when v.setavg=1 then v.avg else g_pjjj end"),
            {kQty, {QStringLiteral("avg"), KeyedUpdate::Amount}, {QStringLiteral("setavg"), KeyedUpdate::Int}},
            [=](const LedgerRow &r, const StockCost &g) -> QVariantList {
                const BackOut b = backOutAverage(g, r.qty, r.amount, nudge, places);
                const bool set = b.stockLeft || priceWhenEmpty;
                return {r.qty, set ? (b.stockLeft ? b.average : r.price) : 0.0, set ? 1 : 0};
            },
            true};
}

// CJ: purchase count down; the average to the amount decimals.
GoodsMove reverseCj() { return takeBackCost("-1", 0.0000005, amountDecimals, false); }

// CT and ST: the row is negative, so stock comes back; purchase count up.
GoodsMove reverseCt() { return takeBackCost("+1", 0.0000005, amountDecimals, false); }

// SC: rounded "+0.0005" at 2 places; with no stock left the average becomes the row's price.
GoodsMove reverseSc() { return takeBackCost("-1", 0.0005, 2, true); }

QVariantList quantityOf(const LedgerRow &r, const StockCost &) { return {r.qty}; }

GoodsMove reverseXs()
{
    return {QStringLiteral("g_kc=COALESCE(g_kc,0)+v.qty,g_xspl=COALESCE(g_xspl,0)-1"), {kQty}, quantityOf};
}

// XT: the negative row lowers the stock again; sales count up.
GoodsMove reverseXt()
{
    return {QStringLiteral("g_kc=COALESCE(g_kc,0)+v.qty,g_xspl=COALESCE(g_xspl,0)+1"), {kQty}, quantityOf};
}

// LY and LT (whose issue lines lose the returned quantity, see takeBack).
GoodsMove reverseLy() { return {QStringLiteral("g_kc=COALESCE(g_kc,0)+v.qty"), {kQty}, quantityOf}; }

GoodsMove reversePd() { return {QStringLiteral("g_kc=COALESCE(g_kc,0)-v.qty"), {kQty}, quantityOf}; }

struct CancelKind {
    const char *prefix;
    const char *module;
    int right;
    const char *noRight;
    const char *log;
    bool stockCheck;    // the reversal lowers stock: the negative-stock question or refusal
    GoodsMove (*reverse)();
};

const CancelKind kCj{"CJ", "cggl", 2, "您没有取消审核采购进货单的权限！", "取消审核采购入库单：", true, reverseCj};
const CancelKind kCt{"CT", "cggl", 4, "您没有取消审核采购退货单的权限！", "取消审核采购退货单：", false, reverseCt};
const CancelKind kSc{"SC", "cggl", 6, "您没有取消审核生产入库单的权限！", "取消审核生产入库单：", true, reverseSc};
const CancelKind kSt{"ST", "cggl", 8, "您没有取消审核生产退库单的权限！", "取消审核次品返工单：", false, reverseCt};
const CancelKind kXs{"XS", "xsgl", 2, "您没有取消审核商品销售单的权限！", "取消审核商品销售单：", false, reverseXs};
const CancelKind kXt{"XT", "xsgl", 4, "您没有取消审核顾客退货单的权限！", "取消审核顾客退货单：", true, reverseXt};
const CancelKind kLy{"LY", "xsgl", 6, "您没有取消审核部门领用单的权限！", "取消审核部门领用单：", false, reverseLy};
const CancelKind kLt{"LT", "xsgl", 8, "您没有取消审核部门退回单的权限！", "取消审核部门退回单：", true, reverseLy};
const CancelKind kPd{"PD", "kcgl", 2, "您没有取消审核库存盘点单的权限！", "取消审核库存盘点单：", false, reversePd};

QString u(const char *s) { return QString::fromUtf8(s); }

enum class Step { Go, Refused, Ask };

QString notAuditedText(const QString &number)
{
    return QStringLiteral("单据：") + number + QStringLiteral("，不是已审核的单据，不能取消审核！");
}

// The refusals after the right, in their order, and the negative-stock question.
Step check(const CancelKind &c, const StockDocKind &k, const QString &number, bool stockAccepted, QString *text)
{
    const bool pd = k.prefix == QLatin1String("PD");
    if (pd) {
        const QString date = db::getSqlValue(QStringLiteral("select pd_rq from jxc_kcpd where gl_djh=?"), {number});
        const QString later = db::getSqlValue(QStringLiteral("select gl_djh from jxc_goodslist where gl_kdrq>? "
                                                             "order by id LIMIT 1"),
                                              {date});
        if (!later.isEmpty()) {
            *text = QStringLiteral("在【") + date + QStringLiteral("】日期之后盘点商品已发生业务，") + QStringLiteral("\r\n\r\n") +
                    QStringLiteral("单号为：【") + later + QStringLiteral("】，") + QStringLiteral("\r\n\r\n") +
                    QStringLiteral("该盘点单 ") + number + QStringLiteral(" 不能撤销！");
            return Step::Refused;
        }
    }
    const RowSet h = db::readRows(QStringLiteral("select ") + k.checker + QStringLiteral(" from ") + k.header +
                                      QStringLiteral(" where ") + k.status +
                                      QStringLiteral("=1 and gl_djh=? order by id LIMIT 1"),
                                  {number});
    if (h.rowCount() == 0) {
        *text = notAuditedText(number);
        return Step::Refused;
    }
    const QString auditor = h.text(0, 0);
    if (pd)
        return Step::Go;
    if (curRole != QLatin1String("100001") && auditor != curAdmin && !hasRightOf(u(c.module), 12, auditor)) {
        *text = QStringLiteral("单据：") + number + QStringLiteral("，的审核人：") + auditor + QStringLiteral("\r\n\r\n") +
                QStringLiteral("不允许其他人取消审核！");
        return Step::Refused;
    }
    // An issue whose lines audited returns point at stays audited: cancelling it would
    // leave the returns posted against lines the next audit resets to nothing returned.
    if (k.prefix == QLatin1String("LY") &&
        db::getSqlValue(QStringLiteral("select count(*) from jxc_bmlysp where gl_djh=? and COALESCE(ly_hhsl,0)<>0"),
                        {number})
                .toInt() > 0) {
        *text = QStringLiteral("部门领用单：") + number +
                QStringLiteral("，已有审核过的部门退回单，不能取消审核！\r\n\r\n请先取消这些退回单的审核。");
        return Step::Refused;
    }
    *text = checkPdBeforeUnaudit(number);
    if (*text != QLatin1String("ok"))
        return Step::Refused;
    if (c.stockCheck) {
        *text = checkStockShort(number, k.prefix);
        if (!text->isEmpty()) {
            if (!stockShortIsQuestion())
                return Step::Refused;
            if (!stockAccepted)
                return Step::Ask;
        }
    }
    return Step::Go;
}

// Everything the audit posted, taken back; the header must still be audited.
bool takeBack(const CancelKind &c, const StockDocKind &k, const QString &number)
{
    const RowSet h = db::readRows(QStringLiteral("select * from ") + k.header + QStringLiteral(" where ") + k.status +
                                      QStringLiteral("=1 and gl_djh=? order by id LIMIT 1"),
                                  {number});
    db::runSql(QStringLiteral("delete from ") + k.header + QStringLiteral(" where ") + k.status +
                   QStringLiteral("=0 and gl_djh=?"),
               {number});
    // Pending as the save left it: a save gives nothing up (yhje 0), only an audit by the
    // amount paid does. Lines the audit balanced stay balanced, so an audit with the same
    // values finds nothing to change and posts what the first one posted.
    const QString givenUp = k.yhje.isEmpty() ? QString() : QLatin1Char(',') + k.yhje + QStringLiteral("=0");
    if (h.rowCount() == 0 ||
        db::runSql(QStringLiteral("update ") + k.header + QStringLiteral(" set ") + k.status + QStringLiteral("=0,") +
                       k.chkrq + QStringLiteral("='',") + k.checker + QStringLiteral("=''") + givenUp +
                       QStringLiteral(" where gl_djh=? and ") + k.status + QStringLiteral("=1"),
                   {number}) != 1)
        return false;

    const bool returns = k.prefix == QLatin1String("LT");
    const QVector<LedgerRow> rows = returns ? returnRows(number) : postedRows(number);
    moveGoods(rows, c.reverse(), true);
    // LT: the issue lines the return pointed at lose the returned quantity in their own unit.
    if (returns)
        returnedQuantities(rows, +1);
    db::runSql(QStringLiteral("delete from jxc_goodslist where gl_djh=?"), {number});

    if (!k.partyKind.isEmpty()) {
        db::runSql(QStringLiteral("delete from jxc_ysyfk where gl_djh=?"), {number});
        recalcBalance(h.text(0, k.party), k.partyKind, h.text(0, k.date));
    }
    writeLog(u(c.log) + number);
    return true;
}

bool cancel(const CancelKind &c, const QString &number)
{
    if (!hasRight(u(c.module), c.right)) {
        msg::showInfo(u(c.noRight));
        return false;
    }
    const StockDocKind &k = stockDocKindOrThrow(u(c.prefix));
    bool stockAccepted = false, confirmed = false;
    // A question answered before the transaction is met again inside it; a condition that
    // only appears inside it sends the cancel back to ask (at most twice more).
    for (int attempt = 0; attempt < 3; ++attempt) {
        QString text;
        switch (check(c, k, number, stockAccepted, &text)) {
        case Step::Refused:
            msg::showInfo(text);
            return false;
        case Step::Ask:
            if (!msg::askYesNo(text))
                return false;
            stockAccepted = true;
            break;
        case Step::Go:
            break;
        }
        if (!confirmed && retValue != QLatin1String("kcpd")) {
            const QString question = k.prefix == QLatin1String("PD")
                                         ? QStringLiteral("您的操作将取消当前的单据，确认吗？")
                                         : QStringLiteral("您的操作将取消当前选中的已审核单据：") + number +
                                               QStringLiteral("，确认吗？");
            if (!msg::askYesNo(question))
                return false;
        }
        confirmed = true;

        enum class Outcome { Cancelled, Refused, AskAgain };
        // The transaction, run again as a whole when it meets a deadlock.
        const auto once = [&]() -> Outcome {
            Transaction tx;
            postinglocks::lockDocument(k.prefix, number);
            const Step again = check(c, k, number, stockAccepted, &text);
            if (again == Step::Refused)
                return Outcome::Refused;
            if (again == Step::Ask)
                return Outcome::AskAgain;
            if (!takeBack(c, k, number)) {
                text = notAuditedText(number);
                return Outcome::Refused;
            }
            tx.commit();
            return Outcome::Cancelled;
        };
        const std::optional<Outcome> outcome = postinglocks::runPostingOrTell(once);
        if (!outcome)
            return false;
        if (*outcome == Outcome::Refused) {
            msg::showInfo(text);
            return false;
        }
        if (*outcome == Outcome::AskAgain)
            continue;
        unChkResult = QStringLiteral("ok");
        return true;
    }
    return false;
}

} // namespace

bool unauditCgjh(const QString &number) { return cancel(kCj, number); }
bool unauditCgth(const QString &number) { return cancel(kCt, number); }
bool unauditScrk(const QString &number) { return cancel(kSc, number); }
bool unauditSctk(const QString &number) { return cancel(kSt, number); }
bool unauditSpxs(const QString &number) { return cancel(kXs, number); }
bool unauditXsth(const QString &number) { return cancel(kXt, number); }
bool unauditBmly(const QString &number) { return cancel(kLy, number); }
bool unauditBmth(const QString &number) { return cancel(kLt, number); }
bool unauditKcpd(const QString &number) { return cancel(kPd, number); }

bool unauditByNumber(const QString &number)
{
    for (const CancelKind *c : {&kCj, &kCt, &kSc, &kSt, &kXs, &kXt, &kLy, &kLt, &kPd})
        if (number.startsWith(QLatin1String(c->prefix)))
            return cancel(*c, number);
    return false;
}
