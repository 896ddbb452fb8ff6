// The sale window's pending and query pages: the audit of a sale through the audit
// dialog, "审核数据" and the audit on save (stock shortage, customer quote, log, the
// received amount and settlement with their balancing), the header recompute after its
// lines changed, deleting the last line, re-dating with the customer, the hand-overs to
// the pickers and line dialogs, the customer chooser, the three query views with profit,
// cancel-audit from 单据表 and the four list templates.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/posting/discount.h"
#include "core/posting/modidate.h"
#include "core/session/session.h"
#include "docframe/docaudit.h"
#include "docframe/docpending.h"
#include "docframe/docquery.h"
#include "docframe/partylist.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/shippedreport.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/spxs.h"
#include "trading/spxsentry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;

namespace {

// Exercises the sale window's pending page and query page against a database rebuilt before every
// test. The data has goods A (100 in stock) and B (10 in stock), customers 100003 and 100004, and
// one pending sale xs for 100003 with 100 due. Each test drives the pending page p or the query
// page q and queues message answers before any click that asks a question. It then checks the
// posted state through value and row queries on the sale, ledger, receivable, quote and log
// tables. Recorder dialogs, registered under the picker and line dialogs' names, log the shared
// mode globals in seen instead of opening. Cleanup deletes the window and clears the shown
// messages and recorded reports, so no test sees another's output.
const QString xs = QStringLiteral("XS16110310001");
// Only the ending of the refusal and stock question texts is matched, so the part of the message
// before the closing quote is never checked.
const QString kRefusalEnd = QStringLiteral("”：不能销售！");
const QString kQuestionEnd = QStringLiteral("”：销售将会出现负库存，是否继续？");

// Reads the field's text from every row of the query's current result, in row order; a query with
// no rows gives an empty list.
QStringList column(ListQuery *q, const QString &field)
{
    QStringList out;
    for (int r = 0; r < q->rows().rowCount(); ++r)
        out << q->rows().text(r, field);
    return out;
}

// Fills the open sale audit dialog and confirms it with F5.
void auditInDialog(double received, int jsfs, const QString &note = QString())
{
    // The dialog filler is set up first, and the action that opens the dialog comes after, as each
    // caller does before auditSelected. jsfs is an index into comJsfs, and the tests use 0 and 1.
    testenv::inModal<TF_Spxs_Check>([=](TF_Spxs_Check *d) {
        d->findChild<CurrencyEdit *>(QStringLiteral("tssje"))->setValue(received);
        d->findChild<QComboBox *>(QStringLiteral("comJsfs"))->setCurrentIndex(jsfs);
        d->findChild<QTextEdit *>(QStringLiteral("tnote"))->setPlainText(note);
        QTest::keyClick(d, Qt::Key_F5);
    });
}

// Dialogs the pending page opens by name: records the hand-over strings.
QStringList seen;
class Recorder : public QDialog
{
public:
    Recorder(const QString &name, QWidget *o) : QDialog(o), m_name(name) {}
    // Never shows anything and always returns Accepted. It records the name and the three globals
    // as they stand at the moment the page opens the dialog, for example
    // "TF_Spxs_Sele:xs/spxs_modish/A".
    int exec() override
    {
        seen << m_name + QLatin1Char(':') + addMode + QLatin1Char('/') + seleMode + QLatin1Char('/') + curGoodsSn;
        // The picker adds a line of 10 to the selected sale.
        if (m_name == QLatin1String("TF_Spxs_Add"))
            stockfixture::saleLine(xs, QStringLiteral("B"), 1, 10, 30);
        return Accepted;
    }

private:
    QString m_name;
};

} // namespace

class TestSpxsAudit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Every test starts from the same sale. With cs_kc False a stock shortage is refused rather
    // than asked about, and with cs_shdj False saving does not audit. The two decimals give
    // amounts such as "￥100.00".
    void init()
    {
        stockfixture::freshSession();
        modules::reset();
        menuOpen = QStringLiteral("0");
        SysPara.cs_shdj = QStringLiteral("False");
        SysPara.cs_kc = QStringLiteral("False");
        SysPara.cs_xsje = QStringLiteral("0");
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_xsjgts = QStringLiteral("1");
        SysPara.cs_djzddy = QStringLiteral("False");
        SysPara.cs_possk = QStringLiteral("True");
        showSalePrice = true;
        qtyDecimals = amountDecimals = 2;
        report::recorded().clear();
        // A: 100 in stock at cost 4; B: 10 at cost 30.
        stockfixture::goods(QStringLiteral("A"));
        stockfixture::goods(QStringLiteral("B"));
        stockfixture::opening(QStringLiteral("A"), QStringLiteral("2016-10-01"), 100, 4);
        stockfixture::opening(QStringLiteral("B"), QStringLiteral("2016-10-01"), 10, 30);
        stockfixture::customer(QStringLiteral("100003"));
        stockfixture::customer(QStringLiteral("100004"));
        // Due 100: 5 × 12 and 1 × 40.
        stockfixture::sale(xs, QStringLiteral("100003"), QStringLiteral("2016-11-03"), 100, 100);
        stockfixture::saleLine(xs, QStringLiteral("A"), 5, 12, 4);
        stockfixture::saleLine(xs, QStringLiteral("B"), 1, 40, 30);
        // The window must be shown for the isVisible checks. cxPage index 0 is the entry page, 1
        // the pending page and 2 the query page.
        w = new TF_Spxs;
        w->resize(1100, 700);
        w->show();
        w->cxPage()->setCurrentIndex(1);
        p = w->pending();
        q = w->query();
    }
    void cleanup()
    {
        delete w;
        w = nullptr;
        curAdmin = QStringLiteral("admin");
        msg::clearShown();
        report::recorded().clear();
    }

    void stockShortage_data();
    void stockShortage();
    void auditKeepsTheQuoteAndLogs();
    void dialogShowsTheSale();
    void receivedAndSettlement_data();
    void receivedAndSettlement();
    void spreadSaleThroughThePendingPage();
    void lineChangesRecomputeTheHeader_data();
    void lineChangesRecomputeTheHeader();
    void deletingTheLastLineDeletesTheHeader();
    void redateCustomerOfAnotherOperatorsSale();
    void pickersAndLineDialogs();
    void customerChooser();
    void summaryAndDetailWithProfit();
    void cancelAuditFromTheDocumentList();
    void listTemplatesRender();

