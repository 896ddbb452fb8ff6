// The query page of the purchase receipt window: cancel-audit only in the 单据表 and its
// reversal, the 汇总表 in base units with the discount goods, the period shortcut for all
// time, the party filter, price hiding, the document preview hook and the three list
// templates rendering real rows.

#include "core/database/apppaths.h"
#include "core/database/listquery.h"
#include "core/posting/audit.h"
#include "core/session/session.h"
#include "docframe/docquery.h"
#include "docframe/partylist.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "platform/widgets/period.h"
#include "shell/modules.h"
#include "tests/common/shippedreport.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/cgjh.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTableView>
#include <QtTest>

using stockfixture::value;

class TestDocQuery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockfixture::freshSession();
        modules::reset();
        menuOpen = QStringLiteral("0");
        SysPara.cs_shdj = QStringLiteral("False");
        SysPara.cs_xsjgts = QStringLiteral("1");
        showCostPrice = true;
        qtyDecimals = amountDecimals = 2;
        report::recorded().clear();
        stockfixture::goods(QStringLiteral("A"), 0, 3);
        stockfixture::goods(QStringLiteral("B"), 0, 2);
        stockfixture::supplier(QStringLiteral("200"));
        // Two units of a box of twelve.
        stockfixture::purchase(QStringLiteral("CJ16110310001"), QStringLiteral("200"), QStringLiteral("2016-11-03"), 60, 60);
        stockfixture::purchaseLine(QStringLiteral("CJ16110310001"), QStringLiteral("A"), 2, 30, 12);
        // Due 500, paid 450, settled by the amount paid: balanced with a discount line.
        stockfixture::purchase(QStringLiteral("CJ16110210001"), QStringLiteral("100001"), QStringLiteral("2016-11-02"), 500,
                               450, 0);
        stockfixture::purchaseLine(QStringLiteral("CJ16110210001"), QStringLiteral("B"), 250, 2);
        // Audited long ago.
        stockfixture::purchase(QStringLiteral("CJ12050110001"), QStringLiteral("100001"), QStringLiteral("2012-05-01"), 8, 8);
        stockfixture::purchaseLine(QStringLiteral("CJ12050110001"), QStringLiteral("B"), 4, 2);
        for (const char *n : {"CJ16110310001", "CJ16110210001", "CJ12050110001"})
            QCOMPARE(auditDocument(QStringLiteral("CJ"), QString::fromLatin1(n)), AuditResult::Posted);
        w = new TF_Cgjh;
        w->resize(1100, 700);
        w->show();
        w->cxPage()->setCurrentIndex(2);
        q = w->query();
    }
    void cleanup()
    {
        delete w;
        w = nullptr;
        msg::clearShown();
    }

    void cancelAuditOnlyInTheDocumentList();
    void summaryInBaseUnitsWithTheDiscountGoods();
    void allTimeShortcut();
    void partyFilter_data();
    void partyFilter();
    void partyChooser();
    void priceHiding();
    void previewOnlyTheKindsDocuments();
    void listTemplatesRenderRealRows();
    void builtWhenFirstShown();
    void detailReadOnceASearch();

private:
    static QStringList column(ListQuery *lq, const QString &field)
    {
        QStringList out;
        for (int r = 0; r < lq->rows().rowCount(); ++r)
            out << lq->rows().text(r, field);
        return out;
    }
    // The numbers of the ledger rows, each once (a balanced receipt has its discount row).
    static QStringList numbers(ListQuery *lq)
    {
        QStringList out = column(lq, QStringLiteral("gl_djh"));
        out.removeDuplicates();
        return out;
    }
    TF_Cgjh *w = nullptr;
    DocQuery *q = nullptr;
};

void TestDocQuery::cancelAuditOnlyInTheDocumentList()
{
    // Entering the page shows this month's documents, newest first.
    QCOMPARE(column(q->djbQuery(), QStringLiteral("djh")), (QStringList{"CJ16110310001", "CJ16110210001"}));
    QVERIFY(q->btnUnChk()->isEnabled());
    const QString n = QStringLiteral("CJ16110310001");
    for (DocQuery::View v : {DocQuery::View::Hzb, DocQuery::View::Mxb}) {
        q->setView(v);
        q->btnUnChk()->click();
        QCOMPARE(msg::shownTexts().constLast(), QStringLiteral("取消审核只能在单据表进行！"));
    }
    QCOMPARE(value(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {n}), QStringLiteral("1"));

    q->setView(DocQuery::View::Djb);
    q->djbGrid()->setCurrentRow(0);
    QCOMPARE(q->label6()->text(), n + QStringLiteral(" 供货商200"));
    QCOMPARE(q->djbLinesQuery()->rows().rowCount(), 1);
    // No: nothing changes.
    msg::queueAnswer(msg::Answer::No);
    q->btnUnChk()->click();
    QCOMPARE(value(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {n}), QStringLiteral("1"));
    msg::queueAnswer(msg::Answer::Yes);
    q->btnUnChk()->click();
    QCOMPARE(value(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {n}), QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {n}), QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_ysyfk where gl_djh=?"), {n}), QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A'")).toDouble(), 0.0);
    QCOMPARE(value(QStringLiteral("select log_note from jxc_log order by id desc LIMIT 1")),
             QStringLiteral("取消审核采购入库单：") + n);
    // The list is searched again.
    QCOMPARE(column(q->djbQuery(), QStringLiteral("djh")), QStringList{"CJ16110210001"});
    QCOMPARE(q->label6()->text(), QStringLiteral("CJ16110210001 普通供货商"));
}

