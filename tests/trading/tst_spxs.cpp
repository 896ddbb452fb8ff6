// The sale window on the document window frame: barcode entry at the customer's price
// level, quote and auxiliary unit, the stock test of a scan, the customer chooser, the
// amount received, the save with its settlement balancing, log and rounding in one
// transaction, the default date, print on save, the entry print variables and the hiding
// of sale prices.

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "platform/data/valuetext.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/pickerinput.h"
#include "tests/common/shippedreport.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/partypanel.h"
#include "trading/spxs.h"
#include "trading/spxsentry.h"
#include "trading/trading.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;
using pickerinput::customerOfType;

namespace {

// Refusal a scan shows when stock is short and cs_kc is off. stockTestOfAScan compares it as the
// whole shown message.
const QString kRefused = QStringLiteral("库存数量小于销售数量，不能出库！");
// Question a short scan asks when cs_kc is on. The queued answer decides whether the line is
// added.
const QString kNegative = QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?");

// The rows of a select, columns joined by ":", rows by "/".
QString column(const QString &sql)
{
    // Reads the whole result in one go. An empty result gives an empty string, so comparing
    // against "" means no rows.
    const RowSet r = db::readRows(sql);
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < r.columnCount(); ++c)
            cells << r.text(i, c);
        // Cells are joined by ':' and rows by '/' at the return. For example, two lines of price
        // 50 and amount 50 give "50:50/50:50".
        out << cells.join(QLatin1Char(':'));
    }
    return out.join(QLatin1Char('/'));
}

} // namespace

// Each test gets a fresh session, registry, parameter set and sale window from init. Cleanup
// resets the process-wide values the window reads, so no test leaks into the next.
class TestSpxs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        // The SysPara values below are globals read by the window. They are reset here because
        // tests change them and nothing else restores them.
        stockfixture::freshSession();
        modules::reset();
        menuOpen = QStringLiteral("0");
        SysPara.cs_shdj = QStringLiteral("False");
        SysPara.cs_djrq = QStringLiteral("0");
        SysPara.cs_xsje = QStringLiteral("0");
        SysPara.cs_fzdw = QStringLiteral("False");
        SysPara.cs_kc = QStringLiteral("False");
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_djzddy = QStringLiteral("False");
        SysPara.cs_activatets = QStringLiteral("1");
        // Price columns and amount fields stay visible unless salePriceHidden turns this off.
        showSalePrice = true;
        spxsReport = QStringLiteral("spxs.fr3");
        // The print tests need the shipped spxs.fr3 layout. If it can't be found, init fails every
        // test here.
        QVERIFY(testenv::useShippedReport(QStringLiteral("spxs.fr3")));
        // A: 10 in stock at cost 4, levels 10 / 11 / 12 / 13 for the retail, 1st, 2nd and 3rd types.
        stockfixture::goods(QStringLiteral("A"), 10, 4);
        // Each level gets a distinct price, so a wrong level shows up as a wrong number. Retail
        // reads g_sj (10) and a type 1003 customer reads g_sj3 (12), as priceLevelAndQuote traces.
        db::runSql(QStringLiteral("update jxc_goods set g_sptm='6901',g_sj=10,g_sj1=11,g_sj2=11.5,g_sj3=12,g_sj4=13,"
                                  "g_sj5=14 where g_sn='A'"));
        stockfixture::goods(QStringLiteral("B"), 10, 30);
        // B has cost 30 and sells at 50 at both g_sj and g_sj3, so its price is the same for
        // retail and type 1003 customers.
        db::runSql(QStringLiteral("update jxc_goods set g_sptm='6902',g_sj=50,g_sj3=50 where g_sn='B'"));
        // 100003 is the type 1003 customer used throughout. The window starts on retail customer
        // 100001.
        customerOfType(QStringLiteral("100003"), QStringLiteral("1003"));
        // Created but not shown; open() shows it.
        w = new TF_Spxs;
        w->resize(1000, 700);
    }
    void cleanup()
    {
        delete w;
        w = nullptr;
        // curAdmin, shown messages and recorded reports are process-wide, so they are reset for
        // the next test.
        curAdmin = QStringLiteral("admin");
        msg::clearShown();
        report::recorded().clear();
    }

    void registeredUnderItsClassName();
    void numberCustomerAndDefaults();
    void priceLevelAndQuote();
    void auxiliaryUnitBarcode();
    void stockTestOfAScan_data();
    void stockTestOfAScan();
    void receivedFollowsDue();
    void customerChooser();
    void customerSearchReplacesItsText();
    void customerDialogsHandOver();
    void saveRefusalAndLog();
    void settlementBalancing_data();
    void settlementBalancing();
    void receivedRoundedHalfAwayFromZero();
    void saveIsOneTransaction();
    void dateFollowsThePreviousDocument();
    void printOnSave();
    void entryPrintVariables();
    void salePriceHidden();
    void dialogsThroughTheRegistry();
    void paymentByCode();
    void kitAndPaymentKeysWithTheCustomerPanelShown();

