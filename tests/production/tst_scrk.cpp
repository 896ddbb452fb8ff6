// The production receipt (SC) and defective-rework (ST) windows: activation, the
// department combo and its list, barcode entry, "删除" of a goods' lines, the save of both
// kinds, the pending page's totals and the query page's statements.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "docframe/docprint.h"
#include "docframe/docquery.h"
#include "masterdata/dictlist.h"
#include "masterdata/masterdata.h"
#include "masterdata/openers.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "production/prodentry.h"
#include "production/production.h"
#include "production/scrk.h"
#include "production/sctk.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/reportcheck.h"
#include "tests/common/shippedreport.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/production/prodtest.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;

namespace {

// A production document of a seeded department, audited by "admin" on its date.
void auditedDoc(const QString &number, const QString &date, const QString &dept)
{
    // The header is written first as an unaudited document, so this update can only mark an
    // existing row: status 1, checker "admin" and the check date copied from the document's own
    // date, which gives the query pages an audited document without running the audit itself.
    stockfixture::productionDoc(number, dept, date);
    db::runSql(QStringLiteral("update jxc_scrkd set sc_status=1,sc_checker='admin',sc_chkrq=sc_rq where gl_djh=?"), {number});
}

// For a look by hand: JXC_WINDOW_SHOTS=<folder> keeps pictures of the windows' pages and
// of the first page of each template printed.
using prodtest::keepShot;

// Does nothing unless JXC_WINDOW_SHOTS names a folder and the template loads. It binds `rows`
// under the dataset name `set`, gives the two date variables and saves the prepared report's first
// page as `<folder>/<name>.png`. It records no check of its own, so the tests' results are the
// same with or without the variable.
void keepReportShot(const QString &file, const QString &set, DataSet *rows, const QString &name)
{
    const QString dir = qEnvironmentVariable("JXC_WINDOW_SHOTS");
    if (dir.isEmpty())
        return;
    report::Report r;
    if (r.load(apppaths::reportDir() + file) != report::Report::Loaded)
        return;
    r.setDataSet(set, rows);
    // The date variables are passed as quoted text, the form the template's expressions read, and
    // span the fixture's documents from 2016-11-01 to 2016-11-03.
    r.setVariable(QStringLiteral("date1"), QStringLiteral("'2016-11-01'"));
    r.setVariable(QStringLiteral("date2"), QStringLiteral("'2016-11-03'"));
    // An unprepared report leaves no picture and no error; the shot is only an aid for looking by
    // hand.
    if (r.prepare())
        r.document().pageImage(1, 110).save(QStringLiteral("%1/%2.png").arg(dir, name));
}

} // namespace

// Drives the two production windows through their public handlers and checks the windows' widgets
// together with the rows written to jxc_scrkd, jxc_scrksp, jxc_goodslist and jxc_log. Each test
// starts from a fresh session with goods A and B.
class TestScrk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        // Goods A gets 3.5 and B 2; a scan of A later enters 3.5 as its price, which barcodeEntry
        // relies on.
        prodtest::freshSession();
        stockfixture::goods(QStringLiteral("A"), 0, 3.5);
        stockfixture::goods(QStringLiteral("B"), 0, 2);
        // Only A has a barcode here; B's carton barcode is added by barcodeEntry itself.
        db::runSql(QStringLiteral("update jxc_goods set g_sptm='6901' where g_sn='A'"));
    }
    void cleanup()
    {
        // Windows registered by a test, as dialogsAndKeys does, are dropped, and shown messages
        // are cleared, so the next test's message checks start from an empty list.
        modules::reset();
        msg::clearShown();
    }

    void activation();
    void departmentList();
    void barcodeEntry();
    void deleteTakesEveryLineOfTheGoods();
    void save_data();
    void save();
    void pendingTotalsLeaveOutTheDiscountGoods();
    void queryStatements();
    void dialogsAndKeys();
    void templatesPrintRealData_data();
    void templatesPrintRealData();

private:
    // Both openers go through prodtest::openWindow by class name, so the window is built the way
    // the shell would build it.
    TF_Scrk *scrk() { return prodtest::openWindow<TF_Scrk>("TF_Scrk"); }
    TF_Sctk *sctk() { return prodtest::openWindow<TF_Sctk>("TF_Sctk"); }
    // Sets the barcode box and calls its key handler directly, which is what a scan reaches in the
    // window.
    static void scan(TF_Scrk *w, const QString &code)
    {
        w->tSptm()->setText(code);
        w->tSptmKeyDown();
    }
};