private:
    // Posted means the header's status is 1 and at least one stock ledger row exists for the
    // number.
    bool posted() const
    {
        return value(QStringLiteral("select ls_status from jxc_lsxsd where gl_djh=?"), {xs}) == QLatin1String("1") &&
               value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {xs}).toInt() > 0;
    }
    // The opposite of posted, checked on every table an audit writes. The status is back to 0,
    // there are no ledger or receivable rows, and B's stock is still the opening 10.
    bool untouched() const
    {
        return value(QStringLiteral("select ls_status from jxc_lsxsd where gl_djh=?"), {xs}) == QLatin1String("0") &&
               value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {xs}) == QLatin1String("0") &&
               value(QStringLiteral("select count(*) from jxc_ysyfk where gl_djh=?"), {xs}) == QLatin1String("0") &&
               value(QStringLiteral("select g_kc from jxc_goods where g_sn='B'")).toDouble() == 10;
    }
    TF_Spxs *w = nullptr;
    DocPending *p = nullptr;
    DocQuery *q = nullptr;
};

// B is short by 10; each audit path meets the same refusal or question.
void TestSpxsAudit::stockShortage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kc");
    // Rows with -1 queue no stock answer, because with cs_kc False the shortage is refused
    // outright.
    QTest::addColumn<int>("answer");   // to the stock question; -1: none asked
    QTest::addColumn<bool>("posts");
    QTest::newRow("dialog, refused") << "dialog" << "False" << -1 << false;
    QTest::newRow("dialog, No") << "dialog" << "True" << int(msg::Answer::No) << false;
    QTest::newRow("dialog, Yes") << "dialog" << "True" << int(msg::Answer::Yes) << true;
    QTest::newRow("audit all, refused") << "all" << "False" << -1 << false;
    QTest::newRow("audit all, No") << "all" << "True" << int(msg::Answer::No) << false;
    QTest::newRow("on save, refused") << "save" << "False" << -1 << false;
    QTest::newRow("on save, Yes") << "save" << "True" << int(msg::Answer::Yes) << true;
}

void TestSpxsAudit::stockShortage()
{
    QFETCH(QString, path);
    QFETCH(QString, kc);
    QFETCH(int, answer);
    QFETCH(bool, posts);
    SysPara.cs_kc = kc;
    // B's line becomes 20 pieces at 40 (800) while only 10 are in stock, which makes it short by
    // 10.
    db::runSql(QStringLiteral("update jxc_lsxssp set ls_sl=20,ls_zsl=20,ls_zje=800 where g_sn='B'"));
    if (path == QLatin1String("dialog")) {
        if (answer >= 0)
            msg::queueAnswer(msg::Answer(answer));
        auditInDialog(100, 1);
        p->auditSelected();
    } else if (path == QLatin1String("all")) {
        // "审核数据" asks for confirmation before it reaches the stock check, so a Yes goes first in
        // the queue and the stock answer, if any, second.
        msg::queueAnswer(msg::Answer::Yes);
        if (answer >= 0)
            msg::queueAnswer(msg::Answer(answer));
        p->btnCheck()->click();
    } else {
        // The sale on the entry page, saved with the audit on save.
        SysPara.cs_shdj = QStringLiteral("True");
        // With the pending sale removed, the entry page offers xs again as the next number. The
        // check just below confirms this, so the line added next belongs to that number.
        db::runSql(QStringLiteral("delete from jxc_lsxsd"));
        db::runSql(QStringLiteral("delete from jxc_lsxssp"));
        w->cxPage()->setCurrentIndex(0);
        w->FormActivate();
        QCOMPARE(w->gldjh()->text(), xs);
        stockfixture::saleLine(xs, QStringLiteral("B"), 20, 40, 30);
        w->refreshEntry();
        // The queue is consumed in order: this Yes answers the save's first question, and the
        // stock answer follows only when cs_kc asks one.
        msg::queueAnswer(msg::Answer::Yes);
        if (answer >= 0)
            msg::queueAnswer(msg::Answer(answer));
        w->btnOKClick();
    }
    // A refusal has to be the last message shown, with the info caption. A question may be
    // followed by other messages, so it is searched for among all of them.
    const QString last = msg::shownTexts().constLast();
    if (answer < 0) {
        QVERIFY2(last.endsWith(kRefusalEnd), qPrintable(last));
        QCOMPARE(msg::shown().constLast().caption, msg::captionInfo);
    } else {
        const QList<msg::Shown> all = msg::shown();
        QVERIFY(std::any_of(all.begin(), all.end(), [](const msg::Shown &s) {
            return s.text.endsWith(kQuestionEnd) && s.caption == msg::captionQuestion;
        }));
    }
    if (posts) {
        QVERIFY(posted());
        // Posting the 20 pieces from a stock of 10 leaves B at 10 - 20 = -10.
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='B'")).toDouble(), -10.0);
    } else {
        // Nothing posted: still pending, no ledger or receivable rows, the stock as it was.
        QCOMPARE(value(QStringLiteral("select ls_status from jxc_lsxsd where gl_djh=?"), {xs}), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {xs}), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_ysyfk where gl_djh=?"), {xs}), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='B'")).toDouble(), 10.0);
    }
}