private:
    void open()
    {
        // Showing the window gives it its number, the default customer and the default settlement
        // index, as numberCustomerAndDefaults checks.
        w->show();
        QVERIFY(w->isVisible());
    }
    void scan(const QString &code)
    {
        // Calls the key-down handler directly instead of sending a key. The scan then runs
        // synchronously, and its line is in jxc_lsxssp when scan returns.
        w->tSptm()->setText(code);
        w->tSptmKeyDown();
    }
    void chooseCustomer(const QString &sn)
    {
        // Sets the field text and curKhSn directly, bypassing the chooser panel. The price of the
        // next scan follows curKhSn.
        w->tkh()->setText(value(QStringLiteral("select kh_name from jxc_khxx where kh_sn=?"), {sn}));
        curKhSn = sn;
    }
    TF_Spxs *w = nullptr;
};

void TestSpxs::registeredUnderItsClassName()
{
    // Registers the trading windows, then builds one by class name through the registry, so a
    // missing registration fails the cast.
    trading::registerWindows();
    QDialog *d = modules::window(QStringLiteral("TF_Spxs"), nullptr);
    QVERIFY(qobject_cast<TF_Spxs *>(d));
    QCOMPARE(d->windowTitle(), QStringLiteral("商品销售"));
}

void TestSpxs::numberCustomerAndDefaults()
{
    open();
    QCOMPARE(w->gldjh()->text(), QStringLiteral("XS16110310001"));
    QCOMPARE(w->tkh()->text(), QStringLiteral("普通客户"));
    QCOMPARE(curKhSn, QStringLiteral("100001"));
    // Index 1 is the default. Index 0 is the settlement by amount paid that settlementBalancing
    // exercises.
    QCOMPARE(w->comJsfs()->currentIndex(), 1);
    QCOMPARE(w->comJsfs()->itemText(0), QStringLiteral("按实付款结算"));
    QVERIFY(!w->khPanel()->isVisible());
    QVERIFY(w->barcodePanel()->isVisible());
    QCOMPARE(w->btnAddOld()->text(), QStringLiteral("商品添加(F2)"));
    // A save gives the next number and a fresh document with the default customer.
    chooseCustomer(QStringLiteral("100003"));
    scan(QStringLiteral("6901"));
    // The save stores the header with status 0, then resets the entry: next number, default
    // customer again and no lines.
    w->btnOKClick();
    QCOMPARE(row(QStringLiteral("select gl_djh,kh_sn,ls_status from jxc_lsxsd")), QStringLiteral("XS16110310001/100003/0"));
    QCOMPARE(w->gldjh()->text(), QStringLiteral("XS16110310002"));
    QCOMPARE(curKhSn, QStringLiteral("100001"));
    QCOMPARE(w->entryLineCount(), 0);
}

void TestSpxs::priceLevelAndQuote()
{
    open();
    // The retail customer gets g_sj; a customer of type 1003 g_sj3.
    scan(QStringLiteral("6901"));
    chooseCustomer(QStringLiteral("100003"));
    scan(QStringLiteral("6901"));
    // The customer's quote replaces the level.
    db::insertRow(QStringLiteral("jxc_khbj"), {{"g_sn", "A"}, {"kh_sn", "100003"}, {"kb_dj", 11}, {"kb_date", "2016-11-01"}});
    // Scanning the goods code rather than the barcode also finds A, and the quote of 11 wins over
    // the level price.
    scan(QStringLiteral("A"));
    // A customer number that is nowhere counts as retail.
    curKhSn = QStringLiteral("999999");
    scan(QStringLiteral("6901"));
    // Lines in scan order: 10 retail, 12 at the type 1003 level, 11 quoted, 10 for the unknown
    // customer.
    QCOMPARE(column(QStringLiteral("select ls_dj from jxc_lsxssp order by id")), QStringLiteral("10/12/11/10"));
    // The level-priced line has quantity 1 at rate 1, amount 12, factor 1 giving base quantity 1,
    // cost 4 per unit and total cost 4. An empty t_zp marks it as sold, not a gift, and the
    // operator is stored.
    QCOMPARE(row(QStringLiteral("select ls_sl,ls_zje,ls_dzl,ls_zhje,g_zhxs,ls_zsl,dw_name,g_sptm,ls_cbj,ls_zcb,t_zp,a_name "
                                "from jxc_lsxssp where ls_dj=12")),
             QStringLiteral("1/12/1/12/1/1/个/6901/4/4//admin"));
    QCOMPARE(w->entryLineCount(), 4);
    // Due is the sum of the four amounts: 10 + 12 + 11 + 10 = 43.
    QCOMPARE(w->tyfje()->value(), 43.0);
    // The grid's name carries no gift tag for a sold line; the price after the rate shows.
    QCOMPARE(w->cxGrid()->text(0, QStringLiteral("g_name")), QStringLiteral("商品A"));
    // Row 1 is the 12 line; at rate 1 its shown price is 12.00.
    QCOMPARE(w->cxGrid()->text(1, QStringLiteral("sj")), QStringLiteral("￥12.00"));
}

