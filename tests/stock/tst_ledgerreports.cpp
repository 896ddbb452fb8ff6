// The ledger detail and ledger summary reports on a small seeded ledger: each kind's side
// and sign, footers, the undated rows without "统计本期", the summary's figures per goods
// and its totals, repeated runs beside other operators' scratch rows, the class alone and
// the discount goods, cancelling an audit from a row, copying its number, rights, print.

#include "core/database/db.h"
#include "core/posting/audit.h"
#include "core/session/session.h"
#include "masterdata/classpanel.h"
#include "masterdata/classtree.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "shell/modules.h"
#include "stock/jxchz.h"
#include "stock/jxcmx.h"
#include "stock/ledgerreports.h"
#include "stock/stock.h"
#include "tests/common/modal.h"
#include "tests/common/shippedreport.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/stock/stockwindows.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using ledgerreports::Filter;

namespace {

void item(const QString &sn, const QString &name, const QString &jm, const QString &cls)
{
    db::insertRow(QStringLiteral("jxc_goods"), {{"g_sn", sn}, {"g_name", name}, {"g_jm", jm}, {"gc_sn", cls},
                                                {"dw_name", QStringLiteral("个")}, {"g_kc", 0}, {"g_jy", 0}});
}

// A ledger row with the running balance after it, as the ledger re-run would leave it.
void row(const char *date, const char *flag, const char *number, const char *goods, double qty, double amount,
         double price, double kc = 0, double kczje = 0)
{
    const qint64 id = stockfixture::ledgerRow(QLatin1String(flag), QLatin1String(number), QLatin1String(date),
                                              QLatin1String(goods), qty, amount, price);
    db::runSql(QStringLiteral("update jxc_goodslist set gl_kc=?,gl_kczje=?,g_name=? where id=?"),
               {kc, kczje, QStringLiteral("名") + QLatin1String(goods), id});
}

// Classes 饮料 1001 with 果汁 100101 under it, 文具 1002. A001 可乐 (饮料) with its
// opening stock before November and movements of every kind in it; A002 橙汁 (果汁) with
// one receipt; A003 铅笔 (文具) without any row; A004 (饮料) moving only in October; the
// discount goods with a purchase and a sales discount. Today is 2016-11-20.
void seedLedger()
{
    stockwindows::classes();
    item(QStringLiteral("A001"), QStringLiteral("可乐"), QStringLiteral("KL"), QStringLiteral("1001"));
    item(QStringLiteral("A002"), QStringLiteral("橙汁"), QStringLiteral("CZ"), QStringLiteral("100101"));
    item(QStringLiteral("A003"), QStringLiteral("铅笔"), QStringLiteral("QB"), QStringLiteral("1002"));
    item(QStringLiteral("A004"), QStringLiteral("雪碧"), QStringLiteral("XB"), QStringLiteral("1001"));
    row("2016-10-01", "qc", "", "A001", 10, 20, 2, 10, 20);
    row("2016-10-15", "cj", "CJ1610150001", "A004", 6, 12, 2, 6, 12);
    row("2016-10-20", "xs", "XS1610200001", "A004", 2, 6, 3, 4, 8);
    row("2016-11-02", "cj", "CJ1611020001", "A001", 5, 10, 2, 15, 30);
    row("2016-11-03", "xs", "XS1611030001", "A001", 3, 9, 3, 12, 24);
    row("2016-11-04", "ct", "CT1611040001", "A001", -2, -4, 2, 10, 20);
    row("2016-11-05", "pd", "PD1611050001", "A001", 4, 8, 2, 14, 28);    // a gain of 4
    row("2016-11-05", "pd", "PD1611050002", "A001", -1, -2, 2, 13, 26);  // and a loss of 1
    row("2016-11-06", "xt", "XT1611060001", "A001", -1, -3, 3, 14, 28);
    row("2016-11-06", "xs", "XS1611060002", "A001", 0, 0, 3, 14, 28);
    row("2016-11-06", "xs", "XS1611060003", "A001", -1, -3, 3, 15, 30);  // the day's last row
    row("2016-11-03", "cj", "CJ1611030002", "A002", 7, 7, 1, 7, 7);
    row("2016-11-21", "ly", "LY1611210001", "A001", 1, 2, 2, 14, 28);    // after the period
    row("2016-11-02", "cj", "CJ1611020001", "00000000", 0, -3, 0);
    row("2016-11-03", "xs", "XS1611030001", "00000000", 0, -2, 0);
}

Filter november(bool periodOnly = true)
{
    Filter f;
    f.start = QDate(2016, 11, 1);
    f.end = QDate(2016, 11, 20);
    f.periodOnly = periodOnly;
    return f;
}

QString column(const RowSet &rows, const char *field)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.text(r, QLatin1String(field));
    return out.join(QLatin1Char(','));
}