void TestSpxsAudit::auditKeepsTheQuoteAndLogs()
{
    // An older quote for B is updated, A gets one.
    db::runSql(QStringLiteral("insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) "
                              "values ('B','100003',35,'手工报价','2016-01-01','admin')"));
    // The padded note is stored trimmed as "现结". The quote for B at 35 is overwritten with the
    // sale price 40, and A's quote is inserted, so the customer has 2 quotes, not 3.
    auditInDialog(100, 1, QStringLiteral("  现结  "));
    p->auditSelected();
    QVERIFY(posted());
    QCOMPARE(row(QStringLiteral("select kb_dj,kb_note,kb_date from jxc_khbj where kh_sn='100003' and g_sn='A'")),
             QStringLiteral("12/最近交易价/2016-11-03"));
    QCOMPARE(row(QStringLiteral("select kb_dj,kb_note,kb_date from jxc_khbj where kh_sn='100003' and g_sn='B'")),
             QStringLiteral("40/最近交易价/2016-11-03"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_khbj where kh_sn='100003'")), QStringLiteral("2"));
    // The log note counts the sale's 2 distinct goods lines.
    QCOMPARE(value(QStringLiteral("select log_note from jxc_log order by id desc LIMIT 1")),
             QStringLiteral("审核销售单") + xs + QStringLiteral("，共2种商品"));
    QCOMPARE(row(QStringLiteral("select ls_checker,ls_chkrq,ls_note from jxc_lsxsd where gl_djh=?"), {xs}),
             QStringLiteral("admin/2016-11-03/现结"));
    // The pending list no longer has it.
    QCOMPARE(p->listQuery()->rows().rowCount(), 0);
}

void TestSpxsAudit::dialogShowsTheSale()
{
    // The dialog is loaded by the header's database id, not by its number.
    const qint64 id = value(QStringLiteral("select id from jxc_lsxsd where gl_djh=?"), {xs}).toLongLong();
    {
        // This dialog lives in its own scope, so it is destroyed before showSalePrice changes and
        // the second one is built under the new right.
        TF_Spxs_Check d;
        QVERIFY(d.setDocument(id));
        QCOMPARE(d.objectName(), QStringLiteral("TF_Spxs_Check"));
        QCOMPARE(d.windowTitle(), QStringLiteral("单据审核确认"));
        QCOMPARE(d.findChild<QLabel *>(QStringLiteral("gl_djh"))->text(), xs);
        QCOMPARE(d.findChild<QLabel *>(QStringLiteral("ghs_name"))->text(), QStringLiteral("客户100003"));
        QCOMPARE(d.findChild<QLabel *>(QStringLiteral("lblParty"))->text(), QStringLiteral("客户名称："));
        QCOMPARE(d.findChild<QLabel *>(QStringLiteral("sh_yfje"))->text(), QStringLiteral("￥100.00"));
        // The received amount defaults to the 100 due, and the settlement combo defaults to index
        // 1.
        QCOMPARE(d.findChild<CurrencyEdit *>(QStringLiteral("tssje"))->value(), 100.0);
        QCOMPARE(d.findChild<QComboBox *>(QStringLiteral("comJsfs"))->currentIndex(), 1);
        d.show();
        QVERIFY(d.findChild<CurrencyEdit *>(QStringLiteral("tssje"))->isVisible());
    }
    // Without the sale-price right the amounts are hidden.
    showSalePrice = false;
    TF_Spxs_Check d;
    QVERIFY(d.setDocument(id));
    d.show();
    QVERIFY(!d.findChild<CurrencyEdit *>(QStringLiteral("tssje"))->isVisible());
    QVERIFY(!d.findChild<QLabel *>(QStringLiteral("sh_yfje"))->isVisible());
    // Only the amounts are hidden; the settlement choice stays visible.
    QVERIFY(d.findChild<QComboBox *>(QStringLiteral("comJsfs"))->isVisible());
}

void TestSpxsAudit::receivedAndSettlement_data()
{
    QTest::addColumn<QString>("xsjgts");
    QTest::addColumn<int>("jsfs");
    // The header is checked against a received amount of 95 on a due of 100. With cs_xsjgts 1 and
    // jsfs 0, the 5 is given up as a discount line of -5 and the goods lines stay at 100. With
    // cs_xsjgts 0, the lines are cut to 95 instead. With jsfs 1, the 5 stays owed and no discount
    // line is written.
    QTest::addColumn<QString>("header");         // ls_yfje/ls_sfje/ls_yhje/ls_jsfs
    QTest::addColumn<QString>("discountLine");   // its amount, empty for none
    QTest::addColumn<double>("goodsLines");      // the sold lines' total
    QTest::addColumn<double>("owed");            // 单据表's 欠款金额
    QTest::addColumn<bool>("savedDiscounted");   // saved by the amount received with a discount line of -5
    QTest::newRow("by payment, discount goods") << "1" << 0 << "100/95/5/0" << "-5" << 100.0 << 0.0 << false;
    // The lines carry the spread: the header is owed what was received, nothing given up.
    QTest::newRow("by payment, spread") << "0" << 0 << "95/95/0/0" << "" << 95.0 << 0.0 << false;
    QTest::newRow("remainder owed") << "1" << 1 << "100/95/0/1" << "" << 100.0 << 5.0 << false;
    // The save's discount line goes with the settlement it was made for: the 5 is owed
    // once, not also given up on the lines.
    QTest::newRow("saved discounted, then remainder owed") << "1" << 1 << "100/95/0/1" << "" << 100.0 << 5.0 << true;
}

void TestSpxsAudit::receivedAndSettlement()
{
    QFETCH(QString, xsjgts);
    QFETCH(int, jsfs);
    QFETCH(QString, header);
    QFETCH(QString, discountLine);
    QFETCH(double, goodsLines);
    QFETCH(double, owed);
    QFETCH(bool, savedDiscounted);
    SysPara.cs_xsjgts = xsjgts;
    if (savedDiscounted) {
        // This reproduces a save that already settled at 95 by payment. allocXsDiscount writes the
        // discount line of 100 - 95 = -5 before the audit switches the settlement to jsfs 1.
        db::runSql(QStringLiteral("update jxc_lsxsd set ls_sfje=95,ls_jsfs=0 where gl_djh=?"), {xs});
        allocXsDiscount(xs, 95);
        QCOMPARE(value(QStringLiteral("select ls_zje from jxc_lsxssp where gl_djh=? and g_sn='00000000'"), {xs}),
                 QStringLiteral("-5"));
    }
    auditInDialog(95, jsfs);
    p->auditSelected();
    QVERIFY(posted());
    QCOMPARE(row(QStringLiteral("select ls_yfje,ls_sfje,ls_yhje,ls_jsfs from jxc_lsxsd where gl_djh=?"), {xs}), header);
    // Rows with an empty discountLine expect no line with goods number 00000000; the saved
    // discount line of the last row must be gone after the audit.
    QCOMPARE(value(QStringLiteral("select ls_zje from jxc_lsxssp where gl_djh=? and g_sn='00000000'"), {xs}), discountLine);
    QCOMPARE(value(QStringLiteral("select sum(ls_zje) from jxc_lsxssp where gl_djh=? and g_sn<>'00000000'"), {xs})
                 .toDouble(),
             goodsLines);
    // The receivable row carries the amount due and received; the stock ledger what the
    // lines hold.
    QCOMPARE(value(QStringLiteral("select k_sfje from jxc_ysyfk where gl_djh=?"), {xs}).toDouble(), 95.0);
    // The ledger total matches the lines including any discount line, so in the first row 100 - 5
    // = 95.
    QCOMPARE(value(QStringLiteral("select sum(gl_zje) from jxc_goodslist where gl_djh=?"), {xs}).toDouble(),
             value(QStringLiteral("select sum(ls_zje) from jxc_lsxssp where gl_djh=?"), {xs}).toDouble());
    w->cxPage()->setCurrentIndex(2);
    QCOMPARE(column(q->djbQuery(), QStringLiteral("djh")), QStringList{xs});
    // wfje is what the document list shows as still owed: 5 when jsfs 1 keeps the remainder, and 0
    // otherwise.
    QCOMPARE(q->djbQuery()->rows().number(0, QStringLiteral("wfje")), owed);
    QCOMPARE(q->djbQuery()->rows().text(0, QStringLiteral("fktype")), QStringLiteral("商品销售付款"));
}

// Saved spread (due 100, received 80): the lines carry the 20 and nothing is shown
// owed; a line of 10 added on the pending page gives 90/90, and "审核数据" posts the 90
// the lines hold, with nothing given up twice on the query page.
void TestSpxsAudit::spreadSaleThroughThePendingPage()
{
    SysPara.cs_xsjgts = QStringLiteral("0");
    db::runSql(QStringLiteral("delete from jxc_lsxsd"));
    // A sale saved with 100 due and 80 received under cs_xsjgts 0 spreads the 20 over the lines.
    // The 60 and 40 lines become 50 and 30, totalling 80.
    spxs::save({xs, QDate(2016, 11, 3), QStringLiteral("100003"), 100, 80, 0, QString()}, 2, true);
    // The add picker is a Recorder, so clicking btnAdd appends a line of B for 10 instead of
    // opening a dialog.
    modules::registerWindow(QStringLiteral("TF_Spxs_Add"),
                            [](QWidget *o) { return new Recorder(QStringLiteral("TF_Spxs_Add"), o); });
    p->search();
    QCOMPARE(column(p->linesQuery(), QStringLiteral("ls_zje")), (QStringList{"50", "30"}));
    QCOMPARE(p->listQuery()->rows().text(0, QStringLiteral("ls_yfje")) + QLatin1Char('/') +
                 p->listQuery()->rows().text(0, QStringLiteral("ls_sfje")) + QLatin1Char('/') +
                 p->listQuery()->rows().text(0, QStringLiteral("wfje")),
             QStringLiteral("80/80/0"));
    p->btnAdd()->click();
    QCOMPARE(row(QStringLiteral("select ls_yfje,ls_sfje,ls_yhje from jxc_lsxsd where gl_djh=?"), {xs}),
             QStringLiteral("90/90/0"));
    // This Yes answers the confirmation that "审核数据" asks before posting.
    msg::queueAnswer(msg::Answer::Yes);
    p->btnCheck()->click();
    QVERIFY(posted());
    // The receivable row takes the recomputed 90 as both due and received.
    QCOMPARE(row(QStringLiteral("select k_yfje,k_sfje,k_ljje from jxc_ysyfk where gl_djh=?"), {xs}),
             QStringLiteral("90/90/0"));
    QCOMPARE(value(QStringLiteral("select sum(gl_zje) from jxc_goodslist where gl_djh=?"), {xs}), QStringLiteral("90"));
    w->cxPage()->setCurrentIndex(2);
    const RowSet &djb = q->djbQuery()->rows();
    QCOMPARE(djb.text(0, QStringLiteral("yfje")) + QLatin1Char('/') + djb.text(0, QStringLiteral("sfje")) +
                 QLatin1Char('/') + djb.text(0, QStringLiteral("yhje")) + QLatin1Char('/') +
                 djb.text(0, QStringLiteral("wfje")),
             QStringLiteral("90/90/0/0"));
}

void TestSpxsAudit::lineChangesRecomputeTheHeader_data()
{
    QTest::addColumn<QString>("xsje");
    QTest::addColumn<int>("jsfs");
    QTest::addColumn<QString>("header");   // ls_yfje/ls_sfje after B's line went
    // Deleting B's line of 40 leaves 60 due. With cs_xsje 0 the received amount follows it to 60.
    // With cs_xsje 1 and the remainder owed (jsfs 1), the 100 received is kept. With cs_xsje 1 and
    // jsfs 0, it still follows.
    QTest::newRow("received follows") << "0" << 1 << "60/60";
    QTest::newRow("received kept, remainder") << "1" << 1 << "60/100";
    QTest::newRow("received follows, by payment") << "1" << 0 << "60/60";
}

void TestSpxsAudit::lineChangesRecomputeTheHeader()
{
    QFETCH(QString, xsje);
    QFETCH(int, jsfs);
    QFETCH(QString, header);
    SysPara.cs_xsje = xsje;
    db::runSql(QStringLiteral("update jxc_lsxsd set ls_jsfs=? where gl_djh=?"), {jsfs, xs});
    p->search();
    QCOMPARE(p->linesQuery()->rows().rowCount(), 2);
    // Row 1 is B's line, the second one the fixture inserted.
    p->linesGrid()->setCurrentRow(1);
    msg::queueAnswer(msg::Answer::Yes);
    p->btnDele()->click();
    QCOMPARE(row(QStringLiteral("select ls_yfje,ls_sfje from jxc_lsxsd where gl_djh=?"), {xs}), header);
    // After the header is recomputed the page reselects the same sale, and its list row shows the
    // new 60 due.
    QCOMPARE(p->selectedNumber(), xs);
    QCOMPARE(p->listQuery()->rows().text(0, QStringLiteral("ls_yfje")), QStringLiteral("60"));
}

void TestSpxsAudit::deletingTheLastLineDeletesTheHeader()
{
    // Row 0 is deleted twice, each deletion confirmed. The first removes one of the two lines, and
    // the second removes the last, which takes the header with it.
    for (int i = 0; i < 2; ++i) {
        p->linesGrid()->setCurrentRow(0);
        msg::queueAnswer(msg::Answer::Yes);
        p->btnDele()->click();
    }
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_lsxsd where gl_djh=?"), {xs}), QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_lsxssp where gl_djh=?"), {xs}), QStringLiteral("0"));
    QCOMPARE(p->listQuery()->rows().rowCount(), 0);
    // With no sale left to select, the add, gift-add and delete buttons are all disabled.
    QVERIFY(!p->btnAdd()->isEnabled() && !p->btnZpAdd()->isEnabled() && !p->btnDele()->isEnabled());
}

