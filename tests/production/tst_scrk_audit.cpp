// The production receipt and rework audits through their windows: audit on save, the
// pending page's audit, the query page's cancel, the stock refusal of a rework, the
// stocktaking barrier, a second audit, and a number shared with another operator's draft.

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/posting/audit.h"
#include "core/posting/unaudit.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "docframe/docquery.h"
#include "docframe/linedialog.h"
#include "masterdata/masterdata.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "production/prodpicker.h"
#include "production/production.h"
#include "production/scrk.h"
#include "production/sctk.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/production/prodtest.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;

namespace {

// Returns the newest log note, found by highest id.
QString lastLog() { return value(QStringLiteral("select log_note from jxc_log order by id desc")); }
// Counts only ledger rows carrying a document number, so rows with an empty gl_djh are not
// counted.
int ledgerRows() { return value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh<>''")).toInt(); }

} // namespace

class TestScrkAudit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        prodtest::freshSession();
        SysPara.cs_shdj = QStringLiteral("True");
        SysPara.cs_kc = QStringLiteral("False");
        amountDecimals = 2;
    }
    void cleanup()
    {
        modules::reset();
        curAdmin = QStringLiteral("admin");
        msg::clearShown();
    }

    void receiptAuditsOnSave();
    void receiptAveragesWithTheStock();
    void reworkAuditsOnSave();
    void reworkShortOfStockIsRefused();
    void laterStocktakingBlocks();
    void pendingAuditThenCancelFromTheQueryPage();
    void sharedNumberMovesTheOtherDraft();
    void cartonsCancelWithStockExactlyEnough();

private:
    // A line entered on the window's document, as the picker writes it.
    static void enter(ProdDocWindow *w, const QString &goods, double qty, double price, double factor = 1)
    {
        stockfixture::productionLine(w->number(), goods, qty, price, factor);
        w->refreshEntry();
    }
};

void TestScrkAudit::receiptAuditsOnSave()
{
    stockfixture::goods(QStringLiteral("A"), 0, 0);
    auto *w = prodtest::openWindow<TF_Scrk>("TF_Scrk");
    const QString number = w->number();
    // 2 cartons of 12 at 30 post 24 units with an amount of 60, so the unit price is 60 / 24 =
    // 2.5.
    enter(w, QStringLiteral("A"), 2, 30, 12);
    w->btnOKClick();
    QCOMPARE(row(QStringLiteral("select gl_flag,gl_sl,gl_dj,gl_zje,gl_sysl,ghs_sn,ghs_name from jxc_goodslist where gl_djh=?"),
                 {number}),
             QStringLiteral("sc/24/2.5/60/24/100001/默认部门"));
    QCOMPARE(row(QStringLiteral("select g_kc,g_cgpl,g_scjj from jxc_goods where g_sn='A'")), QStringLiteral("24/1/2.5"));
    QCOMPARE(value(QStringLiteral("select sc_status from jxc_scrkd where gl_djh=?"), {number}), QStringLiteral("1"));
    QCOMPARE(lastLog(), QStringLiteral("生产入库单") + number + QStringLiteral("通过审核，共1种商品"));
    // A second audit of the same number posts nothing.
    QCOMPARE(auditDocument(QStringLiteral("SC"), number), AuditResult::AlreadyAudited);
    QCOMPARE(ledgerRows(), 1);
    // After the save the window has moved to the next number.
    QCOMPARE(w->number(), QStringLiteral("SC16110310002"));
    w->btnCancelClick();
}

void TestScrkAudit::receiptAveragesWithTheStock()
{
    stockfixture::goods(QStringLiteral("A"), 0, 0);
    stockfixture::opening(QStringLiteral("A"), QStringLiteral("2016-01-01"), 10, 2);
    auto *w = prodtest::openWindow<TF_Scrk>("TF_Scrk");
    enter(w, QStringLiteral("A"), 10, 3);
    w->btnOKClick();
    // 10 units at 2 plus 10 at 3 make 20 units worth 50, so the average is 2.5, stored on both the
    // ledger row and the goods.
    QCOMPARE(row(QStringLiteral("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where gl_flag='sc'")),
             QStringLiteral("20/2.5/50"));
    QCOMPARE(row(QStringLiteral("select g_kc,g_pjjj from jxc_goods where g_sn='A'")), QStringLiteral("20/2.5"));
    w->btnCancelClick();
}

