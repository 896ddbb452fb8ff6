// Each trading window's pending and query pages in its own words: the labels, the columns
// of its lists in their order, the detail captions and footers; and each view's rows in
// the window's own order (a back-dated sale entered later, returns in entry order, the
// summaries by goods as entered).

#include "core/database/listquery.h"
#include "core/posting/audit.h"
#include "core/session/session.h"
#include "docframe/dockinds.h"
#include "docframe/docpending.h"
#include "docframe/docquery.h"
#include "platform/grid/datagrid.h"
#include "shell/modules.h"
#include "tests/common/listprint.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QLabel>
#include <QtTest>

using docframe::docWindowKind;

namespace {

// Joins the captions of the grid's visible columns in their on-screen order with "/", so one
// string can be checked against a whole header row; hidden columns are left out. For example,
// visible columns 单据号, 商品编号 and 备注 give "单据号/商品编号/备注".
QString captions(DataGrid *g)
{
    QStringList out;
    for (int i : g->visibleColumns())
        out << g->columnAt(i).caption();
    return out.join(QLatin1Char('/'));
}

// Finds a label by object name anywhere under the page. A missing label gives "(none)" instead of
// a null pointer, so QTEST reports a readable mismatch.
QString labelText(QWidget *page, const char *name)
{
    auto *l = page->findChild<QLabel *>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("(none)");
}

// Checks every descendant label for an exact text match. This is used for captions that the test
// finds by their words rather than by an object name.
bool hasLabel(QWidget *page, const QString &text)
{
    for (QLabel *l : page->findChildren<QLabel *>())
        if (l->text() == text)
            return true;
    return false;
}

// One column of the rows a statement lists, joined by "/".
QString listed(const docframe::query::Sql &s, const char *field)
{
    // Each call opens its own ListQuery on the statement's text and parameters, so the joined rows
    // keep exactly the order the statement returns. An empty result gives an empty string.
    ListQuery q(QStringLiteral("Q_Test"), QStringLiteral("ADOConn"));
    q.open(s.text, s.params);
    QStringList out;
    for (int r = 0; r < q.rows().rowCount(); ++r)
        out << q.rows().text(r, QString::fromLatin1(field));
    return out.join(QLatin1Char('/'));
}

} // namespace

// Each test function runs after init has rebuilt the session, so rows and settings from one test
// do not reach the next.
class TestListPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // The session, the sale defaults, the module state, the two SysPara flags and both
    // price-visibility switches are all set again before every test. The pages therefore never see
    // values left behind by an earlier test.
    void init()
    {
        stockfixture::freshSession();
        stockfixture::saleDefaults();
        modules::reset();
        SysPara.cs_ys = QStringLiteral("1");
        SysPara.cs_possk = QStringLiteral("1");
        showCostPrice = showSalePrice = true;
    }

    void pageWords_data();
    void pageWords();
    void saleOrders();
    void purchaseReturnOrders();
    void listPrintsCarryTheirScreens_data();
    void listPrintsCarryTheirScreens();

    void cleanupTestCase() { testenv::dropAll(); }
};

// Each row names one window prefix and the words its pages must show. The purchase receipt's 汇总表
// has no 生产厂商 column, while the other three rows share hzbWithMaker.
void TestListPages::pageWords_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("pendingParty");
    QTest::addColumn<QString>("pendingList");
    QTest::addColumn<QString>("pendingLines");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("queryParty");
    QTest::addColumn<QString>("djb");
    QTest::addColumn<QString>("hzb");
    QTest::addColumn<QString>("hzbDetail");
    QTest::addColumn<QString>("djbCount");

    const QString receiptLines = QStringLiteral("单据号/商品编号/商品名称/规格型号/颜色/单位/单价/数量/总金额/备注");
    const QString hzbWithMaker = QStringLiteral("商品编号/商品名称/单位/数量/总金额/库存数量/规格型号/颜色/生产厂商/备注");
    // The party label reads the same on both pages of the purchase receipt window, but its period
    // label differs from the purchase return's 开单日期.
    QTest::newRow("purchase receipt")
        << "CJ" << "供货商名称：" << "单据号/开单日期/应付金额/实付金额/未付金额/供货商/操作员/备注" << receiptLines
        << "查询时间：" << "供货商名称："
        << "供货商名称/日期/单据号/应付金额/实付金额/欠款金额/优惠金额/操作员/备注/审核人/审核日期"
        << "商品编号/商品名称/单位/数量/总金额/库存数量/规格型号/颜色/备注" << "单据详细信息：" << "记录数：";
    QTest::newRow("purchase return")
        << "CT" << "供货商信息：" << "单据号/开单日期/应付金额/实付金额/未付金额/供货商名称/操作员/备注"
        << "单据号/商品编号/商品名称/单位/规格型号/颜色/单价/数量/总金额/备注" << "开单日期：" << "供货商/单据号："
        << "单据号/开单日期/供货商名称/应付金额/实付金额/欠款金额/操作员/备注/审核人/审核日期" << hzbWithMaker
        << "商品退货明细：" << "单据合计：";
    QTest::newRow("sale") << "XS" << "客户名称：" << "单据号/开单日期/应收金额/实收金额/未付金额/客户名称/操作员/备注"
                          << receiptLines << "查询时间：" << "客户名称："
                          << "客户名称/日期/单据号/付款类型/应收金额/实收金额/优惠金额/欠款金额/操作员/备注/审核人/审核日期"
                          << hzbWithMaker << "单据详细信息：" << "记录数：";
    QTest::newRow("customer return")
        << "XT" << "客户/单据号：" << "单据号/开单日期/应付金额/实付金额/未付金额/客户名称/操作员/备注" << receiptLines
        << "查询时间：" << "客户/单据号：" << "单据号/开单日期/客户名称/应付金额/实付金额/欠款金额/备注/审核人/审核日期"
        << hzbWithMaker << "单据详细信息：" << "记录数：";
}