// The number is taken by another operator's lines: keeping the day and changing only the
// customer draws a fresh number of that day.
void TestSpxsAudit::redateCustomerOfAnotherOperatorsSale()
{
    // Both the header and its lines are made to belong to an operator other than the session's
    // admin.
    db::runSql(QStringLiteral("update jxc_lsxsd set a_name='李四'"));
    db::runSql(QStringLiteral("update jxc_lsxssp set a_name='李四'"));
    p->search();
    QCOMPARE(p->btnDate()->text(), QStringLiteral("修改"));
    // The filler for the re-date dialog is set up before the click that opens it. The dialog must
    // show the customer combo, preselected with the sale's customer, and the combo is switched to
    // 100004.
    testenv::inModal<TF_ModiDateXs>([](TF_ModiDateXs *d) {
        auto *combo = d->findChild<QComboBox *>(QStringLiteral("comKh"));
        QVERIFY(combo && combo->isVisible());
        QCOMPARE(combo->currentText(), QStringLiteral("客户100003"));
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("gldjh"))->text(), xs);
        combo->setCurrentIndex(combo->findText(QStringLiteral("客户100004")));
        QTest::keyClick(d, Qt::Key_F5);
    });
    p->btnDate()->click();
    // The day is kept, so the sale moves to the next number of 2016-11-03, taking both lines with
    // it. It stays pending, keeps its operator, and frees the old number.
    const QString moved = QStringLiteral("XS16110310002");
    QCOMPARE(row(QStringLiteral("select ls_xsrq,kh_sn,ls_status,a_name from jxc_lsxsd where gl_djh=?"), {moved}),
             QStringLiteral("2016-11-03/100004/0/李四"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_lsxssp where gl_djh=?"), {moved}), QStringLiteral("2"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_lsxsd where gl_djh=?"), {xs}), QStringLiteral("0"));
    QCOMPARE(p->selectedNumber(), moved);
    QCOMPARE(p->findChild<QLabel *>(QStringLiteral("ghsname"))->text(), QStringLiteral("客户100004"));
}

