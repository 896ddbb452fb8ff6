// The purchase return picker and line dialog over the return window: the lists limited by
// cs_ct (goods received from the return's supplier, any receipt status) and by cs_kc
// (goods in stock), the stock test of goods added at quantity 1 (one refusal or one
// question per add action, no repeat question), the default return price, the line
// dialog's quantity and stock checks, the copy into the return being entered (moved to a
// fresh number when another operator took it) or into a pending return.

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/queryplan.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/cgth.h"
#include "trading/cgth_add.h"
#include "trading/cgth_sele.h"
#include "trading/cgthentry.h"
#include "trading/trading.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;

namespace {

const QString kNumber = QStringLiteral("CT16110310001");

QString basket()
{
    QStringList out;
    const RowSet r = db::readRows(QStringLiteral("select g_sn,ts_sl,ts_dj from jxc_tempspxf where a_name=? order by id"),
                                  {curAdmin});
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, 0) + QLatin1Char(':') + r.text(i, 1) + QLatin1Char('@') + r.text(i, 2);
    return out.join(QLatin1Char(','));
}

QStringList listed(DataGrid *g)
{
    QStringList out;
    for (int i = 0; i < g->rowCount(); ++i)
        out << g->text(i, QStringLiteral("g_sn"));
    return out;
}

void selectRows(DataGrid *g, const QStringList &goods)
{
    QItemSelectionModel *s = g->view()->selectionModel();
    s->clearSelection();
    for (int i = 0; i < g->rowCount(); ++i)
        if (goods.contains(g->text(i, QStringLiteral("g_sn")))) {
            s->select(g->model()->index(i, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            s->setCurrentIndex(g->model()->index(i, 0), QItemSelectionModel::NoUpdate);
        }
}

// For a look by hand: JXC_REPORT_SHOTS=<folder> keeps pictures of the dialogs.
void keepShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("JXC_REPORT_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(QStringLiteral("%1/%2.png").arg(dir, name));
}

} // namespace

class TestCgthAdd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockfixture::freshSession();
        modules::reset();
        trading::registerWindows();
        menuOpen = QStringLiteral("0");
        SysPara.cs_shdj = QStringLiteral("False");
        SysPara.cs_ct = QStringLiteral("False");
        SysPara.cs_kc = QStringLiteral("False");
        SysPara.cs_cgdj = QStringLiteral("0");
        SysPara.cs_hcj = QStringLiteral("False");
        SysPara.cs_tmzdsc = QStringLiteral("False");
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_fzdw = QStringLiteral("False");
        SysPara.cs_employ = QStringLiteral("False");
        showCostPrice = true;
        stockfixture::supplier(QStringLiteral("200"));
        stockfixture::supplier(QStringLiteral("300"));
        // Most purchased first: E, D, C, B, A.
        const QList<std::pair<const char *, double>> stock{{"A", 5}, {"B", 0.5}, {"C", 0}, {"D", 0.2}, {"E", 9}};
        int pl = 0;
        for (const auto &[sn, kc] : stock) {
            stockfixture::goods(QString::fromLatin1(sn), kc, 3);
            db::runSql(QStringLiteral("update jxc_goods set g_jy=0,g_jj=4,g_scjj=5,gc_sn='1000',g_cgpl=? where g_sn=?"),
                       {++pl, QString::fromLatin1(sn)});
        }
        w = testenv::moduleWindow<TF_Cgth>("TF_Cgth");
        w->resize(1000, 700);
        w->show();
        curGhsSn = QStringLiteral("200");
        w->tghs()->setText(QStringLiteral("供货商200"));
        p = testenv::moduleWindow<TF_Cgth_Add>("TF_Cgth_Add");
    }
    void cleanup()
    {
        delete p;
        delete w;
        p = nullptr;
        w = nullptr;
        modules::reset();
        curAdmin = QStringLiteral("admin");
        addMode.clear();
        seleMode.clear();
        msg::clearShown();
    }

    void listsFollowTheSupplierAndTheStock();
    void shortGoodsAreRefusedOncePerAction();
    void shortGoodsAreAskedOncePerAction_data();
    void shortGoodsAreAskedOncePerAction();
    void lineDialogChecksQuantityAndStock();
    void confirmMovesLinesToAFreshNumber();
    void confirmIntoAPendingReturn();