void TestSpxs::auxiliaryUnitBarcode()
{
    // A box unit of A with barcode BOX12, 12 base units and its own prices: 110 at g_sj and 130 at
    // g_sj3.
    db::insertRow(QStringLiteral("jxc_goodsdw"), {{"g_sn", "A"}, {"dw_name", QStringLiteral("箱")}, {"g_sptm", "BOX12"},
                                                 {"g_zhxs", 12}, {"g_sj", 110}, {"g_sj3", 130}, {"g_pjjj", 0}});
    db::insertRow(QStringLiteral("jxc_khbj"), {{"g_sn", "A"}, {"kh_sn", "100003"}, {"kb_dj", 11}, {"kb_date", "2016-11-01"}});
    open();
    chooseCustomer(QStringLiteral("100003"));
    // Without auxiliary units the box's barcode is unknown.
    scan(QStringLiteral("BOX12"));
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("没有找到与该条码匹配的商品，请检查！")});
    // With cs_fzdw set, the scan also looks up barcodes in jxc_goodsdw.
    SysPara.cs_fzdw = QStringLiteral("True");
    scan(QStringLiteral("BOX12"));
    // The unit's own level price replaces the quote; base quantity and cost follow the factor.
    QCOMPARE(row(QStringLiteral("select g_sn,dw_name,ls_sl,ls_dj,ls_zje,g_zhxs,ls_zsl,g_sptm,ls_cbj,ls_zcb from jxc_lsxssp")),
             QStringLiteral("A/箱/1/130/130/12/12/BOX12/48/48"));
}

void TestSpxs::stockTestOfAScan_data()
{
    QTest::addColumn<double>("stock");
    QTest::addColumn<QString>("kc");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("answer");   // -1 no question expected
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("lines");
    // 0.5 in stock is short of one unit and is refused without a question. 5 passes a box scan
    // although the box holds 12 base units. With cs_kc on, stocks of 0 and −2 are short and the
    // queued answer decides. cs_kc is given as both "False"/"0" and "True"/"1".
    QTest::newRow("cs_kc off, 0.5 refused") << 0.5 << "False" << "6901" << -1 << kRefused << 0;
    QTest::newRow("cs_kc off, 5 lets a box of 12 through") << 5.0 << "0" << "BOX12" << -1 << "" << 1;
    QTest::newRow("cs_kc on, 0 asks, No") << 0.0 << "True" << "6901" << int(msg::Answer::No) << kNegative << 0;
    QTest::newRow("cs_kc on, -2 asks, Yes") << -2.0 << "1" << "6901" << int(msg::Answer::Yes) << kNegative << 1;
}

void TestSpxs::stockTestOfAScan()
{
    QFETCH(double, stock);
    QFETCH(QString, kc);
    QFETCH(QString, code);
    QFETCH(int, answer);
    QFETCH(QString, shown);
    QFETCH(int, lines);
    // Auxiliary units are on in every row, so BOX12 resolves wherever it is scanned.
    SysPara.cs_fzdw = QStringLiteral("True");
    SysPara.cs_kc = kc;
    db::insertRow(QStringLiteral("jxc_goodsdw"), {{"g_sn", "A"}, {"dw_name", QStringLiteral("箱")}, {"g_sptm", "BOX12"},
                                                 {"g_zhxs", 12}, {"g_sj", 110}});
    // Overrides the stock of 10 that init gave A.
    db::runSql(QStringLiteral("update jxc_goods set g_kc=? where g_sn='A'"), {stock});
    open();
    // An answer is queued only for rows that expect the question.
    if (answer >= 0)
        msg::queueAnswer(msg::Answer(answer));
    scan(code);
    QCOMPARE(msg::shownTexts(), shown.isEmpty() ? QStringList() : QStringList{shown});
    if (!shown.isEmpty())
        QCOMPARE(msg::shown().constFirst().caption, answer >= 0 ? msg::captionQuestion : msg::captionInfo);
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_lsxssp")).toInt(), lines);
    // A refused scan keeps the code for another look.
    QCOMPARE(w->tSptm()->text().isEmpty(), lines == 1);
}

void TestSpxs::receivedFollowsDue()
{
    open();
    scan(QStringLiteral("6901"));
    // cs_xsje is "0" from init, so the next scan overwrites the typed 1 with the new due amount:
    // 10 + 50 = 60.
    w->tssje()->setValue(1);
    scan(QStringLiteral("6902"));
    QCOMPARE(w->tyfje()->value(), 60.0);
    QCOMPARE(w->tssje()->value(), 60.0);
    // 零: a typed amount stays.
    SysPara.cs_xsje = QStringLiteral("1");
    w->tssje()->setValue(5);
    // With cs_xsje "1", this scan raises due to 60 + 10 = 70 but leaves the typed 5.
    scan(QStringLiteral("6901"));
    QCOMPARE(w->tyfje()->value(), 70.0);
    QCOMPARE(w->tssje()->value(), 5.0);
    // The discount line never counts towards the amount due.
    db::insertRow(QStringLiteral("jxc_lsxssp"), {{"gl_djh", w->gldjh()->text()}, {"g_sn", "00000000"}, {"ls_zje", -3},
                                                {"a_name", "admin"}, {"t_zp", ""}});
    QCOMPARE(spxs::dueText(w->gldjh()->text()), QStringLiteral("70"));
    // A number with no lines gives an empty string, not "0".
    QCOMPARE(spxs::dueText(QStringLiteral("XS16110399999")), QString());
}

