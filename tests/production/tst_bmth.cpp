// The department return window (LT): activation, the department combo fixed while the
// entry has lines, the fourth page with "整单退回" and "取消退回", the save, the pending
// and query lists.

#include "core/db.h"
#include "core/listquery.h"
#include "core/session.h"
#include "platform/currencyedit.h"
#include "platform/datagrid.h"
#include "platform/messages.h"
#include "production/bmth.h"
#include "production/bmthentry.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/production/prodtest.h"
#include "trading/docpending.h"
#include "trading/docquery.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;

class TestBmth : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        prodtest::freshSession();
        stockfixture::goods(QStringLiteral("A"), 0, 2);
        stockfixture::goods(QStringLiteral("B"), 0, 3);
    }
    void cleanup()
    {
        modules::reset();
        msg::clearShown();
    }

    void activation();

private:
    TF_Bmth *bmth() { return prodtest::openWindow<TF_Bmth>("TF_Bmth"); }
};

void TestBmth::activation()
{
    TF_Bmth *w = bmth();
    QCOMPARE(F_Bmth, w);
    QCOMPARE(w->windowTitle(), QStringLiteral("部门退回"));
    QCOMPARE(w->cxPage()->count(), 4);
    QCOMPARE(w->cxPage()->tabText(0), QStringLiteral("部门退回单"));
    QCOMPARE(w->cxPage()->tabText(1), QStringLiteral("待审核退回单"));
    QCOMPARE(w->cxPage()->tabText(2), QStringLiteral("部门退回查询"));
    QCOMPARE(w->cxPage()->tabText(3), QStringLiteral("待退回单据查询"));
    QCOMPARE(w->gldjh()->text(), QStringLiteral("LT16110310001"));
    QCOMPARE(addMode, QStringLiteral("bmth"));
    QCOMPARE(w->handOver(), QStringLiteral("bmth"));
    QVERIFY(!w->barcodePanel()->isVisible());
    QVERIFY(w->comDept()->isEnabled());
    QCOMPARE(w->btnAddOld()->text(), QStringLiteral("退回商品添加(F2)"));
    w->btnCancelClick();
}

QTEST_MAIN(TestBmth)
#include "tst_bmth.moc"
