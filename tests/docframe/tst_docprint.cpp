// Printing the purchase receipt: the document being entered (its variables from the
// window, through the print dialog or the preview, the entry page left as it was), print
// on save without a dialog, the template without prices for a role without the cost-price
// right, the document preview from a list (only receipt numbers), and the pending page's
// preview, list print, export and exit. The two templates are rendered to PDF with data
// from the database.

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "docframe/docprint.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "tests/common/reportcheck.h"
#include "tests/common/shippedreport.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/cgjh.h"
#include "trading/cgjhprint.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using report::Report;
using stockfixture::value;
using testenv::pdfText;
using testenv::verifyInOrder;

namespace {

// The number the window gives the first receipt entered in a fresh session, as
// printOnSaveWithoutADialog checks. storeReceipt also uses it for a stored receipt.
const QString kNumber = QStringLiteral("CJ16110310001");

// The tests that call this then expect output from cgjh2.fr3, the template without prices.
void denyCostPrice()
{
    // Every right but position 13 of qtcz.
    db::runSql(QStringLiteral("update jxc_role set qtcz='111111111111011' where r_sn=?"), {curRole});
}

// Q_GoodsPrin is closed once a print is done.
bool printLinesClosed()
{
    // Looks the query up by name in the shared data module. A row count of zero is taken as
    // closed.
    return TF_DataModule::instance()->query(QStringLiteral("Q_GoodsPrin"))->rows().rowCount() == 0;
}

// For a look by hand: JXC_REPORT_SHOTS=<folder> keeps the first page of a report tested.
void keepShot(const Report &r, const QString &name)
{
    // With the variable unset, nothing is written. Otherwise page 1 is saved as <name>.png in that
    // folder.
    const QString dir = qEnvironmentVariable("JXC_REPORT_SHOTS");
    if (!dir.isEmpty())
        r.document().pageImage(1, 110).save(QStringLiteral("%1/%2.png").arg(dir, name));
}

} // namespace

class TestDocPrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Automatic print on save (cs_djzddy) is off by default, so only the tests that turn it on see
    // a print after saving. recorded() is cleared so each test counts only its own outputs.
    void init()
    {
        stockfixture::freshSession();
        modules::reset();
        menuOpen = QStringLiteral("0");
        SysPara.cs_shdj = QStringLiteral("False");
        SysPara.cs_cgje = QStringLiteral("1");
        SysPara.cs_djzddy = QStringLiteral("False");
        SysPara.cs_activatets = QStringLiteral("1");
        SysPara.c_name = QStringLiteral("华信商贸");
        SysPara.c_tele = QStringLiteral("010-8888");
        SysPara.c_address = QStringLiteral("学院路1号");
        showCostPrice = true;
        report::recorded().clear();
        // Installs the shipped templates these tests load: the receipt with prices, the receipt
        // without prices, and the pending list.
        for (const char *t : {"cgjh.fr3", "cgjh2.fr3", "cgjhdsh.fr3"})
            QVERIFY(testenv::useShippedReport(QString::fromLatin1(t)));
        stockfixture::goods(QStringLiteral("A"), 0, 3.5);
        // Barcode 6901 on A lets enterReceipt add lines by scanning.
        db::runSql(QStringLiteral("update jxc_goods set g_sptm='6901' where g_sn='A'"));
        stockfixture::supplier(QStringLiteral("200"));
        // The supplier's contact, phone and address come back as the ghsLxr, ghsTele and
        // ghsAddress print variables.
        db::runSql(QStringLiteral("update jxc_ghsxx set ghs_lxr='王经理',ghs_tele='13800',ghs_address='天津河西' "
                                  "where ghs_sn='200'"));
        w = new TF_Cgjh;
        w->resize(1000, 700);
    }
    void cleanup()
    {
        delete w;
        w = nullptr;
        msg::clearShown();
    }

    void capitalsOfTheEntryAmounts_data();
    void capitalsOfTheEntryAmounts();
    void entryVariablesFromTheWindow();
    void printThroughTheDialogKeepsTheEntryPage();
    void printOnSaveWithoutADialog();
    void storedDocumentVariables();
    void withoutCostPriceRightPrintsWithoutPrices();
    void onlyReceiptNumbersPreview();
    void pendingPagePreviewPrintExportExit();
    void templatesRenderToPdf();

