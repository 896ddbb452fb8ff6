// The party list of the query bars and the choosers: typing narrows the active parties by
// name, pinyin code and (per kind) code, telephone and address; F5 or a double-click takes
// one into the field and the hand-over global; Esc hides it without reopening on the key's
// release; the chooser's check boxes write their words, which read as no party.

#include "core/database/db.h"
#include "core/session/session.h"
#include "docframe/partylist.h"
#include "platform/grid/datagrid.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QTableView>
#include <QtTest>

class TestPartyList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockfixture::freshSession();
        stockfixture::customer(QStringLiteral("301"), QStringLiteral("东门路8号"));
        stockfixture::customer(QStringLiteral("302"));
        stockfixture::customer(QStringLiteral("303"));
        db::runSql(QStringLiteral("update jxc_khxx set kh_jm='DMKH' where kh_sn='301'"));
        db::runSql(QStringLiteral("update jxc_khxx set kh_forbid=1 where kh_sn='303'"));
        stockfixture::supplier(QStringLiteral("701"));
        stockfixture::supplier(QStringLiteral("702"));
        db::runSql(QStringLiteral("update jxc_ghsxx set ghs_jm='HX' where ghs_sn='702'"));
        host = new QDialog;
        auto *l = new QVBoxLayout(host);
        name1 = new QLineEdit(host);
        name2 = new QLineEdit(host);
        l->addWidget(name1);
        l->addWidget(name2);
        l->addStretch();
        host->resize(700, 500);
        host->show();
    }
    void cleanup()
    {
        delete host;
        host = nullptr;
    }

    void typingNarrowsTheList_data();
    void typingNarrowsTheList();
    void choosingHandsOverNameAndCode();
    void escapeHidesWithoutReopening();
    void chooserWordsMeanEveryParty();

private:
    // Types text key by key (QTest::keyClicks takes ASCII only).
    static void type(QLineEdit *field, const QString &text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    QStringList shown(PartyListPanel *p, const QString &column) const
    {
        QStringList out;
        for (int r = 0; r < p->grid()->rowCount(); ++r)
            out << p->grid()->text(r, column);
        return out;
    }
    QDialog *host = nullptr;
    QLineEdit *name1 = nullptr;
    QLineEdit *name2 = nullptr;
};

void TestPartyList::typingNarrowsTheList_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");
    // Forbidden parties are never listed; name and pinyin code match case-insensitively.
    QTest::newRow("customer, all") << "khBar" << " " << QStringList{"100001", "301", "302"};
    QTest::newRow("customer name") << "khBar" << "客户30" << QStringList{"301", "302"};
    QTest::newRow("customer pinyin, lower case") << "khBar" << "dmk" << QStringList{"301"};
    // The query bar of the customers does not search the code or the address.
    QTest::newRow("customer code not searched") << "khBar" << "100001" << QStringList{};
    QTest::newRow("customer address not searched") << "khBar" << "东门路" << QStringList{};
    // The supplier's bar also searches the code.
    QTest::newRow("supplier code") << "ghsBar" << "702" << QStringList{"702"};
    QTest::newRow("supplier pinyin") << "ghsBar" << "hx" << QStringList{"702"};
    // The sale chooser searches code and address too.
    QTest::newRow("chooser address") << "khChooser" << "东门路" << QStringList{"301"};
    QTest::newRow("chooser code") << "khChooser" << "100001" << QStringList{"100001"};
    QTest::newRow("chooser word") << "khChooser" << "全部客户" << QStringList{"100001", "301", "302"};
}

void TestPartyList::typingNarrowsTheList()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    const PartyListConfig c = kind == QLatin1String("khBar")      ? partylist::customerQueryBar()
                              : kind == QLatin1String("ghsBar")   ? partylist::supplierQueryBar()
                                                                  : partylist::customerChooser();
    auto *p = new PartyListPanel(c, host);
    p->attach(name1);
    QVERIFY(!p->isVisible());
    name1->setFocus();
    type(name1, typed);
    QVERIFY(p->isVisible());
    QCOMPARE(shown(p, c.prefix + QStringLiteral("_sn")), codes);
}

