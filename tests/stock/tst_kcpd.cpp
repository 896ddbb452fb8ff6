// The stocktaking window on the document window frame: the entry totals and line delete,
// the two save refusals (same-day business does not block), the header and log of a
// save, the pending page's lines with their difference and gain or loss, its notice and
// the later-business text on both audit paths, and the batch cancel of every document
// after the last audited stocktaking.

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/posting/audit.h"
#include "core/posting/auditguards.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "docframe/docquery.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "stock/kcpd.h"
#include "stock/stocktaking.h"
#include "stock/stocktakinglists.h"
#include "tests/common/reportcheck.h"
#include "tests/common/shippedreport.h"
#include "tests/common/testenv.h"
#include "tests/stock/stockwindows.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;

namespace {

const QString kLaterStocktaking = QStringLiteral("在【2016-11-20】日期之后已有盘点单，不能再次盘点！");
const QString kLaterBusiness = QStringLiteral("在【2016-11-20】日期之后已发生业务，不能盘点！");

// Inserts one stocktaking line straight into the line table under the given document number, with
// counted and book quantities; the operator defaults to the session's operator, and the window's
// grid shows only that operator's lines.
void line(const QString &number, const QString &goods, double counted, double book, const QString &op = "admin")
{
    db::insertRow(QStringLiteral("jxc_kcpdsp"), {{"gl_djh", number}, {"g_sn", goods}, {"pd_sl", counted},
                                                 {"kc_sl", book}, {"a_name", op}});
}

// Inserts a stocktaking header with zero totals and an empty note and checker; status 0 makes it
// pending and 1 makes it audited, which is what the save guards and the batch cancel look at.
void header(const QString &number, const QString &date, int status)
{
    db::insertRow(QStringLiteral("jxc_kcpd"), {{"gl_djh", number}, {"pd_sl", 0}, {"kc_sl", 0}, {"pd_rq", date},
                                               {"pd_status", status}, {"pd_note", QString()}, {"pd_checker", QString()},
                                               {"a_name", "admin"}});
}

// Joins one field of every row of the query's current rows with commas, in the query's own order,
// so a single compare checks both the values and their order.
QString texts(ListQuery *q, const QString &field)
{
    QStringList out;
    for (int i = 0; i < q->rows().rowCount(); ++i)
        out << q->rows().text(i, field);
    return out.join(QLatin1Char(','));
}

} // namespace

class TestKcpd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Each test gets a new session, a window that does not audit on save, and two goods, A and B,
    // whose book stock and cost the later worked numbers rely on.
    void init()
    {
        stockwindows::freshSession();
        menuOpen = QStringLiteral("0");
        SysPara.cs_shdj = QStringLiteral("False");
        stockfixture::goods(QStringLiteral("A"), 14, 2);
        stockfixture::goods(QStringLiteral("B"), 15, 3);
        w = new TF_Kcpd;
        w->resize(1000, 700);
        w->show();
    }
    // Restores the operator name, because a test may change it, and clears the recorded messages
    // so each test checks only its own.
    void cleanup()
    {
        delete w;
        w = nullptr;
        curAdmin = QStringLiteral("admin");
        msg::clearShown();
    }

    void entryTotalsAndDelete();
    void saveRefusals_data();
    void saveRefusals();
    void saveWritesTheHeaderAndLog();
    void pendingLinesShowDifferenceAndGainOrLoss();
    void overtakenStocktakingStaysPending();
    void batchCancelInNumberOrder();
    void batchCancelRefusesTheDetailView();
    void printing();
    void auditPostsTheDifferences();
    void auditDataTakesTheNewestFirst();
    void auditOnSave();

private:
    TF_Kcpd *w = nullptr;
};

