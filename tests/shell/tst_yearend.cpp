// Closing a year: the nine summary rows, what goes and what stays, the opening rows that
// carry stock, cost and balances over, a failure half-way, and the window.

#include "core/database/db.h"
#include "core/database/dberror.h"
#include "core/posting/audit.h"
#include "core/posting/balance.h"
#include "core/posting/ledger.h"
#include "core/posting/unaudit.h"
#include "core/schema/stockdocs.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "docframe/dockinds.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "production/bmlyentry.h"
#include "production/bmthentry.h"
#include "production/prodentry.h"
#include "shell/nzjs.h"
#include "shell/yearend.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/returnentry.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace stockfixture;

namespace {

const QString A = QStringLiteral("A");
const QString S = QStringLiteral("200001");   // supplier
const QString K = QStringLiteral("300001");   // customer

void at(int y, int m, int d) { seams::setFixedNow(QDateTime(QDate(y, m, d), QTime(10, 0, 0))); }

int count(const QString &sql, const db::Params &p = {}) { return value(sql, p).toInt(); }
int rowsOf(const QString &table, const QString &number)
{
    return count(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where gl_djh=?"), {number});
}

void auditAt(const QString &kind, const QString &number, int y, int m, int d)
{
    at(y, m, d);
    QCOMPARE(auditDocument(kind, number), AuditResult::Posted);
}

// Goods A, a supplier and a customer, and a receipt of 10 at 6 audited on 2016-03-01.
void firstReceipt()
{
    goods(A);
    supplier(S);
    customer(K);
    purchase(QStringLiteral("CJ16030110001"), S, QStringLiteral("2016-03-01"), 60, 0);
    purchaseLine(QStringLiteral("CJ16030110001"), A, 10, 6);
    auditAt(QStringLiteral("CJ"), QStringLiteral("CJ16030110001"), 2016, 3, 1);
}

// A year of business on goods A: receipts of 10 at 6 and of 3 for 10.00 in all (stock 9,
// value 46, average 5.11: the value is not average times stock), a sale of 4 on account, a
// receivable registration, a purchase left pending, and a sale dated on the last day of
// the year that was entered last and audited in the new year.
void year2016()
{
    firstReceipt();
    sale(QStringLiteral("XS16060110001"), K, QStringLiteral("2016-06-01"), 40, 10);
    saleLine(QStringLiteral("XS16060110001"), A, 4, 10, 6);
    auditAt(QStringLiteral("XS"), QStringLiteral("XS16060110001"), 2016, 6, 1);
    purchase(QStringLiteral("CJ16090110001"), S, QStringLiteral("2016-09-01"), 10, 0);
    purchaseLine(QStringLiteral("CJ16090110001"), A, 3, 10.0 / 3);
    auditAt(QStringLiteral("CJ"), QStringLiteral("CJ16090110001"), 2016, 9, 1);

    // A receivable registration of 5, audited on its date, posted as its audit would.
    db::insertRow(QStringLiteral("jxc_ysyfk_dj"),
                  {{"gl_djh", "YS16100110001"}, {"k_rq", "2016-10-01"}, {"k_yfje", 5}, {"k_sfje", 0}, {"k_qcje", 0},
                   {"k_type", "kh"}, {"k_djlx", "YS"}, {"k_check", 1}, {"k_chkrq", "2016-10-01"}, {"k_ghskh", K}});
    db::insertRow(QStringLiteral("jxc_ysyfk"),
                  {{"gl_djh", "YS16100110001"}, {"k_rq", "2016-10-01"}, {"k_yfje", 5}, {"k_sfje", 0}, {"k_qcje", 0},
                   {"k_ljje", 0}, {"k_type", "kh"}, {"k_djlx", "YS"}, {"k_ghskh", K}});
    recalcBalance(K, QStringLiteral("kh"), QStringLiteral("2016-10-01"));

    purchase(QStringLiteral("CJ16070110001"), S, QStringLiteral("2016-07-01"), 35, 0);
    purchaseLine(QStringLiteral("CJ16070110001"), A, 5, 7);

    sale(QStringLiteral("XS16123110001"), K, QStringLiteral("2016-12-31"), 10, 0);
    saleLine(QStringLiteral("XS16123110001"), A, 1, 10, 5.11);
    auditAt(QStringLiteral("XS"), QStringLiteral("XS16123110001"), 2017, 1, 2);
}

// A receipt after the closing: 5 at 7.
void receipt2017()
{
    purchase(QStringLiteral("CJ17020110001"), S, QStringLiteral("2017-02-01"), 35, 0);
    purchaseLine(QStringLiteral("CJ17020110001"), A, 5, 7);
    auditAt(QStringLiteral("CJ"), QStringLiteral("CJ17020110001"), 2017, 2, 1);
}

// A purchase of goods A (a quantity in) or a sale (a quantity out), audited on its date;
// a sale beyond the stock is let through.
void traded(const QString &date, double qty, double price)
{
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    const bool in = qty > 0;
    const QString kind = in ? QStringLiteral("CJ") : QStringLiteral("XS");
    const QString number = kind + d.toString(QStringLiteral("yyMMdd")) + QStringLiteral("10001");
    if (in) {
        purchase(number, S, date, qty * price, 0);
        purchaseLine(number, A, qty, price);
    } else {
        sale(number, K, date, -qty * price, 0);
        saleLine(number, A, -qty, price, 0);
        if (value(QStringLiteral("select g_kc from jxc_goods where g_sn=?"), {A}).toDouble() < -qty)
            msg::queueAnswer(msg::Answer::Yes);
    }
    auditAt(kind, number, d.year(), d.month(), d.day());
}

// Fresh books: goods A, the supplier, the customer, department 01, and a receipt of 10 A at
// 5 audited on 2016-03-01.
void freshBooksWithADepartment()
{
    freshSession();
    goods(A);
    supplier(S);
    customer(K);
    department(QStringLiteral("01"));
    traded(QStringLiteral("2016-03-01"), 10, 5);
}

// Stock and cost of A (record and last ledger row) and both parties' balances.
QStringList figures()
{
    return {row(QStringLiteral("select g_kc,g_pjjj from jxc_goods where g_sn=?"), {A}),
            row(QStringLiteral("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn=? order by gl_kdrq desc,id desc LIMIT 1"), {A}),
            row(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn=?"), {K}),
            row(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn=?"), {S}),
            getBalance(K, QStringLiteral("kh")), getBalance(S, QStringLiteral("ghs"))};
}

QStringList summary(const QString &year)
{
    QStringList rows;
    const RowSet r = db::readRows(QStringLiteral("select nj_xm,nj_ds,nj_sl,nj_je from jxc_nj where nj_year=? order by id"), {year});
    for (int i = 0; i < r.rowCount(); ++i)
        rows << r.text(i, 0) + QLatin1Char('/') + r.text(i, 1) + QLatin1Char('/') + r.text(i, 2) + QLatin1Char('/') + r.text(i, 3);
    return rows;
}

// Everything the closing may touch, as text.
QString snapshot()
{
    QString all;
    for (const char *t : {"jxc_nj", "jxc_log", "jxc_goodslist", "jxc_ysyfk", "jxc_ysyfk_dj", "jxc_jhd", "jxc_jhsp",
                          "jxc_lsxsd", "jxc_lsxssp", "jxc_goods", "jxc_khxx", "jxc_ghsxx"}) {
        const RowSet r = db::readRows(QStringLiteral("select * from ") + QLatin1String(t) + QStringLiteral(" order by id"));
        for (int i = 0; i < r.rowCount(); ++i)
            for (int c = 0; c < r.columnCount(); ++c)
                all += r.text(i, c) + QLatin1Char('|');
        all += QLatin1Char('\n');
    }
    return all;
}

// Every ledger row's running values, and the goods' and parties' figures, as text.
QString wholeLedger()
{
    QString all;
    for (const char *sql : {"select id,g_sn,gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist order by id",
                            "select id,k_type,k_ghskh,k_ljje from jxc_ysyfk order by id",
                            "select g_sn,g_kc,g_pjjj from jxc_goods order by g_sn",
                            "select kh_sn,kh_lwje from jxc_khxx order by kh_sn",
                            "select ghs_sn,ghs_lwje from jxc_ghsxx order by ghs_sn"}) {
        const RowSet r = db::readRows(QString::fromLatin1(sql));
        for (int i = 0; i < r.rowCount(); ++i)
            for (int c = 0; c < r.columnCount(); ++c)
                all += r.text(i, c) + QLatin1Char(c + 1 < r.columnCount() ? '|' : '\n');
    }
    return all;
}

// Every goods and party re-run from its first row.
void rerunWhole()
{
    const RowSet goodsSns = db::readRows(QStringLiteral("select distinct g_sn from jxc_goodslist"));
    for (int i = 0; i < goodsSns.rowCount(); ++i)
        recalcGoodsList(value(QStringLiteral("select id from jxc_goodslist where g_sn=? order by gl_kdrq,id LIMIT 1"),
                              {goodsSns.text(i, 0)}),
                        QStringLiteral("0"));
    const RowSet parties = db::readRows(QStringLiteral("select distinct k_type,k_ghskh from jxc_ysyfk"));
    for (int i = 0; i < parties.rowCount(); ++i)
        recalcBalance(parties.text(i, 1), parties.text(i, 0), QString(""));
}

} // namespace

class TestYearEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        freshSession();
        seams::resetTestSeams();
        seams::setTestMode(true);
    }
    void cleanup() { seams::resetTestSeams(); }

    // A year without documents gets its nine rows, all zero, dated today; a second try
    // changes nothing.
    void emptyYearAndSecondTry()
    {
        at(2017, 1, 5);
        QCOMPARE(yearend::closeYear(QStringLiteral("2016")), yearend::Result::Closed);
        QStringList expected;
        for (const QString &kind : yearend::summaryKinds())
            expected << kind + QStringLiteral("/0/0/0");
        QCOMPARE(summary(QStringLiteral("2016")), expected);
        QCOMPARE(yearend::summaryKinds().constFirst(), QStringLiteral("采购进货单"));
        QCOMPARE(yearend::summaryKinds().constLast(), QStringLiteral("生产退库单"));
        QCOMPARE(value(QStringLiteral("select min(nj_jsrq) from jxc_nj")), QStringLiteral("2017-01-05"));

        const QString before = snapshot();
        QCOMPARE(yearend::closeYear(QStringLiteral("2016")), yearend::Result::AlreadyClosed);
        QCOMPARE(snapshot(), before);
    }

    // Each kind counts its audited documents up to the year; the four returns, whose
    // windows store their headers negative, are negated and read positive like their
    // quantities; the stocktaking's amount is the sum of the stock quantities kc_sl. The headers come from the windows'
    // own saves, then stand audited on their dates.
    void summaryOfEveryKind()
    {
        auto audited = [](const QString &kind, const QString &number, const char *chkrq) {
            const StockDocKind &k = stockDocKindOrThrow(kind);
            db::runSql(QStringLiteral("update ") + k.header + QStringLiteral(" set ") + k.status + QStringLiteral("=1,") +
                           k.chkrq + QStringLiteral("=? where gl_djh=?"),
                       {QString::fromLatin1(chkrq), number});
        };
        // A line under the operator who saved its header, as the windows write them.
        auto line = [](const char *table, const char *number, const char *qtyCol, double qty) {
            db::insertRow(QString::fromLatin1(table),
                          {{"gl_djh", QString::fromLatin1(number)}, {"g_sn", "A"}, {qtyCol, qty}, {"a_name", curAdmin}});
        };
        const QDate day(2016, 1, 1);
        supplier(S);
        customer(K);
        department(QStringLiteral("100001"));
        trading::returns::save(docframe::docWindowKind("CT"), {"CT16050110001", day, S, 12, 12, QString()}, 1, false);
        audited("CT", "CT16050110001", "2016-05-01");
        line("jxc_thsp", "CT16050110001", "th_sl", 2);
        trading::returns::save(docframe::docWindowKind("XT"), {"XT15050110001", day, K, 9, 9, QString()}, 1, false);
        audited("XT", "XT15050110001", "2015-05-01");
        line("jxc_xsthsp", "XT15050110001", "th_sl", 1);
        trading::returns::save(docframe::docWindowKind("XT"), {"XT16123110001", day, K, 99, 99, QString()}, 0, false);
        audited("XT", "XT16123110001", "2017-01-01");   // later
        bmly::save({"LY16020110001", day, "100001", 30, QString()}, 1, false);
        audited("LY", "LY16020110001", "2016-02-01");
        line("jxc_bmlysp", "LY16020110001", "ly_sl", 3);
        production::bmth::save({"LT16020210001", day, "100001", 10, QString()}, 1, false);
        audited("LT", "LT16020210001", "2016-02-02");
        line("jxc_bmlysp", "LT16020210001", "ly_sl", 1);
        bmly::save({"LY16020310001", day, "100001", 77, QString()}, 0, false);   // pending
        production::save(production::kind("SC"), {"SC16040110001", day, "100001", 50, QString()}, 2, false);
        audited("SC", "SC16040110001", "2016-04-01");
        line("jxc_scrksp", "SC16040110001", "sc_sl", 5);
        line("jxc_scrksp", "SC16040110001", "sc_sl", 2);
        production::save(production::kind("ST"), {"ST16040210001", day, "100001", 6, QString()}, 1, false);
        audited("ST", "ST16040210001", "2016-04-02");
        line("jxc_scrksp", "ST16040210001", "sc_sl", 1);
        db::insertRow(QStringLiteral("jxc_kcpd"), {{"gl_djh", "PD16080110001"}, {"pd_status", 1}, {"pd_chkrq", "2016-08-01"},
                                                   {"kc_sl", 7}, {"pd_sl", 5}});
        db::insertRow(QStringLiteral("jxc_kcpd"), {{"gl_djh", "PD16080210001"}, {"pd_status", 1}, {"pd_chkrq", "2016-08-02"},
                                                   {"kc_sl", 4}, {"pd_sl", 4.5}});

        at(2017, 1, 5);
        QCOMPARE(yearend::closeYear(QStringLiteral("2016")), yearend::Result::Closed);
        QCOMPARE(summary(QStringLiteral("2016")),
                 (QStringList{QStringLiteral("采购进货单/0/0/0"), QStringLiteral("采购退货单/1/2/12"),
                              QStringLiteral("商品销售单/0/0/0"), QStringLiteral("顾客退货单/1/1/9"),
                              QStringLiteral("库存盘点单/2/9.5/11"), QStringLiteral("部门领用单/1/3/30"),
                              QStringLiteral("部门退回单/1/1/10"), QStringLiteral("生产入库单/1/7/50"),
                              QStringLiteral("生产退库单/1/1/6")}));
        // Counted is gone, with its lines; the later and the pending stay.
        QCOMPARE(rowsOf(QStringLiteral("jxc_scrksp"), QStringLiteral("SC16040110001")), 0);
        QCOMPARE(rowsOf(QStringLiteral("jxc_kcpd"), QStringLiteral("PD16080110001")), 0);
        QCOMPARE(rowsOf(QStringLiteral("jxc_xsthd"), QStringLiteral("XT16123110001")), 1);
        QCOMPARE(rowsOf(QStringLiteral("jxc_bmlyd"), QStringLiteral("LY16020310001")), 1);
    }

    // The year's documents go with their ledger rows; what they built up stays as opening
    // rows, so stock, cost and balances are unchanged, and the later and pending documents
    // stay whole.
    void closingKeepsFiguresAndLaterDocuments()
    {
        year2016();
        at(2016, 12, 30);
        writeLog(QStringLiteral("old"));
        at(2017, 1, 3);
        writeLog(QStringLiteral("new"));
        const QStringList before = figures();
        QCOMPARE(before.at(0), QStringLiteral("8/5.11"));

        at(2017, 1, 5);
        QCOMPARE(yearend::closeYear(QStringLiteral("2016")), yearend::Result::Closed);
        QCOMPARE(figures(), before);

        QCOMPARE(summary(QStringLiteral("2016")).mid(0, 3),
                 (QStringList{QStringLiteral("采购进货单/2/13/70"), QStringLiteral("采购退货单/0/0/0"),
                              QStringLiteral("商品销售单/1/4/40")}));
        for (const char *gone : {"CJ16030110001", "XS16060110001", "CJ16090110001", "YS16100110001"}) {
            const QString n = QString::fromLatin1(gone);
            QCOMPARE(rowsOf(QStringLiteral("jxc_goodslist"), n) + rowsOf(QStringLiteral("jxc_ysyfk"), n) +
                         rowsOf(QStringLiteral("jxc_jhd"), n) + rowsOf(QStringLiteral("jxc_jhsp"), n) +
                         rowsOf(QStringLiteral("jxc_lsxsd"), n) + rowsOf(QStringLiteral("jxc_lsxssp"), n) +
                         rowsOf(QStringLiteral("jxc_ysyfk_dj"), n),
                     0);
        }
        const QString late = QStringLiteral("XS16123110001");
        QCOMPARE(rowsOf(QStringLiteral("jxc_lsxsd"), late), 1);
        QCOMPARE(rowsOf(QStringLiteral("jxc_lsxssp"), late), 1);
        QCOMPARE(rowsOf(QStringLiteral("jxc_goodslist"), late), 1);
        QCOMPARE(rowsOf(QStringLiteral("jxc_ysyfk"), late), 1);
        QCOMPARE(rowsOf(QStringLiteral("jxc_jhd"), QStringLiteral("CJ16070110001")), 1);
        QCOMPARE(rowsOf(QStringLiteral("jxc_jhsp"), QStringLiteral("CJ16070110001")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from jxc_log where log_time<'2017'")), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from jxc_log where log_note='new'")), 1);

        // One opening row per goods and per party, before every row that stays.
        QCOMPARE(row(QStringLiteral("select gl_flag,gl_kdrq,gl_kc,gl_pjjj,gl_kczje,gl_note from jxc_goodslist "
                                    "where g_sn=? order by gl_kdrq,id LIMIT 1"), {A}),
                 QStringLiteral("qc//9/5.11/46/期初数"));
        QCOMPARE(row(QStringLiteral("select k_rq,k_qcje,k_ljje from jxc_ysyfk where k_ghskh=? order by k_rq,id LIMIT 1"), {K}),
                 QStringLiteral("/35/35"));
        QCOMPARE(row(QStringLiteral("select k_rq,k_qcje,k_ljje from jxc_ysyfk where k_ghskh=? order by k_rq,id LIMIT 1"), {S}),
                 QStringLiteral("/70/70"));
        QCOMPARE(count(QStringLiteral("select count(*) from jxc_goodslist")), 2);
        QCOMPARE(count(QStringLiteral("select count(*) from jxc_ysyfk")), 3);
    }

