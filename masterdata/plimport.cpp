#include "masterdata/plimport.h"

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "core/text/textutil.h"
#include "masterdata/goodsentry.h"
#include "platform/data/numberinput.h"
#include "platform/data/rowset.h"
#include "platform/data/textcut.h"

#include <QSet>
#include <QSqlQuery>
#include <optional>

namespace plimport {

namespace {

// The status from what the checks found; a failing check overwrites what an earlier one
// set, so the last that failed is shown.
Status statusOf(bool listed, bool goodsExists, bool isKit, const QString &qty)
{
    Status s{0, QStringLiteral("可顺利导入")};
    auto fail = [&s](const char *note) { s = {2, QString::fromUtf8(note)}; };
    if (listed)
        fail("该配料已存在");
    if (!goodsExists)
        fail("商品不存在");
    // A kit that lists itself would need itself to be made: every sale or issue of it
    // would ask for stock it can never have.
    if (isKit)
        fail("该配料是商品本身");
    if (qty.isEmpty()) {
        fail("数量不能为空");
    } else {
        // A quantity that is no number ("inf" and "nan" included) or beyond what a
        // column holds cannot be imported; the rows after it are still read.
        const numberinput::Parsed n = numberinput::parse(qty);
        if (n.verdict == numberinput::Verdict::OutOfRange)
            fail("数量超出允许的范围");
        else if (!n.ok())
            fail("数量必须是数字");
        else if (n.value <= 0)
            fail("数量不能为零或负数");
    }
    return s;
}

// Under the placeholder only the operator's own unsaved lines belong to this kit;
// another operator's are a different goods being entered.
QString listedSql(const QString &kit, db::Params &p, const QString &operatorName)
{
    p << kit;
    if (kit != goodsentry::placeholderSn)
        return QStringLiteral("select pl_gsn from jxc_plxx where g_sn=?");
    p << operatorName;
    return QStringLiteral("select pl_gsn from jxc_plxx where g_sn=? and a_name=?");
}

// The components the kit lists already, read once for a whole sheet. A stored empty
// number counts as none, as the row-by-row test reads it.
QSet<QString> listedComponents(const QString &kit, const QString &operatorName)
{
    db::Params p;
    const QString sql = listedSql(kit, p, operatorName);
    return db::textsOf(sql, p);
}

// Which of the sheet's numbers a goods has, asked a batch at a time rather than row by
// row: the cost follows the sheet, not the catalogue.
QSet<QString> existingGoods(const QSet<QString> &numbers)
{
    const QStringList all(numbers.cbegin(), numbers.cend());
    constexpr int batch = 500;
    QSet<QString> out;
    for (qsizetype i = 0; i < all.size(); i += batch) {
        const QStringList part = all.mid(i, batch);
        const QStringList marks(part.size(), QStringLiteral("?"));
        QSqlQuery q = db::openSelect(QStringLiteral("select g_sn from jxc_goods where g_sn in (") +
                                         marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                                     db::Params(part.cbegin(), part.cend()));
        while (q.next())
            out.insert(q.value(0).toString());
        db::checkRows(q);
    }
    return out;
}

// The placeholder is no goods number: a goods being added cannot be named in its sheet.
bool isTheKit(const QString &kit, const QString &goodsSn)
{
    return kit != goodsentry::placeholderSn && goodsSn == kit;
}

} // namespace

Status checkRow(const QString &kit, const QString &goodsSn, const QString &qty, const QString &operatorName)
{
    db::Params p;
    const QString sql = listedSql(kit, p, operatorName) + QStringLiteral(" and pl_gsn=?");
    p << goodsSn;
    const bool listed = !db::getSqlValue(sql, p).isEmpty();
    const bool exists = db::readRows(QStringLiteral("select g_sn from jxc_goods where g_sn=?"), {goodsSn}).rowCount() > 0;
    return statusOf(listed, exists, isTheKit(kit, goodsSn), qty);
}

Counts readSheet(const QString &path, const QString &kit, const QString &operatorName)
{
    const RowSet rows = db::readExcelSheet(path);

    // A number is read one character past its column (32): enough to tell that it names no
    // goods, and no longer text is looked up. A quantity is read whole.
    QStringList numbers, quantities;
    for (int r = 0; r < rows.rowCount(); ++r) {
        numbers << (rows.columnCount() > 0 ? textutil::trimmedLeft(rows.text(r, 0), 33) : QString());
        quantities << (rows.columnCount() > 1 ? textutil::trimmedLeft(rows.text(r, 1), -1) : QString());
    }

    return runTransaction([&]() -> Counts {
        Counts c;
        Transaction t;
        const QSet<QString> listed = listedComponents(kit, operatorName);
        const QSet<QString> goods = existingGoods(QSet<QString>(numbers.cbegin(), numbers.cend()));
        db::runSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {operatorName});
        db::Statement insert(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_sl,ts_dzl,ts_note,a_name) values (?,?,?,?,?)"));
        c.rows = rows.rowCount();
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString &sn = numbers.at(r), &qty = quantities.at(r);
            // A number twice in the sheet is read twice: the basket is not the kit's list.
            const Status s = statusOf(listed.contains(sn), goods.contains(sn), isTheKit(kit, sn), qty);
            if (s.code != 0)
                ++c.failed;
            const std::optional<double> n = numberinput::number(qty);
            // The basket's quantity is a number column: an empty or unreadable cell stays NULL.
            insert.exec({textcut::leftChars(sn, 32), n ? QVariant(*n) : QVariant(), s.code, s.note, operatorName});
        }
        t.commit();
        return c;
    });
}

