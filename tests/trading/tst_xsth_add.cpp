// The customer return picker over the return window: the lists (every goods in id order,
// stock or not; with cs_xt only goods on sales to the target customer, pending ones too),
// goods added at quantity 1 at the customer's level price or, with cs_xsdj "1", its quote,
// with no stock or repeat question, the copy into the return being entered (moved to a
// fresh number when another operator took it; the customer button locked) or into a
// pending return (for that return's customer), and the closing question.

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/pickerinput.h"
#include "tests/common/queryplan.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/trading.h"
#include "trading/xsth.h"
#include "trading/xsth_add.h"
#include "trading/xsth_sele.h"
#include "trading/xsthpicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using pickerinput::customerOfType;
using pickerinput::listed;
using pickerinput::selectRows;
using stockfixture::row;
using stockfixture::value;

namespace {

const QString kNumber = QStringLiteral("XT16110310001");
const QString kCloseQuestion = QStringLiteral("当前单据还未保存，是否保存？");

QString basket()
{
    QStringList out;
    const RowSet r = db::readRows(QStringLiteral("select g_sn,ts_sl,ts_dj from jxc_tempspxf where a_name=? order by id"),
                                  {curAdmin});
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, 0) + QLatin1Char(':') + r.text(i, 1) + QLatin1Char('@') + r.text(i, 2);
    return out.join(QLatin1Char(','));
}

void keepShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("JXC_REPORT_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(QStringLiteral("%1/%2.png").arg(dir, name));
}

} // namespace

class TestXsthAdd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockfixture::freshSession();
        stockfixture::saleDefaults();
        modules::reset();
        trading::registerWindows();
        menuOpen = QStringLiteral("0");
        SysPara.cs_shdj = QStringLiteral("False");
        SysPara.cs_xt = QStringLiteral("False");
        SysPara.cs_kc = QStringLiteral("0");
        SysPara.cs_xsdj = QStringLiteral("0");
        SysPara.cs_xsje = QStringLiteral("0");
        SysPara.cs_hcj = QStringLiteral("False");
        SysPara.cs_tmzdsc = QStringLiteral("False");
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_fzdw = QStringLiteral("False");
        showSalePrice = true;
        customerOfType(QStringLiteral("100002"), QStringLiteral("1002"));
        customerOfType(QStringLiteral("100003"), QStringLiteral("1003"));
        // Goods in id order A..E, the most sold first the other way round; C and D have no stock.
        const QList<std::pair<const char *, double>> stock{{"A", 5}, {"B", 1}, {"C", 0}, {"D", -2}, {"E", 9}};
        int pl = 10;
        for (const auto &[sn, kc] : stock) {
            stockfixture::goods(QString::fromLatin1(sn), kc, 1.5);
            db::runSql(QStringLiteral("update jxc_goods set g_jy=0,g_sj=10,g_sj2=8,g_sj3=7,gc_sn='1000',g_xspl=? "
                                      "where g_sn=?"),
                       {--pl, QString::fromLatin1(sn)});
        }
        w = testenv::moduleWindow<TF_Xsth>("TF_Xsth");
        w->resize(1000, 700);
        w->show();
        curKhSn = QStringLiteral("100002");
        w->tkh()->setText(QStringLiteral("客户100002"));
        p = testenv::moduleWindow<TF_Xsth_Add>("TF_Xsth_Add");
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

    void listsInGoodsOrderWhateverTheStock();
    void listsOfGoodsSoldToTheCustomer();
    void quickAddPrice_data();
    void quickAddPrice();
    void oneGoodsThroughTheLineDialog();
    void confirmIntoTheReturnBeingEntered();
    void copiedGoodsShowTheDueWithOneSign();
    void confirmMovesLinesToAFreshNumber();
    void confirmIntoAPendingReturn();
    void closingQuestion_data();
    void closingQuestion();
    void noGoodsWithoutCustomer();