private:
    // The receipt being entered: two scans of A, supplier 200, a note, 5 paid of 7 due.
    void enterReceipt()
    {
        // Two scans of A at 3.5 each make 7 due. The supplier name carries spaces so the tests can
        // see that the printed name is trimmed while the field keeps them.
        w->show();
        for (int i = 0; i < 2; ++i) {
            w->tSptm()->setText(QStringLiteral("6901"));
            w->tSptmKeyDown();
        }
        w->tghs()->setText(QStringLiteral("  供货商200 "));
        curGhsSn = QStringLiteral("200");
        w->tnote()->setText(QStringLiteral("月初补货"));
        w->tsfje()->setValue(5.5);
        QCOMPARE(w->tyfje()->value(), 7.0);
    }
    // A stored pending receipt of supplier 200.
    void storeReceipt(const QString &number, const QString &note = QStringLiteral("到货"))
    {
        // Due 1234.5, paid 1200: one line of 3 × 411.5 = 1234.5, and a discount of 34.5 = 1234.5 −
        // 1200.
        stockfixture::purchase(number, QStringLiteral("200"), QStringLiteral("2016-11-03"), 1234.5, 1200);
        stockfixture::purchaseLine(number, QStringLiteral("A"), 3, 411.5);
        db::runSql(QStringLiteral("update jxc_jhd set j_yhje=34.5,j_note=? where gl_djh=?"), {note, number});
    }
    TF_Cgjh *w = nullptr;
};

void TestDocPrint::capitalsOfTheEntryAmounts_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("capital");
    QTest::newRow("whole") << 7407.0 << QStringLiteral("柒仟肆佰零柒元整");
    QTest::newRow("jiao") << 7403.5 << QStringLiteral("柒仟肆佰零叁元伍角");
    // "#.00" writes half a yuan as ".50".
    QTest::newRow("below one") << 0.5 << QStringLiteral("伍角");
    // 12.345 rounds to 12.35 before the conversion, giving 5 fen.
    QTest::newRow("fen rounded") << 12.345 << QStringLiteral("壹拾贰元叁角伍分");
    QTest::newRow("zero") << 0.0 << QStringLiteral("零元整");
    QTest::newRow("negative") << -3.5 << QStringLiteral("负叁元伍角");
}

void TestDocPrint::capitalsOfTheEntryAmounts()
{
    QFETCH(double, amount);
    QFETCH(QString, capital);
    QCOMPARE(cgjh::capitalOfAmount(amount), capital);
}

