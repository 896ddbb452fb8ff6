// Operators, roles with their rights tree, and the password change.

#include "core/database/db.h"
#include "core/session/password.h"
#include "core/session/session.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "shell/admin.h"
#include "shell/adminedit.h"
#include "shell/modules.h"
#include "shell/operators.h"
#include "shell/pwdmodi.h"
#include "shell/registration.h"
#include "shell/rightstree.h"
#include "shell/role.h"
#include "shell/roleedit.h"
#include "tests/common/modal.h"
#include "tests/common/testenv.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using testenv::whenModal;

// Each slot starts from a fresh business database seeded with the built-in operator "admin" and
// role 100001. Message boxes go through msg, which records every text and caption in
// shown()/shownTexts() and hands back answers queued with queueAnswer. Dialogs opened modally by
// the list windows are driven by callbacks passed to whenModal, which run once the dialog is up.
class TestOperators : public QObject
{
    Q_OBJECT

    static QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }
    // Reads the stored password field by operator name, so a test can compare it before and after
    // an action and prove a refused save left it untouched.
    static QString pwdOf(const QString &name)
    {
        return value(QStringLiteral("select a_pwd from jxc_admin where a_name=?"), {name});
    }
    // Only cggl can be set here; the other six rights columns are stored as empty strings, which
    // the modify dialog must load as all unticked.
    static void addRole(const QString &code, const QString &name, const QString &cggl = QString())
    {
        db::runSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz) "
                                  "values (?,?,?,'','','','','','')"),
                   {code, name, cggl});
    }
    // The password goes in through password::hashPassword, as the dialogs store it, and a_zreoje
    // is fixed at 2.5 so later checks can see whether a modify or a paste kept it (it reads back
    // as "2.5").
    static void addOperator(const QString &code, const QString &name, const QString &role, const QString &pwd)
    {
        db::runSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_zreoje,a_pwd) values (?,?,?,?,?)"),
                   {code, name, role, 2.5, password::hashPassword(pwd)});
    }
    // Puts the list's current row on the row of that code.
    static void pick(DataGrid *g, const QString &field, const QString &code)
    {
        // Every row is scanned, so with duplicate codes the last match becomes current. With no
        // match the current row stays where it was, and the following button call acts on that row
        // instead.
        for (int i = 0; i < g->rowCount(); ++i)
            if (g->text(i, field) == code)
                g->setCurrentRow(i);
    }
    static QStringList names()
    {
        QStringList out;
        // Ordered by id so names() lists operators in insertion order, with the seeded admin
        // first; the QCOMPARE of whole lists depends on that order.
        const RowSet rs = db::readRows(QStringLiteral("select a_name from jxc_admin order by id"));
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.text(r, 0);
        return out;
    }
    static QStringList rightsOfRole(const QString &code)
    {
        // Only row 0 is read, so the result holds one role's seven columns in the order cggl,
        // xsgl, kcgl, wlzk, tjgl, rcgl, qtcz, the same order the expected lists use.
        const RowSet rs = db::readRows(QStringLiteral("select cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz from jxc_role "
                                                      "where r_sn=?"),
                                       {code});
        QStringList out;
        for (int c = 0; c < rs.columnCount(); ++c)
            out << rs.text(0, c);
        return out;
    }

