// The department issue picker: its lists (every goods not disabled, whatever its stock,
// most received first, the reference cost shown whatever the price right), the quick add
// at the goods' cost without a repeat question, the batch answer to goods short of stock
// (one refusal or one question per selection), the copy into the issue being entered
// (renumbered when another operator's lines hold its number) and into a pending issue,
// and the line dialog opened by the issue window on a carton line.

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "docframe/linedialogbase.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "production/bmly.h"
#include "production/bmly_add.h"
#include "production/bmly_sele.h"
#include "tests/common/pickerinput.h"
#include "tests/common/testenv.h"
#include "tests/production/prodtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QtTest>

using pickerinput::listed;
using pickerinput::selectRows;
using stockfixture::row;
using stockfixture::value;

namespace {

const QString kRefused = QStringLiteral("领用数量不能大于库存数量，重新输入！");
const QString kAsked = QStringLiteral("领用数量不能大于库存数量，领用后将产生负库存，继续领用吗?");

// The lines of a number in entry order, "goods:qty:price:amount:baseqty:flag:ref:operator".
QString lines(const QString &number)
{
    return stockfixture::rows(QStringLiteral("select g_sn,ly_sl,ly_dj,ly_zje,ly_zsl,ly_flag,gl_djh2,a_name from "
                                             "jxc_bmlysp where gl_djh=? order by id"),
                              {number});
}

// The operator's basket, oldest first, "goods:qty:price:amount:rate".
QString basket()
{
    return stockfixture::rows(QStringLiteral("select g_sn,ts_sl,ts_dj,ts_zje,ts_dzl from jxc_tempspxf where a_name=? "
                                             "order by id"),
                              {curAdmin});
}

void focusGoods(DataGrid *g, const QString &sn)
{
    const int i = listed(g).indexOf(sn);
    QVERIFY2(i >= 0, qPrintable(QStringLiteral("goods not listed: ") + sn));
    g->setCurrentRow(i);
}

} // namespace

class TestBmlyAdd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        prodtest::freshSession();
        SysPara.cs_kc = QStringLiteral("False");
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_tmzdsc = QStringLiteral("False");
        SysPara.cs_hcj = QStringLiteral("False");
        SysPara.cs_possk = QStringLiteral("False");
        stockfixture::department(QStringLiteral("100001"));
        // A 20 (cost 2), B 0.5, C 0, D exactly 1; X disabled.
        stockfixture::goods(QStringLiteral("A"), 0, 0);
        stockfixture::opening(QStringLiteral("A"), QStringLiteral("2016-01-01"), 20, 2);
        stockfixture::goods(QStringLiteral("B"), 0.5, 3);
        stockfixture::goods(QStringLiteral("C"), 0, 4);
        stockfixture::goods(QStringLiteral("D"), 1, 5);
        stockfixture::goods(QStringLiteral("X"), 9, 1);
        db::runSql(QStringLiteral("update jxc_goods set g_jy=0"));
        db::runSql(QStringLiteral("update jxc_goods set g_jy=1 where g_sn='X'"));
        db::runSql(QStringLiteral("update jxc_goods set g_cgpl=4,g_jj=9 where g_sn='C'"));
        db::runSql(QStringLiteral("update jxc_goods set g_cgpl=3 where g_sn='B'"));
        db::runSql(QStringLiteral("update jxc_goods set g_cgpl=2 where g_sn='D'"));
        db::runSql(QStringLiteral("update jxc_goods set g_cgpl=1 where g_sn='A'"));
        w = prodtest::openWindow<TF_Bmly>("TF_Bmly");
    }
    void cleanup()
    {
        if (p && p->isVisible())
            p->reject();
        modules::reset();
        p = nullptr;
        curAdmin = QStringLiteral("admin");
        addMode.clear();
        seleMode.clear();
        newGoodsSn.clear();
        curGoodsSn.clear();
        linedialog::curLineId = -1;
        msg::clearShown();
    }

    void listsAndQuickAdd();
    void stockAnswerOncePerSelection_data();
    void stockAnswerOncePerSelection();
    void pickIntoTheIssueBeingEntered_data();
    void pickIntoTheIssueBeingEntered();
    void pickIntoAPendingIssue();
    void windowOpensCartonLineAtCartonCost();

private:
    // The picker as the window's F2 shows it, without its modal loop.
    void showPicker(const QString &mode)
    {
        addMode = mode;
        p = testenv::moduleWindow<TF_Bmly_Add>("TF_Bmly_Add");
        p->show();
    }
    TF_Bmly *w = nullptr;
    TF_Bmly_Add *p = nullptr;
};