void TestDocPrint::entryVariablesFromTheWindow()
{
    enterReceipt();
    Report r;
    // Mode "1" takes the header values from the window, not the database. Nothing is stored yet.
    QVERIFY(w->setPrinPara(r, w->jsn()->text(), QStringLiteral("1")));
    QVERIFY(r.fileName().endsWith(QStringLiteral("/cgjh.fr3")));
    const auto var = [&](const char *n) { return report::unquote(r.variable(QString::fromLatin1(n))); };
    QCOMPARE(var("comName"), QStringLiteral("华信商贸"));
    QCOMPARE(var("comTele"), QStringLiteral("010-8888"));
    QCOMPARE(var("comAddress"), QStringLiteral("学院路1号"));
    // The print variable carries the trimmed name of "  供货商200 ".
    QCOMPARE(var("ghsName"), QStringLiteral("供货商200"));
    QCOMPARE(var("ghsLxr"), QStringLiteral("王经理"));
    QCOMPARE(var("ghsTele"), QStringLiteral("13800"));
    QCOMPARE(var("ghsAddress"), QStringLiteral("天津河西"));
    QCOMPARE(var("jhDate"), QStringLiteral("2016-11-03"));
    QCOMPARE(var("Note"), QStringLiteral("月初补货"));
    QVERIFY(r.variables().contains(QStringLiteral("xxyh")));
    // The discount variable is set even for an entry, and it is empty.
    QCOMPARE(var("xxyh"), QString());
    // Plain amounts lose trailing zeros: 7 and 5.5. yf and sf carry the same amounts in capitals.
    QCOMPARE(var("xxyf"), QStringLiteral("7"));
    QCOMPARE(var("xxsf"), QStringLiteral("5.5"));
    QCOMPARE(var("yf"), QStringLiteral("柒元整"));
    QCOMPARE(var("sf"), QStringLiteral("伍元伍角"));
    // The lines are the document's, read from Q_GoodsPrin.
    QVERIFY(r.prepare());
    verifyInOrder(r.document().pageText(1), {"华信商贸", "采购入库单", "供货商：供货商200", "单据号：CJ16110310001",
                                        "商品A", "商品A", "7.00", "应付金额：￥7.00", "柒元整", "实付金额：￥5.50",
                                        "伍元伍角", "备注：月初补货"});

    // 预览单据 shows the same, and leaves the window as it is.
    QMenu *menu = w->btnPrin()->menu();
    QVERIFY(menu);
    // The print button's menu has exactly two actions: print first, preview second.
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("打印单据(&W)"));
    QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("预览单据(&X)"));
    menu->actions().at(1)->trigger();
    QCOMPARE(report::recorded().size(), 1);
    QCOMPARE(report::recorded().at(0).kind, report::Recorded::Preview);
    QVERIFY(report::recorded().at(0).text.contains(QStringLiteral("实付金额：￥5.50")));
    // The field still holds its untrimmed text, so trimming happened only in the print variable.
    QCOMPARE(w->tghs()->text(), QStringLiteral("  供货商200 "));
    QVERIFY(printLinesClosed());
}

void TestDocPrint::printThroughTheDialogKeepsTheEntryPage()
{
    enterReceipt();
    const QString number = w->jsn()->text();
    // Prints through the dialog. The recorded output is checked for its kind, the dialog flag, the
    // template and the text.
    w->btnPrin_WClick();
    QCOMPARE(report::recorded().size(), 1);
    const report::Recorded &out = report::recorded().at(0);
    QCOMPARE(out.kind, report::Recorded::Print);
    QVERIFY(out.dialog);
    QVERIFY(out.file.endsWith(QStringLiteral("/cgjh.fr3")));
    verifyInOrder(out.text, {"商品A", "7.00", "应付金额：￥7.00", "实付金额：￥5.50", "备注：月初补货"});
    // The engine's work activated the window; the entry page is as it was, and the next
    // activation is a real one again.
    QCOMPARE(w->jsn()->text(), number);
    QCOMPARE(w->tghs()->text(), QStringLiteral("  供货商200 "));
    QCOMPARE(w->tnote()->text(), QStringLiteral("月初补货"));
    QCOMPARE(w->tsfje()->value(), 5.5);
    QCOMPARE(w->entryLineCount(), 2);
    QVERIFY(w->btnPrin()->isVisibleTo(w) && w->btnModi()->isVisibleTo(w));
    // skipActivate is back to "0" once the print is done.
    QCOMPARE(w->skipActivate, QStringLiteral("0"));
    // Nothing is stored by a print.
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhd")), QStringLiteral("0"));
}

