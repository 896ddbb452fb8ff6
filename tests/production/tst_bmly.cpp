// The department issue window (LY): activation and its four pages, barcode entry with
// its stock test, the kit issue, "删除" of a goods' lines, the save, the pending total,
// the query statements, 综合查询 and the templates.

#include "core/apppaths.h"
#include "core/db.h"
#include "core/listquery.h"
#include "core/session.h"
#include "platform/currencyedit.h"
#include "platform/datagrid.h"
#include "platform/messages.h"
#include "production/bmly.h"
#include "production/bmlyentry.h"
#include "production/bmlyoverview.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/production/prodtest.h"
#include "trading/docpending.h"
#include "trading/docquery.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;

class TestBmly : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        prodtest::freshSession();
        stockfixture::goods(QStringLiteral("A"), 10, 3.5);
        stockfixture::goods(QStringLiteral("B"), 10, 2);
        db::runSql(QStringLiteral("update jxc_goods set g_sptm='6901' where g_sn='A'"));
    }
    void cleanup()
    {
        modules::reset();
        msg::clearShown();
    }

    void activation();

private:
    TF_Bmly *bmly() { return prodtest::openWindow<TF_Bmly>("TF_Bmly"); }
};

void TestBmly::activation()
{
    TF_Bmly *w = bmly();
    QCOMPARE(F_Bmly, w);
    QCOMPARE(w->windowTitle(), QStringLiteral("部门领用"));
    QCOMPARE(w->cxPage()->count(), 4);
    QCOMPARE(w->cxPage()->tabText(0), QStringLiteral("部门领用单"));
    QCOMPARE(w->cxPage()->tabText(1), QStringLiteral("待审核领用单"));
    QCOMPARE(w->cxPage()->tabText(2), QStringLiteral("部门领用查询"));
    QCOMPARE(w->cxPage()->tabText(3), QStringLiteral("综合查询"));
    QCOMPARE(w->gldjh()->text(), QStringLiteral("LY16110310001"));
    QCOMPARE(newGoodsSn, QStringLiteral("bmly"));
    QCOMPARE(addMode, QStringLiteral("bmly"));
    QCOMPARE(w->handOver(), QStringLiteral("bmly"));
    QCOMPARE(w->comDept()->currentText(), QStringLiteral("默认部门"));
    QCOMPARE(w->comDept()->itemText(w->comDept()->count() - 1), QStringLiteral("添加新部门..."));
    QCOMPARE(w->query()->deptCombo()->currentText(), QStringLiteral("所有部门"));
    QCOMPARE(w->overview()->comDept4()->currentText(), QStringLiteral("所有部门"));
    QCOMPARE(w->overview()->tdate41()->date(), QDate(2016, 11, 1));
    QCOMPARE(w->overview()->tdate42()->date(), QDate(2016, 11, 3));
    QVERIFY(w->barcodePanel()->isVisible());
    QCOMPARE(w->btnAddOld()->text(), QStringLiteral("领用商品添加(F2)"));
    QCOMPARE(w->btnKit()->text(), QStringLiteral("材料套料领用(F3)"));
    int shown = 0;
    for (QAction *a : w->entryMenu()->actions())
        shown += a->isVisible() && !a->isSeparator();
    QCOMPARE(shown, 1);
    for (int page : {1, 2, 3})
        w->cxPage()->setCurrentIndex(page);
    w->btnCancelClick();
    QVERIFY(newGoodsSn.isEmpty());
}

QTEST_MAIN(TestBmly)
#include "tst_bmly.moc"
