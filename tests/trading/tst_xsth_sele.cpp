// The customer return line dialog: the price the customer's level and quote propose (the
// quote for a new line whatever cs_xsdj says), a unit's own level price, the amount as
// price × quantity with its rounding, the unit cost from the average cost and the unit's
// factor, the refusal of quantity 0 and the acceptance of a negative one, the price-level
// picker and the price right, the history by customer, and the rows each job writes.

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "masterdata/masterdata.h"
#include "masterdata/price.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/pickerinput.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/trading.h"
#include "trading/xsth_sele.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using pickerinput::customerOfType;
using pickerinput::pickUnit;
using pickerinput::type;
using stockfixture::row;
using stockfixture::value;

namespace {

// The pending customer return that init creates for customer 100003, with one line of goods A.
const QString kReturn = QStringLiteral("XT16110300001");
// The column order matches the slash-joined strings in confirmedLine_data.
const QString kLineRow = QStringLiteral("select th_dj,th_sl,th_zje,th_zhje,g_zhxs,th_zsl,dw_name,g_sptm,th_cbj,th_zcb,t_ph "
                                        "from jxc_xsthsp where id=?");

// A screenshot is written only when JXC_REPORT_SHOTS names a folder, so ordinary runs write no
// files.
void keepShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("JXC_REPORT_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(QStringLiteral("%1/%2.png").arg(dir, name));
}

} // namespace

class TestXsthSele : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Each test starts from a fresh session and module registry, so the parameters and rows set
    // here are its only state; the tests change these values one at a time.
    void init()
    {
        stockfixture::freshSession();
        modules::reset();
        trading::registerWindows();
        masterdata::registerWindows();
        SysPara.cs_fzdw = QStringLiteral("False");
        SysPara.cs_kc = QStringLiteral("0");
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_xgdj = QStringLiteral("True");
        SysPara.cs_possk = QStringLiteral("True");
        SysPara.cs_activate = QStringLiteral("False");
        SysPara.cs_xsdj = QStringLiteral("0");
        showSalePrice = true;
        addMode = QStringLiteral("xsth");
        // A: no stock at average cost 1.5; levels 10, 11, 11.5, 12; a box of 12.
        stockfixture::goods(QStringLiteral("A"), 0, 1.5);
        db::runSql(QStringLiteral("update jxc_goods set g_sj=10,g_sj1=11,g_sj2=11.5,g_sj3=12 where g_sn='A'"));
        // The box has factor 12 and its own level prices; for type 1002 it proposes 130, and its
        // unit cost is 1.5 × 12 = 18.
        db::insertRow(QStringLiteral("jxc_goodsdw"), {{"g_sn", "A"}, {"dw_name", QStringLiteral("箱")}, {"g_sptm", "BOX12"},
                                                     {"g_zhxs", 12}, {"g_sj", 100}, {"g_sj2", 130}});
        customerOfType(QStringLiteral("100002"), QStringLiteral("1002"));
        customerOfType(QStringLiteral("100003"), QStringLiteral("1003"));
        // A new line is priced for curKhSn; a line of the pending return is priced for that
        // return's customer.
        curKhSn = QStringLiteral("100002");
        stockfixture::customerReturn(kReturn, QStringLiteral("100003"), QStringLiteral("2016-11-03"), -10, -10);
        stockfixture::customerReturnLine(kReturn, QStringLiteral("A"), 1, 10, 1.5);
        lineId = value(QStringLiteral("select id from jxc_xsthsp where gl_djh=?"), {kReturn}).toLongLong();
        // th_zhje is set to 10 so confirmedLine can show that editing the line leaves it
        // unchanged.
        db::runSql(QStringLiteral("update jxc_xsthsp set th_zhje=10 where id=?"), {lineId});
    }
    void cleanup()
    {
        // A dialog left open is rejected and the globals open() set are cleared, so no mode, goods
        // or line leaks into the next test.
        if (F_Xsth_Sele)
            F_Xsth_Sele->reject();
        seleMode.clear();
        curGoodsSn.clear();
        addMode.clear();
        linedialog::curLineId = -1;
        msg::clearShown();
    }

    void proposedPriceQuoteAndUnit();
    void confirmedLine_data();
    void confirmedLine();
    void zeroRefusedNegativeAccepted();
    void priceLevelPickerAndPriceRight();
    void historyByCustomer();
    void basketRowsOfThePicker();

