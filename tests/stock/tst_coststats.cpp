// The gross-margin and shipment-cost windows on a small seeded ledger: sales, a customer
// return, department issues and returns, a disabled goods, a customer without a record,
// the discount goods and a sale posted without cost. Their detail and summary rows with
// net figures, the stored unit cost rather than the running average, empty costs that add
// nothing, the class and key conditions, the price rights per view, the views' own
// queries, prints and exports, and the class box emptied when the window is opened again.

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/posting/audit.h"
#include "core/session/session.h"
#include "docframe/partylist.h"
#include "masterdata/classpanel.h"
#include "masterdata/classtree.h"
#include "platform/data/displayformat.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "platform/system/seams.h"
#include "stock/ledgerstats.h"
#include "stock/statswindows.h"
#include "tests/common/modal.h"
#include "tests/common/reportcheck.h"
#include "tests/common/shippedreport.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/stock/statsparty.h"
#include "tests/stock/stockwindows.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An invalid QVariant binds as SQL NULL, so a Line carrying it leaves gl_cbj, gl_zcb and gl_lr
// empty. That is how the department rows and the sale to 100009 end up with costs that add nothing
// to the sums.
const QVariant none;   // a cost the posting did not store

// One ledger row to seed. Its fields follow the order of the brace lists in seed(). cbj, zcb and
// lr are written to gl_cbj, gl_zcb and gl_lr as given, so each row's cost and profit are fixed by
// the test rather than worked out by a posting.
struct Line {
    const char *flag, *number, *date, *goods, *party, *partyName, *address;
    double qty, price, amount;
    QVariant cbj, zcb, lr;
};

// Writes one Line into jxc_goodslist in two steps: stockfixture::ledgerRow inserts the row and
// returns its id, then an update sets the party, the address in ck_name, the three costs, and the
// goods' name and initials copied from jxc_goods.
void post(const Line &l)
{
    // ledgerRow receives amount before price, unlike the Line's field order.
    const qint64 id = stockfixture::ledgerRow(QLatin1String(l.flag), QLatin1String(l.number), QLatin1String(l.date),
                                              QLatin1String(l.goods), l.qty, l.amount, l.price);
    // gl_pjjj is the goods' running average at posting, never the row's own cost.
    db::runSql(QStringLiteral("update jxc_goodslist set ghs_sn=?,ghs_name=?,ck_name=?,gl_cbj=?,gl_zcb=?,gl_lr=?,"
                              "gl_pjjj=9.5,g_name=(select g_name from jxc_goods where g_sn=?),g_jm=("
                              "select g_jm from jxc_goods where g_sn=?) where id=?"),
               {QLatin1String(l.party), QString::fromUtf8(l.partyName), QString::fromUtf8(l.address), l.cbj, l.zcb,
                l.lr, QLatin1String(l.goods), QLatin1String(l.goods), id});
}

// Creates a goods with stockfixture::goods, then sets its name, its initials (g_jm, searched by
// the key box), its class and g_jy. A nonzero disabled value marks the goods disabled.
void goods(const char *sn, const char *name, const char *jm, const char *classSn, int disabled)
{
    // This must run before the update, which only changes a row that already exists.
    stockfixture::goods(QLatin1String(sn));
    db::runSql(QStringLiteral("update jxc_goods set g_name=?,g_jm=?,gc_sn=?,g_jy=? where g_sn=?"),
               {QString::fromUtf8(name), QLatin1String(jm), QLatin1String(classSn), disabled, QLatin1String(sn)});
}

// Classes 饮料 1001 (果汁 100101 under it) and 文具 1002; 可乐 A001 in 饮料, 橙汁 A002 in
// 果汁, the disabled 铅笔 A003 in 文具. Customers 100001 (北京路1号) and 100003 (南京路8号),
// department 100003 销售部; a sale to 100009, a code without a customer record.
void seed()
{
    // Empties the customer and department tables, so only the rows seeded below exist. The party
    // list in marginWindow depends on this for its count of two customers.
    for (const char *t : {"jxc_khxx", "jxc_dept"})
        db::runSql(QStringLiteral("delete from ") + QLatin1String(t));
    stockwindows::classes();
    goods("A001", "可乐", "KL", "1001", 0);
    goods("A002", "橙汁", "CZ", "100101", 0);
    goods("A003", "铅笔", "QB", "1002", 1);
    stockfixture::customer(QStringLiteral("100001"), QStringLiteral("北京路1号"));
    stockfixture::customer(QStringLiteral("100003"), QStringLiteral("南京路8号"));
    // The department takes the same code as a customer. The shipment test tells them apart with
    // the "d" prefix on the party code.
    db::insertRow(QStringLiteral("jxc_dept"), {{"de_sn", QStringLiteral("100003")}, {"de_name", QStringLiteral("销售部")}});
    // Worked check for the margin detail over from..to: it keeps the seven rows dated inside the
    // period that are not department rows. Their quantities add to 12 (3+2+5+1+1+1-1), costs to 24
    // (6+8+11+1+0-2, the empty cost adding nothing), amounts to 35 and profits to 8. These are the
    // footers that marginWindow asserts.
    const QList<Line> lines{
        {"xs", "XS1610300001", "2016-10-30", "A001", "100003", "客户100003", "南京路8号", 7, 3, 21, 2, 14, 7},
        {"xs", "XS1611060001", "2016-11-06", "A001", "100003", "客户100003", "南京路8号", 3, 3, 9, 2, 6, 3},
        {"xs", "XS1611060001", "2016-11-06", "A002", "100003", "客户100003", "南京路8号", 2, 5, 10, 4, 8, 2},
        {"xs", "XS1611070001", "2016-11-07", "A001", "100001", "客户100001", "北京路1号", 5, 3, 15, 2.2, 11, 4},
        {"xs", "XS1611070002", "2016-11-07", "A003", "100001", "客户100001", "北京路1号", 1, 2, 2, 1, 1, 1},
        {"xs", "XS1611070003", "2016-11-07", "A001", "100009", "零散客户", "", 1, 3, 3, none, none, none},
        {"xs", "XS1611070004", "2016-11-07", "00000000", "100003", "客户100003", "南京路8号", 1, -1, -1, 0, 0, -1},
        {"ly", "LY1611070001", "2016-11-07", "A001", "100003", "销售部", "", 1, 2, 2, none, none, none},
        {"xt", "XT1611080001", "2016-11-08", "A001", "100003", "客户100003", "南京路8号", -1, 3, -3, 2, -2, -1},
        {"lt", "LT1611090001", "2016-11-09", "A002", "100003", "销售部", "", -1, 2, -2, none, none, none},
        {"xs", "XS1611210001", "2016-11-21", "A001", "100003", "客户100003", "南京路8号", 1, 3, 3, 2, 2, 1},
    };
    // Rows are posted in list order, so ids rise with the list. Result order is still checked
    // against the queries' own ordering.
    for (const Line &l : lines)
        post(l);
}