    // A receipt audited after the closing gives the figures it gives without one.
    void laterReceiptAsWithoutClosing()
    {
        year2016();
        receipt2017();
        const QStringList without = figures();

        freshSession();
        year2016();
        at(2017, 1, 5);
        QCOMPARE(yearend::closeYear(QStringLiteral("2016")), yearend::Result::Closed);
        receipt2017();
        QCOMPARE(figures(), without);
        QCOMPARE(without.at(0), QStringLiteral("13/5.84"));
    }

    // Stock whose value is not its rounded average times its stock, and goods received
    // free: the closing carries stock, average and value over as they stood, and the next
    // year's documents give what they give without it.
    void closingKeepsTheValue_data()
    {
        QTest::addColumn<QStringList>("year2016");   // date:quantity:price, a sale negative
        QTest::addColumn<QStringList>("year2017");
        QTest::addColumn<QString>("closed");   // stock/average/value of the last row at the closing
        QTest::addColumn<QString>("later");    // the same after the next year's documents
        QTest::newRow("a tiny unit cost") << QStringList{"2016-03-01:1000000:0.01234567"}
                                          << QStringList{"2017-02-01:1000000:0.01234567"} << "1000000/0.01/12345.67"
                                          << "2000000/0.01/24691.34";
        QTest::newRow("negative stock at the receipt's own price")
            << QStringList{"2016-03-01:-1010:2", "2016-04-01:10:1.234567"} << QStringList{"2017-02-01:2000:1.5"}
            << "-1000/1.23/-1234.57" << "1000/1.77/1765.43";
        QTest::newRow("goods received free") << QStringList{"2016-03-01:10:0", "2016-04-01:10:8"}
                                             << QStringList{"2017-02-01:-25:10", "2017-03-01:10:9"} << "20/4/80"
                                             << "5/14/70";
        // The cost of 0 was stated, and stays so into the new year.
        QTest::newRow("free goods sold out") << QStringList{"2016-03-01:10:0", "2016-04-01:-10:5"}
                                             << QStringList{"2017-02-01:-4:5", "2017-03-01:10:8"} << "0/0/0"
                                             << "6/13.33/80";
        // No cost stated yet: the stock sold before is valued at the first receipt's price.
        QTest::newRow("sold before any receipt") << QStringList{"2016-03-01:-5:10"}
                                                 << QStringList{"2017-02-01:10:8"} << "-5/0/0" << "5/8/40";
        // Still none stated through more of the next year's rows than a re-run reads at
        // first: it reads on to the receipt they take their cost from.
        QStringList manySales;
        for (int d = 1; d <= 70; ++d)
            manySales << QDate(2017, 1, 1).addDays(d).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(":-1:10");
        QTest::newRow("sold in many documents before any receipt")
            << QStringList{"2016-03-01:-5:10"} << (manySales << QStringLiteral("2017-06-01:100:8")) << "-5/0/0"
            << "25/8/200";
    }
    void closingKeepsTheValue()
    {
        QFETCH(QStringList, year2016);
        QFETCH(QStringList, year2017);
        QFETCH(QString, closed);
        QFETCH(QString, later);
        auto post = [](const QStringList &docs) {
            for (const QString &d : docs)
                traded(d.section(QLatin1Char(':'), 0, 0), d.section(QLatin1Char(':'), 1, 1).toDouble(),
                       d.section(QLatin1Char(':'), 2, 2).toDouble());
        };
        // Without a closing; closed before the next year's documents; closed when they
        // already stand (its re-run ends where the rows settle, and must leave every row
        // as a whole re-run does).
        enum Closing { None, Before, After };
        QStringList without;
        for (const Closing closing : {None, Before, After}) {
            freshSession();
            goods(A);
            supplier(S);
            customer(K);
            post(year2016);
            const QStringList before = figures();
            QCOMPARE(before.at(1), closed);
            if (closing == Before) {
                at(2017, 1, 5);
                QCOMPARE(yearend::closeYear(QStringLiteral("2016")), yearend::Result::Closed);
                QCOMPARE(figures(), before);
            }
            post(year2017);
            if (closing == After) {
                at(2018, 1, 5);
                QCOMPARE(yearend::closeYear(QStringLiteral("2016")), yearend::Result::Closed);
                const QString closedBooks = wholeLedger();
                rerunWhole();
                QCOMPARE(closedBooks, wholeLedger());
            }
            QCOMPARE(figures().at(1), later);
            if (closing != None)
                QCOMPARE(figures(), without);
            else
                without = figures();
        }
    }