private:
    // The dialog reads these globals when it opens, so they must be set before the window is
    // fetched; row -1 means no stored line.
    TF_Xsth_Sele *open(const QString &mode, const QString &goods, qint64 row = -1)
    {
        seleMode = mode;
        curGoodsSn = goods;
        linedialog::curLineId = row;
        auto *d = testenv::moduleWindow<TF_Xsth_Sele>("TF_Xsth_Sele");
        d->show();
        d->activateWindow();
        // Activation is awaited because some checks depend on focus; a failure only warns.
        if (!QTest::qWaitForWindowActive(d))
            qWarning("line dialog not active");
        return d;
    }
    qint64 lineId = -1;
};

void TestXsthSele::proposedPriceQuoteAndUnit()
{
    TF_Xsth_Sele *d = open(QStringLiteral("xsth_add"), QStringLiteral("A"));
    QCOMPARE(d->windowTitle(), QStringLiteral("商品信息(销售退货)"));
    QCOMPARE(d->priceCustomer(), QStringLiteral("100002"));
    // Type 1002: g_sj2; no amount to enter.
    QCOMPARE(d->tgsj()->value(), 11.5);
    // A new line proposes quantity 1.
    QCOMPARE(d->tsl()->value(), 1.0);
    QVERIFY(!d->tzje()->isVisibleTo(d));
    QVERIFY(d->tsl()->hasFocus());
    QCOMPARE(d->gkc()->text(), QStringLiteral("0"));
    keepShot(d, QStringLiteral("TF_Xsth_Sele"));
    d->reject();

    // A quote replaces the level for a new line even with cs_xsdj not "1"; an extra unit
    // reads its own level price.
    SysPara.cs_fzdw = QStringLiteral("True");
    db::insertRow(QStringLiteral("jxc_khbj"), {{"g_sn", "A"}, {"kh_sn", "100002"}, {"kb_dj", 9}, {"kb_date", "2016-11-01"}});
    d = open(QStringLiteral("xsth_add"), QStringLiteral("A"));
    QCOMPARE(d->tgsj()->value(), 9.0);
    QCOMPARE(d->comDw()->count(), 2);
    // Index 1 is the box at its own price of 130; going back to index 0 gives the level price
    // 11.5, not the quote of 9.
    pickUnit(d->comDw(), 1);
    QCOMPARE(d->tgsj()->value(), 130.0);
    pickUnit(d->comDw(), 0);
    QCOMPARE(d->tgsj()->value(), 11.5);
    d->reject();

    // A pending return's line opens with its own values, priced for its own customer.
    db::runSql(QStringLiteral("update jxc_xsthsp set dw_name=?,th_sl=3,t_ph='n' where id=?"), {QStringLiteral("箱"), lineId});
    addMode = QStringLiteral("xsth_wsh");
    d = open(QStringLiteral("xsth_modish"), QStringLiteral("A"), lineId);
    QCOMPARE(d->priceCustomer(), QStringLiteral("100003"));
    QCOMPARE(d->tgsj()->value(), 10.0);
    QCOMPARE(d->tsl()->value(), 3.0);
    QCOMPARE(d->comDw()->currentText(), QStringLiteral("箱"));
    QCOMPARE(d->dwname()->text(), QStringLiteral("箱"));
    QCOMPARE(d->tnote()->text(), QStringLiteral("n"));
    // Pricing for the pending return's customer leaves the session's customer as it was.
    QCOMPARE(curKhSn, QStringLiteral("100002"));
}