// The rows as "field:field:…" joined by ",".
QString rowTexts(const RowSet &rows, const QStringList &fields)
{
    // Produces an empty string when the row set has no rows.
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        for (const QString &f : fields)
            cells << rows.text(r, f);
        out << cells.join(QLatin1Char(':'));
    }
    // A cell that is empty shows as nothing between its separators, as in "LT1611090001::" in the
    // shipment data.
    return out.join(QLatin1Char(','));
}

QString shown(DataGrid *g, const char *field)
{
    // Reads the grid's visible rows in their shown order, so the result reflects both the grid's
    // filter and its sort.
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->text(r, QLatin1String(field));
    return out.join(QLatin1Char(','));
}

// Finds a row by document number and goods, because one sale document can carry several goods.
int rowOf(DataGrid *g, const QString &number, const QString &goodsSn)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->text(r, QStringLiteral("gl_djh")) == number && g->text(r, QStringLiteral("g_sn")) == goodsSn)
            return r;
    // Returns -1 when no row matches. The callers assume the row is there.
    return -1;
}

QString cell(DataGrid *g, int row, const char *field)
{
    // Returns the model's display text, which is already formatted, and is an empty string for a
    // NULL cost. That is why the price checks use endsWith on the formatted value rather than an
    // exact match.
    return g->model()->displayText(row, g->model()->columnOf(QLatin1String(field)));
}

// Column order of the margin summary strings: goods, customer name, summed cost, summed quantity,
// summed amount, summed profit.
const QStringList marginSummaryFields{"g_sn", "kh_name", "glzcb", "zsl", "zje", "zlr"};
const QStringList shipmentSummaryFields{"g_sn", "ghs_name", "zsl", "zje"};

// The statistics period used by the SQL tests and the templates. It ends on the fixed session day,
// so the October sale and the sale dated the day after fall outside it.
const QDate from(2016, 11, 1);
const QDate to(2016, 11, 20);