void TestScrk::activation()
{
    TF_Scrk *w = scrk();
    QCOMPARE(w->windowTitle(), QStringLiteral("生产入库"));
    QCOMPARE(w->cxPage()->tabText(1), QStringLiteral("待审核入库单"));
    // Numbers are the prefix, the session's date as yymmdd and a four-digit serial, so the first
    // receipt of 2016-11-03 is SC16110310001.
    QCOMPARE(w->gldjh()->text(), QStringLiteral("SC16110310001"));
    QCOMPARE(newGoodsSn, QStringLiteral("scrk"));
    QCOMPARE(w->comDept()->currentText(), QStringLiteral("默认部门"));
    QCOMPARE(w->comDept()->itemText(w->comDept()->count() - 1), QStringLiteral("添加新部门..."));
    QCOMPARE(w->query()->deptCombo()->currentText(), QStringLiteral("所有部门"));
    QVERIFY(w->barcodePanel()->isVisible());
    QCOMPARE(w->btnAddOld()->text(), QStringLiteral("产品添加(F2)"));
    // The entry grid's menu holds the panel's item only.
    int shown = 0;
    // A bool adds as 0 or 1, so `shown` counts the visible entries that are not separators.
    for (QAction *a : w->entryMenu()->actions())
        shown += a->isVisible() && !a->isSeparator();
    QCOMPARE(shown, 1);
    w->btnCancelClick();
    // The hand-over string holds "scrk" only while the window is open; cancelling clears it.
    QVERIFY(newGoodsSn.isEmpty());

    TF_Sctk *t = sctk();
    QCOMPARE(t->windowTitle(), QStringLiteral("次品返工"));
    QCOMPARE(t->gldjh()->text(), QStringLiteral("ST16110310001"));
    QCOMPARE(newGoodsSn, QStringLiteral("sctk"));
    QVERIFY(!t->barcodePanel()->isVisible());
    // Without the cost-price right the entry grid still shows costs; the lists' print goes.
    showCostPrice = false;
    // Rights are applied when the window is shown, so hiding and showing again takes up the
    // changed `showCostPrice`.
    t->hide();
    t->show();
    QVERIFY(t->cxGrid()->column(QStringLiteral("sc_dj"))->isVisible());
    t->cxPage()->setCurrentIndex(1);
    QVERIFY(!t->pending()->btnPrin()->isEnabled());
    t->cxPage()->setCurrentIndex(2);
    QVERIFY(!t->query()->btnPrin()->isEnabled());
    QVERIFY(!t->query()->djbGrid()->column(QStringLiteral("zje"))->isVisible());
    t->btnCancelClick();
}