void TestSpxsAudit::pickersAndLineDialogs()
{
    // All four dialog names are registered as Recorders, so each click only appends its name and
    // the mode globals to seen.
    for (const char *name : {"TF_Spxs_Add", "TF_Spxs_Add2", "TF_Spxs_Sele", "TF_Spxs_Sele2"})
        modules::registerWindow(QString::fromLatin1(name),
                                [name](QWidget *o) { return new Recorder(QString::fromLatin1(name), o); });
    seen.clear();
    // A gift line of A with price 0 and the tag "(赠品)", which the lines grid shows appended to the
    // goods name.
    stockfixture::saleLine(xs, QStringLiteral("A"), 2, 0, 4, QStringLiteral("(赠品)"));
    p->search();
    // The gift's name carries its tag; prices, quantities and amounts are the sale's.
    QCOMPARE(column(p->linesQuery(), QStringLiteral("g_name")),
             (QStringList{"商品A", "商品B", "商品A(赠品)"}));
    QCOMPARE(p->linesGrid()->column(QStringLiteral("ls_zje"))->caption(), QStringLiteral("总金额"));
    QCOMPARE(p->listGrid()->column(QStringLiteral("ls_yfje"))->caption(), QStringLiteral("应收金额"));
    QCOMPARE(p->listGrid()->column(QStringLiteral("kh_name"))->caption(), QStringLiteral("客户名称"));
    QVERIFY(p->btnZpAdd()->isVisible() && p->btnZpAdd()->isEnabled());

    // Gifts carry no amount: the header is not recomputed.
    db::runSql(QStringLiteral("update jxc_lsxsd set ls_yfje=1 where gl_djh=?"), {xs});
    p->btnZpAdd()->click();
    QCOMPARE(value(QStringLiteral("select ls_yfje from jxc_lsxsd where gl_djh=?"), {xs}), QStringLiteral("1"));
    // The picker adds 10: recomputed from the lines.
    p->btnAdd()->click();
    // The lines give 60 + 40 + 0 for the gift + 10 from the picker = 110.
    QCOMPARE(value(QStringLiteral("select ls_yfje from jxc_lsxsd where gl_djh=?"), {xs}), QStringLiteral("110"));
    // Row 0 is a regular line of A and opens TF_Spxs_Sele; row 2 is A's gift and opens
    // TF_Spxs_Sele2. Both are opened with the "spxs_modish" mode and the line's goods number.
    p->linesGrid()->setCurrentRow(0);
    p->btnModi()->click();
    p->linesGrid()->setCurrentRow(2);
    p->btnModi()->click();
    QCOMPARE(seen, (QStringList{"TF_Spxs_Add2:sh//", "TF_Spxs_Add:sh//", "TF_Spxs_Sele:xs/spxs_modish/A",
                                "TF_Spxs_Sele2:xs/spxs_modish/A"}));
    // Once the dialogs return, the page resets addMode to "xs" and clears seleMode and curGoodsSn.
    QCOMPARE(addMode, QStringLiteral("xs"));
    QVERIFY(seleMode.isEmpty() && curGoodsSn.isEmpty());
}

