/*
 * Answers whether a role holds a right and writes the operator log. A right is the n-th character,
 * '1' for granted, of one of seven rights columns in jxc_role, read either for the role open now
 * (curRole) or for the role of a named operator through jxc_admin. writeLog stores the current
 * time, curAdmin and a note in jxc_log.
 */
#include "core/session/rights.h"

#include "core/database/db.h"
#include "core/session/session.h"
#include "platform/system/seams.h"

namespace {

bool isRightColumn(const QString &c)
{
    // The column name is joined into the SQL text itself, so only these names are accepted.
    static const QStringList columns = {QStringLiteral("cggl"), QStringLiteral("xsgl"),
                                        QStringLiteral("kcgl"), QStringLiteral("wlzk"),
                                        QStringLiteral("tjgl"), QStringLiteral("rcgl"),
                                        QStringLiteral("qtcz")};
    return columns.contains(c);
}

bool granted(const QString &rights, int n)
{
    // n counts from 1: n=3 on "1101" reads '0' and gives false; n outside the text, or empty text,
    // also gives false.
    return n >= 1 && n <= rights.size() && rights.at(n - 1) == QLatin1Char('1');
}

} // namespace

bool hasRight(const QString &column, int n)
{
    if (!isRightColumn(column))
        return false;
    return granted(db::getSqlValue(QStringLiteral("select ") + column +
                                       QStringLiteral(" from jxc_role where r_sn=?"),
                                   {curRole}),
                   n);
}

bool hasRightOf(const QString &column, int n, const QString &operatorName)
{
    if (!isRightColumn(column))
        return false;
    return granted(db::getSqlValue(QStringLiteral("select a.") + column +
                                       QStringLiteral(" from jxc_role a,jxc_admin b where "
                                                      "a.r_sn=b.r_sn and b.a_name=?"),
                                   {operatorName}),
                   n);
}

// Format "yyyy-MM-dd hh:mm:ss", the text writeLog stores as log_time.
QString logTimeText() { return seams::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

void writeLog(const QString &note)
{
    db::runSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values (?,?,?)"),
               {logTimeText(), curAdmin, note});
}
