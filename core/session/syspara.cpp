/*
 * Reads the first row of jxc_company, jxc_xtcs and jxc_backup into SysPara and the derived session
 * globals. Every column goes through field, which throws DbError when the column is absent and
 * gives empty text when the table has no rows. The price rights come from hasRight, so the current
 * role must already be set when loadSysPara runs. settings::save and restoreDefaults call it again
 * after their commit to refresh the session.
 */
#include "core/session/syspara.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "core/text/textutil.h"

namespace {

// The text of a column of the first row; a table without rows gives empty text, a table
// without the column is an error (a database the upgrade has not reached yet).
QString field(const RowSet &rs, const QString &table, const QString &column)
{
    const int c = rs.column(column);
    if (c < 0)
        throw DbError(QStringLiteral("字段 ") + column + QStringLiteral(" 在表 ") + table +
                      QStringLiteral(" 中不存在"));
    return rs.rowCount() > 0 ? rs.text(0, c) : QString();
}

RowSet firstRow(const QString &table)
{
    return db::readRows(QStringLiteral("select * from ") + table + dialect::limit(1));
}

} // namespace

void loadSysPara()
{
    const RowSet company = firstRow(QStringLiteral("jxc_company"));
    const QString tc = QStringLiteral("jxc_company");
    SysPara.c_name = field(company, tc, QStringLiteral("c_name"));
    SysPara.c_tele = field(company, tc, QStringLiteral("c_tele"));
    SysPara.c_address = field(company, tc, QStringLiteral("c_address"));
    SysPara.c_jc = field(company, tc, QStringLiteral("c_jc"));

    const RowSet para = firstRow(QStringLiteral("jxc_xtcs"));
    const QString tp = QStringLiteral("jxc_xtcs");
#define JXC_LOAD_FIELD(name) SysPara.name = field(para, tp, QStringLiteral(#name));
    JXC_SYSPARA_COLUMNS(JXC_LOAD_FIELD)
#undef JXC_LOAD_FIELD
    amountDecimals = field(para, tp, QStringLiteral("cs_xsws")).toInt();
    qtyDecimals = SysPara.cs_cbjs.toInt();

    showCostPrice = hasRight(QStringLiteral("qtcz"), 13);
    showSalePrice = hasRight(QStringLiteral("qtcz"), 15);
    // Without the sale-price right (qtcz position 15), the report files spxs4.fr3 and xsth4.fr3
    // are chosen in place of spxs.fr3 and xsth.fr3.
    spxsReport = showSalePrice ? QStringLiteral("spxs.fr3") : QStringLiteral("spxs4.fr3");
    xsthReport = showSalePrice ? QStringLiteral("xsth.fr3") : QStringLiteral("xsth4.fr3");

    const RowSet backup = firstRow(QStringLiteral("jxc_backup"));
    const QString tb = QStringLiteral("jxc_backup");
    SysPara.back_sj = field(backup, tb, QStringLiteral("back_sj")).toInt();
    // Only "True" becomes "1"; any other text, "False" and empty included, passes unchanged, which
    // gives the header's on/off/no-row convention.
    auto flag = [](QString t) { return t == QLatin1String("True") ? QStringLiteral("1") : t; };
    SysPara.back_auto = flag(field(backup, tb, QStringLiteral("back_auto")));
    SysPara.back_exit = flag(field(backup, tb, QStringLiteral("back_exit")));
}

bool stockMayGoNegative() { return !textutil::isOff(SysPara.cs_kc); }