void TestScrk::departmentList()
{
    TF_Sctk *w = sctk();
    const int last = w->comDept()->count() - 1;
    // Closed without "确定": no department, and the save is refused.
    testenv::whenModal([](QWidget *list) { list->close(); });
    // The last combo item is the "添加新部门..." entry; picking it opens the department list modally,
    // where the handler set just above closes it.
    w->comDept()->setCurrentIndex(last);
    w->comDeptChange(last);
    QVERIFY(callForm.isEmpty());
    QCOMPARE(w->comDept()->currentIndex(), -1);
    // A line written straight to the database and loaded with openGridViewData gives the save
    // something to refuse on the department alone.
    stockfixture::productionLine(w->number(), QStringLiteral("A"), 1, 2);
    w->openGridViewData(w->number());
    w->btnOKClick();
    QCOMPARE(msg::shownTexts().last(), QStringLiteral("请选择生产部门！"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_scrkd")), QStringLiteral("0"));
    // The list's "确定" writes its current department back into this window's combo.
    testenv::whenModal([](QWidget *list) {
        // The list sees "sctk" as its caller while it is open, and row 2 of the seeded departments
        // is 设备部, which "确定" hands back to the combo.
        QCOMPARE(callForm, QStringLiteral("sctk"));
        auto *l = qobject_cast<DictListWindow *>(list);
        QVERIFY(l);
        l->grid()->setCurrentRow(2);
        l->btnOKClick();
    });
    w->comDeptChange(last);
    QCOMPARE(w->comDept()->currentText(), QStringLiteral("设备部"));
    w->btnCancelClick();
}

void TestScrk::barcodeEntry()
{
    // A carton unit of B: barcode BOX12, factor 12, price 24. It is found only once the
    // auxiliary-unit parameter below is on.
    db::insertRow(QStringLiteral("jxc_goodsdw"), {{"g_sn", "B"}, {"dw_name", QStringLiteral("箱")}, {"g_sptm", "BOX12"},
                                                 {"g_zhxs", 12}, {"g_pjjj", 24}, {"g_scjj", 0}, {"g_jj", 0}});
    TF_Scrk *w = scrk();
    scan(w, QStringLiteral("6901"));
    scan(w, QStringLiteral("6901"));
    QCOMPARE(w->entryLineCount(), 2);
    // Each scan of the same barcode enters a line of its own at quantity 1, so two scans give two
    // lines of 3.5 and a total of 7.0.
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_scrksp where g_sn='A' and sc_sl=1 and sc_dj=3.5 and "
                                  "sc_zje=3.5 and sc_zsl=1 and sc_flag=1 and g_sptm='6901'")),
             QStringLiteral("2"));
    QCOMPARE(w->tsfje()->value(), 7.0);
    scan(w, QStringLiteral("BOX12"));
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("没有找到与该条码匹配的商品，请检查！")});
    // With SysPara.cs_fzdw "True" the carton barcode is found, and its line carries the unit's
    // name, factor 12, base quantity 12 (1 × 12) and the unit's price 24.
    SysPara.cs_fzdw = QStringLiteral("True");
    scan(w, QStringLiteral("BOX12"));
    QCOMPARE(row(QStringLiteral("select dw_name,g_zhxs,sc_zsl,sc_dj from jxc_scrksp where g_sn='B'")),
             QStringLiteral("箱/12/12/24"));
    // Another operator's lines hold the number: the scan takes a fresh one.
    w->btnCancelClick();
    // Under another operator the scan does not reuse admin's number. curAdmin is set back before
    // the window closes, so later tests run as admin.
    curAdmin = QStringLiteral("other");
    TF_Scrk *again = scrk();
    scan(again, QStringLiteral("6901"));
    QCOMPARE(again->gldjh()->text(), QStringLiteral("SC16110310002"));
    curAdmin = QStringLiteral("admin");
    again->btnCancelClick();
}

void TestScrk::deleteTakesEveryLineOfTheGoods()
{
    TF_Scrk *w = scrk();
    scan(w, QStringLiteral("6901"));
    stockfixture::productionLine(w->number(), QStringLiteral("B"), 2, 2);
    scan(w, QStringLiteral("6901"));
    w->refreshEntry();
    QCOMPARE(w->entryLineCount(), 3);
    // Row 0 is the first A line; the delete takes both A lines and leaves B's 2 × 2 = 4.0 as the
    // total.
    w->cxGrid()->setCurrentRow(0);
    w->btnDelClick();
    QCOMPARE(msg::shownTexts().last(), QStringLiteral("您确定要删除当前选中的产品吗！"));
    QCOMPARE(w->entryLineCount(), 1);
    QCOMPARE(value(QStringLiteral("select g_sn from jxc_scrksp")), QStringLiteral("B"));
    QCOMPARE(w->tsfje()->value(), 4.0);
    w->btnCancelClick();
}

void TestScrk::save_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("log");
    // Header columns in order: number, department, flag, two amounts, status, note. The rework
    // stores flag -1 and negative amounts; the receipt's expectation is made from its row by
    // turning -10 into 10.
    QTest::newRow("receipt") << "SC" << "SC16110310001/100001/1/-10/-10/0/n1"
                             << "增加未审核生产入库单SC16110310001，共2种商品";
    QTest::newRow("rework") << "ST" << "ST16110310001/100001/-1/-10/-10/0/n1" << "增加次品返工商品ST16110310001，共2种商品";
}