void TestXsthSele::confirmedLine_data()
{
    // Whether the box is picked, whether cs_zjews rounds totals, the price and quantity typed, and
    // the row expected in storage.
    QTest::addColumn<bool>("box");
    QTest::addColumn<bool>("rounded");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("stored");
    // th_dj, th_sl, th_zje, th_zhje (unchanged), g_zhxs, th_zsl, dw_name, g_sptm, th_cbj, th_zcb, t_ph
    QTest::newRow("box of 12, 2 at average cost 1.5")
        << true << false << "100" << "2" << QStringLiteral("100/2/200/10/12/24/箱/BOX12/18/36/");
    // 3.333 × 3 = 9.999, stored as 10.
    QTest::newRow("3.333 × 3 rounded") << false << true << "3.333" << "3" << QStringLiteral("3.333/3/10/10/1/3/个//1.5/4.5/");
    // Without 2-place totals the amount is still the figure the dialog shows, at the amount decimals.
    QTest::newRow("3.333 × 3 at the amount decimals") << false << false << "3.333" << "3" << QStringLiteral("3.333/3/10/10/1/3/个//1.5/4.5/");
    // 5 × -2 = -10 and cost 1.5 × -2 = -3, so the minus sign carries into every total.
    QTest::newRow("negative quantity") << false << false << "5" << "-2" << QStringLiteral("5/-2/-10/10/1/-2/个//1.5/-3/");
}

void TestXsthSele::confirmedLine()
{
    QFETCH(bool, box);
    QFETCH(bool, rounded);
    QFETCH(QString, price);
    QFETCH(QString, qty);
    QFETCH(QString, stored);
    SysPara.cs_fzdw = box ? QStringLiteral("True") : QStringLiteral("False");
    SysPara.cs_zjews = rounded ? QStringLiteral("True") : QStringLiteral("False");
    // Mode "xsth" with lineId edits the stored return line in place.
    TF_Xsth_Sele *d = open(QStringLiteral("xsth"), QStringLiteral("A"), lineId);
    QCOMPARE(d->mode(), QStringLiteral("xsth"));
    if (box)
        pickUnit(d->comDw(), 1);
    d->tgsj()->setValue(price.toDouble());
    type(d->tsl(), qty);
    d->btnOKClick();
    QVERIFY(!d->isVisible());
    QCOMPARE(msg::shownTexts(), QStringList());
    QCOMPARE(row(kLineRow, {lineId}), stored);
}

void TestXsthSele::zeroRefusedNegativeAccepted()
{
    TF_Xsth_Sele *d = open(QStringLiteral("xsth_add"), QStringLiteral("A"));
    // Quantity 0 is refused with a message; the dialog stays open and no temporary row is written.
    type(d->tsl(), QStringLiteral("0"));
    d->btnOKClick();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("数量不能为0！")});
    QCOMPARE(msg::shown().constFirst().caption, QStringLiteral("系统提示"));
    QVERIFY(d->isVisible());
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_tempspxf")), QStringLiteral("0"));
    // The minus key goes in; no stock test for goods coming back.
    type(d->tsl(), QStringLiteral("-2"));
    QCOMPARE(d->tsl()->value(), -2.0);
    d->btnOKClick();
    QVERIFY(!d->isVisible());
    // The count stays at 1, so the negative quantity raised no new message.
    QCOMPARE(msg::shownTexts().size(), 1);
    // The proposed 11.5 × -2 = -23, cost 1.5 × -2 = -3, written under the operator admin.
    QCOMPARE(row(QStringLiteral("select ts_dj,ts_sl,ts_zje,ts_dzl,ts_zsl,ts_cbj,ts_zcb,a_name from jxc_tempspxf")),
             QStringLiteral("11.5/-2/-23/1/-2/1.5/-3/admin"));
}