void TestSpxsAudit::customerChooser()
{
    // A second pending sale for the other customer, 1 × 8 of A, so the customer filter has
    // something to remove.
    stockfixture::sale(QStringLiteral("XS16110310002"), QStringLiteral("100004"), QStringLiteral("2016-11-03"), 8, 8);
    stockfixture::saleLine(QStringLiteral("XS16110310002"), QStringLiteral("A"), 1, 8, 4);
    p->search();
    QCOMPARE(p->listQuery()->rows().rowCount(), 2);
    PartyListPanel *panel = p->partyPanel();
    const QString entryCustomer = curKhSn;
    // Typing into the party name field opens the chooser, already narrowed to the one matching
    // customer.
    QTest::keyClicks(p->tPartyName(), QStringLiteral("100004"));
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->grid()->rowCount(), 1);
    // F5 picks that customer. The pending list is filtered to its sale, and the entry page's
    // current customer curKhSn is left as it was.
    QTest::keyClick(w, Qt::Key_F5);
    QVERIFY(!panel->isVisible());
    QCOMPARE(p->tPartyName()->text(), QStringLiteral("客户100004"));
    QCOMPARE(column(p->listQuery(), QStringLiteral("gl_djh")), QStringList{"XS16110310002"});
    QCOMPARE(curKhSn, entryCustomer);
    // Esc hides the list, the window stays; the query page has its own.
    p->btnSearchGhs()->click();
    QVERIFY(panel->isVisible());
    // Escape closes only the chooser; the window itself stays open.
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!panel->isVisible() && w->isVisible());
    p->btnSearchGhs()->click();
    // The chooser is still open here, and switching to the query page hides it.
    w->cxPage()->setCurrentIndex(2);
    QVERIFY(!panel->isVisible());
}