// QTEST reads the data column of the same name. hzbDetail and djbCount are fetched explicitly
// because they are checked through hasLabel and a prefix match rather than by comparison.
void TestListPages::pageWords()
{
    QFETCH(QString, prefix);
    const docframe::DocWindowKind &k = docWindowKind(prefix);

    DocPending pending(k);
    pending.enter(true);
    QTEST(labelText(&pending, "lPartyName"), "pendingParty");
    QTEST(captions(pending.listGrid()), "pendingList");
    QTEST(captions(pending.linesGrid()), "pendingLines");

    DocQuery query(k);
    query.enter(true);
    QTEST(labelText(&query, "lPeriod"), "period");
    QTEST(labelText(&query, "lPartyKey"), "queryParty");
    QTEST(captions(query.djbGrid()), "djb");
    QTEST(captions(query.hzbGrid()), "hzb");
    QVERIFY(hasLabel(&query, QStringLiteral("单据的详细信息：")));
    QFETCH(QString, hzbDetail);
    QVERIFY2(hasLabel(&query, hzbDetail), qPrintable(hzbDetail));
    QFETCH(QString, djbCount);
    const DataGrid *djb = query.djbGrid();
    // Only the start of the first visible column's footer is compared, so whatever the page writes
    // after the count caption does not matter.
    QVERIFY2(djb->footerText(djb->visibleColumns().first()).startsWith(djbCount),
             qPrintable(djb->footerText(djb->visibleColumns().first())));
}

// The goods were made B before A. A sale dated 5 November is entered first, then one
// dated back to 3 November: the 单据表 lists the newest date first, the 汇总表 the goods as
// made, and the 明细表 by date, so the back-dated sale comes first.
void TestListPages::saleOrders()
{
    // The goods are created B first, then A. So "as made" order is B/A, the reverse of their
    // codes' alphabetical order.
    stockfixture::goods(QStringLiteral("B"), 100, 2);
    stockfixture::goods(QStringLiteral("A"), 100, 2);
    stockfixture::customer(QStringLiteral("300"));
    // The 5 November sale is entered before the 3 November one, so entry order and date order
    // disagree and each view's ordering can be told apart.
    stockfixture::sale(QStringLiteral("XS16110510001"), QStringLiteral("300"), QStringLiteral("2016-11-05"), 30, 30);
    stockfixture::saleLine(QStringLiteral("XS16110510001"), QStringLiteral("A"), 3, 10, 2);
    stockfixture::sale(QStringLiteral("XS16110310001"), QStringLiteral("300"), QStringLiteral("2016-11-03"), 20, 20);
    stockfixture::saleLine(QStringLiteral("XS16110310001"), QStringLiteral("B"), 2, 10, 2);
    // Both sales must post before the views are read. QCOMPARE inside the loop stops the test at
    // the first document that fails.
    for (const char *n : {"XS16110510001", "XS16110310001"})
        QCOMPARE(auditDocument(QStringLiteral("XS"), QString::fromLatin1(n)), AuditResult::Posted);

    const docframe::DocWindowKind &k = docWindowKind(QStringLiteral("XS"));
    const QDate from(2016, 11, 1), to(2016, 11, 30);
    using namespace docframe::query;
    // 单据表: the newer date comes first, giving 0510001 then 0310001. 汇总表: B/A. 明细表: by date, so the
    // back-dated 0310001 comes first.
    QCOMPARE(listed(djbSql(k, from, to, {}), "djh"), QStringLiteral("XS16110510001/XS16110310001"));
    QCOMPARE(listed(hzbSql(k, from, to, {}), "g_sn"), QStringLiteral("B/A"));
    QCOMPARE(listed(mxbSql(k, from, to, {}), "gl_djh"), QStringLiteral("XS16110310001/XS16110510001"));
}