void TestDocPrint::printOnSaveWithoutADialog()
{
    SysPara.cs_djzddy = QStringLiteral("True");
    enterReceipt();
    // Saving stores the receipt as pending (status 0) and, with cs_djzddy on, prints it at once
    // without a dialog.
    w->btnOKClick();
    QCOMPARE(value(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {kNumber}), QStringLiteral("0"));
    QCOMPARE(report::recorded().size(), 1);
    const report::Recorded &out = report::recorded().at(0);
    QCOMPARE(out.kind, report::Recorded::Print);
    QVERIFY(!out.dialog);
    QVERIFY(out.file.endsWith(QStringLiteral("/cgjh.fr3")));
    // Mode "2": the stored header (the amount paid as saved).
    verifyInOrder(out.text, {"商品A", "应付金额：￥7.00", "实付金额：￥5.50", "伍元伍角", "备注：月初补货"});
    QVERIFY(printLinesClosed());
    // The window is ready for the next document.
    QCOMPARE(w->jsn()->text(), QStringLiteral("CJ16110310002"));

    // Off: no print.
    report::recorded().clear();
    SysPara.cs_djzddy = QStringLiteral("False");
    // A fresh scan and save with the flag off must record no output.
    w->tSptm()->setText(QStringLiteral("6901"));
    w->tSptmKeyDown();
    w->btnOKClick();
    QVERIFY(report::recorded().isEmpty());
}

void TestDocPrint::storedDocumentVariables()
{
    storeReceipt(kNumber);
    Report r;
    // Mode "2" reads the stored header, so amounts come from jxc_jhd: 1234.5, 1200 and the
    // discount 34.5.
    QVERIFY(w->setPrinPara(r, kNumber, QStringLiteral("2")));
    const auto var = [&](const char *n) { return report::unquote(r.variable(QString::fromLatin1(n))); };
    QCOMPARE(var("comName"), QStringLiteral("华信商贸"));
    QCOMPARE(var("ghsName"), QStringLiteral("供货商200"));
    QCOMPARE(var("ghsLxr"), QStringLiteral("王经理"));
    QCOMPARE(var("xxyf"), QStringLiteral("1234.5"));
    QCOMPARE(var("xxsf"), QStringLiteral("1200"));
    QCOMPARE(var("xxyh"), QStringLiteral("34.5"));
    QCOMPARE(var("yf"), QStringLiteral("壹仟贰佰叁拾肆元伍角"));
    QCOMPARE(var("sf"), QStringLiteral("壹仟贰佰元整"));
    QCOMPARE(var("Note"), QStringLiteral("到货"));
    // An unknown kind and a missing template print nothing.
    Report none;
    // A number whose prefix is no known kind, and then a missing template, both make setPrinPara
    // fail. Either way the lines are left closed and no message is shown.
    QVERIFY(!w->setPrinPara(none, QStringLiteral("AB001"), QStringLiteral("2")));
    QFile::remove(apppaths::reportDir() + QStringLiteral("cgjh.fr3"));
    QVERIFY(!w->setPrinPara(none, kNumber, QStringLiteral("2")));
    QVERIFY(printLinesClosed());
    QVERIFY(msg::shown().isEmpty());
}

void TestDocPrint::withoutCostPriceRightPrintsWithoutPrices()
{
    denyCostPrice();
    SysPara.cs_djzddy = QStringLiteral("True");
    enterReceipt();
    // Entry preview, print on save, and preview from a list give three outputs, all expected from
    // the template without prices.
    w->btnPrin_XClick();
    w->btnOKClick();
    storeReceipt(QStringLiteral("CJ16110310009"));
    QVERIFY(docframe::docprint::previewDocument(QStringLiteral("CJ16110310009"), {QStringLiteral("CJ")}));
    // Entry preview, print on save, preview from a list: all without prices.
    QCOMPARE(report::recorded().size(), 3);
    for (const report::Recorded &out : report::recorded()) {
        QVERIFY2(out.file.endsWith(QStringLiteral("/cgjh2.fr3")), qPrintable(out.file));
        QVERIFY(out.text.contains(QStringLiteral("合计")));
        QVERIFY(out.text.contains(QStringLiteral("商品A")));
        for (const char *price : {"单价", "金额", "应付", "实付", "411.50", "元"})
            QVERIFY2(!out.text.contains(QString::fromUtf8(price)), price);
    }
    // The third output, the stored receipt, still shows its quantity 3.00.
    QVERIFY(report::recorded().at(2).text.contains(QStringLiteral("3.00")));
}