private:
    void openPicker(const QString &mode = QStringLiteral("xsth"))
    {
        addMode = mode;
        p->show();
        QVERIFY(p->isVisible());
    }
    TF_Xsth *w = nullptr;
    TF_Xsth_Add *p = nullptr;
};

void TestXsthAdd::listsInGoodsOrderWhateverTheStock()
{
    openPicker();
    QCOMPARE(p->windowTitle(), QStringLiteral("增加商品(销售退货)"));
    QVERIFY(p->chkGhs()->isHidden());
    QVERIFY(p->btnAdd()->isHidden());
    QCOMPARE(p->partySn(), QStringLiteral("100002"));
    // cs_kc "0" keeps no goods out: C and D have none in stock.
    QCOMPARE(listed(p->gridGoods1()), (QStringList{"A", "B", "C", "D", "E"}));
    p->cxPage()->setCurrentIndex(1);
    QCOMPARE(listed(p->gridGoods2()), (QStringList{"A", "B", "C", "D", "E"}));
    // A header click re-queries in that order.
    p->gridGoods2()->view()->horizontalHeader()->setSortIndicator(6, Qt::DescendingOrder);
    QCOMPARE(listed(p->gridGoods2()), (QStringList{"E", "A", "B", "C", "D"}));
    // Goods without stock go in without a question; none about repeats either.
    p->cxPage()->setCurrentIndex(0);
    selectRows(p->gridGoods1(), {"C", "D"});
    p->btnSeleClick();
    selectRows(p->gridGoods1(), {"C", "D"});
    p->btnSeleClick();
    QCOMPARE(msg::shownTexts(), QStringList());
    QCOMPARE(basket(), QStringLiteral("C:1@8,D:1@8,C:1@8,D:1@8"));
    keepShot(p, QStringLiteral("TF_Xsth_Add"));
    msg::queueAnswer(msg::Answer::No);
    p->reject();
}

void TestXsthAdd::listsOfGoodsSoldToTheCustomer()
{
    SysPara.cs_xt = QStringLiteral("True");
    // A customer never sold to: both lists are empty.
    openPicker();
    QCOMPARE(listed(p->gridGoods1()), QStringList());
    p->cxPage()->setCurrentIndex(1);
    QCOMPARE(listed(p->gridGoods2()), QStringList());
    p->hide();

    // A pending sale to 100002 (D twice) and an audited one (B); E went to another customer.
    stockfixture::sale(QStringLiteral("XS16110100001"), QStringLiteral("100002"), QStringLiteral("2016-11-01"), 0, 0);
    stockfixture::saleLine(QStringLiteral("XS16110100001"), QStringLiteral("D"), 1, 10, 1.5);
    stockfixture::saleLine(QStringLiteral("XS16110100001"), QStringLiteral("D"), 2, 10, 1.5);
    stockfixture::sale(QStringLiteral("XS16110200001"), QStringLiteral("100002"), QStringLiteral("2016-11-02"), 0, 0);
    stockfixture::saleLine(QStringLiteral("XS16110200001"), QStringLiteral("B"), 1, 10, 1.5);
    db::runSql(QStringLiteral("update jxc_lsxsd set ls_status=1 where gl_djh='XS16110200001'"));
    stockfixture::sale(QStringLiteral("XS16110200002"), QStringLiteral("100003"), QStringLiteral("2016-11-02"), 0, 0);
    stockfixture::saleLine(QStringLiteral("XS16110200002"), QStringLiteral("E"), 1, 10, 1.5);
    openPicker();
    QCOMPARE(listed(p->gridGoods1()), (QStringList{"B", "D"}));
    p->gridGoods1()->view()->horizontalHeader()->setSortIndicator(6, Qt::AscendingOrder);
    QCOMPARE(listed(p->gridGoods1()), (QStringList{"D", "B"}));
    p->cxPage()->setCurrentIndex(1);
    QCOMPARE(listed(p->gridGoods2()), (QStringList{"B", "D"}));
    // The logic alone: another class lists nothing.
    const goodspicker::Sql s = xsthpicker::goodsListSql(QStringLiteral("100002"), QStringLiteral("9999"));
    QCOMPARE(db::readRows(s.text, s.params).rowCount(), 0);
    // It reads the customer's own sales by the customer's index, and no table whole.
    const goodspicker::Sql all = xsthpicker::goodsListSql(QStringLiteral("100002"), QString());
    const QStringList plan = testenv::sqlitePlan(all.text, all.params);
    QVERIFY2(testenv::readsThrough(plan, QStringLiteral("c"), QStringLiteral("ix_jxc_lsxsd_kh_sn")),
             qPrintable(plan.join(QLatin1Char('|'))));
    // With no customer chosen there is nothing to list, and nothing is read.
    QVERIFY(xsthpicker::goodsListSql(QString(), QString()).text.isEmpty());
    p->hide();
    curKhSn.clear();
    openPicker();
    QCOMPARE(listed(p->gridGoods1()), QStringList());
}