    // A last removed row whose average has more decimals than the amounts keep (books
    // written by hand or by an older program): the opening row does not hold what the walk
    // decides for it, so the closing re-runs the goods from there as a whole re-run would.
    void unroundedAverageIsReRun()
    {
        goods(A);
        supplier(S);
        customer(K);
        traded(QStringLiteral("2016-03-01"), 10, 1.5);
        traded(QStringLiteral("2017-02-01"), -4, 3);
        db::runSql(QStringLiteral("update jxc_goodslist set gl_pjjj=1.50004 where g_sn=? and gl_kdrq<'2017'"), {A});
        at(2018, 1, 5);
        QCOMPARE(yearend::closeYear(QStringLiteral("2016")), yearend::Result::Closed);
        QCOMPARE(value(QStringLiteral("select gl_pjjj from jxc_goodslist where g_sn=? and gl_flag='qc'"), {A}).toDouble(),
                 1.5);
        const QString closedBooks = wholeLedger();
        rerunWhole();
        QCOMPARE(closedBooks, wholeLedger());
    }

    // A document dated before one that is audited only after the year sorts after it in
    // the ledgers: it stays, and is closed with the next year.
    void documentAfterALaterAuditedOneStays()
    {
        firstReceipt();
        purchase(QStringLiteral("CJ16122010001"), S, QStringLiteral("2016-12-20"), 40, 0);
        purchaseLine(QStringLiteral("CJ16122010001"), A, 5, 8);
        sale(QStringLiteral("XS16122810001"), K, QStringLiteral("2016-12-28"), 20, 0);
        saleLine(QStringLiteral("XS16122810001"), A, 2, 10, 6);
        auditAt(QStringLiteral("XS"), QStringLiteral("XS16122810001"), 2016, 12, 28);
        auditAt(QStringLiteral("CJ"), QStringLiteral("CJ16122010001"), 2017, 1, 2);
        const QStringList before = figures();

        at(2017, 1, 5);
        QCOMPARE(yearend::closeYear(QStringLiteral("2016")), yearend::Result::Closed);
        QCOMPARE(figures(), before);
        QCOMPARE(summary(QStringLiteral("2016")).mid(0, 3),
                 (QStringList{QStringLiteral("采购进货单/1/10/60"), QStringLiteral("采购退货单/0/0/0"),
                              QStringLiteral("商品销售单/0/0/0")}));
        QCOMPARE(rowsOf(QStringLiteral("jxc_goodslist"), QStringLiteral("XS16122810001")), 1);
        QCOMPARE(rowsOf(QStringLiteral("jxc_lsxsd"), QStringLiteral("XS16122810001")), 1);

        at(2018, 1, 5);
        QCOMPARE(yearend::closeYear(QStringLiteral("2017")), yearend::Result::Closed);
        QCOMPARE(figures(), before);
        QCOMPARE(summary(QStringLiteral("2017")).mid(0, 3),
                 (QStringList{QStringLiteral("采购进货单/1/5/40"), QStringLiteral("采购退货单/0/0/0"),
                              QStringLiteral("商品销售单/1/2/20")}));
        QCOMPARE(count(QStringLiteral("select count(*) from jxc_goodslist")), 1);
    }

