/*
 * Stores roles in jxc_role. The strings of a rightstree::Rights map go into the columns named by
 * rightColumns(), in that order, for both insert and update. Adds and deletes run in a transaction
 * under the lock of jxc_role. A modify checks, in its transaction, that the row of the id still
 * carries the listed code.
 */
#include "shell/roles.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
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
    return runTransaction([&]() -> QString {
        Transaction t;
        postinglocks::lockTables({QStringLiteral("jxc_role")});
        // Drawn while jxc_role is locked, so an add on another workstation waits instead of
        // drawing the same code.
        const QString code = getNextSn(QStringLiteral("jxc_role"), QStringLiteral("r_sn"));
        db::Fields f{{QStringLiteral("r_sn"), code}, {QStringLiteral("r_name"), textutil::safeText2(name.trimmed())}};
        f.append(rightFields(rights));
        db::insertRow(QStringLiteral("jxc_role"), f);
        t.commit();
        return code;
    });
}

QString modifyRole(const QString &id, const QString &code, const QString &name, const rightstree::Rights &rights)
{
    return runTransaction([&]() -> QString {
        Transaction t;
        // Refused, with nothing written, when the row of that id no longer holds that code.
        if (QString refusal = recordguard::checkOpenedRow(QStringLiteral("jxc_role"), id.toLongLong(), QStringLiteral("r_sn"),
                                                          code, recordguard::changedText());
            !refusal.isEmpty())
            return refusal;
        QString sql = QStringLiteral("update jxc_role set r_name=?");
        db::Params params{textutil::safeText2(name.trimmed())};
        // Builds, for example, update jxc_role set
        // r_name=?,cggl=?,xsgl=?,kcgl=?,wlzk=?,tjgl=?,rcgl=?,qtcz=? where id=?, with the id as the
        // ninth parameter; r_sn is never changed.
        for (const auto &[column, value] : rightFields(rights)) {
            sql += QLatin1Char(',') + column + QStringLiteral("=?");
            params << value;
        }
        db::runSql(sql + QStringLiteral(" where id=?"), params << id.toLongLong());
        t.commit();
        return QString();
    });
}

rightstree::Rights rightsOf(const QString &id)
{
    const RowSet rs = db::readRows(QStringLiteral("select ") + rightstree::rightColumns().join(QLatin1Char(',')) +
                                       QStringLiteral(" from jxc_role where id=?"),
                                   {id.toLongLong()});
    rightstree::Rights out;
    // The select lists the columns in rightColumns() order, so column c is named by its index.
    // With no row for the id, the map stays empty and the tree stays unticked.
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
    // The in-use test comes first, so the administrator role, when some operator has it, gets the
    // in-use message.
    if (db::readRows(QStringLiteral("select r_sn from jxc_admin where r_sn=? limit 1"), {code}).rowCount() > 0)
        return QStringLiteral("该角色已在使用，不能删除！");
    if (code == adminRole)
        return QStringLiteral("系统管理员不能删除！");
    return QString();
}

QString deleteRole(const QString &id)
{
    return runTransaction([&]() -> QString {
        Transaction t;
        // An operator saved with this role on another workstation holds this lock until it is
        // committed, and is then seen by the check.
        postinglocks::lockTables({QStringLiteral("jxc_role")});
        // The code is read again under the lock, by id, so the check is made on the row as it now
        // stands.
        const QString code = db::getSqlValue(QStringLiteral("select r_sn from jxc_role where id=?"), {id.toLongLong()});
        if (QString refusal = deleteRefusal(code); !refusal.isEmpty())
            return refusal;
        db::runSql(QStringLiteral("delete from jxc_role where id=?"), {id.toLongLong()});
        t.commit();
        return QString();
    });
}

} // namespace roles
