#include "masterdata/plimport.h"

#include "core/apppaths.h"
#include "core/db.h"
#include "core/transaction.h"
#include "masterdata/goodsentry.h"
#include "platform/numberinput.h"
#include "platform/rowset.h"

namespace plimport {

Status checkRow(const QString &kit, const QString &goodsSn, const QString &qty, const QString &operatorName)
{
    Status s{0, QStringLiteral("可顺利导入")};
    auto fail = [&s](const char *note) { s = {2, QString::fromUtf8(note)}; };
    // Under the placeholder only the operator's own unsaved lines belong to this kit;
    // another operator's are a different goods being entered.
    const bool placeholder = kit == goodsentry::placeholderSn;
    db::Params p{kit, goodsSn};
    if (placeholder)
        p << operatorName;
    if (!db::getSqlValue(QStringLiteral("select pl_gsn from jxc_plxx where g_sn=? and pl_gsn=?") +
                             (placeholder ? QStringLiteral(" and a_name=?") : QString()),
                         p)
             .isEmpty())
        fail("该配料已存在");
    if (db::readRows(QStringLiteral("select g_sn from jxc_goods where g_sn=?"), {goodsSn}).rowCount() == 0)
        fail("商品不存在");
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

Counts readSheet(const QString &path, const QString &kit, const QString &operatorName)
{
    db::connectExcel(path);
    RowSet rows;
    try {
        const QString table = db::openExcelSheet();
        rows = db::readRows(QStringLiteral("select * from [") + table + QStringLiteral("] "), {}, db::XLSConn);
    } catch (...) {
        db::closeExcel();
        throw;
    }
    db::closeExcel();

    Counts c;
    Transaction t;
    db::runSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {operatorName});
    db::Statement insert(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_sl,ts_dzl,ts_note,a_name) values (?,?,?,?,?)"));
    c.rows = rows.rowCount();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString sn = rows.columnCount() > 0 ? rows.text(r, 0).trimmed() : QString();
        const QString qty = rows.columnCount() > 1 ? rows.text(r, 1).trimmed() : QString();
        const Status s = checkRow(kit, sn, qty, operatorName);
        if (s.code != 0)
            ++c.failed;
        const std::optional<double> n = numberinput::number(qty);
        // The basket's quantity is a number column: an empty or unreadable cell stays NULL.
        insert.exec({sn.left(32), n ? QVariant(*n) : QVariant(), s.code, s.note, operatorName});
    }
    t.commit();
    return c;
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
    Transaction t;
    db::runSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_sl,pl_gsn,a_name) select ?,ts_sl,g_sn,? from "
                              "jxc_tempspxf where a_name=? and ts_dzl=0 order by id"),
               {kit, operatorName, operatorName});
    db::runSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {operatorName});
    t.commit();
    return stepimport::summary(counts);
}

QString templatePath() { return apppaths::templateDir() + QStringLiteral("配料模板.xls"); }

} // namespace plimport
