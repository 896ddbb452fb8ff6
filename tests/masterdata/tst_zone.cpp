// Zones: the list window's entry panel, the one default zone, the delete check against
// customers and suppliers, and the search by pinyin initials.

#include "core/database/db.h"
#include "masterdata/openers.h"
#include "masterdata/zone.h"
#include "masterdata/zones.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "tests/common/masterdatatest.h"
#include "tests/common/modal.h"
#include "tests/common/testenv.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// Runs one SQL value query and returns it as text, so counts are compared against strings such as
// "3".
QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }

// Each zone row in id order becomes "code name initials default", so one QCOMPARE checks all four
// columns at once; the default flag reads back as "True" or "False".
QStringList zoneRows()
{
    const RowSet rs = db::readRows("select z_sn,z_name,z_jm,z_default from jxc_zone order by id");
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << QStringList{rs.text(r, 0), rs.text(r, 1), rs.text(r, 2), rs.text(r, 3)}.join(QLatin1Char(' '));
    return out;
}

// Looks the button up by its object name, so the click goes through the same push button the
// window shows.
QPushButton *button(QWidget *w, const char *name) { return w->findChild<QPushButton *>(QLatin1String(name)); }

// Makes the first grid row whose z_name equals the name current; if no row has that name, the test
// fails.
void selectZone(TF_Zone *z, const QString &name)
{
    for (int r = 0; r < z->grid()->rowCount(); ++r)
        if (z->grid()->text(r, QStringLiteral("z_name")) == name) {
            z->grid()->setCurrentRow(r);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no zone ") + name));
}

// Shows the zone list as the partner dialogs do and acts in it.
void withZoneList(std::function<void(TF_Zone *)> act)
{
    // The action is registered before showZoneList opens the TF_Zone window, so it is already in
    // place when the list opens.
    testenv::inModal<TF_Zone>(std::move(act));
    masterdata::showZoneList(nullptr);
}

} // namespace