// Every goods not disabled, whatever its stock and cs_kc, most received first; the cost
// columns show whatever the cost right; the quick add takes the goods' cost with ts_dzl
// 0, the amount rounded with cs_zjews, and a goods again without a question. Closing
// with No empties the basket and writes nothing.
void TestBmlyAdd::listsAndQuickAdd()
{
    showCostPrice = false;
    SysPara.cs_zjews = QStringLiteral("True");
    db::runSql(QStringLiteral("update jxc_goods set g_pjjj=3.337 where g_sn='D'"));
    showPicker(QStringLiteral("bmly"));
    QCOMPARE(p->windowTitle(), QStringLiteral("领用商品添加"));
    QVERIFY(!p->chkGhs()->isVisible());
    QCOMPARE(listed(p->gridGoods1()), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("D"),
                                                   QStringLiteral("A")}));
    GridColumn *cost = p->gridGoods1()->column(QStringLiteral("g_jj"));
    QVERIFY(cost && cost->isVisible());
    QCOMPARE(cost->caption(), QStringLiteral("成本价"));
    QCOMPARE(p->gridGoods1()->text(0, QStringLiteral("g_jj")), QStringLiteral("￥9.00"));
    for (const char *f : {"ts_dj", "ts_zje", "t_ph"})
        QVERIFY(p->gridBasket()->column(QString::fromLatin1(f))->isVisible());

    focusGoods(p->gridGoods1(), QStringLiteral("D"));
    p->AutoSelect();
    p->AutoSelect();
    QVERIFY(msg::shownTexts().isEmpty());
    QCOMPARE(basket(), QStringLiteral("D:1:3.337:3.34:0/D:1:3.337:3.34:0"));
    QCOMPARE(p->gridBasket()->rowCount(), 2);
    prodtest::keepShot(p, QStringLiteral("bmly_add"));

    msg::queueAnswer(msg::Answer::No);
    p->reject();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("当前单据还未保存，是否保存？")});
    QCOMPARE(basket(), QString());
    QCOMPARE(lines(w->number()), QString());
}

// All four goods selected: B (0.5) and C (0) are short; D (exactly 1) passes without a
// word. cs_kc off refuses once and skips both; on, one question whose answer holds for
// the selection. The next selection asks again.
void TestBmlyAdd::stockAnswerOncePerSelection_data()
{
    QTest::addColumn<QString>("kc");
    QTest::addColumn<int>("answer");   // -1 refused without a question, 0 No, 1 Yes
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("added");
    QTest::newRow("refused") << "False" << -1 << kRefused << "A,D";
    QTest::newRow("declined") << "True" << 0 << kAsked << "A,D";
    QTest::newRow("accepted") << "True" << 1 << kAsked << "A,B,C,D";
}

void TestBmlyAdd::stockAnswerOncePerSelection()
{
    QFETCH(QString, kc);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(QString, added);
    SysPara.cs_kc = kc;
    showPicker(QStringLiteral("bmly"));
    DataGrid *g = p->gridGoods1();
    selectRows(g, listed(g));
    if (answer >= 0)
        msg::queueAnswer(answer ? msg::Answer::Yes : msg::Answer::No);
    p->btnSeleClick();
    QCOMPARE(msg::shownTexts(), QStringList{message});
    QCOMPARE(msg::shown().constFirst().caption, answer < 0 ? msg::captionInfo : msg::captionQuestion);
    QStringList got;
    for (const QString &b : basket().split(QLatin1Char('/')))
        got << b.section(QLatin1Char(':'), 0, 0);
    got.sort();
    QCOMPARE(got.join(QLatin1Char(',')), added);

    // A double-click with cs_tmzdsc on is a selection of its own: B is asked about again.
    msg::clearShown();
    SysPara.cs_tmzdsc = QStringLiteral("True");
    if (answer >= 0)
        msg::queueAnswer(msg::Answer::No);
    const int b = listed(g).indexOf(QStringLiteral("B"));
    g->setCurrentRow(b);
    emit g->view()->doubleClicked(g->model()->index(b, 1));
    QCOMPARE(msg::shownTexts(), QStringList{message});
    QCOMPARE(basket().count(QLatin1Char('/')), added.count(QLatin1Char(',')));
}

// F2 on the window: A through the line dialog at 4, A again by a quick add; "确定" writes
// both lines with ly_flag 1 and no issue reference, and the window shows them. When
// another operator's lines already hold the window's number, the lines go under a fresh
// number, which the window shows.
void TestBmlyAdd::pickIntoTheIssueBeingEntered_data()
{
    QTest::addColumn<bool>("taken");
    QTest::newRow("own number") << false;
    QTest::newRow("number taken") << true;
}