void TestSpxs::customerChooser()
{
    // 100004 gets type 1001, a telephone containing 777 and a contact. 100005 shares that contact
    // but is forbidden.
    stockfixture::customer(QStringLiteral("100004"), QStringLiteral("东城路8号"));
    db::runSql(QStringLiteral("update jxc_khxx set kt_sn='1001',kh_lxr='王五',kh_tele='020-777' where kh_sn='100004'"));
    customerOfType(QStringLiteral("100005"), QStringLiteral("1002"));
    db::runSql(QStringLiteral("update jxc_khxx set kh_forbid=1,kh_lxr='王五' where kh_sn='100005'"));
    open();
    // Typing in the customer field opens the chooser filtered on telephone, contact, address ...
    w->tkh()->clear();
    // Typing into the cleared field opens the panel filtered by the text, and only 100004 has 777
    // in its telephone.
    QTest::keyClicks(w->tkh(), QStringLiteral("777"));
    QVERIFY(w->khPanel()->isVisible());
    QCOMPARE(w->khPanel()->grid()->rowCount(), 1);
    w->khPanel()->filter(QStringLiteral("王五"));
    QCOMPARE(w->khPanel()->grid()->rowCount(), 1);   // not the disabled customer
    w->khPanel()->filter(QStringLiteral("东城"));
    QCOMPARE(w->khPanel()->grid()->rowCount(), 1);
    // PTKH finds the retail customer, whose type name shows in ktname.
    w->khPanel()->filter(QStringLiteral("PTKH"));
    QCOMPARE(w->khPanel()->grid()->text(0, QStringLiteral("ktname")), QStringLiteral("零售客户"));
    // Filtering on the number leaves 100004 as the current row for F5.
    w->khPanel()->filter(QStringLiteral("100004"));
    // F5 takes the current row while the panel is shown.
    QTest::keyClick(w, Qt::Key_F5);
    QVERIFY(!w->khPanel()->isVisible());
    QCOMPARE(w->tkh()->text(), QStringLiteral("客户100004"));
    QCOMPARE(curKhSn, QStringLiteral("100004"));
    // Choosing a customer writes no header; only a save does.
    QVERIFY(value(QStringLiteral("select count(*) from jxc_lsxsd")) == QLatin1String("0"));
    // The button shows the list; Esc hides it and leaves the window open.
    w->btnSeleGhsClick();
    QVERIFY(w->khPanel()->isVisible());
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!w->khPanel()->isVisible());
    QVERIFY(w->isVisible());
    // Lines already entered keep their price when the customer changes.
    scan(QStringLiteral("6901"));
    chooseCustomer(QStringLiteral("100003"));
    QCOMPARE(value(QStringLiteral("select ls_dj from jxc_lsxssp")), QStringLiteral("11"));
}

// At 1024×768, from the keyboard: the button opens the whole list on the customer of the
// field with an empty search; what is typed next replaces, never extends, the last search;
// F2 selects the search text so new typing replaces it too.
void TestSpxs::customerSearchReplacesItsText()
{
    // A second type 1003 customer, so the full list has at least two rows.
    customerOfType(QStringLiteral("100004"), QStringLiteral("1003"));
    w->resize(1024, 768);
    open();
    // Key clicks go to the focus widget, so the window must be active before the keyboard steps.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    PartyPanel *p = w->khPanel();
    chooseCustomer(QStringLiteral("100003"));
    QTest::mouseClick(w->btnSeleGhs(), Qt::LeftButton);
    QVERIFY(p->isVisible());
    // The button moves focus into the panel's search field.
    QCOMPARE(QApplication::focusWidget(), p->tkey());
    const int all = p->grid()->rowCount();
    QVERIFY(all >= 2);
    // Before any search, the current row is the field's customer, 100003.
    QCOMPARE(p->query()->rows().text(p->grid()->currentRow(), QStringLiteral("kh_sn")), QStringLiteral("100003"));
    QTest::keyClicks(p->tkey(), QStringLiteral("100004"));
    QCOMPARE(p->grid()->rowCount(), 1);
    QTest::keyClick(w, Qt::Key_F5);
    QCOMPARE(w->tkh()->text(), QStringLiteral("客户100004"));
    QCOMPARE(curKhSn, QStringLiteral("100004"));

    QTest::mouseClick(w->btnSeleGhs(), Qt::LeftButton);
    // Reopening clears the last search, lists every row again and puts the current row on the
    // newly chosen 100004.
    QCOMPARE(p->tkey()->text(), QString());
    QCOMPARE(p->grid()->rowCount(), all);
    QCOMPARE(p->query()->rows().text(p->grid()->currentRow(), QStringLiteral("kh_sn")), QStringLiteral("100004"));
    QTest::keyClicks(p->tkey(), QStringLiteral("100003"));
    QCOMPARE(p->grid()->rowCount(), 1);
    // F2 selects the search text, so typing into the focused widget replaces "100003" with
    // "100004" instead of appending.
    QTest::keyClick(w, Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("100004"));
    QCOMPARE(p->tkey()->text(), QStringLiteral("100004"));
    QCOMPARE(p->grid()->rowCount(), 1);
    QTest::keyClick(w, Qt::Key_Escape);
    // Esc closes only the panel.
    QVERIFY(!p->isVisible());
}

