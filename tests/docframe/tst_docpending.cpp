// The pending page of the purchase receipt window: search by number/note and supplier,
// the lines of the selected receipt, deleting a line (the last takes the header), the
// header totals after a line change, deleting a receipt, and auditing all listed receipts
// past a stocktaking barrier.

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/posting/audit.h"
#include "core/posting/auditguards.h"
#include "core/posting/pendingedit.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "shell/modules.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/cgjh.h"
#include "trading/cgjhentry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using stockfixture::value;

class TestDocPending : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockfixture::freshSession();
        modules::reset();
        menuOpen = QStringLiteral("0");
        // These parameters are set again before every test because headerTotalsAfterLineChanges
        // changes cs_cgje.
        SysPara.cs_shdj = QStringLiteral("False");
        SysPara.cs_cgje = QStringLiteral("0");
        stockfixture::goods(QStringLiteral("A"), 0, 3.5);
        stockfixture::goods(QStringLiteral("B"), 0, 2);
        stockfixture::supplier(QStringLiteral("200"));
        stockfixture::purchase(QStringLiteral("CJ16110310001"), QStringLiteral("200"), QStringLiteral("2016-11-03"), 10, 10);
        stockfixture::purchaseLine(QStringLiteral("CJ16110310001"), QStringLiteral("A"), 2, 3);
        stockfixture::purchaseLine(QStringLiteral("CJ16110310001"), QStringLiteral("B"), 2, 2);
        stockfixture::purchase(QStringLiteral("CJ16110310002"), QStringLiteral("100001"), QStringLiteral("2016-11-03"), 5, 5);
        stockfixture::purchaseLine(QStringLiteral("CJ16110310002"), QStringLiteral("A"), 1, 5);
        // With this note, the key "0612" matches CJ16110310002 by its note and CJ16061210001 by
        // its number.
        db::runSql(QStringLiteral("update jxc_jhd set j_note='到货0612' where gl_djh='CJ16110310002'"));
        stockfixture::purchase(QStringLiteral("CJ16061210001"), QStringLiteral("100001"), QStringLiteral("2016-06-12"), 4, 4);
        stockfixture::purchaseLine(QStringLiteral("CJ16061210001"), QStringLiteral("B"), 2, 2);
        w = new TF_Cgjh;
        w->resize(1000, 700);
        w->show();
        // Index 1 is the pending page, and p is taken only after switching to it.
        w->cxPage()->setCurrentIndex(1);
        p = w->pending();
    }
    void cleanup()
    {
        // Deleting the window and clearing the shown texts means the messages a test checks come
        // from that test alone.
        delete w;
        w = nullptr;
        msg::clearShown();
    }

    void searchByKeyAndSupplier();
    void linesFollowTheSelection();
    void deletingLines();
    void headerTotalsAfterLineChanges_data();
    void headerTotalsAfterLineChanges();
    void deletingADocument();
    void deletingOneDraftOfASharedNumber();
    void staleListChangesNothing_data();
    void staleListChangesNothing();
    void auditAllPastTheStocktakingBarrier();
    void lineColumnsFollowRightAndParameters();

private:
    // Returns the gl_djh column of the pending list in row order, so the tests compare both which
    // receipts are listed and their order.
    QStringList listed() const
    {
        QStringList out;
        const RowSet &rows = p->listQuery()->rows();
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, QStringLiteral("gl_djh"));
        return out;
    }
    TF_Cgjh *w = nullptr;
    DocPending *p = nullptr;
};

void TestDocPending::searchByKeyAndSupplier()
{
    // Newest first.
    QCOMPARE(listed(), (QStringList{"CJ16061210001", "CJ16110310002", "CJ16110310001"}));
    // The key matches the number or the note.
    p->tchkKey()->setText(QStringLiteral("0612"));
    // search() rereads the list with the key and the supplier name as they stand in the fields.
    p->search();
    QCOMPARE(listed(), (QStringList{"CJ16061210001", "CJ16110310002"}));
    p->tchkKey()->clear();
    p->tPartyName()->setText(QStringLiteral("供货商200"));
    p->search();
    QCOMPARE(listed(), QStringList{"CJ16110310001"});
    // The chooser's words mean every supplier.
    p->tPartyName()->setText(QStringLiteral("全部供货商"));
    p->search();
    QCOMPARE(listed().size(), 3);
    // A quote in the key is no SQL.
    p->tchkKey()->setText(QStringLiteral("x' or '1'='1"));
    p->search();
    QCOMPARE(listed().size(), 0);
    QVERIFY(!p->btnModi()->isEnabled());
    QCOMPARE(p->linesQuery()->rows().rowCount(), 0);
}

void TestDocPending::linesFollowTheSelection()
{
    // Lines of all operators under the number.
    db::runSql(QStringLiteral("update jxc_jhsp set a_name='other' where gl_djh='CJ16110310001' and g_sn='B'"));
    p->search();
    // Row 2 is CJ16110310001 in the list order checked by searchByKeyAndSupplier.
    p->listGrid()->setCurrentRow(2);
    QCOMPARE(p->selectedNumber(), QStringLiteral("CJ16110310001"));
    QCOMPARE(p->linesQuery()->rows().rowCount(), 2);
    QVERIFY(p->btnModi()->isEnabled());
    QVERIFY(p->btnDele()->isEnabled());
}

