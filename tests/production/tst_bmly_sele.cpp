// The department issue line dialog without its openers: each job's row written with the
// cost shown (a line in an auxiliary unit opens at that unit's cost, so confirming it
// unchanged keeps a carton's cost), and the checks of a confirmation: quantity 0 refused,
// a negative quantity accepted, quantity × factor against the stock shown (refused or
// asked by cs_kc, in the dialog's own words), the amount rounded with cs_zjews.

#include "core/database/db.h"
#include "core/session/session.h"
#include "docframe/linedialogbase.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "platform/widgets/currencyedit.h"
#include "production/bmly_sele.h"
#include "tests/common/pickerinput.h"
#include "tests/common/testenv.h"
#include "tests/production/prodtest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;

namespace {

const QString kNumber = QStringLiteral("LY16110310001");

// A basket row of the operator as a quick add or the dialog left it.
qint64 basketRow(const QString &goodsSn, double qty, double price, const QString &unit, double factor)
{
    return db::insertRow(QStringLiteral("jxc_tempspxf"),
                         {{"g_sn", goodsSn}, {"ts_dj", price}, {"ts_sl", qty}, {"ts_zje", qty * price},
                          {"ts_dzl", 0}, {"a_name", curAdmin}, {"t_ph", QStringLiteral("行备注")},
                          {"g_zhxs", factor}, {"ts_zsl", qty * factor}, {"dw_name", unit}, {"g_sptm", ""}});
}

} // namespace

class TestBmlySele : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        prodtest::freshSession();
        SysPara.cs_kc = QStringLiteral("False");
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_possk = QStringLiteral("False");
        stockfixture::goods(QStringLiteral("A"), 0, 0);
        stockfixture::opening(QStringLiteral("A"), QStringLiteral("2016-01-01"), 30, 2);
        db::insertRow(QStringLiteral("jxc_goodsdw"), {{"g_sn", "A"}, {"dw_name", "箱"}, {"g_zhxs", 12}, {"g_pjjj", 30}});
        stockfixture::department(QStringLiteral("100001"));
        stockfixture::departmentDoc(kNumber, QStringLiteral("100001"), QStringLiteral("2016-11-03"));
        d = testenv::moduleWindow<TF_Bmly_Sele>("TF_Bmly_Sele");
    }
    void cleanup()
    {
        if (d && d->isVisible())
            d->reject();
        modules::reset();
        seleMode.clear();
        curGoodsSn.clear();
        linedialog::curLineId = -1;
        msg::clearShown();
    }

    void newBasketRow();
    void rowInAuxiliaryUnitOpensAtItsCost_data();
    void rowInAuxiliaryUnitOpensAtItsCost();
    void confirmation_data();
    void confirmation();

private:
    void open(const QString &mode, qint64 id = -1)
    {
        seleMode = mode;
        curGoodsSn = QStringLiteral("A");
        linedialog::curLineId = id;
        d->show();
    }
    TF_Bmly_Sele *d = nullptr;
};

// A new basket row: base unit at the goods' cost, quantity 1 whatever the previous use
// left; the cost cannot be typed, no amount edit, the note shows without cs_possk and is
// written trimmed and made safe; the row carries ts_dzl 0.
void TestBmlySele::newBasketRow()
{
    SysPara.cs_fzdw = QStringLiteral("False");
    d->tsl()->setValue(7);
    open(QStringLiteral("bmly_add"));
    QCOMPARE(d->windowTitle(), QStringLiteral("领用商品设置"));
    QCOMPARE(d->tsl()->value(), 1.0);
    QCOMPARE(d->tgpjjj()->value(), 2.0);
    QVERIFY(d->tgpjjj()->isReadOnly());
    QVERIFY(!d->tzje()->isVisible());
    QVERIFY(d->tnote()->isVisible());
    QCOMPARE(charlimit::maxChars(d->tnote()), 60);
    QVERIFY(!d->comDw()->isVisible() && !d->lDw()->isVisible());
    QVERIFY(!d->historyGrid()->isVisible());
    QCOMPARE(d->gkc()->text(), QStringLiteral("30"));
    prodtest::keepShot(d, QStringLiteral("bmly_sele_add"));
    d->tsl()->setValue(3);
    d->tnote()->setText(QStringLiteral("  领'料  "));
    d->btnOKClick();
    QVERIFY(!d->isVisible());
    QCOMPARE(row(QStringLiteral("select g_sn,ts_sl,ts_dj,ts_zje,ts_zsl,g_zhxs,ts_dzl,a_name,t_ph,dw_name from "
                                "jxc_tempspxf")),
             QStringLiteral("A/3/2/6/3/1/0/") + curAdmin + QStringLiteral("/领‘料/") +
                 value(QStringLiteral("select dw_name from jxc_goods where g_sn='A'")));
}

// A carton line stored at another cost opens at the carton's current cost (30), not the
// stored one nor the base unit's (2); confirmed unchanged it writes the carton's cost,
// amount and base quantity. A line in the base unit opens at the goods' cost.
void TestBmlySele::rowInAuxiliaryUnitOpensAtItsCost_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("cost");
    QTest::addColumn<QString>("written");   // price/qty/amount/base qty/factor/unit
    QTest::newRow("entry line, carton") << "bmly" << "箱" << 30.0 << "30/2/60/24/12/箱";
    QTest::newRow("pending line, carton") << "bmly_modi2" << "箱" << 30.0 << "30/2/60/24/12/箱";
    QTest::newRow("basket row, carton") << "bmly_modi" << "箱" << 30.0 << "30/2/60/24/12/箱";
    QTest::newRow("entry line, base unit") << "bmly" << "" << 2.0 << "2/2/4/2/1/";
}