private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        // Runs before every test function and every data row, so rows added by one row of a
        // data-driven test never leak into the next.
        testenv::freshBusinessDatabase();
        // Makes the seeded built-in operator and its role the current login; passwordChange
        // switches curAdmin to act as another operator.
        curAdmin = QStringLiteral("admin");
        curRole = QStringLiteral("100001");
        // Clears the record so shownTexts() holds only the messages raised by the current test.
        msg::clearShown();
    }

    void shellRegistersItsWindows()
    {
        // Empties the registry before and after, so the check sees only what registerShellWindows
        // adds and leaves nothing for later tests.
        modules::reset();
        registerShellWindows();
        QWidget owner;
        for (const char *cls : {"TF_Admin", "TF_Role", "TF_PwdModi"}) {
            QDialog *w = modules::window(QString::fromLatin1(cls), &owner);
            // Comparing the class name proves each name maps to its own dialog class, not merely
            // that some window was created.
            QVERIFY2(w && QString::fromLatin1(w->metaObject()->className()) == QLatin1String(cls), cls);
        }
        modules::reset();
    }

    // ---- roles -------------------------------------------------------------------------

    void selectAllSavesEveryPosition()
    {
        TF_Role list;
        list.show();
        // Runs when btn_AddClick opens the add dialog. F5 in the name field saves, the same key
        // the other dialogs use to confirm.
        whenModal([](QWidget *w) {
            auto *d = qobject_cast<TF_Role_Add *>(w);
            QVERIFY(d);
            d->tname()->setText(QStringLiteral(" 店长 "));
            d->chkSele()->click();
            QTest::keyClick(d->tname(), Qt::Key_F5);
        });
        list.btn_AddClick();
        // The seed holds role 100001, so the first new role gets the next code, 100002. The stored
        // name is " 店长 " with its spaces trimmed.
        const QString code = QStringLiteral("100002");
        QCOMPARE(value(QStringLiteral("select r_name from jxc_role where r_sn=?"), {code}), QStringLiteral("店长"));
        // cggl, xsgl, kcgl, wlzk, tjgl, rcgl, qtcz
        QCOMPARE(rightsOfRole(code), (QStringList{QString(12, '1'), QString(13, '1'), QString(4, '1'), QString(11, '1'),
                                                  QString(7, '1'), QString(), QString(15, '1')}));
        // The list reloads after the save: the seed plus the new role give two rows, and the
        // footer counts them.
        QCOMPARE(list.grid()->rowCount(), 2);
        QCOMPARE(list.grid()->footerText(0), QStringLiteral("记录数：2"));
        QCOMPARE(list.grid()->text(1, QStringLiteral("r_name")), QStringLiteral("店长"));
    }

    void shortStringLoadsUntickedAndSavesFullLength()
    {
        // cggl "1011" has 4 characters and qtcz "0000010" has 7, both shorter than their full
        // widths of 12 and 15. Positions past the end must load unticked.
        addRole(QStringLiteral("100002"), QStringLiteral("采购"), QStringLiteral("1011"));
        db::runSql(QStringLiteral("update jxc_role set qtcz='0000010' where r_sn='100002'"));
        TF_Role list;
        list.show();
        pick(list.grid(), QStringLiteral("r_sn"), QStringLiteral("100002"));
        whenModal([](QWidget *w) {
            auto *d = qobject_cast<TF_Role_Modi *>(w);
            QVERIFY(d);
            QCOMPARE(d->tname()->text(), QStringLiteral("采购"));
            QTreeWidget *t = d->chkTree();
            // The tree has six categories, while the role table has seven rights columns; rcgl
            // stays empty in every saved result.
            QCOMPARE(t->topLevelItemCount(), 6);
            QCOMPARE(t->topLevelItem(0)->text(0), QStringLiteral("入库管理"));
            QCOMPARE(t->topLevelItem(0)->child(2)->text(0), QStringLiteral("采购退货录入"));
            QCOMPARE(t->topLevelItem(5)->child(9)->text(0), QStringLiteral("备份/恢复数据库"));
            QStringList ticked;
            for (int i = 0; i < t->topLevelItemCount(); ++i)
                for (int j = 0; j < t->topLevelItem(i)->childCount(); ++j)
                    if (t->topLevelItem(i)->child(j)->checkState(0) == Qt::Checked)
                        ticked << t->topLevelItem(i)->child(j)->text(0);
            // cggl "1011" ticks children 0, 2 and 3 of the first category. The '1' at index 5 of
            // qtcz ticks 操作员设置. Every other box stays clear.
            QCOMPARE(ticked, (QStringList{QStringLiteral("采购入库录入"), QStringLiteral("采购退货录入"),
                                          QStringLiteral("采购退货审核"), QStringLiteral("操作员设置")}));
            // A category ticks all its rights at once.
            t->topLevelItem(2)->setCheckState(0, Qt::Checked);
            // Saving pads each string to its full width with '0': "1011" becomes "101100000000",
            // the empty xsgl becomes 13 zeros, and the ticked third category writes "1111" into
            // kcgl.
            d->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        });
        list.btn_ModiClick();
        QCOMPARE(rightsOfRole(QStringLiteral("100002")),
                 (QStringList{QStringLiteral("101100000000"), QString(13, '0'), QStringLiteral("1111"), QString(11, '0'),
                              QString(7, '0'), QString(), QStringLiteral("000001000000000")}));
        // The count stays at two, so modifying updates role 100002 in place rather than inserting
        // a copy.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_role")), QStringLiteral("2"));   // no new role
    }

    void roleRefusals_data()
    {
        QTest::addColumn<QString>("action");   // modi, dele
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("adminMoved");  // operator admin given another role first
        QTest::addColumn<QString>("refusal");
        // The rows also fix the order of the checks. For delete, the in-use check runs before the
        // administrator check, so role 100001 is refused as in use while admin still holds it.
        // Only after admin moves to 100002 does the administrator refusal show.
        QTest::newRow("administrator is not modified") << "modi" << "100001" << false << "系统管理员不能修改！";
        QTest::newRow("role in use, checked first") << "dele" << "100001" << false << "该角色已在使用，不能删除！";
        QTest::newRow("administrator not in use") << "dele" << "100001" << true << "系统管理员不能删除！";
        // After the move, role 100002 is held by admin, which has no documents; holding the role
        // is enough to refuse the delete.
        QTest::newRow("in use by an operator without documents")
            << "dele" << "100002" << true << "该角色已在使用，不能删除！";
    }
    void roleRefusals()
    {
        QFETCH(QString, action);
        QFETCH(QString, role);
        QFETCH(bool, adminMoved);
        QFETCH(QString, refusal);
        // Two roles exist in every row, so the count check at the end shows that nothing was
        // deleted.
        addRole(QStringLiteral("100002"), QStringLiteral("收银"));
        if (adminMoved)
            db::runSql(QStringLiteral("update jxc_admin set r_sn='100002'"));
        const QStringList before = rightsOfRole(QStringLiteral("100001"));
        TF_Role list;
        list.show();
        pick(list.grid(), QStringLiteral("r_sn"), role);
        // Records any modal dialog that opens and closes it. The empty closed() list proves the
        // refusal came before any edit dialog appeared.
        testenv::ModalCloser closer;
        if (action == QLatin1String("modi"))
            list.btn_ModiClick();
        else
            list.btn_DeleClick();
        QCOMPARE(msg::shownTexts(), QStringList{refusal});
        QCOMPARE(msg::shown().constFirst().caption, QStringLiteral("系统提示"));
        QVERIFY(closer.closed().isEmpty());
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_role")), QStringLiteral("2"));
        // Compares all seven rights strings of role 100001, so a refused modify cannot have
        // rewritten the administrator's rights.
        QCOMPARE(rightsOfRole(QStringLiteral("100001")), before);
    }

    void roleDeleteAsksFirst()
    {
        addRole(QStringLiteral("100002"), QStringLiteral("收银"));
        TF_Role list;
        list.show();
        pick(list.grid(), QStringLiteral("r_sn"), QStringLiteral("100002"));
        // The first confirmation gets No, and the role count stays at two.
        msg::queueAnswer(msg::Answer::No);
        list.btn_DeleClick();
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_role")), QStringLiteral("2"));
        // The role is picked again before the second delete. That call has no queued answer, and
        // the test expects it to go ahead, so with nothing queued msg answers in a way that lets
        // the delete proceed.
        pick(list.grid(), QStringLiteral("r_sn"), QStringLiteral("100002"));
        list.btn_DeleClick();
        // Both attempts show the same confirmation, and the first one carries the 信息提醒 caption.
        QCOMPARE(msg::shownTexts(), QStringList(2, QStringLiteral("您确定要删除选中的角色吗？")));
        QCOMPARE(msg::shown().constFirst().caption, QStringLiteral("信息提醒"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_role")), QStringLiteral("1"));
        // After the delete the grid is reloaded and shows only the seeded administrator role.
        QCOMPARE(list.grid()->rowCount(), 1);
    }

    void roleNameMustBeGiven()
    {
        TF_Role_Add d;
        d.show();
        // A name made only of spaces is empty once trimmed, so it gets the required-name refusal.
        // The dialog stays open and only the seeded role remains.
        d.tname()->setText(QStringLiteral("   "));
        d.btnOKClick();
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("角色名称必须填写！")});
        QVERIFY(d.isVisible());
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_role")), QStringLiteral("1"));
        // The name field refuses the filtered characters as they are typed.
        d.tname()->clear();
        // The apostrophe, percent sign and equals sign are dropped as they are typed, leaving
        // "abcd".
        QTest::keyClicks(d.tname(), QStringLiteral("a'b%c=d"));
        QCOMPARE(d.tname()->text(), QStringLiteral("abcd"));
    }

    // ---- operators ---------------------------------------------------------------------

    void operatorSaveRefusals_data()
    {
        QTest::addColumn<QString>("dialog");   // add, modi
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("pwd1");
        QTest::addColumn<QString>("refusal");
        // The rows fix the order of the checks: an empty name is refused before a password
        // mismatch, and a mismatch before a duplicate name.
        QTest::newRow("add, no name, passwords differ") << "add" << " " << "1" << "2" << "用户名称必须填写！";
        QTest::newRow("add, passwords differ, name taken") << "add" << "admin" << "1" << "2" << "两次密码输入不一致！";
        // " admin " matches admin once trimmed. The passwords " 1" and "1 " count as equal, since
        // the refusal is the duplicate name and not a mismatch, so both are trimmed before they
        // are compared.
        QTest::newRow("add, name taken") << "add" << " admin " << " 1" << "1 " << "用户名称不能重复！";
        // On modify, one filled field against an empty one is still a mismatch.
        QTest::newRow("modi, passwords differ") << "modi" << "收银" << "1" << "" << "两次密码输入不一致！";
        QTest::newRow("modi, another's name") << "modi" << "admin" << "" << "" << "用户名称不能重复！";
        // The ^ and ` characters are refused, with a message of their own.
        QTest::newRow("add, a character the stored form drops")
            << "add" << "小李" << "ab^c" << "ab^c" << "密码中不能使用^或`字符，请重新输入！";
    }
    void operatorSaveRefusals()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, name);
        QFETCH(QString, pwd);
        QFETCH(QString, pwd1);
        QFETCH(QString, refusal);
        addRole(QStringLiteral("100002"), QStringLiteral("收银"));
        // Operator 收银 with password "7" is the row picked for modify. Its hash is kept so the end
        // of the test can show that no refused save replaced it.
        addOperator(QStringLiteral("100002"), QStringLiteral("收银"), QStringLiteral("100002"), QStringLiteral("7"));
        TF_Admin list;
        list.show();
        pick(list.grid(), QStringLiteral("a_sn"), QStringLiteral("100002"));
        const QString pwdBefore = pwdOf(QStringLiteral("收银"));
        whenModal([&](QWidget *w) {
            // AdminEditDialog is cast to for both the add and the modify dialogs, so the same
            // callback serves both kinds of row.
            auto *d = qobject_cast<AdminEditDialog *>(w);
            QVERIFY(d);
            d->tname()->setText(name);
            d->tpwd()->setText(pwd);
            d->tpwd1()->setText(pwd1);
            d->btnOKClick();
            QVERIFY(d->isVisible());   // stays open with what was typed
            QCOMPARE(d->tpwd()->text(), pwd);
            // Closing the dialog ends the modal call, so btn_AddClick or btn_ModiClick returns and
            // the database checks can run.
            d->reject();
        });
        if (dialog == QLatin1String("add"))
            list.btn_AddClick();
        else
            list.btn_ModiClick();
        QCOMPARE(msg::shownTexts(), QStringList{refusal});
        // Both operators keep their names, in id order, so neither an insert nor a rename got
        // through.
        QCOMPARE(names(), (QStringList{QStringLiteral("admin"), QStringLiteral("收银")}));
        QCOMPARE(pwdOf(QStringLiteral("收银")), pwdBefore);
    }

    void addOperatorStoresAHash_data()
    {
        QTest::addColumn<QString>("typed");
        // The spaces and signs show that the password is stored only as a hash, whatever
        // characters it holds.
        QTest::newRow("password") << " a-b/c(1) ";
        QTest::newRow("empty password stays empty") << "";
    }
    void addOperatorStoresAHash()
    {
        QFETCH(QString, typed);
        addRole(QStringLiteral("100002"), QStringLiteral("收银"));
        TF_Admin list;
        list.show();
        whenModal([&](QWidget *w) {
            auto *d = qobject_cast<TF_Admin_Add *>(w);
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("增加操作员"));
            // The combo lists the seeded 系统管理员 and the added 收银, and starts on the first one.
            QCOMPARE(d->comRole()->count(), 2);
            QCOMPARE(d->comRole()->currentText(), QStringLiteral("系统管理员"));
            d->tname()->setText(QStringLiteral(" 小王'1 "));
            d->comRole()->setCurrentIndex(1);
            d->tpwd()->setText(typed);
            d->tpwd1()->setText(typed);
            // F5 in the second password field saves the dialog.
            QTest::keyClick(d->tpwd1(), Qt::Key_F5);
        });
        list.btn_AddClick();
        QVERIFY(msg::shownTexts().isEmpty());
        const RowSet rs = db::readRows(QStringLiteral("select a_sn,a_name,r_sn,a_zreoje,a_pwd from jxc_admin "
                                                      "where a_sn='100002'"));
        QCOMPARE(rs.rowCount(), 1);
        // The name is trimmed and its ASCII apostrophe is stored as the ‘ character. Later logins
        // must use that stored form.
        QCOMPARE(rs.text(0, 1), QStringLiteral("小王‘1"));
        QCOMPARE(rs.text(0, 2), QStringLiteral("100002"));
        // A new operator gets a_zreoje "0", where addOperator writes 2.5.
        QCOMPARE(rs.text(0, 3), QStringLiteral("0"));
        const QString stored = rs.text(0, 4);
        if (typed.isEmpty()) {
            // An empty password is stored as an empty field rather than as the hash of an empty
            // string, yet checkOperator still accepts the empty password.
            QCOMPARE(stored, QString());
        } else {
            QVERIFY(password::isHash(stored));
            QVERIFY(!stored.contains(QStringLiteral("a-b/c")));
        }
        QVERIFY(password::checkOperator(QStringLiteral("小王‘1"), typed));
        QVERIFY(!password::checkOperator(QStringLiteral("小王‘1"), QStringLiteral("x")));
        // The list shows the new operator as its current row.
        QCOMPARE(list.grid()->rowCount(), 2);
        QCOMPARE(list.grid()->footerText(0), QStringLiteral("数量：2"));
        // r_name shows the role name for each operator, so after a reload the new row reads 收银 for
        // code 100002.
        QCOMPARE(list.grid()->text(1, QStringLiteral("r_name")), QStringLiteral("收银"));
        QCOMPARE(list.grid()->currentRow(), 1);
    }

    void modifyKeepsRoleByCodeAndPassword_data()
    {
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("loginWith");
        // Both password fields left empty keep the old hash, so logging in with "old" still works.
        QTest::newRow("fields left empty keep the password") << "" << "old";
        // Fields holding only spaces count as empty once trimmed and also keep the old password.
        QTest::newRow("blanks keep it too") << "  " << "old";
        QTest::newRow("a new password") << "new-1/2" << "new-1/2";
    }
    void modifyKeepsRoleByCodeAndPassword()
    {
        QFETCH(QString, pwd);
        QFETCH(QString, loginWith);
        // Two roles of one name: the operator stays in the second.
        addRole(QStringLiteral("100002"), QStringLiteral("收银"));
        addRole(QStringLiteral("100003"), QStringLiteral("收银"));
        // The operator holds 100003, the second of two roles that share the name 收银.
        addOperator(QStringLiteral("100002"), QStringLiteral("小李"), QStringLiteral("100003"), QStringLiteral("old"));
        TF_Admin list;
        list.show();
        pick(list.grid(), QStringLiteral("a_sn"), QStringLiteral("100002"));
        whenModal([&](QWidget *w) {
            auto *d = qobject_cast<TF_Admin_Modi *>(w);
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("修改操作员"));
            QCOMPARE(d->tname()->text(), QStringLiteral("小李"));
            // The combo holds 系统管理员, 收银 (100002) and 收银 (100003). Index 2 shows the role was
            // chosen by its code, since the first 收银 has the same name.
            QCOMPARE(d->comRole()->currentIndex(), 2);
            QVERIFY(d->comRole()->isEnabled());
            QCOMPARE(d->tpwd()->text(), QString());   // never the stored form
            QCOMPARE(d->tpwd1()->text(), QString());
            d->tname()->setText(QStringLiteral("小李2"));
            d->tpwd()->setText(pwd);
            d->tpwd1()->setText(pwd);
            d->btnOKClick();
        });
        list.btn_ModiClick();
        QVERIFY(msg::shownTexts().isEmpty());
        // The save must write back code 100003. Matching the role by name would land on 100002.
        QCOMPARE(value(QStringLiteral("select r_sn from jxc_admin where a_sn='100002'")), QStringLiteral("100003"));
        // a_zreoje keeps 2.5, so modify does not rewrite that field.
        QCOMPARE(value(QStringLiteral("select a_zreoje from jxc_admin where a_sn='100002'")), QStringLiteral("2.5"));
        QVERIFY(password::checkOperator(QStringLiteral("小李2"), loginWith));
        // Even when the password is kept, the stored value is a hash checked under the new name
        // 小李2.
        QVERIFY(password::isHash(pwdOf(QStringLiteral("小李2"))));
        // The grid reloads, and its last row shows the renamed operator.
        QCOMPARE(list.grid()->text(list.grid()->rowCount() - 1, QStringLiteral("a_name")), QStringLiteral("小李2"));
    }

    void builtInOperatorKeepsItsRole()
    {
        addRole(QStringLiteral("100002"), QStringLiteral("收银"));
        TF_Admin list;
        list.show();
        // Nothing is picked, so the first row stays current, which is the built-in operator
        // 100001.
        whenModal([](QWidget *w) {
            auto *d = qobject_cast<TF_Admin_Modi *>(w);
            QVERIFY(d);
            // The built-in operator's role cannot be changed from the dialog, and it stays 系统管理员.
            QVERIFY(!d->comRole()->isEnabled());
            QCOMPARE(d->comRole()->currentText(), QStringLiteral("系统管理员"));
            d->tname()->setText(QStringLiteral("boss"));   // its own name again is no duplicate
            d->tpwd()->setText(QStringLiteral("p"));
            d->tpwd1()->setText(QStringLiteral("p"));
            d->btnOKClick();
        });
        list.btn_ModiClick();
        QVERIFY(msg::shownTexts().isEmpty());
        // The rename to "boss" replaces admin, so the only operator left is boss.
        QCOMPARE(names(), QStringList{QStringLiteral("boss")});
        QVERIFY(password::checkOperator(QStringLiteral("boss"), QStringLiteral("p")));
    }

    void deleteOperator_data()
    {
        QTest::addColumn<QString>("code");
        // Inserting a header row with the operator's a_name is enough to count as business.
        QTest::addColumn<QString>("documentTable");   // a header naming the operator, "" none
        QTest::addColumn<QString>("refusal");         // "" asks and deletes
        QTest::newRow("purchase receipt") << "100002" << "jxc_jhd" << "该操作员已发生过业务，不能删除！";
        QTest::newRow("sale") << "100002" << "jxc_lsxsd" << "该操作员已发生过业务，不能删除！";
        // The business check runs before the built-in check, so admin with a document gets the
        // business refusal.
        QTest::newRow("built-in, business first") << "100001" << "jxc_jhd" << "该操作员已发生过业务，不能删除！";
        QTest::newRow("built-in") << "100001" << "" << "内置系统管理员不能删除！";
        // With no documents and no queued answer, the confirmation is shown and the delete goes
        // through.
        QTest::newRow("no documents") << "100002" << "" << "";
    }
    void deleteOperator()
    {
        QFETCH(QString, code);
        QFETCH(QString, documentTable);
        QFETCH(QString, refusal);
        // 收银 is created with the built-in role, so its role has no bearing on whether it can be
        // deleted.
        addOperator(QStringLiteral("100002"), QStringLiteral("收银"), QStringLiteral("100001"), QString());
        // Document headers name operators by a_name, so the name that goes into the header depends
        // on the code picked.
        const QString name = code == QLatin1String("100001") ? QStringLiteral("admin") : QStringLiteral("收银");
        if (!documentTable.isEmpty())
            db::runSql(QStringLiteral("insert into ") + documentTable + QStringLiteral(" (gl_djh,a_name) values (?,?)"),
                       {QStringLiteral("CJ16110310001"), name});
        TF_Admin list;
        list.show();
        pick(list.grid(), QStringLiteral("a_sn"), code);
        list.btn_DeleClick();
        if (refusal.isEmpty()) {
            QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("您确定要删除当前操作员吗！")});
            QCOMPARE(msg::shown().constFirst().caption, QStringLiteral("信息提醒"));
            QCOMPARE(names(), QStringList{QStringLiteral("admin")});
            // After the delete the grid reloads to the single seeded operator.
            QCOMPARE(list.grid()->rowCount(), 1);
        } else {
            QCOMPARE(msg::shownTexts(), QStringList{refusal});
            // A refusal deletes neither operator.
            QCOMPARE(names().size(), 2);
        }
    }

    void copyAndPasteOperator()
    {
        addRole(QStringLiteral("100002"), QStringLiteral("收银"));
        addOperator(QStringLiteral("100002"), QStringLiteral("收银"), QStringLiteral("100002"), QStringLiteral("k-1"));
        addOperator(QStringLiteral("100003"), QStringLiteral("会计"), QStringLiteral("100001"), QString());
        TF_Admin list;
        list.show();
        // Paste is disabled until something is copied.
        QVERIFY(!list.pasteAction()->isEnabled());
        pick(list.grid(), QStringLiteral("a_sn"), QStringLiteral("100002"));
        list.copyOperatorClick();
        QVERIFY(list.pasteAction()->isEnabled());
        // Each paste takes the next free code after 100003, giving 100004 and then 100005. The
        // name is "复制 " followed by the source name and the new code.
        list.pasteOperatorClick();
        list.pasteOperatorClick();
        QCOMPARE(names(), (QStringList{QStringLiteral("admin"), QStringLiteral("收银"), QStringLiteral("会计"),
                                       QStringLiteral("复制 收银100004"), QStringLiteral("复制 收银100005")}));
        const RowSet rs = db::readRows(QStringLiteral("select r_sn,a_zreoje,a_pwd from jxc_admin where a_sn='100005'"));
        // The copy keeps the source's role code and a_zreoje.
        QCOMPARE(rs.text(0, 0), QStringLiteral("100002"));
        QCOMPARE(rs.text(0, 1), QStringLiteral("2.5"));
        // The hash string is copied unchanged, so the copy logs in with the source's password
        // "k-1" under its own name.
        QCOMPARE(rs.text(0, 2), pwdOf(QStringLiteral("收银")));   // the hash moves
        QVERIFY(password::checkOperator(QStringLiteral("复制 收银100005"), QStringLiteral("k-1")));
        // The grid moves its current row to the last pasted operator.
        QCOMPARE(list.grid()->text(list.grid()->currentRow(), QStringLiteral("a_sn")), QStringLiteral("100005"));
        // A new showing of the list forgets the copy.
        list.hide();
        list.show();
        // Hiding and showing the list again clears the copy, so paste is disabled again.
        QVERIFY(!list.pasteAction()->isEnabled());
        list.pasteOperatorClick();
        // With nothing copied, paste adds no operator.
        QCOMPARE(names().size(), 5);
    }

    void searchFiltersNameOrCode()
    {
        addOperator(QStringLiteral("100002"), QStringLiteral("收银一"), QStringLiteral("100001"), QString());
        addOperator(QStringLiteral("100003"), QStringLiteral("收银二"), QStringLiteral("100001"), QString());
        // An operator whose role is gone is not listed.
        addOperator(QStringLiteral("100004"), QStringLiteral("收银三"), QStringLiteral("100099"), QString());
        TF_Admin list;
        list.show();
        // The footer counts three operators: admin and the two 收银 operators. 收银三 is left out
        // because role 100099 does not exist.
        QCOMPARE(list.grid()->footerText(0), QStringLiteral("数量：3"));
        // insert() puts the key in as if pasted. The search trims it and drops the apostrophe, so
        // the key becomes 收银 and matches 收银一 and 收银二.
        list.tkey()->insert(QStringLiteral(" 收'银 "));   // as pasted
        // F2 in the key field runs the same search as btnSearch2Click.
        QTest::keyClick(list.tkey(), Qt::Key_F2);
        QCOMPARE(list.grid()->rowCount(), 2);
        QCOMPARE(list.grid()->footerText(0), QStringLiteral("数量：2"));
        // The key is matched against codes as well, and "0003" finds only operator 100003.
        list.tkey()->setText(QStringLiteral("0003"));
        list.btnSearch2Click();
        QCOMPARE(list.grid()->rowCount(), 1);
        QCOMPARE(list.grid()->text(0, QStringLiteral("a_name")), QStringLiteral("收银二"));
        list.tkey()->clear();
        list.btnSearch2Click();
        // An empty key lists all three listed operators again.
        QCOMPARE(list.grid()->rowCount(), 3);
        // Esc closes the list and its query.
        QTest::keyClick(list.tkey(), Qt::Key_Escape);
        QVERIFY(!list.isVisible());
        // Closing with Esc also empties the grid, leaving no rows.
        QCOMPARE(list.grid()->rowCount(), 0);
    }

    // Names are stored through safeText2, which keeps "-" and brackets: the key keeps them
    // too, and a typed _ matches only itself (the field refuses %).
    void searchFindsSignsInNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("found");
        // "收银-A" finds 收银-A only. 收银A is left out, so the minus sign is kept in the key and not
        // removed.
        QTest::newRow("minus") << "收银-A" << QStringList{"收银-A"};
        QTest::newRow("brackets") << "(夜)" << QStringList{"收银(夜)"};
        // "_" finds nothing: none of the names contain an underscore, and it is not taken as a
        // wildcard.
        QTest::newRow("underscore") << "_" << QStringList{};
    }
    void searchFindsSignsInNames()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, found);
        // These add operators through operators::addOperator, which chooses their codes.
        operators::addOperator(QStringLiteral("收银-A"), QStringLiteral("100001"), QString());
        operators::addOperator(QStringLiteral("收银A"), QStringLiteral("100001"), QString());
        operators::addOperator(QStringLiteral("收银(夜)"), QStringLiteral("100001"), QString());
        TF_Admin list;
        list.show();
        list.tkey()->setText(key);
        list.btnSearch2Click();
        QStringList shown;
        for (int r = 0; r < list.grid()->rowCount(); ++r)
            shown << list.grid()->text(r, QStringLiteral("a_name"));
        QCOMPARE(shown, found);
    }

    // ---- password change ---------------------------------------------------------------

    void passwordChange_data()
    {
        QTest::addColumn<QString>("oldPwd");
        QTest::addColumn<QString>("newPwd");
        QTest::addColumn<QString>("newPwd2");
        QTest::addColumn<QString>("shown");
        // A mismatch between the new passwords is reported before the current password is checked,
        // so "wrong" is never checked in this row.
        QTest::newRow("new ones differ") << "wrong" << "a" << "b" << "新密码和验证密码不一致，不能修改密码！";
        QTest::newRow("wrong current") << "wrong" << "a" << "a" << "当前密码错误，不能修改密码！";
        // The ` character in a new password is refused before anything is stored, so "old" still
        // works.
        QTest::newRow("a character the stored form drops") << "old" << "Zj`2026" << "Zj`2026"
                                                           << "密码中不能使用^或`字符，请重新输入！";
        // " old " is accepted as the current password, and " a-b/c" equals "a-b/c", so the
        // password fields are trimmed before they are compared.
        QTest::newRow("changed") << " old " << "a-b/c" << " a-b/c" << "密码修改成功！";
        // An empty new password is allowed and stored as an empty field, as the checks on the
        // stored value confirm.
        QTest::newRow("changed to empty") << "old" << "" << "" << "密码修改成功！";
    }
    void passwordChange()
    {
        QFETCH(QString, oldPwd);
        QFETCH(QString, newPwd);
        QFETCH(QString, newPwd2);
        QFETCH(QString, shown);
        addOperator(QStringLiteral("100002"), QStringLiteral("收银"), QStringLiteral("100001"), QStringLiteral("old"));
        // The dialog acts on the current operator, so setting curAdmin makes it show and change
        // 收银.
        curAdmin = QStringLiteral("收银");
        TF_PwdModi d;
        d.show();
        QCOMPARE(d.aname()->text(), QStringLiteral("收银"));
        d.tOldPwd()->setText(oldPwd);
        d.tnewpwd()->setText(newPwd);
        d.tnewpwd2()->setText(newPwd2);
        // F5 in the last field saves, and every outcome, success or refusal, shows exactly one
        // message with the 系统提示 caption.
        QTest::keyClick(d.tnewpwd2(), Qt::Key_F5);
        QCOMPARE(msg::shownTexts(), QStringList{shown});
        QCOMPARE(msg::shown().constFirst().caption, QStringLiteral("系统提示"));
        const bool changed = shown == QStringLiteral("密码修改成功！");
        // The dialog closes only when the change succeeds; after a refusal it stays open.
        QCOMPARE(d.isVisible(), !changed);
        const QString stored = pwdOf(QStringLiteral("收银"));
        // The stored value never holds the new password as plain text.
        QVERIFY(!stored.contains(QStringLiteral("a-b")));
        // The old password stops working exactly when the change succeeds.
        QCOMPARE(password::checkOperator(QStringLiteral("收银"), QStringLiteral("old")), !changed);
        if (changed) {
            QCOMPARE(stored.isEmpty(), newPwd.isEmpty());
            QVERIFY(password::checkOperator(QStringLiteral("收银"), newPwd));
        }
        // Another operator's password is not touched.
        QVERIFY(password::checkOperator(QStringLiteral("admin"), QString()));
    }

    // The new-password fields take every character the login field takes: a password
    // typed twice is the password the next login needs, never a shortened one (the two
    // characters the stored form would drop are refused, see passwordChange).
    void passwordFieldsKeepEveryCharacterAndEnterMovesOn()
    {
        addOperator(QStringLiteral("100002"), QStringLiteral("收银"), QStringLiteral("100001"), QStringLiteral("old"));
        curAdmin = QStringLiteral("收银");
        // Holds the apostrophe, percent sign and equals sign that the name fields drop, to show
        // that the password fields keep them.
        const QString typed = QStringLiteral("Zj2026!%&',=?[\\]\"@");
        TF_PwdModi d;
        d.show();
        // Waiting until the window is active is needed before the focus checks, since focusWidget
        // has nothing to report until then.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(QApplication::focusWidget(), d.tOldPwd());
        QTest::keyClicks(d.tOldPwd(), QStringLiteral("old"));
        // Enter moves focus from the current password to the new one, and then on to the
        // confirming field.
        QTest::keyClick(d.tOldPwd(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.tnewpwd());
        QTest::keyClicks(d.tnewpwd(), typed);
        QCOMPARE(d.tnewpwd()->text(), typed);
        QTest::keyClick(d.tnewpwd(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.tnewpwd2());
        // Pressing Enter twice has not saved anything, so no message has been shown yet.
        QVERIFY(msg::shownTexts().isEmpty());   // Enter never saves
        QTest::keyClicks(d.tnewpwd2(), typed);
        QCOMPARE(d.tnewpwd2()->text(), typed);
        QTest::keyClick(d.tnewpwd2(), Qt::Key_F5);
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("密码修改成功！")});
        QVERIFY(password::checkOperator(QStringLiteral("收银"), typed));
        // "Zj2026" is the password cut off at its first sign, and it must not log in; only the
        // whole typed password does.
        QVERIFY(!password::checkOperator(QStringLiteral("收银"), QStringLiteral("Zj2026")));
        QVERIFY(!password::checkOperator(QStringLiteral("收银"), QStringLiteral("old")));
    }
};

// Builds the test application and runs every private slot in order, with the data functions run
// before their tests.
QTEST_MAIN(TestOperators)
#include "tst_operators.moc"
