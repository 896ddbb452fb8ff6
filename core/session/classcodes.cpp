/*
 * Hands out goods-class codes and goods numbers by reading the largest code already stored and
 * adding one, and maps sheet captions to import field ids. getNextClassSn gives four-digit codes
 * to children of the node whose gc_pid is "1" and the parent's code plus three digits elsewhere.
 * setClassSnJm writes that code, so the class row must already exist. getNextGoodsSn follows the
 * length of the class's latest numeric goods number and falls back to a base built from the class
 * node id.
 */
#include "core/session/classcodes.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/text/pinyin.h"
#include "core/text/textutil.h"
#include "platform/data/rowset.h"

namespace {

// Thrown by both class code paths when adding one no longer gives a code of the same width.
QString classCodesFull() { return QStringLiteral("类别编码已用完，不能再增加类别！"); }

// Whole-number text plus one; empty when the text is not a whole number in range.
QString plusOne(const QString &text, qlonglong limit = 2147483647LL)
{
    // The range check keeps v + 1 within the limit plus one. Leading zeros are dropped, so "0999"
    // gives "1000"; callers then check the width.
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < 0 || v > limit)
        return QString();
    return QString::number(v + 1);
}

} // namespace

QString getNextClassSn(const QString &cid)
{
    const QString parent = db::getSqlValue(QStringLiteral("select gc_pid from jxc_goodsclass where gc_cid=?"), {cid});
    // Under the root the first code is "1000". "9999" plus one is "10000", five characters, so the
    // check below throws.
    if (parent == QLatin1String("1")) {
        const QString m = db::getSqlValue(QStringLiteral("select max(gc_sn) as gcsn from jxc_goodsclass where length(gc_sn)=4"));
        if (m.isEmpty())
            return QStringLiteral("1000");
        const QString next = plusOne(m);
        if (next.size() != 4)
            throw DbError(classCodesFull());
        return next;
    }
    const QString s = db::getSqlValue(QStringLiteral("select gc_sn from jxc_goodsclass where gc_cid=?"), {parent});
    // Only codes of the parent's length plus three count. Example: parent "1000": none gives
    // "1000100", and "1000105" gives "1000106".
    const QString m = db::getSqlValue(QStringLiteral("select max(gc_sn) as gcsn from jxc_goodsclass where gc_sn like ? and length(gc_sn)=?"),
                                      {s + QLatin1Char('%'), int(s.size() + 3)});
    if (m.isEmpty())
        return s + QStringLiteral("100");
    const QString tail = plusOne(m.right(3));
    // Example: a tail of "999" becomes "1000", four characters, and throws.
    if (tail.size() != 3)
        throw DbError(classCodesFull());
    return m.left(m.size() - 3) + tail;
}

void setClassSnJm(const QString &cid)
{
    const QString name = db::getSqlValue(QStringLiteral("select gc_name from jxc_goodsclass where gc_cid=?"), {cid});
    // The code is computed before the update, so the class's current gc_sn still takes part in the
    // max.
    db::runSql(QStringLiteral("update jxc_goodsclass set gc_sn=?,gc_jm=? where gc_cid=?"),
               {getNextClassSn(cid), pinyin::shortCode(name), cid});
}

void setClassNameJm(const QString &cid, const QString &name)
{
    db::runSql(QStringLiteral("update jxc_goodsclass set gc_name=?,gc_jm=? where gc_cid=?"),
               {name, pinyin::shortCode(name), cid});
}

QString getNextGoodsSn(const QString &cid)
{
    // Example: cid "12" gives 12000000, then "1200000" plus "1", so "12000001".
    const QString base = QString::number(cid.toLongLong() * 1000000LL).left(7) + QLatin1Char('1');
    const QString like = cid + QLatin1Char('%');
    const QString numeric = dialect::isNumeric(QStringLiteral("g_sn")) + QStringLiteral("=1");
    const QString last = db::getSqlValue(QStringLiteral("select g_sn from jxc_goods where ") + numeric +
                                             QStringLiteral(" and gc_cid=? and g_sn like ? order by id desc LIMIT 1"),
                                         {cid, like});
    // The latest numeric number of this class, by id, sets the width searched; with none the width
    // is 8, as the base has.
    const int length = last.isEmpty() ? 8 : int(last.size());
    const QString m = db::getSqlValue(QStringLiteral("select max(g_sn) from jxc_goods where g_sn like ? and ") + numeric +
                                          QStringLiteral(" and length(g_sn)=?"),
                                      {like, length});
    // toLongLong also returns 0 when it fails, so a max that does not read as a number falls back
    // to the base.
    if (m.isEmpty() || (!last.isEmpty() && m.toLongLong() == 0))
        return base;
    const QString next = plusOne(m);
    // Numbers above 2147483647 make plusOne return empty, so the base is used.
    return next.isEmpty() ? base : next;
}

QString getImportFieldId(const QString &caption, const QString &table)
{
    // A caption keeps what the sheet shows ("商品\n编号" typed with Alt+Enter, a trailing
    // space), and is matched with the field map without the white space on either side. A
    // name of the map has at most 32 characters: a caption with one more matches none.
    const QString key = textutil::withoutSpace(caption, 33);
    // A caption of only white space matches nothing, and no query runs.
    if (key.isEmpty())
        return {};
    const RowSet map = db::readRows(
        QStringLiteral("select i_fieldid,i_fieldname from jxc_import where i_tablename=? order by id"), {table});
    // Rows are read in id order, so when two names match, the first row wins.
    for (int r = 0; r < map.rowCount(); ++r)
        if (textutil::withoutSpace(map.text(r, 1)) == key)
            return map.text(r, 0);
    return {};
}
