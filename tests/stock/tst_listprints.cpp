// The stock and master-data windows' list prints against the lists they print: each template carries the
// columns of its grid, in the screen's order and words, and the grid's footer. (The
// statistics windows are checked in tst_ledgerstats, the document windows in
// tst_listpages.)

#include "core/session/session.h"
#include "masterdata/masterdata.h"
#include "masterdata/partnerlist.h"
#include "masterdata/spxxgl.h"
#include "shell/listwindow.h"
#include "shell/modules.h"
#include "stock/partyledgerwindow.h"
#include "tests/common/listprint.h"
#include "tests/common/modal.h"
#include "tests/common/testenv.h"
#include "tests/stock/stockwindows.h"

#include <QtTest>

class TestListPrints : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockwindows::freshSession();
        masterdata::registerWindows();
        // Every column the windows may hide shown, as a print shows them.
        SysPara.cs_ys = QStringLiteral("1");
        SysPara.cs_possk = QStringLiteral("1");
    }
    void cleanup() { modules::reset(); }

    void listPrintsCarryTheirScreens_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("view");   // the grid: 0 the list, 1 and 2 a party ledger's detail and summary
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("leftOut");   // fields the print leaves out on purpose
        QTest::newRow("进销存明细表") << "TF_Jxcmx" << 0 << "jxcmxb.fr3" << QStringList();
        QTest::newRow("进销存汇总表") << "TF_Jxchz" << 0 << "jxchzb.fr3" << QStringList();
        QTest::newRow("库存报警") << "TF_Kcbj" << 0 << "kcbjb.fr3" << QStringList();
        QTest::newRow("库存查询") << "TF_Kccx" << 0 << "kccx.fr3" << QStringList();
        QTest::newRow("应收款登记") << "TF_Yskdj" << 0 << "yskdjb.fr3" << QStringList();
        QTest::newRow("收款登记") << "TF_Ysksk" << 0 << "skdjb.fr3" << QStringList();
        QTest::newRow("应付款登记") << "TF_Yfkdj" << 0 << "yfkdjb.fr3" << QStringList();
        QTest::newRow("付款登记") << "TF_Yfkfk" << 0 << "fkdjb.fr3" << QStringList();
        QTest::newRow("应收款明细") << "TF_Yskgl" << 1 << "yskmxb.fr3" << QStringList();
        QTest::newRow("应收款汇总") << "TF_Yskgl" << 2 << "yshzb.fr3" << QStringList();
        QTest::newRow("应付款明细") << "TF_Yfkgl" << 1 << "yfkmxb.fr3" << QStringList();
        QTest::newRow("应付款汇总") << "TF_Yfkgl" << 2 << "yfkhzb.fr3" << QStringList();
        QTest::newRow("客户信息") << "TF_Khgl" << 0 << "khxx.fr3" << QStringList();
        QTest::newRow("供货商信息") << "TF_Ghsgl" << 0 << "ghsxx.fr3" << QStringList();
        // Anyone who may open the catalogue prints it: the cost it shows only to those
        // with the cost right stays off the print.
        QTest::newRow("商品信息") << "TF_Spxxgl" << 0 << "spxx.fr3" << QStringList{"g_jj"};
    }
    void listPrintsCarryTheirScreens()
    {
        QFETCH(QString, window);
        QFETCH(int, view);
        QFETCH(QString, file);
        QFETCH(QStringList, leftOut);
        showCostPrice = showSalePrice = true;
        auto *w = qobject_cast<QDialog *>(modules::window(window, nullptr));
        QVERIFY(w);
        testenv::inModal<QDialog>([&](QDialog *d) {
            DataGrid *grid = nullptr;
            if (auto *l = qobject_cast<ListWindow *>(d))
                grid = l->grid();
            else if (auto *p = qobject_cast<PartyLedgerWindow *>(d))
                grid = view == 1 ? p->cxGrid1() : p->cxGrid2();
            else if (auto *p = qobject_cast<PartnerListWindow *>(d))
                grid = p->grid();
            else if (auto *g = qobject_cast<TF_Spxxgl *>(d))
                grid = g->grid();
            QVERIFY(grid);
            testenv::verifyPrintCarriesScreen(grid, file, leftOut);
        });
        w->exec();
    }

    void cleanupTestCase() { testenv::dropAll(); }
};

QTEST_MAIN(TestListPrints)
#include "tst_listprints.moc"