void TestScrk::save()
{
    QFETCH(QString, prefix);
    QFETCH(QString, header);
    QFETCH(QString, log);
    // The cast gives both branches of the conditional the common base type, so either window runs
    // the same steps.
    ProdDocWindow *w = prefix == QLatin1String("SC") ? static_cast<ProdDocWindow *>(scrk()) : sctk();
    stockfixture::productionLine(w->number(), QStringLiteral("A"), 2, 2.5);
    stockfixture::productionLine(w->number(), QStringLiteral("B"), 1, 5);
    w->refreshEntry();
    // 2 × 2.5 + 1 × 5 = 10.
    QCOMPARE(w->tsfje()->value(), 10.0);
    // The note is entered with spaces and stored trimmed as "n1".
    w->tnote()->setText(QStringLiteral(" n1 "));
    w->btnOKClick();
    QString expected = header;
    if (prefix == QLatin1String("SC"))
        expected.replace(QStringLiteral("-10"), QStringLiteral("10"));
    QCOMPARE(row(QStringLiteral("select gl_djh,de_sn,sc_flag,sc_yfje,sc_sfje,sc_status,sc_note from jxc_scrkd")),
             expected);
    // `value` takes the first row, so ordering by id descending reads the newest log entry.
    QCOMPARE(value(QStringLiteral("select log_note from jxc_log order by id desc")), log);
    // After a save the window moves on to the next serial for the same day.
    QCOMPARE(w->gldjh()->text(), prefix + QStringLiteral("16110310002"));
    w->btnCancelClick();
}

void TestScrk::pendingTotalsLeaveOutTheDiscountGoods()
{
    // Goods 00000000 is the discount goods the test's name refers to; its 1 × 3 line is left out
    // of the totals below.
    stockfixture::goods(QStringLiteral("00000000"), 0, 0);
    stockfixture::productionDoc(QStringLiteral("ST16110310001"), QStringLiteral("100002"), QStringLiteral("2016-11-03"));
    stockfixture::productionLine(QStringLiteral("ST16110310001"), QStringLiteral("A"), 4, 2.5);
    stockfixture::productionLine(QStringLiteral("ST16110310001"), QStringLiteral("00000000"), 1, 3);
    stockfixture::productionDoc(QStringLiteral("SC16110310001"), QStringLiteral("100002"), QStringLiteral("2016-11-03"));
    stockfixture::productionLine(QStringLiteral("SC16110310001"), QStringLiteral("A"), 1, 1);
    const docframe::DocWindowKind &st = production::kind(QStringLiteral("ST"));
    // Only A's 4 × 2.5 = 10 counts, stored as -10 for a rework on both amounts.
    production::updatePendingTotals(st, QStringLiteral("ST16110310001"));
    QCOMPARE(row(QStringLiteral("select sc_yfje,sc_sfje from jxc_scrkd where gl_djh='ST16110310001'")),
             QStringLiteral("-10/-10"));
    // The pending list holds the kind's own documents, with their department.
    DocPending page(st);
    // The page lists only ST documents, so the SC document of the same department and date does
    // not appear, and searching for "SC" finds nothing.
    page.enter(true);
    QCOMPARE(page.listQuery()->rows().rowCount(), 1);
    QCOMPARE(page.listQuery()->rows().text(0, QStringLiteral("de_name")), QStringLiteral("生产部"));
    page.tchkKey()->setText(QStringLiteral("SC"));
    page.search();
    QCOMPARE(page.listQuery()->rows().rowCount(), 0);
}

