// Changing a goods record: the save of the modification window with its opening stock
// and number rename (goodsmodify), the window around it, and the quick goods add.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/dberror.h"
#include "core/posting/audit.h"
#include "core/posting/ledger.h"
#include "core/session/lookups.h"
#include "core/session/session.h"
#include "masterdata/cgjh_goods_add.h"
#include "masterdata/classtree.h"
#include "masterdata/goodsentry.h"
#include "masterdata/goodsmodify.h"
#include "masterdata/spxxgl_modi.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "platform/system/seams.h"
#include "platform/widgets/currencyedit.h"
#include "shell/yearend.h"
#include "tests/common/goodsentrytest.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;

namespace {

goodsentry::NewGoods goods(const QString &sn, const QString &name = QStringLiteral("螺丝"))
{
    goodsentry::NewGoods g = testenv::newGoods(sn, name);
    g.jj = 3;
    g.kc = 10;
    g.pjjj = 2.5;
    return g;
}

// Goods A with an opening stock of 10 at 2.5, and its edit as the window would load it;
// as a kit, its component lines stay with it.
goodsmodify::GoodsEdit loadedA(bool kit = false)
{
    if (!goodsentry::addGoods(goods("A"), curAdmin, 2).isEmpty())
        qFatal("goods A not saved");
    // A kit is stored as one (its components come with each test).
    if (kit)
        db::runSql("update jxc_goods set g_tssp=1 where g_sn='A'");
    goodsmodify::GoodsEdit e;
    e.goods = goods("A");
    e.goods.tssp = kit;
    e.id = value("select id from jxc_goods where g_sn='A'").toLongLong();
    e.oldSn = "A";
    e.stockEditable = !goodsmodify::hasPostedLine("A");
    // What the window loaded is what is stored.
    e.loaded = e.goods;
    return e;
}

// One row naming A in every table a rename carries (the component list twice: A as a kit
// and A as another kit's component).
void rowsNamingA()
{
    for (const goodsmodify::RenamedColumn &c : goodsmodify::renamedColumns()) {
        const QString table = c.table, column = c.column;
        if (table == "jxc_goodslist")
            continue;   // A's opening row stands there already
        if (table == "jxc_plxx")
            db::insertRow(table, {{"g_sn", column == "g_sn" ? "A" : "K"}, {"pl_gsn", column == "g_sn" ? "C" : "A"},
                                  {"pl_sl", 1}, {"a_name", "admin"}});
        else
            db::insertRow(table, {{column, "A"}});
    }
}

// "table.column=count of A/count of B" over every renamed column.
QString whereNumbersStand()
{
    QStringList out;
    for (const goodsmodify::RenamedColumn &c : goodsmodify::renamedColumns()) {
        const QString sql = QString("select count(*) from %1 where %2=?").arg(c.table, c.column);
        out << QString("%1.%2=%3/%4").arg(c.table, c.column, value(sql, {"A"}), value(sql, {"B"}));
    }
    return out.join(' ');
}

QString allOn(const QString &sn)
{
    QStringList out;
    for (const goodsmodify::RenamedColumn &c : goodsmodify::renamedColumns())
        out << QString("%1.%2=%3").arg(c.table, c.column, sn == "A" ? "1/0" : "0/1");
    return out.join(' ');
}

void writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("jpeg");
}

// Purchases (a quantity in) and sales (a quantity out) of goods A, "date:quantity:price",
// each audited on its date; a sale beyond the stock is let through. A sale line is costed
// as the sale line dialog costs it: at the goods' average when it is entered.
void traded(const QStringList &documents)
{
    for (const QString &d : documents) {
        const QDate date = QDate::fromString(d.section(':', 0, 0), "yyyy-MM-dd");
        const double qty = d.section(':', 1, 1).toDouble(), price = d.section(':', 2, 2).toDouble();
        const QString kind = qty > 0 ? "CJ" : "XS";
        const QString number = kind + date.toString("yyMMdd") + "10001";
        if (qty > 0) {
            stockfixture::purchase(number, "200001", date.toString("yyyy-MM-dd"), qty * price, 0);
            stockfixture::purchaseLine(number, "A", qty, price);
        } else {
            stockfixture::sale(number, "300001", date.toString("yyyy-MM-dd"), -qty * price, 0);
            stockfixture::saleLine(number, "A", -qty, price, getAvgCost("A"));
            msg::queueAnswer(msg::Answer::Yes);
        }
        seams::setFixedNow(QDateTime(date, QTime(10, 0)));
        QCOMPARE(auditDocument(kind, number), AuditResult::Posted);
    }
}

