// The small shell windows: splash, single instance, skins, screen lock, daily tips, help
// centre and memo pad.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/session/password.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "platform/system/singleinstance.h"
#include "platform/widgets/rtf.h"
#include "shell/bqjl.h"
#include "shell/dailytips.h"
#include "shell/loading.h"
#include "shell/mryt.h"
#include "shell/rjbz.h"
#include "shell/skin.h"
#include "shell/xtsd.h"
#include "tests/common/modal.h"
#include "tests/common/testenv.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Filled by collectWarnings only while that handler is installed around one skin's apply and
// polish, and cleared before each skin, so a non-empty list names the warnings of that skin alone.
QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Everything except debug output is kept, so info, warning, critical and fatal messages all
    // make the skin fail.
    if (type != QtDebugMsg)
        g_warnings << text;
}

double luminance(const QColor &c)
{
    auto f = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * f(c.redF()) + 0.7152 * f(c.greenF()) + 0.0722 * f(c.blueF());
}
// Contrast ratio of two colours, independent of argument order: lighter luminance plus 0.05 over
// darker plus 0.05, from 1 for equal colours up to 21 for black on white (1.05 / 0.05).
double contrast(const QColor &a, const QColor &b)
{
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}
} // namespace

// Each test function and data row starts from a fresh business database, with operator admin, role
// 100001 and an empty record of shown messages; the clock is fixed once for the whole run.
class TestShellWindows : public QObject
{
    Q_OBJECT

    static QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }
    // Matches the fixed clock set in initTestCase, so dates the code writes (tip dates, the memo's
    // time stamp) can be compared as exact strings.
    static const QDate today() { return QDate(2016, 11, 3); }