void TestXsthSele::priceLevelPickerAndPriceRight()
{
    TF_Xsth_Sele *d = open(QStringLiteral("xsth_add"), QStringLiteral("A"));
    type(d->tsl(), QStringLiteral("2"));
    QVERIFY(d->btnSpsj()->isEnabled());
    // The handler must be registered before the click, because the click blocks until the modal
    // price picker closes; level 3 is 12, and 12 × 2 = 24.
    testenv::inModal<TF_Price>([](TF_Price *p) {
        QCOMPARE(retValue, QStringLiteral("xsth"));
        QCOMPARE(p->gsn()->text(), QStringLiteral("A"));
        p->choosePrice(3);
    });
    d->btnSpsj()->click();
    // retValue, set to "xsth" while the picker is open, is empty again once it closes.
    QVERIFY(retValue.isEmpty());
    QCOMPARE(d->tgsj()->value(), 12.0);
    d->btnOKClick();
    QCOMPARE(value(QStringLiteral("select ts_zje from jxc_tempspxf")), QStringLiteral("24"));

    // Without cs_xgdj the proposed price stays.
    SysPara.cs_xgdj = QStringLiteral("False");
    d = open(QStringLiteral("xsth_add"), QStringLiteral("A"));
    QVERIFY(!d->tgsj()->isEnabled());
    QVERIFY(!d->btnSpsj()->isEnabled());
    d->reject();
    // Without the sale-price right no price shows, and the level price still goes in.
    showSalePrice = false;
    d = open(QStringLiteral("xsth_add"), QStringLiteral("A"));
    QVERIFY(!d->tgsj()->isVisibleTo(d));
    QVERIFY(!d->btnSpsj()->isVisibleTo(d));
    QVERIFY(!d->historyGrid()->column(QStringLiteral("ls_dj"))->isVisible());
    d->btnOKClick();
    // The newest row is read, because the row from the first part of the test is still there; 11.5
    // × 1 = 11.5.
    QCOMPARE(value(QStringLiteral("select ts_zje from jxc_tempspxf order by id desc")), QStringLiteral("11.5"));
}

void TestXsthSele::historyByCustomer()
{
    // Pending and audited sales both count; with cs_activate on only the customer's.
    stockfixture::sale(QStringLiteral("XS16110100001"), QStringLiteral("100003"), QStringLiteral("2016-11-01"), 0, 0);
    stockfixture::saleLine(QStringLiteral("XS16110100001"), QStringLiteral("A"), 1, 12, 4);
    stockfixture::sale(QStringLiteral("XS16110200001"), QStringLiteral("100002"), QStringLiteral("2016-11-02"), 0, 0);
    stockfixture::saleLine(QStringLiteral("XS16110200001"), QStringLiteral("A"), 2, 11.5, 4);
    // ls_status 1 marks the second sale, to 100002, as audited; the first one, to 100003, stays
    // pending.
    db::runSql(QStringLiteral("update jxc_lsxsd set ls_status=1 where gl_djh='XS16110200001'"));
    TF_Xsth_Sele *d = open(QStringLiteral("xsth_add"), QStringLiteral("A"));
    QCOMPARE(d->historyGrid()->rowCount(), 2);
    // The later sale heads the grid.
    QCOMPARE(d->historyGrid()->text(0, QStringLiteral("gl_djh")), QStringLiteral("XS16110200001"));
    d->reject();
    // With cs_activate on, only sales to the session's customer 100002 remain.
    SysPara.cs_activate = QStringLiteral("True");
    d = open(QStringLiteral("xsth_add"), QStringLiteral("A"));
    QCOMPARE(d->historyGrid()->rowCount(), 1);
    QCOMPARE(d->historyGrid()->text(0, QStringLiteral("ls_xsrq")), QStringLiteral("2016-11-02"));
}

void TestXsthSele::basketRowsOfThePicker()
{
    // A new basket row, then the same row changed: factor, base quantity and cost follow.
    SysPara.cs_fzdw = QStringLiteral("True");
    TF_Xsth_Sele *d = open(QStringLiteral("xsth_add"), QStringLiteral("A"));
    // The spaces around the note are trimmed when the row is stored.
    d->tnote()->setText(QStringLiteral("  坏了 "));
    d->btnOKClick();
    const qint64 id = value(QStringLiteral("select id from jxc_tempspxf")).toLongLong();
    // Mode "xsth_modi" with the temporary row's id reopens that row.
    d = open(QStringLiteral("xsth_modi"), QStringLiteral("A"), id);
    QCOMPARE(d->tnote()->text(), QStringLiteral("坏了"));
    pickUnit(d->comDw(), 1);
    type(d->tsl(), QStringLiteral("2"));
    d->btnOKClick();
    // 2 boxes at 130 give 260; base quantity 24; unit cost 18; total cost 36.
    QCOMPARE(row(QStringLiteral("select ts_dj,ts_sl,ts_zje,g_zhxs,ts_zsl,dw_name,g_sptm,ts_cbj,ts_zcb,t_ph "
                                "from jxc_tempspxf")),
             QStringLiteral("130/2/260/12/24/箱/BOX12/18/36/坏了"));
}

QTEST_MAIN(TestXsthSele)
#include "tst_xsth_sele.moc"
