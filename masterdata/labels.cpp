#include "masterdata/labels.h"

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"

#include <cmath>

namespace labels {

const QString queueSql =
    QStringLiteral("select a.*,b.g_name,b.g_sptm,b.g_sj from jxc_tm a,jxc_goods b where a.g_sn=b.g_sn order by a.id");
const QString chooserSql = QStringLiteral("select g_sn,g_name,g_jm,g_sptm,g_sj from jxc_goods where g_sn<>'00000000' "
                                          "and g_jy=0 and g_sptm<>'' order by g_sn");
// Joined on the goods each label was expanded for, never on the barcode: goods without a
// barcode (the discount goods among them) or sharing one would print each other's labels.
const QString printSql =
    QStringLiteral("select a.id,a.tm_code,b.g_sn,b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_sj from jxc_txm a,"
                   "jxc_goods b where a.g_sn=b.g_sn order by a.id");

QString notFoundText() { return QStringLiteral("系统中没有所查询的商品，请核对后输入！"); }

bool goodsExists(const QString &goodsSn)
{
    return !db::getSqlValue(QStringLiteral("select g_sn from jxc_goods where g_sn=?"), {goodsSn}).isEmpty();
}

bool isQueued(const QString &goodsSn)
{
    return !db::getSqlValue(QStringLiteral("select g_sn from jxc_tm where g_sn=?"), {goodsSn}).isEmpty();
}

QString queueLabels(const QString &goodsSn, double count)
{
    return runTransaction([&]() -> QString {
        Transaction t;
        // Checked again under the goods' lock: the window's check (or its chooser) may be
        // older than another workstation's delete, which takes the goods' queue row with it.
        if (!recordguard::checkGoods({goodsSn}).isEmpty())
            return notFoundText();
        if (isQueued(goodsSn))
            db::runSql(QStringLiteral("update jxc_tm set tm_sl=tm_sl+? where g_sn=?"), {count, goodsSn});
        else
            db::runSql(QStringLiteral("insert into jxc_tm (g_sn,tm_sl) values (?,?)"), {goodsSn, count});
        t.commit();
        return QString();
    });
}

QString setLabelCount(qint64 id, const QString &goodsSn, double loadedCount, double count)
{
    return runTransaction([&]() -> QString {
        Transaction t;
        // Every write of a goods' queue row holds the goods' lock (adding labels, removing
        // them, the goods' delete and renumbering), so the row read here stays as read.
        postinglocks::lockGoodsRows({goodsSn});
        const RowSet row = db::readRows(QStringLiteral("select g_sn,tm_sl from jxc_tm where id=?"), {id});
        if (row.rowCount() == 0)
            return goodsExists(goodsSn) ? recordguard::changedText() : recordguard::goodsGoneText();
        // Renumbered, or its count changed by another workstation since the dialog read it.
        if (row.text(0, QStringLiteral("g_sn")) != goodsSn || row.number(0, QStringLiteral("tm_sl")) != loadedCount)
            return recordguard::changedText();
        if (db::runSql(QStringLiteral("update jxc_tm set tm_sl=? where id=?"), {count, id}) == 0)
            return recordguard::changedText();
        t.commit();
        return QString();
    });
}

void removeFromQueue(const QString &goodsSn)
{
    runTransaction([&] {
        Transaction t;
        postinglocks::lockGoodsRows({goodsSn});
        db::runSql(QStringLiteral("delete from jxc_tm where g_sn=?"), {goodsSn});
        t.commit();
    });
}

int expandLabels(ListQuery *printRows)
{
    return runTransaction([&]() -> int {
        Transaction t;
        // The expanded table is shared by every workstation: a print on another one waits
        // for this refill and its read, else its delete and refill would interleave with them.
        postinglocks::lockTables({QStringLiteral("jxc_txm")});
        db::runSql(QStringLiteral("delete from jxc_txm"));
        const RowSet queue = db::readRows(queueSql);
        db::Statement insert(QStringLiteral("insert into jxc_txm (tm_code,g_sn) values (?,?)"));
        int made = 0;
        for (int r = 0; r < queue.rowCount(); ++r) {
            const int count = int(std::trunc(queue.number(r, QStringLiteral("tm_sl"))));
            const QString code = queue.text(r, QStringLiteral("g_sptm")), goodsSn = queue.text(r, QStringLiteral("g_sn"));
            for (int i = 0; i < count; ++i, ++made)
                insert.exec({code, goodsSn});
        }
        if (printRows)
            db::openQuery(printRows, printSql);
        t.commit();
        return made;
    });
}

} // namespace labels
