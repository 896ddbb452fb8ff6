// The stock-ledger re-run, party balances, audit guards and discount balancing, with
// worked figures.

#include "core/database/db.h"
#include "core/posting/auditguards.h"
#include "core/posting/balance.h"
#include "core/posting/discount.h"
#include "core/posting/ledger.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/data/displayformat.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QtTest>

namespace {

QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }

void addGoods(const QString &sn, double kc = 0, double pjjj = 0)
{
    db::runSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_pjjj) values (?,?,?,?)"), {sn, sn, kc, pjjj});
}

// A ledger row as a posting writes it; returns its id.
qint64 post(const QString &goods, const QString &date, const QString &flag, double qty, double amount,
            double price = -1)
{
    if (price < 0)
        price = qty != 0 ? amount / qty : 0;
    return db::insertRow(QStringLiteral("jxc_goodslist"),
                         {{"g_sn", goods}, {"gl_kdrq", date}, {"gl_flag", flag}, {"gl_djh", flag.toUpper() + date},
                          {"gl_sl", qty}, {"gl_zje", amount}, {"gl_dj", price}});
}

qint64 opening(const QString &goods, const QString &date, double qty, double cost)
{
    return db::insertRow(QStringLiteral("jxc_goodslist"),
                         {{"g_sn", goods}, {"gl_kdrq", date}, {"gl_flag", "qc"}, {"gl_djh", ""}, {"gl_sl", qty},
                          {"gl_dj", cost}, {"gl_zje", qty * cost}, {"gl_kc", qty}, {"gl_pjjj", cost},
                          {"gl_kczje", qty * cost}});
}

void rerun(qint64 id, const char *mode = "0") { recalcGoodsList(QString::number(id), QString::fromLatin1(mode)); }

// "stock/average/value" of a ledger row.
QString row(qint64 id)
{
    const RowSet rs = db::readRows(QStringLiteral("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where id=?"), {id});
    return rs.text(0, 0) + QLatin1Char('/') + rs.text(0, 1) + QLatin1Char('/') + rs.text(0, 2);
}

QString goods(const QString &sn)
{
    return value(QStringLiteral("select g_kc from jxc_goods where g_sn=?"), {sn}) + QLatin1Char('/') +
           value(QStringLiteral("select g_pjjj from jxc_goods where g_sn=?"), {sn});
}

} // namespace