void TestKcpd::entryTotalsAndDelete()
{
    // A new number carries the window's day after its prefix, and with no lines entered the modify
    // button stays hidden.
    QVERIFY(w->number().startsWith(QStringLiteral("PD161120")));
    QVERIFY(!w->btnModi()->isVisibleTo(w));
    line(w->number(), "A", 14, 14);
    line(w->number(), "B", 13, 15);
    // Another operator's line of the number counts in the totals, not in the grid.
    line(w->number(), "A", 1, 0, "other");
    // The totals come from every line under the number: counted 14+13+1 = 28 and book 14+15+0 =
    // 29. The grid lists only the two lines of the current operator.
    w->refreshEntry();
    QCOMPARE(w->entryLineCount(), 2);
    QCOMPARE(w->tpdsl()->value(), 28.0);
    QCOMPARE(w->tkcsl()->value(), 29.0);
    QVERIFY(w->btnModi()->isVisibleTo(w));
    QCOMPARE(w->cxGrid()->text(1, QStringLiteral("dw_name")), QStringLiteral("个"));

    // Deleting A takes every line of A under the number.
    w->cxGrid()->setCurrentRow(0);
    // The delete asks for confirmation first; it removes A's lines of both operators, leaving only
    // B, so the counted total drops to 13.
    w->btnDelClick();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("您确定要删除当前选中的商品吗！")});
    QCOMPARE(value("select count(*) from jxc_kcpdsp where g_sn='A'"), QStringLiteral("0"));
    QCOMPARE(w->entryLineCount(), 1);
    QCOMPARE(w->tpdsl()->value(), 13.0);
}

void TestKcpd::saveRefusals_data()
{
    // Each row gives a setup and the refusal text expected from it; an empty refusal means the
    // save must go through.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("pending stocktaking later") << "pd0" << kLaterStocktaking;
    QTest::newRow("audited stocktaking later") << "pd1" << kLaterStocktaking;
    QTest::newRow("business later") << "later" << kLaterBusiness;
    QTest::newRow("business the same day") << "same" << QString();
}

void TestKcpd::saveRefusals()
{
    QFETCH(QString, setup);
    QFETCH(QString, refusal);
    // A pending or audited stocktaking dated after the window's day refuses with the same text; a
    // sale ledger row dated after it refuses with the business text, and one on the same day does
    // not.
    if (setup.startsWith("pd"))
        header("PD16112100001", "2016-11-21", setup == "pd1" ? 1 : 0);
    else
        stockfixture::ledgerRow("xs", "XS16112000001", setup == "later" ? "2016-11-21" : "2016-11-20", "A", -1, -5, 5);
    line(w->number(), "A", 14, 14);
    w->refreshEntry();
    const QString number = w->number();
    w->btnOKClick();
    // Without a refusal the header is written and left pending, since audit on save is off.
    if (refusal.isEmpty()) {
        QCOMPARE(value("select pd_status from jxc_kcpd where gl_djh=?", {number}), QStringLiteral("0"));
        return;
    }
    // A refusal is a single information message: no header is written and the entered line stays
    // in the window.
    QCOMPARE(msg::shownTexts(), QStringList{refusal});
    QCOMPARE(msg::shown().constFirst().caption, msg::captionInfo);
    QCOMPARE(value("select count(*) from jxc_kcpd where gl_djh=?", {number}), QStringLiteral("0"));
    QCOMPARE(w->entryLineCount(), 1);
}

void TestKcpd::saveWritesTheHeaderAndLog()
{
    const QString number = w->number();
    line(number, "A", 14, 14);
    line(number, "B", 13, 15);
    w->refreshEntry();
    // The stored note has lost its surrounding spaces and the single quote.
    w->tnote()->setText(QStringLiteral("  年底盘点'  "));
    w->btnOKClick();
    // The counted total is 14+13 = 27 and the book total is 15+14 = 29; the status is pending, the
    // checker is empty and the operator is recorded.
    QCOMPARE(row("select gl_djh,pd_sl,kc_sl,pd_status,pd_rq,pd_note,pd_checker,a_name from jxc_kcpd"),
             number + QStringLiteral("/27/29/0/2016-11-20/年底盘点//admin"));
    // The log line names the number and the count of goods lines, here 2.
    QCOMPARE(value("select log_note from jxc_log order by id desc LIMIT 1"),
             QStringLiteral("增加库存盘点单") + number + QStringLiteral("，共2种商品"));
    // The window starts the next stocktaking.
    QCOMPARE(w->entryLineCount(), 0);
    QVERIFY(w->number() != number);
}

