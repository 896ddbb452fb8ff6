// The production picker and line dialog shared by the production receipt and the rework
// windows: picking into the document being entered of either window (sc_flag 1 / -1,
// quantities positive) and saving it through the audit, picking into a pending document,
// the lists and the quick add at cost without a repeat question, and the line dialog's
// jobs: caption by window, cost of a unit, amount to price, quantity 0 refused.

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "docframe/linedialogbase.h"
#include "masterdata/masterdata.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "production/production.h"
#include "production/scrk.h"
#include "production/scrk_add.h"
#include "production/scrk_sele.h"
#include "production/sctk.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/production/prodtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;

namespace {

// The lines of a number in entry order, "goods:flag:qty:price:amount:baseqty".
QString lines(const QString &number)
{
    // Each row becomes its six columns joined by ':' in select order, and rows are joined by ','.
    // Ordering by id keeps entry order. A number with no lines gives an empty string, which the
    // tests compare against QString().
    QStringList out;
    const RowSet r = db::readRows(QStringLiteral("select g_sn,sc_flag,sc_sl,sc_dj,sc_zje,sc_zsl from jxc_scrksp "
                                                 "where gl_djh=? order by id"),
                                  {number});
    for (int i = 0; i < r.rowCount(); ++i) {
        QStringList f;
        for (int c = 0; c < 6; ++c)
            f << r.text(i, c);
        out << f.join(QLatin1Char(':'));
    }
    return out.join(QLatin1Char(','));
}

// Reads the current operator's scratch rows in jxc_tempspxf as "goods:qty:price:amount:baseqty".
// The result is empty once the picker's OK or a No on closing has emptied them.
QString basket()
{
    QStringList out;
    const RowSet r = db::readRows(QStringLiteral("select g_sn,ts_sl,ts_dj,ts_zje,ts_zsl from jxc_tempspxf where a_name=? "
                                                 "order by id"),
                                  {curAdmin});
    for (int i = 0; i < r.rowCount(); ++i)
        out << QStringList{r.text(i, 0), r.text(i, 1), r.text(i, 2), r.text(i, 3), r.text(i, 4)}.join(QLatin1Char(':'));
    return out.join(QLatin1Char(','));
}

// Selects the first grid row whose g_sn matches. QFAIL marks the test failed and returns from this
// helper only.
void focusGoods(DataGrid *g, const QString &sn)
{
    for (int i = 0; i < g->rowCount(); ++i)
        if (g->text(i, QStringLiteral("g_sn")) == sn) {
            g->setCurrentRow(i);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("goods not listed: ") + sn));
}

} // namespace

// Each slot builds the windows it needs through the module registry and checks results straight
// from the tables.
class TestScrkAdd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // A fresh session and registry with the masterdata and production windows registered let
    // moduleWindow build the picker and the line dialog by class name.
    void init()
    {
        stockfixture::freshSession();
        modules::reset();
        masterdata::registerWindows();
        production::registerWindows();
        // With cs_shdj "True", a save audits at once, so btnOKClick in pickIntoTheWindowThenAudit
        // posts to jxc_goodslist. Single tests switch cs_zjews and cs_fzdw on.
        SysPara.cs_shdj = QStringLiteral("True");
        SysPara.cs_kc = QStringLiteral("False");
        SysPara.cs_fzdw = QStringLiteral("False");
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_tmzdsc = QStringLiteral("False");
        SysPara.cs_hcj = QStringLiteral("False");
        showCostPrice = true;
        amountDecimals = 2;
        stockfixture::goods(QStringLiteral("A"), 0, 0);
        // The opening stock of 20 at 2 gives goods A the cost 2 that the line dialog and the quick
        // add use.
        stockfixture::opening(QStringLiteral("A"), QStringLiteral("2016-01-01"), 20, 2);
        // g_jy=0 keeps every goods listed, because listsAndQuickAddAtCost sets it to 1 to drop
        // one.
        db::runSql(QStringLiteral("update jxc_goods set g_jy=0"));
    }
    // addMode, seleMode, newGoodsSn, curGoodsSn and linedialog::curLineId are globals that the
    // picker and dialog read. Resetting them keeps one test's mode out of the next.
    void cleanup()
    {
        modules::reset();
        curAdmin = QStringLiteral("admin");
        addMode.clear();
        seleMode.clear();
        newGoodsSn.clear();
        curGoodsSn.clear();
        linedialog::curLineId = -1;
        msg::clearShown();
    }

    void pickIntoTheWindowThenAudit_data();
    void pickIntoTheWindowThenAudit();
    void pickIntoAPendingDocument_data();
    void pickIntoAPendingDocument();
    void listsAndQuickAddAtCost();
    void lineDialogJobs();
    void zeroQuantityIsRefused();

