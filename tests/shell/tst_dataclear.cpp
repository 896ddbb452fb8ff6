// Data clearing and the set-up wizard: the questions, the backup before clearing, the
// levels of clearing, the company step and the rights of the wizard's shortcuts.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/database/transaction.h"
#include "core/session/password.h"
#include "core/session/session.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "shell/dataclear.h"
#include "shell/guide.h"
#include "shell/modules.h"
#include "shell/sjql.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace stockfixture;

namespace {

const QString kBackupQuestion = QStringLiteral("系统初始化之前建议先备份数据库，现在是否备份数据库？");
const QString kDeleteQuestion = QStringLiteral("是否要删除所有营业数据？");

// Goods with stock, a department beyond the seeds, a document, a second operator with a
// role of its own, and admin with a password.
void businessData()
{
    goods(QStringLiteral("A"), 12, 5);
    supplier(QStringLiteral("200001"));
    purchase(QStringLiteral("CJ16110310001"), QStringLiteral("200001"), QStringLiteral("2016-11-03"), 60, 0);
    db::runSql(QStringLiteral("insert into jxc_dept (de_sn,de_name) values ('100006','销售部')"));
    db::runSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) values ('100002','bob','100002','')"));
    password::setOperatorPassword(QStringLiteral("admin"), QStringLiteral("secret"));
}

QString count(const char *table) { return value(QStringLiteral("select count(*) from ") + QLatin1String(table)); }

void press(QWidget *w, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QPushButton *button(QWidget *w, const char *name) { return w->findChild<QPushButton *>(QLatin1String(name)); }
QRadioButton *radio(QWidget *w, const char *name) { return w->findChild<QRadioButton *>(QLatin1String(name)); }

// For a look by hand: JXC_REPORT_SHOTS=<folder> keeps pictures of the windows tested.
void keepShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("JXC_REPORT_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(QStringLiteral("%1/%2.png").arg(dir, name));
}

} // namespace