void TestDocPrint::onlyReceiptNumbersPreview()
{
    storeReceipt(kNumber);
    stockfixture::purchaseReturn(QStringLiteral("CT16110310001"), QStringLiteral("200"), QStringLiteral("2016-11-03"),
                                 -3.5, -3.5);
    stockfixture::purchaseReturnLine(QStringLiteral("CT16110310001"), QStringLiteral("A"), 1, 3.5);
    const QStringList receipts{QStringLiteral("CJ")};
    // A return, an empty number and a lowercase number are not previewed when only "CJ" is
    // allowed, so no output is recorded.
    QVERIFY(!docframe::docprint::previewDocument(QStringLiteral("CT16110310001"), receipts));
    QVERIFY(!docframe::docprint::previewDocument(QString(), receipts));
    QVERIFY(!docframe::docprint::previewDocument(QStringLiteral("cj16110310001"), receipts));
    QVERIFY(report::recorded().isEmpty());
    QVERIFY(docframe::docprint::previewDocument(kNumber, receipts));
    QCOMPARE(report::recorded().size(), 1);
    QCOMPARE(report::recorded().at(0).kind, report::Recorded::Preview);
    // The stored preview formats amounts with thousands separators and shows due, discount and
    // paid with their capitals.
    verifyInOrder(report::recorded().at(0).text, {"商品A", "3.00", "411.50", "1,234.50", "应付金额：￥1,234.50",
                                                  "壹仟贰佰叁拾肆元伍角", "优惠金额：￥34.50", "实付金额：￥1,200.00",
                                                  "壹仟贰佰元整", "备注：到货"});
    QVERIFY(printLinesClosed());
    // A list showing both kinds previews each with its own kind.
    QVERIFY(docframe::docprint::documentPrintOf(QStringLiteral("CT16110310001"))->templateFile
            == QStringLiteral("cgth.fr3"));
    QCOMPARE(docframe::docprint::documentPrintOf(QStringLiteral("ST1")).value().lineKind, QStringLiteral("SC"));
    QVERIFY(!docframe::docprint::documentPrintOf(QStringLiteral("QQ1")));
}

void TestDocPrint::pendingPagePreviewPrintExportExit()
{
    storeReceipt(kNumber, QStringLiteral("到货一"));
    storeReceipt(QStringLiteral("CJ16110310002"), QStringLiteral("到货二"));
    w->show();
    w->cxPage()->setCurrentIndex(1);
    DocPending *p = w->pending();
    // Both stored receipts are listed as pending.
    QCOMPARE(p->listQuery()->rows().rowCount(), 2);
    if (const QString shots = qEnvironmentVariable("JXC_REPORT_SHOTS"); !shots.isEmpty())
        w->grab().save(shots + QStringLiteral("/pending-page.png"));

    // 查看单据 and a double-click: the selected receipt.
    p->listGrid()->setCurrentRow(1);
    p->btnChaKan()->click();
    QCOMPARE(report::recorded().size(), 1);
    QVERIFY(report::recorded().at(0).text.contains(QStringLiteral("备注：到货一")));
    report::recorded().clear();
    p->listGrid()->setCurrentRow(0);
    emit p->listGrid()->rowDoubleClicked(0);
    QCOMPARE(report::recorded().size(), 1);
    QVERIFY(report::recorded().at(0).text.contains(QStringLiteral("备注：到货二")));
    QCOMPARE(w->cxPage()->currentIndex(), 1);

    // 打印: the pending-list template over the list.
    report::recorded().clear();
    p->btnPrin()->click();
    QCOMPARE(report::recorded().size(), 1);
    QCOMPARE(report::recorded().at(0).kind, report::Recorded::Preview);
    QVERIFY(report::recorded().at(0).file.endsWith(QStringLiteral("/cgjhdsh.fr3")));
    // Each list total is twice one receipt's amount: 2 × 1234.5 = 2469 due and 2 × 1200 = 2400
    // paid.
    verifyInOrder(report::recorded().at(0).text,
                  {"CJ16110310002", "2016-11-03", "1,234.50", "1,200.00", "0.00", "供货商200", "admin",
                   "到货二", "CJ16110310001", "到货一", "记录数：2", "2,469.00", "2,400.00"});

    // 导出: the list grid to the chosen file.
    QTemporaryDir dir;
    // The chosen file name has no extension, and the export writes it as .xls.
    seams::setFileAnswer(dir.filePath(QStringLiteral("pending")));
    p->btnExport()->click();
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("pending.xls"))).size() > 0);

    // An empty list prints and exports nothing.
    report::recorded().clear();
    // A key that matches nothing empties the list, after which print, export and view make no
    // output and no file.
    p->tchkKey()->setText(QStringLiteral("nothing"));
    p->search();
    seams::setFileAnswer(dir.filePath(QStringLiteral("empty")));
    p->btnPrin()->click();
    p->btnExport()->click();
    p->btnChaKan()->click();
    QVERIFY(report::recorded().isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("empty.xls"))));

    // 退出 closes the window.
    p->btnExit()->click();
    QVERIFY(!w->isVisible());
}