private:
    template <class W>
    W *open(const char *cls)
    {
        auto *w = testenv::moduleWindow<W>(cls);
        w->resize(1000, 700);
        w->show();
        return w;
    }
    // "SC" opens the receipt window and any other prefix opens the rework window. Both are used
    // through ProdDocWindow, so one test body serves both data rows.
    static ProdDocWindow *openKind(const QString &prefix)
    {
        auto *w = prefix == QLatin1String("SC") ? static_cast<ProdDocWindow *>(testenv::moduleWindow<TF_Scrk>("TF_Scrk"))
                                                : testenv::moduleWindow<TF_Sctk>("TF_Sctk");
        w->resize(1000, 700);
        w->show();
        return w;
    }
    // The picker kept by the registry, shown as its openers show it.
    TF_Scrk_Add *showPicker(const QString &mode, const QString &window)
    {
        // The mode and the target window are set before show, so the picker sees them as it does
        // when an opener shows it.
        addMode = mode;
        newGoodsSn = window;
        auto *p = testenv::moduleWindow<TF_Scrk_Add>("TF_Scrk_Add");
        p->show();
        return p;
    }
};

// F2 on either window: one goods through the line dialog at 4, the same goods again by a
// quick add without a question; "确定" writes both lines with the window's flag, then the
// save audits them.
void TestScrkAdd::pickIntoTheWindowThenAudit_data()
{
    // prefix picks the window, caption is the line dialog's expected title, flag is the sc_flag
    // written, and ledger is the posted rows.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("ledger");
    QTest::newRow("receipt") << "SC" << "生产入库商品设置" << "1" << "sc/4/2/8,sc/1/2/2";
    // The rework ledger reads gl_flag/gl_sl/gl_zje/gl_sysl. Quantity and amount are negated (-4,
    // -8), and the remaining quantity stays positive (4).
    QTest::newRow("rework") << "ST" << "生产退库商品设置" << "-1" << "st/-4/-8/4,st/-1/-2/1";
}