// Stock, average and value of A's last ledger row, then the goods' stock and average.
QString figuresOfA()
{
    return row("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn='A' order by gl_kdrq desc,id desc LIMIT 1") +
           " " + row("select g_kc,g_pjjj from jxc_goods where g_sn='A'");
}

// Every figure A's documents of 2017 give: per ledger row its kind and stock/average/value
// (a sale's with the cost its line booked), then the goods' stock and average.
QString figures2017()
{
    QStringList out;
    const RowSet r = db::readRows("select gl_flag,gl_djh,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn='A' and "
                                  "gl_kdrq>='2017' order by gl_kdrq,id");
    for (int i = 0; i < r.rowCount(); ++i) {
        QString f = r.text(i, 0) + ' ' + r.text(i, 2) + '/' + r.text(i, 3) + '/' + r.text(i, 4);
        if (r.text(i, 0) == "xs")
            f += " cost " + value("select ls_zcb from jxc_lsxssp where gl_djh=? and g_sn='A'", {r.text(i, 1)});
        out << f;
    }
    out << "goods " + row("select g_kc,g_pjjj from jxc_goods where g_sn='A'");
    return out.join("; ");
}

} // namespace

class TestGoodsModify : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        testenv::freshGoodsEntry();
        // The component the fixtures list under kit A: a kit save checks its components exist.
        stockfixture::goods("C");
    }

    // --- the number rename ---

    void renameMovesEveryTableAndThePhoto()
    {
        goodsmodify::GoodsEdit e = loadedA(true);
        rowsNamingA();
        writeFile(apppaths::pictureDir() + "A.jpg");
        e.goods.sn = " B ";
        QCOMPARE(goodsmodify::modifyGoods(e, curAdmin, 2), QString());
        QCOMPARE(whereNumbersStand(), allOn("B"));
        QCOMPARE(value("select g_sn from jxc_goods where id=?", {e.id}), QString("B"));
        QVERIFY(QFile::exists(apppaths::pictureDir() + "B.jpg"));
        QVERIFY(!QFile::exists(apppaths::pictureDir() + "A.jpg"));
    }

    void failureHalfWayLeavesTheOldNumberEverywhere()
    {
        goodsmodify::GoodsEdit e = loadedA(true);
        rowsNamingA();
        e.goods.sn = "B";
        e.goods.name = "新名称";
        // jxc_khbj is changed after nine other tables.
        QVERIFY(testenv::injectFailure("jxc_khbj", "UPDATE", "NEW.g_sn = 'B'"));
        QVERIFY_THROWS_EXCEPTION(DbError, goodsmodify::modifyGoods(e, curAdmin, 2));
        QCOMPARE(whereNumbersStand(), allOn("A"));
        QCOMPARE(row("select g_sn,g_name from jxc_goods where id=?", {e.id}), QString("A/螺丝"));
    }

    void numberChecks_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("another goods' number") << "X" << "商品编号已存在！";
        QTest::newRow("own number, unchanged") << "A" << "";
        QTest::newRow("empty") << "  " << "商品编号必须填写！";
    }
    void numberChecks()
    {
        QFETCH(QString, number);
        QFETCH(QString, refusal);
        goodsmodify::GoodsEdit e = loadedA(true);
        QCOMPARE(goodsentry::addGoods(goods("X"), curAdmin, 2), QString());
        rowsNamingA();
        // A rename statement that ran would fail here.
        QVERIFY(testenv::injectFailure("jxc_jhsp", "UPDATE"));
        e.goods.sn = number;
        QCOMPARE(goodsmodify::modifyGoods(e, curAdmin, 2), refusal);
        QCOMPARE(whereNumbersStand(), allOn("A"));
    }

    // --- the opening stock ---

    void openingStockFollowsTheEdit()
    {
        goodsmodify::GoodsEdit e = loadedA();
        e.goods.kc = 12;
        e.goods.jj = 4;
        QCOMPARE(goodsmodify::modifyGoods(e, curAdmin, 2), QString());
        // gl_sl/gl_sysl/gl_kc/gl_dj/gl_zje/gl_pjjj/gl_kczje, and the cost state unmarked
        QCOMPARE(row("select gl_sl,gl_sysl,gl_kc,gl_dj,gl_zje,gl_pjjj,gl_kczje,coalesce(gl_cbzt,0) from jxc_goodslist "
                     "where gl_flag='qc'"),
                 QString("12/12/12/4/48/2.5/30/0"));
        QCOMPARE(value("select g_kc from jxc_goods where g_sn='A'"), QString("12"));
    }

    void missingOpeningRowIsWritten()
    {
        goodsmodify::GoodsEdit e = loadedA();
        db::runSql("delete from jxc_goodslist");
        e.goods.kc = 12;
        e.goods.sn = "B";
        QCOMPARE(goodsmodify::modifyGoods(e, curAdmin, 2), QString());
        QCOMPARE(row("select g_sn,gl_kdrq,gl_sl,gl_note from jxc_goodslist"), QString("B/2010-01-01/12/期初数"));
    }

    void postedGoodsKeepsItsStock_data()
    {
        QTest::addColumn<bool>("postedBeforeOpening");
        QTest::newRow("posted before the window opened") << true;
        QTest::newRow("sale posted while the window is open") << false;
    }
    void postedGoodsKeepsItsStock()
    {
        QFETCH(bool, postedBeforeOpening);
        auto post = [] {
            stockfixture::ledgerRow("xs", "XS16110310001", "2016-11-03", "A", 3, 30, 10);
            db::runSql("update jxc_goods set g_kc=7 where g_sn='A'");
        };
        if (postedBeforeOpening) {
            QCOMPARE(goodsentry::addGoods(goods("A"), curAdmin, 2), QString());
            post();
        }
        goodsmodify::GoodsEdit e = postedBeforeOpening ? goodsmodify::GoodsEdit{} : loadedA();
        if (postedBeforeOpening) {
            e.goods = goods("A");
            e.id = value("select id from jxc_goods where g_sn='A'").toLongLong();
            e.oldSn = "A";
            e.stockEditable = !goodsmodify::hasPostedLine("A");
            QVERIFY(!e.stockEditable);
            e.goods.kc = 7;
            e.loaded = e.goods;
        } else {
            QVERIFY(e.stockEditable);
            post();
            e.goods.kc = 12;
        }
        e.goods.name = "改名";
        QCOMPARE(goodsmodify::modifyGoods(e, curAdmin, 2), QString());
        QCOMPARE(row("select g_kc,g_name,g_pjjj from jxc_goods where g_sn='A'"), QString("7/改名/2.5"));
        QCOMPARE(row("select gl_sl,gl_kc from jxc_goodslist where gl_flag='qc'"), QString("10/10"));
    }

    void untickedKitLosesItsComponents()
    {
        goodsmodify::GoodsEdit e = loadedA(true);
        db::insertRow("jxc_plxx", {{"g_sn", "A"}, {"pl_gsn", "C"}, {"pl_sl", 1}, {"a_name", "other"}});
        e.goods.tssp = false;
        QCOMPARE(goodsmodify::modifyGoods(e, curAdmin, 2), QString());
        QCOMPARE(value("select count(*) from jxc_plxx"), QString("0"));
    }

    // A kit left with no component line is refused, and nothing of the edit is stored.
    void kitWithoutComponentsIsRefused()
    {
        goodsmodify::GoodsEdit e = loadedA(true);
        e.goods.name = QStringLiteral("改名");
        QCOMPARE(goodsmodify::modifyGoods(e, curAdmin, 2), QStringLiteral("该商品由其他配料组成，请添加配料信息！"));
        QCOMPARE(row("select g_name,g_tssp from jxc_goods where g_sn='A'"), QString("螺丝/True"));
        // Another operator's line counts: the list shows every line of the kit.
        db::insertRow("jxc_plxx", {{"g_sn", "A"}, {"pl_gsn", "C"}, {"pl_sl", 1}, {"a_name", "other"}});
        QCOMPARE(goodsmodify::modifyGoods(e, curAdmin, 2), QString());
        QCOMPARE(row("select g_name,g_tssp from jxc_goods where g_sn='A'"), QString("改名/True"));
    }

    // --- the window ---

    void windowLoadsSavesAndHandsBackTheNumber()
    {
        QCOMPARE(goodsentry::addGoods(goods("A"), curAdmin, 2), QString());
        stockfixture::ledgerRow("cj", "CJ16110310001", "2016-11-03", "A", 1, 3, 3);
        seleMode = "A";
        auto *w = testenv::moduleWindow<TF_Spxxgl_Modi>("TF_Spxxgl_Modi");
        w->hide();
        w->show();
        QCOMPARE(w->windowTitle(), QString("修改商品"));
        QCOMPARE(w->gName()->text(), QString("螺丝"));
        QCOMPARE(w->gcName()->text(), QString("默认类别"));
        QCOMPARE(w->comDw()->currentText(), QString("台"));
        QCOMPARE(retValue, QString("A"));
        QCOMPARE(callForm, QString("spxxgl_modi"));
        QVERIFY(!w->amountEdit("g_kc")->isEnabled());
        w->gSn()->setText("B");
        QCOMPARE(w->gSn()->text(), QString("B"));   // the name does not number it
        w->btnOKClick();
        QVERIFY(!w->isVisible());
        QCOMPARE(seleMode, QString("B"));
        QCOMPARE(retValue, QString());
        QCOMPARE(value("select count(*) from jxc_goodslist where g_sn='B'"), QString("2"));
    }

    // A goods opened at 20 for 5.5 each (preset purchase price 6), then bought at 5.5
    // and partly sold: the window shows the opening stock and its cost total, and a save
    // of what it loaded changes no column of the goods nor its opening row.
    void unchangedSaveWritesNothing()
    {
        goodsentry::NewGoods g = goods("A");
        g.jj = 6;
        g.kc = 20;
        g.pjjj = 5.5;
        g.cbze = 110;
        QCOMPARE(goodsentry::addGoods(g, curAdmin, 2), QString());
        stockfixture::ledgerRow("cj", "CJ16110310001", "2016-11-03", "A", 2, 11, 5.5);
        stockfixture::ledgerRow("xs", "XS16110310001", "2016-11-03", "A", 5, 50, 10);
        db::runSql("update jxc_goods set g_kc=17,g_scjj=5.5,g_hyj=121 where g_sn='A'");
        const QString goodsRow = "select * from jxc_goods where g_sn='A'";
        const QString openingRow = "select * from jxc_goodslist where gl_flag='qc'";
        const QString before = stockfixture::rows(goodsRow), openingBefore = stockfixture::rows(openingRow);
        seleMode = "A";
        auto *w = testenv::moduleWindow<TF_Spxxgl_Modi>("TF_Spxxgl_Modi");
        w->hide();
        w->show();
        QCOMPARE(w->amountEdit("g_kc")->value(), 20.0);
        QCOMPARE(w->amountEdit("tcbze")->value(), 110.0);
        QCOMPARE(w->amountEdit("g_pjjj")->value(), 5.5);
        w->btnOKClick();
        QVERIFY(!w->isVisible());
        QCOMPARE(stockfixture::rows(goodsRow), before);
        QCOMPARE(stockfixture::rows(openingRow), openingBefore);
        // A changed preset purchase price is written, and the last one follows it.
        seleMode = "A";
        w->show();
        w->amountEdit("g_jj")->setValue(6.5);
        w->btnOKClick();
        QCOMPARE(stockfixture::row("select g_jj,g_scjj,g_pjjj,g_kc,g_hyj from jxc_goods where g_sn='A'"),
                 QString("6.5/6.5/5.5/17/121"));
    }

    // --- after a year-end closing ---

    // A closing leaves the goods with no posted line, but its opening row stands for them:
    // the window keeps the opening stock read-only, as it does without the closing. A save
    // of the purchase price leaves the closing's opening row as it is (its cost state,
    // average and value), and the next year computes as it does without the closing; a
    // stock put into the read-only field is not saved. (A typed average:
    // typedAverageOnGoodsWithDocuments.)
    void saveAfterClosing_data()
    {
        QTest::addColumn<double>("openingQty");   // entered with the goods, at the purchase price 5
        QTest::addColumn<QStringList>("year2016");
        QTest::addColumn<QString>("field");   // what the save changes
        QTest::addColumn<double>("typed");
        QTest::addColumn<QStringList>("year2017");
        QTest::addColumn<QString>("saved");   // figuresOfA() after the save, with the closing
        QTest::addColumn<QString>("later");   // after the next year's documents, with and without it
        QTest::newRow("purchase price, opening stock at a stated cost")
            << 10.0 << QStringList{"2016-03-01:3:3.333333"} << "g_jj" << 6.0 << QStringList{"2017-02-01:10:4"}
            << "13/4.62/60 13/4.62" << "23/4.35/100 23/4.35";
        // Valued at the new purchase price until a receipt states a cost; then the sale took
        // its cost from that receipt, with the closing as without it.
        QTest::newRow("purchase price, no cost stated yet")
            << 0.0 << QStringList{"2016-03-01:-5:10"} << "g_jj" << 6.0 << QStringList{"2017-02-01:10:4"}
            << "-5/6/-30 -5/6" << "5/4/20 5/4";
        QTest::newRow("opening stock") << 10.0 << QStringList{"2016-03-01:3:3.333333"} << "g_kc" << 20.0
                                       << QStringList{"2017-02-01:10:4"} << "13/4.62/60 13/4.62"
                                       << "23/4.35/100 23/4.35";
    }
    void saveAfterClosing()
    {
        QFETCH(double, openingQty);
        QFETCH(QStringList, year2016);
        QFETCH(QString, field);
        QFETCH(double, typed);
        QFETCH(QStringList, year2017);
        QFETCH(QString, saved);
        QFETCH(QString, later);
        const bool stock = field == "g_kc";
        // Without the closing, then with it.
        for (const bool closing : {false, true}) {
            testenv::freshGoodsEntry();
            stockfixture::supplier("200001");
            stockfixture::customer("300001");
            goodsentry::NewGoods g = goods("A");
            g.kc = openingQty;
            g.jj = openingQty != 0 ? 5 : 0;
            g.pjjj = g.jj;
            QCOMPARE(goodsentry::addGoods(g, curAdmin, 2), QString());
            traded(year2016);
            const QString opening = "select gl_kdrq,gl_sl,gl_kc,gl_pjjj,gl_kczje,gl_cbzt from jxc_goodslist where g_sn='A' "
                                    "order by gl_kdrq,id LIMIT 1";
            if (closing) {
                seams::setFixedNow(QDateTime(QDate(2017, 1, 5), QTime(10, 0)));
                QCOMPARE(yearend::closeYear("2016"), yearend::Result::Closed);
            }
            const QString closed = row(opening);

            seleMode = "A";
            auto *w = testenv::moduleWindow<TF_Spxxgl_Modi>("TF_Spxxgl_Modi");
            w->hide();
            w->show();
            QVERIFY(!w->amountEdit("g_kc")->isEnabled());
            w->amountEdit(field)->setValue(typed);
            w->btnOKClick();
            QVERIFY(!w->isVisible());
            if (closing) {
                QCOMPARE(figuresOfA(), saved);
                // The row keeps its stock and cost state; one that states its average keeps
                // that and its value too (one that states none is valued at the new price).
                if (stock || closed.endsWith("/1"))
                    QCOMPARE(row(opening), closed);
                else
                    QCOMPARE(row(opening).section('/', 0, 2) + '/' + row(opening).section('/', 5),
                             closed.section('/', 0, 2) + '/' + closed.section('/', 5));
            }
            traded(year2017);
            QCOMPARE(figuresOfA(), later);
        }
    }

    // --- one cost whatever the path ---

    // The cost a sale books is the cost the stock gives up, and the same documents give the
    // same figures whatever path the goods' cost came by: an opening row of the goods forms
    // or a year-end closing's, a save of the goods window between, a re-run from any row.
    // Each row runs without and with a closing of 2016 (which has a purchase of C either
    // way), then re-runs A from each of its rows; A's documents of 2017 give every figure.
    void oneCostWhateverThePath_data()
    {
        QTest::addColumn<QList<double>>("entered");   // A's opening stock, purchase price, average
        QTest::addColumn<QStringList>("year2016");
        QTest::addColumn<QString>("field");   // what the window's save changes; empty: no save
        QTest::addColumn<double>("typed");
        QTest::addColumn<QStringList>("year2017");
        QTest::addColumn<QString>("expected");   // figures2017()
        const QStringList saleThenReceipt{"2017-02-01:-3:10", "2017-02-02:10:4"};
        QTest::newRow("an average typed over the opening stock")
            << QList<double>{10, 5, 5} << QStringList{} << "g_pjjj" << 7.0 << saleThenReceipt
            << "xs 7/7/49 cost 21; cj 17/5.24/89; goods 17/5.24";
        QTest::newRow("a purchase price on goods valued at it")
            << QList<double>{0, 0, 0} << QStringList{"2016-03-01:-5:10"} << "g_jj" << 6.0
            << QStringList{"2017-02-01:-2:10"} << "xs -7/6/-42 cost 12; goods -7/6";
        const QString averageNotPrice = "xs -3/5/-15 cost 15; cj 7/3.57/25; goods 7/3.57";
        QTest::newRow("an opening price and average that differ, as entered")
            << QList<double>{0, 3, 5} << QStringList{} << QString() << 0.0 << saleThenReceipt << averageNotPrice;
        QTest::newRow("an opening average changed on goods without documents")
            << QList<double>{0, 3, 3} << QStringList{} << "g_pjjj" << 5.0 << saleThenReceipt << averageNotPrice;
    }
    void oneCostWhateverThePath()
    {
        QFETCH(QList<double>, entered);
        QFETCH(QStringList, year2016);
        QFETCH(QString, field);
        QFETCH(double, typed);
        QFETCH(QStringList, year2017);
        QFETCH(QString, expected);
        for (const bool closing : {false, true}) {
            testenv::freshGoodsEntry();
            stockfixture::supplier("200001");
            stockfixture::customer("300001");
            stockfixture::goods("C");
            goodsentry::NewGoods g = goods("A");
            g.kc = entered[0];
            g.jj = entered[1];
            g.pjjj = entered[2];
            QCOMPARE(goodsentry::addGoods(g, curAdmin, 2), QString());
            traded(year2016);
            stockfixture::purchase("CJ16060110001", "200001", "2016-06-01", 10, 0);
            stockfixture::purchaseLine("CJ16060110001", "C", 1, 10);
            seams::setFixedNow(QDateTime(QDate(2016, 6, 1), QTime(10, 0)));
            QCOMPARE(auditDocument("CJ", "CJ16060110001"), AuditResult::Posted);
            if (closing) {
                seams::setFixedNow(QDateTime(QDate(2017, 1, 5), QTime(10, 0)));
                QCOMPARE(yearend::closeYear("2016"), yearend::Result::Closed);
            }
            if (!field.isEmpty()) {
                seleMode = "A";
                auto *w = testenv::moduleWindow<TF_Spxxgl_Modi>("TF_Spxxgl_Modi");
                w->hide();
                w->show();
                w->amountEdit(field)->setValue(typed);
                w->btnOKClick();
                QVERIFY(!w->isVisible());
            }
            traded(year2017);
            QCOMPARE(figures2017(), expected);
            const RowSet ids = db::readRows("select id from jxc_goodslist where g_sn='A' order by gl_kdrq,id");
            for (int i = 0; i < ids.rowCount(); ++i) {
                recalcGoodsList(ids.text(i, 0), "0");
                QCOMPARE(figures2017(), expected);
            }
        }
    }

    // Goods whose stock documents made keep the ledger's stock and average, whether those
    // documents are still there or a closing carried them over: the window shows both
    // read-only and a typed average is refused, so the card, the ledger and the cost a sale
    // books agree, and equal the books never closed. Opening stock 10 at 5, a receipt of 2
    // at 5; then a purchase price of 6 saved, and a sale of 3 and a receipt of 10 at 4.
    void typedAverageOnGoodsWithDocuments()
    {
        QString without;
        for (const bool closing : {false, true}) {
            testenv::freshGoodsEntry();
            stockfixture::supplier("200001");
            stockfixture::customer("300001");
            goodsentry::NewGoods g = goods("A");
            g.kc = 10;
            g.jj = 5;
            g.pjjj = 5;
            QCOMPARE(goodsentry::addGoods(g, curAdmin, 2), QString());
            traded({"2016-03-01:2:5"});
            if (closing) {
                seams::setFixedNow(QDateTime(QDate(2017, 1, 5), QTime(10, 0)));
                QCOMPARE(yearend::closeYear("2016"), yearend::Result::Closed);
                QCOMPARE(value("select gl_cbzt from jxc_goodslist where gl_flag='qc'"), QString("1"));
            }
            QVERIFY(goodsmodify::stockFromDocuments("A"));

            seleMode = "A";
            auto *w = testenv::moduleWindow<TF_Spxxgl_Modi>("TF_Spxxgl_Modi");
            w->hide();
            w->show();
            for (const char *field : {"g_kc", "g_pjjj", "tcbze"})
                QVERIFY2(!w->amountEdit(field)->isEnabled(), field);
            QCOMPARE(w->amountEdit("g_pjjj")->value(), 5.0);
            w->amountEdit("g_jj")->setValue(6);
            w->btnOKClick();
            QVERIFY(!w->isVisible());

            // A save that still carries a typed average (a window opened before the first
            // document was posted) is refused and changes nothing.
            goodsmodify::GoodsEdit e;
            e.goods = g;
            e.goods.jj = 6;
            e.id = value("select id from jxc_goods where g_sn='A'").toLongLong();
            e.oldSn = "A";
            e.stockEditable = true;
            e.loaded = e.goods;
            e.goods.pjjj = 7;
            const QString books = figures2017() + stockfixture::rows("select * from jxc_goodslist order by id");
            QCOMPARE(goodsmodify::modifyGoods(e, curAdmin, 2), goodsmodify::averageIsTheLedgersText());
            QCOMPARE(figures2017() + stockfixture::rows("select * from jxc_goodslist order by id"), books);

            traded({"2017-02-01:-3:10", "2017-02-01:10:4"});
            const QString figures = figures2017();
            QCOMPARE(figures, QString("xs 9/5/45 cost 15; cj 19/4.47/85; goods 19/4.47"));
            if (closing)
                QCOMPARE(figures, without);
            without = figures;
        }
    }

    // Goods brought in by a customer return that stated no cost, 2 of them sold, then a
    // purchase price of 6 saved before the closing or after it: the closing's opening row
    // (which states no cost) is priced as it is valued, the same both ways.
    void purchasePriceBeforeOrAfterClosing()
    {
        for (const bool priceFirst : {true, false}) {
            testenv::freshGoodsEntry();
            stockfixture::supplier("200001");
            stockfixture::customer("300001");
            goodsentry::NewGoods g = goods("A");
            g.kc = g.jj = g.pjjj = 0;
            QCOMPARE(goodsentry::addGoods(g, curAdmin, 2), QString());
            stockfixture::customerReturn("XT16030110001", "300001", "2016-03-01", 50, 0);
            stockfixture::customerReturnLine("XT16030110001", "A", 5, 10, 0);
            seams::setFixedNow(QDateTime(QDate(2016, 3, 1), QTime(10, 0)));
            QCOMPARE(auditDocument("XT", "XT16030110001"), AuditResult::Posted);
            traded({"2016-04-01:-2:10"});
            auto savePrice = [&] {
                goodsmodify::GoodsEdit e;
                e.goods = g;
                e.id = value("select id from jxc_goods where g_sn='A'").toLongLong();
                e.oldSn = "A";
                e.loaded = e.goods;
                e.goods.jj = 6;
                QCOMPARE(goodsmodify::modifyGoods(e, curAdmin, 2), QString());
            };
            if (priceFirst)
                savePrice();
            seams::setFixedNow(QDateTime(QDate(2017, 1, 5), QTime(10, 0)));
            QCOMPARE(yearend::closeYear("2016"), yearend::Result::Closed);
            if (!priceFirst)
                savePrice();
            // gl_dj/gl_kc/gl_pjjj/gl_kczje/gl_cbzt of the opening row, then figuresOfA()
            QCOMPARE(row("select gl_dj,gl_kc,gl_pjjj,gl_kczje,gl_cbzt from jxc_goodslist where g_sn='A'") + ' ' +
                         figuresOfA(),
                     QString("6/3/6/18/2 3/6/18 3/6"));
        }
    }

    // --- the quick goods add ---

    void quickAddStoresThePriceAsTyped()
    {
        goodsentry::NewGoods g = goods("Q", QString("快速商品").repeated(8));
        g.jj = 0;
        g.pjjj = 12.5;
        g.kc = 2;
        g.dwName = "增加新单位...";   // not checked here
        g.sptm = "690";
        g.sj1 = 5;
        QCOMPARE(goodsentry::addQuickGoods(g, curAdmin, 2), QString());
        QCOMPARE(row("select g_jj,g_scjj,g_cbj,g_pjjj,length(g_jm) from jxc_goods where g_sn='Q'"),
                 QString("0/0/0/12.5/32"));
        QCOMPARE(value("select count(*) from jxc_goods where g_sn='Q' and g_sptm is null and g_sj1 is null"),
                 QString("1"));
        QCOMPARE(row("select gl_kdrq,gl_sl,gl_note from jxc_goodslist where g_sn='Q'"), QString("/2/期初数"));
        QCOMPARE(value("select count(*) from jxc_goodslist where g_sn='Q' and gl_kdrq=''"), QString("1"));
        QCOMPARE(goodsentry::addQuickGoods(g, curAdmin, 2), QString("商品编号已经存在，请重新输入！"));
    }

    void quickAddWindowHandsBackTheNumber()
    {
        auto *w = testenv::moduleWindow<TF_Cgjh_Goods_Add>("TF_Cgjh_Goods_Add");
        // Esc: nothing made, curGoodsSn empty.
        w->hide();
        w->show();
        QCOMPARE(callForm, QString("cgjh_goods_add"));
        QCOMPARE(retValue, QString("-1"));
        QVERIFY(!w->gSptm()->isVisibleTo(w));
        QCOMPARE(charlimit::maxChars(w->gName()), 32);
        w->gName()->setText("扳手");
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QCOMPARE(curGoodsSn, QString());
        QCOMPARE(value("select count(*) from jxc_goods where g_name='扳手'"), QString("0"));

        w->show();
        w->classTree()->selectClass(2);
        w->classPick();
        QVERIFY(!w->gSn()->text().isEmpty());
        w->gName()->setText("扳手");
        const QString sn = w->gSn()->text();
        w->btnOKClick();
        QVERIFY(!w->isVisible());
        QCOMPARE(curGoodsSn, sn);
        QCOMPARE(newGoodsSn, sn);
        QCOMPARE(value("select g_name from jxc_goods where g_sn=?", {sn}), QString("扳手"));
    }
};

QTEST_MAIN(TestGoodsModify)
#include "tst_goodsmodify.moc"