namespace {
// Holds one line per Recorder exec. It is shared across tests and cleared by each test that reads
// it.
QStringList seen;
// Registered in place of a window, its exec records the global hand-over values at the moment the
// window opens it. It shows nothing and returns Accepted.
class Recorder : public QDialog
{
public:
    Recorder(const QString &name, QWidget *o) : QDialog(o), m_name(name) {}
    int exec() override
    {
        // Format is name:retValue/curKhSn/seleMode/curGoodsSn/addMode, with empty values leaving
        // adjacent separators.
        seen << m_name + QLatin1Char(':') + retValue + QLatin1Char('/') + curKhSn + QLatin1Char('/') + seleMode +
                    QLatin1Char('/') + curGoodsSn + QLatin1Char('/') + addMode;
        if (m_name == QLatin1String("add"))
            stockfixture::customer(QStringLiteral("100009"));
        return Accepted;
    }

private:
    QString m_name;
};
} // namespace

void TestSpxs::customerDialogsHandOver()
{
    // Registered after init's reset, so these serve the panel's F8 and F9 keys in this test.
    modules::registerWindow(QStringLiteral("TF_Khgl_Add"), [](QWidget *o) { return new Recorder(QStringLiteral("add"), o); });
    modules::registerWindow(QStringLiteral("TF_Khgl_Modi"), [](QWidget *o) { return new Recorder(QStringLiteral("modi"), o); });
    seen.clear();
    open();
    w->btnSeleGhsClick();
    const int before = w->khPanel()->grid()->rowCount();
    // With the panel shown, F8 opens the add dialog with retValue "xs" and the document's customer
    // 100001.
    QTest::keyClick(w, Qt::Key_F8);
    // The new customer is listed (its type is set by the real dialog; here it gets one now).
    db::runSql(QStringLiteral("update jxc_khxx set kt_sn='1000' where kh_sn='100009'"));
    // The panel's query is reopened by hand to pick up the type set just above.
    w->khPanel()->query()->reopen();
    QCOMPARE(w->khPanel()->grid()->rowCount(), before + 1);
    // retValue is cleared once the add dialog returns.
    QVERIFY(retValue.isEmpty());
    // 修改(F9) hands the dialog the code of the current row; the document keeps its customer.
    w->khPanel()->filter(QStringLiteral("100003"));
    QTest::keyClick(w, Qt::Key_F9);
    // The modify dialog sees curKhSn 100003 from the panel's row and an empty retValue. Afterwards
    // curKhSn is back to 100001.
    QCOMPARE(seen, (QStringList{QStringLiteral("add:xs/100001///xs"), QStringLiteral("modi:/100003///xs")}));
    QCOMPARE(curKhSn, QStringLiteral("100001"));
}

void TestSpxs::saveRefusalAndLog()
{
    open();
    // With no lines the save refuses and writes nothing.
    w->btnOKClick();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("单据中没有业务发生，不能保存！")});
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6902"));
    // A customer field holding only spaces counts as no customer.
    w->tkh()->setText(QStringLiteral("   "));
    msg::clearShown();
    w->btnOKClick();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("请选择客户！")});
    chooseCustomer(QStringLiteral("100003"));
    w->tnote()->setText(QStringLiteral("  门市  "));
    w->btnOKClick();
    // Traced: due is 10 + 50 = 60, and received is also 60 because cs_xsje "0" keeps it equal to
    // due. The note is stored trimmed, status is 0, the discount is 0 and the settlement index is
    // the default 1. ck_sn, u_sn and checker stay empty.
    QCOMPARE(row(QStringLiteral("select gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,ls_note,a_name,ls_status,ls_checker,"
                                "ls_yhje,ls_th,ls_jsfs from jxc_lsxsd")),
             QStringLiteral("XS16110310001/100003//2016-11-03/60/60//门市/admin/0//0/0/1"));
    // The log counts the goods on the document: lines of A and B give 2.
    QCOMPARE(value(QStringLiteral("select log_note from jxc_log order by id desc LIMIT 1")),
             QStringLiteral("增加未审核销售单XS16110310001，共2种商品"));
}

void TestSpxs::settlementBalancing_data()
{
    QTest::addColumn<int>("jsfs");
    QTest::addColumn<QString>("xsjgts");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("lines");
    // Due is 100 (two goods at 50) against 90 received. Index 0 with cs_xsjgts "1": the header
    // keeps 100 and a −10 line takes the difference. Index 0 with "0": the 10 is spread over the
    // lines, 50 to 45 each, and due becomes 90. Index 1: nothing is balanced.
    QTest::newRow("index 0, discount line") << 0 << "1" << "100/90/0" << "50:50/50:50/0:-10";
    QTest::newRow("index 0, spread over the lines") << 0 << "0" << "90/90/0" << "45:45/45:45";
    QTest::newRow("index 1, 10 stays owed") << 1 << "1" << "100/90/1" << "50:50/50:50";
}