void TestKcpd::pendingLinesShowDifferenceAndGainOrLoss()
{
    // A pending stocktaking with lines for A and B; opening the second page selects it and loads
    // its lines.
    header("PD16111900001", "2016-11-19", 0);
    line("PD16111900001", "A", 14, 14);
    line("PD16111900001", "B", 13, 15);
    w->cxPage()->setCurrentIndex(1);
    DocPending *p = w->pending();
    QVERIFY(p->findChild<QLabel *>(QStringLiteral("lNotice"))->text().startsWith(QStringLiteral("“待审核”的盘点单")));
    QCOMPARE(p->selectedNumber(), QStringLiteral("PD16111900001"));
    // Newest line first; the gain or loss follows the goods' current cost.
    QCOMPARE(texts(p->linesQuery(), "g_sn"), QStringLiteral("B,A"));
    // The difference is counted minus book: B is 13-15 = -2 and A is 0. The gain or loss
    // multiplies it by the goods' cost: B's cost 3 gives -6.
    QCOMPARE(texts(p->linesQuery(), "cysl"), QStringLiteral("-2,0"));
    QCOMPARE(texts(p->linesQuery(), "ykje"), QStringLiteral("-6,0"));
    // The amount is worked out again when the lines reload, so a cost of 3.5 turns B's loss into
    // -2*3.5 = -7 without touching the line.
    db::runSql("update jxc_goods set g_pjjj=3.5 where g_sn='B'");
    p->setLinesList();
    QCOMPARE(texts(p->linesQuery(), "ykje"), QStringLiteral("-7,0"));

    // The header's totals follow its lines.
    kcpd::setLineCount(p->linesQuery()->rows().text(0, "id").toLongLong(), 15);
    kcpd::updatePdsl("PD16111900001");
    QCOMPARE(row("select pd_sl,kc_sl from jxc_kcpd"), QStringLiteral("29/29"));
}

void TestKcpd::overtakenStocktakingStaysPending()
{
    header("PD16111900001", "2016-11-19", 0);
    line("PD16111900001", "A", 10, 14);
    // A sale dated one day after the stocktaking is later business, which overtakes it.
    stockfixture::ledgerRow("xs", "XS16112000001", "2016-11-20", "A", -1, -5, 5);
    const QString text = QStringLiteral("在【2016-11-19】日期之后已发生业务，不能盘点，该盘点单 PD16111900001 已作废！\r\n\r\n");
    // The overtaken text names the header date and the number and ends with two line breaks, so
    // several texts can be joined into one message.
    QCOMPARE(kcpd::pdMsgOf("PD16111900001"), text);
    // Measured from the sale's own day there is no later business, so the text is empty; only
    // business strictly after the date counts.
    QCOMPARE(getPdMsg("PD16111900001", "2016-11-20"), QString());

    w->cxPage()->setCurrentIndex(1);
    DocPending *p = w->pending();
    // Auditing the selected document asks for confirmation and then shows the overtaken text
    // instead of posting.
    p->auditSelected();
    QCOMPARE(msg::shownTexts(), (QStringList{QStringLiteral("您确定要审核当前选中的单据吗！"), text}));
    msg::clearShown();
    // The all-audit path ends with the same text; on both paths the header stays pending and no
    // stocktaking ledger rows are written.
    p->auditAll();
    QCOMPARE(msg::shownTexts().constLast(), text);
    QCOMPARE(value("select pd_status from jxc_kcpd"), QStringLiteral("0"));
    QCOMPARE(value("select count(*) from jxc_goodslist where gl_flag='pd'"), QStringLiteral("0"));
}