void TestXsthAdd::quickAddPrice_data()
{
    QTest::addColumn<QString>("xsdj");
    QTest::addColumn<bool>("quote");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("firstRow");
    // ts_zje, ts_dzl, g_zhxs, ts_zsl, ts_cbj, ts_zcb, dw_name: the cost of one piece goes with it.
    QTest::newRow("level price of type 1002") << "0" << true << QStringLiteral("A:1@8,B:1@8") << "8/1/1/1/1.5/1.5/个";
    QTest::newRow("cs_xsdj 1: the quote where there is one")
        << "1" << true << QStringLiteral("A:1@6.5,B:1@8") << "6.5/1/1/1/1.5/1.5/个";
    QTest::newRow("cs_xsdj 1 without quotes: the level") << "1" << false << QStringLiteral("A:1@8,B:1@8") << "8/1/1/1/1.5/1.5/个";
}

void TestXsthAdd::quickAddPrice()
{
    QFETCH(QString, xsdj);
    QFETCH(bool, quote);
    QFETCH(QString, added);
    QFETCH(QString, firstRow);
    SysPara.cs_xsdj = xsdj;
    if (quote)
        db::insertRow(QStringLiteral("jxc_khbj"), {{"g_sn", "A"}, {"kh_sn", "100002"}, {"kb_dj", 6.5}, {"kb_date", "2016-11-01"}});
    openPicker();
    selectRows(p->gridGoods1(), {"A", "B"});
    p->btnSeleClick();
    QCOMPARE(basket(), added);
    QCOMPARE(row(QStringLiteral("select ts_zje,ts_dzl,g_zhxs,ts_zsl,ts_cbj,ts_zcb,dw_name from jxc_tempspxf order by id")),
             firstRow);
    msg::queueAnswer(msg::Answer::No);
    p->reject();
}

void TestXsthAdd::oneGoodsThroughTheLineDialog()
{
    SysPara.cs_xsdj = QStringLiteral("0");
    db::insertRow(QStringLiteral("jxc_khbj"), {{"g_sn", "C"}, {"kh_sn", "100002"}, {"kb_dj", 6.5}, {"kb_date", "2016-11-01"}});
    openPicker();
    // Twice the same goods: the line dialog each time, with the quote, no question.
    for (int i = 0; i < 2; ++i) {
        selectRows(p->gridGoods1(), {"C"});
        testenv::inModal<TF_Xsth_Sele>([](TF_Xsth_Sele *d) {
            QCOMPARE(d->mode(), QStringLiteral("xsth_add"));
            QCOMPARE(d->priceCustomer(), QStringLiteral("100002"));
            QCOMPARE(d->tgsj()->value(), 6.5);
            d->tsl()->setValue(2);
            d->btnOKClick();
        });
        p->btnSeleClick();
    }
    QCOMPARE(msg::shownTexts(), QStringList());
    QCOMPARE(basket(), QStringLiteral("C:2@6.5,C:2@6.5"));
    QVERIFY(curGoodsSn.isEmpty());
    // Changing a basket row.
    testenv::inModal<TF_Xsth_Sele>([](TF_Xsth_Sele *d) {
        QCOMPARE(d->mode(), QStringLiteral("xsth_modi"));
        QCOMPARE(d->tsl()->value(), 2.0);
        d->tsl()->setValue(-1);
        d->btnOKClick();
    });
    p->btnModiClick();
    QCOMPARE(basket(), QStringLiteral("C:2@6.5,C:-1@6.5"));
    p->btnOKClick();
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_xsthsp where gl_djh=? and g_sn='C'"), {kNumber}),
             QStringLiteral("2"));
    // A line of the return being entered, through the window: the due follows.
    w->cxGrid()->setCurrentRow(1);
    testenv::inModal<TF_Xsth_Sele>([](TF_Xsth_Sele *d) {
        QCOMPARE(d->mode(), QStringLiteral("xsth"));
        QCOMPARE(d->tsl()->value(), -1.0);
        d->tsl()->setValue(4);
        d->btnOKClick();
    });
    w->btnModiClick();
    QCOMPARE(stockfixture::rows(QStringLiteral("select th_sl,th_zje,th_zhje from jxc_xsthsp where gl_djh=? order by id"),
                                {kNumber}),
             QStringLiteral("2:13:13/4:26:-6.5"));
    QCOMPARE(w->entryLineCount(), 2);
    QCOMPARE(w->lysje()->text(), QStringLiteral("￥39.00"));
}