void TestDocPrint::templatesRenderToPdf()
{
    // The test needs pdftotext to read the PDF text, and is skipped without it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    storeReceipt(kNumber);
    // A second line, 2 × 100, gives quantities 3 and 2 with a total of 5 on the printed receipt.
    stockfixture::purchaseLine(kNumber, QStringLiteral("A"), 2, 100);
    QTemporaryDir dir;
    // The folder is kept when JXC_REPORT_SHOTS is set, so the PDFs can be looked at.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("JXC_REPORT_SHOTS"));

    // The receipt without prices.
    denyCostPrice();
    Report doc;
    QVERIFY(docframe::docprint::setStoredDocument(doc, kNumber));
    QVERIFY(doc.fileName().endsWith(QStringLiteral("/cgjh2.fr3")));
    const QString docPdf = dir.filePath(QStringLiteral("cgjh2.pdf"));
    QVERIFY(doc.exportPdf(docPdf));
    keepShot(doc, QStringLiteral("cgjh2"));
    // Closes the document's lines query after the export.
    docframe::docprint::closeLines();
    const QString docText = pdfText(docPdf);
    // (pdftotext may split a number from its caption, so the number is looked at on the page.)
    QVERIFY(doc.document().pageText(1).contains(QStringLiteral("单据号：CJ16110310001")));
    for (const char *s : {"华信商贸", "供货商200", "2016-11-03", "王经理", "3.00", "2.00", "5.00", "到货"})
        QVERIFY2(docText.contains(QString::fromUtf8(s)), qPrintable(s + QStringLiteral(" in\n") + docText));
    // Neither the line price 411.50 nor the total with the second line (1234.5 + 200 = 1,434.50)
    // may appear without the cost-price right.
    QVERIFY2(!docText.contains(QStringLiteral("411.50")) && !docText.contains(QStringLiteral("1,434.50")),
             qPrintable(docText));

    // The pending list.
    storeReceipt(QStringLiteral("CJ16110310002"));
    w->show();
    w->cxPage()->setCurrentIndex(1);
    Report list;
    QVERIFY(list.load(apppaths::reportDir() + QStringLiteral("cgjhdsh.fr3")) == Report::Loaded);
    // The list template is bound to the pending page's list query under the data-set name for the
    // window's kind.
    list.setDataSet(docframe::pending::listDataSet(w->kind()), w->pending()->listQuery());
    const QString listPdf = dir.filePath(QStringLiteral("cgjhdsh.pdf"));
    QVERIFY(list.exportPdf(listPdf));
    keepShot(list, QStringLiteral("cgjhdsh"));
    const QString listText = pdfText(listPdf);
    verifyInOrder(list.document().pageText(1), {"待审核采购单", "CJ16110310002", "CJ16110310001", "记录数：2"});
    for (const char *s : {"供货商200", "2016-11-03", "1,234.50", "1,200.00", "2,469.00", "2,400.00", "admin", "到货"})
        QVERIFY2(listText.contains(QString::fromUtf8(s)), qPrintable(s + QStringLiteral(" in\n") + listText));
}

QTEST_MAIN(TestDocPrint)
#include "tst_docprint.moc"