void TestSpxs::settlementBalancing()
{
    QFETCH(int, jsfs);
    QFETCH(QString, xsjgts);
    QFETCH(QString, header);
    QFETCH(QString, lines);
    SysPara.cs_xsjgts = xsjgts;
    // cs_xsje "1" keeps the typed 90 from being overwritten by the due amount.
    SysPara.cs_xsje = QStringLiteral("1");
    // A is repriced to 50 like B, so spreading 10 takes 5 from each line.
    db::runSql(QStringLiteral("update jxc_goods set g_sptm='6901',g_sj=50 where g_sn='A'"));
    open();
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6902"));
    QCOMPARE(w->tyfje()->value(), 100.0);
    w->tssje()->setValue(90);
    w->comJsfs()->setCurrentIndex(jsfs);
    w->btnOKClick();
    QCOMPARE(row(QStringLiteral("select ls_yfje,ls_sfje,ls_jsfs from jxc_lsxsd")), header);
    QCOMPARE(column(QStringLiteral("select ls_dj,ls_zje from jxc_lsxssp order by id")), lines);
}

void TestSpxs::receivedRoundedHalfAwayFromZero()
{
    // Rounding is on: 2.125 must become 2.13, where round-half-to-even would give 2.12.
    SysPara.cs_zjews = QStringLiteral("True");
    SysPara.cs_xsje = QStringLiteral("1");
    open();
    scan(QStringLiteral("6901"));
    w->tssje()->setValue(2.125);
    // Index 1, so no balancing changes the received amount before it is stored.
    w->comJsfs()->setCurrentIndex(1);
    w->btnOKClick();
    QCOMPARE(value(QStringLiteral("select ls_sfje from jxc_lsxsd")), QStringLiteral("2.13"));
}

void TestSpxs::saveIsOneTransaction()
{
    // Index 0 with cs_xsjgts "1" and 3 received against due 10 means the save must insert a −7
    // discount line.
    SysPara.cs_xsjgts = QStringLiteral("1");
    SysPara.cs_xsje = QStringLiteral("1");
    open();
    scan(QStringLiteral("6901"));
    w->tssje()->setValue(3);
    w->comJsfs()->setCurrentIndex(0);
    // The failure is armed after the scan, so only inserts the save makes into jxc_lsxssp fail.
    QVERIFY(testenv::injectFailure(QStringLiteral("jxc_lsxssp"), QStringLiteral("INSERT")));
    QVERIFY_THROWS_EXCEPTION(std::exception, w->btnOKClick());
    // Neither the header nor the log entry survives, and the scanned line keeps its amount of 10:
    // the save is undone as a whole.
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_lsxsd")), QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_log where log_note like '增加未审核%'")), QStringLiteral("0"));
    QCOMPARE(row(QStringLiteral("select gl_djh,ls_zje from jxc_lsxssp")), QStringLiteral("XS16110310001/10"));
}

void TestSpxs::dateFollowsThePreviousDocument()
{
    // cs_djrq "1": after a save, the next document keeps the previous document's date.
    SysPara.cs_djrq = QStringLiteral("1");
    open();
    // The first document after the main window opened the window is dated today.
    QCOMPARE(w->dateCg()->date(), QDate(2016, 11, 3));
    // Changing the date renumbers the document for that date.
    w->dateCg()->setDate(QDate(2016, 10, 31));
    QCOMPARE(w->gldjh()->text(), QStringLiteral("XS16103110001"));
    scan(QStringLiteral("6901"));
    w->btnOKClick();
    QCOMPARE(row(QStringLiteral("select gl_djh,ls_xsrq from jxc_lsxsd")), QStringLiteral("XS16103110001/2016-10-31"));
    // The next keeps the previous date, numbered for it.
    QCOMPARE(w->dateCg()->date(), QDate(2016, 10, 31));
    QCOMPARE(w->gldjh()->text(), QStringLiteral("XS16103110002"));
    // Opened again from the main window: today.
    w->hide();
    // menuOpen is reset to "0" before showing, as in init, and the shown window goes back to
    // today.
    menuOpen = QStringLiteral("0");
    w->show();
    QCOMPARE(w->dateCg()->date(), QDate(2016, 11, 3));
    // Without the parameter every document starts today.
    SysPara.cs_djrq = QStringLiteral("0");
    w->dateCg()->setDate(QDate(2016, 10, 30));
    scan(QStringLiteral("6901"));
    w->btnOKClick();
    // The typed date is dropped after the save.
    QCOMPARE(w->dateCg()->date(), QDate(2016, 11, 3));
}