void TestKcpd::batchCancelInNumberOrder()
{
    // The last audited stocktaking is of the 10th; a sale and a purchase after it, a
    // purchase of the 10th itself (not after it), and a department issue row whose
    // document the cancel refuses (it has no audited header).
    header("PD16110500001", "2016-11-05", 1);
    header("PD16111000001", "2016-11-10", 1);
    stockfixture::supplier("100001");
    stockfixture::customer("200001");
    // Both purchases are posted by the real audit, so they have audited headers that the cancel
    // can reverse.
    for (const auto &[number, date] : {std::pair{"CJ16111200001", "2016-11-12"}, std::pair{"CJ16111000002", "2016-11-10"}}) {
        stockfixture::purchase(number, "100001", date, 20, 20);
        stockfixture::purchaseLine(number, "A", 10, 2);
        QCOMPARE(auditDocument("CJ", number), AuditResult::Posted);
    }
    stockfixture::sale("XS16111500001", "200001", "2016-11-15", 5, 5);
    stockfixture::saleLine("XS16111500001", "A", 1, 5, 2);
    QCOMPARE(auditDocument("XS", "XS16111500001"), AuditResult::Posted);
    stockfixture::ledgerRow("ly", "LY16111300001", "2016-11-13", "B", -1, -3, 3);
    // Only documents dated strictly after the last stocktaking are listed, sorted by number: the
    // purchase of the same day is left out, and the issue row is listed even though it has no
    // header.
    QCOMPARE(kcpd::documentsAfter("2016-11-10"),
             (QStringList{"CJ16111200001", "LY16111300001", "XS16111500001"}));

    w->cxPage()->setCurrentIndex(2);
    DocQuery *q = w->query();
    q->setPeriod(QDate(2016, 11, 1), QDate(2016, 11, 20));
    q->search();
    // The search lists both audited stocktakings of the period; the cancel takes the last one by
    // itself and does not use the selected row.
    QCOMPARE(q->djbQuery()->rows().rowCount(), 2);
    msg::clearShown();
    // One confirmation names the last audited stocktaking and its date, and the summary follows
    // it.
    w->btnUnChkAllClick();
    const QStringList shown = msg::shownTexts();
    QCOMPARE(shown.constFirst(), QStringLiteral("您的操作将取消审核最后一笔库存盘点单：\r\n\r\n单号：PD16111000001，开单日期："
                                                "2016-11-10，\r\n\r\n之后的所有其他业务单据，确认吗？"));
    // No document asks for its own confirmation; the refused one says why.
    QCOMPARE(shown.constLast(), QStringLiteral("取消审核完成，共3个单据，\r\n\r\n取消审核 2 个单据。"));
    QVERIFY(shown.size() <= 3);
    QCOMPARE(value("select j_status from jxc_jhd where gl_djh='CJ16111200001'"), QStringLiteral("0"));
    QCOMPARE(value("select ls_status from jxc_lsxsd where gl_djh='XS16111500001'"), QStringLiteral("0"));
    // The purchase dated on the stocktaking's own day and the stocktaking itself both stay
    // audited.
    QCOMPARE(value("select j_status from jxc_jhd where gl_djh='CJ16111000002'"), QStringLiteral("1"));
    QCOMPARE(value("select pd_status from jxc_kcpd where gl_djh='PD16111000001'"), QStringLiteral("1"));
    // The cancel leaves the shared return value empty.
    QCOMPARE(retValue, QString());

    // No: nothing is cancelled.
    msg::clearShown();
    // Answering No to the confirmation stops everything, so only the confirmation is shown.
    msg::queueAnswer(msg::Answer::No);
    w->btnUnChkAllClick();
    QCOMPARE(msg::shownTexts().size(), 1);
}

void TestKcpd::batchCancelRefusesTheDetailView()
{
    header("PD16111000001", "2016-11-10", 1);
    line("PD16111000001", "A", 14, 14);
    w->cxPage()->setCurrentIndex(2);
    DocQuery *q = w->query();
    q->setPeriod(QDate(2016, 11, 1), QDate(2016, 11, 20));
    // In the detail view, each line is a row carrying its header's date.
    q->setView(DocQuery::View::Mxb);
    QCOMPARE(q->mxbQuery()->rows().rowCount(), 1);
    QCOMPARE(q->mxbQuery()->rows().text(0, "pd_rq"), QStringLiteral("2016-11-10"));
    // The batch cancel refuses in the detail view with a single message and asks nothing.
    w->btnUnChkAllClick();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("取消审核操作只能在“单据表”进行。")});
    // Without the right to cancel it does nothing.
    msg::clearShown();
    q->setView(DocQuery::View::Djb);
    // With the query page's cancel button disabled, the batch cancel shows nothing, so the button
    // works as the permission check.
    q->btnUnChk()->setEnabled(false);
    w->btnUnChkAllClick();
    QVERIFY(msg::shownTexts().isEmpty());
}

