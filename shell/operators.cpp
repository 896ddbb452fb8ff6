/*
 * Holds the rules and database writes behind the operator list: save checks, adding, changing,
 * deleting, copying and pasting an operator, and changing a password. Each write runs inside
 * runTransaction with a Transaction, and refusals return before t.commit() is reached. saveRefusal
 * is a quick test without locks. addOperator, modifyOperator and pasteOperator repeat the tests
 * under table locks through lockedRefusal. Names are stored trimmed and passed through
 * textutil::safeText2, and the duplicate test compares that stored form.
 */
#include "shell/operators.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "core/session/numbering.h"
#include "core/session/password.h"
#include "core/text/textutil.h"

namespace operators {

// The inner join on r_sn lists each operator with its role name; an operator whose role row is
// gone does not appear.
const QString listSql =
    QStringLiteral("select a.*,b.r_name from jxc_admin a,jxc_role b where a.r_sn=b.r_sn order by a.id");
// deleteRefusal refuses to delete the operator with this code.
const QString builtInOperator = QStringLiteral("100001");

namespace {
const QString table = QStringLiteral("jxc_admin");
QString storedName(const QString &name) { return textutil::safeText2(name.trimmed()); }
bool anyRow(const QString &sql, const db::Params &params) { return db::readRows(sql, params).rowCount() > 0; }

// With an empty excludeId (adding), any row with the name counts as taken. With an id (modifying),
// the operator's own row is skipped, so saving an unchanged name is not refused.
bool nameTaken(const QString &name, const QString &excludeId)
{
    return excludeId.isEmpty()
               ? anyRow(QStringLiteral("select a_name from jxc_admin where a_name=?"), {storedName(name)})
               : anyRow(QStringLiteral("select a_name from jxc_admin where a_name=? and id<>?"),
                        {storedName(name), excludeId.toLongLong()});
}
const QString nameTakenText = QStringLiteral("用户名称不能重复！");

// The code, the name test and the role an operator names are decided under the locks of
// both tables, taken in the save's transaction: a second workstation adding an operator or
// deleting the role waits for this save.
QString lockedRefusal(const QString &name, const QString &roleCode, const QString &excludeId)
{
    postinglocks::lockTables({table, QStringLiteral("jxc_role")});
    // A null name, as pasteOperator passes, skips the name test. isNull is used rather than
    // isEmpty, so an empty but non-null name is still tested.
    if (!name.isNull() && nameTaken(name, excludeId))
        return nameTakenText;
    if (!anyRow(QStringLiteral("select r_sn from jxc_role where r_sn=?"), {roleCode}))
        return roleGoneText();
    return QString();
}
} // namespace

QString roleGoneText() { return QStringLiteral("该角色已被删除，请重新选择！"); }

QString saveRefusal(const QString &name, const QString &pwd, const QString &pwd1, const QString &excludeId)
{
    // Tests run in this order, and the first one that fails gives the message. A name of spaces
    // alone counts as empty.
    if (name.trimmed().isEmpty())
        return QStringLiteral("用户名称必须填写！");
    // Both entries are compared trimmed, but losesCharacters below tests the untrimmed password.
    if (pwd.trimmed() != pwd1.trimmed())
        return QStringLiteral("两次密码输入不一致！");
    if (password::losesCharacters(pwd))
        return QStringLiteral("密码中不能使用^或`字符，请重新输入！");
    // This test runs without locks; addOperator and modifyOperator repeat it under the table
    // locks.
    return nameTaken(name, excludeId) ? nameTakenText : QString();
}

QString addOperator(const QString &name, const QString &roleCode, const QString &pwd, QString *newCode)
{
    return runTransaction([&]() -> QString {
        Transaction t;
        if (QString refusal = lockedRefusal(name, roleCode, QString()); !refusal.isEmpty())
            return refusal;
        // The code is drawn while the lock on jxc_admin is held, inside the same transaction as
        // the insert.
        const QString code = getNextSn(table, QStringLiteral("a_sn"));
        db::insertRow(table, {{QStringLiteral("a_sn"), code},
                              {QStringLiteral("a_name"), storedName(name)},
                              {QStringLiteral("r_sn"), roleCode},
                              {QStringLiteral("a_zreoje"), 0},
                              {QStringLiteral("a_pwd"), password::hashPassword(pwd)}});
        t.commit();
        // newCode is written only after the commit; after a refusal it keeps its old value.
        if (newCode)
            *newCode = code;
        return QString();
    });
}

QString modifyOperator(const QString &id, const QString &code, const QString &name, const QString &roleCode,
                       const QString &pwd)
{
    return runTransaction([&]() -> QString {
        Transaction t;
        // The row the list showed, under the table's lock its delete takes (jxc_admin comes
        // before jxc_role in the tables' name order).
        if (QString refusal = recordguard::checkOpenedRow(table, id.toLongLong(), QStringLiteral("a_sn"), code,
                                                          recordguard::changedText());
            !refusal.isEmpty())
            return refusal;
        // The operator's own id is passed, so keeping the same name is not a clash.
        if (QString refusal = lockedRefusal(name, roleCode, id); !refusal.isEmpty())
            return refusal;
        // An emptied password field keeps the password the operator has.
        if (pwd.trimmed().isEmpty())
            db::runSql(QStringLiteral("update jxc_admin set a_name=?,r_sn=? where id=?"),
                       {storedName(name), roleCode, id.toLongLong()});
        else
            db::runSql(QStringLiteral("update jxc_admin set a_name=?,r_sn=?,a_pwd=? where id=?"),
                       {storedName(name), roleCode, password::hashPassword(pwd), id.toLongLong()});
        t.commit();
        return QString();
    });
}

QString deleteRefusal(const QString &code, const QString &name)
{
    // Documents keep the operator's name, so one who has entered any is kept too.
    if (anyRow(QStringLiteral("select a_name from jxc_jhd where a_name=? union "
                              "select a_name from jxc_lsxsd where a_name=?"),
               {name, name}))
        return QStringLiteral("该操作员已发生过业务，不能删除！");
    if (code == builtInOperator)
        return QStringLiteral("内置系统管理员不能删除！");
    return QString();
}

QString deleteOperator(const QString &code)
{
    return runTransaction([&]() -> QString {
        Transaction t;
        // The table's lock keeps the name from being given to a new operator before this
        // commits; the row's lock waits for the documents being saved under it.
        postinglocks::lockTables({table});
        // An empty name means no row with this code was found.
        const QString name = recordguard::lockOperatorAlone(code);
        if (name.isEmpty())
            return QString();   // deleted on another workstation already
        if (QString refusal = deleteRefusal(code, name); !refusal.isEmpty())
            return refusal;
        db::runSql(QStringLiteral("delete from jxc_admin where a_sn=?"), {code});
        t.commit();
        return QString();
    });
}

CopyBuffer copyOperator(const RowSet &rows, int r)
{
    CopyBuffer b;
    // The paste appends the new code to this name. For example, copying "abc" and pasting under
    // code 100007 stores "复制 abc100007".
    b.name = QStringLiteral("复制 ") + rows.text(r, QStringLiteral("a_name"));
    b.roleCode = rows.text(r, QStringLiteral("r_sn"));
    // The stored a_pwd is copied as it stands and not hashed again, so the copy keeps the same
    // password.
    b.pwd = rows.text(r, QStringLiteral("a_pwd"));
    b.zreoje = rows.number(r, QStringLiteral("a_zreoje"));
    b.isSet = true;
    return b;
}

QString pasteOperator(const CopyBuffer &buffer, QString *refusal)
{
    // Returns the new code. It returns an empty code on a refusal, with the reason in *refusal
    // when a pointer is given.
    return runTransaction([&]() -> QString {
        Transaction t;
        // The pasted name carries the new code, so only the role is checked.
        if (QString why = lockedRefusal(QString(), buffer.roleCode, QString()); !why.isEmpty()) {
            if (refusal)
                *refusal = why;
            return QString();
        }
        const QString code = getNextSn(table, QStringLiteral("a_sn"));
        db::insertRow(table, {{QStringLiteral("a_sn"), code},
                              {QStringLiteral("a_name"), buffer.name + code},
                              {QStringLiteral("r_sn"), buffer.roleCode},
                              {QStringLiteral("a_zreoje"), buffer.zreoje},
                              {QStringLiteral("a_pwd"), buffer.pwd}});
        t.commit();
        return code;
    });
}

bool changePassword(const QString &operatorName, const QString &oldPwd, const QString &newPwd,
                    const QString &newPwd2, QString *message)
{
    // message must not be null: every path writes to it. The old password is tested last, so a
    // mismatch or a bad character is reported even when the old password is wrong.
    if (newPwd.trimmed() != newPwd2.trimmed()) {
        *message = QStringLiteral("新密码和验证密码不一致，不能修改密码！");
        return false;
    }
    if (password::losesCharacters(newPwd)) {
        *message = QStringLiteral("密码中不能使用^或`字符，请重新输入！");
        return false;
    }
    if (!password::checkOperator(operatorName, oldPwd)) {
        *message = QStringLiteral("当前密码错误，不能修改密码！");
        return false;
    }
    // Runs outside runTransaction, unlike the writes above.
    password::setOperatorPassword(operatorName, newPwd);
    *message = QStringLiteral("密码修改成功！");
    return true;
}

} // namespace operators