void TestSpxs::printOnSave()
{
    open();
    scan(QStringLiteral("6901"));
    w->btnOKClick();
    // cs_djzddy is off, so the save records no print.
    QVERIFY(report::recorded().isEmpty());
    SysPara.cs_djzddy = QStringLiteral("True");
    chooseCustomer(QStringLiteral("100003"));
    scan(QStringLiteral("6902"));
    w->btnOKClick();
    QCOMPARE(report::recorded().size(), 1);
    QCOMPARE(report::recorded()[0].kind, report::Recorded::Print);
    QVERIFY(report::recorded()[0].file.endsWith(QLatin1String("spxs.fr3")));
    // The stored document: its line and its amounts in capitals.
    QVERIFY(report::recorded()[0].text.contains(QStringLiteral("商品B")));
    // Only the saved document is printed: B from the second save, not A from the first.
    QVERIFY(!report::recorded()[0].text.contains(QStringLiteral("商品A")));
    QVERIFY(report::recorded()[0].text.contains(QStringLiteral("伍拾元整")));
    // The print left the entry page on the next document.
    QCOMPARE(w->gldjh()->text(), QStringLiteral("XS16110310003"));
    // The data module query Q_GoodsPrin holds no rows after the print.
    QCOMPARE(TF_DataModule::instance()->query(QStringLiteral("Q_GoodsPrin"))->rows().rowCount(), 0);
}

void TestSpxs::entryPrintVariables()
{
    db::runSql(QStringLiteral("update jxc_khxx set kh_lxr='张三',kh_tele='138',kh_address='西街1号',kh_note='月结' "
                              "where kh_sn='100003'"));
    // An earlier receivable of 25 for customer 100003 supplies the running balance.
    db::insertRow(QStringLiteral("jxc_ysyfk"), {{"gl_djh", "XS16100110001"}, {"k_rq", "2016-10-01"}, {"k_ghskh", "100003"},
                                               {"k_type", "kh"}, {"k_yfje", 25}, {"k_sfje", 0}, {"k_ljje", 25}});
    // The arguments are customer text with spaces, number, date, note, due 100 and received 90.5,
    // as the checks below show.
    const PrintVars v = spxs::entryPrintVariables(
        {QStringLiteral(" 客户100003 "), QStringLiteral("100003"), QDate(2016, 11, 3), QStringLiteral("备注"), 100, 90.5});
    QVERIFY(v.clearFirst);
    // The customer text is trimmed.
    QCOMPARE(v.value(QStringLiteral("khName")), QStringLiteral("客户100003"));
    QCOMPARE(v.value(QStringLiteral("khLxr")) + v.value(QStringLiteral("khTele")) + v.value(QStringLiteral("khAddress")) +
                 v.value(QStringLiteral("khNote")),
             QStringLiteral("张三138西街1号月结"));
    QCOMPARE(v.value(QStringLiteral("jhDate")), QStringLiteral("2016-11-03"));
    // xxyh stays empty.
    QCOMPARE(v.value(QStringLiteral("xxyh")), QString());
    QCOMPARE(v.value(QStringLiteral("xxyf")), QStringLiteral("100"));
    QCOMPARE(v.value(QStringLiteral("xxsf")), QStringLiteral("90.5"));
    QCOMPARE(v.value(QStringLiteral("yf")), QStringLiteral("壹佰元整"));
    QCOMPARE(v.value(QStringLiteral("sf")), QStringLiteral("玖拾元伍角"));
    // Balance 25 + due 100 − received 90.5.
    QCOMPARE(v.value(QStringLiteral("ljqkje")), QStringLiteral("34.5"));
    QCOMPARE(v.value(QStringLiteral("comName")), SysPara.c_name);

    // The window prints the document being entered from its controls (mode "1").
    open();
    chooseCustomer(QStringLiteral("100003"));
    scan(QStringLiteral("6901"));
    report::Report r;
    // Mode "1" builds the variables from the window's controls for the number being entered.
    QVERIFY(w->setPrinPara(r, w->gldjh()->text(), QStringLiteral("1")));
    QVERIFY(r.showPreview());
    // Traced: the stored 25, plus due 10, minus received 10 (received follows due with cs_xsje
    // "0"), shows as 25.00.
    QVERIFY(report::recorded().constLast().text.contains(QStringLiteral("累计欠款：￥25.00")));
}

void TestSpxs::salePriceHidden()
{
    // Set before showing; the hide and show below apply the changed value.
    showSalePrice = false;
    open();
    const auto shown = [this](const char *f) { return w->cxGrid()->column(QString::fromLatin1(f))->isVisible(); };
    QVERIFY(!shown("ls_dj") && !shown("sj") && !shown("ls_zje"));
    // Quantity and rate columns stay visible.
    QVERIFY(shown("ls_sl") && shown("ls_dzl"));
    QVERIFY(!w->tyfje()->isVisibleTo(w) && !w->tssje()->isVisibleTo(w));
    w->hide();
    showSalePrice = true;
    w->show();
    QVERIFY(shown("ls_dj") && shown("sj") && shown("ls_zje"));
    QVERIFY(w->tyfje()->isVisibleTo(w) && w->tssje()->isVisibleTo(w));
    // The rate shows with four decimals.
    QCOMPARE(w->cxGrid()->column(QStringLiteral("ls_dzl"))->displayFormat(), QStringLiteral("0.0000;0.0000"));
}