void TestKcpd::printing()
{
    // Each test report must be a shipped one, so a missing one fails here and not at print time.
    for (const char *t : {"kcpdd.fr3", "kcpddsh.fr3", "kcpddjb.fr3", "kcpdmxb.fr3"})
        QVERIFY(testenv::useShippedReport(QString::fromLatin1(t)));
    // The stocktaking being entered: its date and note from the window, newest line first.
    line(w->number(), "A", 14, 14);
    line(w->number(), "B", 13, 15);
    w->refreshEntry();
    w->tnote()->setText(QStringLiteral("月底盘点"));
    // Printing the entry records one preview. Its text lists B first, then its counted, book and
    // difference values, then the totals and the note typed in the window.
    w->btnPrin()->click();
    QCOMPARE(report::recorded().size(), 1);
    QCOMPARE(report::recorded().constLast().kind, report::Recorded::Preview);
    testenv::verifyInOrder(report::recorded().constLast().text,
                           {"商品B", "13.00", "15.00", "-2.00", "商品A", "合计", "27.00", "29.00", "月底盘点"});

    // A stored one (查看单据) takes its date and note from its header.
    header("PD16111000001", "2016-11-10", 0);
    db::runSql("update jxc_kcpd set pd_note='上次盘点' where gl_djh='PD16111000001'");
    line("PD16111000001", "B", 16, 15);
    w->cxPage()->setCurrentIndex(1);
    // Viewing a stored stocktaking prints its own line with difference 16-15 = 1 and the note from
    // its header.
    w->pending()->viewDocument();
    testenv::verifyInOrder(report::recorded().constLast().text, {"商品B", "16.00", "15.00", "1.00", "上次盘点"});
    // The pending page's list prints the pending number and its header date.
    w->pending()->printList();
    testenv::verifyInOrder(report::recorded().constLast().text, {"待审核盘点单", "PD16111000001", "2016-11-10"});

    // The query page's lists with their period.
    db::runSql("update jxc_kcpd set pd_status=1,pd_checker='admin'");
    w->cxPage()->setCurrentIndex(2);
    DocQuery *q = w->query();
    q->setPeriod(QDate(2016, 11, 1), QDate(2016, 11, 20));
    q->search();
    // The header-list print shows the period's start and end and the header with its note.
    q->print();
    testenv::verifyInOrder(report::recorded().constLast().text,
                           {"库存盘点单据表", "2016-11-01", "2016-11-20", "PD16111000001", "上次盘点"});
    q->setView(DocQuery::View::Mxb);
    // The detail print adds the gain, 1 times B's cost of 3, as a plain number and as a currency
    // amount.
    q->print();
    testenv::verifyInOrder(report::recorded().constLast().text,
                           {"库存盘点明细表", "PD16111000001", "商品B", "16.00", "15.00", "1.00", "3.00", "￥3.00"});
}