void TestScrkAdd::pickIntoTheWindowThenAudit()
{
    QFETCH(QString, prefix);
    QFETCH(QString, caption);
    QFETCH(QString, flag);
    QFETCH(QString, ledger);
    ProdDocWindow *w = openKind(prefix);
    // The number is taken before F2 because the picked lines are written under it.
    const QString number = w->number();
    QStringList seen;
    // The handler is registered before the F2 press that opens the picker. The nested one is
    // registered before btnSeleClick, which opens the line dialog.
    testenv::whenModal([&](QWidget *d) {
        auto *p = qobject_cast<TF_Scrk_Add *>(d);
        QVERIFY(p);
        seen << p->windowTitle();
        QVERIFY(!p->chkGhs()->isVisible());
        focusGoods(p->gridGoods1(), QStringLiteral("A"));
        testenv::whenModal([&](QWidget *s) {
            auto *l = qobject_cast<TF_Scrk_Sele *>(s);
            QVERIFY(l);
            seen << l->windowTitle() + QLatin1Char('/') + seleMode;
            // The cost 2 comes from the opening stock, and the quantity starts at 1. Setting 4
            // recomputes the amount as 4 × 2 = 8.
            QCOMPARE(l->tgpjjj()->value(), 2.0);
            QCOMPARE(l->tsl()->value(), 1.0);
            l->tsl()->setValue(4);
            QCOMPARE(l->tzje()->value(), 8.0);
            prodtest::keepShot(l, QStringLiteral("sele_") + seleMode + QLatin1Char('_') + newGoodsSn);
            l->btnOKClick();
        });
        p->btnSeleClick();
        focusGoods(p->gridGoods1(), QStringLiteral("A"));
        // The quick add puts A at cost with quantity 1 as a second row (A:1:2:2:1). No message is
        // shown even though A is already in the basket.
        p->AutoSelect();
        QVERIFY(msg::shownTexts().isEmpty());
        QCOMPARE(basket(), QStringLiteral("A:4:2:8:4,A:1:2:2:1"));
        prodtest::keepShot(p, QStringLiteral("picker_") + newGoodsSn);
        // OK moves the basket rows into the document, which is why basket() is empty afterwards.
        p->btnOKClick();
    });
    QTest::keyClick(w, Qt::Key_F2);
    // The picker's title comes first, then the line dialog's title with seleMode, which the picker
    // set to "scrk_add".
    QCOMPARE(seen, (QStringList{QStringLiteral("添加商品"), caption + QStringLiteral("/scrk_add")}));
    // Quantities stay positive in both windows, and only sc_flag (1 or -1) carries the direction.
    QCOMPARE(lines(number), QStringLiteral("A:%1:4:2:8:4,A:%1:1:2:2:1").arg(flag));
    QCOMPARE(basket(), QString());
    QCOMPARE(w->entryLineCount(), 2);

    // Because cs_shdj is on, saving audits: sc_status becomes 1 and the ledger rows appear.
    w->btnOKClick();
    QCOMPARE(value(QStringLiteral("select sc_status from jxc_scrkd where gl_djh=?"), {number}), QStringLiteral("1"));
    // The two kinds are checked on different ledger columns: price for the receipt, remaining
    // quantity for the rework.
    const QString columns = prefix == QLatin1String("SC") ? QStringLiteral("gl_flag,gl_sl,gl_dj,gl_zje")
                                                          : QStringLiteral("gl_flag,gl_sl,gl_zje,gl_sysl");
    QStringList posted;
    const RowSet r = db::readRows(QStringLiteral("select ") + columns +
                                      QStringLiteral(" from jxc_goodslist where gl_djh=? order by id"),
                                  {number});
    for (int i = 0; i < r.rowCount(); ++i)
        posted << QStringList{r.text(i, 0), r.text(i, 1), r.text(i, 2), r.text(i, 3)}.join(QLatin1Char('/'));
    QCOMPARE(posted.join(QLatin1Char(',')), ledger);
    w->btnCancelClick();
}

// The pending page's "新增商品": the lines go under the selected document's number
// unchanged, with its window's flag.
void TestScrkAdd::pickIntoAPendingDocument_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("flag");
    QTest::newRow("receipt") << "SC" << "1";
    QTest::newRow("rework") << "ST" << "-1";
}

void TestScrkAdd::pickIntoAPendingDocument()
{
    QFETCH(QString, prefix);
    QFETCH(QString, flag);
    // The number is the window's prefix followed by fixed digits, so each data row builds a
    // pending document of its own kind.
    const QString number = prefix + QStringLiteral("16110110001");
    stockfixture::productionDoc(number, QStringLiteral("100001"), QStringLiteral("2016-11-01"));
    ProdDocWindow *w = openKind(prefix);
    // Index 1 is the pending page, and the check confirms the fixture document is the selected
    // one.
    w->cxPage()->setCurrentIndex(1);
    QCOMPARE(w->pending()->selectedNumber(), number);
    QString mode;
    testenv::whenModal([&](QWidget *d) {
        auto *p = qobject_cast<TF_Scrk_Add *>(d);
        QVERIFY(p);
        // addMode is captured inside the handler, while the picker is open, after addGoodsClick
        // has set it.
        mode = addMode;
        focusGoods(p->gridGoods1(), QStringLiteral("A"));
        p->AutoSelect();
        p->btnOKClick();
    });
    w->pending()->addGoodsClick();
    QCOMPARE(mode, prefix == QLatin1String("SC") ? QStringLiteral("scrk_wsh") : QStringLiteral("sctk_wsh"));
    // The quick add writes one line of 1 at the cost 2 under the pending document's own number.
    QCOMPARE(lines(number), QStringLiteral("A:%1:1:2:2:1").arg(flag));
    // The pending page's line list already shows the new line after the picker closes.
    QCOMPARE(w->pending()->linesQuery()->rows().rowCount(), 1);
    w->btnCancelClick();
}