void TestSpxsAudit::summaryAndDetailWithProfit()
{
    // Two boxes of twelve of A beside its five pieces, and a gift of A.
    stockfixture::saleLine(xs, QStringLiteral("A"), 2, 30, 48);
    // The line of 2 at 30 (60) is turned into 2 boxes of 12, making 24 pieces, at a cost of 48 per
    // box.
    db::runSql(QStringLiteral("update jxc_lsxssp set ls_zsl=24,g_zhxs=12 where gl_djh=? and ls_dj=30"), {xs});
    stockfixture::saleLine(xs, QStringLiteral("A"), 1, 0, 4, QStringLiteral("(赠品)"));
    // The header due is 60 + 40 + 60 + 0 for the gift = 160. auditDocument posts it directly,
    // without the dialog.
    db::runSql(QStringLiteral("update jxc_lsxsd set ls_yfje=160,ls_sfje=160 where gl_djh=?"), {xs});
    QCOMPARE(auditDocument(QStringLiteral("XS"), xs), AuditResult::Posted);
    // Leaving the query page and coming back makes it reload with the newly posted sale.
    w->cxPage()->setCurrentIndex(0);
    w->cxPage()->setCurrentIndex(2);
    q->rHzb()->click();
    // Quantities in the lines' own units: 5 pieces + 2 boxes + 1 gift.
    QCOMPARE(column(q->hzbQuery(), QStringLiteral("g_sn")), (QStringList{"A", "B"}));
    // A's quantity counts the lines' own units, 5 + 2 + 1 = 8 rather than 5 + 24 + 1. Its amount
    // is 60 + 60 + 0 = 120.
    QCOMPARE(q->hzbQuery()->rows().number(0, QStringLiteral("sl")), 8.0);
    QCOMPARE(q->hzbQuery()->rows().number(0, QStringLiteral("zje")), 120.0);
    // The summary's line query holds A's 3 lines, the summary's first row.
    QCOMPARE(q->hzbLinesQuery()->rows().rowCount(), 3);
    QCOMPARE(q->hzbLinesQuery()->rows().text(0, QStringLiteral("ghs_name")), QStringLiteral("客户100003"));

    q->rMxb()->click();
    const RowSet &rows = q->mxbQuery()->rows();
    QCOMPARE(rows.rowCount(), 4);
    QStringList profit;
    for (int r = 0; r < rows.rowCount(); ++r)
        profit << rows.text(r, QStringLiteral("g_sn")) + QLatin1Char(':') +
                      QString::number(rows.number(r, QStringLiteral("lr"))) + QLatin1Char(':') +
                      QString::number(rows.number(r, QStringLiteral("lrl")), 'f', 2);
    // 60 − 20, 40 − 30, 60 − 96 on the boxes, 0 − 4 on the gift (rate 0 without an amount).
    QCOMPARE(profit, (QStringList{"A:40:66.67", "B:10:25.00", "A:-36:-60.00", "A:-4:0.00"}));
    QCOMPARE(q->mxbGrid()->footerText(QStringLiteral("gl_kdrq")), QStringLiteral("记录数："));
    QCOMPARE(q->mxbGrid()->footerText(QStringLiteral("gl_djh")), QStringLiteral("4"));
    QCOMPARE(q->mxbGrid()->column(QStringLiteral("lrl"))->displayFormat(), QStringLiteral("0.00;-0.00"));
    QCOMPARE(q->mxbGrid()->column(QStringLiteral("lrl"))->caption(), QStringLiteral("利润率"));

    // Without the sale-price right the amounts go, the profit rate stays.
    showSalePrice = false;
    // The columns pick up showSalePrice only when the page reloads, hence the round trip through
    // the entry page.
    w->cxPage()->setCurrentIndex(0);
    w->cxPage()->setCurrentIndex(2);
    QVERIFY(!q->mxbGrid()->column(QStringLiteral("lr"))->isVisible());
    QVERIFY(!q->mxbGrid()->column(QStringLiteral("zje"))->isVisible());
    QVERIFY(q->mxbGrid()->column(QStringLiteral("lrl"))->isVisible());
    QVERIFY(!q->btnPrin()->isEnabled());
}

void TestSpxsAudit::cancelAuditFromTheDocumentList()
{
    auditInDialog(100, 1);
    p->auditSelected();
    QVERIFY(posted());
    // Posting the 5 pieces of A takes its stock from 100 to 95.
    QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A'")).toDouble(), 95.0);
    w->cxPage()->setCurrentIndex(2);
    QCOMPARE(column(q->djbQuery(), QStringLiteral("djh")), QStringList{xs});
    // label6 shows the selected document's number followed by the customer name.
    QCOMPARE(q->label6()->text(), xs + QStringLiteral(" 客户100003"));
    QCOMPARE(q->djbLinesQuery()->rows().rowCount(), 2);
    QCOMPARE(q->djbGrid()->column(QStringLiteral("yfje"))->caption(), QStringLiteral("应收金额"));
    q->rMxb()->click();
    // Cancelling the audit is refused on the 明细表 view with a message; only the 单据表 view allows it.
    q->btnUnChk()->click();
    QCOMPARE(msg::shownTexts().constLast(), QStringLiteral("取消审核只能在单据表进行！"));
    q->rDjb()->click();
    // This Yes confirms the cancel. Cancelling reverses the posting completely, which is why
    // untouched() holds and A's stock is back to 100.
    msg::queueAnswer(msg::Answer::Yes);
    q->btnUnChk()->click();
    QVERIFY(untouched());
    QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A'")).toDouble(), 100.0);
    QCOMPARE(value(QStringLiteral("select log_note from jxc_log order by id desc LIMIT 1")),
             QStringLiteral("取消审核商品销售单：") + xs);
    QCOMPARE(q->djbQuery()->rows().rowCount(), 0);
    // Pending again, and audited again from the pending page.
    w->cxPage()->setCurrentIndex(1);
    // The cancelled sale is listed as pending again under its own number.
    QCOMPARE(column(p->listQuery(), QStringLiteral("gl_djh")), QStringList{xs});
}