void TestBmlyAdd::pickIntoTheIssueBeingEntered()
{
    QFETCH(bool, taken);
    const QString shown = w->number();
    if (taken) {
        const qint64 id = stockfixture::departmentLine(shown, QStringLiteral("C"), 1, 4);
        db::runSql(QStringLiteral("update jxc_bmlysp set a_name='other' where id=?"), {id});
    }
    QStringList seen;
    testenv::whenModal([&](QWidget *d) {
        auto *picker = qobject_cast<TF_Bmly_Add *>(d);
        QVERIFY(picker);
        seen << addMode;
        focusGoods(picker->gridGoods1(), QStringLiteral("A"));
        testenv::whenModal([&](QWidget *s) {
            auto *l = qobject_cast<TF_Bmly_Sele *>(s);
            QVERIFY(l);
            seen << seleMode;
            QCOMPARE(l->tgpjjj()->value(), 2.0);
            l->tsl()->setValue(4);
            l->btnOKClick();
        });
        picker->btnSeleClick();
        focusGoods(picker->gridGoods1(), QStringLiteral("A"));
        picker->AutoSelect();
        QCOMPARE(basket(), QStringLiteral("A:4:2:8:0/A:1:2:2:0"));
        picker->btnOKClick();
    });
    QTest::keyClick(w, Qt::Key_F2);
    QCOMPARE(seen, (QStringList{QStringLiteral("bmly"), QStringLiteral("bmly_add")}));
    const QString number = w->number();
    QCOMPARE(number != shown, taken);
    QVERIFY(number.startsWith(QLatin1String("LY")));
    QCOMPARE(lines(number), QStringLiteral("A:4:2:8:4:1::admin/A:1:2:2:1:1::admin"));
    QCOMPARE(basket(), QString());
    QCOMPARE(w->entryLineCount(), 2);
}

// The pending page's "新增商品": the lines go under the selected issue's number unchanged.
void TestBmlyAdd::pickIntoAPendingIssue()
{
    const QString number = QStringLiteral("LY16110110001");
    stockfixture::departmentDoc(number, QStringLiteral("100001"), QStringLiteral("2016-11-01"));
    stockfixture::departmentLine(number, QStringLiteral("C"), 1, 4);
    w->cxPage()->setCurrentIndex(1);
    QCOMPARE(w->pending()->selectedNumber(), number);
    QString mode;
    testenv::whenModal([&](QWidget *d) {
        auto *picker = qobject_cast<TF_Bmly_Add *>(d);
        QVERIFY(picker);
        mode = addMode;
        focusGoods(picker->gridGoods1(), QStringLiteral("A"));
        picker->AutoSelect();
        picker->btnOKClick();
    });
    w->pending()->addGoodsClick();
    QCOMPARE(mode, QStringLiteral("bmlysh"));
    QCOMPARE(lines(number), QStringLiteral("C:1:4:4:1:1::admin/A:1:2:2:1:1::admin"));
    QCOMPARE(w->pending()->linesQuery()->rows().rowCount(), 2);
}

// "修改" on a line entered as 2 cartons (factor 12, carton cost 30) at a stale cost: the
// dialog shows the carton's cost, and confirming unchanged writes it.
void TestBmlyAdd::windowOpensCartonLineAtCartonCost()
{
    SysPara.cs_fzdw = QStringLiteral("True");
    SysPara.cs_kc = QStringLiteral("True");
    db::insertRow(QStringLiteral("jxc_goodsdw"), {{"g_sn", "A"}, {"dw_name", "箱"}, {"g_zhxs", 12}, {"g_pjjj", 30}});
    const QString number = w->number();
    const qint64 id = stockfixture::departmentLine(number, QStringLiteral("A"), 2, 2, 12);
    db::runSql(QStringLiteral("update jxc_bmlysp set dw_name=? where id=?"), {QStringLiteral("箱"), id});
    w->openGridViewData(number);
    w->cxGrid()->setCurrentRow(0);
    double costShown = 0;
    QString mode;
    testenv::whenModal([&](QWidget *s) {
        auto *l = qobject_cast<TF_Bmly_Sele *>(s);
        QVERIFY(l);
        mode = seleMode;
        costShown = l->tgpjjj()->value();
        QCOMPARE(l->comDw()->currentText(), QStringLiteral("箱"));
        prodtest::keepShot(l, QStringLiteral("bmly_sele_carton_window"));
        l->btnOKClick();
    });
    w->btnModiClick();
    QCOMPARE(mode, QStringLiteral("bmly"));
    QCOMPARE(costShown, 30.0);
    QCOMPARE(row(QStringLiteral("select ly_dj,ly_sl,ly_zje,ly_zsl,g_zhxs from jxc_bmlysp where id=?"), {id}),
             QStringLiteral("30/2/60/24/12"));
}

QTEST_MAIN(TestBmlyAdd)
#include "tst_bmly_add.moc"