void TestKcpd::auditPostsTheDifferences()
{
    // A counted 14 (book 14), B 13 (book 15, cost 3); B's stock moved since it was counted.
    stockfixture::stocktaking("PD16111900001", "2016-11-19");
    stockfixture::stocktakingLine("PD16111900001", "A", 14, 14);
    stockfixture::stocktakingLine("PD16111900001", "B", 13, 15);
    stockfixture::opening("A", "2016-11-01", 14, 2);
    stockfixture::opening("B", "2016-11-01", 16, 3);
    w->cxPage()->setCurrentIndex(1);
    // Auditing asks one confirmation and then writes one stocktaking ledger row per line, in line
    // order, dated with the stocktaking's date.
    w->pending()->auditSelected();
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("您确定要审核当前选中的单据吗！")});
    const RowSet r = db::readRows("select g_sn,gl_flag,gl_kdrq,gl_sl,gl_zje,gl_dj from jxc_goodslist where "
                                  "gl_djh='PD16111900001' order by id");
    QCOMPARE(r.rowCount(), 2);
    QCOMPARE(QStringList({r.text(0, 0), r.text(0, 1), r.text(0, 2)}).join('/'), QStringLiteral("A/pd/2016-11-19"));
    // A's row has a zero difference and zero amount; B's row has difference 13-15 = -2 and amount
    // -2*3 = -6.
    QCOMPARE(r.number(0, "gl_sl"), 0.0);
    QCOMPARE(r.number(0, "gl_zje"), 0.0);
    QCOMPARE(r.text(1, 0), QStringLiteral("B"));
    QCOMPARE(r.number(1, "gl_sl"), -2.0);
    QCOMPARE(r.number(1, "gl_zje"), -6.0);
    // The difference is applied to the current stock, 16-2 = 14, instead of setting the stock to
    // the counted 13.
    QCOMPARE(value("select g_kc from jxc_goods where g_sn='B'").toDouble(), 14.0);
    QCOMPARE(value("select log_note from jxc_log order by id desc LIMIT 1"),
             QStringLiteral("库存盘点单通过PD16111900001审核，共2个商品"));
    // The header records the session operator as checker and the session's day as check date, and
    // it leaves the pending list.
    QCOMPARE(row("select pd_status,pd_checker,pd_chkrq from jxc_kcpd"), QStringLiteral("1/admin/2016-11-20"));
    QCOMPARE(w->pending()->listQuery()->rows().rowCount(), 0);

    // A second audit (a stale list, another workstation) posts nothing.
    auditDocument("PD", "PD16111900001");
    QCOMPARE(value("select count(*) from jxc_goodslist where gl_djh='PD16111900001'"), QStringLiteral("2"));
    QCOMPARE(value("select g_kc from jxc_goods where g_sn='B'").toDouble(), 14.0);
}

void TestKcpd::auditDataTakesTheNewestFirst()
{
    stockfixture::stocktaking("PD16110100001", "2016-11-01");
    stockfixture::stocktakingLine("PD16110100001", "A", 12, 14);
    stockfixture::stocktaking("PD16110500001", "2016-11-05");
    stockfixture::stocktakingLine("PD16110500001", "B", 16, 15);
    w->cxPage()->setCurrentIndex(1);
    // The all-audit walk goes from the newest date to the oldest.
    w->pending()->auditAll();
    // The later one is audited first; its rows then overtake the earlier one, which stays
    // pending, its text shown once after the walk.
    QCOMPARE(value("select pd_status from jxc_kcpd where gl_djh='PD16110500001'"), QStringLiteral("1"));
    // Posting the later stocktaking makes ledger rows after the earlier one's date, so the earlier
    // one is overtaken and stays the only pending document.
    QCOMPARE(value("select pd_status from jxc_kcpd where gl_djh='PD16110100001'"), QStringLiteral("0"));
    QCOMPARE(msg::shownTexts().constLast(),
             QStringLiteral("在【2016-11-01】日期之后已发生业务，不能盘点，该盘点单 PD16110100001 已作废！\r\n\r\n"));
    // Two messages are shown in all, with the overtaken text last.
    QCOMPARE(msg::shownTexts().size(), 2);
    QCOMPARE(texts(w->pending()->listQuery(), "gl_djh"), QStringLiteral("PD16110100001"));
    // The earlier stocktaking's A difference of 12-14 is never posted, so A's stock stays 14.
    QCOMPARE(value("select g_kc from jxc_goods where g_sn='A'").toDouble(), 14.0);
}

void TestKcpd::auditOnSave()
{
    // With audit on save turned on, saving posts the stocktaking at once, so the header is audited
    // and B's difference of -2 is in the ledger.
    SysPara.cs_shdj = QStringLiteral("True");
    const QString number = w->number();
    line(number, "B", 13, 15);
    w->refreshEntry();
    w->btnOKClick();
    QCOMPARE(value("select pd_status from jxc_kcpd where gl_djh=?", {number}), QStringLiteral("1"));
    QCOMPARE(value("select gl_sl from jxc_goodslist where gl_djh=?", {number}).toDouble(), -2.0);
    // On this path the log line is the audit one, naming the number and one goods line.
    QCOMPARE(value("select log_note from jxc_log order by id desc LIMIT 1"),
             QStringLiteral("库存盘点单通过") + number + QStringLiteral("审核，共1个商品"));
}

QTEST_MAIN(TestKcpd)
#include "tst_kcpd.moc"
