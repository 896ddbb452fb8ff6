// The goods picker's and the purchase line dialog's work without windows: the repeat
// question of a selection, the default price, the goods lists with the party filter and
// the sort order, the copy of the basket under the checked number, and the line values.

#include "core/database/db.h"
#include "core/posting/audit.h"
#include "core/session/combos.h"
#include "core/session/session.h"
#include "docframe/goodspicker.h"
#include "docframe/linedialog.h"
#include "tests/common/queryplan.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/purchaseline.h"
#include "trading/saleline.h"
#include "trading/tradepickers.h"

#include <QtTest>

using stockfixture::row;
using stockfixture::value;

namespace {
const goodspicker::PickerKind &pk() { return goodspicker::purchasePicker(); }
const QString kNumber = QStringLiteral("CJ16110310001");

QStringList listed(const goodspicker::Sql &s)
{
    QStringList out;
    const RowSet r = db::readRows(s.text, s.params);
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, QStringLiteral("g_sn"));
    return out;
}
} // namespace

class TestGoodsPicker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockfixture::freshSession();
        SysPara.cs_cgdj = QStringLiteral("0");
        SysPara.cs_fzdw = QStringLiteral("False");
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_employ = QStringLiteral("True");
        stockfixture::goods(QStringLiteral("A"), 5, 3.5);
        stockfixture::goods(QStringLiteral("B"), 9, 2);
        stockfixture::goods(QStringLiteral("C"), 1, 1);
        db::runSql(QStringLiteral("update jxc_goods set g_jy=0"));
    }
    void cleanup() { curAdmin = QStringLiteral("admin"); }

    void repeatQuestionOncePerSelection_data();
    void repeatQuestionOncePerSelection();
    void basketRowAndEmptyPrice();
    void listsPartyFilterAndSort();
    void copyUnderTheCheckedNumber();
    void lineValues();
    void lineAmountRoundedOnce_data();
    void lineAmountRoundedOnce();
    void linePrices();
    void lineWritesAndHistory();
};

void TestGoodsPicker::repeatQuestionOncePerSelection_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("basket");
    QTest::newRow("no") << false << QStringLiteral("A");
    QTest::newRow("yes") << true << QStringLiteral("A,B,C");
}

void TestGoodsPicker::repeatQuestionOncePerSelection()
{
    QFETCH(bool, yes);
    QFETCH(QString, basket);
    // B is on the receipt, C in the basket: the second one found is not asked about.
    stockfixture::purchaseLine(kNumber, QStringLiteral("B"), 1, 1);
    db::insertRow(QStringLiteral("jxc_tempspxf"), {{"g_sn", "C"}, {"a_name", "admin"}, {"ts_sl", 1}, {"ts_dzl", 1}});
    int asked = 0;
    const int added = goodspicker::addSelection(pk(), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                                                kNumber, [&] { ++asked; return yes; });
    QCOMPARE(asked, 1);
    QCOMPARE(added, basket.count(QLatin1Char(',')) + 1);
    QStringList got;
    const RowSet r = db::readRows(QStringLiteral("select g_sn,ts_sl from jxc_tempspxf where a_name='admin' and ts_dj is not null order by id"));
    for (int i = 0; i < r.rowCount(); ++i) {
        got << r.text(i, 0);
        QCOMPARE(r.number(i, QStringLiteral("ts_sl")), 1.0);
    }
    QCOMPARE(got.join(QLatin1Char(',')), basket);
}

void TestGoodsPicker::basketRowAndEmptyPrice()
{
    db::runSql(QStringLiteral("update jxc_goods set g_pjjj=null,g_sptm='690',g_jj=4 where g_sn='A'"));
    goodspicker::addDirect(pk(), QStringLiteral("A"));
    QCOMPARE(row(QStringLiteral("select g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,g_zhxs,ts_zsl,dw_name,g_sptm from jxc_tempspxf")),
             QStringLiteral("A/0/1/0/1/admin/1/1/个/690"));
    // cs_cgdj 2 takes the reference price.
    SysPara.cs_cgdj = QStringLiteral("2");
    QCOMPARE(goodspicker::defaultPrice(pk(), QStringLiteral("A")), 4.0);
    // Opening the picker empties the operator's basket only.
    curAdmin = QStringLiteral("B");
    goodspicker::addDirect(pk(), QStringLiteral("B"));
    clearTempSpxf();
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_tempspxf")), QStringLiteral("1"));
}