void TestSpxs::dialogsThroughTheRegistry()
{
    // Each dialog name is bound to a Recorder named after it. The lambda captures the pointer to
    // the string literal.
    for (const char *name : {"TF_Spxs_Add", "TF_Spxs_Sele", "TF_Spxs_Sele2"})
        modules::registerWindow(QString::fromLatin1(name),
                                [name](QWidget *o) { return new Recorder(QString::fromLatin1(name), o); });
    seen.clear();
    open();
    // F2 opens the add picker with an empty retValue and addMode "xs".
    QTest::keyClick(w, Qt::Key_F2);
    scan(QStringLiteral("6901"));
    // A gift line of B with the tag is written directly. refreshEntry reloads the grid so it
    // becomes row 1.
    stockfixture::saleLine(w->gldjh()->text(), QStringLiteral("B"), 1, 0, 30, QStringLiteral("(赠品)"));
    w->refreshEntry();
    w->cxGrid()->setCurrentRow(0);
    // Modify on the sold line A opens TF_Spxs_Sele with seleMode "spxs" and goods A. On the gift
    // line B it opens TF_Spxs_Sele2 instead.
    w->btnModiClick();
    w->cxGrid()->setCurrentRow(1);
    w->btnModiClick();
    QCOMPARE(seen, (QStringList{QStringLiteral("TF_Spxs_Add:/100001///xs"), QStringLiteral("TF_Spxs_Sele:/100001/spxs/A/xs"),
                                QStringLiteral("TF_Spxs_Sele2:/100001/spxs/B/xs")}));
    // Both hand-over values are cleared after each dialog.
    QVERIFY(seleMode.isEmpty() && curGoodsSn.isEmpty());
    // The gift's name carries its tag.
    QCOMPARE(w->cxGrid()->text(1, QStringLiteral("g_name")), QStringLiteral("商品B(赠品)"));
}

void TestSpxs::paymentByCode()
{
    // Without online payment switched on, neither the button nor F6.
    SysPara.cs_wxzf = QStringLiteral("False");
    open();
    QVERIFY(!w->btnWxzf()->isVisible());
    QTest::keyClick(w, Qt::Key_F6);
    QVERIFY(msg::shownTexts().isEmpty());
    // Hidden and shown again after the parameters change.
    w->hide();
    SysPara.cs_wxzf = QStringLiteral("True");
    SysPara.cs_mchid = QStringLiteral("m1");
    SysPara.cs_key = QStringLiteral("k1");
    open();
    QVERIFY(w->btnWxzf()->isVisible());
    QTest::keyClick(w, Qt::Key_F6);
    // With no lines, F6 refuses before any dialog opens.
    QCOMPARE(msg::shownTexts().value(0), QStringLiteral("单据中没有业务发生，不能收款！"));
    // With lines the dialog gets number, amount and caller; the amount it leaves becomes
    // the received amount, and the hand-over strings are cleared.
    scan(QStringLiteral("6901"));
    QStringList handed;
    // The callback runs on the next modal dialog. It records the hand-over values, leaves 12.5 in
    // payValue and rejects.
    testenv::whenModal([&handed](QWidget *d) {
        handed << payDjh << payValue << dateChanged;
        payValue = QStringLiteral("12.5");
        static_cast<QDialog *>(d)->reject();
    });
    QTest::keyClick(w, Qt::Key_F6);
    // The dialog received the number, the due amount as numberText and "spxs" in dateChanged.
    QCOMPARE(handed, (QStringList{w->gldjh()->text(), valuetext::numberText(w->tyfje()->value()), QStringLiteral("spxs")}));
    // Although the dialog was rejected, the amount left in payValue becomes the received amount.
    QCOMPARE(w->tssje()->value(), 12.5);
    QVERIFY(payDjh.isEmpty() && payValue.isEmpty() && dateChanged.isEmpty());
    // Taking payment does not save the document.
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_lsxsd")), QStringLiteral("0"));
}

void TestSpxs::kitAndPaymentKeysWithTheCustomerPanelShown()
{
    // TF_Spxs_Clsele is recorded as "kit".
    modules::registerWindow(QStringLiteral("TF_Spxs_Clsele"),
                            [](QWidget *o) { return new Recorder(QStringLiteral("kit"), o); });
    SysPara.cs_wxzf = QStringLiteral("True");
    SysPara.cs_mchid = QStringLiteral("m1");
    SysPara.cs_key = QStringLiteral("k1");
    seen.clear();
    open();
    w->btnSeleGhsClick();
    QVERIFY(w->khPanel()->isVisible());
    // With the customer panel shown, F3 still opens the kit dialog, exactly once.
    QTest::keyClick(w, Qt::Key_F3);
    QCOMPARE(seen.size(), 1);
    QVERIFY(seen.constFirst().startsWith(QStringLiteral("kit:")));
    w->btnSeleGhsClick();
    QVERIFY(w->khPanel()->isVisible());
    // F6 likewise gets past the panel to the payment check, which refuses because there are no
    // lines.
    QTest::keyClick(w, Qt::Key_F6);
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("单据中没有业务发生，不能收款！")});
}

QTEST_MAIN(TestSpxs)
#include "tst_spxs.moc"