class TestDataClear : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        freshSession();
        seams::resetTestSeams();
        seams::setTestMode(true);
        seams::setFixedNow(QDateTime(QDate(2016, 11, 3), QTime(14, 5, 9)));
        curDbName = QStringLiteral("jxc.mdb");
        curZtName = QStringLiteral("总店");
        modules::reset();
        for (const QString &f : QDir(apppaths::programDir()).entryList({QStringLiteral("*.DAT")}, QDir::Files | QDir::Dirs)) {
            QDir(apppaths::programDir() + f).removeRecursively();
            QFile::remove(apppaths::programDir() + f);
        }
    }
    void cleanup() { seams::resetTestSeams(); }

    // F6 on the first panel clears the business data with the default choice after the
    // two questions, whether the backup is taken or declined.
    void f6ClearsBusinessData_data()
    {
        QTest::addColumn<bool>("takeBackup");
        QTest::newRow("backup declined") << false;
        QTest::newRow("backup taken") << true;
    }
    void f6ClearsBusinessData()
    {
        QFETCH(bool, takeBackup);
        businessData();
        const QString suppliers = count("jxc_ghsxx");
        TF_Sjql w;
        w.show();
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("RzPanel1"))->isVisible());
        msg::queueAnswer(takeBackup ? msg::Answer::Yes : msg::Answer::No);
        msg::queueAnswer(msg::Answer::Yes);
        press(&w, Qt::Key_F6);

        const QString file = apppaths::programDir() + QStringLiteral("总店16_11_03_14_05_09.DAT");
        QStringList expected{kBackupQuestion};
        if (takeBackup)
            expected << QStringLiteral("备份成功！备份文件保存在") + QDir::toNativeSeparators(file);
        expected << kDeleteQuestion << QStringLiteral("删除完成！");
        QCOMPARE(msg::shownTexts(), expected);
        QCOMPARE(QFile::exists(file), takeBackup);
        QVERIFY(!w.isVisible());

        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A'")), QStringLiteral("0"));
        QCOMPARE(count("jxc_jhd"), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_dept")), QStringLiteral("5"));
        QCOMPARE(count("jxc_ghsxx"), suppliers);
        QCOMPARE(count("jxc_admin"), QStringLiteral("2"));
    }

    // A backup that cannot be written is reported and nothing is cleared.
    void failedBackupStopsClearing()
    {
        businessData();
        // A folder where the backup file should go: the file cannot be written there.
        QVERIFY(QDir().mkpath(apppaths::programDir() + QStringLiteral("总店16_11_03_14_05_09.DAT/x")));
        TF_Sjql w;
        w.show();
        msg::queueAnswer(msg::Answer::Yes);
        press(&w, Qt::Key_F6);
        const QStringList shown = msg::shownTexts();
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.at(1).startsWith(QStringLiteral("备份失败：")));
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A'")), QStringLiteral("12"));
        QCOMPARE(count("jxc_jhd"), QStringLiteral("1"));
    }

    // Another workstation reading a table the clearing recreates (the server) or holding
    // the write lock (SQLite) past the bound: the busy message, and nothing cleared; once
    // it lets go the same clearing goes through.
    void clearingUnderAHeldLockTellsBusy()
    {
        businessData();
        DbSettings s = DbSettings::current();
        const int bound = s.lockWaitSeconds;
        s.lockWaitSeconds = 1;
        DbSettings::setCurrent(s);
        db::connectDb(QStringLiteral("jxc.mdb"));
        const QString other = QStringLiteral("workstation2");
        db::openNamedConnection(other, QStringLiteral("jxc.mdb"));
        {
            Transaction held(other);
            if (testenv::isPg())
                db::readRows(QStringLiteral("select * from jxc_importchk"), {}, other);
            else
                db::runSqlOn(other, QStringLiteral("update jxc_dw set dw_name=dw_name"));
            QVERIFY(!clearData(ClearLevel::KeepBasics));
            QCOMPARE(msg::shownTexts(), QStringList{DbError::busyText()});
            QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A'")), QStringLiteral("12"));
            QCOMPARE(count("jxc_jhd"), QStringLiteral("1"));
        }
        db::closeNamedConnection(other);
        QVERIFY(clearData(ClearLevel::KeepBasics));
        QCOMPARE(count("jxc_jhd"), QStringLiteral("0"));
        s.lockWaitSeconds = bound;
        DbSettings::setCurrent(s);
        db::connectDb(QStringLiteral("jxc.mdb"));
    }

    // "删除所有数据" leaves only admin, without password, in the administrator role; No to
    // the second question closes the window with nothing changed.
    void everythingLeavesOnlyAdmin()
    {
        const QString seededGoods = count("jxc_goods");
        businessData();
        TF_Sjql w;
        w.show();
        radio(&w, "rSele11")->setChecked(true);
        press(&w, Qt::Key_F5);
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("RzPanel2"))->isVisible());
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("RzPanel1"))->isVisible());
        radio(&w, "rSele23")->setChecked(true);

        msg::queueAnswer(msg::Answer::No);
        msg::queueAnswer(msg::Answer::No);
        button(&w, "btnOK2")->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(count("jxc_admin"), QStringLiteral("2"));

        w.show();   // each showing starts on the first panel with the defaults
        QVERIFY(radio(&w, "rSele21")->isChecked());
        radio(&w, "rSele23")->setChecked(true);
        msg::queueAnswer(msg::Answer::No);
        msg::queueAnswer(msg::Answer::Yes);
        press(&w, Qt::Key_F6);
        QCOMPARE(row(QStringLiteral("select a_name,r_sn from jxc_admin")), QStringLiteral("admin/100001"));
        QCOMPARE(count("jxc_admin"), QStringLiteral("1"));
        QVERIFY(password::checkOperator(QStringLiteral("admin"), QString()));
        QCOMPARE(count("jxc_goods"), seededGoods);
    }

    // Through the wizard: step 1 leads on only with rUse; step 2 needs a company name and
    // stores the fields; step 3 skips the clearing after its question or clears at the
    // chosen level; "上一步" goes back.
    void wizardSteps()
    {
        const QString seededSuppliers = count("jxc_ghsxx");
        businessData();
        TF_Guide g;
        g.show();
        QCOMPARE(g.step(), 1);
        QCOMPARE(button(&g, "btnOK1")->text(), QStringLiteral("确定"));
        radio(&g, "rUse")->click();
        QCOMPARE(button(&g, "btnOK1")->text(), QStringLiteral("下一步"));
        button(&g, "btnOK1")->click();
        QCOMPARE(g.step(), 2);

        auto *name = g.findChild<QLineEdit *>(QStringLiteral("tname"));
        name->setText(QStringLiteral("   "));
        button(&g, "btnNext2")->click();
        QCOMPARE(g.step(), 2);
        QVERIFY(msg::shownTexts().isEmpty());
        name->setText(QStringLiteral(" 某某商贸'有限公司 "));
        g.findChild<QLineEdit *>(QStringLiteral("ttele"))->setText(QStringLiteral("010-1234"));
        button(&g, "btnNext2")->click();
        QCOMPARE(g.step(), 3);
        QCOMPARE(row(QStringLiteral("select c_name,c_tele from jxc_company order by id LIMIT 1")),
                 QStringLiteral("某某商贸'有限公司/010-1234"));

        radio(&g, "rClear4")->setChecked(true);
        msg::queueAnswer(msg::Answer::No);
        button(&g, "btnNext3")->click();
        QCOMPARE(g.step(), 3);
        button(&g, "btnNext3")->click();
        QCOMPARE(g.step(), 4);
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A'")), QStringLiteral("12"));

        button(&g, "btnPrev4")->click();
        radio(&g, "rClear2")->setChecked(true);
        msg::clearShown();
        button(&g, "btnNext3")->click();
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("您确定要进行数据清理操做吗？")});
        QCOMPARE(g.step(), 4);
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A'")), QStringLiteral("0"));
        QCOMPARE(count("jxc_ghsxx"), seededSuppliers);
        QCOMPARE(count("jxc_admin"), QStringLiteral("2"));

        button(&g, "btnNext4")->click();
        QCOMPARE(g.step(), 5);
        button(&g, "btnNext5")->click();
        QVERIFY(!g.isVisible());
        g.show();
        QCOMPARE(g.step(), 1);
    }

    // What step 2 stored stands after step 3 at every level, in the table and in what
    // prints read, and step 2 shows it again on the way back.
    void companySurvivesTheWizard_data()
    {
        QTest::addColumn<QString>("level");
        QTest::newRow("clear everything") << "rClear1";
        QTest::newRow("keep goods") << "rClear2";
        QTest::newRow("keep partners") << "rClear3";
        QTest::newRow("skip") << "rClear4";
    }
    void companySurvivesTheWizard()
    {
        QFETCH(QString, level);
        businessData();
        TF_Guide g;
        g.show();
        radio(&g, "rUse")->click();
        button(&g, "btnOK1")->click();
        g.findChild<QLineEdit *>(QStringLiteral("tname"))->setText(QStringLiteral("张记五金店"));
        g.findChild<QLineEdit *>(QStringLiteral("tjc"))->setText(QStringLiteral("张记"));
        g.findChild<QLineEdit *>(QStringLiteral("ttele"))->setText(QStringLiteral("0571-8888"));
        g.findChild<QLineEdit *>(QStringLiteral("taddress"))->setText(QStringLiteral("杭州市1号"));
        button(&g, "btnNext2")->click();
        radio(&g, level.toLatin1().constData())->setChecked(true);
        msg::queueAnswer(msg::Answer::Yes);
        button(&g, "btnNext3")->click();
        QCOMPARE(g.step(), 4);
        const QString typed = QStringLiteral("张记五金店:张记:0571-8888:杭州市1号");
        QCOMPARE(rows(QStringLiteral("select c_name,c_jc,c_tele,c_address from jxc_company")), typed);
        QCOMPARE(QStringList({SysPara.c_name, SysPara.c_jc, SysPara.c_tele, SysPara.c_address}).join(QLatin1Char(':')), typed);
        button(&g, "btnNext4")->click();
        button(&g, "btnPrev5")->click();
        button(&g, "btnPrev4")->click();
        button(&g, "btnPrev3")->click();
        button(&g, "btnPrev2")->click();
        QCOMPARE(g.step(), 1);
        button(&g, "btnOK1")->click();
        QCOMPARE(g.findChild<QLineEdit *>(QStringLiteral("tname"))->text(), QStringLiteral("张记五金店"));
        button(&g, "btnNext2")->click();
        QCOMPARE(rows(QStringLiteral("select c_name,c_jc,c_tele,c_address from jxc_company")), typed);
    }

    // Enter moves the wizard on from a choice or a field; a focused button takes Enter itself.
    void enterMovesTheWizardOn()
    {
        TF_Guide g;
        g.show();
        radio(&g, "rUse")->click();
        press(&g, Qt::Key_Return);
        QCOMPARE(g.step(), 2);
        auto *name = g.findChild<QLineEdit *>(QStringLiteral("tname"));
        name->setText(QStringLiteral("某某商贸"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(g.step(), 3);
        QTest::keyClick(button(&g, "btnPrev3"), Qt::Key_Return);
        QCOMPARE(g.step(), 2);
        press(&g, Qt::Key_Enter);
        QCOMPARE(g.step(), 3);

        // Step 3 opens on its choice, not on the backup link standing above it: the arrows
        // pick the level and Enter goes on with it.
        g.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&g));
        QCOMPARE(g.focusWidget(), radio(&g, "rClear1"));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(g.focusWidget(), Qt::Key_Down);
        QVERIFY(radio(&g, "rClear4")->isChecked());
        msg::queueAnswer(msg::Answer::Yes);
        QTest::keyClick(g.focusWidget(), Qt::Key_Return);
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("您确定不清除任何数据，准备进行下一步吗？")});
        QCOMPARE(g.step(), 4);
        // Step 4 opens on its first numbered button; after its window the next one.
        QCOMPARE(g.focusWidget(), button(&g, "btnSet1"));
        testenv::ModalCloser closer;
        QTest::keyClick(g.focusWidget(), Qt::Key_Return);
        QCOMPARE(g.focusWidget(), button(&g, "btnSet2"));
        QCOMPARE(g.step(), 4);
    }

    // The wizard's buttons pressed by Enter, Space or the mouse, forward and back: a step
    // reached going back opens on its choice as it does going forward, and Enter there
    // goes on with it (step 3 asks its question), also when that step was left by its
    // "下一步" button rather than by Enter.
    void enterGoesOnAfterGoingBack_data()
    {
        QTest::addColumn<int>("how");   // 0 Enter, 1 Space, 2 mouse
        QTest::newRow("enter") << 0;
        QTest::newRow("space") << 1;
        QTest::newRow("mouse") << 2;
    }
    void enterGoesOnAfterGoingBack()
    {
        QFETCH(int, how);
        TF_Guide g;
        g.resize(1024, 768);
        g.show();
        g.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&g));
        const auto press = [&g, how](const char *name) {
            QPushButton *b = button(&g, name);
            if (how == 2) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
            // Tab goes round to the button, as the operator reaches it.
            for (int i = 0; i < 20 && g.focusWidget() != b; ++i)
                QTest::keyClick(g.focusWidget(), Qt::Key_Tab);
            QCOMPARE(g.focusWidget(), b);
            QTest::keyClick(b, how == 0 ? Qt::Key_Return : Qt::Key_Space);
        };
        const auto enter = [&g] { QTest::keyClick(g.focusWidget(), Qt::Key_Return); };
        auto *name = g.findChild<QLineEdit *>(QStringLiteral("tname"));
        radio(&g, "rUse")->click();
        press("btnOK1");
        name->setText(QStringLiteral("某某商贸"));
        press("btnNext2");
        QCOMPARE(g.step(), 3);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(g.focusWidget(), Qt::Key_Down);
        QVERIFY(radio(&g, "rClear4")->isChecked());
        msg::queueAnswer(msg::Answer::Yes);
        press("btnNext3");
        QCOMPARE(g.step(), 4);
        press("btnNext4");
        QCOMPARE(g.step(), 5);

        press("btnPrev5");
        QCOMPARE(g.step(), 4);
        QCOMPARE(g.focusWidget(), button(&g, "btnSet1"));
        press("btnPrev4");
        QCOMPARE(g.step(), 3);
        QCOMPARE(g.focusWidget(), radio(&g, "rClear4"));
        keepShot(&g, QStringLiteral("guide_back_to_step3"));
        msg::clearShown();
        msg::queueAnswer(msg::Answer::No);
        enter();
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("您确定不清除任何数据，准备进行下一步吗？")});
        QCOMPARE(g.step(), 3);
        msg::queueAnswer(msg::Answer::Yes);
        enter();
        QCOMPARE(g.step(), 4);

        press("btnPrev4");
        press("btnPrev3");
        QCOMPARE(g.step(), 2);
        QCOMPARE(g.focusWidget(), name);
        press("btnPrev2");
        QCOMPARE(g.step(), 1);
        QCOMPARE(g.focusWidget(), radio(&g, "rUse"));
        enter();
        QCOMPARE(g.step(), 2);
        enter();
        QCOMPARE(g.step(), 3);
    }

    // Reached with the mouse, step 4 still draws its focus on the first numbered button as
    // keyboard focus, and so does the next one after a shortcut's window.
    void stepFourDrawsItsFocus()
    {
        TF_Guide g;
        g.show();
        g.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&g));
        QTest::mouseClick(radio(&g, "rUse"), Qt::LeftButton);
        QTest::mouseClick(button(&g, "btnOK1"), Qt::LeftButton);
        g.findChild<QLineEdit *>(QStringLiteral("tname"))->setText(QStringLiteral("某某商贸"));
        QTest::mouseClick(button(&g, "btnNext2"), Qt::LeftButton);
        QTest::mouseClick(radio(&g, "rClear4"), Qt::LeftButton);
        msg::queueAnswer(msg::Answer::Yes);
        QTest::mouseClick(button(&g, "btnNext3"), Qt::LeftButton);
        QCOMPARE(g.step(), 4);
        QPushButton *first = button(&g, "btnSet1");
        QCOMPARE(g.focusWidget(), first);
        // What makes every style draw it: the window's focus is keyboard focus.
        QVERIFY(g.testAttribute(Qt::WA_KeyboardFocusChange));
        testenv::ModalCloser closer;
        QTest::mouseClick(first, Qt::LeftButton);
        QPushButton *second = button(&g, "btnSet2");
        QCOMPARE(g.focusWidget(), second);
        QVERIFY(g.testAttribute(Qt::WA_KeyboardFocusChange));
    }

    // A shortcut opens the main window's instance of its window only with the right the
    // main window asks for; otherwise the main window's refusal.
    void shortcutsNeedTheirRights()
    {
        db::runSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz) "
                                  "values ('100002','清理员','0','0','0','0','0','0','0010000000100000')"));
        curRole = QStringLiteral("100002");
        int made = 0;
        modules::registerWindow(QStringLiteral("TF_Khgl"), [&made](QWidget *owner) {
            ++made;
            auto *d = new QDialog(owner);
            d->setObjectName(QStringLiteral("khgl"));
            return d;
        });
        TF_Guide g;
        g.show();
        button(&g, "btnSet1")->click();
        button(&g, "btnSet2")->click();
        QCOMPARE(msg::shownTexts(), (QStringList{QStringLiteral("您没有权限进行操作员设置！"),
                                                 QStringLiteral("您没有权限进行供货商管理！")}));

        testenv::ModalCloser closer;
        button(&g, "btnSet3")->click();
        button(&g, "btnSet3")->click();
        QCOMPARE(closer.closed(), (QStringList{QStringLiteral("khgl"), QStringLiteral("khgl")}));
        QCOMPARE(made, 1);
        QCOMPARE(modules::window(QStringLiteral("TF_Khgl"), nullptr)->objectName(), QStringLiteral("khgl"));
    }
};

QTEST_MAIN(TestDataClear)
#include "tst_dataclear.moc"