void TestGoodsPicker::listsPartyFilterAndSort()
{
    stockfixture::goodsClass(1, 0, QStringLiteral("01"), QStringLiteral("类"));
    db::runSql(QStringLiteral("update jxc_goods set gc_sn='01' where g_sn in ('A','B')"));
    db::runSql(QStringLiteral("update jxc_goods set g_cgpl=5 where g_sn='C'"));
    // Disabled goods and the discount goods are never listed.
    stockfixture::goods(QStringLiteral("D"));
    stockfixture::goods(QStringLiteral("00000000"));
    db::runSql(QStringLiteral("update jxc_goods set g_jy=0 where g_sn='00000000'"));
    db::runSql(QStringLiteral("update jxc_goods set g_jy=1 where g_sn='D'"));
    const QStringList all = listed(goodspicker::goodsListSql(pk(), false, QString(), QString()));
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.constFirst(), QStringLiteral("C"));
    QCOMPARE(listed(goodspicker::goodsListSql(pk(), false, QString(), QStringLiteral("01"))).size(), 2);

    // A supplier without audited receipts: both lists empty, a pending receipt does not count.
    stockfixture::purchase(QStringLiteral("CJ16110100001"), QStringLiteral("100001"), QStringLiteral("2016-11-01"), 0, 0, 1);
    stockfixture::purchaseLine(QStringLiteral("CJ16110100001"), QStringLiteral("A"), 1, 1);
    QVERIFY(listed(goodspicker::goodsListSql(pk(), true, QStringLiteral("100001"), QString())).isEmpty());
    QVERIFY(listed(goodspicker::goodsListSql(pk(), true, QStringLiteral("100001"), QStringLiteral("01"))).isEmpty());
    db::runSql(QStringLiteral("update jxc_jhd set j_status=1"));
    stockfixture::purchaseLine(QStringLiteral("CJ16110100001"), QStringLiteral("A"), 2, 1);
    QCOMPARE(listed(goodspicker::goodsListSql(pk(), true, QStringLiteral("100001"), QString())), QStringList{QStringLiteral("A")});
    QVERIFY(listed(goodspicker::goodsListSql(pk(), true, QStringLiteral("100002"), QString())).isEmpty());
    // The supplier's goods are read through its own receipts, by its index; with no
    // supplier there is nothing to list, and nothing is read.
    const goodspicker::Sql own = goodspicker::goodsListSql(pk(), true, QStringLiteral("100001"), QString());
    const QStringList plan = testenv::sqlitePlan(own.text, own.params);
    QVERIFY2(testenv::readsThrough(plan, QStringLiteral("c"), QStringLiteral("ix_jxc_jhd_ghs_sn")),
             qPrintable(plan.join(QLatin1Char('|'))));
    QVERIFY(goodspicker::goodsListSql(pk(), true, QString(), QString()).text.isEmpty());

    // Sorting the stock column re-queries by g_kc.
    QCOMPARE(goodspicker::sortOrder(QStringLiteral("kc_sl"), false, false), QStringLiteral("g_kc"));
    QCOMPARE(goodspicker::sortOrder(QStringLiteral("kc_sl"), true, true), QStringLiteral("a.g_kc desc"));
    QCOMPARE(listed(goodspicker::goodsListSql(pk(), false, QString(), QString(),
                                              goodspicker::sortOrder(QStringLiteral("kc_sl"), true, false))),
             (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
    QCOMPARE(listed(goodspicker::goodsListSql(pk(), true, QStringLiteral("100001"), QStringLiteral("01"),
                                              goodspicker::sortOrder(QStringLiteral("kc_sl"), false, true))),
             QStringList{QStringLiteral("A")});
    QCOMPARE(goodspicker::searchKey(QStringLiteral(" abc ")), QStringLiteral("ABC"));
}

void TestGoodsPicker::copyUnderTheCheckedNumber()
{
    const QDate day(2016, 11, 3);
    // An empty basket writes nothing.
    QCOMPARE(goodspicker::copyBasket(pk(), kNumber, day), kNumber);
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp")), QStringLiteral("0"));
    // Another operator's unsaved lines hold the shown number: the next one of jxc_jhsp.
    curAdmin = QStringLiteral("B");
    stockfixture::purchaseLine(kNumber, QStringLiteral("C"), 1, 1);
    db::runSql(QStringLiteral("update jxc_jhsp set a_name='B'"));
    curAdmin = QStringLiteral("admin");
    goodspicker::addDirect(pk(), QStringLiteral("A"));
    goodspicker::addDirect(pk(), QStringLiteral("B"));
    QCOMPARE(goodspicker::copyBasket(pk(), kNumber, day), QStringLiteral("CJ16110310002"));
    QCOMPARE(row(QStringLiteral("select count(*),sum(jh_zje),min(a_name) from jxc_jhsp where gl_djh='CJ16110310002'")),
             QStringLiteral("2/5.5/admin"));
    QCOMPARE(goodspicker::basketCount(), 0);
    // Only into a pending document: lines without a header (or a header audited or gone
    // meanwhile) take nothing and the basket stays.
    goodspicker::addDirect(pk(), QStringLiteral("C"));
    QVERIFY(!goodspicker::copyBasketTo(pk(), kNumber, -1));
    QCOMPARE(goodspicker::basketCount(), 1);
    // A pending document keeps its number.
    stockfixture::purchase(kNumber, QStringLiteral("100001"), QStringLiteral("2016-11-03"), 1, 1);
    QVERIFY(goodspicker::copyBasketTo(pk(), kNumber, value(QStringLiteral("select id from jxc_jhd")).toLongLong()));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {kNumber}), QStringLiteral("2"));
    QCOMPARE(goodspicker::basketCount(), 0);
}

