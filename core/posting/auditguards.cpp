/*
 * Asks the database whether a document may be audited, may have its audit cancelled, or would
 * leave stock short, and returns only message texts. checkPdBeforeAudit and checkPdBeforeUnaudit
 * return "ok" or a refusal. getPdMsg and checkStockShort return empty text or a message. Each
 * function only reads; checkStockShort uses stockShortIsQuestion (the cs_kc setting) to pick a
 * question or a refusal.
 */
#include "core/posting/auditguards.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/schema/doctables.h"
#include "core/session/session.h"
#include "core/text/textutil.h"

QString checkPdBeforeAudit(const QString &number, const QString &date)
{
    // An unaudited stocktaking dated after the document is tested first, so its message wins over
    // the general one below when both apply.
    if (!db::getSqlValue(QStringLiteral("select pd_status from jxc_kcpd where pd_status=0 and pd_rq>? LIMIT 1"),
                         {date}).isEmpty())
        return QStringLiteral("还有未审核的库存盘点单，请先审核库存盘点单，\r\n\r\n在库存盘点单未审核之前不能审核任何单据！");
    // Any stocktaking dated strictly after the date, audited or not; one dated the same day does
    // not block.
    if (!db::getSqlValue(QStringLiteral("select pd_status from jxc_kcpd where pd_rq>? LIMIT 1"), {date}).isEmpty())
        return QStringLiteral("在单据‘") + number + QStringLiteral("’之后已做过盘点，") + QStringLiteral("\r\n\r\n") +
               QStringLiteral("在盘点日期之前不能审核任何单据！");
    return QStringLiteral("ok");
}

QString getPdMsg(const QString &number, const QString &date)
{
    // Only goods-list rows dated strictly after the stocktaking date count, so business on that
    // same day still lets it be audited.
    if (db::getSqlValue(QStringLiteral("select id from jxc_goodslist where gl_kdrq>? LIMIT 1"), {date})
            .isEmpty())
        return QString();
    return QStringLiteral("在【") + date + QStringLiteral("】日期之后已发生业务，不能盘点，该盘点单 ") + number +
           QStringLiteral(" 已作废！") + QStringLiteral("\r\n\r\n");
}

QString checkPdBeforeUnaudit(const QString &number)
{
    // The document's newest ledger row by id gives both the position and the date that later
    // stocktaking rows are compared with.
    const RowSet last = db::readRows(QStringLiteral("select id,gl_kdrq from jxc_goodslist where gl_djh=? "
                                                    "order by id desc LIMIT 1"), {number});
    const qint64 id = last.rowCount() ? last.value(0, 0).toLongLong() : 0;
    // Without a row the date is empty text (a null QString would be bound as NULL and
    // match nothing): every stocktaking row then counts as after the document.
    const QString date = last.rowCount() ? last.text(0, 1) : QStringLiteral("");
    // A stocktaking row blocks only when it is dated on or after that date and was also written
    // later (higher id), so a same-day stocktaking entered before the document does not.
    if (!db::getSqlValue(QStringLiteral("select id from jxc_goodslist where gl_flag='pd' and gl_kdrq>=? and id>? LIMIT 1"),
                         {date, id}).isEmpty())
        return QStringLiteral("在此单据‘") + number + QStringLiteral("’之后已做过库存盘点单，") +
               QStringLiteral("\r\n\r\n") + QStringLiteral("在库存盘点单之前的单据不能取消审核！");
    return QStringLiteral("ok");
}

bool stockShortIsQuestion() { return textutil::strToBool(SysPara.cs_kc); }

QString checkStockShort(const QString &number, const QString &kind)
{
    struct Ending { const char *kind, *onEnding, *offEnding; };
    static const Ending endings[] = {
        {"CJ", "”：出库将会出现负库存，是否继续？", "”：不能出库！"},
        {"CT", "”：退货将会出现负库存，是否继续？", "”：不能退货！"},
        {"XS", "”：销售将会出现负库存，是否继续？", "”：不能销售！"},
        {"XT", "”：出库将会出现负库存，是否继续？", "”：不能出库！"},
        {"LY", "”：领用将会出现负库存，是否继续？", "”：不能领用！"},
        {"LT", "”：出库将会出现负库存，是否继续？", "”：不能出库！"},
        {"SC", "”：出库将会出现负库存，是否继续？", "”：不能出库！"},
        {"ST", "”：退货将会出现负库存，是否继续？", "”：不能退货！"},
    };
    // A kind missing from the table gets empty text at the end, the same answer as enough stock.
    for (const Ending &e : endings) {
        if (kind != QLatin1String(e.kind))
            continue;
        const DocTables t = docTablesOf(kind);
        // Both sides at the stored decimals: a sum of lines (or a stock) with a binary tail
        // would otherwise fall short of stock that is exactly enough.
        const QString goods = db::getSqlValue(
            QStringLiteral("select a.g_sn from (select g_sn,%1 as sl from %2 where gl_djh=? group by g_sn) a,"
                           "jxc_goods b where a.g_sn=b.g_sn and a.sl>%3 order by a.g_sn LIMIT 1")
                .arg(dialect::round(QStringLiteral("sum(") + t.lineQty + QLatin1Char(')'), db::storedDecimals), t.lines,
                     dialect::round(QStringLiteral("b.g_kc"), db::storedDecimals)),
            {number});
        // Empty means no goods of the document needs more than its stock.
        if (goods.isEmpty())
            return QString();
        return QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“") + goods +
               QString::fromUtf8(stockShortIsQuestion() ? e.onEnding : e.offEnding);
    }
    return QString();
}