// Returns are listed as entered, newest entry first, whatever their dates; the 汇总表
// lists the goods as made.
void TestListPages::purchaseReturnOrders()
{
    stockfixture::goods(QStringLiteral("B"), 100, 2);
    stockfixture::goods(QStringLiteral("A"), 100, 2);
    stockfixture::supplier(QStringLiteral("200"));
    // Return headers carry negative amounts. As with the sales, the 5 November return is entered
    // before the 3 November one.
    stockfixture::purchaseReturn(QStringLiteral("CT16110510001"), QStringLiteral("200"), QStringLiteral("2016-11-05"), -6, -6);
    stockfixture::purchaseReturnLine(QStringLiteral("CT16110510001"), QStringLiteral("A"), 3, 2);
    stockfixture::purchaseReturn(QStringLiteral("CT16110310001"), QStringLiteral("200"), QStringLiteral("2016-11-03"), -4, -4);
    stockfixture::purchaseReturnLine(QStringLiteral("CT16110310001"), QStringLiteral("B"), 2, 2);
    for (const char *n : {"CT16110510001", "CT16110310001"})
        QCOMPARE(auditDocument(QStringLiteral("CT"), QString::fromLatin1(n)), AuditResult::Posted);

    const docframe::DocWindowKind &k = docWindowKind(QStringLiteral("CT"));
    const QDate from(2016, 11, 1), to(2016, 11, 30);
    using namespace docframe::query;
    // The 单据表 puts the later-entered 3 November return first. The 明细表 keeps the opposite order, 5
    // November first, which is the reverse of the sale case above.
    QCOMPARE(listed(djbSql(k, from, to, {}), "djh"), QStringLiteral("CT16110310001/CT16110510001"));
    QCOMPARE(listed(hzbSql(k, from, to, {}), "g_sn"), QStringLiteral("B/A"));
    QCOMPARE(listed(mxbSql(k, from, to, {}), "gl_djh"), QStringLiteral("CT16110510001/CT16110310001"));
}

// Every list print of the nine document windows has the columns of the list it prints, in
// the screen's order and words, with the screen's footer: its count caption and the sums
// under the same columns.
void TestListPages::listPrintsCarryTheirScreens_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("view");
    // Nine prefixes times four views make at most 36 rows.
    for (const char *prefix : {"CJ", "CT", "XS", "XT", "SC", "ST", "LY", "LT", "PD"})
        for (const char *view : {"dsh", "djb", "hzb", "mxb"}) {
            const docframe::DocWindowKind &k = docWindowKind(QString::fromLatin1(prefix));
            // A row is skipped for any kind whose hzbTemplate is empty, so no row is made for a
            // 汇总表 print with no template.
            if (QByteArray(view) == "hzb" && k.hzbTemplate.isEmpty())
                continue;
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QString::fromLatin1(prefix), QString::fromLatin1(view))))
                << QString::fromLatin1(prefix) << QString::fromLatin1(view);
        }
}

// "dsh" checks the pending page's list against pendingTemplate. Any other view uses the query
// page, where djb and hzb pick their own grid and template, and everything else falls to the 明细表.
void TestListPages::listPrintsCarryTheirScreens()
{
    QFETCH(QString, prefix);
    QFETCH(QString, view);
    const docframe::DocWindowKind &k = docWindowKind(prefix);
    DocPending pending(k);
    DocQuery query(k);
    DataGrid *grid = nullptr;
    QString file;
    if (view == QLatin1String("dsh")) {
        pending.enter(true);
        grid = pending.listGrid();
        file = k.pendingTemplate;
    } else {
        query.enter(true);
        grid = view == QLatin1String("djb") ? query.djbGrid() : view == QLatin1String("hzb") ? query.hzbGrid() : query.mxbGrid();
        file = view == QLatin1String("djb") ? k.djbTemplate : view == QLatin1String("hzb") ? k.hzbTemplate : k.mxbTemplate;
    }
    // The shared check receives the grid as the page has built it together with that view's
    // template file.
    testenv::verifyPrintCarriesScreen(grid, file);
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestListPages)
#include "tst_listpages.moc"