void TestGoodsPicker::lineValues()
{
    QCOMPARE(linedialog::amountOf(4, 3.5), 14.0);
    SysPara.cs_zjews = QStringLiteral("True");
    QCOMPARE(linedialog::amountOf(3, 0.335), 1.01);
    linedialog::Line l;
    l.goodsSn = QStringLiteral("B");
    l.qty = 4;
    l.amount = 30;
    l.unit = QStringLiteral("个");
    l.note = QStringLiteral(" a'b ");
    l = linedialog::complete(l);
    QCOMPARE(l.price, 7.5);
    QCOMPARE(l.factor, 1.0);
    QCOMPARE(l.note.contains(QLatin1Char('\'')), false);
    // An extra unit of factor 12: base quantity 24 and that unit's barcode.
    db::insertRow(QStringLiteral("jxc_goodsdw"), {{"g_sn", "B"}, {"dw_name", QStringLiteral("箱")}, {"g_sptm", "BOX12"},
                                                 {"g_zhxs", 12}, {"g_pjjj", 24}, {"g_scjj", 0}, {"g_jj", 0}});
    SysPara.cs_fzdw = QStringLiteral("True");
    linedialog::Line box;
    box.goodsSn = QStringLiteral("B");
    box.qty = 2;
    box.price = 24;
    box.amount = 48;
    box.unit = QStringLiteral("箱");
    box = linedialog::complete(box);
    QCOMPARE(box.baseQty, 24.0);
    QCOMPARE(box.barcode, QStringLiteral("BOX12"));
    QCOMPARE(purchaseline::unitPrice(QStringLiteral("B"), QStringLiteral("箱"), false), 24.0);
}

// The amount the line dialog shows is rounded once, to the unit it is counted in, and that
// one figure is stored, summed and posted: the line, the basket row, a sale's cost total
// and the receipt's stock value all read as the dialog showed it.
void TestGoodsPicker::lineAmountRoundedOnce_data()
{
    QTest::addColumn<int>("decimals");   // amount decimals (quantity decimals 4)
    QTest::addColumn<bool>("twoPlaces");   // cs_zjews
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("amount");
    QTest::newRow("4 decimals: 111.00264978") << 4 << false << 1.2637 << 87.8394 << "111.0026";
    QTest::newRow("3 decimals: 2.6664995") << 3 << false << 1.1371 << 2.345 << "2.666";
    QTest::newRow("2 decimals") << 2 << false << 1.2637 << 87.8394 << "111";
    QTest::newRow("totals at 2 places, 4 decimals") << 4 << true << 1.2637 << 87.8394 << "111";
    QTest::newRow("totals at 2 places, 1 decimal") << 1 << true << 1.2637 << 87.8394 << "111";
    QTest::newRow("totals at 2 places, a half") << 3 << true << 1.0 << 2.345 << "2.35";
}