void TestDocQuery::summaryInBaseUnitsWithTheDiscountGoods()
{
    q->rHzb()->click();
    QCOMPARE(q->view(), DocQuery::View::Hzb);
    QCOMPARE(column(q->hzbQuery(), QStringLiteral("g_sn")), (QStringList{"00000000", "A", "B"}));
    const RowSet &rows = q->hzbQuery()->rows();
    QCOMPARE(rows.text(0, QStringLiteral("g_name")), QStringLiteral("优惠商品"));
    QCOMPARE(rows.number(0, QStringLiteral("sl")), 0.0);
    QCOMPARE(rows.number(0, QStringLiteral("zje")), -50.0);
    // Two boxes of twelve count as 24.
    QCOMPARE(rows.number(1, QStringLiteral("sl")), 24.0);
    QCOMPARE(rows.number(1, QStringLiteral("zje")), 60.0);
    QCOMPARE(rows.number(2, QStringLiteral("sl")), 250.0);
    // The goods' ledger rows below.
    q->hzbGrid()->setCurrentRow(1);
    QCOMPARE(q->gname()->text(), QStringLiteral("商品A"));
    QCOMPARE(column(q->hzbLinesQuery(), QStringLiteral("gl_djh")), QStringList{"CJ16110310001"});
    QCOMPARE(q->currentNumber(), QStringLiteral("CJ16110310001"));

    q->rMxb()->click();
    // Every ledger row of the kind, the discount row of the balanced receipt too.
    QCOMPARE(column(q->mxbQuery(), QStringLiteral("g_sn")), (QStringList{"A", "B", "00000000"}));
    QCOMPARE(q->mxbGrid()->footerText(QStringLiteral("gl_djh")), QStringLiteral("3"));
}

void TestDocQuery::allTimeShortcut()
{
    q->btnMenu()->choose(period::Shortcut::AllTime);
    QCOMPARE(q->tdate1()->date(), QDate(2010, 1, 1));
    QCOMPARE(q->tdate2()->date(), seams::today());
    const QVariantList p = q->djbQuery()->params();
    QCOMPARE(p.at(0).toString(), QStringLiteral("2010-01-01"));
    QCOMPARE(p.at(1).toString(), seams::today().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"));
    QCOMPARE(column(q->djbQuery(), QStringLiteral("djh")),
             (QStringList{"CJ16110310001", "CJ16110210001", "CJ12050110001"}));
    // The same period serves the other views.
    q->rMxb()->click();
    QCOMPARE(numbers(q->mxbQuery()), (QStringList{"CJ16110310001", "CJ16110210001", "CJ12050110001"}));
}

void TestDocQuery::partyFilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("numbers");
    const QStringList both{"CJ16110310001", "CJ16110210001"};
    QTest::newRow("blank name, stale code") << QString() << QStringLiteral("200") << both;
    QTest::newRow("all suppliers") << QStringLiteral("全部供货商") << QString() << both;
    QTest::newRow("chosen") << QStringLiteral("供货商200") << QStringLiteral("200") << QStringList{"CJ16110310001"};
    QTest::newRow("typed, not chosen") << QStringLiteral("100001") << QString() << QStringList{"CJ16110210001"};
    QTest::newRow("quote") << QStringLiteral("x' or '1'='1") << QString() << QStringList();
}

void TestDocQuery::partyFilter()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QStringList, numbers);
    q->setParty(code, name);
    q->search();
    QCOMPARE(column(q->djbQuery(), QStringLiteral("djh")), numbers);
    q->rMxb()->click();
    QCOMPARE(TestDocQuery::numbers(q->mxbQuery()), numbers);
}