    // A receipt audited in the year but dated after it (its rows sort after the year's
    // end) goes with the year, its goods and supplier carried over to its own date; unless
    // a document that stays is dated before it, which holds it back in its goods and in its
    // supplier's ledger alike.
    void documentAuditedBeforeItsDate_data()
    {
        QTest::addColumn<bool>("saleBetween");
        QTest::addColumn<QString>("opening");   // goods A's opening row: stock/average/value
        QTest::newRow("nothing between") << false << QStringLiteral("15/6.67/100");
        QTest::newRow("a later audited sale between") << true << QStringLiteral("10/6/60");
    }
    void documentAuditedBeforeItsDate()
    {
        QFETCH(bool, saleBetween);
        QFETCH(QString, opening);
        firstReceipt();
        const QString early = QStringLiteral("CJ17011010001"), between = QStringLiteral("XS17010510001");
        purchase(early, S, QStringLiteral("2017-01-10"), 40, 0);
        purchaseLine(early, A, 5, 8);
        auditAt(QStringLiteral("CJ"), early, 2016, 12, 30);
        if (saleBetween) {
            sale(between, K, QStringLiteral("2017-01-05"), 18, 0);
            saleLine(between, A, 2, 9, 6);
            auditAt(QStringLiteral("XS"), between, 2017, 1, 5);
        }
        const QStringList before = figures();

        at(2017, 1, 15);
        QCOMPARE(yearend::closeYear(QStringLiteral("2016")), yearend::Result::Closed);
        QCOMPARE(figures(), before);
        const int stays = saleBetween ? 1 : 0;
        QCOMPARE(rowsOf(QStringLiteral("jxc_jhd"), early), stays);
        QCOMPARE(rowsOf(QStringLiteral("jxc_goodslist"), early), stays);
        QCOMPARE(rowsOf(QStringLiteral("jxc_ysyfk"), early), stays);
        QCOMPARE(rowsOf(QStringLiteral("jxc_jhd"), QStringLiteral("CJ16030110001")), 0);
        QCOMPARE(row(QStringLiteral("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn=? and gl_flag='qc'"), {A}),
                 opening);
        QCOMPARE(row(QStringLiteral("select k_qcje from jxc_ysyfk where k_ghskh=? and k_djlx='QC'"), {S}),
                 saleBetween ? QStringLiteral("60") : QStringLiteral("100"));
        const QString closedBooks = wholeLedger();
        rerunWhole();
        QCOMPARE(wholeLedger(), closedBooks);
    }