private:
    void openPicker(const QString &mode = QStringLiteral("cgth"))
    {
        addMode = mode;
        p->show();
        QVERIFY(p->isVisible());
    }
    TF_Cgth *w = nullptr;
    TF_Cgth_Add *p = nullptr;
};

void TestCgthAdd::listsFollowTheSupplierAndTheStock()
{
    SysPara.cs_kc = QStringLiteral("True");
    openPicker();
    QCOMPARE(p->windowTitle(), QStringLiteral("增加商品(采购退货)"));
    QVERIFY(p->chkGhs()->isHidden());
    QVERIFY(p->btnAdd()->isHidden());
    QCOMPARE(p->partySn(), QStringLiteral("200"));
    QCOMPARE(listed(p->gridGoods1()), (QStringList{"E", "D", "C", "B", "A"}));

    // cs_kc off: goods without stock are not listed.
    p->hide();
    SysPara.cs_kc = QStringLiteral("0");
    openPicker();
    QCOMPARE(listed(p->gridGoods1()), (QStringList{"E", "D", "B", "A"}));

    // cs_ct on: only goods on receipts of this supplier, pending ones too.
    stockfixture::purchase(QStringLiteral("CJ16110300001"), QStringLiteral("300"), QStringLiteral("2016-11-01"), 0, 0);
    stockfixture::purchaseLine(QStringLiteral("CJ16110300001"), QStringLiteral("A"), 1, 1);
    stockfixture::purchase(QStringLiteral("CJ16110300002"), QStringLiteral("200"), QStringLiteral("2016-11-01"), 0, 0);
    stockfixture::purchaseLine(QStringLiteral("CJ16110300002"), QStringLiteral("B"), 1, 1);
    stockfixture::purchaseLine(QStringLiteral("CJ16110300002"), QStringLiteral("E"), 1, 1);
    stockfixture::purchaseLine(QStringLiteral("CJ16110300002"), QStringLiteral("E"), 2, 1);
    SysPara.cs_ct = QStringLiteral("True");
    p->hide();
    openPicker();
    QCOMPARE(listed(p->gridGoods1()), (QStringList{"E", "B"}));
    // A sort by a column re-queries on the joined select.
    p->gridGoods1()->view()->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    QCOMPARE(listed(p->gridGoods1()), (QStringList{"B", "E"}));
    // The class list follows the same rules.
    p->cxPage()->setCurrentIndex(1);
    QCOMPARE(listed(p->gridGoods2()).size(), 2);
    // It reads the supplier's own receipts by the supplier's index, and no table whole.
    const goodspicker::Sql s = cgth::goodsListSql(QStringLiteral("200"), QString());
    const QStringList plan = testenv::sqlitePlan(s.text, s.params);
    QVERIFY2(testenv::readsThrough(plan, QStringLiteral("c"), QStringLiteral("ix_jxc_jhd_ghs_sn")),
             qPrintable(plan.join(QLatin1Char('|'))));
    // With no supplier chosen there is nothing to list, and nothing is read.
    QVERIFY(cgth::goodsListSql(QString(), QString()).text.isEmpty());
    p->hide();
    curGhsSn.clear();
    openPicker();
    QCOMPARE(listed(p->gridGoods1()), QStringList());
}