QString basketSql()
{
    return QStringLiteral("select a.id,a.g_sn,a.ts_dj,a.ts_sl,a.ts_dzl,a.ts_note,a.a_name,b.g_name,b.dw_name,b.gg_name,"
                          "b.color_name from jxc_tempspxf a left outer join "
                          "jxc_goods b on a.g_sn=b.g_sn where a.a_name=? order by a.id");
}

QString importRows(const Counts &counts, const QString &kit, const QString &operatorName)
{
    if (counts.rows == 0)
        return stepimport::noDataText();
    return postinglocks::runPosting([&] {
        Transaction t;
        // The sheet was checked when it was read; a component (or the kit being modified)
        // deleted on another workstation since must not be listed under its freed number.
        // The kit and its components are locked in one call, by number, as a posting of
        // them locks them.
        const QString rowGoods = QStringLiteral("select g_sn from jxc_tempspxf where a_name=? and ts_dzl=0");
        const QString kitSn = kit == goodsentry::placeholderSn ? QString() : kit;
        const QSet<QString> components = db::textsOf(rowGoods, {operatorName});
        QStringList named(components.cbegin(), components.cend());
        named << kitSn;
        if (QString gone = recordguard::checkGoods(named); !gone.isEmpty()) {
            if (!kitSn.isEmpty() && db::getSqlValue(QStringLiteral("select count(*) from jxc_goods where g_sn=?"), {kitSn}).toInt() == 0)
                return gone;
            // Nothing is imported; the rows of the deleted goods now read as the sheet's own
            // check would read them, so an import again takes the rest.
            db::runSql(QStringLiteral("update jxc_tempspxf set ts_dzl=2,ts_note=? where a_name=? and ts_dzl=0 and not exists "
                                      "(select 1 from jxc_goods b where b.g_sn=jxc_tempspxf.g_sn)"),
                       {QStringLiteral("商品不存在"), operatorName});
            t.commit();
            return gone;
        }
        db::runSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_sl,pl_gsn,a_name) select ?,ts_sl,g_sn,? from "
                                  "jxc_tempspxf where a_name=? and ts_dzl=0 order by id"),
                   {kit, operatorName, operatorName});
        db::runSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {operatorName});
        t.commit();
        return stepimport::summary(counts);
    });
}

QString templatePath() { return apppaths::templateDir() + QStringLiteral("配料模板.xls"); }

} // namespace plimport