void TestScrk::queryStatements()
{
    // The receipt's 单据表 sums entry units, the rework's base units. An audited receipt of 2 cartons of 12 and a rework of the same, with their ledger rows.
    auditedDoc(QStringLiteral("SC16110310001"), QStringLiteral("2016-11-03"), QStringLiteral("100002"));
    // Two cartons of 12 at 30 each: amount 60 and 24 base units. Only the receipt gets a ledger
    // row, of 24 units and 60.
    stockfixture::productionLine(QStringLiteral("SC16110310001"), QStringLiteral("A"), 2, 30, 12);
    auditedDoc(QStringLiteral("ST16110310001"), QStringLiteral("2016-11-03"), QStringLiteral("100003"));
    stockfixture::productionLine(QStringLiteral("ST16110310001"), QStringLiteral("A"), 2, 30, 12);
    stockfixture::ledgerRow(QStringLiteral("sc"), QStringLiteral("SC16110310001"), QStringLiteral("2016-11-03"),
                            QStringLiteral("A"), 24, 60, 2.5, 0);
    // The ledger row takes the receipt's department code, which the 汇总表 and 明细表 read for the
    // department.
    db::runSql(QStringLiteral("update jxc_goodslist set ghs_sn='100002'"));
    const QDate d(2016, 11, 3);
    struct Case {
        const char *prefix;
        const char *djb, *hzb;
    };
    // Each case pairs the expected 单据表 row (number, quantity, amount, note) with the expected 汇总表
    // row (department, quantity, amount). The receipt shows 2 entry units; the rework shows -24
    // base units and a negated amount.
    for (const Case &c : {Case{"SC", "SC16110310001/2/60/入库单", "生产部/24/60"},
                          Case{"ST", "ST16110310001/-24/-60/退库单", "设备部/-24/-60"}}) {
        const docframe::DocWindowKind &k = production::kind(QString::fromLatin1(c.prefix));
        // The filter's middle value is the department; "-1" applies no department filter, while
        // 100005 below matches no document.
        docframe::query::Sql s = docframe::query::djbSql(k, d, d, {QString(), QStringLiteral("-1"), QString()});
        QCOMPARE(row(QStringLiteral("select gl_djh,zsl,zje,scnote from (") + s.text + QStringLiteral(") t"), s.params),
                 QString::fromUtf8(c.djb));
        s = docframe::query::hzbSql(k, d, d, {QString(), QStringLiteral("-1"), QStringLiteral("A")});
        QCOMPARE(row(QStringLiteral("select de_name,zsl,zje from (") + s.text + QStringLiteral(") t"), s.params),
                 QString::fromUtf8(c.hzb));
        // Another department's filter finds nothing.
        s = docframe::query::djbSql(k, d, d, {QString(), QStringLiteral("100005"), QString()});
        QCOMPARE(db::readRows(s.text, s.params).rowCount(), 0);
    }
    const docframe::DocWindowKind &sc = production::kind(QStringLiteral("SC"));
    // The receipt's 明细表 for department 100002 reads the ledger row, so its quantity is 24 base
    // units, not the 2 cartons entered.
    docframe::query::Sql m = docframe::query::mxbSql(sc, d, d, {QString(), QStringLiteral("100002"), QString()});
    QCOMPARE(row(QStringLiteral("select gl_djh,gl_sl,scnote from (") + m.text + QStringLiteral(") t"), m.params),
             QStringLiteral("SC16110310001/24/入库单"));

    // Through the page: the 汇总表's detail names department and goods.
    TF_Scrk *w = scrk();
    // Opening the query page loads the 单据表 and selects its only document, whose lines load with
    // it.
    w->cxPage()->setCurrentIndex(2);
    DocQuery *q = w->query();
    QCOMPARE(q->djbQuery()->rows().rowCount(), 1);
    QCOMPARE(q->currentNumber(), QStringLiteral("SC16110310001"));
    QCOMPARE(q->djbLinesQuery()->rows().rowCount(), 1);
    // Switching to the 汇总表 relabels the detail as goods name and number, shows department and
    // goods joined by "--", and keeps the selected document.
    q->setView(DocQuery::View::Hzb);
    QCOMPARE(q->lDisp()->text(), QStringLiteral("商品名称编号："));
    QCOMPARE(q->gname()->text(), QStringLiteral("生产部--商品A"));
    QCOMPARE(q->currentNumber(), QStringLiteral("SC16110310001"));
    w->btnCancelClick();
}

