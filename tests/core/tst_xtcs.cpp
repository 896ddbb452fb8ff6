// The settings window and its save/restore routines: an unchanged save changes nothing,
// every control round-trips to its column, company texts are prepared as stored, the
// payment settings belong to the administrator, the key stays unless typed over, and
// restoring defaults keeps the schema date.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/schema/upgrade.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "core/session/systemsettings.h"
#include "core/session/xtcs.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "platform/widgets/charlimit.h"
#include "tests/common/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {

QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }

// A table's rows, every column as text.
QHash<QString, QString> rowOf(const QString &table)
{
    QHash<QString, QString> out;
    const RowSet rs = db::readRows(QStringLiteral("select * from ") + table);
    for (int c = 0; c < rs.columnCount(); ++c)
        out.insert(rs.columnName(c).toLower(), rs.rowCount() ? rs.text(0, c) : QStringLiteral("<none>"));
    return out;
}

// Finds a child widget by object name and type. qFatal stops the whole run instead of returning
// null, so callers use the result without checks. A widget with the right name but another type
// also fails here.
template <class W>
W *control(QWidget &w, const char *name)
{
    W *c = w.findChild<W *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

} // namespace

class TestXtcs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Runs before each test function and before each data row. It gives a fresh database and the
    // admin user with role 100001, which the tests treat as the administrator. Clearing shown
    // messages and resetting the seams keeps queued answers and recorded shell opens from carrying
    // over between tests.
    void init()
    {
        testenv::freshBusinessDatabase();
        curAdmin = QStringLiteral("admin");
        curRole = QStringLiteral("100001");
        msg::clearShown();
        seams::resetTestSeams();
        seams::setTestMode(true);
    }

    void unchangedSaveChangesNothing_data()
    {
        QTest::addColumn<QString>("role");
        // Role 100001 sees the payment group. Role 100002 gets the same save with the group
        // hidden.
        QTest::newRow("administrator") << QStringLiteral("100001");
        QTest::newRow("clerk") << QStringLiteral("100002");
    }
    void unchangedSaveChangesNothing()
    {
        QFETCH(QString, role);
        curRole = role;
        // Upgrading before the snapshots lets the final upgrade::run show that the save left
        // intact what the upgrade checks.
        upgrade::run();
        // The payment columns get non-default values. A save that wrote back empty hidden controls
        // would then show up in the row comparison.
        db::runSql(QStringLiteral("update jxc_xtcs set cs_mchid='M-1',cs_key='K-1',cs_wxzf=1"));
        const auto xtcs = rowOf(QStringLiteral("jxc_xtcs"));
        const auto company = rowOf(QStringLiteral("jxc_company"));
        TF_Xtcs w;
        w.show();
        QCOMPARE(!control<QGroupBox>(w, "RzGroupBox_Wx")->isHidden(), role == QLatin1String("100001"));
        QCOMPARE(control<QTabWidget>(w, "PageControl1")->currentIndex(), 0);
        // F5 saves and closes the window when the save succeeds.
        QTest::keyClick(&w, Qt::Key_F5);
        QVERIFY(!w.isVisible());
        QCOMPARE(rowOf(QStringLiteral("jxc_xtcs")), xtcs);
        QCOMPARE(rowOf(QStringLiteral("jxc_company")), company);
        QCOMPARE(xtcs.value(QStringLiteral("cs_xsdj")), QStringLiteral("1"));
        // An empty stepsRun means no upgrade step finds work after the save.
        QCOMPARE(upgrade::run().stepsRun, QStringList());
    }

    // Each control shows its column and writes it back; nothing else moves.
    void eachControlRoundTrips_data()
    {
        QTest::addColumn<int>("index");
        // Adds one row per entry of settings::fields(), named after its control, so a new entry in
        // that table gets a round-trip row without editing this test.
        for (int i = 0; i < settings::fields().size(); ++i)
            QTest::newRow(settings::fields()[i].control) << i;
    }
    void eachControlRoundTrips()
    {
        QFETCH(int, index);
        const settings::Field f = settings::fields()[index];
        const QString column = QString::fromLatin1(f.column);
        TF_Xtcs w;
        w.show();
        // The expectation starts as the whole row, and only the columns this field drives are
        // overwritten. Any other column that moves on save fails the final comparison.
        auto expected = rowOf(QStringLiteral("jxc_xtcs"));
        const QString before = expected.value(column);
        switch (f.kind) {
        case settings::Kind::Flag: {
            auto *b = control<QAbstractButton>(w, f.control);
            // Flag columns read back as the text "True" or "False".
            QCOMPARE(b->isChecked(), before == QLatin1String("True"));
            // The two numbering radios are exclusive, and clicking a checked radio does not
            // uncheck it. So the partner is clicked when this radio is already on, and the radio
            // itself otherwise. Example: chkSpbh checked, so chkPyjm is clicked and chkSpbh turns
            // off. Either way both cs_spbh and cs_pyjm are expected to flip.
            if (auto *radio = qobject_cast<QRadioButton *>(b)) {
                // The numbering radios switch each other.
                auto *spbh = control<QRadioButton>(w, "chkSpbh");
                auto *pyjm = control<QRadioButton>(w, "chkPyjm");
                const bool wasSpbh = spbh->isChecked();
                QCOMPARE(pyjm->isChecked(), !wasSpbh);
                (radio->isChecked() ? (radio == spbh ? pyjm : spbh) : radio)->click();
                QCOMPARE(spbh->isChecked(), !wasSpbh);
                auto flagText = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
                expected[QStringLiteral("cs_spbh")] = flagText(spbh->isChecked());
                expected[QStringLiteral("cs_pyjm")] = flagText(pyjm->isChecked());
            } else {
                b->click();
                expected[column] = b->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
            }
            break;
        }
        // Choice columns store the combo index as text. With exactly two entries, 1 - index flips
        // 0 to 1 and 1 to 0.
        case settings::Kind::Choice: {
            auto *c = control<QComboBox>(w, f.control);
            QCOMPARE(QString::number(c->currentIndex()), before);
            QCOMPARE(c->count(), 2);
            c->setCurrentIndex(1 - c->currentIndex());
            expected[column] = QString::number(c->currentIndex());
            break;
        }
        case settings::Kind::Digit: {
            // Digit fields are single-digit spin boxes (maximum 9). If the stored value is already
            // 4, the expected row is unchanged and the save must leave it so.
            auto *s = control<QSpinBox>(w, f.control);
            QCOMPARE(QString::number(s->value()), before);
            QCOMPARE(s->maximum(), 9);
            s->setValue(4);
            expected[column] = QStringLiteral("4");
            break;
        }
        case settings::Kind::Text: {
            // Text fields are limited to 50 characters. keyClicks types through the keyboard,
            // which marks the edit as modified, unlike setText. The surrounding spaces show that
            // the save trims: " MCH-42 " is stored as "MCH-42".
            auto *e = control<QLineEdit>(w, f.control);
            QCOMPARE(e->text(), before);
            QCOMPARE(charlimit::maxChars(e), 50);
            e->clear();
            QTest::keyClicks(e, QStringLiteral(" MCH-42 "));
            expected[column] = QStringLiteral("MCH-42");
            break;
        }
        }
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(rowOf(QStringLiteral("jxc_xtcs")), expected);
    }

    void savedParametersAreLoaded()
    {
        TF_Xtcs w;
        w.show();
        // Besides the database, the save refreshes the in-memory session values: amountDecimals
        // from tXsws and SysPara.cs_kc from chkKc.
        control<QSpinBox>(w, "tXsws")->setValue(3);
        control<QCheckBox>(w, "chkKc")->setChecked(false);
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(amountDecimals, 3);
        QCOMPARE(SysPara.cs_kc, QStringLiteral("False"));
    }

    void companyTexts_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Forty characters, from a two-character string repeated 20 times. The name column keeps
        // left(32).
        const QString forty = QStringLiteral("公司").repeated(20);
        QTest::newRow("name cut to 32") << "tname" << "c_name" << forty << forty.left(32);
        // Twenty characters typed, sixteen kept.
        QTest::newRow("short name cut to 16") << "tjc" << "c_jc" << QStringLiteral("简称").repeated(10)
                                              << QStringLiteral("简称").repeated(8);
        // Outer spaces are trimmed, and the ASCII quote and question mark are replaced by their
        // full-width forms.
        QTest::newRow("name sanitised") << "tname" << "c_name" << QStringLiteral("  A'B?C  ")
                                        << QStringLiteral("A‘B？C");
        // 120 characters typed, the first 100 stored.
        QTest::newRow("address cut to 100") << "taddress" << "c_address" << QString(120, QLatin1Char('x'))
                                            << QString(100, QLatin1Char('x'));
        // The telephone is only trimmed, with no replacement shown.
        QTest::newRow("telephone trimmed") << "ttele" << "c_tele" << QStringLiteral(" 010-1234 ")
                                           << QStringLiteral("010-1234");
    }
    void companyTexts()
    {
        QFETCH(QString, edit);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TF_Xtcs w;
        w.show();
        auto *e = control<QLineEdit>(w, edit.toLatin1().constData());
        // Lifting the edit's own limit lets the full text reach the save, so any cut seen in the
        // column comes from the stored form.
        charlimit::setMaxChars(e, 32767);   // the window's own limits aside: the stored form cuts as well
        e->setText(typed);
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(value(QStringLiteral("select ") + column + QStringLiteral(" from jxc_company")), stored);
    }

    void emptyCompanyNameIsRefused_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("name") << "tname";
        QTest::newRow("short name") << "tjc";
    }
    void emptyCompanyNameIsRefused()
    {
        QFETCH(QString, edit);
        const auto company = rowOf(QStringLiteral("jxc_company"));
        const auto xtcs = rowOf(QStringLiteral("jxc_xtcs"));
        TF_Xtcs w;
        w.show();
        // Spaces alone count as empty once trimmed.
        control<QLineEdit>(w, edit.toLatin1().constData())->setText(QStringLiteral("   "));
        // An unrelated parameter change. Because jxc_xtcs stays unchanged, the refusal also blocks
        // the parameter half of the save.
        control<QCheckBox>(w, "chkKc")->setChecked(false);
        // Calling the OK handler directly. The window stays open and exactly one message with the
        // system caption is shown.
        w.btnOKClick();
        QVERIFY(w.isVisible());
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("公司信息必须填写！")});
        QCOMPARE(msg::shown().first().caption, QStringLiteral("系统提示"));
        QCOMPARE(rowOf(QStringLiteral("jxc_company")), company);
        QCOMPARE(rowOf(QStringLiteral("jxc_xtcs")), xtcs);
    }

    // A telephone longer than its column fails the save as a whole.
    void tooLongTelephoneSavesNothing()
    {
        const auto company = rowOf(QStringLiteral("jxc_company"));
        const auto xtcs = rowOf(QStringLiteral("jxc_xtcs"));
        // Goes through settings::load and settings::save without the window. The 40-digit
        // telephone is longer than its column, so the save throws DbError. The new company name
        // and cs_kc change are both absent afterwards, so the two tables are written together or
        // not at all.
        settings::Values v = settings::load();
        v.c_name = QStringLiteral("新名称");
        v.c_tele = QString(40, QLatin1Char('1'));
        v.params[QStringLiteral("cs_kc")] = false;
        QVERIFY_THROWS_EXCEPTION(DbError, settings::save(v, true));
        QCOMPARE(rowOf(QStringLiteral("jxc_company")), company);
        QCOMPARE(rowOf(QStringLiteral("jxc_xtcs")), xtcs);
        TF_Xtcs w;
        w.show();
        // The window caps the telephone edit at 32 characters, so typing in the window cannot
        // reach that failure.
        QCOMPARE(charlimit::maxChars(control<QLineEdit>(w, "ttele")), 32);
    }

    void clerkKeepsPaymentSettings()
    {
        curRole = QStringLiteral("100002");
        // Stored cs_wxzf=1 is expected to read back as "True" after the save.
        db::runSql(QStringLiteral("update jxc_xtcs set cs_wxzf=1,cs_mchid='M-1',cs_key='K-1'"));
        TF_Xtcs w;
        w.show();
        QVERIFY(control<QGroupBox>(w, "RzGroupBox_Wx")->isHidden());
        // Whatever the hidden controls hold, the clerk's save leaves the payment alone.
        control<QCheckBox>(w, "chkWxzf")->setChecked(false);
        control<QLineEdit>(w, "tmchid")->setText(QStringLiteral("X"));
        control<QLineEdit>(w, "tkey")->setText(QStringLiteral("Y"));
        control<QLineEdit>(w, "tkey")->setModified(true);
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(value(QStringLiteral("select cs_wxzf from jxc_xtcs")), QStringLiteral("True"));
        QCOMPARE(value(QStringLiteral("select cs_mchid from jxc_xtcs")), QStringLiteral("M-1"));
        QCOMPARE(value(QStringLiteral("select cs_key from jxc_xtcs")), QStringLiteral("K-1"));
    }

    void keyIsMaskedAndKeptUntilTypedOver()
    {
        // The stored key has a trailing space. That space proves an untouched key is not trimmed
        // or rewritten on save.
        db::runSql(QStringLiteral("update jxc_xtcs set cs_key=?"), {QStringLiteral("SECRET ")});
        {
            // The inner scope destroys the first window before the second opens.
            TF_Xtcs w;
            w.show();
            QCOMPARE(control<QLineEdit>(w, "tkey")->echoMode(), QLineEdit::Password);
            // Saving without typing in the key keeps the stored value exactly, trailing space
            // included.
            QTest::keyClick(&w, Qt::Key_F5);
        }
        QCOMPARE(value(QStringLiteral("select cs_key from jxc_xtcs")), QStringLiteral("SECRET "));
        TF_Xtcs w;
        w.show();
        auto *key = control<QLineEdit>(w, "tkey");
        // Selecting all and then typing replaces the masked text. A typed key is trimmed on save,
        // so "NEWKEY " is stored as "NEWKEY".
        key->selectAll();
        QTest::keyClicks(key, QStringLiteral("NEWKEY "));
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(value(QStringLiteral("select cs_key from jxc_xtcs")), QStringLiteral("NEWKEY"));
        // Changing the key adds no row to jxc_log.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_log")), QStringLiteral("0"));
    }

    void restoreDefaults()
    {
        // The schema date is the last upgrade step key, held in cs_employdate. Restoring defaults
        // must keep it, or the final upgrade::run would find work.
        const QString schemaDate = upgrade::stepKeys().last();
        // Every listed column gets a non-default value, so each reset below is visible.
        db::runSql(QStringLiteral("update jxc_xtcs set cs_xsdj=0,cs_cbjs=4,cs_xsws=5,cs_kc=0,cs_shdj=1,"
                                  "cs_employdate=?"),
                   {schemaDate});
        // The company name must survive, because restoring defaults resets jxc_xtcs only.
        db::runSql(QStringLiteral("update jxc_company set c_name='本公司'"));
        TF_Xtcs w;
        w.show();
        // A queued No declines the confirmation, and cs_cbjs keeps its 4.
        msg::queueAnswer(msg::Answer::No);
        w.btnDefaultClick();
        QCOMPARE(value(QStringLiteral("select cs_cbjs from jxc_xtcs")), QStringLiteral("4"));

        // A queued Yes proceeds. The table keeps a single row with the default values, and the
        // message log shows the confirmation once per click plus the completion notice.
        msg::queueAnswer(msg::Answer::Yes);
        w.btnDefaultClick();
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_xtcs")), QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("select cs_xsdj from jxc_xtcs")), QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("select cs_cbjs from jxc_xtcs")), QStringLiteral("2"));
        QCOMPARE(value(QStringLiteral("select cs_xsws from jxc_xtcs")), QStringLiteral("2"));
        QCOMPARE(value(QStringLiteral("select cs_kc from jxc_xtcs")), QStringLiteral("True"));
        QCOMPARE(value(QStringLiteral("select cs_shdj from jxc_xtcs")), QStringLiteral("False"));
        QCOMPARE(value(QStringLiteral("select cs_employdate from jxc_xtcs")), schemaDate);
        QCOMPARE(value(QStringLiteral("select c_name from jxc_company")), QStringLiteral("本公司"));
        QCOMPARE(msg::shownTexts(), (QStringList{QStringLiteral("您的操作要恢复系统默认设置，确认吗？"),
                                                 QStringLiteral("您的操作要恢复系统默认设置，确认吗？"),
                                                 QStringLiteral("默认系统设置已恢复！")}));
        // After restoring, the window moves to the second tab and reloads its controls (tCbjs
        // shows 2). The session's amountDecimals is refreshed to 2 as well.
        QCOMPARE(control<QTabWidget>(w, "PageControl1")->currentIndex(), 1);
        QCOMPARE(control<QSpinBox>(w, "tCbjs")->value(), 2);
        QCOMPARE(amountDecimals, 2);
        QCOMPARE(upgrade::run().stepsRun, QStringList());
    }

    void escClosesWithoutSaving()
    {
        const auto xtcs = rowOf(QStringLiteral("jxc_xtcs"));
        TF_Xtcs w;
        w.show();
        // An unsaved change that Escape must discard.
        control<QCheckBox>(w, "chkKc")->setChecked(false);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(rowOf(QStringLiteral("jxc_xtcs")), xtcs);
    }

    void merchantFormOpensThroughTheShell()
    {
        TF_Xtcs w;
        w.show();
        // Without the form file, nothing is opened and a single message starting with the
        // missing-file text is shown.
        w.lSqbClick();
        QCOMPARE(seams::recorded().shellOpened, QStringList());
        QCOMPARE(msg::shownTexts().size(), 1);
        QVERIFY(msg::shownTexts().first().startsWith(QStringLiteral("文件不存在：")));

        // The template directory may not exist yet. An empty file is enough, since only its
        // existence is checked before the shell open is recorded.
        QDir().mkpath(apppaths::templateDir());
        QFile f(TF_Xtcs::merchantFormPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        w.lSqbClick();
        QCOMPARE(seams::recorded().shellOpened, QStringList{TF_Xtcs::merchantFormPath()});
        // Removed so later tests start without the file.
        QFile::remove(TF_Xtcs::merchantFormPath());
    }

    void merchantFormShipsWithTheProgram()
    {
        // The link must find a real form: the program's files carry it as a spreadsheet.
        const QString shipped = testenv::runtimeSourceDir() + QStringLiteral("模板文件/") +
                                QFileInfo(TF_Xtcs::merchantFormPath()).fileName();
        const spreadsheet::Sheet form = spreadsheet::readFirstSheet(shipped);
        QVERIFY(form.rows.columnNames().contains(QStringLiteral("商户名称")));
        QVERIFY(form.rows.columnNames().contains(QStringLiteral("联系电话")));
    }
};

QTEST_MAIN(TestXtcs)
#include "tst_xtcs.moc"