void TestPartyList::choosingHandsOverNameAndCode()
{
    curKhSn = QStringLiteral("999");
    auto *p = new PartyListPanel(partylist::customerQueryBar(), host);
    p->attach(name1);
    p->attach(name2);
    QSignalSpy spy(p, &PartyListPanel::chosen);
    type(name2, QStringLiteral("客户302"));
    QCOMPARE(p->field(), name2);
    // F5 takes the current (first) row while the list is shown, and only then.
    QVERIFY(p->windowKey(Qt::Key_F5));
    QVERIFY(!p->isVisible());
    QCOMPARE(name2->text(), QStringLiteral("客户302"));
    QCOMPARE(curKhSn, QStringLiteral("302"));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("302"));
    QVERIFY(!p->windowKey(Qt::Key_F5));
    QCOMPARE(p->codeFilter(name2), QStringLiteral("302"));
    // A blank field queries every party, whatever was chosen before.
    name2->clear();
    QCOMPARE(p->codeFilter(name2), QString());
    // A double-click takes the row as well.
    type(name1, QStringLiteral("dmkh"));
    emit p->grid()->rowDoubleClicked(p->grid()->currentRow());
    QCOMPARE(name1->text(), QStringLiteral("客户301"));
    QCOMPARE(curKhSn, QStringLiteral("301"));
    p->clearChoice();
    QVERIFY(curKhSn.isEmpty());
}

void TestPartyList::escapeHidesWithoutReopening()
{
    auto *p = new PartyListPanel(partylist::supplierQueryBar(), host);
    p->attach(name1);
    type(name1, QStringLiteral("供货"));
    QVERIFY(p->isVisible());
    QVERIFY(p->windowKey(Qt::Key_Escape));
    QTest::keyRelease(name1, Qt::Key_Escape);
    QTest::keyRelease(name1, Qt::Key_F5);
    QVERIFY(!p->isVisible());
    QVERIFY(!p->windowKey(Qt::Key_Escape));
    // Any other key released in the field shows it again, with the text it holds.
    QTest::keyClick(name1, Qt::Key_End);
    QVERIFY(p->isVisible());
    QCOMPARE(p->grid()->rowCount(), 3);   // the default supplier, 701 and 702
    QCOMPARE(curGhsSn, QString());
    // Down goes on from the field into the list, on its first row.
    QTest::keyClick(name1, Qt::Key_Down);
    QVERIFY(p->isVisible());
    QCOMPARE(host->focusWidget(), static_cast<QWidget *>(p->grid()->view()));
    QCOMPARE(p->grid()->currentRow(), 0);
}

void TestPartyList::chooserWordsMeanEveryParty()
{
    const PartyListConfig c = partylist::supplierChooser();
    QCOMPARE(partylist::nameKey(c, QStringLiteral(" 全部供货商 ")), QString());
    QCOMPARE(partylist::nameKey(c, QStringLiteral("当前供货商")), QString());
    QCOMPARE(partylist::nameKey(c, QStringLiteral(" 供货商701 ")), QStringLiteral("供货商701"));
    auto *p = new PartyListPanel(c, host);
    QSignalSpy spy(p, &PartyListPanel::chosen);
    p->showFor(name2);
    QVERIFY(p->isVisible());
    p->chkAll()->setChecked(true);
    QCOMPARE(name2->text(), QStringLiteral("全部供货商"));
    QVERIFY(!p->isVisible());
    QCOMPARE(spy.size(), 1);
    QVERIFY(spy.at(0).at(1).toString().isEmpty());
    // Showing again unticks both boxes, so the other word can be taken.
    p->showFor(name2);
    QVERIFY(!p->chkAll()->isChecked());
    p->chkCurrent()->setChecked(true);
    QCOMPARE(name2->text(), QStringLiteral("当前供货商"));
    QCOMPARE(p->codeFilter(name2), QString());
}

QTEST_MAIN(TestPartyList)
#include "tst_partylist.moc"