// The picker and the line dialog are opened by name with the hand-over strings set.
void TestScrk::dialogsAndKeys()
{
    // The registered factories return bare dialogs named after the class, so which dialog opened
    // is read from its objectName.
    QStringList opened;
    for (const char *cls : {"TF_Scrk_Add", "TF_Scrk_Sele"})
        modules::registerWindow(QString::fromLatin1(cls), [cls](QWidget *owner) {
            auto *d = new QDialog(owner);
            d->setObjectName(QString::fromLatin1(cls));
            return d;
        });
    // Arms a handler for the next modal window that records its name and the four hand-over
    // strings at that moment, then closes it.
    const auto expectDialog = [&opened] {
        testenv::whenModal([&opened](QWidget *d) {
            QVERIFY(d);
            opened << d->objectName() + QLatin1Char(':') + newGoodsSn + QLatin1Char('/') + addMode + QLatin1Char('/') +
                          seleMode + QLatin1Char('/') + curGoodsSn;
            d->close();
        });
    };

    TF_Scrk *w = scrk();
    expectDialog();
    // F2 on the entry page opens the add dialog with addMode "scrk" and no selection mode or
    // goods.
    QTest::keyClick(w, Qt::Key_F2);
    stockfixture::productionLine(w->number(), QStringLiteral("A"), 1, 2);
    w->refreshEntry();
    expectDialog();
    w->btnModiClick();
    // Once the modify dialog closes, the selection mode and current goods are cleared again.
    QVERIFY(seleMode.isEmpty() && curGoodsSn.isEmpty());
    // On the pending page F2 searches; its own buttons open the dialogs for the selected document.
    w->tnote()->clear();
    // With the note cleared, saving leaves a pending document for the pending page's buttons to
    // act on.
    w->btnOKClick();
    w->cxPage()->setCurrentIndex(1);
    QTest::keyClick(w, Qt::Key_F2);
    expectDialog();
    w->pending()->addGoodsClick();
    expectDialog();
    // From the pending page the modes name that page ("scrk_wsh", "scrk_modi2") instead of the
    // entry page's.
    w->pending()->modifyGoodsClick();
    // A close cancelled at the question keeps the window's hand-over.
    stockfixture::productionLine(w->number(), QStringLiteral("B"), 1, 2);
    w->refreshEntry();
    // Cancel at the close question keeps the window and its "scrk" hand-over; No then lets the
    // close go ahead.
    msg::queueAnswer(msg::Answer::Cancel);
    w->btnCancelClick();
    QVERIFY(w->isVisible());
    QCOMPARE(newGoodsSn, QStringLiteral("scrk"));
    msg::queueAnswer(msg::Answer::No);
    w->btnCancelClick();

    // The rework adds goods with F2 from the query page too.
    TF_Sctk *t = sctk();
    t->cxPage()->setCurrentIndex(2);
    expectDialog();
    QTest::keyClick(t, Qt::Key_F2);
    t->btnCancelClick();
    // The rework's add dialog is the receipt's own class, opened with newGoodsSn "sctk" but
    // addMode "scrk".
    QCOMPARE(opened, (QStringList{"TF_Scrk_Add:scrk/scrk//", "TF_Scrk_Sele:scrk/scrk/scrk/A",
                                  "TF_Scrk_Add:scrk/scrk_wsh//", "TF_Scrk_Sele:scrk/scrk/scrk_modi2/A",
                                  "TF_Scrk_Add:sctk/scrk//"}));
}

void TestScrk::templatesPrintRealData_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("flag");
    // The flag gives the sign the ledger row and the printed totals carry for each kind.
    QTest::newRow("receipt") << "SC" << "scrk" << "生产入库" << 1;
    QTest::newRow("rework") << "ST" << "sctk" << "次品返工" << -1;
}