void TestSpxsAudit::listTemplatesRender()
{
    // Each of the four list templates must exist among the shipped reports before the prints below
    // are recorded.
    for (const char *t : {"spxsdsh.fr3", "spxsdjb.fr3", "spxshzb.fr3", "spxsmxb.fr3"})
        QVERIFY(testenv::useShippedReport(QString::fromLatin1(t)));
    // This first print, from the pending page, is rec[0]: the pending sale of 100 for customer
    // 100003.
    p->btnPrin()->click();
    QCOMPARE(auditDocument(QStringLiteral("XS"), xs), AuditResult::Posted);
    stockfixture::sale(QStringLiteral("XS16110310002"), QStringLiteral("100004"), QStringLiteral("2016-11-03"), 8, 8);
    stockfixture::saleLine(QStringLiteral("XS16110310002"), QStringLiteral("A"), 1, 8, 4);
    QCOMPARE(auditDocument(QStringLiteral("XS"), QStringLiteral("XS16110310002")), AuditResult::Posted);
    w->cxPage()->setCurrentIndex(2);
    // The 单据表 prints what the grid's filter lets through, titled by the customer filter.
    q->djbGrid()->setHeaderFilter(QStringLiteral("djh"), xs);
    q->btnPrin()->click();
    q->tPartyName()->setText(QStringLiteral("客户100004"));
    q->search();
    q->btnPrin()->click();
    // The customer filter is cleared before the summary print, so A's total in rec[3] spans both
    // sales: 60 + 8 = 68.00.
    q->tPartyName()->clear();
    q->rHzb()->click();
    q->btnPrin()->click();
    q->rMxb()->click();
    q->btnPrin()->click();
    const QList<report::Recorded> &rec = report::recorded();
    QCOMPARE(rec.size(), 5);
    QVERIFY(rec[0].file.endsWith(QStringLiteral("spxsdsh.fr3")));
    QVERIFY(rec[0].text.contains(xs) && rec[0].text.contains(QStringLiteral("客户100003")));
    QVERIFY(rec[0].text.contains(QStringLiteral("100.00")));
    QVERIFY(rec[1].file.endsWith(QStringLiteral("spxsdjb.fr3")));
    QVERIFY(rec[1].text.contains(QStringLiteral("所有客户销售单据")));
    QVERIFY(rec[1].text.contains(xs) && !rec[1].text.contains(QStringLiteral("XS16110310002")));
    QVERIFY(rec[1].text.contains(QStringLiteral("商品销售付款")));
    QVERIFY(rec[2].text.contains(QStringLiteral("客户100004销售单据")));
    QVERIFY(rec[3].file.endsWith(QStringLiteral("spxshzb.fr3")));
    QVERIFY(rec[3].text.contains(QStringLiteral("商品A")) && rec[3].text.contains(QStringLiteral("68.00")));
    QVERIFY(rec[4].file.endsWith(QStringLiteral("spxsmxb.fr3")));
    QVERIFY(rec[4].text.contains(QStringLiteral("66.67")) && rec[4].text.contains(QStringLiteral("客户100004")));

    // The documents preview through the sale's template, from either page.
    spxsReport = QStringLiteral("spxs.fr3");
    QVERIFY(testenv::useShippedReport(spxsReport));
    // Row 2 of the detail view is the second sale's line of 8, so preview renders that sale
    // through spxsReport.
    q->mxbGrid()->setCurrentRow(2);
    q->preview();
    w->cxPage()->setCurrentIndex(1);
    stockfixture::sale(QStringLiteral("XS16110310003"), QStringLiteral("100004"), QStringLiteral("2016-11-03"), 24, 24);
    stockfixture::saleLine(QStringLiteral("XS16110310003"), QStringLiteral("A"), 3, 8, 4);
    p->search();
    // This preview of the pending sale of 3 × 8 = 24 from the pending page is the seventh recorded
    // report.
    p->btnChaKan()->click();
    QCOMPARE(rec.size(), 7);
    // The 明细表's sale of 8, then the pending sale of 24.
    QVERIFY(rec[5].file.endsWith(QStringLiteral("spxs.fr3")) && rec[5].text.contains(QStringLiteral("捌元整")));
    QVERIFY(rec[6].file.endsWith(QStringLiteral("spxs.fr3")) && rec[6].text.contains(QStringLiteral("贰拾肆元整")));

    // A PDF through the report layer.
    QVERIFY(testenv::listPdfSize(QStringLiteral("spxsmxb.fr3"), QStringLiteral("spxsmxb"), q->mxbQuery(),
                                 QStringLiteral("2016-11-01"), QStringLiteral("2016-11-03")) > 1000);
}

QTEST_MAIN(TestSpxsAudit)
#include "tst_spxs_audit.moc"
