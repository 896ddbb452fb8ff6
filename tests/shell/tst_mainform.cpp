// The login and the main window: passwords, the session, re-login, the rights gate, the
// start-up timer and the exit question.

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/schema/startup.h"
#include "core/schema/upgrade.h"
#include "core/session/password.h"
#include "core/session/paylogqueue.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/data/durablefile.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "shell/links.h"
#include "shell/loading.h"
#include "shell/login.h"
#include "shell/mainform.h"
#include "shell/modules.h"
#include "shell/mryt.h"
#include "tests/common/modal.h"
#include "tests/common/smalldisk.h"
#include "tests/common/testenv.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>
#include <optional>

using testenv::whenModal;

class TestMainForm : public QObject
{
    Q_OBJECT

    static QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }
    // Reads every jxc_log note in id order, so a test can compare the exact sequence of entries a
    // step wrote. An empty list means nothing was logged.
    static QStringList logNotes()
    {
        QStringList notes;
        const RowSet rs = db::readRows(QStringLiteral("select log_note from jxc_log order by id"));
        for (int r = 0; r < rs.rowCount(); ++r)
            notes << rs.text(r, 0);
        return notes;
    }
    // The button is found by the object name btnOK and used without a null check, so w must
    // contain one.
    static void clickOk(QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("btnOK"))->click(); }
    // Fills the password field and presses OK. If w is not a login window, QVERIFY fails the test
    // and returns from this helper only, before anything is typed.
    static void login(QWidget *w, const QString &pwd)
    {
        auto *l = qobject_cast<TF_Login *>(w);
        QVERIFY(l);
        l->tpwd()->setText(pwd);
        clickOk(l);
    }
    // Rebuilds role 100002 with every rights column empty, then writes rights into the one named
    // column. The column name is joined into the SQL text, so it must be one of the columns listed
    // in the insert.
    static void setRole(const QString &column, const QString &rights)
    {
        // Deleting first means each data row starts from a single role row with no rights set by
        // an earlier row.
        db::runSql(QStringLiteral("delete from jxc_role where r_sn='100002'"));
        db::runSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz) "
                                  "values ('100002','测试','','','','','','','')"));
        db::runSql(QStringLiteral("update jxc_role set ") + column + QStringLiteral("=? where r_sn='100002'"),
                   {rights});
        // The session globals are set directly, so the main form's rights check reads this role
        // without any login.
        curAdmin = QStringLiteral("admin");
        curRole = QStringLiteral("100002");
    }
    // A module window that only notes how often it was made.
    static int registerFake(const QString &cls)
    {
        static QHash<QString, int> made;
        made[cls] = 0;
        modules::registerWindow(cls, [cls](QWidget *owner) {
            ++made[cls];
            auto *d = new QDialog(owner);
            d->setObjectName(cls);
            return d;
        });
        return 0;
    }

    // Owned by the fixture: init makes a new main window and cleanup destroys it, so no test sees
    // another test's window state.
    QScopedPointer<TF_MainForm> mf;