void TestScrkAudit::reworkAuditsOnSave()
{
    stockfixture::goods(QStringLiteral("D"), 0, 0);
    stockfixture::opening(QStringLiteral("D"), QStringLiteral("2016-01-01"), 16, 2.5);
    auto *w = prodtest::openWindow<TF_Sctk>("TF_Sctk");
    const QString number = w->number();
    enter(w, QStringLiteral("D"), 4, 3);
    // 4 units at 3 show a total of 12 before saving.
    QCOMPARE(w->tsfje()->value(), 12.0);
    w->btnOKClick();
    QCOMPARE(row(QStringLiteral("select gl_flag,gl_sl,gl_zje,gl_sysl from jxc_goodslist where gl_djh=?"), {number}),
             QStringLiteral("st/-4/-12/4"));
    // 16 − 4 leaves 12 in stock. The average becomes (16 × 2.5 − 12) / 12 = 28 / 12, rounded to
    // 2.33.
    QCOMPARE(row(QStringLiteral("select g_kc,g_pjjj,g_cgpl from jxc_goods where g_sn='D'")), QStringLiteral("12/2.33/-1"));
    QCOMPARE(row(QStringLiteral("select sc_yfje,sc_sfje,sc_status from jxc_scrkd where gl_djh=?"), {number}),
             QStringLiteral("-12/-12/1"));
    QCOMPARE(lastLog(), QStringLiteral("生产退库单") + number + QStringLiteral("通过审核，共1种商品"));
    w->btnCancelClick();
}