void TestGoodsPicker::lineAmountRoundedOnce()
{
    QFETCH(int, decimals);
    QFETCH(bool, twoPlaces);
    QFETCH(double, qty);
    QFETCH(double, price);
    QFETCH(QString, amount);
    amountDecimals = decimals;
    qtyDecimals = 4;
    SysPara.cs_zjews = twoPlaces ? QStringLiteral("True") : QStringLiteral("False");
    linedialog::Line l;
    l.goodsSn = QStringLiteral("A");
    l.price = price;
    l.qty = qty;
    l.amount = linedialog::amountOf(qty, price);
    l.unit = QStringLiteral("个");
    QCOMPARE(db::numberText(l.amount), amount);
    l = linedialog::complete(l);
    linedialog::writePurchaseLine(QStringLiteral("cgjh_new"), l, kNumber, 0);
    linedialog::writePurchaseLine(QStringLiteral("cgjh_add"), l, QString(), 0);
    QCOMPARE(value(QStringLiteral("select jh_zje from jxc_jhsp")), amount);
    QCOMPARE(value(QStringLiteral("select ts_zje from jxc_tempspxf")), amount);
    // A sale's cost total: the unit cost (the average) times the quantity, as an amount.
    db::runSql(QStringLiteral("update jxc_goods set g_pjjj=? where g_sn='A'"), {price});
    QCOMPARE(db::numberText(saleline::withCost(l).totalCost), amount);
    // Posted: the receipt's amount is the stock value it brings.
    db::runSql(QStringLiteral("delete from jxc_goodslist"));
    stockfixture::supplier(QStringLiteral("900001"));
    stockfixture::purchase(kNumber, QStringLiteral("900001"), QStringLiteral("2016-11-03"), l.amount, 0);
    QCOMPARE(auditDocument(QStringLiteral("CJ"), kNumber), AuditResult::Posted);
    QCOMPARE(row(QStringLiteral("select gl_zje,gl_kczje from jxc_goodslist where gl_djh=?"), {kNumber}),
             amount + QLatin1Char('/') + amount);
}

void TestGoodsPicker::linePrices()
{
    db::runSql(QStringLiteral("update jxc_goods set g_jj=6 where g_sn='A'"));
    // The dialog opens on g_jj; the base unit picked afterwards gives g_pjjj.
    QCOMPARE(purchaseline::openingPrice(QStringLiteral("A")), 6.0);
    QCOMPARE(purchaseline::unitPrice(QStringLiteral("A"), QStringLiteral("个"), true), 3.5);
    SysPara.cs_cgdj = QStringLiteral("2");
    QCOMPARE(purchaseline::openingPrice(QStringLiteral("A")), 3.5);
    QCOMPARE(purchaseline::unitPrice(QStringLiteral("A"), QStringLiteral("个"), true), 6.0);
}

void TestGoodsPicker::lineWritesAndHistory()
{
    linedialog::Line l;
    l.goodsSn = QStringLiteral("A");
    l.price = 2;
    l.qty = 3;
    l.amount = 6;
    l.unit = QStringLiteral("个");
    l = linedialog::complete(l);
    linedialog::writePurchaseLine(QStringLiteral("cgjh_new"), l, kNumber, 0);
    QCOMPARE(row(QStringLiteral("select gl_djh,jh_dj,jh_sl,jh_zje,a_name,jh_zsl,g_zhxs,dw_name from jxc_jhsp")),
             QStringLiteral("CJ16110310001/2/3/6/admin/3/1/个"));
    linedialog::writePurchaseLine(QStringLiteral("cgjh_add"), l, QString(), 0);
    const qint64 id = value(QStringLiteral("select id from jxc_tempspxf")).toLongLong();
    l.qty = 5;
    l = linedialog::complete(l);
    linedialog::writePurchaseLine(QStringLiteral("cgjh_modi"), l, QString(), id);
    QCOMPARE(row(QStringLiteral("select ts_sl,ts_zsl,ts_dzl from jxc_tempspxf")), QStringLiteral("5/5/1"));
    linedialog::writePurchaseLine(QStringLiteral("other"), l, kNumber, 0);
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp")), QStringLiteral("1"));

    // History: only the supplier's lines with cs_employ on.
    stockfixture::purchase(kNumber, QStringLiteral("100002"), QStringLiteral("2016-11-03"), 0, 0, 1);
    QVERIFY(db::readRows(purchaseline::historySql(QStringLiteral("A"), QStringLiteral("100001")).text,
                         purchaseline::historySql(QStringLiteral("A"), QStringLiteral("100001")).params)
                .rowCount() == 0);
    SysPara.cs_employ = QStringLiteral("0");
    const linedialog::Sql all = purchaseline::historySql(QStringLiteral("A"), QStringLiteral("100001"));
    QCOMPARE(db::readRows(all.text, all.params).rowCount(), 1);
}

QTEST_MAIN(TestGoodsPicker)
#include "tst_goodspicker.moc"