void TestDocQuery::partyChooser()
{
    const QString entrySupplier = curGhsSn;
    PartyListPanel *panel = q->partyPanel();
    QTest::keyClicks(q->tPartyName(), QStringLiteral("200"));
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->grid()->rowCount(), 1);
    // F5 takes the listed supplier and runs the query; the entry page's supplier stays.
    QTest::keyClick(w, Qt::Key_F5);
    QVERIFY(!panel->isVisible());
    QCOMPARE(q->tPartyName()->text(), QStringLiteral("供货商200"));
    QCOMPARE(column(q->djbQuery(), QStringLiteral("djh")), QStringList{"CJ16110310001"});
    QCOMPARE(curGhsSn, entrySupplier);
    // "查询全部供货商" lists every supplier's receipts again.
    q->btnPartySele()->click();
    QVERIFY(panel->isVisible());
    panel->chkAll()->setChecked(true);
    QCOMPARE(q->tPartyName()->text(), QStringLiteral("全部供货商"));
    QCOMPARE(q->djbQuery()->rows().rowCount(), 2);
    // Esc hides the list and leaves the window open.
    q->btnPartySele()->click();
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
    QVERIFY(w->isVisible());
}

void TestDocQuery::priceHiding()
{
    showCostPrice = false;
    w->cxPage()->setCurrentIndex(0);
    w->cxPage()->setCurrentIndex(2);
    QVERIFY(!q->btnPrin()->isEnabled());
    QVERIFY(!q->mxbGrid()->column(QStringLiteral("gl_dj"))->isVisible());
    QVERIFY(!q->mxbGrid()->column(QStringLiteral("zje"))->isVisible());
    QVERIFY(!q->hzbGrid()->column(QStringLiteral("zje"))->isVisible());
    QVERIFY(q->hzbGrid()->column(QStringLiteral("sl"))->isVisible());
    QVERIFY(!q->hzbLinesGrid()->column(QStringLiteral("gl_dj"))->isVisible());
    QVERIFY(!q->djbLinesGrid()->column(QStringLiteral("gl_dj"))->isVisible());
    QVERIFY(q->djbGrid()->column(QStringLiteral("yfje"))->isVisible());
    q->print();
    QVERIFY(report::recorded().isEmpty());
    showCostPrice = true;
    w->cxPage()->setCurrentIndex(0);
    w->cxPage()->setCurrentIndex(2);
    QVERIFY(q->btnPrin()->isEnabled());
    QVERIFY(q->mxbGrid()->column(QStringLiteral("gl_dj"))->isVisible());
}

void TestDocQuery::previewOnlyTheKindsDocuments()
{
    QStringList previewed;
    // Without a hook nothing happens.
    q->preview();
    q->previewDocument = [&](const QString &n) { previewed << n; };
    q->preview();
    QCOMPARE(previewed, QStringList{"CJ16110310001"});
    // A return in a goods' ledger rows is not this window's document.
    stockfixture::ledgerRow(QStringLiteral("ct"), QStringLiteral("CT16110310001"), QStringLiteral("2016-11-03"),
                            QStringLiteral("A"), -1, -30, 30);
    db::runSql(QStringLiteral("update jxc_goodslist set ghs_sn='200' where gl_djh='CT16110310001'"));
    q->rHzb()->click();
    q->hzbGrid()->setCurrentRow(1);
    QCOMPARE(q->hzbLinesQuery()->rows().rowCount(), 2);
    q->hzbLinesGrid()->setCurrentRow(1);
    QCOMPARE(q->currentNumber(), QStringLiteral("CT16110310001"));
    q->preview();
    QCOMPARE(previewed.size(), 1);
}

void TestDocQuery::listTemplatesRenderRealRows()
{
    for (const char *t : {"cgjhdjb.fr3", "cgjhhzb.fr3", "cgjhmxb.fr3"})
        QVERIFY(testenv::useShippedReport(QString::fromLatin1(t)));
    q->btnMenu()->choose(period::Shortcut::AllTime);
    // The 单据表 prints the rows the grid's filter lets through.
    q->djbGrid()->setHeaderFilter(QStringLiteral("djh"), QStringLiteral("CJ16110210001"));
    q->btnPrin()->click();
    q->rHzb()->click();
    q->btnPrin()->click();
    q->rMxb()->click();
    q->btnPrin()->click();
    const QList<report::Recorded> &rec = report::recorded();
    QCOMPARE(rec.size(), 3);
    QVERIFY(rec[0].file.endsWith(QStringLiteral("cgjhdjb.fr3")));
    QVERIFY(rec[0].text.contains(QStringLiteral("供货商采购业务单据表")));
    QCOMPARE(rec[0].title, QStringLiteral("供货商采购业务单据表"));   // the preview's caption and PDF name
    QVERIFY(rec[0].text.contains(QStringLiteral("2010-01-01")));
    QVERIFY(rec[0].text.contains(QStringLiteral("CJ16110210001")));
    QVERIFY(rec[0].text.contains(QStringLiteral("500.00")));
    QVERIFY(!rec[0].text.contains(QStringLiteral("CJ16110310001")));
    QVERIFY(rec[1].file.endsWith(QStringLiteral("cgjhhzb.fr3")));
    QVERIFY(rec[1].text.contains(QStringLiteral("优惠商品")));
    QVERIFY(rec[1].text.contains(QStringLiteral("24.00")));
    QVERIFY(rec[1].text.contains(QStringLiteral("-50.00")));
    QVERIFY(rec[2].file.endsWith(QStringLiteral("cgjhmxb.fr3")));
    QVERIFY(rec[2].text.contains(QStringLiteral("CJ12050110001")));
    QVERIFY(rec[2].text.contains(QStringLiteral("供货商200")));

    // The same templates make a PDF through the report layer.
    QVERIFY(testenv::listPdfSize(QStringLiteral("cgjhmxb.fr3"), QStringLiteral("cgjhmxb"), q->mxbQuery(),
                                 QStringLiteral("2010-01-01"), QStringLiteral("2016-11-03")) > 1000);
}