class TestLedger : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockfixture::freshSession();   // administrator, 2016-11-03, decimals 2
    }

    void receiptThenSale()
    {
        addGoods("A", 10, 5);
        opening("A", "2010-01-01", 10, 5);
        const qint64 receipt = post("A", "2016-11-03", "cj", 10, 60);
        rerun(receipt);
        QCOMPARE(row(receipt), QStringLiteral("20/5.5/110"));
        QCOMPARE(goods("A"), QStringLiteral("20/5.5"));
        const qint64 sale = post("A", "2016-11-04", "xs", 5, 50);
        rerun(sale);
        QCOMPARE(row(sale), QStringLiteral("15/5.5/82.5"));
        QCOMPARE(goods("A"), QStringLiteral("15/5.5"));
        // The before-values of each row are the stock and value after the row before it.
        QCOMPARE(value(QStringLiteral("select gl_sqsl from jxc_goodslist where id=?"), {sale}), QStringLiteral("20"));
        QCOMPARE(value(QStringLiteral("select gl_sqje from jxc_goodslist where id=?"), {sale}), QStringLiteral("110"));
    }

    // What each kind does after an opening 10 at 5: receipts, returns to the supplier,
    // production and rework recompute the average; the others are valued at it.
    void eachKind_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("expected");
        for (const char *f : {"cj", "ct", "sc", "st"})
            QTest::newRow(f) << f << "12/5.5/66";
        QTest::newRow("pd") << "pd" << "12/5/60";
        for (const char *f : {"xs", "xt", "ly", "lt", "dh"})
            QTest::newRow(f) << f << "8/5/40";
        // An opening row of the goods forms states its cost wherever it stands: without
        // stock or a stored average, its price.
        QTest::newRow("qc: its own stock, none stored, at its price") << "qc" << "0/8/0";
        QTest::newRow("another kind leaves the stock") << "zz" << "10/5/50";
    }
    void eachKind()
    {
        QFETCH(QString, flag);
        QFETCH(QString, expected);
        addGoods("A");
        opening("A", "2010-01-01", 10, 5);
        const qint64 id = post("A", "2016-11-03", flag, 2, 16);
        rerun(id);
        QCOMPARE(row(id), expected);
    }

    void negativeStockAndRecovery()
    {
        addGoods("A");
        opening("A", "2010-01-01", 10, 5);
        rerun(post("A", "2016-11-03", "cj", 10, 60));
        const qint64 sale = post("A", "2016-11-04", "xs", 30, 300);
        rerun(sale);
        QCOMPARE(row(sale), QStringLiteral("-10/5.5/-55"));
        const qint64 receipt = post("A", "2016-11-05", "cj", 20, 120);
        rerun(receipt);
        QCOMPARE(row(receipt), QStringLiteral("10/6.5/65"));
        // A receipt leaving exactly 0 keeps the average, value 0.
        const qint64 sale2 = post("A", "2016-11-06", "xs", 20, 200);
        rerun(sale2);
        const qint64 zero = post("A", "2016-11-07", "cj", 10, 70);
        rerun(zero);
        QCOMPARE(row(zero), QStringLiteral("0/6.5/0"));
    }

    void purchaseReturnRecomputesAverage()
    {
        addGoods("A");
        opening("A", "2010-01-01", 10, 5);
        const qint64 ret = post("A", "2016-11-03", "ct", -2, -14, 7);
        rerun(ret);
        // (50 - 14) / 8 = 4.5
        QCOMPARE(row(ret), QStringLiteral("8/4.5/36"));
    }

    void backdatedReceiptShiftsLaterRows()
    {
        addGoods("A");
        opening("A", "2010-01-01", 10, 5);
        const qint64 sale = post("A", "2016-11-10", "xs", 5, 50);
        rerun(sale);
        QCOMPARE(row(sale), QStringLiteral("5/5/25"));
        const qint64 receipt = post("A", "2016-11-03", "cj", 10, 80);
        rerun(receipt);
        QCOMPARE(row(receipt), QStringLiteral("20/6.5/130"));
        QCOMPARE(row(sale), QStringLiteral("15/6.5/97.5"));
        QCOMPARE(goods("A"), QStringLiteral("15/6.5"));
    }

    // Ledgers posted as the audits post them (each row written, then re-run from itself),
    // then re-run again from each of their rows: every row's before-values are the
    // after-values of the row before it, and the rows are the same whichever row the
    // re-run starts from.
    void rerunFromAnyRow_data()
    {
        QTest::addColumn<QString>("ledger");
        QTest::addColumn<int>("from");   // row in ledger order; -1: as posted
        QTest::addColumn<QStringList>("expected");   // "before | after" in ledger order
        const QStringList sameDay{"0/0 | 10/5/50", "10/50 | 5/5/25", "5/25 | 15/7/105", "15/105 | 13/7/91"};
        const QStringList zeroCost{"0/0 | 0/6/0", "0/0 | -5/6/-30", "-5/-30 | 5/6/30"};
        const QStringList backdated{"0/0 | 10/5/50", "10/50 | 20/6.5/130", "20/130 | 15/6.5/97.5"};
        // An opening row without stock, at the price 3 and the average 5, as the goods forms
        // write it (not re-run): its stored average, from whichever row the walk starts.
        const QStringList averageNotPrice{"0/0 | 0/5/0", "0/0 | -5/5/-25", "-5/-25 | 5/3/15"};
        for (int from = -1; from < 4; ++from)
            QTest::addRow("one day, from %d", from) << "one day" << from << sameDay;
        for (int from = -1; from < 3; ++from) {
            QTest::addRow("zero cost, from %d", from) << "zero cost" << from << zeroCost;
            QTest::addRow("zero cost, receipt a day later, from %d", from) << "zero cost, later" << from << zeroCost;
            QTest::addRow("back-dated receipt, from %d", from) << "back-dated" << from << backdated;
            QTest::addRow("opening price and average differ, from %d", from) << "average" << from << averageNotPrice;
        }
    }
    void rerunFromAnyRow()
    {
        QFETCH(QString, ledger);
        QFETCH(int, from);
        QFETCH(QStringList, expected);
        addGoods("A");
        auto posted = [](qint64 id) { rerun(id); };
        if (ledger == QLatin1String("one day")) {
            posted(opening("A", "2016-11-01", 10, 5));
            posted(post("A", "2016-11-05", "xs", 5, 50));
            posted(post("A", "2016-11-05", "cj", 10, 80));
            posted(post("A", "2016-11-05", "xs", 2, 20));
        } else if (ledger.startsWith(QLatin1String("zero cost"))) {
            // Stock 0 at average 0; a sale of 5, then a receipt of 10 for 60.
            posted(opening("A", "2016-11-01", 0, 0));
            posted(post("A", "2016-11-05", "xs", 5, 50));
            posted(post("A", ledger.endsWith(QLatin1String("later")) ? "2016-11-06" : "2016-11-05", "cj", 10, 60));
        } else if (ledger == QLatin1String("average")) {
            db::insertRow(QStringLiteral("jxc_goodslist"),
                          {{"g_sn", "A"}, {"gl_kdrq", "2010-01-01"}, {"gl_flag", "qc"}, {"gl_djh", ""}, {"gl_sl", 0},
                           {"gl_dj", 3}, {"gl_zje", 0}, {"gl_kc", 0}, {"gl_pjjj", 5}, {"gl_kczje", 0}, {"gl_sqsl", 0},
                           {"gl_sqje", 0}});
            posted(post("A", "2016-11-05", "xs", 5, 50));
            posted(post("A", "2016-11-06", "cj", 10, 40));
        } else {
            posted(opening("A", "2010-01-01", 10, 5));
            posted(post("A", "2016-11-10", "xs", 5, 50));
            posted(post("A", "2016-11-03", "cj", 10, 80));
        }
        const RowSet ids = db::readRows(QStringLiteral("select id from jxc_goodslist order by gl_kdrq,id"));
        if (from >= 0)
            rerun(ids.value(from, 0).toLongLong());
        QStringList rows;
        for (int i = 0; i < ids.rowCount(); ++i)
            rows << value(QStringLiteral("select gl_sqsl from jxc_goodslist where id=?"), {ids.value(i, 0)}) + '/' +
                        value(QStringLiteral("select gl_sqje from jxc_goodslist where id=?"), {ids.value(i, 0)}) +
                        QStringLiteral(" | ") + row(ids.value(i, 0).toLongLong());
        QCOMPARE(rows, expected);
        QCOMPARE(goods("A"), expected.last().section(QStringLiteral(" | "), 1).section(QLatin1Char('/'), 0, 1));
    }

    // With no priced receipt left the cost is the goods' purchase price, not the value an
    // earlier re-run wrote.
    void zeroCostAfterTheReceiptIsCancelled()
    {
        addGoods("A");
        db::runSql(QStringLiteral("update jxc_goods set g_jj=4 where g_sn='A'"));
        const qint64 qc = opening("A", "2016-11-01", 0, 0);
        const qint64 sale = post("A", "2016-11-05", "xs", 5, 50);
        rerun(sale);
        QCOMPARE(row(sale), QStringLiteral("-5/4/-20"));
        const qint64 receipt = post("A", "2016-11-05", "cj", 10, 60);
        rerun(receipt);
        QCOMPARE(row(sale), QStringLiteral("-5/6/-30"));
        rerun(receipt, "1");
        QCOMPARE(row(qc), QStringLiteral("0/4/0"));
        QCOMPARE(row(sale), QStringLiteral("-5/4/-20"));
        QCOMPARE(goods("A"), QStringLiteral("-5/4"));
    }

    void zeroCostFallsBackToLaterRow()
    {
        addGoods("A");
        opening("A", "2010-01-01", 0, 0);
        const qint64 receipt = post("A", "2016-11-05", "cj", 10, 60);
        rerun(receipt);
        QCOMPARE(row(receipt), QStringLiteral("10/6/60"));
        const qint64 sale = post("A", "2016-11-04", "xs", 5, 40);
        rerun(sale);
        QCOMPARE(row(sale), QStringLiteral("-5/6/-30"));
        QCOMPARE(row(receipt), QStringLiteral("5/6/30"));
    }

    // An opening row sets the stock and states its own stored average and value.
    void openingRowResetsStock()
    {
        addGoods("A");
        opening("A", "2010-01-01", 10, 5);
        const qint64 receipt = post("A", "2016-11-03", "cj", 10, 60);
        rerun(receipt);
        const qint64 reset = opening("A", "2016-11-04", 3, 4);
        rerun(reset);
        QCOMPARE(row(reset), QStringLiteral("3/4/12"));
    }

    // A cost a row stated is kept, 0 included (goods received free, an average that rounds
    // to 0, an opening row's stored average); only while no row has stated one does an
    // average of 0 fall back on the cost the first stating row after it gives. Each ledger
    // is posted as the audits post it, then re-run from each of its rows: the same rows.
    // Rows: "flag date qty amount [price]"; an opening row "qc date stock value average price".
    void statedCostIsKept_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("ledger");
        QTest::addColumn<QString>("expected");   // stock/average/value per row, in ledger order
        QTest::newRow("received free, then a sale and a priced receipt")
            << 2 << "cj 11-01 10 0; xs 11-02 4 40; cj 11-03 10 80" << "10/0/0 6/0/0 16/5/80";
        QTest::newRow("received free after the stock ran out")
            << 2 << "qc 11-01 10 50 5 5; xs 11-02 10 100; cj 11-03 10 0; xs 11-04 4 40; cj 11-05 10 80"
            << "10/5/50 0/5/0 10/0/0 6/0/0 16/5/80";
        QTest::newRow("an opening row re-run on its own date keeps its average")
            << 2 << "qc 11-03 10 50 5 7; cj 11-03 10 60" << "10/5/50 20/5.5/110";
        QTest::newRow("an average rounded to 0 is a stated cost")
            << 0 << "qc 11-01 5 25 5 5; cj 11-02 348 43; xs 11-03 5 0; sc 11-04 12 249"
            << "5/5/25 353/0/68 348/0/0 360/1/249";
        QTest::newRow("a sale before goods received free is valued at their cost")
            << 2 << "xs 11-01 4 40; cj 11-02 10 0; cj 11-03 10 80" << "-4/0/0 6/0/0 16/5/80";
        QTest::newRow("an opening row without stock states its average")
            << 2 << "qc 11-01 0 0 5 3; xs 11-02 5 50; cj 11-03 10 40" << "0/5/0 -5/5/-25 5/3/15";
        QTest::newRow("an opening row without stock or a stored average states its price")
            << 2 << "qc 11-01 0 0 0 6.5; xs 11-02 2 20; cj 11-03 10 70" << "0/6.5/0 -2/6.5/-13 8/7.13/57";
        QTest::newRow("opening stock at a cost of 0")
            << 2 << "qc 11-01 10 0 0 4; xs 11-02 12 120; cj 11-03 10 80" << "10/0/0 -2/0/0 8/10/80";
        QTest::newRow("the value an opening row stores, not its average times its stock")
            << 2 << "qc 11-01 9 46 5.11 6; xs 11-02 1 10; cj 11-03 5 35" << "9/5.11/46 8/5.11/40.88 13/5.84/75.88";
    }
    void statedCostIsKept()
    {
        QFETCH(int, decimals);
        QFETCH(QString, ledger);
        QFETCH(QString, expected);
        amountDecimals = decimals;
        addGoods("A");
        QList<qint64> ids;
        for (const QString &r : ledger.split(QStringLiteral("; "))) {
            const QStringList f = r.split(QLatin1Char(' '));
            const QString date = QStringLiteral("2016-") + f[1];
            const double qty = f[2].toDouble(), amount = f[3].toDouble();
            if (f[0] == QLatin1String("qc"))
                ids << db::insertRow(QStringLiteral("jxc_goodslist"),
                                     {{"g_sn", "A"}, {"gl_kdrq", date}, {"gl_flag", "qc"}, {"gl_djh", ""}, {"gl_sl", qty},
                                      {"gl_dj", f[5].toDouble()}, {"gl_zje", amount}, {"gl_kc", qty},
                                      {"gl_pjjj", f[4].toDouble()}, {"gl_kczje", amount}});
            else
                ids << post("A", date, f[0], qty, amount,
                            f.size() > 4 ? f[4].toDouble() : displayformat::roundHalfAway(qty != 0 ? amount / qty : 0, 6));
            rerun(ids.last());
        }
        auto all = [&ids] {
            QStringList rows;
            for (qint64 id : std::as_const(ids))
                rows << row(id);
            return rows.join(QLatin1Char(' '));
        };
        QCOMPARE(all(), expected);
        for (qint64 id : std::as_const(ids)) {
            rerun(id);
            QCOMPARE(all(), expected);
        }
        QCOMPARE(goods("A"), expected.section(QLatin1Char(' '), -1).section(QLatin1Char('/'), 0, 1));
    }

    // An opening row as older versions left it (no stock, an average stored as 0, the price
    // 3), never re-run since: a walk that starts after it takes the price it states, as one
    // that starts at it does.
    void olderOpeningRowFromAnyRow_data()
    {
        QTest::addColumn<int>("from");   // row in ledger order
        QTest::newRow("from the opening row") << 0;
        QTest::newRow("from the sale") << 1;
    }
    void olderOpeningRowFromAnyRow()
    {
        QFETCH(int, from);
        addGoods("B");
        db::runSql(QStringLiteral("update jxc_goods set g_jj=3 where g_sn='B'"));
        const qint64 ids[] = {
            db::insertRow(QStringLiteral("jxc_goodslist"),
                          {{"g_sn", "B"}, {"gl_kdrq", "2010-01-01"}, {"gl_flag", "qc"}, {"gl_djh", ""}, {"gl_sl", 0},
                           {"gl_dj", 3}, {"gl_zje", 0}, {"gl_kc", 0}, {"gl_pjjj", 0}, {"gl_kczje", 0}}),
            post("B", "2024-01-03", "xs", 5, 50), post("B", "2024-01-05", "cj", 10, 40)};
        rerun(ids[from]);
        QCOMPARE(row(ids[1]), QStringLiteral("-5/3/-15"));
        QCOMPARE(row(ids[2]), QStringLiteral("5/5/25"));
        QCOMPARE(goods("B"), QStringLiteral("5/5"));
    }

    void removingTheOnlyRow()
    {
        addGoods("B", 24, 2);
        const qint64 only = post("B", "2016-11-03", "cj", 24, 48);
        rerun(only, "1");
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where g_sn='B'")), QStringLiteral("0"));
        QCOMPARE(goods("B"), QStringLiteral("0/2"));
    }

    void removingARowReRunsTheRest()
    {
        addGoods("A");
        opening("A", "2010-01-01", 10, 5);
        const qint64 receipt = post("A", "2016-11-03", "cj", 10, 60);
        rerun(receipt);
        const qint64 sale = post("A", "2016-11-04", "xs", 5, 50);
        rerun(sale);
        rerun(receipt, "1");
        QCOMPARE(row(sale), QStringLiteral("5/5/25"));
        QCOMPARE(goods("A"), QStringLiteral("5/5"));
    }

    void rowsAreRoundedToTheDecimals()
    {
        addGoods("A");
        opening("A", "2010-01-01", 3, 1);
        const qint64 receipt = post("A", "2016-11-03", "cj", 3, 10);
        rerun(receipt);
        // 13 / 6 = 2.1666.. -> 2.17; the value keeps 13
        QCOMPARE(row(receipt), QStringLiteral("6/2.17/13"));
    }

    void balances()
    {
        auto add = [](const QString &date, double due, double paid) {
            return db::insertRow(QStringLiteral("jxc_ysyfk"), {{"k_type", "ghs"}, {"k_ghskh", "100001"}, {"k_rq", date},
                                                               {"k_yfje", due}, {"k_sfje", paid}, {"k_qcje", 0}});
        };
        QCOMPARE(getBalance(QStringLiteral("100001"), QStringLiteral("ghs")), QStringLiteral("0"));
        recalcBalance(QStringLiteral("100001"), QStringLiteral("ghs"), QStringLiteral("2016-01-01"));
        QCOMPARE(value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'")), QStringLiteral("0"));
        const qint64 late = add("2016-11-10", 100, 20);    // entered first, dated last
        const qint64 early = add("2016-11-03", 50, 0);
        const qint64 sameDay = add("2016-11-03", 10.005, 0);
        recalcBalance(QStringLiteral("100001"), QStringLiteral("ghs"), QStringLiteral("2016-11-03"));
        QCOMPARE(value(QStringLiteral("select k_ljje from jxc_ysyfk where id=?"), {early}), QStringLiteral("50"));
        QCOMPARE(value(QStringLiteral("select k_ljje from jxc_ysyfk where id=?"), {sameDay}), QStringLiteral("60.005"));
        QCOMPARE(value(QStringLiteral("select k_ljje from jxc_ysyfk where id=?"), {late}), QStringLiteral("140.005"));
        QCOMPARE(value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'")), QStringLiteral("140.005"));
        QCOMPARE(getBalance(QStringLiteral("100001"), QStringLiteral("ghs")), QStringLiteral("140.01"));
        QCOMPARE(getBalanceBefore(QStringLiteral("100001"), QStringLiteral("ghs"), QStringLiteral("0"),
                                  QStringLiteral("2016-11-03")), QStringLiteral("60.005"));
        QCOMPARE(getBalanceBefore(QStringLiteral("100001"), QStringLiteral("ghs"), QStringLiteral("0"),
                                  QStringLiteral("2016-11-02")), QStringLiteral("0"));
    }

    // A running balance is kept at 6 places on both backends: 1000.1 - 986.5 in doubles is
    // 13.599999999999909, which SQLite would keep and show.
    void balanceHasNoBinaryTail()
    {
        for (const auto &[due, paid] : {std::pair{1000.1, 0.0}, {0.0, 986.5}})
            db::insertRow(QStringLiteral("jxc_ysyfk"), {{"k_type", "kh"}, {"k_ghskh", "100001"}, {"k_rq", "2016-11-03"},
                                                        {"k_yfje", due}, {"k_sfje", paid}, {"k_qcje", 0}});
        recalcBalance(QStringLiteral("100001"), QStringLiteral("kh"), QStringLiteral("2016-11-03"));
        QCOMPARE(value(QStringLiteral("select k_ljje from jxc_ysyfk order by id desc LIMIT 1")), QStringLiteral("13.6"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_ysyfk where k_ljje=13.6")), QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_khxx where kh_sn='100001' and kh_lwje=13.6")),
                 QStringLiteral("1"));
    }

    // More rows than one write statement carries: each row's running balance, after a first
    // recompute and after one from a middle date over every third row garbled.
    void longBalance()
    {
        db::Statement add(QStringLiteral("insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_yfje,k_sfje,k_qcje) "
                                         "values ('kh','100001',?,3,1,0)"));
        for (int i = 0; i < 400; ++i)
            add.exec({QStringLiteral("2016-11-%1").arg(1 + i / 20, 2, 10, QLatin1Char('0'))});
        auto faults = [] {
            const RowSet rows = db::readRows(QStringLiteral("select k_ljje from jxc_ysyfk order by k_rq,id"));
            QStringList out;
            for (int i = 0; i < rows.rowCount(); ++i)
                if (rows.text(i, 0) != QString::number(2 * (i + 1)))
                    out << QStringLiteral("row %1: %2").arg(i).arg(rows.text(i, 0));
            return out.join(QStringLiteral(", "));
        };
        recalcBalance(QStringLiteral("100001"), QStringLiteral("kh"), QStringLiteral("2016-11-01"));
        QCOMPARE(faults(), QString());
        db::runSql(QStringLiteral("update jxc_ysyfk set k_ljje=NULL where id%3=0 and k_rq>='2016-11-06'"));
        recalcBalance(QStringLiteral("100001"), QStringLiteral("kh"), QStringLiteral("2016-11-06"));
        QCOMPARE(faults(), QString());
        QCOMPARE(value(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='100001'")), QStringLiteral("800"));
    }

    void stocktakingBarrier_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("expected");
        const QString pending = QStringLiteral("还有未审核的库存盘点单，请先审核库存盘点单，\r\n\r\n在库存盘点单未审核之前不能审核任何单据！");
        const QString after = QStringLiteral("在单据‘CJ16110410001’之后已做过盘点，\r\n\r\n在盘点日期之前不能审核任何单据！");
        QTest::newRow("audited, before it") << 1 << "2016-11-04" << after;
        QTest::newRow("audited, same day") << 1 << "2016-11-05" << "ok";
        QTest::newRow("pending, before it") << 0 << "2016-11-04" << pending;
    }
    void stocktakingBarrier()
    {
        QFETCH(int, status);
        QFETCH(QString, date);
        QFETCH(QString, expected);
        db::runSql(QStringLiteral("insert into jxc_kcpd (gl_djh,pd_rq,pd_status) values ('PD16110510001','2016-11-05',?)"),
                   {status});
        QCOMPARE(checkPdBeforeAudit(QStringLiteral("CJ16110410001"), date), expected);
    }

    void cancelBarrier()
    {
        addGoods("A");
        const qint64 before = db::insertRow(QStringLiteral("jxc_goodslist"),
                                            {{"g_sn", "A"}, {"gl_kdrq", "2016-11-05"}, {"gl_flag", "cj"}, {"gl_djh", "CJ1"}});
        db::insertRow(QStringLiteral("jxc_goodslist"),
                      {{"g_sn", "A"}, {"gl_kdrq", "2016-11-05"}, {"gl_flag", "pd"}, {"gl_djh", "PD1"}});
        db::insertRow(QStringLiteral("jxc_goodslist"),
                      {{"g_sn", "A"}, {"gl_kdrq", "2016-11-05"}, {"gl_flag", "cj"}, {"gl_djh", "CJ2"}});
        Q_UNUSED(before);
        QCOMPARE(checkPdBeforeUnaudit(QStringLiteral("CJ1")),
                 QStringLiteral("在此单据‘CJ1’之后已做过库存盘点单，\r\n\r\n在库存盘点单之前的单据不能取消审核！"));
        QCOMPARE(checkPdBeforeUnaudit(QStringLiteral("CJ2")), QStringLiteral("ok"));
        // A document without ledger rows counts as posted before every stocktaking row.
        QCOMPARE(checkPdBeforeUnaudit(QStringLiteral("CJ3")),
                 QStringLiteral("在此单据‘CJ3’之后已做过库存盘点单，\r\n\r\n在库存盘点单之前的单据不能取消审核！"));
    }

    void stockShort_data()
    {
        QTest::addColumn<QString>("cs_kc");
        QTest::addColumn<QString>("expected");
        QTest::newRow("allowed: a question") << "True" << "该单据中至少一种商品库存不足，\r\n\r\n“A”：销售将会出现负库存，是否继续？";
        QTest::newRow("refused") << "False" << "该单据中至少一种商品库存不足，\r\n\r\n“A”：不能销售！";
        QTest::newRow("empty reads off") << "" << "该单据中至少一种商品库存不足，\r\n\r\n“A”：不能销售！";
    }
    void stockShort()
    {
        QFETCH(QString, cs_kc);
        QFETCH(QString, expected);
        SysPara.cs_kc = cs_kc;
        addGoods("A", 5);
        addGoods("B", 1);
        // Two lines of A are summed: 3 + 3 > 5; B has enough.
        for (const auto &[g, q] : {std::pair{"A", 3}, {"A", 3}, {"B", 1}})
            db::runSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_zsl) values ('XS1',?,?)"), {g, q});
        QCOMPARE(checkStockShort(QStringLiteral("XS1"), QStringLiteral("XS")), expected);
        QCOMPARE(checkStockShort(QStringLiteral("XS1"), QStringLiteral("PD")), QString());
        db::runSql(QStringLiteral("update jxc_goods set g_kc=6 where g_sn='A'"));
        QCOMPARE(checkStockShort(QStringLiteral("XS1"), QStringLiteral("XS")), QString());
    }

    // Stock that is exactly enough is enough on both backends, whatever binary tail the
    // lines' quantities or their sum carry in doubles (a quantity computed in SQL as an
    // older version wrote it; two lines of 0.1 and 0.2 sum to 0.30000000000000004).
    void exactlyEnoughStock_data()
    {
        QTest::addColumn<QString>("lines");   // SQL expressions of the lines' base quantities
        QTest::addColumn<double>("stock");
        QTest::newRow("a carton's tail") << "1.1*12" << 13.2;
        QTest::newRow("a sum's tail") << "0.1,0.2" << 0.3;
    }
    void exactlyEnoughStock()
    {
        QFETCH(QString, lines);
        QFETCH(double, stock);
        SysPara.cs_kc = QStringLiteral("False");
        addGoods("A", stock);
        for (const QString &q : lines.split(QLatin1Char(',')))
            db::runSql(QStringLiteral("insert into jxc_scrksp (gl_djh,g_sn,sc_zsl) values ('ST1','A',") + q +
                       QLatin1Char(')'));
        QCOMPARE(checkStockShort(QStringLiteral("ST1"), QStringLiteral("ST")), QString());
        db::runSql(QStringLiteral("update jxc_goods set g_kc=g_kc-0.000001 where g_sn='A'"));
        QCOMPARE(checkStockShort(QStringLiteral("ST1"), QStringLiteral("ST")),
                 QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“A”：不能退货！"));
    }

    // Spreading: the lines taking part give up equal shares, a line below the share keeps
    // its amount, the rounding remainder goes out one cent at a time to the largest lines;
    // the lines then add up to the amount paid exactly, gifts untouched, and balancing
    // again changes nothing. When the lines cannot give that much, none changes and a
    // discount line carries the difference.
    void discountSpread_data()
    {
        QTest::addColumn<QString>("lines");      // amount:qty[:gift] per line
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("expected");   // amount:price per line
        QTest::newRow("three of 100, paid 290")
            << "100:1,100:1,100:1" << 290.0 << "96.66:96.66/96.67:96.67/96.67:96.67";
        QTest::newRow("95 and 5, paid 80: the small line keeps its amount") << "95:1,5:1" << 80.0 << "75:75/5:5";
        QTest::newRow("three lines, paid 90") << "40:1,30:1,30:1" << 90.0 << "36.66:36.66/26.67:26.67/26.67:26.67";
        QTest::newRow("gift keeps its amount, price per unit")
            << "100:2,100:1,10:1:赠品" << 200.0 << "95:47.5/95:95/10:0";
        QTest::newRow("paid more: every line grows") << "95:1,5:1" << 110.0 << "100:100/10:10";
        // The part of a cent the stored places leave goes to the line with the most left.
        QTest::newRow("four decimals") << "10.1234:1,20.0001:2" << 29.99 << "10.0634:10.063/19.9266:9.963";
        QTest::newRow("paid nothing: no share exists") << "95:1,5:1" << 0.0 << "95:95/5:5/-100:0";
        QTest::newRow("paid almost nothing: no share exists")
            << "1:1,0.3:1,0.2:1" << 0.01 << "1:1/0.3:0.3/0.2:0.2/-1.49:0";
        QTest::newRow("60 and 40 paid 5: no share exists") << "60:1,40:1" << 5.0 << "60:60/40:40/-95:0";
        QTest::newRow("only a gift: no line takes part") << "10:1:赠品" << 4.0 << "10:0/-6:0";
    }
    void discountSpread()
    {
        QFETCH(QString, lines);
        QFETCH(double, paid);
        QFETCH(QString, expected);
        SysPara.cs_xsjgts = QStringLiteral("0");
        amountDecimals = 2;
        double due = 0;
        for (const QString &l : lines.split(QLatin1Char(','))) {
            const QStringList f = l.split(QLatin1Char(':'));
            const double amount = f[0].toDouble(), qty = f[1].toDouble();
            due += amount;
            db::runSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_dj,ls_zje,t_zp) values ('XS1','G',?,?,?,?)"),
                       {qty, f.size() > 2 ? 0.0 : amount / qty, amount, f.size() > 2 ? f[2] : QString()});
        }
        db::runSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,ls_yfje,ls_sfje) values ('XS1',?,?)"), {due, paid});
        for (int twice = 0; twice < 2; ++twice) {
            QVERIFY(allocXsDiscount(QStringLiteral("XS1"), paid));
            QCOMPARE(stockfixture::rows(QStringLiteral("select ls_zje,ls_dj from jxc_lsxssp order by id")), expected);
            QCOMPARE(value(QStringLiteral("select round(sum(ls_zje),6) from jxc_lsxssp")).toDouble(), paid);
        }
        // The lines alone: the header is settleByPaid's.
        QCOMPARE(stockfixture::row(QStringLiteral("select ls_yfje,ls_sfje from jxc_lsxsd")),
                 QString::number(due) + QLatin1Char('/') + QString::number(paid));
    }

    // The discount line carries paid less the goods lines, replacing an earlier one, and
    // goes when nothing is given up.
    void discountLine()
    {
        SysPara.cs_xsjgts = QStringLiteral("1");
        db::runSql(QStringLiteral("insert into jxc_jhsp (gl_djh,g_sn,jh_sl,jh_dj,jh_zje) values ('CJ1','G',3,100,300)"));
        allocJhDiscount(QStringLiteral("CJ1"), 290);
        QCOMPARE(value(QStringLiteral("select jh_zje from jxc_jhsp where g_sn='00000000' and gl_djh='CJ1'")), QStringLiteral("-10"));
        allocJhDiscount(QStringLiteral("CJ1"), 280);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where g_sn='00000000'")), QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("select jh_zje from jxc_jhsp where g_sn='00000000'")), QStringLiteral("-20"));
        allocJhDiscount(QStringLiteral("CJ1"), 300);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where g_sn='00000000'")), QStringLiteral("0"));
        db::runSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_dj,ls_zje,t_zp) values ('XS1','G',1,100,100,'')"));
        allocXsDiscount(QStringLiteral("XS1"), 95);
        QCOMPARE(value(QStringLiteral("select ls_dzl from jxc_lsxssp where g_sn='00000000'")), QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("select ls_zje from jxc_lsxssp where g_sn='00000000'")), QStringLiteral("-5"));
        dropDiscountLine(QStringLiteral("XS"), QStringLiteral("XS1"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_lsxssp")), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestLedger)
#include "tst_ledger.moc"