void TestCgthAdd::shortGoodsAreRefusedOncePerAction()
{
    openPicker();
    // B (0.5) and D (0.2) are short: one refusal, both skipped; A and E go in at g_jj.
    selectRows(p->gridGoods1(), {"A", "B", "D", "E"});
    p->btnSeleClick();
    QCOMPARE(msg::shownTexts(), QStringList{cgth::shortRefusal()});
    QCOMPARE(msg::shown().constFirst().caption, QStringLiteral("系统提示"));
    QCOMPARE(basket(), QStringLiteral("E:1@4,A:1@4"));
    // No repeat question: A again goes in; the next action refuses again.
    msg::clearShown();
    selectRows(p->gridGoods1(), {"A", "B"});
    p->btnSeleClick();
    QCOMPARE(msg::shownTexts(), QStringList{cgth::shortRefusal()});
    QCOMPARE(basket(), QStringLiteral("E:1@4,A:1@4,A:1@4"));
    // cs_cgdj "1": the last purchase price.
    SysPara.cs_cgdj = QStringLiteral("1");
    selectRows(p->gridGoods1(), {"A", "E"});
    p->btnSeleClick();
    QVERIFY(basket().endsWith(QStringLiteral("E:1@5,A:1@5")));
    msg::queueAnswer(msg::Answer::No);
    p->reject();
}

void TestCgthAdd::shortGoodsAreAskedOncePerAction_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("added");
    QTest::newRow("No skips all short goods") << false << QStringLiteral("E:1@4,A:1@4");
    QTest::newRow("Yes adds them all") << true << QStringLiteral("E:1@4,D:1@4,C:1@4,B:1@4,A:1@4");
}

void TestCgthAdd::shortGoodsAreAskedOncePerAction()
{
    QFETCH(bool, yes);
    QFETCH(QString, added);
    SysPara.cs_kc = QStringLiteral("True");
    openPicker();
    selectRows(p->gridGoods1(), {"A", "B", "C", "D", "E"});
    msg::queueAnswer(yes ? msg::Answer::Yes : msg::Answer::No);
    p->btnSeleClick();
    keepShot(p, QStringLiteral("TF_Cgth_Add"));
    QCOMPARE(msg::shownTexts(), QStringList{cgth::shortQuestion()});
    QCOMPARE(msg::shown().constFirst().caption, QStringLiteral("信息提醒"));
    QCOMPARE(basket(), added);
    msg::queueAnswer(msg::Answer::No);
    p->reject();
}

void TestCgthAdd::lineDialogChecksQuantityAndStock()
{
    openPicker();
    // One selected goods opens the line dialog at the default return price.
    selectRows(p->gridGoods1(), {"B"});
    testenv::inModal<TF_Cgth_Sele>([](TF_Cgth_Sele *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("商品信息(采购退货)"));
        QCOMPARE(d->mode(), QStringLiteral("cgth_add"));
        QCOMPARE(d->historySupplier(), QStringLiteral("200"));
        QCOMPARE(d->tgpjjj()->value(), 4.0);
        QCOMPARE(d->gkc()->text(), QStringLiteral("0.5"));
        keepShot(d, QStringLiteral("TF_Cgth_Sele"));
        d->tsl()->setValue(0);
        d->btnOKClick();
        QCOMPARE(msg::shownTexts().constLast(), QStringLiteral("退货数量不能为0或负数！"));
        // More than the stock shown: refused with cs_kc off, asked with it on.
        d->tsl()->setValue(2);
        d->btnOKClick();
        QCOMPARE(msg::shownTexts().constLast(), cgth::shortRefusal());
        QVERIFY(d->isVisible());
        SysPara.cs_kc = QStringLiteral("True");
        msg::queueAnswer(msg::Answer::No);
        d->btnOKClick();
        QCOMPARE(msg::shownTexts().constLast(), cgth::shortQuestion());
        QVERIFY(d->isVisible());
        // Switching to the base unit loads the average price.
        d->comDwChange(0);
        QCOMPARE(d->tgpjjj()->value(), 3.0);
        msg::queueAnswer(msg::Answer::Yes);
        d->btnOKClick();
        QVERIFY(!d->isVisible());
    });
    p->btnSeleClick();
    QCOMPARE(basket(), QStringLiteral("B:2@3"));

    // Changing the basket row.
    testenv::inModal<TF_Cgth_Sele>([](TF_Cgth_Sele *d) {
        QCOMPARE(d->mode(), QStringLiteral("cgth_modi"));
        QCOMPARE(d->tsl()->value(), 2.0);
        d->tsl()->setValue(0.5);
        d->btnOKClick();
    });
    p->btnModiClick();
    QCOMPARE(basket(), QStringLiteral("B:0.5@3"));
    p->btnOKClick();
    QCOMPARE(row(QStringLiteral("select g_sn,th_sl,th_dj,th_zje,th_zsl,a_name from jxc_thsp where gl_djh=?"), {kNumber}),
             QStringLiteral("B/0.5/3/1.5/0.5/admin"));

    // A line of the return being entered.
    QCOMPARE(w->entryLineCount(), 1);
    testenv::inModal<TF_Cgth_Sele>([](TF_Cgth_Sele *d) {
        QCOMPARE(d->mode(), QStringLiteral("cgth"));
        QCOMPARE(d->tsl()->value(), 0.5);
        d->tsl()->setValue(0.25);
        d->btnOKClick();
    });
    w->btnModiClick();
    QCOMPARE(row(QStringLiteral("select th_sl,th_zje from jxc_thsp where gl_djh=?"), {kNumber}), QStringLiteral("0.25/0.75"));
    QCOMPARE(w->yfje()->text(), QStringLiteral("￥0.75"));
}