    // A document held back stays in every ledger it posted to, and holds back what comes
    // after it there: a sale held by goods A holds its line of goods B and the receipt of B
    // after it; a receipt of goods C held by its supplier's ledger holds the sale of C
    // after it. Goods B and C hold nothing back of their own.
    void heldDocumentReachesItsOtherGoods()
    {
        const QString B = QStringLiteral("B"), C = QStringLiteral("C");
        firstReceipt();
        goods(B);
        goods(C);
        auto doc = [](const QString &number, const QString &date, const QList<std::pair<QString, double>> &lines) {
            const bool in = number.startsWith(QLatin1String("CJ"));
            double due = 0;
            for (const auto &[g, qty] : lines)
                due += qty * (in ? 5 : 9);
            in ? purchase(number, S, date, due, 0) : sale(number, K, date, due, 0);
            for (const auto &[g, qty] : lines)
                in ? purchaseLine(number, g, qty, 5) : saleLine(number, g, qty, 9, 5);
        };
        doc(QStringLiteral("CJ16040110001"), QStringLiteral("2016-04-01"), {{B, 10}, {C, 4}});
        doc(QStringLiteral("CJ16122010001"), QStringLiteral("2016-12-20"), {{A, 5}});
        doc(QStringLiteral("CJ16122210001"), QStringLiteral("2016-12-22"), {{C, 2}});
        doc(QStringLiteral("XS16122810001"), QStringLiteral("2016-12-28"), {{A, 2}, {B, 3}});
        doc(QStringLiteral("CJ16122910001"), QStringLiteral("2016-12-29"), {{B, 6}});
        doc(QStringLiteral("XS16123010001"), QStringLiteral("2016-12-30"), {{C, 1}});
        for (const char *n : {"CJ16040110001", "CJ16122210001", "XS16122810001", "CJ16122910001", "XS16123010001"})
            auditAt(QString::fromLatin1(n).left(2), QString::fromLatin1(n), 2016, 12, 30);
        auditAt(QStringLiteral("CJ"), QStringLiteral("CJ16122010001"), 2017, 1, 2);
        auto goodsFigures = [] {
            return rows(QStringLiteral("select g.g_sn,g.g_kc,g.g_pjjj,l.gl_kc,l.gl_pjjj,l.gl_kczje from jxc_goods g,"
                                       "jxc_goodslist l where l.g_sn=g.g_sn and l.id=(select id from jxc_goodslist "
                                       "where g_sn=g.g_sn order by gl_kdrq desc,id desc LIMIT 1) order by g.g_sn"));
        };
        const QString goodsBefore = goodsFigures();
        const QStringList before = figures();

        at(2017, 1, 5);
        QCOMPARE(yearend::closeYear(QStringLiteral("2016")), yearend::Result::Closed);
        QCOMPARE(goodsFigures(), goodsBefore);
        QCOMPARE(figures(), before);
        QCOMPARE(rows(QStringLiteral("select distinct gl_djh from jxc_goodslist where gl_djh<>'' order by gl_djh")),
                 rows(QStringLiteral("select gl_djh from jxc_jhd union select gl_djh from jxc_lsxsd order by 1")));
        QCOMPARE(rows(QStringLiteral("select gl_djh from jxc_jhd union select gl_djh from jxc_lsxsd order by 1")),
                 rows(QStringLiteral("select 'CJ16122010001' union select 'CJ16122210001' union select "
                                     "'CJ16122910001' union select 'XS16122810001' union select 'XS16123010001' "
                                     "order by 1")));
        // The opening rows: A and B as the receipts that went left them, C after its first.
        QCOMPARE(rows(QStringLiteral("select g_sn,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where gl_flag='qc' "
                                     "order by g_sn")),
                 rows(QStringLiteral("select 'A',10,6,60 union select 'B',10,5,50 union select 'C',4,5,20 order by 1")));
        const QString closedBooks = wholeLedger();
        rerunWhole();
        QCOMPARE(wholeLedger(), closedBooks);
    }