void TestDocPending::deletingLines()
{
    p->listGrid()->setCurrentRow(0);
    QCOMPARE(p->selectedNumber(), QStringLiteral("CJ16061210001"));
    // Answering No leaves the single line of CJ16061210001 stored.
    msg::queueAnswer(msg::Answer::No);
    p->deleteGoods();
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh='CJ16061210001'")), QStringLiteral("1"));
    // The last line takes the header with it.
    msg::queueAnswer(msg::Answer::Yes);
    p->deleteGoods();
    QCOMPARE(msg::shownTexts().constLast(), QStringLiteral("您确定要删除当前选中的商品吗！"));
    // Deleting the only line removes the header as well, so the list drops to two receipts.
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhd where gl_djh='CJ16061210001'")), QStringLiteral("0"));
    QCOMPARE(listed().size(), 2);
    // A line of a receipt with more lines: the totals follow.
    p->listGrid()->setCurrentRow(1);
    QCOMPARE(p->selectedNumber(), QStringLiteral("CJ16110310001"));
    msg::queueAnswer(msg::Answer::Yes);
    p->deleteGoods();
    // One line went and the header's due was recomputed from the line left: only B's 2×2 = 4
    // remains of the 10. The selection stays on the same receipt.
    QCOMPARE(value(QStringLiteral("select j_yfje from jxc_jhd where gl_djh='CJ16110310001'")).toDouble(), 4.0);
    QCOMPARE(p->selectedNumber(), QStringLiteral("CJ16110310001"));
    QCOMPARE(p->linesQuery()->rows().rowCount(), 1);
}

void TestDocPending::headerTotalsAfterLineChanges_data()
{
    QTest::addColumn<int>("jsfs");
    QTest::addColumn<QString>("cgje");
    QTest::addColumn<double>("paid");
    // A discount line of -2 beside lines worth 10.
    QTest::newRow("by remainder") << 0 << "True" << 8.0;
    QTest::newRow("by paid, paid free") << 1 << "True" << 7.0;
    QTest::newRow("by paid, paid follows") << 1 << "False" << 8.0;
}

void TestDocPending::headerTotalsAfterLineChanges()
{
    QFETCH(int, jsfs);
    QFETCH(QString, cgje);
    QFETCH(double, paid);
    SysPara.cs_cgje = cgje;
    // Paid starts at 7, so a row expecting 7 shows that the stored paid amount was left alone.
    db::runSql(QStringLiteral("update jxc_jhd set j_jsfs=?, j_sfje=7 where gl_djh='CJ16110310001'"), {jsfs});
    stockfixture::goods(QStringLiteral("00000000"));
    stockfixture::purchaseLine(QStringLiteral("CJ16110310001"), QStringLiteral("00000000"), 1, -2);
    cgjh::updateCheckShdjYfje(QStringLiteral("CJ16110310001"));
    // The due amount stays at the 10 of the ordinary lines, leaving out the -2 line on goods
    // 00000000.
    QCOMPARE(value(QStringLiteral("select j_yfje from jxc_jhd where gl_djh='CJ16110310001'")).toDouble(), 10.0);
    QCOMPARE(value(QStringLiteral("select j_sfje from jxc_jhd where gl_djh='CJ16110310001'")).toDouble(), paid);
}