void TestScrkAudit::reworkShortOfStockIsRefused()
{
    stockfixture::goods(QStringLiteral("D"), 0, 0);
    // Giving the goods the name "D" makes the refusal message name it as "D".
    db::runSql(QStringLiteral("update jxc_goods set g_name='D'"));
    stockfixture::opening(QStringLiteral("D"), QStringLiteral("2016-01-01"), 3, 2);
    auto *w = prodtest::openWindow<TF_Sctk>("TF_Sctk");
    const QString number = w->number();
    // 4 units are returned against a stock of only 3, so the audit must refuse.
    enter(w, QStringLiteral("D"), 4, 3);
    w->btnOKClick();
    QCOMPARE(msg::shownTexts().last(), QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“D”：不能退货！"));
    QCOMPARE(value(QStringLiteral("select sc_status from jxc_scrkd where gl_djh=?"), {number}), QStringLiteral("0"));
    QCOMPARE(ledgerRows(), 0);
    QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='D'")), QStringLiteral("3"));
    w->btnCancelClick();
}

void TestScrkAudit::laterStocktakingBlocks()
{
    stockfixture::goods(QStringLiteral("A"), 0, 0);
    // A stocktaking document is present before the save, and the audit refuses.
    stockfixture::stocktaking(QStringLiteral("PD16110510001"), QStringLiteral("2016-11-05"));
    auto *w = prodtest::openWindow<TF_Scrk>("TF_Scrk");
    const QString number = w->number();
    enter(w, QStringLiteral("A"), 1, 3);
    w->btnOKClick();
    QVERIFY(msg::shownTexts().last().contains(QStringLiteral("库存盘点单")));
    QCOMPARE(value(QStringLiteral("select sc_status from jxc_scrkd where gl_djh=?"), {number}), QStringLiteral("0"));
    QCOMPARE(ledgerRows(), 0);
    w->btnCancelClick();
}

void TestScrkAudit::pendingAuditThenCancelFromTheQueryPage()
{
    // With cs_shdj off, saving leaves the document pending, and nothing is posted until the
    // pending page audits it.
    SysPara.cs_shdj = QStringLiteral("False");
    stockfixture::goods(QStringLiteral("A"), 0, 0);
    auto *w = prodtest::openWindow<TF_Scrk>("TF_Scrk");
    const QString number = w->number();
    enter(w, QStringLiteral("A"), 2, 5);
    w->btnOKClick();
    QCOMPARE(ledgerRows(), 0);
    w->cxPage()->setCurrentIndex(1);
    QCOMPARE(w->pending()->selectedNumber(), number);
    // The audit asks for confirmation first, then posts one ledger row and drops the document from
    // the pending list.
    w->pending()->auditSelected();
    QCOMPARE(msg::shownTexts().last(), QStringLiteral("您确定要审核当前选中的单据吗！"));
    QCOMPARE(ledgerRows(), 1);
    QCOMPARE(w->pending()->listQuery()->rows().rowCount(), 0);

    w->cxPage()->setCurrentIndex(2);
    DocQuery *q = w->query();
    QCOMPARE(q->currentNumber(), number);
    // Cancelling from the query page (index 2) sets the status back to 0. It removes the ledger
    // row, restores stock and g_cgpl to 0, and empties the query list.
    q->unCheck();
    QCOMPARE(value(QStringLiteral("select sc_status from jxc_scrkd where gl_djh=?"), {number}), QStringLiteral("0"));
    QCOMPARE(ledgerRows(), 0);
    QCOMPARE(row(QStringLiteral("select g_kc,g_cgpl from jxc_goods where g_sn='A'")), QStringLiteral("0/0"));
    QCOMPARE(q->djbQuery()->rows().rowCount(), 0);
    w->btnCancelClick();
}

void TestScrkAudit::sharedNumberMovesTheOtherDraft()
{
    stockfixture::goods(QStringLiteral("A"), 0, 0);
    stockfixture::goods(QStringLiteral("B"), 0, 0);
    // Another operator saved a draft under the number this window shows.
    auto *w = prodtest::openWindow<TF_Scrk>("TF_Scrk");
    const QString number = w->number();
    // The other draft takes the window's own number, so the save has to resolve the clash.
    stockfixture::productionDoc(number, QStringLiteral("100002"), QStringLiteral("2016-11-03"));
    stockfixture::productionLine(number, QStringLiteral("B"), 5, 1);
    db::runSql(QStringLiteral("update jxc_scrkd set a_name='other'"));
    db::runSql(QStringLiteral("update jxc_scrksp set a_name='other'"));
    enter(w, QStringLiteral("A"), 1, 3);
    w->btnOKClick();
    // Only this window's line is posted under the number. The other draft is renumbered with an SC
    // prefix, stays pending with its one line, and its goods' stock is untouched.
    QCOMPARE(row(QStringLiteral("select g_sn,gl_sl from jxc_goodslist where gl_djh=?"), {number}), QStringLiteral("A/1"));
    const QString moved = value(QStringLiteral("select gl_djh from jxc_scrkd where a_name='other'"));
    QVERIFY(moved != number && moved.startsWith(QLatin1String("SC")));
    QCOMPARE(row(QStringLiteral("select sc_status,(select count(*) from jxc_scrksp where gl_djh=?) from jxc_scrkd where gl_djh=?"),
                 {moved, moved}),
             QStringLiteral("0/1"));
    QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='B'")), QStringLiteral("0"));
    w->btnCancelClick();
}

// 1.1 cartons of 12 as the line dialog writes them are 13.2 units on both backends: audited
// (13.2 in stock), the receipt cancels with negative stock forbidden and one quantity
// decimal, the stock being exactly enough.
void TestScrkAudit::cartonsCancelWithStockExactlyEnough()
{
    // One quantity decimal and auxiliary units frame the carton case.
    qtyDecimals = 1;
    SysPara.cs_fzdw = QStringLiteral("True");
    stockfixture::goods(QStringLiteral("P"), 0, 0);
    db::insertRow(QStringLiteral("jxc_goodsdw"), {{"g_sn", "P"}, {"dw_name", QStringLiteral("箱")}, {"g_zhxs", 12}});
    const QString sc = QStringLiteral("SC16110310001");
    stockfixture::productionDoc(sc, QStringLiteral("01"), QStringLiteral("2016-11-03"));
    const qint64 id = stockfixture::productionLine(sc, QStringLiteral("P"), 1, 30);
    linedialog::Line l;
    l.goodsSn = QStringLiteral("P");
    l.unit = QStringLiteral("箱");
    l.qty = 1.1;
    l.price = 30;
    // 1.1 × 30 gives an amount of 33, and complete() fills in the base quantity from the carton
    // factor.
    l.amount = linedialog::amountOf(l.qty, l.price);
    production::writeLine(QStringLiteral("scrk"), linedialog::complete(l), id);
    // The stored base quantity must be exactly 13.2 (1.1 × 12) for the cancel below to find the
    // stock exactly enough.
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_scrksp where id=? and sc_zsl=13.2"), {id}), QStringLiteral("1"));

    QCOMPARE(auditDocument(QStringLiteral("SC"), sc), AuditResult::Posted);
    QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='P'")), QStringLiteral("13.2"));
    // Cancelling takes the 13.2 units back out, which leaves stock 0 and no ledger rows.
    QVERIFY(unauditScrk(sc));
    QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='P'")), QStringLiteral("0"));
    QCOMPARE(ledgerRows(), 0);
}

QTEST_MAIN(TestScrkAudit)
#include "tst_scrk_audit.moc"
