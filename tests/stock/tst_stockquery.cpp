// The stock query, the per-goods ledger and the stock alarm on a small seeded set: what
// each lists and in which order, the class with its sub-classes, the stock range, the
// computed stock value, red rows, footers, the price columns by rights, the typed filter,
// printing the filtered rows, the kind filter of the ledger and the alarm's key box.

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "masterdata/classpanel.h"
#include "masterdata/classtree.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/seams.h"
#include "shell/modules.h"
#include "stock/kcbj.h"
#include "stock/kccx.h"
#include "stock/kccx_mx.h"
#include "stock/stock.h"
#include "stock/stockquery.h"
#include "tests/common/modal.h"
#include "tests/common/shippedreport.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/stock/stockwindows.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using stockquery::StockFilter;

namespace {

void item(const QString &sn, const QString &name, const QString &jm, const QString &cls, double kc, int zdkc,
          double pjjj, double jj, int jy = 0, const QString &note = QString())
{
    db::insertRow(QStringLiteral("jxc_goods"),
                  {{"g_sn", sn}, {"g_name", name}, {"g_jm", jm}, {"gc_sn", cls}, {"dw_name", QStringLiteral("个")},
                   {"g_kc", kc}, {"g_zdkc", zdkc}, {"g_pjjj", pjjj}, {"g_jj", jj}, {"g_jy", jy}, {"g_hyj", 99},
                   {"g_bz", note}});
}

QString numbers(const RowSet &rows, const QString &field = QStringLiteral("g_sn"))
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.text(r, field);
    return out.join(QLatin1Char(','));
}

QString shown(const DataGrid *g, const QString &field = QStringLiteral("g_sn"))
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->text(r, field);
    return out.join(QLatin1Char(','));
}

bool isRed(const DataGrid *g, int shownRow, int col)
{
    const QVariant v = g->model()->data(g->model()->index(shownRow, col), Qt::ForegroundRole);
    return v.isValid() && v.value<QBrush>().color() == QColor(Qt::red);
}

} // namespace