void TestCgthAdd::confirmMovesLinesToAFreshNumber()
{
    openPicker();
    selectRows(p->gridGoods1(), {"A", "E"});
    p->btnSeleClick();
    // Meanwhile another operator stored lines under the number shown.
    stockfixture::purchaseReturnLine(kNumber, QStringLiteral("E"), 1, 1);
    db::runSql(QStringLiteral("update jxc_thsp set a_name='other' where gl_djh=?"), {kNumber});
    p->btnOKClick();
    QVERIFY(!p->isVisible());
    QCOMPARE(w->jsn()->text(), QStringLiteral("CT16110310002"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_thsp where gl_djh='CT16110310002' and a_name='admin'")),
             QStringLiteral("2"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_thsp where gl_djh=?"), {kNumber}), QStringLiteral("1"));
    QCOMPARE(w->entryLineCount(), 2);
    QCOMPARE(basket(), QString());
    QVERIFY(!w->tghs()->isEnabled());
}

void TestCgthAdd::confirmIntoAPendingReturn()
{
    SysPara.cs_cgje = QStringLiteral("0");
    stockfixture::purchaseReturn(kNumber, QStringLiteral("300"), QStringLiteral("2016-11-03"), -5, -5);
    stockfixture::purchaseReturnLine(kNumber, QStringLiteral("A"), 1, 5);
    w->cxPage()->setCurrentIndex(1);
    QCOMPARE(w->pending()->selectedNumber(), kNumber);
    // The picker runs over the pending return, for its supplier.
    testenv::inModal<TF_Cgth_Add>([](TF_Cgth_Add *a) {
        QCOMPARE(a->partySn(), QStringLiteral("300"));
        selectRows(a->gridGoods1(), {"A", "E"});
        a->btnSeleClick();
        a->btnOKClick();
    });
    w->pending()->btnAdd()->click();
    QCOMPARE(addMode, QStringLiteral("cgth"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_thsp where gl_djh=?"), {kNumber}), QStringLiteral("3"));
    QCOMPARE(row(QStringLiteral("select th_yfje,th_sfje from jxc_thd where gl_djh=?"), {kNumber}), QStringLiteral("-13/-13"));
    // Deleting its lines: the last one takes the header.
    for (int i = 0; i < 3; ++i) {
        msg::queueAnswer(msg::Answer::Yes);
        w->pending()->deleteGoods();
    }
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_thd where gl_djh=?"), {kNumber}), QStringLiteral("0"));
}

QTEST_MAIN(TestCgthAdd)
#include "tst_cgth_add.moc"