void TestBmlySele::rowInAuxiliaryUnitOpensAtItsCost()
{
    QFETCH(QString, mode);
    QFETCH(QString, unit);
    QFETCH(double, cost);
    QFETCH(QString, written);
    SysPara.cs_kc = QStringLiteral("True");
    SysPara.cs_fzdw = QStringLiteral("True");
    const QString base = value(QStringLiteral("select dw_name from jxc_goods where g_sn='A'"));
    const QString u = unit.isEmpty() ? base : unit;
    const double factor = unit.isEmpty() ? 1 : 12;
    const bool basket = mode == QLatin1String("bmly_modi");
    const qint64 id = basket ? basketRow(QStringLiteral("A"), 2, 25, u, factor)
                             : stockfixture::departmentLine(kNumber, QStringLiteral("A"), 2, 25, factor);
    if (!basket)
        db::runSql(QStringLiteral("update jxc_bmlysp set dw_name=? where id=?"), {u, id});
    open(mode, id);
    QCOMPARE(d->comDw()->currentText(), u);
    QCOMPARE(d->dwname()->text(), u);
    QCOMPARE(d->tsl()->value(), 2.0);
    QCOMPARE(d->tnote()->text(), QStringLiteral("行备注"));
    QCOMPARE(d->tgpjjj()->value(), cost);
    if (!unit.isEmpty())
        prodtest::keepShot(d, QStringLiteral("bmly_sele_carton"));
    // 24 base units against a stock of 30: no question.
    d->btnOKClick();
    QVERIFY(msg::shownTexts().isEmpty());
    QVERIFY(!d->isVisible());
    const QString sql = basket ? QStringLiteral("select ts_dj,ts_sl,ts_zje,ts_zsl,g_zhxs,dw_name from jxc_tempspxf where id=?")
                               : QStringLiteral("select ly_dj,ly_sl,ly_zje,ly_zsl,g_zhxs,dw_name from jxc_bmlysp where id=?");
    QCOMPARE(row(sql, {id}), written + (unit.isEmpty() ? base : QString()));
}

// A confirmation of a new basket row: the message shown (none: ""), whether the dialog
// closed and the row written (goods/qty/price/amount/base qty, "" when none).
void TestBmlySele::confirmation_data()
{
    QTest::addColumn<QString>("kc");
    QTest::addColumn<bool>("units");     // cs_fzdw, and the carton chosen
    QTest::addColumn<bool>("round");     // cs_zjews, with a cost of 3.333
    QTest::addColumn<double>("qty");
    QTest::addColumn<int>("answer");     // to a question: 1 Yes, 0 No, -1 none asked
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("written");
    const QString zero = QStringLiteral("数量不能为0，重新输入！");
    const QString refused = QStringLiteral("库存数量小于销售数量，不能出库！");
    const QString asked = QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?");
    QTest::newRow("zero") << "True" << false << false << 0.0 << -1 << zero << "";
    QTest::newRow("negative") << "False" << false << false << -2.0 << -1 << "" << "A/-2/2/-4/-2";
    QTest::newRow("stock exactly") << "False" << false << false << 30.0 << -1 << "" << "A/30/2/60/30";
    QTest::newRow("short, cs_kc off") << "False" << false << false << 31.0 << -1 << refused << "";
    QTest::newRow("short, declined") << "True" << false << false << 31.0 << 0 << asked << "";
    QTest::newRow("short, accepted") << "True" << false << false << 31.0 << 1 << asked << "A/31/2/62/31";
    QTest::newRow("3 cartons of 12 against 30") << "False" << true << false << 3.0 << -1 << refused << "";
    QTest::newRow("2 cartons of 12 against 30") << "False" << true << false << 2.0 << -1 << "" << "A/2/30/60/24";
    QTest::newRow("amount rounded") << "False" << false << true << 3.0 << -1 << "" << "A/3/3.333/10/3";
}

void TestBmlySele::confirmation()
{
    QFETCH(QString, kc);
    QFETCH(bool, units);
    QFETCH(bool, round);
    QFETCH(double, qty);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(QString, written);
    SysPara.cs_kc = kc;
    SysPara.cs_fzdw = units ? QStringLiteral("True") : QStringLiteral("False");
    SysPara.cs_zjews = round ? QStringLiteral("True") : QStringLiteral("False");
    if (round)
        db::runSql(QStringLiteral("update jxc_goods set g_pjjj=3.333 where g_sn='A'"));
    open(QStringLiteral("bmly_add"));
    if (units) {
        QVERIFY(d->comDw()->isVisible());
        pickerinput::pickUnit(d->comDw(), d->comDw()->findText(QStringLiteral("箱")));
        QCOMPARE(d->tgpjjj()->value(), 30.0);
    }
    // Typed, so a minus sign has to get through.
    pickerinput::type(d->tsl(), QString::number(qty));
    QCOMPARE(d->tsl()->value(), qty);
    if (answer >= 0)
        msg::queueAnswer(answer ? msg::Answer::Yes : msg::Answer::No);
    d->btnOKClick();
    QCOMPARE(msg::shownTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(msg::shown().constFirst().caption, answer < 0 ? msg::captionInfo : msg::captionQuestion);
    QCOMPARE(d->isVisible(), written.isEmpty());
    QCOMPARE(stockfixture::rows(QStringLiteral("select g_sn,ts_sl,ts_dj,ts_zje,ts_zsl from jxc_tempspxf")).replace(QLatin1Char(':'), QLatin1Char('/')),
             written);
}

QTEST_MAIN(TestBmlySele)
#include "tst_bmly_sele.moc"
