// The report-design window: every button opens its own template in the designer.

#include "core/database/apppaths.h"
#include "platform/report/report.h"
#include "platform/system/seams.h"
#include "shell/bbsj.h"
#include "tests/common/testenv.h"

#include <QGroupBox>
#include <QPushButton>
#include <QtTest>

// Test class for the report-design window. Each data row checks one button's caption, its group
// box and the single designer request that its click records. A last test checks the totals
// against the same table.
class TestBbsj : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        testenv::init();
        // This is set in initTestCase, which runs once before any test function, so it is already
        // on when any TF_Bbsj below is built.
        seams::setTestMode(true);
    }

    // One data row per template button. The table holds 74 rows across seven groups, the same
    // totals that sevenGroupsOfSeventyFourButtons expects.
    void buttonOpensItsTemplate_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("file");
        // Columns in table order: group-box title, button object name, button caption, template
        // file name.
        const char *const rows[][4] = {
            {"表单类", "btnCgjh", "采购入库单", "cgjh.fr3"},
            {"表单类", "btnCgth", "采购退货单", "cgth.fr3"},
            {"表单类", "btnScrk", "生产入库单", "scrkd.fr3"},
            {"表单类", "btnCpfg", "次品返工单", "sctkd.fr3"},
            {"表单类", "btnSpxs", "商品销售单", "spxs.fr3"},
            {"表单类", "btnXsth", "顾客退货单", "xsth.fr3"},
            {"表单类", "btnBmly", "部门领用单", "bmlyd.fr3"},
            {"表单类", "btnBmth", "部门退回单", "bmthd.fr3"},
            {"表单类", "btnSpxs4", "销售单(不含售价)", "spxs4.fr3"},
            {"表单类", "btnXsth4", "顾客退货单(不含售价)", "xsth4.fr3"},
            {"表单类", "btnCgjh2", "采购入库单(无进价)", "cgjh2.fr3"},
            {"表单类", "btnCgth2", "采购退货单(无进价)", "cgth2.fr3"},
            {"入库管理类", "btnCgjhdsh", "待审核采购单", "cgjhdsh.fr3"},
            {"入库管理类", "btnCgjhdjb", "采购入库单据表", "cgjhdjb.fr3"},
            {"入库管理类", "btnCgjhhzb", "采购入库汇总表", "cgjhhzb.fr3"},
            {"入库管理类", "btnCgjhmxb", "采购入库明细表", "cgjhmxb.fr3"},
            {"入库管理类", "btnCgthdsh", "采购退货待审核", "cgthdsh.fr3"},
            {"入库管理类", "btnCgthdjb", "采购退货单据表", "cgthdjb.fr3"},
            {"入库管理类", "btnCgthhzb", "采购退货汇总表", "cgthhzb.fr3"},
            {"入库管理类", "btnCgthmxb", "采购退货明细表", "cgthmxb.fr3"},
            {"入库管理类", "btnScrkdsh", "生产入库待审核", "scrkdsh.fr3"},
            {"入库管理类", "btnScrkdjb", "生产入库单据表", "scrkdjb.fr3"},
            {"入库管理类", "btnScrkhzb", "生产入库汇总表", "scrkhzb.fr3"},
            {"入库管理类", "btnScrkmxb", "生产入库明细表", "scrkmxb.fr3"},
            {"入库管理类", "btnSctkdsh", "生产退库待审核", "sctkdsh.fr3"},
            {"入库管理类", "btnSctkdjb", "生产退库单据表", "sctkdjb.fr3"},
            {"入库管理类", "btnSctkhzb", "生产退库汇总表", "sctkhzb.fr3"},
            {"入库管理类", "btnSctkmxb", "生产退库明细表", "sctkmxb.fr3"},
            {"入库管理类", "btnRktjb", "入库统计表", "rktjb.fr3"},
            {"入库管理类", "btnThtjb", "退货统计表", "thtjb.fr3"},
            {"往来账款类", "btnYskdjb", "应收款登记表", "yskdjb.fr3"},
            {"往来账款类", "btnSkdjb", "收款登记表", "skdjb.fr3"},
            {"往来账款类", "btnYshzb", "应收款汇总表", "yshzb.fr3"},
            {"往来账款类", "btnYfkdjb", "应付款登记表", "yfkdjb.fr3"},
            {"往来账款类", "btnFkdjb", "付款登记表", "fkdjb.fr3"},
            {"往来账款类", "btnYfkhzb", "应付款汇总表", "yfkhzb.fr3"},
            {"往来账款类", "btnYskmxb", "应收款明细表", "yskmxb.fr3"},
            {"往来账款类", "btnYfkmxb", "应付款明细表", "yfkmxb.fr3"},
            {"统计报表类", "btnJxcmxb", "进销存明细表", "jxcmxb.fr3"},
            {"统计报表类", "btnJxchzb", "进销存汇总表", "jxchzb.fr3"},
            {"统计报表类", "btnFhcbdjb", "发货成本单据表", "fhcbdjb.fr3"},
            {"统计报表类", "btnFhcbhzb", "发货成本汇总表", "fhcbhzb.fr3"},
            {"统计报表类", "btnXsmldjb", "销售毛利单据表", "xsmldjb.fr3"},
            {"统计报表类", "btnXsmlhzb", "销售毛利汇总表", "xsmlhzb.fr3"},
            {"统计报表类", "btnShdzd", "收货对账单", "shdzd.fr3"},
            {"统计报表类", "btnFhdzd", "发货对账单", "fhdzd.fr3"},
            {"库存管理类", "btnKcpddsh", "库存盘点待审核", "kcpddsh.fr3"},
            {"库存管理类", "btnKcpddjb", "库存盘点单据表", "kcpddjb.fr3"},
            {"库存管理类", "btnKcpdmxb", "库存盘点明细表", "kcpdmxb.fr3"},
            {"库存管理类", "btnKcbjb", "库存报警表", "kcbjb.fr3"},
            {"库存管理类", "btnKccx", "库存查询表", "kccx.fr3"},
            {"库存管理类", "btnKcpd", "库存盘点单", "kcpdd.fr3"},
            {"系统设置类", "btnSpxxb", "商品信息表", "spxx.fr3"},
            {"系统设置类", "btnGhsxxb", "供货商信息表", "ghsxx.fr3"},
            {"系统设置类", "btnKhxxb", "客户信息表", "khxx.fr3"},
            {"系统设置类", "brnPrice", "商品标价签", "goodsprice.fr3"},
            {"出库管理类", "btnSpxsdsh", "待审核销售单", "spxsdsh.fr3"},
            {"出库管理类", "btnSpxsdjb", "商品销售据表", "spxsdjb.fr3"},
            {"出库管理类", "btnSpxshzb", "商品销售汇总表", "spxshzb.fr3"},
            {"出库管理类", "btnSpxsmxb", "商品销售明细表", "spxsmxb.fr3"},
            {"出库管理类", "btnXsthdsh", "顾客退货待审核", "xsthdsh.fr3"},
            {"出库管理类", "btnXsthdjb", "顾客退货单据表", "xsthdjb.fr3"},
            {"出库管理类", "btnXsthhzb", "顾客退货汇总表", "xsthhzb.fr3"},
            {"出库管理类", "btnXsthmxb", "顾客退货明细表", "xsthmxb.fr3"},
            {"出库管理类", "btnBmlydsh", "部门领用待审核", "bmlydsh.fr3"},
            {"出库管理类", "btnBmlydjb", "部门领用单据表", "bmlydjb.fr3"},
            {"出库管理类", "btnBmlyhzb", "部门领用汇总表", "bmlyhzb.fr3"},
            {"出库管理类", "btnBmlymxb", "部门领用明细表", "bmlymxb.fr3"},
            {"出库管理类", "btnBmthdsh", "部门退回待审核", "bmthdsh.fr3"},
            {"出库管理类", "btnBmthdjb", "部门退回单据表", "bmthdjb.fr3"},
            {"出库管理类", "btnBmthhzb", "部门退回汇总表", "bmthhzb.fr3"},
            {"出库管理类", "btnBmthmxb", "部门退回明细表", "bmthmxb.fr3"},
            {"出库管理类", "btnCktjb", "出库统计表", "cktjb.fr3"},
            {"出库管理类", "btnTktjb", "退库统计表", "tktjb.fr3"},
        };
        // The button name serves as the row tag, so a failure names the button. Names and file
        // names are ASCII and converted as Latin-1. Titles and captions are Chinese literals and
        // need fromUtf8.
        for (const auto &r : rows)
            QTest::newRow(r[1]) << QString::fromUtf8(r[0]) << QString::fromLatin1(r[1]) << QString::fromUtf8(r[2])
                                << QString::fromLatin1(r[3]);
    }
    void buttonOpensItsTemplate()
    {
        QFETCH(QString, group);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, file);
        // A fresh window for every row, so no state carries over from the button pressed in the
        // previous row.
        TF_Bbsj w;
        // findChild searches all descendants by object name and returns null when there is no
        // match. The QVERIFY below ends the row before the pointer is used.
        auto *b = w.findChild<QPushButton *>(name);
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        // The button's direct parent must be the group box, and its title must equal the row's
        // group, for example "表单类" for btnCgjh.
        QCOMPARE(qobject_cast<QGroupBox *>(b->parentWidget())->title(), group);
        // The recorded list outlives each window, so it is emptied here. After the click, only
        // that click's requests are in it.
        report::recorded().clear();
        b->click();
        // Exactly one request must result. A second request or a missing one both fail here.
        QCOMPARE(report::recorded().size(), 1);
        QCOMPARE(report::recorded().constFirst().kind, report::Recorded::Design);
        // The expected path is reportDir() followed directly by the file name. For btnCgjh that is
        // reportDir() + "cgjh.fr3".
        QCOMPARE(report::recorded().constFirst().file, apppaths::reportDir() + file);
    }

    void sevenGroupsOfSeventyFourButtons()
    {
        TF_Bbsj w;
        QCOMPARE(w.windowTitle(), QStringLiteral("报表设计"));
        // findChildren counts every QGroupBox below the window at any depth. A nested box would
        // therefore push the count past 7.
        QCOMPARE(w.findChildren<QGroupBox *>().size(), 7);
        // The static template list must have as many entries as the data table has rows.
        QCOMPARE(TF_Bbsj::templateButtons().size(), 74);
    }
};

// Builds the application object and runs every private slot in turn. The moc include follows
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestBbsj)
#include "tst_bbsj.moc"