void TestXsthAdd::confirmIntoTheReturnBeingEntered()
{
    openPicker();
    QVERIFY(w->btnSeleGhs()->isEnabled());
    selectRows(p->gridGoods1(), {"A", "C"});
    p->btnSeleClick();
    db::runSql(QStringLiteral("update jxc_tempspxf set g_xlh='SN1',ts_sl=3,ts_zje=24,ts_zsl=3,ts_zcb=4.5 where g_sn='A'"));
    p->btnOKClick();
    QVERIFY(!p->isVisible());
    QCOMPARE(stockfixture::rows(QStringLiteral("select g_sn,th_dj,th_sl,th_zje,th_dzl,th_zhje,g_zhxs,th_zsl,dw_name,"
                                               "th_cbj,th_zcb,g_xlh,a_name from jxc_xsthsp where gl_djh=? order by id"),
                                {kNumber}),
             QStringLiteral("A:8:3:24:1:24:1:3:个:1.5:4.5:SN1:admin/C:8:1:8:1:8:1:1:个:1.5:1.5::admin"));
    QCOMPARE(basket(), QString());
    QCOMPARE(w->entryLineCount(), 2);
    QVERIFY(!w->btnSeleGhs()->isEnabled());
    QCOMPARE(w->lysje()->text(), QStringLiteral("￥32.00"));
}

// From the keyboard at 1024x768: F2 on the return, F8 and F5 in the picker. The due label
// carries its own "￥", so the window's separate sign stays hidden after the copy.
void TestXsthAdd::copiedGoodsShowTheDueWithOneSign()
{
    w->showMaximized();
    w->tnote()->setFocus();
    testenv::inModal<TF_Xsth_Add>([](TF_Xsth_Add *picker) {
        // Two goods at once go into the basket without the line dialog.
        selectRows(picker->gridGoods1(), {"A", "C"});
        QTest::keyClick(picker, Qt::Key_F8);
        QTest::keyClick(picker, Qt::Key_F5);
    });
    QTest::keyClick(w->tnote(), Qt::Key_F2);
    QCOMPARE(w->entryLineCount(), 2);
    QCOMPARE(w->lysje()->text(), QStringLiteral("￥16.00"));
    QVERIFY(!w->lFlag()->isVisible());
    keepShot(w, QStringLiteral("xsth_due_one_sign"));
}