// Saves a screenshot of the window into the folder named by JXC_WINDOW_SHOTS. When the variable is
// unset or empty, nothing is written.
void shot(QWidget *w, const char *name)
{
    const QString shots = qEnvironmentVariable("JXC_WINDOW_SHOTS");
    if (!shots.isEmpty())
        w->grab().save(shots + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace

// Data-driven checks of the ledgerstats SQL builders, plus end-to-end runs of the TF_Xsmltj and
// TF_Fhcb windows driven inside testenv::inModal.
class TestCostStats : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Every test starts from a fresh session and a freshly seeded ledger, so window state and rows
    // posted by one test do not carry over to the next.
    void init()
    {
        stockwindows::freshSession();
        // These two system parameters are set to "1" before the seed.
        SysPara.cs_ys = QStringLiteral("1");
        SysPara.cs_possk = QStringLiteral("1");
        // spxsReport names the template that the shipment window's preview records for the sale
        // row in shipmentWindow.
        spxsReport = QStringLiteral("spxs.fr3");
        xsthReport = QStringLiteral("xsth.fr3");
        seed();
    }
    // Resets the module registry, so each test opens its windows anew.
    void cleanup() { modules::reset(); }

    void marginDetail_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("classSn");
        QTest::addColumn<QString>("expected");
        // Newest first; the department issue, the other month and the day after are out;
        // the disabled goods and the customer without a record are in.
        QTest::newRow("month") << "" << "" << ""
                               << "XT1611080001:A001,XS1611070004:00000000,XS1611070003:A001,XS1611070002:A003,"
                                  "XS1611070001:A001,XS1611060001:A002,XS1611060001:A001";
        // The class alone: 橙汁 sits in 果汁 under 饮料.
        QTest::newRow("class 饮料") << "" << "" << "1001"
                                    << "XT1611080001:A001,XS1611070003:A001,XS1611070001:A001,XS1611060001:A001";
        // The subclass filter on its own matches only the goods placed directly in 果汁.
        QTest::newRow("class 果汁") << "" << "" << "100101" << "XS1611060001:A002";
        QTest::newRow("key on the address") << "南京" << "" << ""
                                            << "XT1611080001:A001,XS1611070004:00000000,XS1611060001:A002,"
                                               "XS1611060001:A001";
        // The key matches the uppercase initials CZ, so the initials search ignores case.
        QTest::newRow("key on initials") << "cz" << "" << "" << "XS1611060001:A002";
        // Both rows of customer 100001 stay, including the one for the disabled goods A003.
        QTest::newRow("customer 100001") << "" << "100001" << "" << "XS1611070002:A003,XS1611070001:A001";
        // The filters combine: the customer keeps A001 and A003, and the class then drops A003,
        // which sits in 文具.
        QTest::newRow("customer and class") << "" << "100001" << "1001" << "XS1611070001:A001";
    }
    // Checks only which document number and goods pairs come back and in what order. The SQL text
    // and its bound parameters both come from ledgerstats.
    void marginDetail()
    {
        QFETCH(QString, key);
        QFETCH(QString, customer);
        QFETCH(QString, classSn);
        QFETCH(QString, expected);
        // Empty strings for key, customer and class leave that condition out.
        const ledgerstats::Sql s = ledgerstats::marginDetailSql(from, to, key, customer, classSn);
        QCOMPARE(rowTexts(db::readRows(s.text, s.params), {"gl_djh", "g_sn"}), expected);
    }

    // Worked row for A001 and 客户100003: the sale of 3 at cost 6, amount 9 and profit 3, netted
    // with the return of -1 at -2, -3 and -1, gives quantity 2, cost 4, amount 6, profit 2.
    void marginSummary_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("classSn");
        QTest::addColumn<QString>("expected");
        // Per goods and customer, the return netted; the disabled goods and the code
        // without a customer record are left out; the discount goods counts at cost 0.
        QTest::newRow("month") << "" << "" << ""
                               << "A002:客户100003:8:2:10:2,A001:客户100001:11:5:15:4,A001:客户100003:4:2:6:2,"
                                  "00000000:客户100003:0:1:-1:-1";
        // The class keeps both customers' A001 rows. 橙汁 is not included, consistent with the
        // detail view.
        QTest::newRow("class 饮料") << "" << "" << "1001" << "A001:客户100001:11:5:15:4,A001:客户100003:4:2:6:2";
        QTest::newRow("key on the address") << "南京路" << "" << ""
                                            << "A002:客户100003:8:2:10:2,A001:客户100003:4:2:6:2,"
                                               "00000000:客户100003:0:1:-1:-1";
        // The A003 row is left out here even though the detail lists it, because the summary drops
        // disabled goods.
        QTest::newRow("customer 100001") << "" << "100001" << "" << "A001:客户100001:11:5:15:4";
    }
    // Compares the summed fields in marginSummaryFields against the expected joined text for each
    // condition set.
    void marginSummary()
    {
        QFETCH(QString, key);
        QFETCH(QString, customer);
        QFETCH(QString, classSn);
        QFETCH(QString, expected);
        const ledgerstats::Sql s = ledgerstats::marginSummarySql(from, to, key, customer, classSn);
        QCOMPARE(rowTexts(db::readRows(s.text, s.params), marginSummaryFields), expected);
    }

    // An audited sale with a discount line: two 可乐 at 12 costing 9.78, 2 given up. The
    // discount counts at cost 0, so 毛利 = 销售额 - 成本 on every row and footer, in the
    // detail and the summary alike.
    void discountCountsInTheMargin()
    {
        // A sale posted through the real audit path rather than with post(), so the discount line
        // and its cost come from the posting itself.
        const QString xs = QStringLiteral("XS1611150001");
        const QDate day(2016, 11, 15);
        // The stock level and the running average are set first, so the audited line has quantity
        // to take and a cost of 9.78 per unit.
        db::runSql(QStringLiteral("update jxc_goods set g_kc=100,g_pjjj=9.78 where g_sn='A001'"));
        SysPara.cs_xsjgts = QStringLiteral("1");
        // cs_xsjgts is set to "1" just before the sale document is created and audited.
        stockfixture::sale(xs, QStringLiteral("100001"), day.toString(Qt::ISODate), 24, 22, 0);
        stockfixture::saleLine(xs, QStringLiteral("A001"), 2, 12, 9.78);
        // The audit must report Posted. Otherwise the views would read no rows for the day.
        QCOMPARE(auditDocument(QStringLiteral("XS"), xs), AuditResult::Posted);
        const ledgerstats::Sql d = ledgerstats::marginDetailSql(day, day, QString(), QString(), QString());
        const ledgerstats::Sql m = ledgerstats::marginSummarySql(day, day, QString(), QString(), QString());
        // Pairs each view's rows with that view's own names for cost, amount and profit, so one
        // loop can check the detail and the summary alike.
        const struct {
            RowSet rows;
            QString cost, amount, profit, expected;
        } views[] = {{db::readRows(d.text, d.params), "glcbj", "gl_zje", "xslr", "00000000:0:-2:-2,A001:19.56:24:4.44"},
                     {db::readRows(m.text, m.params), "glzcb", "zje", "zlr", "A001:19.56:24:4.44,00000000:0:-2:-2"}};
        // Worked numbers: A001 costs 2 × 9.78 = 19.56 against 24, for a profit of 4.44. The
        // discount row is 0 cost against -2, for -2. Together that is 22 sold, 19.56 cost and a
        // profit of 2.44.
        for (const auto &v : views) {
            QCOMPARE(rowTexts(v.rows, {"g_sn", v.cost, v.amount, v.profit}), v.expected);
            // The sums are rebuilt from the row numbers, so the totals check does not rely on grid
            // footers.
            double cost = 0, amount = 0, profit = 0;
            for (int r = 0; r < v.rows.rowCount(); ++r) {
                cost += v.rows.number(r, v.cost);
                amount += v.rows.number(r, v.amount);
                profit += v.rows.number(r, v.profit);
            }
            // Formats through the same display helper, so a rounding tail in the double sums does
            // not fail the comparison.
            QCOMPARE(displayformat::formatNumber(amount, "#0.00"), QStringLiteral("22.00"));
            QCOMPARE(displayformat::formatNumber(cost, "#0.00"), QStringLiteral("19.56"));
            QCOMPARE(displayformat::formatNumber(profit, "#0.00"), QStringLiteral("2.44"));
        }
    }

    // The shipment detail strings list document number, unit cost and cost total (zje). The
    // summary strings follow shipmentSummaryFields.
    void shipment_data()
    {
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("summary");
        // The department rows carry no cost: empty cells, and an empty summed cost.
        QTest::newRow("all")
            << ""
            << "LT1611090001::,XT1611080001:2:-2,LY1611070001::,XS1611070004:0:0,XS1611070003::,XS1611070002:1:1,"
               "XS1611070001:2.2:11,XS1611060001:4:8,XS1611060001:2:6"
            << "00000000:客户100003:1:0,A001:客户100001:5:11,A001:客户100003:2:4,A001:销售部:1:,A001:零散客户:1:,"
               "A002:客户100003:2:8,A002:销售部:-1:,A003:客户100001:1:1";
        // A sale and a return of one goods to one customer fall into one row.
        QTest::newRow("customer 100003") << "100003"
                                         << "XT1611080001:2:-2,XS1611070004:0:0,XS1611060001:4:8,XS1611060001:2:6"
                                         << "00000000:客户100003:1:0,A001:客户100003:2:4,A002:客户100003:2:8";
        // The "d" prefix selects department 100003 instead of the customer with the same code,
        // leaving only the issue and the return rows.
        QTest::newRow("department 100003") << "d100003" << "LT1611090001::,LY1611070001::"
                                           << "A001:销售部:1:,A002:销售部:-1:";
    }
    // The shipment window has no SQL builder of its own for the detail. It uses the generic
    // querySql with the TF_Fhcb config.
    void shipment()
    {
        QFETCH(QString, party);
        QFETCH(QString, detail);
        QFETCH(QString, summary);
        // config returns a reference, which is then passed to both the detail and the summary
        // builders.
        const ledgerstats::Config &c = ledgerstats::config(QStringLiteral("TF_Fhcb"));
        // No key here, so the party is the only condition beyond the period.
        const ledgerstats::Sql d = ledgerstats::querySql(c, from, to, QString(), party);
        const RowSet rows = db::readRows(d.text, d.params);
        QCOMPARE(rowTexts(rows, {"gl_djh", "gl_cbdj", "zje"}), detail);
        // The ledger's own average is still there under its name.
        QCOMPARE(rows.text(0, QStringLiteral("gl_pjjj")), QStringLiteral("9.5"));
        // The summary takes the same config and party but no key.
        const ledgerstats::Sql s = ledgerstats::shipmentSummarySql(c, from, to, party);
        QCOMPARE(rowTexts(db::readRows(s.text, s.params), shipmentSummaryFields), summary);
    }

    // The margin window: the detail with its footer and the stored unit cost, the class
    // choice, the summary view with its own query, print and export, the kind filter and
    // preview on the detail only; reopened, the class box is empty and all classes show.
    void marginWindow()
    {
        // Both templates must be in place before the window opens, or the print steps would have
        // no file to record.
        QVERIFY(testenv::useShippedReport(QStringLiteral("xsmldjb.fr3")));
        QVERIFY(testenv::useShippedReport(QStringLiteral("xsmlhzb.fr3")));
        QTemporaryDir dir;
        // The window is looked up through the module registry under its class name. Its objectName
        // then has to follow the F_ form.
        auto *w = testenv::moduleWindow<TF_Xsmltj>("TF_Xsmltj");
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("F_Xsmltj"));
        // The callback runs while the window is modal, once w->exec() below has started it. It is
        // where the window is driven and checked.
        testenv::inModal<TF_Xsmltj>([&](TF_Xsmltj *m) {
            DataGrid *g = m->grid();
            DataGrid *s = m->summaryGrid();
            QCOMPARE(m->windowTitle(), QStringLiteral("销售毛利统计表"));
            QVERIFY(m->rDjb()->isChecked());
            QVERIFY(!s->isVisible() && g->isVisible());
            // The detail opens already loaded for the whole period with no class, giving the same
            // seven rows as the "month" data row.
            QCOMPARE(g->rowCount(), 7);
            QCOMPARE(g->footerText(QStringLiteral("gl_djh")), QStringLiteral("记录数：7"));
            QCOMPARE(g->footerText(QStringLiteral("gl_kdrq")), QStringLiteral("7"));
            // The footer quantity is the net quantity, with the return's -1 included.
            QCOMPARE(g->footerText(QStringLiteral("gl_sl")), QStringLiteral("12.00"));
            // 24 is the sum of the stored costs. The row with the empty cost adds nothing.
            QCOMPARE(g->footerText(QStringLiteral("glcbj")), QStringLiteral("24.00"));
            // 35 is the net amount, with the return and the discount row counted.
            QCOMPARE(g->footerText(QStringLiteral("gl_zje")), QStringLiteral("35.00"));
            // 8 is the net profit, with the return's -1 and the discount row's -1 included.
            QCOMPARE(g->footerText(QStringLiteral("xslr")), QStringLiteral("8.00"));
            // 成本价 is the row's stored unit cost, not the ledger's running average.
            int r = rowOf(g, QStringLiteral("XS1611070001"), QStringLiteral("A001"));
            QVERIFY(cell(g, r, "gl_cbdj").endsWith(QStringLiteral("2.20")));
            QCOMPARE(g->dataSet()->rows().text(g->sourceRow(r), QStringLiteral("gl_pjjj")), QStringLiteral("9.5"));
            QCOMPARE(cell(g, r, "ck_name"), QStringLiteral("北京路1号"));
            r = rowOf(g, QStringLiteral("XS1611070003"), QStringLiteral("A001"));
            // The sale to 100009 was posted without cost, so its unit cost, cost and profit cells
            // all display empty rather than zero.
            QCOMPARE(cell(g, r, "gl_cbdj"), QString());
            QCOMPARE(cell(g, r, "glcbj"), QString());
            QCOMPARE(cell(g, r, "xslr"), QString());
            QCOMPARE(g->column(QStringLiteral("gl_kdrq"))->caption(), QStringLiteral("销售日期"));
            // The party list shows the two seeded customers and not the department.
            QCOMPARE(m->partyPanel()->query()->rows().rowCount(), 2);   // customers only
            shot(m, "xsmltj-detail");

            // The class alone, and the box naming it.
            m->classPanel()->popUp();
            // The class is chosen through the popup tree and confirmed with OK, as a user would do
            // it.
            QVERIFY(m->classPanel()->tree()->selectByName(QStringLiteral("饮料")));
            m->classPanel()->okButton()->click();
            // The class box shows the chosen class's name, not its code.
            QCOMPARE(m->tsplb()->text(), QStringLiteral("饮料"));
            // Only the four A001 rows remain: the class leaves out 橙汁 in the subclass and the
            // discount goods.
            QCOMPARE(shown(g, "g_sn"), QStringLiteral("A001,A001,A001,A001"));

            // The kind filter on the detail: 顾客退货单.
            m->filterMenu()->actions().at(2)->trigger();
            // The third filter action keeps only customer returns, applied on top of the class.
            QCOMPARE(shown(g, "gl_djh"), QStringLiteral("XT1611080001"));

            // The summary: its own query, the detail keeping its rows.
            m->rHzbClick();
            QVERIFY(s->isVisible() && !g->isVisible());
            // The summary is re-queried with the class still applied, so only the two A001
            // customers remain.
            QCOMPARE(rowTexts(m->summaryQuery()->rows(), marginSummaryFields),
                     QStringLiteral("A001:客户100001:11:5:15:4,A001:客户100003:4:2:6:2"));
            // The detail's query still holds the four class rows after switching views; the kind
            // filter did not reduce it.
            QCOMPARE(F_DataModule->query(QStringLiteral("Q_Rktj"))->rows().rowCount(), 4);
            QCOMPARE(s->footerText(QStringLiteral("kh_name")), QStringLiteral("记录数：2"));
            QCOMPARE(s->footerText(QStringLiteral("zlr")), QStringLiteral("6.00"));
            // In the summary the kind filter and the preview do nothing.
            m->filterMenu()->actions().at(1)->trigger();
            // The kind filter sets no filter on the detail grid while the summary is showing.
            QVERIFY(g->filter().isEmpty());
            m->btn_ChaKanClick();
            // Nothing is recorded, so the preview produced no report in the summary view.
            QVERIFY(report::recorded().isEmpty());
            // Copy still takes the detail's current number.
            g->setCurrentRow(0);
            m->btnCopyClick();
            // The clipboard gets the detail's current document number even though the summary is
            // the view on show.
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("XT1611080001"));
            // Export writes the summary grid.
            seams::setFileAnswer(dir.filePath(QStringLiteral("毛利")));
            m->btn_ExportClick();
            // The file answer has no extension; the export adds .xls.
            const spreadsheet::Sheet sheet = spreadsheet::readXls(dir.filePath(QStringLiteral("毛利.xls")));
            QCOMPARE(sheet.rows.rowCount(), 2);
            QCOMPARE(sheet.rows.columnNames().at(0), QStringLiteral("客户名称"));
            // Row 1 is A001 for 客户100003, with a profit of 2, written without decimals in the
            // sheet.
            QCOMPARE(sheet.rows.text(1, QStringLiteral("利润")), QStringLiteral("2"));
            shot(m, "xsmltj-summary");

            // The summary's print: its own template over its rows.
            m->btn_PrinClick();
            // Exactly one report is recorded for the print: the summary template.
            QCOMPARE(report::recorded().size(), 1);
            QVERIFY(report::recorded().at(0).file.endsWith(QStringLiteral("/xsmlhzb.fr3")));
            // The summary print text runs from the period start, through both customers, to the
            // profit total 6.00 (4 + 2).
            testenv::verifyInOrder(report::recorded().at(0).text,
                                   {QStringLiteral("2016-11-01"), QStringLiteral("客户100001"),
                                    QStringLiteral("客户100003"), QStringLiteral("6.00")});
            // The print's activation starts afresh: the detail, every class.
            QVERIFY(m->rDjb()->isChecked() && g->isVisible());
            // Printing resets the window: the class box is cleared and all seven detail rows come
            // back.
            QVERIFY(m->tsplb()->text().isEmpty());
            QCOMPARE(g->rowCount(), 7);

            // The detail's print.
            m->btn_PrinClick();
            QCOMPARE(report::recorded().size(), 2);
            QVERIFY(report::recorded().at(1).file.endsWith(QStringLiteral("/xsmldjb.fr3")));

            // The class again, then leave.
            m->classPanel()->popUp();
            QVERIFY(m->classPanel()->tree()->selectByName(QStringLiteral("果汁")));
            m->classPanel()->okButton()->click();
            // One row remains: the only sale of 橙汁 in the period.
            QCOMPARE(g->rowCount(), 1);
        });
        // exec runs the modal callback above. The checks after it see the window closed.
        w->exec();
        // Closing the window empties both its queries in the data module.
        QCOMPARE(F_DataModule->query(QStringLiteral("Q_Rktj"))->rows().rowCount(), 0);
        QCOMPARE(F_DataModule->query(QStringLiteral("Q_Mltj"))->rows().rowCount(), 0);

        // Opened again: no class named, none applied.
        testenv::inModal<TF_Xsmltj>([&](TF_Xsmltj *m) {
            QVERIFY(m->tsplb()->text().isEmpty());
            QCOMPARE(m->grid()->rowCount(), 7);
            m->rHzbClick();
            // Four summary rows: the three from the month data row plus the discount goods row.
            QCOMPARE(m->summaryGrid()->rowCount(), 4);   // the discount goods among them
        });
        w->exec();
    }

    // Each row sets the two price rights, the detail columns expected to be shown and hidden, and
    // whether 打印 is enabled.
    void rights_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("cost");
        QTest::addColumn<bool>("sale");
        QTest::addColumn<QStringList>("shownFields");
        QTest::addColumn<QStringList>("hiddenFields");
        QTest::addColumn<bool>("print");
        // With the sale price only, cost, cost total and profit are hidden and printing is
        // disabled.
        QTest::newRow("margin, sale price only") << "TF_Xsmltj" << false << true << QStringList{"gl_dj", "gl_zje"}
                                                 << QStringList{"gl_cbdj", "glcbj", "xslr"} << false;
        QTest::newRow("margin, cost price only") << "TF_Xsmltj" << true << false << QStringList{"gl_cbdj", "glcbj"}
                                                 << QStringList{"gl_dj", "gl_zje", "xslr"} << false;
        QTest::newRow("margin, both") << "TF_Xsmltj" << true << true
                                      << QStringList{"gl_cbdj", "glcbj", "gl_dj", "gl_zje", "xslr"} << QStringList{}
                                      << true;
        QTest::newRow("shipment, sale price only") << "TF_Fhcb" << false << true << QStringList{"gl_dj", "gl_zje"}
                                                   << QStringList{"gl_cbdj", "zje"} << false;
        // For the shipment window with cost only, the data lists no shown price column; both cost
        // columns count among the hidden ones.
        QTest::newRow("shipment, cost price only") << "TF_Fhcb" << true << false << QStringList{}
                                                   << QStringList{"gl_dj", "gl_zje", "gl_cbdj", "zje"} << false;
    }
    // The detail's price columns and 打印 by the rights; the summary shows its figures
    // whatever they are.
    void rights()
    {
        QFETCH(QString, window);
        QFETCH(bool, cost);
        QFETCH(bool, sale);
        QFETCH(QStringList, shownFields);
        QFETCH(QStringList, hiddenFields);
        QFETCH(bool, print);
        // The rights are set before the window is created, so the window reads them when it is
        // built.
        showCostPrice = cost;
        showSalePrice = sale;
        const ledgerstats::Config &c = ledgerstats::config(window);
        // The template names come from the window's config, so the same row data serves either
        // window.
        QVERIFY(testenv::useShippedReport(c.listTemplate + QStringLiteral(".fr3")));
        QVERIFY(testenv::useShippedReport(c.summaryTemplate + QStringLiteral(".fr3")));
        // The window is reached through the base StatsWindow type, so one body drives both
        // windows.
        auto *w = qobject_cast<StatsWindow *>(modules::window(window, nullptr));
        QVERIFY(w);
        testenv::inModal<StatsWindow>([&](StatsWindow *m) {
            for (const QString &f : shownFields)
                QVERIFY2(m->grid()->column(f)->isVisible(), qPrintable(f));
            for (const QString &f : hiddenFields)
                QVERIFY2(!m->grid()->column(f)->isVisible(), qPrintable(f));
            // The quantity column stays visible whatever the rights.
            QVERIFY(m->grid()->column(QStringLiteral("gl_sl"))->isVisible());
            // Every summary column is visible regardless of the rights being tested.
            for (const ledgerstats::Column &col : c.summaryColumns)
                QVERIFY(m->summaryGrid()->column(QLatin1String(col.field))->isVisible());
            // In these rows, 打印 is enabled only when both rights are on.
            QCOMPARE(m->btnPrin()->isEnabled(), print);
            m->btn_PrinClick();
            m->rHzbClick();
            QVERIFY(m->summaryGrid()->rowCount() > 0);
            m->btn_PrinClick();
            // The two print calls, on the detail and then on the summary, each record a report
            // only when printing is allowed.
            QCOMPARE(report::recorded().size(), print ? 2 : 0);
        });
        w->exec();
    }

    // The shipment window: the detail with the department rows' empty costs and net sums;
    // a goods key narrows the detail, while the summary lists every goods; its print titles
    // the detail with the caption; the preview follows the kind.
    void shipmentWindow()
    {
        // spxs.fr3 is needed for the preview at the end, which reads the sale row.
        QVERIFY(testenv::useShippedReport(QStringLiteral("fhcbdjb.fr3")));
        QVERIFY(testenv::useShippedReport(QStringLiteral("fhcbhzb.fr3")));
        QVERIFY(testenv::useShippedReport(QStringLiteral("spxs.fr3")));
        auto *w = testenv::moduleWindow<TF_Fhcb>("TF_Fhcb");
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("F_Fhcb"));
        testenv::inModal<TF_Fhcb>([&](TF_Fhcb *m) {
            DataGrid *g = m->grid();
            DataGrid *s = m->summaryGrid();
            QCOMPARE(m->windowTitle(), QStringLiteral("发货成本统计"));
            // Nine rows: the seven margin rows plus the department issue and the department
            // return.
            QCOMPARE(g->rowCount(), 9);
            // In this window the record-count footer on the number column carries only the label;
            // the count itself is in the date column.
            QCOMPARE(g->footerText(QStringLiteral("gl_djh")), QStringLiteral("记录数："));
            QCOMPARE(g->footerText(QStringLiteral("gl_kdrq")), QStringLiteral("9"));
            QCOMPARE(g->footerText(QStringLiteral("gl_sl")), QStringLiteral("12.00"));
            QCOMPARE(g->footerText(QStringLiteral("gl_zje")), QStringLiteral("35.00"));
            // The cost total is 24, as in the margin detail, because the two department rows have
            // no cost.
            QCOMPARE(g->footerText(QStringLiteral("zje")), QStringLiteral("24.00"));
            const int ly = rowOf(g, QStringLiteral("LY1611070001"), QStringLiteral("A001"));
            QVERIFY(cell(g, ly, "gl_zje").endsWith(QStringLiteral("2.00")));
            QCOMPARE(cell(g, ly, "gl_cbdj"), QString());
            QCOMPARE(cell(g, ly, "zje"), QString());
            QVERIFY(cell(g, rowOf(g, QStringLiteral("XS1611070001"), QStringLiteral("A001")), "gl_cbdj")
                        .endsWith(QStringLiteral("2.20")));
            // Five kinds are listed, and the fourth is the department issue.
            QCOMPARE(m->filterMenu()->actions().size(), 5);
            m->filterMenu()->actions().at(3)->trigger();   // 部门领用单
            QCOMPARE(shown(g, "gl_djh"), QStringLiteral("LY1611070001"));
            shot(m, "fhcb-detail");

            m->tKey()->setText(QStringLiteral("橙汁"));
            m->btnSearch2Click();
            // The key 橙汁 keeps the department return and the sale of that goods, replacing the
            // kind filter set earlier.
            QCOMPARE(shown(g, "gl_djh"), QStringLiteral("LT1611090001,XS1611060001"));
            m->rHzbClick();
            // The summary ignores the detail's key, as the header describes, and lists all eight
            // goods and party groups.
            QCOMPARE(s->rowCount(), 8);
            QCOMPARE(s->footerText(QStringLiteral("ghs_name")), QStringLiteral("记录数：8"));
            QCOMPARE(s->footerText(QStringLiteral("zsl")), QStringLiteral("12.00"));
            QCOMPARE(s->footerText(QStringLiteral("zje")), QStringLiteral("24.00"));
            shot(m, "fhcb-summary");
            // Choosing a party in the panel re-runs the summary for that customer only.
            stockwindows::chooseParty(m, QStringLiteral("100003"));
            QCOMPARE(rowTexts(m->summaryQuery()->rows(), shipmentSummaryFields),
                     QStringLiteral("00000000:客户100003:1:0,A001:客户100003:2:4,A002:客户100003:2:8"));
            // The detail keeps the two rows it had under the key.
            QCOMPARE(g->rowCount(), 2);   // the detail keeps its last rows
            m->btn_PrinClick();
            QCOMPARE(report::recorded().size(), 1);
            // The summary print records the summary template.
            QVERIFY(report::recorded().at(0).file.endsWith(QStringLiteral("/fhcbhzb.fr3")));
            testenv::verifyInOrder(report::recorded().at(0).text,
                                   {QStringLiteral("2016-11-01"), QStringLiteral("A001"), QStringLiteral("A002"),
                                    QStringLiteral("12.00")});

            // Back on the detail after the print: titled with the caption.
            QVERIFY(m->rDjb()->isChecked());
            // Clearing the key and searching again brings all nine detail rows back before the
            // detail is printed.
            m->tKey()->clear();
            m->btnSearch2Click();
            m->btn_PrinClick();
            QCOMPARE(report::recorded().size(), 2);
            QVERIFY(report::recorded().at(1).file.endsWith(QStringLiteral("/fhcbdjb.fr3")));
            // The detail print starts with the window caption as its title, then lists the rows
            // newest last and the cost total 24.00.
            testenv::verifyInOrder(report::recorded().at(1).text,
                                   {QStringLiteral("发货成本统计"), QStringLiteral("LT1611090001"),
                                    QStringLiteral("XS1611060001"), QStringLiteral("24.00")});

            // Previewing the sale row records spxs.fr3, the name set in init().
            g->setCurrentRow(rowOf(g, QStringLiteral("XS1611070001"), QStringLiteral("A001")));
            m->btn_ChaKanClick();
            QCOMPARE(report::recorded().size(), 3);
            QVERIFY(report::recorded().at(2).file.endsWith(QStringLiteral("/spxs.fr3")));
        });
        w->exec();
        // Closing the window empties the shipment query.
        QCOMPARE(F_DataModule->query(QStringLiteral("Q_Fhtj"))->rows().rowCount(), 0);
    }

    // Each template over its view's rows of the month: title, period, rows, net sums; the
    // empty costs print empty. JXC_REPORT_SHOTS=<folder> keeps the pages for a look.
    void templates_data()
    {
        // The needles are checked in order on the first prepared page.
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<QStringList>("needles");
        QTest::newRow("xsmldjb") << "TF_Xsmltj" << false
                                 << QStringList{"销售毛利", "2016-11-01", "XT1611080001", "南京路8号", "2.20", "记录数",
                                                "12.00", "24.00", "35.00", "8.00"};
        QTest::newRow("xsmlhzb") << "TF_Xsmltj" << true
                                 << QStringList{"销售毛利", "2016-11-01", "客户100003", "饮料", "南京路8号", "23.00",
                                                "10.00", "30.00", "7.00"};
        QTest::newRow("fhcbdjb") << "TF_Fhcb" << false
                                 << QStringList{"发货成本统计", "2016-11-01", "LT1611090001", "销售部", "2.20", "记录数",
                                                "12.00", "35.00", "24.00"};
        QTest::newRow("fhcbhzb") << "TF_Fhcb" << true
                                 << QStringList{"发货成本", "2016-11-01", "00000000", "零散客户", "12.00", "24.00"};
    }
    void templates()
    {
        QFETCH(QString, window);
        QFETCH(bool, summary);
        QFETCH(QStringList, needles);
        const ledgerstats::Config &c = ledgerstats::config(window);
        // summary selects which of the config's two template names is loaded.
        const QString name = summary ? c.summaryTemplate : c.listTemplate;
        QVERIFY(testenv::useShippedReport(name + QStringLiteral(".fr3")));
        ledgerstats::Sql s;
        // The margin window has its own SQL builders for both views. The shipment window uses the
        // generic detail builder and its own summary builder.
        if (window == QLatin1String("TF_Xsmltj"))
            s = summary ? ledgerstats::marginSummarySql(from, to, QString(), QString(), QString())
                        : ledgerstats::marginDetailSql(from, to, QString(), QString(), QString());
        else
            s = summary ? ledgerstats::shipmentSummarySql(c, from, to, QString())
                        : ledgerstats::querySql(c, from, to, QString(), QString());
        report::Report r;
        // The template is loaded from the report folder into which useShippedReport placed the
        // file.
        QCOMPARE(r.load(apppaths::reportDir() + name + QStringLiteral(".fr3")), report::Report::Loaded);
        r.setDataSet(name, db::readRows(s.text, s.params));
        // The title is passed wrapped in single quotes, like the two date variables below.
        r.setVariable(QStringLiteral("title"), QLatin1Char('\'') + c.caption + QLatin1Char('\''));
        r.setVariable(QStringLiteral("date1"), QStringLiteral("'2016-11-01'"));
        r.setVariable(QStringLiteral("date2"), QStringLiteral("'2016-11-20'"));
        // prepare must succeed before any page text can be read.
        QVERIFY(r.prepare());
        // Worked summary needles: costs 8 + 11 + 4 + 0 = 23, quantities 2 + 5 + 2 + 1 = 10,
        // amounts 10 + 15 + 6 - 1 = 30, and profits 2 + 4 + 2 - 1 = 7.
        testenv::verifyInOrder(r.document().pageText(1), needles);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        QVERIFY(r.exportPdf(pdf));
        const QString text = testenv::pdfText(pdf);
        // The PDF text is checked only when extraction returns something, so an empty result does
        // not fail the test.
        if (!text.isEmpty())
            QVERIFY2(text.contains(QStringLiteral("2016-11-20")) && text.contains(QStringLiteral("记录数")), qPrintable(text));
        // With JXC_REPORT_SHOTS set, the first page image and the PDF are copied to that folder
        // for inspection.
        const QString shots = qEnvironmentVariable("JXC_REPORT_SHOTS");
        if (!shots.isEmpty()) {
            // Renders page 1 at a size of 110.
            r.document().pageImage(1, 110).save(QStringLiteral("%1/%2.png").arg(shots, name));
            QFile::copy(pdf, QStringLiteral("%1/%2.pdf").arg(shots, name));
        }
    }
};

// Builds the test's main and runs every private slot of TestCostStats in declaration order.
QTEST_MAIN(TestCostStats)
#include "tst_coststats.moc"