void TestDocPending::deletingADocument()
{
    p->listGrid()->setCurrentRow(2);
    msg::queueAnswer(msg::Answer::No);
    // Answering No deletes nothing, so all three receipts stay listed.
    p->deleteDocument();
    QCOMPARE(listed().size(), 3);
    p->listGrid()->setCurrentRow(2);
    msg::queueAnswer(msg::Answer::Yes);
    // Answering Yes removes the header and every line stored under the number.
    p->deleteDocument();
    QCOMPARE(msg::shownTexts().constLast(), QStringLiteral("您确定要删除“待审核”单据吗！"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh='CJ16110310001'")), QStringLiteral("0"));
    QCOMPARE(listed().size(), 2);
}

// Two operators' drafts share a number: deleting the one selected leaves the other's
// draft and lines as they are.
void TestDocPending::deletingOneDraftOfASharedNumber()
{
    const QString number = QStringLiteral("CJ16110310001");
    // The id of the first header is read before a second header with the same number is inserted,
    // so the two can be told apart.
    const qint64 mine = value(QStringLiteral("select id from jxc_jhd where gl_djh=?"), {number}).toLongLong();
    stockfixture::purchase(number, QStringLiteral("200"), QStringLiteral("2016-11-03"), 9, 9);
    stockfixture::purchaseLine(number, QStringLiteral("A"), 3, 3);
    // The other header and the newest line (A, 3×3) are given to another operator, which makes
    // them another operator's draft.
    db::runSql(QStringLiteral("update jxc_jhd set a_name='clerk' where id<>? and gl_djh=?"), {mine, number});
    db::runSql(QStringLiteral("update jxc_jhsp set a_name='clerk' where id=(select max(id) from jxc_jhsp)"));
    p->search();
    // Both headers share the number, so the row to select is found by header id.
    int row = -1;
    for (int r = 0; r < p->listQuery()->rows().rowCount(); ++r)
        if (p->listQuery()->rows().text(r, QStringLiteral("id")).toLongLong() == mine)
            row = r;
    QVERIFY(row >= 0);
    p->listGrid()->setCurrentRow(row);
    msg::queueAnswer(msg::Answer::Yes);
    p->deleteDocument();
    // Only the other operator's header (due 9) and its single line are left. stockfixture::row
    // joins the selected fields with "/".
    QCOMPARE(stockfixture::row(QStringLiteral("select a_name,j_yfje from jxc_jhd where gl_djh=?"), {number}),
             QStringLiteral("clerk/9"));
    QCOMPARE(stockfixture::row(QStringLiteral("select a_name,g_sn,jh_sl from jxc_jhsp where gl_djh=?"), {number}),
             QStringLiteral("clerk/A/3"));
}

// Another workstation audited the receipt after this page listed it: deleting a line,
// or the document, changes nothing, says so and reads the list again.
void TestDocPending::staleListChangesNothing_data()
{
    QTest::addColumn<bool>("wholeDocument");
    QTest::newRow("line") << false;
    QTest::newRow("document") << true;
}

void TestDocPending::staleListChangesNothing()
{
    QFETCH(bool, wholeDocument);
    const QString number = QStringLiteral("CJ16110310001");
    p->listGrid()->setCurrentRow(2);
    QCOMPARE(p->selectedNumber(), number);
    // The receipt is audited outside the page, so the list the page already holds is stale.
    QCOMPARE(auditDocument(QStringLiteral("CJ"), number), AuditResult::Posted);
    // A snapshot of the line count and total, to show that the attempted delete touched no line.
    const QString before = stockfixture::row(QStringLiteral("select count(*),sum(jh_zje) from jxc_jhsp where gl_djh=?"), {number});
    msg::clearShown();
    msg::queueAnswer(msg::Answer::Yes);
    if (wholeDocument)
        p->deleteDocument();
    else
        p->deleteGoods();
    QCOMPARE(msg::shownTexts().constLast(), pendingedit::staleText());
    QCOMPARE(stockfixture::row(QStringLiteral("select count(*),sum(jh_zje) from jxc_jhsp where gl_djh=?"), {number}), before);
    // The header keeps status 1 and due 10, as the audit left it.
    QCOMPARE(stockfixture::row(QStringLiteral("select j_status,j_yfje from jxc_jhd where gl_djh=?"), {number}),
             QStringLiteral("1/10"));
    // The page read the list again, and the audited receipt no longer shows as pending.
    QVERIFY(!listed().contains(number));
}

void TestDocPending::auditAllPastTheStocktakingBarrier()
{
    // A stocktaking row dated 2016-10-01 with status 0, placed between the June receipt and the
    // two November ones.
    db::insertRow(QStringLiteral("jxc_kcpd"), {{"gl_djh", "PD16100110001"}, {"pd_rq", "2016-10-01"}, {"pd_status", 0},
                                              {"a_name", "admin"}});
    // Any text other than "ok" is the message that blocks auditing the June receipt. It is read
    // here so it can be counted after auditAll.
    const QString barrier = checkPdBeforeAudit(QStringLiteral("CJ16061210001"), QStringLiteral("2016-06-12"));
    QVERIFY(barrier != QLatin1String("ok"));
    QVERIFY(p->btnCheck()->isEnabled());
    msg::clearShown();
    msg::queueAnswer(msg::Answer::Yes);
    p->auditAll();
    // The barrier message appears exactly once, for the one blocked receipt. The other two are
    // still audited.
    QCOMPARE(msg::shownTexts().count(barrier), 1);
    QCOMPARE(listed(), QStringList{"CJ16061210001"});
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhd where j_status=1")), QStringLiteral("2"));
    // Stock of A comes only from the audited November receipts: 2 + 1 = 3.
    QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A'")).toDouble(), 3.0);
}

void TestDocPending::lineColumnsFollowRightAndParameters()
{
    // Looks up a lines-grid column by field name and reports whether it is visible.
    const auto shown = [this](const char *f) { return p->linesGrid()->column(QString::fromLatin1(f))->isVisible(); };
    // With both the cost-price right and cs_possk off, enter(true) hides the price, amount and
    // t_ph columns but keeps quantity and name.
    showCostPrice = false;
    SysPara.cs_possk = QStringLiteral("False");
    p->enter(true);
    QVERIFY(!shown("jh_dj") && !shown("jh_zje") && !shown("t_ph"));
    QVERIFY(shown("jh_sl") && shown("g_name"));
    showCostPrice = true;
    SysPara.cs_possk = QStringLiteral("True");
    p->enter(true);
    QVERIFY(shown("jh_dj") && shown("jh_zje") && shown("t_ph"));
}

QTEST_MAIN(TestDocPending)
#include "tst_docpending.moc"