void TestScrk::templatesPrintRealData()
{
    QFETCH(QString, prefix);
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(int, flag);
    // Each of the five templates of the kind is used from its shipped copy, one each for the
    // document, pending list, 单据表, 汇总表 and 明细表.
    for (const char *t : {"d.fr3", "dsh.fr3", "djb.fr3", "hzb.fr3", "mxb.fr3"})
        QVERIFY(testenv::useShippedReport((file == QLatin1String("scrk") ? QStringLiteral("scrk") : QStringLiteral("sctk")) +
                                          QString::fromLatin1(t)));
    // Clearing the recordings makes the indices below count from this test's first print.
    report::recorded().clear();
    const QString audited = prefix + QStringLiteral("16110210001");
    const QString pendingNo = prefix + QStringLiteral("16110210002");
    // The audited document dated 2016-11-02 is what the stored preview and the query page print;
    // the pending one, in 设备部, is what the pending list prints.
    auditedDoc(audited, QStringLiteral("2016-11-02"), QStringLiteral("100002"));
    stockfixture::productionLine(audited, QStringLiteral("A"), 2, 30, 12);
    stockfixture::productionDoc(pendingNo, QStringLiteral("100003"), QStringLiteral("2016-11-02"));
    stockfixture::productionLine(pendingNo, QStringLiteral("B"), 1, 7, 1);
    // The ledger row is signed by the flag, so the rework's 汇总表 and 明细表 print -24 and -60.
    stockfixture::ledgerRow(prefix.toLower(), audited, QStringLiteral("2016-11-02"), QStringLiteral("A"), flag * 24,
                            flag * 60, 2.5, 0);
    db::runSql(QStringLiteral("update jxc_goodslist set ghs_sn='100002',ghs_name='生产部',g_name='商品A'"));

    // A stored document: its template follows the number, its header from the database.
    QVERIFY(docframe::docprint::previewDocument(audited, {prefix}));
    // The document being entered: its header from the window.
    ProdDocWindow *w = prefix == QLatin1String("SC") ? static_cast<ProdDocWindow *>(scrk()) : sctk();
    // The entered document's line of B, 3 × 7 = 21 with the note "加急", is printed from the window
    // rather than from the database.
    stockfixture::productionLine(w->number(), QStringLiteral("B"), 3, 7);
    w->refreshEntry();
    w->tnote()->setText(QStringLiteral("加急"));
    w->btnPrin_XClick();
    w->cxPage()->setCurrentIndex(1);
    w->pending()->printList();
    w->cxPage()->setCurrentIndex(2);
    DocQuery *q = w->query();
    // The start date is moved back a day so the query covers the documents of 2016-11-02.
    q->tdate1()->setDate(QDate(2016, 11, 1));
    q->btnPrin()->click();
    keepShot(w, file + QStringLiteral("_djb"));
    keepReportShot(file + QStringLiteral("djb.fr3"), file + QStringLiteral("djb"), q->djbQuery(), file + QStringLiteral("djb_report"));
    // Each radio button switches the query page's view before its print, giving the 汇总表 and then
    // the 明细表.
    q->rHzb()->click();
    q->btnPrin()->click();
    keepShot(w, file + QStringLiteral("_hzb"));
    keepReportShot(file + QStringLiteral("hzb.fr3"), file + QStringLiteral("hzb"), q->hzbQuery(), file + QStringLiteral("hzb_report"));
    q->rMxb()->click();
    q->btnPrin()->click();
    keepShot(w, file + QStringLiteral("_mxb"));
    keepReportShot(file + QStringLiteral("mxb.fr3"), file + QStringLiteral("mxb"), q->mxbQuery(), file + QStringLiteral("mxb_report"));
    w->cxPage()->setCurrentIndex(1);
    keepShot(w, file + QStringLiteral("_pending"));
    keepReportShot(file + QStringLiteral("dsh.fr3"), file + QStringLiteral("dsh"), w->pending()->listQuery(),
                   file + QStringLiteral("dsh_report"));
    w->cxPage()->setCurrentIndex(0);
    keepShot(w, file + QStringLiteral("_entry"));
    w->btnCancelClick();

    const QList<report::Recorded> &rec = report::recorded();
    // Six prints in order: stored document, entered document, pending list, 单据表, 汇总表, 明细表.
    QCOMPARE(rec.size(), 6);
    QVERIFY(rec[0].file.endsWith(file + QStringLiteral("d.fr3")));
    testenv::verifyInOrder(rec[0].text, {"商品A", "2.00", "30.00", "60.00", "备注：备注"});
    QVERIFY(rec[1].file.endsWith(file + QStringLiteral("d.fr3")));
    testenv::verifyInOrder(rec[1].text, {"商品B", "3.00", "7.00", "21.00", "备注：加急"});
    QVERIFY(rec[2].file.endsWith(file + QStringLiteral("dsh.fr3")));
    // The pending total is flag × 7, so the rework's list prints -7.00.
    testenv::verifyInOrder(rec[2].text, {pendingNo, "2016-11-02", QString::number(flag * 7) + ".00", "设备部", "记录数：1"});
    QVERIFY(rec[3].file.endsWith(file + QStringLiteral("djb.fr3")));
    // The 单据表 prints entry units for the receipt (2.00) and base units for the rework (-24.00), as
    // queryStatements checks on the statements.
    testenv::verifyInOrder(rec[3].text, {audited, flag > 0 ? "2.00" : "-24.00",
                                         flag > 0 ? "60.00" : "-60.00", "生产部"});
    QVERIFY(rec[4].file.endsWith(file + QStringLiteral("hzb.fr3")));
    testenv::verifyInOrder(rec[4].text, {"生产部", "商品A", flag > 0 ? "24.00" : "-24.00", flag > 0 ? "60.00" : "-60.00"});
    QVERIFY(rec[5].file.endsWith(file + QStringLiteral("mxb.fr3")));
    testenv::verifyInOrder(rec[5].text, {audited, "商品A", "2.50", flag > 0 ? "24.00" : "-24.00", "生产部"});

    // The page header carries the stored header's variables; the same template makes a PDF.
    prodtest::verifyStoredDocumentPdf(audited, {title, QStringLiteral("生产部"), QStringLiteral("2016-11-02"), audited,
                                                QStringLiteral("商品A")},
                                      file + QStringLiteral("d"));
}

// Builds the test executable's main around TestScrk; the moc include supplies the class's
// meta-object.
QTEST_MAIN(TestScrk)
#include "tst_scrk.moc"