class TestStockQuery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockwindows::freshSession();
        SysPara.cs_ys = QStringLiteral("1");
        stockwindows::classes();
        item("A001", "可乐", "KL", "1001", 10, 5, 2, 3);
        item("A002", "橙汁", "CZ", "100101", 5, 5, 4, 5, 0, "lengcang");
        item("A003", "铅笔", "QB", "1002", 0, 2, 1, 1);
        item("A004", "停用", "TY", "1002", -3, 1, 1, 1, 1);
        item("A005", "橡皮", "XP", "1002", -2, 0, 1.5, 2);
        item("A006", "尺子", "CZ2", "1002", 4, 5, 1, 1);
        db::runSql("update jxc_goods set g_kc=-1,g_zdkc=1,g_jy=0,gc_sn='1000' where g_sn='00000000'");
        report::recorded().clear();
    }
    void cleanup() { modules::reset(); }

    void stockList_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("rangeOn");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");
        QTest::newRow("everything active, by number") << "" << "" << false << 0 << 0 << "A001,A002,A003,A005,A006";
        QTest::newRow("parent takes its sub-classes") << "1001" << "" << false << 0 << 0 << "A001,A002";
        QTest::newRow("sub-class alone") << "100101" << "" << false << 0 << 0 << "A002";
        QTest::newRow("key in the name") << "" << "橙" << false << 0 << 0 << "A002";
        QTest::newRow("key in the initials, any case") << "" << "kl" << false << 0 << 0 << "A001";
        QTest::newRow("key and class together") << "1002" << "CZ" << false << 0 << 0 << "A006";
        QTest::newRow("range 0..0: zero stock only") << "" << "" << true << 0 << 0 << "A003";
        QTest::newRow("range from > to: nothing") << "" << "" << true << 5 << 1 << "";
        QTest::newRow("range bounds inclusive") << "" << "" << true << -2 << 5 << "A002,A003,A005,A006";
    }
    // The goods listed for a class (with its sub-classes), a key and a stock range; never
    // the disabled goods or the discount goods.
    void stockList()
    {
        QFETCH(QString, cls);
        QFETCH(QString, key);
        QFETCH(bool, rangeOn);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);
        StockFilter f;
        f.classSn = cls;
        f.key = key;
        f.rangeOn = rangeOn;
        f.from = from;
        f.to = to;
        QCOMPARE(numbers(stockquery::stockList(f)), expected);
    }

    // 库存金额 is stock × average cost even though the goods row stores another g_hyj;
    // 核算金额 is stock × reference price.
    void computedStockValue()
    {
        StockFilter f;
        f.key = QStringLiteral("A001");
        const RowSet rows = stockquery::stockList(f);
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.text(0, "g_hyj"), QStringLiteral("20"));
        QCOMPARE(rows.text(0, "hsje"), QStringLiteral("30"));
        QCOMPARE(rows.text(0, "g_hyj_goods"), QStringLiteral("99"));
        QCOMPARE(rows.text(0, "gc_name"), QStringLiteral("饮料"));
    }

    void alarmList_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every goods below its minimum, lowest first") << "" << "A005,A003,A006";
        QTest::newRow("key in the name") << "铅" << "A003";
        QTest::newRow("key in the initials") << "xp" << "A005";
        QTest::newRow("no match") << "无此商品" << "";
    }
    // Below (not at) the minimum, lowest stock first; never a disabled goods or "00000000".
    void alarmList()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const stockquery::Sql s = stockquery::alarmSql(key);
        QCOMPARE(numbers(db::readRows(s.text, s.params)), expected);
    }

    // The window's list, footers ("记录数：" alone, the count under 商品名称, red sums),
    // red rows (equal to the minimum is not red), the computed 库存金额 on screen.
    void stockWindowListAndFooters()
    {
        auto *w = testenv::moduleWindow<TF_Kccx>("TF_Kccx");
        testenv::inModal<TF_Kccx>([](TF_Kccx *k) {
            DataGrid *g = k->grid();
            QCOMPARE(shown(g), QStringLiteral("A001,A002,A003,A005,A006"));
            QCOMPARE(g->footerText("g_sn"), QStringLiteral("记录数："));
            QCOMPARE(g->footerText("g_name"), QStringLiteral("5"));
            QCOMPARE(g->footerText("g_kc"), QStringLiteral("17.00"));
            QCOMPARE(g->footerText("g_hyj"), QStringLiteral("41.00"));   // 20 + 20 + 0 − 3 + 4
            QCOMPARE(g->text(0, "g_hyj"), QStringLiteral("￥20.00"));
            const int name = g->model()->columnOf("g_name");
            const int note = g->model()->columnOf("g_bz");
            QVERIFY(!isRed(g, 0, name));   // 10 over 5
            QVERIFY(!isRed(g, 1, name));   // 5 at 5
            QVERIFY(isRed(g, 2, name));    // 0 under 2
            QVERIFY(isRed(g, 2, note));
            QVERIFY(isRed(g, 3, name));    // −2 under 0
            QVERIFY(k->btnPrint()->isEnabled());
            QVERIFY(!k->tkc1()->isEnabled());
        });
        w->exec();
    }

    void priceColumnsByRights_data()
    {
        QTest::addColumn<bool>("cost");
        QTest::addColumn<bool>("sale");
        QTest::addColumn<QString>("visible");
        QTest::newRow("both") << true << true << "g_pjjj,g_hyj,g_jj,hsje";
        QTest::newRow("cost only") << true << false << "g_pjjj,g_jj";
        QTest::newRow("no cost") << false << true << "";
    }
    // Cost columns need the cost right, value columns both rights; "打印" needs both.
    void priceColumnsByRights()
    {
        QFETCH(bool, cost);
        QFETCH(bool, sale);
        QFETCH(QString, visible);
        showCostPrice = cost;
        showSalePrice = sale;
        auto *w = testenv::moduleWindow<TF_Kccx>("TF_Kccx");
        testenv::inModal<TF_Kccx>([&](TF_Kccx *k) {
            QStringList seen;
            for (const char *f : {"g_pjjj", "g_hyj", "g_jj", "hsje"})
                if (k->grid()->column(QLatin1String(f))->isVisible())
                    seen << QLatin1String(f);
            QCOMPARE(seen.join(QLatin1Char(',')), visible);
            QCOMPARE(k->btnPrint()->isEnabled(), cost && sale);
            report::recorded().clear();
            k->btnPrintClick();
            QCOMPARE(report::recorded().size(), cost && sale ? 1 : 0);
        });
        QVERIFY(testenv::useShippedReport(QStringLiteral("kccx.fr3")));
        w->exec();
    }

    // Typing narrows the loaded rows at once, untrimmed and on the note too; "查询(F2)"
    // reloads with the trimmed key and drops the typed filter. The print holds the rows the
    // grid shows, under the class name, and the window starts afresh after it.
    void typedFilterAndPrint()
    {
        QVERIFY(testenv::useShippedReport(QStringLiteral("kccx.fr3")));
        auto *w = testenv::moduleWindow<TF_Kccx>("TF_Kccx");
        testenv::inModal<TF_Kccx>([](TF_Kccx *k) {
            DataGrid *g = k->grid();
            QTest::keyClicks(k->tkey(), QStringLiteral("lengcang"));
            QCOMPARE(shown(g), QStringLiteral("A002"));
            k->tkey()->clear();
            QTest::keyClicks(k->tkey(), QStringLiteral("A001 "));
            QCOMPARE(g->rowCount(), 0);
            QTest::keyClick(k, Qt::Key_F2);
            QCOMPARE(shown(g), QStringLiteral("A001"));

            k->tkey()->clear();
            g->setHeaderFilter(QStringLiteral("gc_name"), QStringLiteral("文具"));
            QCOMPARE(g->rowCount(), 0);
            k->btnQueryClick();
            QCOMPARE(g->rowCount(), 5);
            QTest::keyClicks(k->tkey(), QStringLiteral("A002"));
            QCOMPARE(g->rowCount(), 1);
            k->btnPrintClick();
            QCOMPARE(g->rowCount(), 5);
            QVERIFY(k->tkey()->text().isEmpty());
        });
        w->exec();
        QCOMPARE(report::recorded().size(), 1);
        const QString text = report::recorded().at(0).text;
        QVERIFY(text.contains(QStringLiteral("橙汁")));
        QVERIFY(!text.contains(QStringLiteral("可乐")));
    }

    // The class panel: "确定" takes the tree's current node, writes its name into the box
    // and runs the query with its sub-classes; "退出" only hides the panel; activation
    // goes back to the root.
    void classPanel()
    {
        auto *w = testenv::moduleWindow<TF_Kccx>("TF_Kccx");
        testenv::inModal<TF_Kccx>([](TF_Kccx *k) {
            ClassPanel *p = k->classPanel();
            QTest::mouseClick(k->findChild<QLineEdit *>("tsplb"), Qt::LeftButton);
            QVERIFY(p->isVisible());
            QVERIFY(p->tree()->selectByName(QStringLiteral("饮料")));
            p->exitButton()->click();
            QVERIFY(!p->isVisible());
            QCOMPARE(k->grid()->rowCount(), 5);
            p->popUp();
            p->okButton()->click();
            QVERIFY(!p->isVisible());
            QCOMPARE(k->findChild<QLineEdit *>("tsplb")->text(), QStringLiteral("饮料"));
            QCOMPARE(shown(k->grid()), QStringLiteral("A001,A002"));
            k->FormActivate();
            QCOMPARE(p->className(), QStringLiteral("所有类别"));
            QVERIFY(k->findChild<QLineEdit *>("tsplb")->text().isEmpty());
            QCOMPARE(k->grid()->rowCount(), 5);
        });
        w->exec();
    }

    // A class alone (the ledger reports) against the class with its sub-classes.
    void classConditions()
    {
        QLineEdit box;
        QWidget owner;
        ClassPanel p(&box, &owner);
        p.reset();
        QVariantList params;
        QCOMPARE(p.condition("gc_sn", ClassPanel::Match::ClassAlone, &params), QString());
        QVERIFY(p.tree()->selectByName(QStringLiteral("饮料")));
        QCOMPARE(p.condition("a.gc_sn", ClassPanel::Match::WithSubClasses, &params), QStringLiteral(" and a.gc_sn like ?"));
        QCOMPARE(p.condition("gc_sn", ClassPanel::Match::ClassAlone, &params), QStringLiteral(" and gc_sn=?"));
        QCOMPARE(params, (QVariantList{QStringLiteral("1001%"), QStringLiteral("1001")}));
    }

    // "查看明细" hands the goods to the ledger window, which lists its rows of this month
    // newest first (the opening row too); "部门领用单(&X)" keeps its ly rows; "所有单据(&Z)"
    // brings all back. The hand-over is cleared afterwards.
    void goodsLedger()
    {
        stockfixture::opening("A001", "2016-11-01", 10, 2);
        stockfixture::ledgerRow("xs", "XS1610300001", "2016-10-30", "A001", -1, -9, 9);
        stockfixture::ledgerRow("ly", "LY1611020001", "2016-11-02", "A001", 2, 4, 2);
        stockfixture::ledgerRow("cj", "CJ1611030001", "2016-11-03", "A001", 5, 10, 2);
        stockfixture::ledgerRow("ly", "LY1611050001", "2016-11-05", "A001", 3, 6, 2);
        stockfixture::ledgerRow("lt", "LT1611060001", "2016-11-06", "A001", -1, -2, 2);
        stockfixture::ledgerRow("cj", "CJ1611060002", "2016-11-06", "A002", 7, 7, 1);
        auto *w = testenv::moduleWindow<TF_Kccx>("TF_Kccx");
        QString handedOver;
        testenv::inModal<TF_Kccx>([&](TF_Kccx *k) {
            k->grid()->setCurrentRow(0);
            testenv::inModal<TF_Kccx_Mx>([&](TF_Kccx_Mx *m) {
                handedOver = curGoodsSn;
                DataGrid *g = m->grid();
                QCOMPARE(m->date1()->date(), QDate(2016, 11, 1));
                QCOMPARE(m->date2()->date(), QDate(2016, 11, 20));
                QCOMPARE(shown(g, "gl_kdrq"), QStringLiteral("2016-11-06,2016-11-05,2016-11-03,2016-11-02,2016-11-01"));
                QCOMPARE(g->footerText("gl_djh"), QStringLiteral("记录数：5"));
                QCOMPARE(g->footerText("gl_sl"), QStringLiteral("19.00"));
                QStringList entries;
                for (QAction *a : m->filterMenu()->actions())
                    entries << a->text();
                QCOMPARE(entries.join(QLatin1Char(',')),
                         QStringLiteral("进货入库单(&R),退货出库单(&S),商品销售单(&T),顾客退货单(&U),生产入库单(&V),"
                                        "次品返工单(&W),部门领用单(&X),部门退回单(&Y),所有单据(&Z)"));
                m->filterMenu()->actions().at(6)->trigger();
                QCOMPARE(shown(g, "gl_djh"), QStringLiteral("LY1611050001,LY1611020001"));
                m->filterMenu()->actions().at(8)->trigger();
                QCOMPARE(g->rowCount(), 5);
                m->date1()->setDate(QDate(2016, 10, 1));
                m->btnQueryClick();
                QCOMPARE(g->rowCount(), 6);
            });
            k->btnMxClick();
        });
        w->exec();
        QCOMPARE(handedOver, QStringLiteral("A001"));
        QVERIFY(curGoodsSn.isEmpty());
    }

    // Nothing happens on an empty list: no ledger window, no print, no export dialog.
    void emptyStockListDoesNothing()
    {
        QVERIFY(testenv::useShippedReport(QStringLiteral("kccx.fr3")));
        db::runSql("update jxc_goods set g_jy=1");
        seams::recorded().dialogsShown.clear();
        auto *w = testenv::moduleWindow<TF_Kccx>("TF_Kccx");
        testenv::inModal<TF_Kccx>([](TF_Kccx *k) {
            QCOMPARE(k->grid()->rowCount(), 0);
            k->btnMxClick();
            k->btnPrintClick();
            k->btnExportClick();
            QVERIFY(curGoodsSn.isEmpty());
        });
        w->exec();
        QVERIFY(report::recorded().isEmpty());
        QVERIFY(seams::recorded().dialogsShown.isEmpty());
    }

    // The alarm window: its list and footer "单据合计：", refused characters in the key,
    // print and export also on an empty list.
    void alarmWindow()
    {
        QVERIFY(testenv::useShippedReport(QStringLiteral("kcbjb.fr3")));
        const QString out = testenv::programDir() + QStringLiteral("alarm");
        seams::setFileAnswer(out);
        auto *w = testenv::moduleWindow<TF_Kcbj>("TF_Kcbj");
        testenv::inModal<TF_Kcbj>([&](TF_Kcbj *k) {
            DataGrid *g = k->grid();
            QCOMPARE(shown(g), QStringLiteral("A005,A003,A006"));
            QCOMPARE(g->footerText("g_sn"), QStringLiteral("单据合计：3"));
            QCOMPARE(g->text(0, "kc"), QStringLiteral("-2.00"));
            k->btnPrintClick();
            QTest::keyClicks(k->tkey(), QStringLiteral("%'qb"));
            QCOMPARE(k->tkey()->text(), QStringLiteral("qb"));
            QTest::keyClick(k, Qt::Key_F2);
            QCOMPARE(shown(g), QStringLiteral("A003"));
            k->tkey()->setText(QStringLiteral("无此商品"));
            k->btnQueryClick();
            QCOMPARE(g->rowCount(), 0);
            k->btnExportClick();
            k->tkey()->setText(QStringLiteral("无此商品"));
            k->btnQueryClick();
            k->btnPrintClick();
        });
        w->exec();
        QVERIFY(QFile::exists(out + QStringLiteral(".xls")));
        QCOMPARE(report::recorded().size(), 2);
        QVERIFY(report::recorded().at(0).text.contains(QStringLiteral("橡皮")));
        QVERIFY(!report::recorded().at(1).text.contains(QStringLiteral("橡皮")));
    }
};

QTEST_MAIN(TestStockQuery)
#include "tst_stockquery.moc"