    // A department return of an issue of the closed year: a return still to post keeps its
    // issue (it raises the issue line when it posts, and is bounded by it), so it posts
    // after the closing as it would without one; a return closed with its issue goes with it.
    void returnOfAClosedYearsIssue_data()
    {
        QTest::addColumn<QString>("returnState");
        QTest::addColumn<bool>("issueStays");
        QTest::newRow("return pending over the closing") << "pending" << true;
        QTest::newRow("return audited, cancelled after the closing") << "cancelled" << true;
        QTest::newRow("issue and return closed together") << "closed" << false;
    }
    void returnOfAClosedYearsIssue()
    {
        QFETCH(QString, returnState);
        QFETCH(bool, issueStays);
        const QString ly = QStringLiteral("LY16061610001");
        const bool inYear = returnState == QLatin1String("closed");
        const QString lt = inYear ? QStringLiteral("LT16090110001") : QStringLiteral("LT17010210001");
        auto returned = [](qint64 line) { return value(QStringLiteral("select ly_hhsl from jxc_bmlysp where id=?"), {line}); };
        QStringList without;
        for (const bool closing : {false, true}) {
            freshBooksWithADepartment();
            departmentDoc(ly, QStringLiteral("01"), QStringLiteral("2016-06-16"));
            const qint64 issueLine = departmentLine(ly, A, 4, 5);
            auditAt(QStringLiteral("LY"), ly, 2016, 6, 16);
            departmentDoc(lt, QStringLiteral("01"), inYear ? QStringLiteral("2016-09-01") : QStringLiteral("2017-01-02"));
            departmentLine(lt, A, 1, 5, 1, issueLine, ly);
            if (inYear)
                auditAt(QStringLiteral("LT"), lt, 2016, 9, 1);
            else if (returnState == QLatin1String("cancelled"))
                auditAt(QStringLiteral("LT"), lt, 2017, 1, 2);
            if (closing) {
                const QStringList before = figures();
                at(2017, 1, 5);
                QCOMPARE(yearend::closeYear(QStringLiteral("2016")), yearend::Result::Closed);
                QCOMPARE(figures(), before);
                QCOMPARE(rowsOf(QStringLiteral("jxc_bmlyd"), ly), issueStays ? 1 : 0);
                QCOMPARE(rowsOf(QStringLiteral("jxc_bmlyd"), lt), issueStays ? 1 : 0);
            }
            if (returnState == QLatin1String("cancelled")) {
                at(2017, 1, 6);
                QVERIFY(unauditBmth(lt));
            }
            if (!inYear)
                auditAt(QStringLiteral("LT"), lt, 2017, 1, 7);
            traded(QStringLiteral("2017-02-01"), -3, 8);
            QCOMPARE(figures().at(0), QStringLiteral("4/5"));
            QCOMPARE(returned(issueLine), closing && !issueStays ? QString() : QStringLiteral("1"));
            if (closing)
                QCOMPARE(figures(), without);
            else
                without = figures();
        }
    }