QString shown(const DataGrid *g, const char *field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->text(r, QLatin1String(field));
    return out.join(QLatin1Char(','));
}

// One goods' summary figures: opening, in, out, closing, quantities then amounts.
QString figures(const RowSet &rows, const QString &goods)
{
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (rows.text(r, "g_sn") != goods)
            continue;
        QStringList out;
        for (const char *f : {"gl_kc", "rksl", "cksl", "glkc", "gl_kczje", "rkzje", "ckzje", "glkczje"})
            out << rows.text(r, QLatin1String(f));
        return out.join(QLatin1Char('/'));
    }
    return QStringLiteral("(none)");
}

} // namespace

class TestLedgerReports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockwindows::freshSession();
        SysPara.cs_possk = QStringLiteral("1");
    }
    void cleanup() { modules::reset(); }

    void detailSides_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");   // dnote/rksl/rkdj/rkje/cksl/ckdj/ckje, "" for no row
        QTest::newRow("purchase") << "cj" << 5.0 << 10.0 << "采购入库单/5/2/10/0/0/0";
        QTest::newRow("production receipt") << "sc" << 5.0 << 10.0 << "生产入库单/5/2/10/0/0/0";
        QTest::newRow("purchase return of -5") << "ct" << -5.0 << -10.0 << "采购退货单/0/0/0/5/2/10";
        QTest::newRow("defective rework") << "st" << -2.0 << -4.0 << "次品返工单/0/0/0/2/2/4";
        QTest::newRow("sale") << "xs" << 3.0 << 6.0 << "商品销售单/0/0/0/3/2/6";
        QTest::newRow("sale of 0") << "xs" << 0.0 << 0.0 << "商品销售单/0/0/0/0/2/0";
        QTest::newRow("sale line of -1: a customer return") << "xs" << -1.0 << -2.0 << "顾客退货单/1/2/2/0/0/0";
        QTest::newRow("customer return") << "xt" << -1.0 << -2.0 << "顾客退货单/1/2/2/0/0/0";
        QTest::newRow("department issue") << "ly" << 2.0 << 4.0 << "部门领用单/0/0/0/2/2/4";
        QTest::newRow("department return") << "lt" << -2.0 << -4.0 << "部门退回单/2/2/4/0/0/0";
        QTest::newRow("stocktaking loss of 3") << "pd" << -3.0 << -6.0 << "库存盘点单/-3/2/-6/0/0/0";
        QTest::newRow("stocktaking gain") << "pd" << 4.0 << 8.0 << "库存盘点单/4/2/8/0/0/0";
        QTest::newRow("opening stock") << "qc" << 10.0 << 20.0 << "期初数/10/2/20/0/0/0";
        QTest::newRow("opening stock of 0 never shows") << "qc" << 0.0 << 0.0 << "";
        QTest::newRow("another kind never shows") << "zz" << 1.0 << 2.0 << "";
    }
    // Each kind's document type, side and sign; the price on the row's side only.
    void detailSides()
    {
        QFETCH(QString, flag);
        QFETCH(double, qty);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        item(QStringLiteral("B001"), QStringLiteral("笔"), QStringLiteral("B"), QStringLiteral("1000"));
        stockfixture::ledgerRow(flag, flag.toUpper() + QStringLiteral("1611050001"), QStringLiteral("2016-11-05"),
                                QStringLiteral("B001"), qty, amount, 2);
        const RowSet rows = ledgerreports::detail(november());
        QStringList got;
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList parts;
            for (const char *f : {"dnote", "rksl", "rkdj", "rkje", "cksl", "ckdj", "ckje"})
                parts << rows.text(r, QLatin1String(f));
            got << parts.join(QLatin1Char('/'));
        }
        QCOMPARE(got.join(QLatin1Char('|')), expected);
    }

    void detailRows_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("periodOnly");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("dates");
        QTest::newRow("period, every class: by date, goods, id")
            << "" << "" << true << "00000000,A001,00000000,A001,A002,A001,A001,A001,A001,A001,A001"
            << "2016-11-02,2016-11-02,2016-11-03,2016-11-03,2016-11-03,2016-11-04,2016-11-05,2016-11-05,"
               "2016-11-06,2016-11-06,2016-11-06";
        QTest::newRow("a parent class: its own goods only, no discount goods")
            << "1001" << "" << true << "A001,A001,A001,A001,A001,A001,A001,A001"
            << "2016-11-02,2016-11-03,2016-11-04,2016-11-05,2016-11-05,2016-11-06,2016-11-06,2016-11-06";
        QTest::newRow("the sub-class") << "100101" << "" << true << "A002" << "2016-11-03";
        QTest::newRow("key in the initials") << "" << "cz" << true << "A002" << "2016-11-03";
        // Without the period: the goods without rows, then the undated rows (A001's last
        // opening stock, A004's carried balance), then the movements.
        QTest::newRow("whole class, undated rows first")
            << "1001" << "" << false << "A001,A004,A001,A001,A001,A001,A001,A001,A001,A001"
            << ",,2016-11-02,2016-11-03,2016-11-04,2016-11-05,2016-11-05,2016-11-06,2016-11-06,2016-11-06";
        QTest::newRow("a goods without rows holds only its class") << "1002" << "" << false << "" << "";
        QTest::newRow("key, undated") << "" << "雪碧" << false << "A004" << "";
    }
    void detailRows()
    {
        QFETCH(QString, cls);
        QFETCH(QString, key);
        QFETCH(bool, periodOnly);
        QFETCH(QString, goods);
        QFETCH(QString, dates);
        seedLedger();
        Filter f = november(periodOnly);
        f.classSn = cls;
        f.key = key;
        const RowSet rows = ledgerreports::detail(f);
        QCOMPARE(column(rows, "g_sn"), goods);
        QCOMPARE(column(rows, "gl_kdrq"), dates);
        if (cls == QLatin1String("1002"))
            QCOMPARE(column(rows, "gc_name") + QLatin1Char('/') + column(rows, "dw_name"), QStringLiteral("文具/个"));
    }

    // The undated rows: A001's last opening-stock row and A004's balance carried in from
    // its last October row, under 结存, without movement, date, operator or type.
    void carriedBalances()
    {
        seedLedger();
        Filter f = november(false);
        f.classSn = QStringLiteral("1001");
        const RowSet rows = ledgerreports::detail(f);
        QCOMPARE(column(rows, "gl_kc").section(QLatin1Char(','), 0, 1), QStringLiteral("10,4"));
        QCOMPARE(column(rows, "gl_kczje").section(QLatin1Char(','), 0, 1), QStringLiteral("20,8"));
        QCOMPARE(column(rows, "gl_flag").section(QLatin1Char(','), 0, 1), QStringLiteral("qc,xs"));
        for (int r = 0; r < 2; ++r) {
            for (const char *f : {"dnote", "a_name", "ghs_name", "gl_checker", "gl_chkrq"})
                QCOMPARE(rows.text(r, QLatin1String(f)), QString());
            for (const char *f : {"rksl", "rkje", "cksl", "ckje"})
                QCOMPARE(rows.text(r, QLatin1String(f)), QStringLiteral("0"));
        }
    }

    // Opening, in, out and closing per goods; a stocktaking gain of 4 and a loss of 1 add 3
    // to the incoming figures; the closing is the running balance of the period's last row
    // (the highest id of the last day); the discount goods only under the root.
    void summaryFigures()
    {
        seedLedger();
        const RowSet rows = ledgerreports::summary(november(), curAdmin);
        QCOMPARE(column(rows, "g_sn"), QStringLiteral("00000000,A001,A002"));
        QCOMPARE(figures(rows, "A001"), QStringLiteral("10/10/5/15/20/22/13/30"));
        QCOMPARE(figures(rows, "A002"), QStringLiteral("0/7/0/7/0/7/0/7"));
        QCOMPARE(figures(rows, "00000000"), QStringLiteral("0/0/0/0/0/-3/-2/1"));
        QCOMPARE(column(rows, "gc_name"), QStringLiteral("所有类别,饮料,果汁"));

        // Without the period every goods with a row up to the end; A004 carries its balance.
        const RowSet all = ledgerreports::summary(november(false), curAdmin);
        QCOMPARE(column(all, "g_sn"), QStringLiteral("00000000,A001,A002,A004"));
        QCOMPARE(figures(all, "A004"), QStringLiteral("4/0/0/4/8/0/0/8"));
        QCOMPARE(figures(all, "A001"), QStringLiteral("10/10/5/15/20/22/13/30"));

        Filter parent = november();
        parent.classSn = QStringLiteral("1001");
        QCOMPARE(column(ledgerreports::summary(parent, curAdmin), "g_sn"), QStringLiteral("A001"));
        Filter key = november(false);
        key.key = QStringLiteral("xb");
        QCOMPARE(column(ledgerreports::summary(key, curAdmin), "g_sn"), QStringLiteral("A004"));
    }

    // A second run replaces the operator's scratch rows; another operator's rows stay.
    void summaryRunsTwice()
    {
        seedLedger();
        db::runSql(QStringLiteral("insert into jxc_jxchz (g_sn,hz_kc,hz_kczje,hz_rksl,hz_rkzje,hz_cksl,hz_ckzje,"
                                  "hz_glkc,hz_glkczje,a_name) values ('A001',1,1,1,1,1,1,1,1,'别人')"));
        const RowSet first = ledgerreports::summary(november(), curAdmin);
        const int scratch = stockfixture::value(QStringLiteral("select count(*) from jxc_jxchz where a_name=?"),
                                                {curAdmin}).toInt();
        const RowSet second = ledgerreports::summary(november(), curAdmin);
        QCOMPARE(figures(second, "A001"), figures(first, "A001"));
        QCOMPARE(figures(second, "00000000"), figures(first, "00000000"));
        QCOMPARE(stockfixture::value(QStringLiteral("select count(*) from jxc_jxchz where a_name=?"), {curAdmin}).toInt(),
                 scratch);
        QCOMPARE(stockfixture::row(QStringLiteral("select hz_kc,hz_glkczje from jxc_jxchz where a_name='别人'")),
                 QStringLiteral("1/1"));
    }

    // The detail window: bands, footers, "统计本期" at a click, the class panel (the class
    // alone), price columns and "打印" by rights, the print with its period.
    void detailWindow()
    {
        seedLedger();
        QVERIFY(testenv::useShippedReport(QStringLiteral("jxcmxb.fr3")));
        auto *w = testenv::moduleWindow<TF_Jxcmx>("TF_Jxcmx");
        testenv::inModal<TF_Jxcmx>([](TF_Jxcmx *m) {
            DataGrid *g = m->grid();
            QCOMPARE(g->rowCount(), 11);
            QCOMPARE(g->column(QStringLiteral("rksl"))->band(), QStringLiteral("入库"));
            QCOMPARE(g->column(QStringLiteral("gl_kczje"))->band(), QStringLiteral("结存"));
            QCOMPARE(g->footerText("gl_djh"), QStringLiteral("记录数：11"));
            QCOMPARE(g->footerText("rksl"), QStringLiteral("17.00"));
            QCOMPARE(g->footerText("rkje"), QStringLiteral("26.00"));
            QCOMPARE(g->footerText("cksl"), QStringLiteral("5.00"));
            QCOMPARE(g->footerText("ckje"), QStringLiteral("11.00"));
            QVERIFY(!g->column(QStringLiteral("color_name"))->isVisible());
            QVERIFY(g->column(QStringLiteral("t_ph"))->isVisible());
            QVERIFY(m->btnPrint()->isEnabled());

            m->chkBq()->click();
            QCOMPARE(g->rowCount(), 14);   // A003 without rows, A001 and A004 undated
            QCOMPARE(g->text(0, "gl_kdrq"), QString());

            m->classPanel()->popUp();
            QVERIFY(m->classPanel()->tree()->selectByName(QStringLiteral("饮料")));
            m->classPanel()->okButton()->click();
            QCOMPARE(shown(g, "g_sn").section(QLatin1Char(','), 0, 2), QStringLiteral("A001,A004,A001"));

            m->btnPrintClick();
            QCOMPARE(report::recorded().size(), 1);
            const QString text = report::recorded().at(0).text;
            QVERIFY(text.contains(QStringLiteral("2016-11-01")));
            QVERIFY(text.contains(QStringLiteral("2016-11-20")));
            QVERIFY(text.contains(QStringLiteral("CJ1611020001")));
            // The preview took the focus: the window starts afresh.
            QVERIFY(m->chkBq()->isChecked());
            QCOMPARE(g->rowCount(), 11);
        });
        w->exec();
    }

    void detailRights_data()
    {
        QTest::addColumn<bool>("cost");
        QTest::addColumn<bool>("sale");
        QTest::newRow("both") << true << true;
        QTest::newRow("cost only") << true << false;
        QTest::newRow("no cost") << false << true;
    }
    // Without the cost right the incoming and outgoing prices and amounts go, the balance's
    // stay; "打印" needs both rights. The summary keeps its opening amount.
    void detailRights()
    {
        QFETCH(bool, cost);
        QFETCH(bool, sale);
        showCostPrice = cost;
        showSalePrice = sale;
        auto *mx = testenv::moduleWindow<TF_Jxcmx>("TF_Jxcmx");
        testenv::inModal<TF_Jxcmx>([&](TF_Jxcmx *m) {
            for (const char *f : {"rkdj", "rkje", "ckdj", "ckje"})
                QCOMPARE(m->grid()->column(QLatin1String(f))->isVisible(), cost);
            QVERIFY(m->grid()->column(QStringLiteral("gl_pjjj"))->isVisible());
            QVERIFY(m->grid()->column(QStringLiteral("gl_kczje"))->isVisible());
            QCOMPARE(m->btnPrint()->isEnabled(), cost && sale);
        });
        mx->exec();
        auto *hz = testenv::moduleWindow<TF_Jxchz>("TF_Jxchz");
        testenv::inModal<TF_Jxchz>([&](TF_Jxchz *h) {
            for (const char *f : {"rkzje", "ckzje", "glkczje"})
                QCOMPARE(h->grid()->column(QLatin1String(f))->isVisible(), cost);
            QVERIFY(h->grid()->column(QStringLiteral("gl_kczje"))->isVisible());
            QCOMPARE(h->btnPrint()->isEnabled(), cost);
        });
        hz->exec();
    }

    // "取消审核" on a purchase row runs the purchase cancel (its own question, answered
    // yes) and reopens: the document's rows are gone. On an opening-stock row, which has
    // no number, nothing happens. "复制单据号(&Z)" puts the row's number on the clipboard.
    void cancelAndCopyFromRow()
    {
        stockfixture::goods(QStringLiteral("A"));
        stockfixture::opening(QStringLiteral("A"), QStringLiteral("2016-11-01"), 10, 5);
        db::runSql("update jxc_goods set gc_sn='1000' where g_sn='A'");
        stockfixture::supplier(QStringLiteral("200001"));
        const QString cj = QStringLiteral("CJ16110310001");
        stockfixture::purchase(cj, QStringLiteral("200001"), QStringLiteral("2016-11-03"), 60, 60);
        stockfixture::purchaseLine(cj, QStringLiteral("A"), 10, 6);
        QCOMPARE(auditDocument(QStringLiteral("CJ"), cj), AuditResult::Posted);
        auto *w = testenv::moduleWindow<TF_Jxcmx>("TF_Jxcmx");
        testenv::inModal<TF_Jxcmx>([&](TF_Jxcmx *m) {
            DataGrid *g = m->grid();
            QCOMPARE(shown(g, "gl_djh"), QStringLiteral(",") + cj);
            g->setCurrentRow(1);
            m->rowMenu()->actions().at(0)->trigger();
            QCOMPARE(m->rowMenu()->actions().at(0)->text(), QStringLiteral("复制单据号(&Z)"));
            QCOMPARE(QGuiApplication::clipboard()->text(), cj);

            g->setCurrentRow(0);
            msg::clearShown();
            m->btnUnauditClick();
            QVERIFY(msg::shownTexts().isEmpty());
            QCOMPARE(g->rowCount(), 2);

            g->setCurrentRow(1);
            m->btnUnauditClick();
            QCOMPARE(unChkResult, QStringLiteral("ok"));
            QCOMPARE(shown(g, "dnote"), QStringLiteral("期初数"));
        });
        w->exec();
        QCOMPARE(stockfixture::value(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {cj}),
                 QStringLiteral("0"));
    }

    // The summary window: footers (the count under 商品名称, every figure summed), its
    // print with the period, "统计本期" at a click.
    void summaryWindow()
    {
        seedLedger();
        QVERIFY(testenv::useShippedReport(QStringLiteral("jxchzb.fr3")));
        auto *w = testenv::moduleWindow<TF_Jxchz>("TF_Jxchz");
        testenv::inModal<TF_Jxchz>([](TF_Jxchz *h) {
            DataGrid *g = h->grid();
            QCOMPARE(shown(g, "g_sn"), QStringLiteral("00000000,A001,A002"));
            QCOMPARE(g->footerText("g_sn"), QStringLiteral("记录数："));
            QCOMPARE(g->footerText("g_name"), QStringLiteral("3"));
            QStringList sums;
            for (const char *f : {"gl_kc", "rksl", "cksl", "glkc", "gl_kczje", "rkzje", "ckzje", "glkczje"})
                sums << g->footerText(QLatin1String(f));
            QCOMPARE(sums.join(QLatin1Char('/')),
                     QStringLiteral("10.00/17.00/5.00/22.00/20.00/26.00/11.00/38.00"));
            h->chkBq()->click();
            QCOMPARE(shown(g, "g_sn"), QStringLiteral("00000000,A001,A002,A004"));
            h->btnPrintClick();
            QCOMPARE(report::recorded().size(), 1);
            const QString text = report::recorded().at(0).text;
            QVERIFY(text.contains(QStringLiteral("2016-11-01")));
            QVERIFY(text.contains(QStringLiteral("可乐")));
        });
        w->exec();
    }
};

QTEST_MAIN(TestLedgerReports)
#include "tst_ledgerreports.moc"
