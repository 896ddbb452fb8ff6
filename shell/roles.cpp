#include "shell/roles.h"

#include "core/database/db.h"
#include "core/session/numbering.h"
#include "core/text/textutil.h"

namespace roles {

const QString listSql = QStringLiteral("select * from jxc_role order by id");
const QString adminRole = QStringLiteral("100001");

namespace {
db::Fields rightFields(const rightstree::Rights &rights)
{
    db::Fields f;
    for (const QString &c : rightstree::rightColumns())
        f.append({c, rights.value(c)});   // rcgl: no category, so empty
    return f;
}
} // namespace

QString addRole(const QString &name, const rightstree::Rights &rights)
{
    const QString code = getNextSn(QStringLiteral("jxc_role"), QStringLiteral("r_sn"));
    db::Fields f{{QStringLiteral("r_sn"), code}, {QStringLiteral("r_name"), textutil::safeText2(name.trimmed())}};
    f.append(rightFields(rights));
    db::insertRow(QStringLiteral("jxc_role"), f);
    return code;
}

void modifyRole(const QString &id, const QString &name, const rightstree::Rights &rights)
{
    QString sql = QStringLiteral("update jxc_role set r_name=?");
    db::Params params{textutil::safeText2(name.trimmed())};
    for (const auto &[column, value] : rightFields(rights)) {
        sql += QLatin1Char(',') + column + QStringLiteral("=?");
        params << value;
    }
    db::runSql(sql + QStringLiteral(" where id=?"), params << id.toLongLong());
}

rightstree::Rights rightsOf(const QString &id)
{
    const RowSet rs = db::readRows(QStringLiteral("select ") + rightstree::rightColumns().join(QLatin1Char(',')) +
                                       QStringLiteral(" from jxc_role where id=?"),
                                   {id.toLongLong()});
    rightstree::Rights out;
    for (int c = 0; c < rs.columnCount() && rs.rowCount() > 0; ++c)
        out.insert(rightstree::rightColumns().at(c), rs.text(0, c));
    return out;
}

QString modifyRefusal(const QString &code)
{
    return code == adminRole ? QStringLiteral("系统管理员不能修改！") : QString();
}

QString deleteRefusal(const QString &code)
{
    if (db::readRows(QStringLiteral("select r_sn from jxc_admin where r_sn=? limit 1"), {code}).rowCount() > 0)
        return QStringLiteral("该角色已在使用，不能删除！");
    if (code == adminRole)
        return QStringLiteral("系统管理员不能删除！");
    return QString();
}

void deleteRole(const QString &id) { db::runSql(QStringLiteral("delete from jxc_role where id=?"), {id.toLongLong()}); }

} // namespace roles