private slots:
    // Runs once. Besides the default set, the catalogue gains a usable set 100000 and a set 100009
    // with zt_forbid=1, which the login list must leave out.
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        initPara();
        // The catalogue: the built-in set, and a second set listed after it although its
        // code comes first (the default set leads).
        testenv::freshCatalogue();
        db::runSqlZt(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_dbname) "
                                    "values ('100000','分店',0,0,'jxc_100000.mdb')"));
        db::runSqlZt(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_dbname) "
                                    "values ('100009','停用',0,1,'jxc_100009.mdb')"));
        db::closeZtDb();
        // The second set gets its own business file, so choosing it in the login can connect.
        testenv::freshBusinessDatabase(QStringLiteral("jxc_100000.mdb"));
    }
    // The form is made only after the database, the message record and the module registry are
    // reset, so it starts from the clean state.
    void init()
    {
        testenv::freshBusinessDatabase();
        msg::clearShown();
        modules::reset();
        mf.reset(new TF_MainForm);
    }
    // The form goes first, then the payment queue's run state, its pending file for jxc.mdb and
    // the session. A queued charge or a login left by one test would otherwise show up in the
    // next.
    void cleanup()
    {
        mf.reset();
        paylogqueue::resetRun();
        QFile::remove(paylogqueue::filePath(QStringLiteral("jxc.mdb")));
        session::reset();
    }

    void loginListsTheSetsAndHintsAnEmptyPassword()
    {
        TF_Login l;
        l.show();
        // Two entries, not three: the forbidden set 100009 is not offered.
        QCOMPARE(l.comZt()->count(), 2);
        QCOMPARE(l.comZt()->itemText(0), QStringLiteral("总店"));
        QCOMPARE(l.comZt()->itemText(1), QStringLiteral("分店"));
        QCOMPARE(l.comAdmin()->currentText(), QStringLiteral("admin"));
        QCOMPARE(l.lMsg()->text(), QStringLiteral("初始密码为空"));
        QVERIFY(l.windowTitle().endsWith(QStringLiteral("岚栖管理系统 ---- 操作员登录")));
        // With a password the hint goes (re-read on the next showing).
        password::setOperatorPassword(QStringLiteral("admin"), QStringLiteral("x"));
        l.hide();
        l.show();
        QCOMPARE(l.lMsg()->text(), QString());
        // Choosing a set reconnects at once.
        l.comZt()->setCurrentIndex(1);
        // Picking the set connects to its file at once, and the hint is recomputed for that set's
        // operator, whose password is still empty.
        QCOMPARE(db::currentDbFile(), QStringLiteral("jxc_100000.mdb"));
        QCOMPARE(l.lMsg()->text(), QStringLiteral("初始密码为空"));
        l.hide();
        // Resets the default books file, which received the password set above.
        testenv::freshBusinessDatabase();
    }

    // The quick check reads the whole books file: at start-up and in the login it runs
    // once for each file, however often a set is picked or the operator logs in again.
    void integrityCheckOncePerBooksFile()
    {
        // Closing all connections and forgetting which files were checked makes every file count
        // as unchecked. The before value limits the count to this test.
        db::closeAll();
        db::forgetIntegrityChecks();
        const int before = db::integrityChecksRun();
        startup::prepareDataFolder();
        F_DataModule->DataModuleCreate();
        TF_Login l;
        l.show();
        // Alternating picks visit each set twice, yet the expected total still allows one check
        // per file.
        for (int pick : {1, 0, 1, 0})
            l.comZt()->setCurrentIndex(pick);
        login(&l, QString());
        QCOMPARE(curAdmin, QStringLiteral("admin"));
        // With seleMode set to hb, this showing acts as the re-login the main form opens, where
        // cancelling returns to the session instead of ending the program.
        seleMode = QStringLiteral("hb");
        l.show();
        l.comZt()->setCurrentIndex(1);
        l.btnCancelClick();
        seleMode.clear();
        // jxc.mdb, codeinfo.dll and jxc_100000.mdb; the server checks its own pages.
        QCOMPARE(db::integrityChecksRun() - before, testenv::isPg() ? 0 : 3);
    }

    void goodLogin_data()
    {
        // The typed text differs from the stored one in surrounding spaces and, in the last row,
        // in the quote mark. The login must still accept it.
        QTest::addColumn<QString>("storedPwd");   // a_pwd before: "" none, "hash:x", or plain text
        QTest::addColumn<QString>("typed");
        QTest::newRow("no password") << "" << "  ";
        QTest::newRow("hashed") << "hash:a(b)+c-d/e" << "a(b)+c-d/e";
        QTest::newRow("plain from an older database") << "it‘s" << " it's ";
    }
    void goodLogin()
    {
        QFETCH(QString, storedPwd);
        QFETCH(QString, typed);
        // mid(5) drops the five characters of "hash:", so "hash:a(b)+c-d/e" stores a hash of
        // "a(b)+c-d/e", which is the typed text.
        if (storedPwd.startsWith(QLatin1String("hash:")))
            password::setOperatorPassword(QStringLiteral("admin"), storedPwd.mid(5));
        else
            db::runSql(QStringLiteral("update jxc_admin set a_pwd=?"), {storedPwd});
        // An empty cs_employdate stands for an old schema. After the login it must equal the last
        // upgrade step key.
        db::runSql(QStringLiteral("update jxc_xtcs set cs_employdate=''"));   // an old schema

        // Runs inside the modal login. A wrong password first must give exactly one message with
        // the system caption, clear the field and keep the window up. Then the row's password logs
        // in.
        whenModal([&](QWidget *w) {
            login(w, QStringLiteral("wrong"));
            QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("用户密码不正确，请重新输入！")});
            QCOMPARE(msg::shown().constFirst().caption, QStringLiteral("系统提示"));
            QCOMPARE(qobject_cast<TF_Login *>(w)->tpwd()->text(), QString());
            QVERIFY(w->isVisible());
            login(w, typed);
        });
        // start returns true only after a login was accepted. The session globals below are what
        // that login filled in.
        QVERIFY(mf->start());
        QVERIFY(F_Login->accepted());
        QCOMPARE(curAdmin, QStringLiteral("admin"));
        QCOMPARE(curRole, QStringLiteral("100001"));
        QCOMPARE(curDbName, QStringLiteral("jxc.mdb"));
        QCOMPARE(curZtName, QStringLiteral("总店"));
        QCOMPARE(loginFlag, QStringLiteral("1"));
        QVERIFY(!localIp.isEmpty());
        QCOMPARE(logNotes(), QStringList{QStringLiteral("登录系统")});
        QCOMPARE(mf->statusPane(QStringLiteral("RzStatusPane_Admin"))->text(), QStringLiteral("操作员：admin"));
        QCOMPARE(mf->statusPane(QStringLiteral("RzStatusPane_Rj"))->text(), QStringLiteral("当前帐套:总店"));
        QVERIFY(mf->timer1()->isActive());
        QCOMPARE(mf->timer1()->interval(), 200);
        QVERIFY(mf->windowTitle().contains(QStringLiteral("[") + SysPara.c_jc + QStringLiteral("] 2016V3")));
        QVERIFY(mf->isVisible());
        // Stopped so the start-up work does not fire later in this test.
        mf->timer1()->stop();
        // Never a password in plain text after a login.
        const QString after = value(QStringLiteral("select a_pwd from jxc_admin where a_name='admin'"));
        // An empty value is accepted only when nothing was stored. Any stored password, including
        // the plain one from an older database, must come out as a hash.
        QVERIFY(after.isEmpty() ? storedPwd.isEmpty() : password::isHash(after));
        // The login upgraded the schema.
        QCOMPARE(value(QStringLiteral("select cs_employdate from jxc_xtcs")), upgrade::stepKeys().constLast());
        // The operator's skin row exists.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_skin where a_name='admin'")), QStringLiteral("1"));
    }

    void cancellingTheFirstLoginEndsTheProgram()
    {
        whenModal([](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click(); });
        // Cancelling the first login makes start return false and ends the program, with no
        // operator and no log row.
        QVERIFY(!mf->start());
        QVERIFY(mf->programEnded());
        QCOMPARE(curAdmin, QString());
        QVERIFY(logNotes().isEmpty());
    }

    // A login whose writes fail (its log row on a full disk, or refused) says so once and
    // leaves the operator at the login window: no session, no start-up timer for the daily
    // tip and the stock alarm, no main window; Esc there ends the first login as usual.
    void loginThatCannotWriteStaysAtTheWindow_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("log refused") << false;
        QTest::newRow("full disk") << true;
    }
    void loginThatCannotWriteStaysAtTheWindow()
    {
        QFETCH(bool, fullDisk);
        // The small disk exists only in the full-disk row. Its files are copies, so the real data
        // folder is not touched.
        std::optional<SmallDisk> disk;
        const QString before = apppaths::programDir();
        if (fullDisk) {
            if (testenv::isPg())
                QSKIP("the disk of SQLite files only");
            disk.emplace(4096);
            if (!disk->isMounted())
                QSKIP("a small disk of the test's own needs the right to mount one");
            // Connections are closed before the three books files are copied onto the small disk.
            // The program folder is then pointed there and jxc.mdb is reconnected, so the login
            // writes onto that disk.
            db::closeAll();
            QVERIFY(QDir().mkpath(disk->path() + QStringLiteral("data")));
            for (const char *file : {"jxc.mdb", "codeinfo.dll", "jxc_100000.mdb"})
                QVERIFY(QFile::copy(apppaths::dataDir() + QLatin1String(file),
                                    disk->path() + QStringLiteral("data/") + QLatin1String(file)));
            apppaths::setProgramDir(disk->path());
            db::connectDb(QStringLiteral("jxc.mdb"));
        } else {
            // In the other row, inserts into jxc_log fail instead.
            QVERIFY(testenv::injectFailure(QStringLiteral("jxc_log"), QStringLiteral("INSERT")));
        }
        QStringList told;
        bool stayed = false;
        // The disk is filled only once the login window is up, so connecting and listing the sets
        // can still write. Messages are cleared so only the login's own count. Both results are
        // read before Esc ends the login.
        whenModal([&](QWidget *w) {
            if (disk)
                disk->fill();
            msg::clearShown();
            login(w, QString());
            told = msg::shownTexts();
            stayed = w->isVisible();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        // The outcome is read before restoring, because reconnecting could change the current
        // state.
        const bool started = mf->start();
        const bool timer = mf->timer1()->isActive();
        const QString admin = curAdmin;
        // Restoring the program folder and the connection comes before any check. A failing
        // QCOMPARE returns at once and would otherwise leave later tests on the small disk.
        if (disk) {
            disk->release();
            db::closeAll();
            apppaths::setProgramDir(before);
            db::connectDb(QStringLiteral("jxc.mdb"));
        }
        testenv::dropInjectedFailures();
        QCOMPARE(told.size(), 1);
        if (fullDisk)
            QVERIFY2(told.first().startsWith(durablefile::diskFullText()), qPrintable(told.first()));
        QVERIFY(stayed);
        QVERIFY(!started);
        QVERIFY(mf->programEnded());
        QVERIFY(!timer);
        QCOMPARE(admin, QString());
        QVERIFY(logNotes().isEmpty());
    }

    void cancelledReloginKeepsTheSessionAndItsSet()
    {
        whenModal([](QWidget *w) { login(w, QString()); });
        QVERIFY(mf->start());
        // Stopped so the start-up work cannot open windows during the re-login below.
        mf->timer1()->stop();
        whenModal([](QWidget *w) {
            auto *l = qobject_cast<TF_Login *>(w);
            // The main form opens its re-login window in the hb mode.
            QCOMPARE(seleMode, QStringLiteral("hb"));
            l->comZt()->setCurrentIndex(1);   // looks at the other set ...
            QCOMPARE(db::currentDbFile(), QStringLiteral("jxc_100000.mdb"));
            QTest::keyClick(l, Qt::Key_Escape);   // ... and cancels
        });
        // The click opens the login modally, and the handler registered above runs inside it.
        mf->findChild<QToolButton *>(QStringLiteral("btn_Login"))->click();
        QVERIFY(!mf->programEnded());
        QCOMPARE(seleMode, QString());
        QCOMPARE(curAdmin, QStringLiteral("admin"));
        QCOMPARE(curDbName, QStringLiteral("jxc.mdb"));
        QCOMPARE(curZtName, QStringLiteral("总店"));
        // Cancelling reconnects to the session's own file, although the combo had switched the
        // connection to jxc_100000.mdb.
        QCOMPARE(db::currentDbFile(), QStringLiteral("jxc.mdb"));

        // A re-login into the other set replaces the session and restarts the timer.
        whenModal([](QWidget *w) {
            qobject_cast<TF_Login *>(w)->comZt()->setCurrentIndex(1);
            login(w, QString());
        });
        mf->findChild<QToolButton *>(QStringLiteral("btn_Login"))->click();
        QCOMPARE(curDbName, QStringLiteral("jxc_100000.mdb"));
        QCOMPARE(mf->statusPane(QStringLiteral("RzStatusPane_Rj"))->text(), QStringLiteral("当前帐套:分店"));
        QVERIFY(mf->timer1()->isActive());
        mf->timer1()->stop();
        // Returns the connection to the default books file for cleanup and the tests after this
        // one.
        db::connectDb(QStringLiteral("jxc.mdb"));
    }

    // Each rights string holds one character per right. For btn_Menu1_Btn1, "0011111111111" has
    // '0' as its second character and is refused, while "01" has '1' there and opens TF_Cgjh. For
    // btn_Menu6_Btn5, the fifth character of qtcz decides: '0' in "1111011111111", '1' in
    // "000010000". kcgl "001" opens stock query from panel 3 but not from panel 5.
    void rightsGate_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("refusal");    // "" when granted
        QTest::addColumn<QString>("opens");      // the window granted
        QTest::newRow("no purchase right") << "cggl" << "0011111111111" << "btn_Menu1_Btn1" << "采购入库！" << "";
        QTest::newRow("purchase audit right only") << "cggl" << "01" << "btn_Menu1_Btn1" << "" << "TF_Cgjh";
        QTest::newRow("no settings right") << "qtcz" << "1111011111111" << "btn_Menu6_Btn5" << "系统设置！" << "";
        QTest::newRow("settings right") << "qtcz" << "000010000" << "btn_Menu6_Btn5" << "" << "TF_Xtcs";
        QTest::newRow("no sales right") << "xsgl" << "0" << "btn_Menu2_Btn1" << "商品销售！" << "";
        QTest::newRow("stock query, panel right only") << "cggl" << "00000000001" << "img_Menu1_Cangku"
                                                       << "商品库存查询！" << "";
        QTest::newRow("stock query, kcgl 3 only, panel 3") << "kcgl" << "001" << "img_Menu3_Cangku" << ""
                                                           << "TF_Kccx";
        QTest::newRow("stock query, kcgl 3 only, panel 5") << "kcgl" << "001" << "img_Menu8_Cangku"
                                                           << "商品库存查询！" << "";
        QTest::newRow("goods shortcut without the right") << "qtcz" << "0" << "btn_Menu3_Right1"
                                                          << "商品信息管理！" << "";
        QTest::newRow("year-end closing") << "qtcz" << "000000000001" << "btn_Menu6_BtnC" << "" << "TF_Nzjs";
    }
    void rightsGate()
    {
        QFETCH(QString, column);
        QFETCH(QString, rights);
        QFETCH(QString, button);
        QFETCH(QString, refusal);
        QFETCH(QString, opens);
        setRole(column, rights);
        for (const char *cls : {"TF_Cgjh", "TF_Kccx", "TF_Nzjs"})
            registerFake(QString::fromLatin1(cls));
        // Setting menuOpen to "x" shows which openings touch it: only TF_Cgjh sets it to "0".
        menuOpen = QStringLiteral("x");
        // The closer records the objectName of each modal window that comes up and closes it, so
        // the click returns.
        testenv::ModalCloser closer;
        mf->findChild<QToolButton *>(button)->click();
        if (refusal.isEmpty()) {
            QVERIFY(msg::shownTexts().isEmpty());
            QCOMPARE(closer.closed(), QStringList{opens});
            QCOMPARE(menuOpen, QString::fromLatin1(opens == QLatin1String("TF_Cgjh") ? "0" : "x"));
        } else {
            // A refusal is one message: the fixed prefix followed by the row's refusal text.
            QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("您没有权限进行") + refusal});
            QVERIFY(closer.closed().isEmpty());
        }
    }

    // The factory counts how often it runs. Two clicks show the window twice but make it once,
    // because the main form keeps it.
    void moduleWindowsAreMadeOnceAndKept()
    {
        int made = 0;
        modules::registerWindow(QStringLiteral("TF_Cgth"), [&made](QWidget *owner) {
            ++made;
            return new QDialog(owner);
        });
        // 100001 is the role the admin login ends with in goodLogin.
        curRole = QStringLiteral("100001");
        testenv::ModalCloser closer;
        mf->findChild<QToolButton *>(QStringLiteral("btn_Menu1_Btn2"))->click();
        mf->findChild<QToolButton *>(QStringLiteral("btn_Menu1_Btn2"))->click();
        QCOMPARE(made, 1);
        QCOMPARE(closer.closed().size(), 2);
    }

    // The keyboard reaches a module tile by Tab from the menu bar, and Enter or Space opens it.
    void tabAndEnterOpenATile()
    {
        int made = 0;
        modules::registerWindow(QStringLiteral("TF_Cgth"), [&made](QWidget *owner) {
            ++made;
            return new QDialog(owner);
        });
        curRole = QStringLiteral("100001");
        mf->show();
        mf->activateWindow();
        // Key events reach the form only once its window is active.
        QVERIFY(QTest::qWaitForWindowActive(mf.data()));
        auto *menu = mf->findChild<QToolButton *>(QStringLiteral("menu1_btn"));
        auto *tile = mf->findChild<QToolButton *>(QStringLiteral("btn_Menu1_Btn2"));
        menu->setFocus(Qt::TabFocusReason);
        // At most 40 Tab presses, so a tab order that never reaches the tile ends in a failed
        // compare rather than an endless loop.
        for (int i = 0; i < 40 && QApplication::focusWidget() != tile; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tile);
        testenv::ModalCloser closer;
        // Return and Space each open the tile. The count stays at one because the window is kept.
        QTest::keyClick(tile, Qt::Key_Return);
        QTest::keyClick(tile, Qt::Key_Space);
        QCOMPARE(made, 1);
        QCOMPARE(closer.closed().size(), 2);
        mf->hide();
    }

    // btn_Menu4_Btn2 has no registered window: no modal and no message box, only a status-bar note
    // naming the module.
    void moduleNotBuiltYetSaysSo()
    {
        curRole = QStringLiteral("100001");
        testenv::ModalCloser closer;
        mf->findChild<QToolButton *>(QStringLiteral("btn_Menu4_Btn2"))->click();
        QVERIFY(closer.closed().isEmpty());
        QVERIFY(msg::shownTexts().isEmpty());
        QVERIFY(mf->statusBar()->currentMessage().contains(QStringLiteral("进销存汇总表")));
    }

    // Both parameters accept "True"/"False". "0" is off and an empty value is on, for the tip as
    // well as the alarm.
    void startupTimer_data()
    {
        QTest::addColumn<QString>("mryt");
        QTest::addColumn<QString>("tx");
        QTest::addColumn<bool>("tip");
        QTest::addColumn<bool>("alarm");
        QTest::newRow("both on") << "True" << "True" << true << true;
        QTest::newRow("tip off") << "False" << "True" << false << true;
        QTest::newRow("zero is off, empty is on") << "0" << "" << false << true;
        QTest::newRow("empty tip on, alarm off") << "" << "False" << true << false;
        QTest::newRow("both off") << "False" << "0" << false << false;
    }
    void startupTimer()
    {
        QFETCH(QString, mryt);
        QFETCH(QString, tx);
        QFETCH(bool, tip);
        QFETCH(bool, alarm);
        registerFake(QStringLiteral("TF_Kcbj"));
        curRole = QStringLiteral("100002");   // the alarm needs no right here
        SysPara.cs_mryt = mryt;
        SysPara.cs_tx = tx;
        // The timer is started by hand and the slot is then called directly. The slot must stop
        // the timer, so the start-up work runs once.
        mf->timer1()->start(200);
        testenv::ModalCloser closer;
        mf->Timer1Timer();
        QVERIFY(!mf->timer1()->isActive());
        QStringList expected;
        if (tip)
            expected << QStringLiteral("TF_Mryt");
        if (alarm)
            expected << QStringLiteral("TF_Kcbj");
        // When both are on, the tip comes before the alarm.
        QCOMPARE(closer.closed(), expected);
    }

    // init cleared the registry and TF_Kcbj is not registered here, so even with the alarm on no
    // window opens.
    void stockAlarmNotBuiltYetShowsNothing()
    {
        SysPara.cs_mryt = QStringLiteral("False");
        SysPara.cs_tx = QStringLiteral("True");
        testenv::ModalCloser closer;
        mf->Timer1Timer();
        QVERIFY(closer.closed().isEmpty());
    }

    // The payment-query button is shown or hidden only when panel 2 is chosen, not when the
    // parameter changes.
    void paymentQueryFollowsItsParameter()
    {
        auto *pay = mf->findChild<QToolButton *>(QStringLiteral("btn_Menu2_BtnC"));
        SysPara.cs_wxzf = QStringLiteral("True");
        mf->menuClick(2);
        QVERIFY(!pay->isHidden());
        SysPara.cs_wxzf = QStringLiteral("False");
        QVERIFY(!pay->isHidden());   // until panel 2 is chosen again
        mf->menuClick(2);
        QVERIFY(pay->isHidden());
        // Unlike the start-up parameters, an empty cs_wxzf counts as off.
        SysPara.cs_wxzf = QString();   // empty is off here (strToBool)
        mf->menuClick(2);
        QVERIFY(pay->isHidden());
    }

    void exitQuestion()
    {
        curAdmin = QStringLiteral("admin");
        mf->show();
        // The queued No answers the exit question. close then returns false, and the window stays
        // up with nothing logged.
        msg::queueAnswer(msg::Answer::No);
        QVERIFY(!mf->close());
        QVERIFY(mf->isVisible());
        QVERIFY(!mf->programEnded());
        QCOMPARE(msg::shown().constFirst().caption, QStringLiteral("信息提醒"));
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("是否要退出系统？")});
        QVERIFY(logNotes().isEmpty());

        // Esc asks the same; Yes logs and ends.
        msg::queueAnswer(msg::Answer::Yes);
        QTest::keyClick(mf.data(), Qt::Key_Escape);
        QVERIFY(!mf->isVisible());
        QVERIFY(mf->programEnded());
        QCOMPARE(logNotes(), QStringList{QStringLiteral("退出系统")});
    }

    // A charge the payment log could not take: at the exit the operator reads which order
    // is missing and that it is kept; a login tells it again while the log refuses it, and
    // the next login that can writes it.
    void paymentsWaitingAtExitAndNextLogin()
    {
        whenModal([](QWidget *w) { login(w, QString()); });
        QVERIFY(mf->start());
        mf->timer1()->stop();
        // With inserts into jxc_wxfk failing, keep cannot store the row and saves it in the queue
        // file for the books instead.
        QVERIFY(testenv::injectFailure(QStringLiteral("jxc_wxfk"), QStringLiteral("INSERT")));
        paylogqueue::Entry row;
        row.fields = {{QStringLiteral("gl_djh"), QStringLiteral("XS161103001")},
                      {QStringLiteral("out_trade_no"), QStringLiteral("XS161103001")},
                      {QStringLiteral("total_fee"), qint64(1234)},
                      {QStringLiteral("transaction_id"), QStringLiteral("T0001")},
                      {QStringLiteral("wx_time"), QStringLiteral("2016-11-03 09:30:00")}};
        row.books = curDbName;
        // total_fee is in cents: 1234 is shown as 12.34 in the exit notice below.
        QVERIFY(!paylogqueue::keep(row).stored);
        const QString kept = paylogqueue::filePath(curDbName);
        msg::clearShown();
        msg::queueAnswer(msg::Answer::Yes);
        // The exit still proceeds after Yes. The waiting notice comes second, after the question.
        QVERIFY(mf->close());
        const QString waiting = QStringLiteral("以下收款记录还没有写入付款日志：\r\n\r\n单号 XS161103001，金额 12.34 元，"
                                               "时间 2016-11-03 09:30:00\r\n这些记录已保存在本机，不会丢失；下次收款、付款"
                                               "查询或登录该帐套时会自动写入付款日志，不会重复。");
        QCOMPARE(msg::shownTexts(), (QStringList{QStringLiteral("是否要退出系统？"), waiting}));
        // The file's place is a detail behind the box's button, not in its text.
        QCOMPARE(msg::shown().last().details, QStringLiteral("付款日志的待写文件：") + QDir::toNativeSeparators(kept));

        // A login while the log still refuses it tells it as the exit did; the next one
        // writes it.
        for (const bool refused : {true, false}) {
            if (!refused)
                testenv::dropInjectedFailures();
            paylogqueue::resetRun();
            session::reset();
            msg::clearShown();
            mf.reset(new TF_MainForm);
            whenModal([](QWidget *w) { login(w, QString()); });
            QVERIFY(mf->start());
            mf->timer1()->stop();
            QCOMPARE(msg::shownTexts().contains(waiting), refused);
        }
        // A count of one after both passes means the kept charge was written once and not
        // repeated. Its queue file is then deleted.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_wxfk where out_trade_no='XS161103001'")),
                 QStringLiteral("1"));
        QVERIFY(!QFile::exists(kept));
    }

    // The notice of charges missing from the payment log is the first thing after the
    // login and stays on top until it is closed: the daily tip and the stock alarm come
    // after it, never over it. The boxes open for real here, each running its own loop.
    void waitingPaymentsNoticeComesBeforeTheTipAndTheAlarm()
    {
        whenModal([](QWidget *w) { login(w, QString()); });
        QVERIFY(mf->start());
        mf->timer1()->stop();
        QVERIFY(testenv::injectFailure(QStringLiteral("jxc_wxfk"), QStringLiteral("INSERT")));
        // The guard drops the injected failure even when a check returns early.
        auto dropFailure = qScopeGuard([] { testenv::dropInjectedFailures(); });
        paylogqueue::Entry row;
        row.fields = {{QStringLiteral("gl_djh"), QStringLiteral("XS161103001")},
                      {QStringLiteral("out_trade_no"), QStringLiteral("XS161103001")},
                      {QStringLiteral("total_fee"), qint64(1234)},
                      {QStringLiteral("wx_time"), QStringLiteral("2016-11-03 09:30:00")}};
        row.books = curDbName;
        QVERIFY(!paylogqueue::keep(row).stored);
        // Turns the tip and the alarm on in the database, so the start-up timer would open both.
        db::runSql(QStringLiteral("update jxc_xtcs set cs_mryt=1,cs_tx=1"));
        registerFake(QStringLiteral("TF_Kcbj"));
        // A fresh run, so the login meets the queued charge as a new program would.
        paylogqueue::resetRun();
        session::reset();
        mf.reset(new TF_MainForm);

        msg::setScripted(false);
        auto scripted = qScopeGuard([] { msg::setScripted(true); });
        // Each window that comes up, in order, closed at once; whether the tip's timer was
        // running while the notice was up.
        QStringList seen;
        bool timerUnderTheNotice = false;
        // Polls every 5 ms for the active modal window. The login is answered, a message box is
        // recorded by its text up to the first "：\r\n", which is the notice heading, and any other
        // window by its objectName. Hiding each one ends its own event loop.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            if (qobject_cast<TF_Login *>(w)) {
                login(w, QString());
                return;
            }
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                seen << box->text().section(QStringLiteral("：\r\n"), 0, 0);
                // The check is whether timer1 was already running while the notice was up; it must
                // not be, so the tip and the alarm start only after the notice closes.
                timerUnderTheNotice = timerUnderTheNotice || mf->timer1()->isActive();
            } else {
                seen << w->objectName();
            }
            w->hide();
        });
        poll.start(5);
        QVERIFY(mf->start());
        // QTRY_COMPARE keeps processing events until all three have come up in this order, or its
        // timeout ends the test.
        QTRY_COMPARE(seen, (QStringList{QStringLiteral("以下收款记录还没有写入付款日志"), QStringLiteral("TF_Mryt"),
                                        QStringLiteral("TF_Kcbj")}));
        QVERIFY(!timerUnderTheNotice);
    }

    void keys()
    {
        mf->show();
        // The recorded seam logs desktop opens instead of performing them. It is cleared so only
        // F1's open is compared.
        seams::recorded().shellOpened.clear();
        QTest::keyClick(mf.data(), Qt::Key_F1);
        QCOMPARE(seams::recorded().shellOpened, QStringList{testenv::programDir() + QStringLiteral("readme.htm")});
        curAdmin = QStringLiteral("admin");
        testenv::ModalCloser closer;
        // F2 opens TF_Xtsd once an operator is set.
        QTest::keyClick(mf.data(), Qt::Key_F2);
        QCOMPARE(closer.closed(), QStringList{QStringLiteral("TF_Xtsd")});
        mf->hide();
    }

    // Without a desktop opener F1 shows the same page in the program's own help centre, and
    // a web address is named in a message.
    void helpWithoutDesktopOpener()
    {
        mf->show();
        seams::setShellOpenWorks(false);
        // The guard restores the desktop opener for later tests even if a check returns early.
        auto restore = qScopeGuard([] { seams::setShellOpenWorks(true); });
        {
            testenv::ModalCloser closer;
            QTest::keyClick(mf.data(), Qt::Key_F1);
            QCOMPARE(closer.closed(), QStringList{QStringLiteral("TF_Rjbz")});
        }
        msg::clearShown();
        QTest::mouseClick(mf->statusPane(QStringLiteral("RzStatusPane_Help")), Qt::LeftButton);
        // With no desktop opener, clicking the help pane names paraWebUrl in a message, at its
        // end.
        QCOMPARE(msg::shownTexts(), QStringList{links::noBrowserText(paraWebUrl)});
        QVERIFY(links::noBrowserText(paraWebUrl).endsWith(paraWebUrl));
        mf->hide();
    }

    // Runs once after the last test.
    void cleanupTestCase() { testenv::dropAll(); }
};

// QTEST_MAIN supplies main, which creates the application and runs every private slot. The moc
// include is needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
