#include "masterdata/quotes.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/recordguard.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "platform/data/textcut.h"
#include "platform/system/seams.h"

namespace quotes {

namespace {
const QString priceMessage = QStringLiteral("商品价格必须大于0，重新输入！");

QString today() { return seams::today().toString(QStringLiteral("yyyy-MM-dd")); }
// The note column holds 32 characters.
QString storedNote(const QString &typed) { return textcut::leftChars(textutil::safeText(typed.trimmed()), 32); }
} // namespace

QString listSql()
{
    return QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name from jxc_khbj a,jxc_goods b "
                          "where a.g_sn=b.g_sn and a.kh_sn=? order by a.id");
}

QString goodsSql()
{
    return QStringLiteral("select * from jxc_goods where g_sn<>'00000000' and g_jy=0 order by g_sn");
}

double startPrice(const QString &goodsSn)
{
    if (!showCostPrice)
        return 0;
    return db::getSqlValue(QStringLiteral("select g_jj from jxc_goods where g_sn=?"), {goodsSn}).toDouble();
}

QString addQuote(const QString &khSn, const QString &goodsSn, double price, const QString &note)
{
    if (price <= 0)
        return priceMessage;
    return runTransaction([&]() -> QString {
        Transaction t;
        // The quote window may be older than another workstation's delete of the customer or
        // the goods; a quote left on a code handed out again would price the next one's sales.
        if (QString gone = recordguard::checkParty(QStringLiteral("kh"), khSn); !gone.isEmpty())
            return gone;
        if (QString gone = recordguard::checkGoods({goodsSn}); !gone.isEmpty())
            return gone;
        if (!db::getSqlValue(QStringLiteral("select g_sn from jxc_khbj where g_sn=? and kh_sn=?"), {goodsSn, khSn}).isEmpty())
            return QStringLiteral("商品报价信息已存在，不能加入！");
        db::insertRow(QStringLiteral("jxc_khbj"), {{QStringLiteral("g_sn"), goodsSn},
                                                   {QStringLiteral("kh_sn"), khSn},
                                                   {QStringLiteral("kb_dj"), price},
                                                   {QStringLiteral("a_name"), curAdmin},
                                                   {QStringLiteral("kb_note"), storedNote(note)},
                                                   {QStringLiteral("kb_date"), today()}});
        t.commit();
        return QString();
    });
}

namespace {
// The quote the window opened, as it opened it: its customer and goods locked first, in
// the order an audit that records the customer's last price takes them, then the row. A
// goods renumbered since took its quotes to the new number: the row stands under another
// goods, which is a change of the row, not a deleted goods; only a row gone with its goods
// means the goods was deleted.
QString openedQuoteRefusal(qint64 id, const QString &khSn, const QString &goodsSn)
{
    if (QString gone = recordguard::checkParty(QStringLiteral("kh"), khSn); !gone.isEmpty())
        return gone;
    const QString goodsGone = recordguard::checkGoods({goodsSn});
    const QString changed = recordguard::checkOpenedLine(QStringLiteral("jxc_khbj"), id,
                                                         {{QStringLiteral("kh_sn"), khSn}, {QStringLiteral("g_sn"), goodsSn}});
    if (goodsGone.isEmpty() || changed.isEmpty())
        return goodsGone.isEmpty() ? changed : goodsGone;
    const bool rowStands = !db::getSqlValue(QStringLiteral("select id from jxc_khbj where id=?"), {id}).isEmpty();
    return rowStands ? changed : goodsGone;
}
} // namespace

QString modifyQuote(qint64 id, const QString &khSn, const QString &goodsSn, double price, const QString &note)
{
    if (price <= 0)
        return priceMessage;
    return runTransaction([&]() -> QString {
        Transaction t;
        if (QString refusal = openedQuoteRefusal(id, khSn, goodsSn); !refusal.isEmpty())
            return refusal;
        db::runSql(QStringLiteral("update jxc_khbj set kb_dj=?,kb_note=?,kb_date=? where id=?"),
                   {price, storedNote(note), today(), id});
        t.commit();
        return QString();
    });
}

QString deleteQuote(qint64 id, const QString &khSn, const QString &goodsSn)
{
    return runTransaction([&]() -> QString {
        Transaction t;
        if (QString refusal = openedQuoteRefusal(id, khSn, goodsSn); !refusal.isEmpty())
            return refusal;
        db::runSql(QStringLiteral("delete from jxc_khbj where id=?"), {id});
        t.commit();
        return QString();
    });
}

} // namespace quotes