private slots:
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        initPara();
        // Every time the code under test reads comes from this fixed moment, which is why the memo
        // stamp is expected to be 2016-11-03 09:30.
        seams::setFixedNow(QDateTime(today(), QTime(9, 30)));
    }
    // Runs before every test function and before each data row, so database rows and the
    // shown-message record never carry over between cases.
    void init()
    {
        testenv::freshBusinessDatabase();
        curAdmin = QStringLiteral("admin");
        curRole = QStringLiteral("100001");
        msg::clearShown();
    }

    // FormActivate starts a one-second timer; each Timer1Timer call moves to the next stage text,
    // and the call after the last stage hides the splash and stops the timer.
    void splashStepsThroughItsStages()
    {
        TF_Loading splash;
        splash.FormActivate();
        QCOMPARE(splash.windowTitle(), QStringLiteral("蔚枫岚栖管理系统"));
        QCOMPARE(paraVersion, QStringLiteral("2016V3"));
        QCOMPARE(splash.size(), QSize(700, 323));
        QVERIFY(splash.timer()->isActive());
        QCOMPARE(splash.timer()->interval(), 1000);
        QCOMPARE(splash.driverProblem(), QString());   // this machine has its driver
        splash.show();
        // The first text is read before any tick, then two ticks add the second and third stages,
        // giving three texts in all.
        QStringList seen{splash.stageText()};
        for (int i = 0; i < 2; ++i) {
            splash.Timer1Timer();
            seen << splash.stageText();
        }
        QCOMPARE(seen, (QStringList{QStringLiteral("正在装载系统......"), QStringLiteral("正在设置环境参数......"),
                                    QStringLiteral("系统即将启动......")}));
        QVERIFY(splash.isVisible());
        // A third tick after the last stage ends the splash instead of showing another text.
        splash.Timer1Timer();
        QVERIFY(!splash.isVisible());
        QVERIFY(!splash.timer()->isActive());
    }

    void secondInstanceEndsAtOnce()
    {
        const QString dir = testenv::programDir() + QStringLiteral("lock/");
        {
            SingleInstance first(dir, QStringLiteral("kovantu"));
            QVERIFY(first.isFirst());
            SingleInstance second(dir, QStringLiteral("kovantu"));
            QVERIFY(!second.isFirst());
        }
        SingleInstance again(dir, QStringLiteral("kovantu"));
        QVERIFY(again.isFirst());   // released with the first copy
    }

    void secondProgramStartEndsSilently()
    {
        // The real program, started while this process holds its lock, ends at once without
        // a window (it would otherwise sit at its splash and login).
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../jxc");
        // Skipping rather than failing keeps the test usable in builds that produce only the test
        // binaries.
        if (!QFile::exists(program))
            QSKIP("the program is not built beside the tests");
        // The lock is taken in the tmp folder beside the program, with the program's own key, so
        // the started program finds it already held.
        SingleInstance held(QFileInfo(program).absolutePath() + QStringLiteral("/tmp/"), QStringLiteral("kovantu"));
        QVERIFY(held.isFirst());
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, {});
        QVERIFY(p.waitForStarted());
        // Five seconds is the limit; a program still running is killed so no stray process
        // outlives the test before the check fails.
        const bool ended = p.waitForFinished(5000);
        if (!ended)
            p.kill();
        QVERIFY(ended);
        // A normal exit with code 0 tells an orderly silent end apart from a crash or an error
        // exit.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

    void everySkinIsAReadableStyleSheet()
    {
        const QString dir = testenv::runtimeSourceDir() + QStringLiteral("skinfiles/");
        const QString ownDir = testenv::programDir();
        // Skins are looked up under the program directory, so it points at the runtime sources
        // here; the scope guard puts it back and clears the application sheet even when a check
        // returns early.
        apppaths::setProgramDir(testenv::runtimeSourceDir());
        auto restore = qScopeGuard([&] {
            apppaths::setProgramDir(ownDir);
            qApp->setStyleSheet(QString());
        });
        // The list of offered skins is expected to hold exactly fifty names, each with a file
        // checked below.
        QCOMPARE(skins::names().size(), 50);
        QWidget window;
        QLineEdit field(&window);
        QLabel label(QStringLiteral("帐套名称："), &window);
        for (const QString &name : skins::names()) {
            QVERIFY2(QFile::exists(dir + name + QStringLiteral(".skinres")), qPrintable(name));
            g_warnings.clear();
            // The handler is swapped in only around apply and polish, and the old one is restored
            // before the check, so a failing check never leaves the collector installed.
            auto old = qInstallMessageHandler(collectWarnings);
            QVERIFY(skins::apply(name));
            // Polishing now makes the style sheet take effect at once, so the palettes read below
            // already show the skin's colours.
            window.ensurePolished();
            field.ensurePolished();
            label.ensurePolished();
            qInstallMessageHandler(old);
            QVERIFY2(g_warnings.isEmpty(), qPrintable(name + QLatin1Char(':') + g_warnings.join(QLatin1Char(';'))));
            const QPalette w = window.palette(), f = field.palette();
            // 4.5 is the minimum ratio required for window text, field text and links, each
            // against the background it is drawn on.
            QVERIFY2(contrast(w.color(QPalette::WindowText), w.color(QPalette::Window)) >= 4.5, qPrintable(name));
            QVERIFY2(contrast(f.color(QPalette::Text), f.color(QPalette::Base)) >= 4.5, qPrintable(name));
            // Links (the help page, the settings window's form link) stay readable on
            // fields and on the window alike.
            QVERIFY2(contrast(f.color(QPalette::Link), f.color(QPalette::Base)) >= 4.5, qPrintable(name));
            QVERIFY2(contrast(w.color(QPalette::Link), w.color(QPalette::Window)) >= 4.5, qPrintable(name));
            // Passwords show as "*".
            QCOMPARE(field.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &field), int('*'));
            QCOMPARE(skins::current(), name);
        }
        // The sheet really reaches the widgets' colours.
        QVERIFY(skins::apply(QStringLiteral("HighContrast")));
        // Setting an empty sheet on the field forces it to be polished again, so its palette picks
        // up the newly applied application sheet.
        field.setStyleSheet(QString());   // re-polish
        QCOMPARE(field.palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(field.palette().color(QPalette::Text), QColor(Qt::yellow));
        // An unknown or missing skin keeps the current look.
        QVERIFY(!skins::apply(QStringLiteral("../../etc/passwd")));
        QCOMPARE(skins::current(), QStringLiteral("HighContrast"));
        // With the program directory back at the test's own, the skin file is looked up there, and
        // this apply is expected to fail and leave the look unchanged.
        apppaths::setProgramDir(ownDir);
        QVERIFY(!skins::apply(QStringLiteral("Black")));
    }

    void focusAndTickShowInEverySkin_data()
    {
        QTest::addColumn<QString>("skin");
        // One data row per offered skin, named after the skin so a failure shows which one.
        for (const QString &name : skins::names())
            QTest::newRow(qPrintable(name)) << name;
    }

    // Keyboard focus draws a frame in the skin's focus colour around buttons, tiles, fields,
    // combo boxes and check boxes; a ticked box shows a tick on its filled square.
    void focusAndTickShowInEverySkin()
    {
        QFETCH(QString, skin);
        const QString ownDir = testenv::programDir();
        apppaths::setProgramDir(testenv::runtimeSourceDir());
        auto restore = qScopeGuard([&] {
            apppaths::setProgramDir(ownDir);
            qApp->setStyleSheet(QString());
        });
        QVERIFY(skins::apply(skin));
        // The skin file is read again to find its focus and tick colours, written in the sheet as
        // the words focus and tick followed by a lowercase six-digit hex colour; the first match
        // of each is used.
        QFile f(testenv::runtimeSourceDir() + QStringLiteral("skinfiles/") + skin + QStringLiteral(".skinres"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromUtf8(f.readAll());
        const QColor focus(QRegularExpression(QStringLiteral("focus (#[0-9a-f]{6})")).match(sheet).captured(1));
        const QColor tick(QRegularExpression(QStringLiteral("tick (#[0-9a-f]{6})")).match(sheet).captured(1));
        // A missing marker gives an empty capture and so an invalid colour, which fails here
        // before any pixels are counted.
        QVERIFY(focus.isValid() && tick.isValid());

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // A field that takes focus away, so every other widget can first be grabbed without focus.
        auto *elsewhere = new QLineEdit(&window);
        auto *button = new QPushButton(QStringLiteral("确定"), &window);
        auto *tile = new QToolButton(&window);
        // The dynamic property lets style-sheet rules keyed on it style this button as a tile.
        tile->setProperty("tile", true);
        tile->setText(QStringLiteral("采购入库"));
        tile->setMinimumSize(150, 84);
        auto *field = new QLineEdit(&window);
        auto *combo = new QComboBox(&window);
        combo->addItems({QStringLiteral("总店"), QStringLiteral("分店")});
        auto *box = new QCheckBox(&window);
        box->setChecked(true);
        // StrongFocus lets setFocus reach every one of these widgets, check box included.
        for (QWidget *w : std::initializer_list<QWidget *>{elsewhere, button, tile, field, combo, box}) {
            w->setFocusPolicy(Qt::StrongFocus);
            layout->addWidget(w);
        }
        window.show();
        window.activateWindow();
        // Focus frames are drawn only in the active window, so the test waits until the window is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Counts pixels whose RGB equals the colour exactly; alpha is ignored by comparing rgb().
        auto count = [](const QImage &img, const QColor &c) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    n += img.pixelColor(x, y).rgb() == c.rgb();
            return n;
        };
        for (QWidget *w : std::initializer_list<QWidget *>{button, tile, field, combo, box}) {
            elsewhere->setFocus();
            QVERIFY(!w->hasFocus());
            const QImage plain = w->grab().toImage();
            w->setFocus();
            QVERIFY(w->hasFocus());
            const QImage focused = w->grab().toImage();
            // The frame must add pixels for at least one capped width and one capped height: a
            // 150x84 tile needs 40 + 20 = 60 more focus-coloured pixels, a 16x16 box 16 + 16 = 32.
            const int minimum = qMin(w->width(), 40) + qMin(w->height(), 20);
            QVERIFY2(count(focused, focus) - count(plain, focus) >= minimum,
                     qPrintable(w->metaObject()->className() + QStringLiteral(" %1 -> %2")
                                                                .arg(count(plain, focus))
                                                                .arg(count(focused, focus))));
        }
        // The tick: pixels of the tick colour inside the filled indicator.
        elsewhere->setFocus();
        QStyleOptionButton opt;
        opt.initFrom(box);
        // The indicator rectangle comes from the check box's own style, so only that square is
        // grabbed and searched.
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box);
        const QImage checked = box->grab(indicator).toImage();
        // At least six tick-coloured pixels count as a visible tick; the message shows the count
        // found.
        QVERIFY2(count(checked, tick) >= 6, qPrintable(QString::number(count(checked, tick))));
    }

    void skinPerOperator()
    {
        // A new operator gets the default row at the first use.
        QCOMPARE(skins::storedFor(QStringLiteral("新人")), QStringLiteral("iMaginary"));
        QCOMPARE(value(QStringLiteral("select skin_name from jxc_skin where a_name=?"), {QStringLiteral("新人")}),
                 QStringLiteral("iMaginary"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_skin where a_name=?"), {QStringLiteral("新人")}),
                 QStringLiteral("1"));
        // The chooser stores only for the current operator, and only with "确定更换".
        curAdmin = QStringLiteral("新人");
        TF_Skin w;
        w.show();
        auto *combo = w.findChild<QComboBox *>(QStringLiteral("comSkin"));
        QCOMPARE(combo->currentText(), QStringLiteral("iMaginary"));
        // Changing the combo alone must store nothing; the row still holds the default until the
        // button is clicked.
        combo->setCurrentText(QStringLiteral("Coffee"));
        QCOMPARE(value(QStringLiteral("select skin_name from jxc_skin where a_name=?"), {curAdmin}),
                 QStringLiteral("iMaginary"));
        w.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        QCOMPARE(value(QStringLiteral("select skin_name from jxc_skin where a_name=?"), {curAdmin}),
                 QStringLiteral("Coffee"));
        // Another operator's row is untouched by the chooser.
        QCOMPARE(value(QStringLiteral("select skin_name from jxc_skin where a_name='admin'")),
                 QStringLiteral("iMaginary"));
        // Clears any style sheet left on the application so later tests are drawn without a skin.
        qApp->setStyleSheet(QString());
    }

    void skinStoredButNotOffered_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("a skin of older books") << QStringLiteral("Office2003");
        // An empty stored name takes the same path as an unknown one.
        QTest::newRow("an empty name") << QString();
    }

    // An operator whose stored skin is not in the list: logins keep the one row, the
    // chooser offers the default, and "确定更换" stores a name of the list.
    void skinStoredButNotOffered()
    {
        QFETCH(QString, stored);
        curAdmin = QStringLiteral("老员工");
        // The row is inserted directly, as if left by an earlier login with a name the list does
        // not offer.
        db::runSql(QStringLiteral("insert into jxc_skin (skin_name,a_name) values (?,?)"), {stored, curAdmin});
        const QString rows = QStringLiteral("select count(*) from jxc_skin where a_name=?");
        // Two calls stand for two logins; both fall back to the default and neither adds a row,
        // checked by the count below.
        for (int login = 0; login < 2; ++login)
            QCOMPARE(skins::storedFor(curAdmin), QStringLiteral("iMaginary"));
        QCOMPARE(value(rows, {curAdmin}), QStringLiteral("1"));
        TF_Skin w;
        w.show();
        auto *combo = w.findChild<QComboBox *>(QStringLiteral("comSkin"));
        QCOMPARE(combo->currentText(), QStringLiteral("iMaginary"));
        // One step down the combo, which must land on a different listed name so storing it can be
        // seen.
        QTest::keyClick(combo, Qt::Key_Down);
        const QString chosen = combo->currentText();
        QVERIFY(skins::names().contains(chosen) && chosen != QStringLiteral("iMaginary"));
        w.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        QCOMPARE(value(QStringLiteral("select skin_name from jxc_skin where a_name=?"), {curAdmin}), chosen);
        QCOMPARE(skins::storedFor(curAdmin), chosen);
        QCOMPARE(value(rows, {curAdmin}), QStringLiteral("1"));
        qApp->setStyleSheet(QString());
    }

    void screenLock()
    {
        password::setOperatorPassword(QStringLiteral("admin"), QStringLiteral("s3cret"));
        TF_Xtsd lock;
        lock.show();
        QCOMPARE(lock.lAdmin()->text(), QStringLiteral("admin"));
        // Neither Escape nor a plain close hides the lock window.
        QTest::keyClick(&lock, Qt::Key_Escape);
        lock.close();
        QVERIFY(lock.isVisible());   // only the password opens it
        // Only F5 and the button unlock: Enter does not, even with the right password.
        lock.tpwd()->setText(QStringLiteral("s3cret"));
        // Return in the field and Enter on the window both leave it locked and show no message, so
        // no password check ran.
        QTest::keyClick(lock.tpwd(), Qt::Key_Return);
        QTest::keyClick(&lock, Qt::Key_Enter);
        QVERIFY(lock.isVisible());
        QCOMPARE(msg::shownTexts(), QStringList());
        lock.tpwd()->setText(QStringLiteral("nope"));
        QTest::keyClick(&lock, Qt::Key_F5);
        // A wrong password gets one message and an emptied field, and the window stays up.
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("用户密码错误，请重新输入！")});
        QCOMPARE(lock.tpwd()->text(), QString());
        QVERIFY(lock.isVisible());
        // Spaces around the right password are accepted by the button.
        lock.tpwd()->setText(QStringLiteral(" s3cret "));
        lock.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        QVERIFY(!lock.isVisible());
        // The next locking starts empty again.
        lock.show();
        // Showing the lock again starts with an empty field, so the last typed password is not
        // kept.
        QCOMPARE(lock.tpwd()->text(), QString());
        lock.tpwd()->setText(QStringLiteral("s3cret"));
        QTest::keyClick(&lock, Qt::Key_F5);
        QVERIFY(!lock.isVisible());
    }

    void dailyTipChoice()
    {
        const QString sql = QStringLiteral("select id from jxc_mryt order by id");
        // Tip ids in ascending order; at least three are needed for the first, second and last to
        // differ.
        const RowSet ids = db::readRows(sql);
        QVERIFY(ids.rowCount() >= 3);
        const QString first = ids.text(0, 0), second = ids.text(1, 0), last = ids.text(ids.rowCount() - 1, 0);
        // The seeds were shown on an earlier day: the second of the not-shown-last ones.
        dailytips::Tip t = dailytips::openingTip(today());
        // Opening marks the chosen tip with state 1 and today's date, and leaves exactly one tip
        // in state 1.
        QCOMPARE(t.id, second);
        QCOMPARE(value(QStringLiteral("select mr_state from jxc_mryt where id=?"), {second}), QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("select mr_rq from jxc_mryt where id=?"), {second}), QStringLiteral("2016-11-03"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_mryt where mr_state='1'")), QStringLiteral("1"));
        // A first row in state order shown today is shown again.
        db::runSql(QStringLiteral("update jxc_mryt set mr_rq='2016-11-03' where id=?"), {first});
        QCOMPARE(dailytips::openingTip(today()).id, first);
        // Wrapping both ways.
        QCOMPARE(dailytips::nextTip(last, today()).id, first);
        QCOMPARE(dailytips::previousTip(first, today()).id, last);
        QCOMPARE(dailytips::nextTip(first, today()).id, second);
        // Moving to the second tip leaves its state at 1.
        QCOMPARE(value(QStringLiteral("select mr_state from jxc_mryt where id=?"), {second}), QStringLiteral("1"));
        // Only one tip left, shown on an earlier day: that one.
        db::runSql(QStringLiteral("delete from jxc_mryt where id<>?"), {last});
        db::runSql(QStringLiteral("update jxc_mryt set mr_rq='2016-01-01',mr_state='0'"));
        QCOMPARE(dailytips::openingTip(today()).id, last);
    }

    void dailyTipsWithoutRows()
    {
        db::runSql(QStringLiteral("delete from jxc_mryt"));
        // With no rows, all three lookups give an empty tip instead of failing.
        QVERIFY(dailytips::openingTip(today()).isNone());
        QVERIFY(dailytips::nextTip(QStringLiteral("0"), today()).isNone());
        QVERIFY(dailytips::previousTip(QStringLiteral("0"), today()).isNone());
        // Tips switched on, so the window tries to show one even though none exist.
        SysPara.cs_mryt = QStringLiteral("True");
        TF_Mryt w;
        w.show();
        QCOMPARE(w.lMsg()->text(), QString());
        w.findChild<QPushButton *>(QStringLiteral("btnNext"))->click();
        // With no tips, Next keeps the id at 0 and shows no message.
        QCOMPARE(w.currentId(), QStringLiteral("0"));
        QVERIFY(msg::shownTexts().isEmpty());
        w.hide();
    }

    void dailyTipWindowStoresItsChoiceOnExitOnly()
    {
        // Loads stored system parameters, where daily tips are on.
        loadSysPara();
        QCOMPARE(SysPara.cs_mryt, QStringLiteral("True"));
        TF_Mryt w;
        w.show();
        QVERIFY(w.chkDisp()->isChecked());
        QVERIFY(!w.lMsg()->text().isEmpty());
        const QString shown = w.currentId();
        w.findChild<QPushButton *>(QStringLiteral("btnPrev"))->click();
        // Back then forward returns to the tip first shown.
        w.findChild<QPushButton *>(QStringLiteral("btnNext"))->click();
        QCOMPARE(w.currentId(), shown);
        w.chkDisp()->setChecked(false);
        // Closing with the window's close box keeps the stored setting, checked by reloading.
        w.close();   // the close box stores nothing
        loadSysPara();
        QCOMPARE(SysPara.cs_mryt, QStringLiteral("True"));
        w.show();
        w.chkDisp()->setChecked(false);
        // Escape acts as the exit button, which stores the check box, so the reload sees tips
        // switched off.
        QTest::keyClick(&w, Qt::Key_Escape);   // "退出"
        QVERIFY(!w.isVisible());
        loadSysPara();
        QCOMPARE(SysPara.cs_mryt, QStringLiteral("False"));
        w.show();
        // Showing again reflects the stored off setting.
        QVERIFY(!w.chkDisp()->isChecked());
        w.hide();
    }

    void helpCentreShowsTheHelpPage()
    {
        // The help page is read from the program directory, so the runtime copy is put there
        // first.
        QFile::copy(testenv::runtimeSourceDir() + QStringLiteral("readme.htm"),
                    testenv::programDir() + QStringLiteral("readme.htm"));
        TF_Rjbz help;
        help.show();
        const QString text = help.browser()->toPlainText();
        for (const char *part : {"入库管理", "出库管理", "库存管理", "统计报表", "往来帐款", "其它操作", "F2", "审核"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        // Earlier recorded shell opens are cleared so only the support button's open is compared.
        seams::recorded().shellOpened.clear();
        help.findChild<QPushButton *>(QStringLiteral("btnSupport"))->click();
        QCOMPARE(seams::recorded().shellOpened, QStringList{paraWebUrl});
        // Closes each modal dialog the following clicks open and records their class names in
        // order.
        testenv::ModalCloser closer;
        help.findChild<QPushButton *>(QStringLiteral("btnAbout"))->click();
        help.findChild<QPushButton *>(QStringLiteral("btnTip"))->click();
        QCOMPARE(closer.closed(), (QStringList{QStringLiteral("TF_About"), QStringLiteral("TF_Mryt")}));
        help.hide();
        // With the page removed, showing again gives an empty browser and no message.
        QFile::remove(testenv::programDir() + QStringLiteral("readme.htm"));
        help.show();   // a missing page is no error
        QCOMPARE(help.browser()->toPlainText(), QString());
        QVERIFY(msg::shownTexts().isEmpty());
        help.hide();
    }

    void memoPad()
    {
        // No note file, so the pad starts empty.
        QFile::remove(TF_Bqjl::notePath());
        TF_Bqjl pad;
        pad.show();   // no note yet: starts empty
        QCOMPARE(pad.bqNote()->toPlainText(), QString());
        // An empty note uses 12-point text.
        QCOMPARE(pad.bqNote()->currentCharFormat().fontPointSize(), 12.0);
        pad.bqNote()->setPlainText(QStringLiteral("盘点 stock count\n第二行 stocks"));
        // The time stamp goes in front, without a line break.
        pad.findChild<QPushButton *>(QStringLiteral("btnTime"))->click();
        // The stamp from the fixed clock is put before the first character, joined to the text
        // without a break.
        QVERIFY(pad.bqNote()->toPlainText().startsWith(QStringLiteral("2016-11-03 09:30盘点 stock")));
        // Search: a Latin word as a whole word, a Chinese word anywhere.
        pad.tword()->setText(QStringLiteral(" stock "));
        QTest::keyClick(&pad, Qt::Key_F5);
        QCOMPARE(pad.bqNote()->textCursor().selectedText(), QStringLiteral("stock"));
        QCOMPARE(pad.bqNote()->textCursor().selectionStart(), 19);
        pad.tword()->setText(QStringLiteral("二行"));
        pad.findChild<QPushButton *>(QStringLiteral("btnFind"))->click();
        QCOMPARE(pad.bqNote()->textCursor().selectedText(), QStringLiteral("二行"));
        // Bold on the selection, then closing saves.
        pad.findChild<QToolButton *>(QStringLiteral("btnBold"))->click();
        // Escape closes and saves the note as RTF.
        QTest::keyClick(&pad, Qt::Key_Escape);
        QVERIFY(!pad.isVisible());
        QFile f(TF_Bqjl::notePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("{\\rtf1"));
        f.close();
        pad.show();
        QVERIFY(pad.bqNote()->toPlainText().startsWith(QStringLiteral("2016-11-03 09:30盘点 stock count")));
        QTextCursor c = pad.bqNote()->document()->find(QStringLiteral("二行"));
        // After reading back, the word made bold is still bold.
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
        pad.hide();
    }

    // A note.rtf of plain text, or RTF another word processor wrote, is shown as that
    // text and kept byte for byte when nothing was changed; a change saves the note as
    // RTF, with the formatting it showed. A file the pad cannot read at all is told and
    // left alone.
    void memoPadKeepsWhatItDidNotWrite_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("told");
        QTest::addColumn<QString>("bold");
        // A UTF-8 byte order mark is dropped and CRLF line ends are shown as single newlines.
        QTest::newRow("plain text") << QByteArray("\xEF\xBB\xBF盘点清单\r\n第二行 stock") << "盘点清单\n第二行 stock" << false << "";
        QTest::newRow("empty file") << QByteArray() << "" << false << "";
        // The length is given because the literal holds a zero byte that would otherwise end it.
        QTest::newRow("binary") << QByteArray("\x00\x01\xFF\xFEPK\x03\x04", 8) << "" << true << "";
        // These bytes are not valid UTF-8, so the pad reports the file instead of showing it.
        QTest::newRow("other code page") << QByteArray("\xC5\xCC\xB5\xE3") << "" << true << "";
        // The fixture is found through the source directory given in the environment.
        QFile lo(qEnvironmentVariable("JXC_SOURCE_DIR") + "/tests/platform/fixtures/libreoffice_note.rtf");
        QVERIFY(lo.open(QIODevice::ReadOnly));
        QTest::newRow("LibreOffice") << lo.readAll() << "普通 加粗中文 Bold 斜体中文 it end\nA1\t格B\nC\tD\nAfter table\n"
                                     << false << "加粗中文";
    }
    void memoPadKeepsWhatItDidNotWrite()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(bool, told);
        QFETCH(QString, bold);
        // With no bold word given the check passes; otherwise the word's weight must be at least
        // bold.
        const auto showsBold = [&](TF_Bqjl &pad) {
            return bold.isEmpty() ||
                   pad.bqNote()->document()->find(bold).charFormat().fontWeight() >= QFont::Bold;
        };
        auto writeNote = [&] {
            QFile f(TF_Bqjl::notePath());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        // An unreadable note gives a marker that no data row holds, so a missing file cannot
        // match.
        auto note = [] {
            QFile f(TF_Bqjl::notePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
        };
        writeNote();
        msg::clearShown();
        TF_Bqjl pad;
        pad.show();
        QCOMPARE(pad.bqNote()->toPlainText(), shown);
        QCOMPARE(msg::shownTexts().size(), told ? 1 : 0);
        QVERIFY(showsBold(pad));
        pad.close();
        // Nothing changed, so closing leaves the file byte for byte, for empty and unreadable
        // notes too.
        QCOMPARE(note(), bytes);
        pad.show();   // kept also when shown again and closed with Esc
        QTest::keyClick(&pad, Qt::Key_Escape);
        QCOMPARE(note(), bytes);

        pad.show();
        // One typed key is a change: closing saves RTF, and the key appears in front of the
        // earlier text.
        QTest::keyClicks(pad.bqNote(), QStringLiteral("x"));
        pad.close();
        QVERIFY(note().startsWith("{\\rtf1"));
        pad.show();
        QCOMPARE(pad.bqNote()->toPlainText(), QStringLiteral("x") + shown);
        QVERIFY(showsBold(pad));
        pad.close();
    }

    // A note.rtf that is no regular file, or too large, is told at once as unreadable and
    // never read nor written: the pad takes no notes then, and the file stays as it was.
    void memoPadLeavesAnOddNoteAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        // Each row names a kind of note file and a phrase the report must contain.
        QTest::newRow("named pipe") << "pipe" << "它不是普通文件";
        QTest::newRow("link to a pipe") << "link to pipe" << "它不是普通文件";
        QTest::newRow("link to /dev/zero") << "link to /dev/zero" << "它不是普通文件";
        QTest::newRow("folder") << "folder" << "它不是普通文件";
        QTest::newRow("100 MB") << "100 MB" << "文件有 100 MB，便签最多读取 4 MB";
        QTest::newRow("link that leads nowhere") << "dangling link" << "所指的文件不存在";
        QTest::newRow("too many runs") << "many runs" << "格式不同的文字片段和段落超过 100000 个";
        QTest::newRow("plain text of 60,000 lines") << "many lines" << "格式不同的文字片段和段落超过 100000 个";
        QTest::newRow("plain text in one long line") << "long line" << "有一段超过 20000 个字";
    }
    void memoPadLeavesAnOddNoteAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        const QString note = TF_Bqjl::notePath();
        // The file name in the system encoding, as mkfifo expects.
        const QByteArray name = QFile::encodeName(note);
        const QString pipe = testenv::programDir() + "notepipe";
        QFile::remove(note);
        // A folder left by the folder row is removed as well as a file.
        QDir(note).removeRecursively();
        if (kind == "pipe") {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == "link to pipe") {
            QFile::remove(pipe);
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            QVERIFY(QFile::link(pipe, note));
        } else if (kind == "link to /dev/zero") {
            QVERIFY(QFile::link("/dev/zero", note));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(note));
        } else if (kind == "many runs") {
            QByteArray rtf = "{\\rtf1\\ansi ";
            // maxRuns + 1 pieces, alternating bold and italic groups with every thousandth a
            // paragraph break, one more than the pad accepts.
            for (int i = 0; i <= rtf::maxRuns; ++i)
                rtf += i % 1000 == 999 ? "\\par " : i % 2 ? "{\\b a}" : "{\\i b}";
            testenv::writeFile(note, rtf + "}");
        } else if (kind == "many lines") {
            testenv::writeFile(note, QByteArray("第一行\n").repeated(60000));
        } else if (kind == "long line") {
            // One paragraph of maxParagraphChars + 1 copies of one character, one over the bound.
            testenv::writeFile(note, QString(rtf::maxParagraphChars + 1, QChar(0x76d8)).toUtf8());
        } else if (kind == "dangling link") {
            QFile::remove(pipe);
            QVERIFY(QFile::link(pipe, note));
        } else {
            QFile f(note);   // sparse: takes no room on the disk
            // 100 << 20 is 104,857,600 bytes, set by resizing an empty file.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(qint64(100) << 20));
        }
        // Link state, file type, size and time before the pad opens, compared after it closes.
        const QFileInfo before(note);
        msg::clearShown();
        TF_Bqjl pad;
        pad.show();
        QCOMPARE(msg::shownTexts().size(), 1);
        const QString told = msg::shownTexts().first();
        QVERIFY2(told.startsWith(QStringLiteral("便签文件 note.rtf 无法读取")) && told.contains(why), qPrintable(told));
        QCOMPARE(pad.bqNote()->toPlainText(), QString());
        // The pad is read-only, so neither typing nor the stamp button changes the text.
        QVERIFY(pad.bqNote()->isReadOnly());
        QTest::keyClicks(pad.bqNote(), QStringLiteral("x"));
        pad.findChild<QPushButton *>(QStringLiteral("btnTime"))->click();
        QCOMPARE(pad.bqNote()->toPlainText(), QString());
        QTest::keyClick(&pad, Qt::Key_Escape);   // closing writes nothing
        const QFileInfo after(note);
        // The file is unchanged in kind, size and time, and no second message appeared on closing.
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.isFile(), before.isFile());
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.lastModified(), before.lastModified());
        QCOMPARE(msg::shownTexts().size(), 1);
        if (kind == "dangling link")
            QVERIFY(!QFileInfo::exists(pipe));   // nothing made where the link points

        // Once the file is gone the pad takes notes again.
        QFile::remove(note);
        QDir(note).removeRecursively();
        pad.show();
        QVERIFY(!pad.bqNote()->isReadOnly());
        QTest::keyClicks(pad.bqNote(), QStringLiteral("x"));
        pad.close();
        QFile f(note);
        QVERIFY(f.open(QIODevice::ReadOnly) && f.readAll().startsWith("{\\rtf1"));
    }

    // The pad writes no note it would not open again: larger than it reads, of more runs
    // and paragraphs, or with a longer paragraph. Closing asks: "No" keeps the pad open
    // with the text, "Yes" closes it and the note stays as it was. A Chinese note of
    // plain text read within the bound is larger as RTF; it too can always be closed.
    void memoPadKeepsANoteTooLargeToSave_data()
    {
        QTest::addColumn<QByteArray>("before");
        // An empty typed value means one key; a newline means one Enter.
        QTest::addColumn<QString>("typed");   // empty: one key; "\n": Enter
        QTest::addColumn<bool>("esc");
        QTest::addColumn<QString>("told");
        // 99 three-byte characters plus a newline make 298 bytes a line, times 13,312 lines is
        // 3,966,976 bytes, within the 4 MB read bound but larger once written as RTF.
        const QByteArray chinese = (QString(99, QChar(0x76d8)) + QLatin1Char('\n')).repeated(13312).toUtf8();   // 3.97 MB
        const QByteArray rtfNote("{\\rtf1 old}");
        QTest::newRow("typed into an RTF note, closed")
            << rtfNote << QString(3 << 20, QLatin1Char('x')) + QString(1 << 20, QLatin1Char('y')) << false << "便签太大（";
        QTest::newRow("one key in a Chinese plain-text note, Esc") << chinese << QString() << true << "便签太大（";
        QTest::newRow("60,000 lines")
            << rtfNote << QStringLiteral("第一行\n").repeated(60000) << false << "便签太大（格式不同的文字片段和段落超过 100000 个）";
        QTest::newRow("one key more in a plain-text note at the bound")
            << QByteArray("x\n").repeated(50000) << QStringLiteral("\n") << true << "便签太大（格式不同的文字片段和段落超过 100000 个）";
        QTest::newRow("a paragraph too long")
            << rtfNote << QString(rtf::maxParagraphChars + 1, QChar(0x76d8)) << false << "便签中有一段超过 20000 个字";
    }
    void memoPadKeepsANoteTooLargeToSave()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, typed);
        QFETCH(bool, esc);
        QFETCH(QString, told);
        testenv::writeFile(TF_Bqjl::notePath(), before);
        TF_Bqjl pad;
        pad.show();
        QVERIFY(!pad.bqNote()->isReadOnly());
        msg::clearShown();
        // Enter, a whole-note paste, or one typed key, as the row asks.
        if (typed == QLatin1String("\n"))
            QTest::keyClick(pad.bqNote(), Qt::Key_Return);
        else if (!typed.isEmpty()) {
            // As pasted over the whole note: a change, unlike setPlainText.
            pad.bqNote()->selectAll();
            pad.bqNote()->insertPlainText(typed);
        }
        else
            QTest::keyClicks(pad.bqNote(), QStringLiteral("x"));
        const auto closePad = [&] {
            if (esc)
                QTest::keyClick(&pad, Qt::Key_Escape);
            else
                pad.close();
        };
        const auto note = [] {
            QFile f(TF_Bqjl::notePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
        };
        // The next question is answered No: the pad stays open, the one question shown is Yes/No
        // with the expected text, and the note is unchanged.
        msg::queueAnswer(msg::Answer::No);
        closePad();
        QVERIFY(pad.isVisible());
        QCOMPARE(msg::shown().size(), 1);
        QCOMPARE(int(msg::shown().first().kind), int(msg::Kind::YesNo));
        const QString asked = msg::shownTexts().first();
        QVERIFY2(asked.startsWith(told) && asked.contains(QStringLiteral("不保存")), qPrintable(asked));
        QVERIFY(note() == before);
        // Answered Yes, the pad closes, a second message is counted, and the note is still the
        // original bytes.
        msg::queueAnswer(msg::Answer::Yes);
        closePad();
        QVERIFY(!pad.isVisible());
        QCOMPARE(msg::shown().size(), 2);
        QVERIFY(note() == before);
    }

    void memoPadEmptyLinesKeepTheNotesFont()
    {
        // Text typed into a new empty line (Enter twice) is 12-point 宋体 like the rest,
        // also after the note was saved and read back.
        QFile::remove(TF_Bqjl::notePath());
        TF_Bqjl pad;
        pad.show();
        QTest::keyClicks(pad.bqNote(), QStringLiteral("first"));
        pad.close();   // saved
        // Reading back the saved note is what the new lines must survive.
        pad.show();    // read back
        // A click below the text puts the caret at its end.
        QTest::mouseClick(pad.bqNote()->viewport(), Qt::LeftButton, {}, QPoint(200, 150));
        // Three Enters after first give two empty lines before second.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(pad.bqNote(), Qt::Key_Return);
        QTest::keyClicks(pad.bqNote(), QStringLiteral("second"));
        pad.close();
        pad.show();
        QCOMPARE(pad.bqNote()->toPlainText(), QStringLiteral("first\n\n\nsecond"));
        const QTextCharFormat f = pad.bqNote()->document()->find(QStringLiteral("second")).charFormat();
        QCOMPARE(f.fontPointSize(), 12.0);
        // The first family of the format is checked.
        QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("宋体"));
        pad.close();
    }

    // Removes what the test environment set up, after all tests.
    void cleanupTestCase() { testenv::dropAll(); }
};

// Creates the application object the widgets need and runs every slot.
QTEST_MAIN(TestShellWindows)
#include "tst_shellwindows.moc"