void TestDocQuery::builtWhenFirstShown()
{
    // A window opens on its entry page; its query page is built when first shown, with the
    // activation's period, its controls on screen and this month's documents listed.
    delete w;
    w = new TF_Cgjh;
    w->resize(1100, 700);
    w->show();
    q = w->query();
    QVERIFY(!q->isBuilt());
    w->cxPage()->setCurrentIndex(2);
    QVERIFY(q->isBuilt());
    QCOMPARE(q->tdate1()->date(), w->queryFrom());
    QCOMPARE(q->tdate2()->date(), w->queryTo());
    for (QWidget *shown : {static_cast<QWidget *>(q->djbGrid()), static_cast<QWidget *>(q->tPartyName()),
                           static_cast<QWidget *>(q->btnPrin())})
        QVERIFY(shown->isVisible());
    QVERIFY(!q->partyPanel()->isVisible());
    QCOMPARE(column(q->djbQuery(), QStringLiteral("djh")), (QStringList{"CJ16110310001", "CJ16110210001"}));
    // The 汇总表's and 明细表's grids come when their view is first chosen: on screen at
    // once with their rows, and Tab walks them in the page's order.
    QVERIFY(QTest::qWaitForWindowActive(w));
    q->rHzb()->click();
    QVERIFY(q->hzbGrid()->isVisible());
    QVERIFY(q->hzbGrid()->rowCount() > 0);
    QCOMPARE(q->hzbLinesGrid()->rowCount(), q->hzbLinesQuery()->rows().rowCount());
    q->hzbGrid()->view()->setFocus();
    QTest::keyClick(q->hzbGrid()->view(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), q->hzbLinesGrid()->view());
    q->rMxb()->click();
    QVERIFY(q->mxbGrid()->isVisible());
    QCOMPARE(numbers(q->mxbQuery()), (QStringList{"CJ16110310001", "CJ16110210001"}));
    QCOMPARE(q->mxbGrid()->rowCount(), q->mxbQuery()->rows().rowCount());
}

// A search that lands on the first document reads its lines once (moving onto the row
// shows them), in the 单据表 and the 汇总表 alike; a search that finds nothing clears them.
void TestDocQuery::detailReadOnceASearch()
{
    q->setPeriod(QDate(2016, 11, 1), QDate(2016, 11, 30));
    QSignalSpy lines(q->djbLinesQuery(), &DataSet::changed);
    QSignalSpy goodsRows(q->hzbLinesQuery(), &DataSet::changed);
    q->setView(DocQuery::View::Djb);
    lines.clear();
    q->search();
    QCOMPARE(lines.count(), 1);
    QCOMPARE(q->djbGrid()->currentRow(), 0);
    QVERIFY(q->djbLinesGrid()->rowCount() > 0);
    QCOMPARE(numbers(q->djbLinesQuery()), QStringList{q->currentNumber()});

    q->setView(DocQuery::View::Hzb);
    goodsRows.clear();
    q->search();
    QCOMPARE(goodsRows.count(), 1);
    QVERIFY(q->hzbLinesGrid()->rowCount() > 0);

    q->setView(DocQuery::View::Djb);
    q->setPeriod(QDate(2010, 1, 1), QDate(2010, 1, 31));
    q->search();
    QCOMPARE(q->djbGrid()->rowCount(), 0);
    QCOMPARE(q->djbLinesGrid()->rowCount(), 0);
    QCOMPARE(q->label6()->text(), QString());
}

QTEST_MAIN(TestDocQuery)
#include "tst_docquery.moc"
