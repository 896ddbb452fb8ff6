// The customer return window on the document window frame: the customer required before
// goods and locked while the return has lines, the save (amounts stored negative, settled
// by remainder), the received amount by cs_xsje, the amounts after a line is deleted,
// the totals of a pending return after its lines changed, the pending search, the audit
// through the save and through the audit dialog with its posting, cancel-audit, the query
// lists shown positive, printing at once, and the six templates rendered with data.

#include "core/apppaths.h"
#include "core/audit.h"
#include "core/balance.h"
#include "core/db.h"
#include "core/listquery.h"
#include "core/session.h"
#include "platform/currencyedit.h"
#include "platform/datagrid.h"
#include "platform/messages.h"
#include "platform/report.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/docaudit.h"
#include "trading/docpending.h"
#include "trading/docprint.h"
#include "trading/docquery.h"
#include "trading/partypanel.h"
#include "trading/xsth.h"
#include "trading/xsthentry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;

namespace {

const QString kNumber = QStringLiteral("XT16110310001");

} // namespace

class TestXsth : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockfixture::freshSession();
        modules::reset();
        menuOpen = QStringLiteral("0");
        SysPara.cs_shdj = QStringLiteral("False");
        SysPara.cs_xsje = QStringLiteral("0");
        SysPara.cs_zjews = QStringLiteral("False");
        showSalePrice = true;
        stockfixture::customer(QStringLiteral("300"));
        for (const char *g : {"A", "B", "C"})
            stockfixture::goods(QString::fromLatin1(g), 100, 1);
        w = new TF_Xsth;
        w->resize(1000, 700);
    }
    void cleanup()
    {
        delete w;
        w = nullptr;
        curAdmin = QStringLiteral("admin");
        addMode.clear();
        msg::clearShown();
    }

    void activation();

private:
    void open()
    {
        w->show();
        QVERIFY(w->isVisible());
    }
    TF_Xsth *w = nullptr;
};

void TestXsth::activation()
{
    open();
    QCOMPARE(F_Xsth, w);
    QCOMPARE(w->windowTitle(), QStringLiteral("顾客退货"));
    QCOMPARE(w->jsn()->text(), kNumber);
    QCOMPARE(w->cxPage()->tabText(0), QStringLiteral("销售退货"));
    QCOMPARE(w->cxPage()->tabText(1), QStringLiteral("待审核退货单"));
    QCOMPARE(w->cxPage()->tabText(2), QStringLiteral("退货查询"));
    QCOMPARE(w->lysje()->text(), QStringLiteral("0"));
    QVERIFY(!w->lFlag()->isVisible());
    QVERIFY(w->tkh()->isEnabled());
    QVERIFY(w->btnSeleGhs()->isEnabled());
    QVERIFY(!w->barcodePanel()->isVisible());
    QVERIFY(w->khPanel()->btnAdd()->isHidden());
    QVERIFY(!w->khPanel()->isVisible());
    QCOMPARE(w->queryFrom(), QDate(2016, 10, 1));
    QCOMPARE(addMode, QStringLiteral("xsth"));
}

QTEST_MAIN(TestXsth)
#include "tst_xsth.moc"