void TestXsthAdd::confirmMovesLinesToAFreshNumber()
{
    openPicker();
    selectRows(p->gridGoods1(), {"A", "E"});
    p->btnSeleClick();
    // Meanwhile another operator stored lines under the number shown.
    stockfixture::customerReturnLine(kNumber, QStringLiteral("E"), 1, 1, 0);
    db::runSql(QStringLiteral("update jxc_xsthsp set a_name='other' where gl_djh=?"), {kNumber});
    p->btnOKClick();
    QCOMPARE(w->jsn()->text(), QStringLiteral("XT16110310002"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_xsthsp where gl_djh='XT16110310002' and a_name='admin'")),
             QStringLiteral("2"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_xsthsp where gl_djh=?"), {kNumber}), QStringLiteral("1"));
    QCOMPARE(w->entryLineCount(), 2);
}

void TestXsthAdd::confirmIntoAPendingReturn()
{
    SysPara.cs_xt = QStringLiteral("True");
    stockfixture::sale(QStringLiteral("XS16110100001"), QStringLiteral("100003"), QStringLiteral("2016-11-01"), 0, 0);
    stockfixture::saleLine(QStringLiteral("XS16110100001"), QStringLiteral("E"), 1, 10, 1.5);
    stockfixture::customerReturn(kNumber, QStringLiteral("100003"), QStringLiteral("2016-11-03"), -7, -7);
    stockfixture::customerReturnLine(kNumber, QStringLiteral("E"), 1, 7, 1.5);
    w->cxPage()->setCurrentIndex(1);
    QCOMPARE(w->pending()->selectedNumber(), kNumber);
    // The picker runs over the pending return, for its customer (type 1003: g_sj3).
    testenv::inModal<TF_Xsth_Add>([](TF_Xsth_Add *a) {
        QCOMPARE(a->partySn(), QStringLiteral("100003"));
        QCOMPARE(listed(a->gridGoods1()), QStringList{"E"});
        selectRows(a->gridGoods1(), {"E"});
        SysPara.cs_tmzdsc = QStringLiteral("True");
        a->AutoSelect();
        a->btnOKClick();
    });
    w->pending()->btnAdd()->click();
    QCOMPARE(curKhSn, QStringLiteral("100002"));
    QCOMPARE(addMode, QStringLiteral("xsth"));
    QCOMPARE(stockfixture::rows(QStringLiteral("select th_dj,th_zhje from jxc_xsthsp where gl_djh=? order by id"), {kNumber}),
             QStringLiteral("7:/7:7"));
    // The pending return's amounts follow its lines.
    QCOMPARE(row(QStringLiteral("select th_yfje,th_sfje from jxc_xsthd where gl_djh=?"), {kNumber}), QStringLiteral("-14/-14"));
    QVERIFY(!w->btnSeleGhs()->isEnabled());
}

void TestXsthAdd::closingQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("left");
    QTest::newRow("Yes copies") << int(msg::Answer::Yes) << true << "1" << "";
    QTest::newRow("No empties the basket") << int(msg::Answer::No) << true << "0" << "";
    QTest::newRow("Cancel stays") << int(msg::Answer::Cancel) << false << "0" << "A:1@8";
}

void TestXsthAdd::closingQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QString, lines);
    QFETCH(QString, left);
    openPicker();
    selectRows(p->gridGoods1(), {"A"});
    SysPara.cs_tmzdsc = QStringLiteral("True");
    p->AutoSelect();
    msg::queueAnswer(msg::Answer(answer));
    p->reject();
    QCOMPARE(msg::shownTexts(), QStringList{kCloseQuestion});
    QCOMPARE(msg::shown().constFirst().caption, QStringLiteral("信息提醒"));
    QCOMPARE(!p->isVisible(), closed);
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_xsthsp where gl_djh=?"), {kNumber}), lines);
    QCOMPARE(basket(), left);
    if (!closed) {
        msg::queueAnswer(msg::Answer::No);
        p->reject();
    }
}

void TestXsthAdd::noGoodsWithoutCustomer()
{
    w->tkh()->setText(QStringLiteral("  "));
    w->btnAddOld()->click();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("请选择客户！")});
    QCOMPARE(msg::shown().constFirst().caption, QStringLiteral("系统提示"));
    QVERIFY(!p->isVisible());
}

JXC_TEST_MAIN_1024(TestXsthAdd)
#include "tst_xsth_add.moc"
