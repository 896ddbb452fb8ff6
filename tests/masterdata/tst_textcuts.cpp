// Names with characters outside the basic plane (𠀀 U+20000 in personal and place names,
// emoji), at and across each length: what the goods entry's field shows and what an
// import keeps is what the database reads back, on both backends, never half of a pair.

#include "core/database/db.h"
#include "core/session/session.h"
#include "masterdata/classtree.h"
#include "masterdata/importwizard.h"
#include "platform/data/textcut.h"
#include "platform/system/messages.h"
#include "tests/common/goodsentrytest.h"
#include "tests/common/partnertest.h"
#include "tests/common/testenv.h"
#include "tests/common/xlsxfixture.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QtTest>

using importwizard::Target;

namespace {

const QString kExtB = QStringLiteral("\U00020000");   // 𠀀
const QString kEmoji = QStringLiteral("\U0001F600");  // 😀

QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }

importwizard::Options goodsOptions()
{
    importwizard::Options o;
    o.autoNumber = false;
    o.classCid = 2;   // 默认类别
    o.classSn = QStringLiteral("1000");
    return o;
}

} // namespace

class TestTextCuts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }

    // The goods entry's 商品名称 takes 50 characters: committed by an input method or
    // pasted, a pair at the limit stays whole, one past it stays out.
    void goodsEntryName_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stored");
        const QString a49 = QString(49, QLatin1Char('a'));
        QTest::newRow("pair as the 50th") << "commit" << a49 + kExtB << a49 + kExtB;
        QTest::newRow("pair past the 50th") << "commit" << a49 + QStringLiteral("b") + kExtB << a49 + QStringLiteral("b");
        QTest::newRow("50 pairs") << "paste" << kExtB.repeated(50) << kExtB.repeated(50);
        QTest::newRow("51 emoji") << "paste" << kEmoji.repeated(51) << kEmoji.repeated(50);
        QTest::newRow("odd room") << "paste" << QStringLiteral("a") + kExtB.repeated(50) << QStringLiteral("a") + kExtB.repeated(49);
    }
    void goodsEntryName()
    {
        QFETCH(QString, how);
        QFETCH(QString, input);
        testenv::freshGoodsEntry();
        TF_Spxxgl_Add *w = testenv::shownGoodsEntry();
        w->classTree()->selectClass(2);
        w->classPick();
        const QString sn = w->gSn()->text();
        QVERIFY(!sn.isEmpty());
        QLineEdit *name = w->gName();
        name->setFocus();
        if (how == QLatin1String("commit")) {
            // Typed up to the last character, which the input method commits.
            name->insert(input.left(input.size() - 2));
            QInputMethodEvent ev(QString(), {});
            ev.setCommitString(input.right(2));
            QCoreApplication::sendEvent(name, &ev);
        } else {
            name->insert(input);
        }
        const QString shown = name->text();
        QTEST(shown, "stored");
        w->btnOKClick();
        QCOMPARE(msg::shownTexts(), QStringList());
        QCOMPARE(value(QStringLiteral("select g_name from jxc_goods where g_sn=?"), {sn}), shown);
        w->reject();
    }

    // A sheet's names and units are cut to their columns by characters: a 64th character
    // 𠀀 is kept whole, 70 of them keep 64, a unit of 40 is taken, one of 65 is refused.
    void importedTexts()
    {
        testenv::freshPartnerSession();
        const QString a63 = QString(63, QLatin1Char('a'));
        const QString path = testenv::programDir() + QStringLiteral("texts.xlsx");
        QVERIFY(xlsxfixture::writeRows(path, {{QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位")},
                                              {QStringLiteral("T1"), a63 + kExtB + QStringLiteral("z"), QStringLiteral("个")},
                                              {QStringLiteral("T2"), kExtB.repeated(70), kExtB.repeated(40)},
                                              {QStringLiteral("T3"), QStringLiteral("丙"), kEmoji.repeated(65)}}));
        importwizard::loadMapping(Target::Goods, path);
        importwizard::buildRowList(Target::Goods, path, goodsOptions());
        const QList<importwizard::ListRow> listedBefore = importwizard::listRows();
        QCOMPARE(listedBefore.size(), 3);
        QCOMPARE(listedBefore.at(0).data, QStringLiteral("[T1]") + a63 + kExtB);
        QCOMPARE(listedBefore.at(1).data, QStringLiteral("[T2]") + kExtB.repeated(64));
        importwizard::importRows(Target::Goods, path, goodsOptions());
        QCOMPARE(value(QStringLiteral("select g_name from jxc_goods where g_sn='T1'")), a63 + kExtB);
        QCOMPARE(value(QStringLiteral("select g_name from jxc_goods where g_sn='T2'")), kExtB.repeated(64));
        QCOMPARE(value(QStringLiteral("select dw_name from jxc_goods where g_sn='T2'")), kExtB.repeated(40));
        QCOMPARE(value(QStringLiteral("select dw_name from jxc_dw where dw_name=?"), {kExtB.repeated(40)}),
                 kExtB.repeated(40));
        const QList<importwizard::ListRow> after = importwizard::listRows();
        QCOMPARE(after.at(0).status, QStringLiteral("导入成功"));
        QCOMPARE(after.at(1).status, QStringLiteral("导入成功"));
        QCOMPARE(after.at(2).status, QStringLiteral("导入失败,单位超过64个字符!"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goods where g_sn='T3'")), QStringLiteral("0"));

        // A supplier's name and contact, cut to 64 and 16 characters.
        const QString partners = testenv::programDir() + QStringLiteral("partners.xlsx");
        QVERIFY(xlsxfixture::writeRows(partners, {{QStringLiteral("供货商名称"), QStringLiteral("联系人")},
                                                  {kExtB.repeated(70), QStringLiteral("a") + kEmoji.repeated(16)}}));
        importwizard::loadMapping(Target::Suppliers, partners);
        importwizard::buildRowList(Target::Suppliers, partners, {});
        importwizard::importRows(Target::Suppliers, partners, {});
        QCOMPARE(value(QStringLiteral("select ghs_lxr from jxc_ghsxx where ghs_name=?"), {kExtB.repeated(64)}),
                 QStringLiteral("a") + kEmoji.repeated(15));
    }
};

QTEST_MAIN(TestTextCuts)
#include "tst_textcuts.moc"