class TestZone : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        // Every test starts from the same three zones (100001 省会地区, 100002 地市区域, 100003 其他区域),
        // which the counts of 3 and the expected rows rely on.
        testenv::freshMasterdata();
    }

    // A name of only spaces counts as empty: the message is shown, the panel stays open, and the
    // zone count stays at 3.
    void emptyNameIsRefused()
    {
        withZoneList([](TF_Zone *z) {
            QVERIFY(!z->pnlEdit()->isVisible());
            button(z, "btnAdd")->click();
            QVERIFY(z->pnlEdit()->isVisible());
            // While the entry panel is open, Add and Modify are both disabled.
            QVERIFY(!z->btnAdd()->isEnabled() && !z->btnModi()->isEnabled());
            z->tname()->setText(QStringLiteral("  "));
            button(z, "btnOK")->click();
            QVERIFY(z->pnlEdit()->isVisible());
        });
        QCOMPARE(msg::shownTexts(), QStringList{"地区名称必须填写！"});
        QCOMPARE(value("select count(*) from jxc_zone"), QStringLiteral("3"));
    }

    // The padded name is stored trimmed with initials HBDQ, and codes continue from the last one:
    // the two adds get 100004 and 100005.
    void addAndRenameThroughThePanel()
    {
        withZoneList([](TF_Zone *z) {
            for (int i = 0; i < 2; ++i) {   // the same name twice is accepted
                button(z, "btnAdd")->click();
                z->tname()->setText(QStringLiteral("  华北地区 "));
                button(z, "btnOK")->click();
                QVERIFY(!z->pnlEdit()->isVisible());
                QVERIFY(z->btnAdd()->isEnabled());
            }
            selectZone(z, QStringLiteral("其他区域"));
            // A double click on a row modifies it.
            QTableView *v = z->grid()->view();
            // Both clicks land on the centre of the current row's cell, the row selectZone just
            // picked.
            const QPoint at = v->visualRect(v->currentIndex()).center();
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(z->tname()->text(), QStringLiteral("其他区域"));
            z->tname()->setText(QStringLiteral("西部地区"));
            // The row the panel edits stays the one 修改 was pressed on.
            selectZone(z, QStringLiteral("省会地区"));
            button(z, "btnOK")->click();
        });
        // Only 100003 changed, although 省会地区 was current when OK was pressed.
        QCOMPARE(zoneRows(), (QStringList{"100001 省会地区 SHDQ False", "100002 地市区域 DSDQ False",
                                          "100003 西部地区 XBDQ False", "100004 华北地区 HBDQ False",
                                          "100005 华北地区 HBDQ False"}));
    }

    // 甲区 starts as the default, so ticking 地市区域 must clear it, leaving exactly one default row.
    void tickingDefaultClearsItOnAllOthers()
    {
        zones::addZone(QStringLiteral("甲区"), true);
        withZoneList([](TF_Zone *z) {
            selectZone(z, QStringLiteral("地市区域"));
            button(z, "btnModi")->click();
            QVERIFY(!z->chkDefault()->isChecked());
            z->chkDefault()->setChecked(true);
            button(z, "btnOK")->click();
        });
        QCOMPARE(value("select z_name from jxc_zone where z_default<>0"), QStringLiteral("地市区域"));
        QCOMPARE(value("select count(*) from jxc_zone where z_default<>0"), QStringLiteral("1"));
        // Unticking one leaves the others alone.
        zones::modifyZone(value("select id from jxc_zone where z_name='甲区'").toLongLong(), QStringLiteral("甲区"), false);
        QCOMPARE(value("select count(*) from jxc_zone where z_default<>0"), QStringLiteral("1"));
    }

    // Both rows expect the same message text, whichever table holds the zone.
    void zoneInUseIsNotDeleted_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("zone");
        QTest::newRow("one customer, no supplier") << "jxc_khxx" << "省会地区";
        QTest::newRow("a supplier") << "jxc_ghsxx" << "省会地区";
    }
    void zoneInUseIsNotDeleted()
    {
        QFETCH(QString, table);
        QFETCH(QString, zone);
        // Every row of the chosen table gets the zone name, which is bound as a parameter; only
        // the table name is spliced in.
        db::runSql("update " + table + " set z_name=?", {zone});
        withZoneList([](TF_Zone *z) {
            selectZone(z, QStringLiteral("省会地区"));
            button(z, "btnDel")->click();
        });
        QCOMPARE(msg::shownTexts(), QStringList{"该地区供货商在使用，不能删除！"});
        QCOMPARE(value("select count(*) from jxc_zone"), QStringLiteral("3"));
    }

    void unusedZoneIsDeletedAfterTheQuestion()
    {
        withZoneList([](TF_Zone *z) {
            selectZone(z, QStringLiteral("地市区域"));
            // Queued answers are used in order: No keeps the zone, then Yes deletes it, so the
            // question shows twice and the count drops from 3 to 2.
            msg::queueAnswer(msg::Answer::No);
            button(z, "btnDel")->click();
            msg::queueAnswer(msg::Answer::Yes);
            button(z, "btnDel")->click();
        });
        QCOMPARE(msg::shownTexts(), (QStringList{"您确定要删除当前地区吗！", "您确定要删除当前地区吗！"}));
        QCOMPARE(value("select count(*) from jxc_zone where z_name='地市区域'"), QStringLiteral("0"));
        QCOMPARE(value("select count(*) from jxc_zone"), QStringLiteral("2"));
    }

    void quotesInAZoneNameAreValues()
    {
        // zoneInUse compares the whole string as one value: the quoted text matches only itself,
        // and its prefix O'Neil matches nothing.
        db::runSql("update jxc_khxx set z_name=?", {QStringLiteral("O'Neil' or '1'='1")});
        QVERIFY(zones::zoneInUse(QStringLiteral("O'Neil' or '1'='1")));
        QVERIFY(!zones::zoneInUse(QStringLiteral("O'Neil")));
    }

    // Matches come back in the grid's id order; an empty key shows every zone, and a lone quote
    // finds none.
    void searchFindsLowerCasePinyin_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("lower-case initials") << "shdq" << QStringList{"省会地区"};
        QTest::newRow("part of the initials") << " dq " << QStringList{"省会地区", "地市区域", "其他区域"};
        QTest::newRow("code") << "100002" << QStringList{"地市区域"};
        QTest::newRow("name") << "区域" << QStringList{"地市区域", "其他区域"};
        QTest::newRow("empty shows all") << "" << QStringList{"省会地区", "地市区域", "其他区域"};
        QTest::newRow("sanitised quote") << "'" << QStringList{};
    }
    void searchFindsLowerCasePinyin()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, found);
        QStringList shown;
        // shown is captured by reference so the rows read inside the dialog are still there after
        // it closes.
        withZoneList([&](TF_Zone *z) {
            z->tKey()->setText(key);
            for (int r = 0; r < z->grid()->rowCount(); ++r)
                shown << z->grid()->text(r, QStringLiteral("z_name"));
        });
        QCOMPARE(shown, found);
        // searchKey trims and upper-cases the key, so " shdq " becomes "SHDQ".
        QCOMPARE(zones::searchKey(QStringLiteral(" shdq ")), QStringLiteral("SHDQ"));
    }

    // Zone names keep - ( ) + / as typed; the key takes the same form and is literal.
    void searchFindsSignsAsTyped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("minus") << "a-1" << QStringList{"A-1"};
        QTest::newRow("brackets") << "B(2)" << QStringList{"B(2)"};
        QTest::newRow("no minus") << "A1" << QStringList{"A1"};
        QTest::newRow("percent") << "%" << QStringList{};
        QTest::newRow("underscore") << "_" << QStringList{};
    }
    void searchFindsSignsAsTyped()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, found);
        // init runs before each data row, so these three zones are added on top of the fresh three
        // every time.
        for (const char *name : {"A-1", "A1", "B(2)"})
            zones::addZone(QString::fromLatin1(name), false);
        QStringList shown;
        withZoneList([&](TF_Zone *z) {
            z->tKey()->setText(key);
            for (int r = 0; r < z->grid()->rowCount(); ++r)
                shown << z->grid()->text(r, QStringLiteral("z_name"));
        });
        // "a-1" finds only A-1 and "A1" only A1, so the minus is neither dropped nor ignored; %
        // and _ find nothing.
        QCOMPARE(shown, found);
    }
};

QTEST_MAIN(TestZone)
#include "tst_zone.moc"