// All goods not disabled, whatever their stock, most received first; the quick add at
// the goods' cost (rounded amount with cs_zjews), again without a question.
void TestScrkAdd::listsAndQuickAddAtCost()
{
    stockfixture::goods(QStringLiteral("B"), -3, 0);
    stockfixture::goods(QStringLiteral("C"), 5, 0);
    stockfixture::goods(QStringLiteral("X"), 5, 0);
    db::runSql(QStringLiteral("update jxc_goods set g_jy=0"));
    // X is marked disabled and must be missing from the list.
    db::runSql(QStringLiteral("update jxc_goods set g_jy=1 where g_sn='X'"));
    // B gets the highest g_cgpl (5) and C gets 2, so they lead the list in that order. B's cost of
    // 3.337 tests the rounding.
    db::runSql(QStringLiteral("update jxc_goods set g_pjjj=3.337,g_cgpl=5 where g_sn='B'"));
    db::runSql(QStringLiteral("update jxc_goods set g_cgpl=2 where g_sn='C'"));
    // With cs_zjews on, the amount 1 × 3.337 is rounded to 3.34 while the price keeps 3.337.
    SysPara.cs_zjews = QStringLiteral("True");
    auto *w = open<TF_Scrk>("TF_Scrk");
    TF_Scrk_Add *p = showPicker(QStringLiteral("scrk"), QStringLiteral("scrk"));
    QStringList listed;
    for (int i = 0; i < p->gridGoods1()->rowCount(); ++i)
        listed << p->gridGoods1()->text(i, QStringLiteral("g_sn"));
    QCOMPARE(listed.mid(0, 2), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    QVERIFY(listed.contains(QStringLiteral("A")) && !listed.contains(QStringLiteral("X")));
    // The cost column g_pjjj is shown under the caption "成本价".
    QCOMPARE(p->gridGoods1()->column(QStringLiteral("g_pjjj"))->caption(), QStringLiteral("成本价"));

    focusGoods(p->gridGoods1(), QStringLiteral("B"));
    p->AutoSelect();
    // A second quick add of the same goods adds another row instead of merging, and no question is
    // shown.
    p->AutoSelect();
    QCOMPARE(basket(), QStringLiteral("B:1:3.337:3.34:1,B:1:3.337:3.34:1"));
    QVERIFY(msg::shownTexts().isEmpty());
    // Closing with goods in the basket: No empties it.
    msg::queueAnswer(msg::Answer::No);
    p->reject();
    QCOMPARE(msg::shownTexts().last(), QStringLiteral("当前单据还未保存，是否保存？"));
    QCOMPARE(basket(), QString());
    QCOMPARE(lines(w->number()), QString());
    w->btnCancelClick();
}

// The line dialog's jobs: a basket row with an auxiliary unit at its cost, a typed amount
// giving the price, a line of the document being entered and one of a pending document.
void TestScrkAdd::lineDialogJobs()
{
    // cs_fzdw makes the unit combo visible.
    SysPara.cs_fzdw = QStringLiteral("True");
    // The carton unit has a factor of 12 and a cost of 30.
    db::insertRow(QStringLiteral("jxc_goodsdw"), {{"g_sn", "A"}, {"dw_name", "箱"}, {"g_zhxs", 12}, {"g_pjjj", 30}});
    auto *d = testenv::moduleWindow<TF_Scrk_Sele>("TF_Scrk_Sele");

    // Window "scrk" with mode "scrk_add" and goods A makes the dialog write into the basket rather
    // than into a document line.
    newGoodsSn = QStringLiteral("scrk");
    seleMode = QStringLiteral("scrk_add");
    curGoodsSn = QStringLiteral("A");
    d->show();
    QCOMPARE(d->windowTitle(), QStringLiteral("生产入库商品设置"));
    QVERIFY(!d->historyGrid()->isVisible());
    QVERIFY(d->comDw()->isVisible());
    d->comDw()->setCurrentIndex(d->comDw()->findText(QStringLiteral("箱")));
    // The change handler is called with the new index, so the price follows the unit and becomes
    // 30 from the unit row.
    d->comDwChange(d->comDw()->currentIndex());
    QCOMPARE(d->tgpjjj()->value(), 30.0);
    d->tsl()->setValue(2);
    d->btnOKClick();
    QVERIFY(!d->isVisible());
    // 2 cartons at 30 give an amount of 60 and a base quantity of 2 × 12 = 24.
    QCOMPARE(basket(), QStringLiteral("A:2:30:60:24"));

    // A rework line being entered: 60 typed with quantity 4 makes the price 15.
    newGoodsSn = QStringLiteral("sctk");
    // The line is written under an ST number with quantity 1 at 2, and its id is kept for the
    // edits below.
    const qint64 id = stockfixture::productionLine(QStringLiteral("ST16110310001"), QStringLiteral("A"), 1, 2);
    // Mode "scrk" with curLineId set makes the dialog edit that stored line, and newGoodsSn "sctk"
    // gives the rework caption.
    seleMode = QStringLiteral("scrk");
    linedialog::curLineId = id;
    d->show();
    QCOMPARE(d->windowTitle(), QStringLiteral("生产退库商品设置"));
    QCOMPARE(d->tgpjjj()->value(), 2.0);
    d->tsl()->setValue(4);
    d->tzje()->setValue(60);
    QCOMPARE(d->tgpjjj()->value(), 15.0);
    d->btnOKClick();
    // The edited line is back in the goods' own unit, so sc_zsl equals sc_sl (4) and dw_name is
    // the goods' unit.
    QCOMPARE(row(QStringLiteral("select sc_dj,sc_sl,sc_zje,sc_zsl,dw_name from jxc_scrksp where id=?"), {id}),
             QStringLiteral("15/4/60/4/") + value(QStringLiteral("select dw_name from jxc_goods where g_sn='A'")));

    // A pending line.
    seleMode = QStringLiteral("scrk_modi2");
    linedialog::curLineId = id;
    d->show();
    QCOMPARE(d->tsl()->value(), 4.0);
    d->tsl()->setValue(5);
    d->btnOKClick();
    // The price of 15 is kept, so 5 units give an amount of 5 × 15 = 75.
    QCOMPARE(row(QStringLiteral("select sc_sl,sc_zje from jxc_scrksp where id=?"), {id}), QStringLiteral("5/75"));
}

void TestScrkAdd::zeroQuantityIsRefused()
{
    auto *d = testenv::moduleWindow<TF_Scrk_Sele>("TF_Scrk_Sele");
    newGoodsSn = QStringLiteral("scrk");
    seleMode = QStringLiteral("scrk_add");
    curGoodsSn = QStringLiteral("A");
    d->show();
    d->tsl()->setValue(0);
    d->btnOKClick();
    // A quantity of 0 gives exactly one message, the dialog stays open, and nothing is written to
    // the basket.
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("数量不能为0！")});
    QVERIFY(d->isVisible());
    QCOMPARE(basket(), QString());
    d->reject();
}

QTEST_MAIN(TestScrkAdd)
#include "tst_scrk_add.moc"