    // Two documents under one number, as older books and edited backups may hold: the
    // closing removes the one it closed (its ledger rows, its header and its lines) and
    // leaves the other as it was; the books give every figure the same books never closed
    // give, also after the next year's receipt.
    void documentsSharingANumber_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("summaryRow");   // the closed kind's summary row
        QTest::newRow("another operator's pending issue") << "pending issue" << "部门领用单/1/4/20";
        QTest::newRow("a sale of the next year") << "sale 2017" << "采购进货单/2/14/70";
    }
    void documentsSharingANumber()
    {
        QFETCH(QString, other);
        QFETCH(QString, summaryRow);
        const bool pendingIssue = other == QLatin1String("pending issue");
        const QString number = pendingIssue ? QStringLiteral("LY16122010001") : QStringLiteral("CJ16121510001");
        // The other document's header, lines and ledger rows.
        auto otherRows = [&] {
            if (pendingIssue)
                return rows(QStringLiteral("select id,gl_djh,ly_rq,ly_sl,ly_status from jxc_bmlyd where a_name='other'")) +
                       QLatin1Char('|') +
                       rows(QStringLiteral("select id,gl_djh,ly_sl from jxc_bmlysp where a_name='other'"));
            return rows(QStringLiteral("select id,ls_xsrq,ls_status from jxc_lsxsd where gl_djh=?"), {number}) +
                   QLatin1Char('|') + rows(QStringLiteral("select id,ls_sl,ls_zcb from jxc_lsxssp where gl_djh=?"), {number}) +
                   QLatin1Char('|') +
                   rows(QStringLiteral("select id,gl_kdrq,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where gl_djh=? and "
                                       "gl_flag='xs'"),
                        {number}) +
                   QLatin1Char('|') +
                   rows(QStringLiteral("select id,k_rq,k_yfje,k_ljje from jxc_ysyfk where gl_djh=? and k_djlx='XS'"),
                        {number});
        };
        QStringList without;
        for (const bool closing : {false, true}) {
            freshBooksWithADepartment();
            if (pendingIssue) {
                departmentDoc(number, QStringLiteral("01"), QStringLiteral("2016-12-20"));
                departmentLine(number, A, 4, 5);
                auditAt(QStringLiteral("LY"), number, 2016, 12, 20);
                db::insertRow(QStringLiteral("jxc_bmlyd"),
                              {{"gl_djh", number}, {"de_sn", "01"}, {"ly_rq", "2016-12-21"}, {"ly_sl", 2}, {"ly_zje", 10},
                               {"ly_status", 0}, {"ly_checker", ""}, {"ly_chkrq", ""}, {"ly_flag", 1}, {"a_name", "other"}});
                db::insertRow(QStringLiteral("jxc_bmlysp"),
                              {{"gl_djh", number}, {"g_sn", A}, {"ly_sl", 2}, {"ly_dj", 5}, {"ly_zje", 10}, {"ly_zsl", 2},
                               {"g_zhxs", 1}, {"ly_flag", 1}, {"ly_hhsl", 0}, {"ly_qxsl", 0}, {"a_name", "other"}});
            } else {
                purchase(number, S, QStringLiteral("2016-12-15"), 20, 0);
                purchaseLine(number, A, 4, 5);
                auditAt(QStringLiteral("CJ"), number, 2016, 12, 15);
                sale(number, K, QStringLiteral("2017-02-01"), 30, 0);
                saleLine(number, A, 3, 10, 5);
                auditAt(QStringLiteral("XS"), number, 2017, 2, 1);
            }
            const QStringList before = figures() << otherRows();
            if (closing) {
                at(2017, 1, 5);
                QCOMPARE(yearend::closeYear(QStringLiteral("2016")), yearend::Result::Closed);
                QVERIFY2(summary(QStringLiteral("2016")).contains(summaryRow),
                         qPrintable(summary(QStringLiteral("2016")).join(QLatin1Char(' '))));
                QCOMPARE(figures() << otherRows(), before);
                QCOMPARE(count(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=? and gl_flag=?"),
                               {number, pendingIssue ? "ly" : "cj"}),
                         0);
            }
            traded(QStringLiteral("2017-03-01"), 10, 4);
            if (closing)
                QCOMPARE(figures() << otherRows(), without);
            else
                without = figures() << otherRows();
        }
    }

    // A failure in the last step leaves everything as it was; the closing can run again.
    void failureHalfWayChangesNothing()
    {
        year2016();
        const QString before = snapshot();
        QVERIFY(testenv::injectFailure(QStringLiteral("jxc_ysyfk"), QStringLiteral("INSERT"), QStringLiteral("NEW.k_djlx = 'QC'")));
        at(2017, 1, 5);
        QVERIFY_THROWS_EXCEPTION(DbError, yearend::closeYear(QStringLiteral("2016")));
        QCOMPARE(snapshot(), before);
    }

    // The window: the year at most the current one, the question, the refusal of a
    // second closing, the list and its export.
    void window()
    {
        year2016();
        at(2017, 1, 5);
        TF_Nzjs w;
        w.show();
        auto *year = w.findChild<QSpinBox *>(QStringLiteral("tyear"));
        QCOMPARE(year->value(), 2017);
        year->setValue(2018);
        QCOMPARE(year->value(), 2017);
        year->setValue(2016);
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("ldate"))->text(), QStringLiteral("2016-01-01至2016-12-31"));

        auto *ok = w.findChild<QPushButton *>(QStringLiteral("btn_OK"));
        msg::queueAnswer(msg::Answer::No);
        ok->click();
        QCOMPARE(count(QStringLiteral("select count(*) from jxc_nj")), 0);

        msg::clearShown();
        ok->click();
        QCOMPARE(msg::shownTexts(), (QStringList{QStringLiteral("您确定要进行年终结算吗！"), QStringLiteral("结算完成！")}));
        QVERIFY(ok->isEnabled());
        QCOMPARE(w.grid()->dataSet()->rows().rowCount(), 9);
        QCOMPARE(w.grid()->footerText(QStringLiteral("nj_je")), QStringLiteral("110.00"));

        msg::clearShown();
        ok->click();
        QCOMPARE(msg::shownTexts(), (QStringList{QStringLiteral("您确定要进行年终结算吗！"),
                                                 QStringLiteral("2016年已经结算过了，不能重复结算！")}));
        QCOMPARE(count(QStringLiteral("select count(*) from jxc_nj")), 9);

        QTemporaryDir dir;
        seams::setFileAnswer(dir.filePath(QStringLiteral("nj")));
        w.findChild<QPushButton *>(QStringLiteral("btn_Export"))->click();
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("nj.xls"))));
    }
};

QTEST_MAIN(TestYearEnd)
#include "tst_yearend.moc"
