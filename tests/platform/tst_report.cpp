#include "platform/report/pdftext.h"
#include "platform/report/report.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportpreview.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "tests/common/reportcheck.h"
#include "tests/common/testenv.h"

#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QBuffer>
#include <QtTest>

using report::Report;
using testenv::verifyInOrder;

namespace {

// Purchase receipt lines as the line query gives them (a.* of jxc_jhsp with goods fields).
RowSet receiptLines(int count)
{
    RowSet rs;
    rs.setColumns({"id", "gl_djh", "g_sn", "g_name", "gg_name", "color_name", "dw_name", "jh_sl", "jh_dj", "jh_zje", "t_ph"},
                  {true, false, false, false, false, false, false, true, true, true, false});
    for (int i = 1; i <= count; ++i)
        rs.appendRow({i, "CJ24010210001", QString("G%1").arg(i, 4, 10, QChar('0')), QString("商品%1号").arg(i), "500ml",
                      "红色", "瓶", double(i), 1234.5, i * 1234.5, i == 2 ? "易碎" : ""});
    return rs;
}

void setReceiptVariables(Report &r)
{
    r.setVariable("comName", "'华信商贸有限公司'");
    r.setVariable("comTele", "'010-88886666'");
    r.setVariable("comAddress", "'北京市海淀区学院路1号'");
    r.setVariable("jhDate", "'2024-01-02'");
    r.setVariable("Note", "'月初补货'");
    r.setVariable("xxyh", "'-3.5'");
    r.setVariable("xxyf", "'7407'");
    r.setVariable("xxsf", "'7403.5'");
    r.setVariable("ghsName", "'东方食品厂'");
    r.setVariable("ghsLxr", "'王经理'");
    r.setVariable("ghsTele", "'13800138000'");
    r.setVariable("ghsAddress", "'天津市河西区'");
    r.setVariable("yf", "'柒仟肆佰零柒元整'");
    r.setVariable("sf", "'柒仟肆佰零叁元伍角'");
}

QString templatePath(const QString &name)
{
    return testenv::runtimeSourceDir() + "/report/" + name;
}

void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What a barcode reader finds on page 1 of a PDF, one code a line; with `topMm`, on the
// page's top that many millimetres across its whole width only (rendered and scanned at
// the same 300 dpi).
QStringList decodePdf(const QString &pdf, int topMm = 0)
{
    const QString png = pdf + "-page";
    QStringList args{"-r", "300", "-f", "1", "-l", "1", "-png", "-singlefile"};
    if (topMm > 0)
        args << "-x" << "0" << "-y" << "0" << "-W" << QString::number(qRound(210 * 300 / 25.4)) << "-H"
             << QString::number(qRound(topMm * 300 / 25.4));
    run("pdftoppm", args << pdf << png);
    return run("zbarimg", {"--raw", "-q", png + ".png"}).split('\n', Qt::SkipEmptyParts);
}

// For a look by hand: JXC_REPORT_SHOTS=<folder> keeps page images of the reports tested.
void keepShot(const report::ReportDocument &doc, const QString &name)
{
    const QString dir = qEnvironmentVariable("JXC_REPORT_SHOTS");
    for (int p = 1; !dir.isEmpty() && p <= qMin(3, doc.pageCount()); ++p)
        doc.pageImage(p, 110).save(QString("%1/%2-%3.png").arg(dir, name).arg(p));
}

QString label(const QString &body)
{
    return "<html><head><meta name=\"page\" content=\"A4\"/></head><body>" + body + "</body></html>";
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        testenv::init();
        seams::setFixedNow(QDateTime(QDate(2024, 1, 2), QTime(9, 30)));
    }
    void init()
    {
        msg::clearShown();
        report::recorded().clear();
    }

    // The shipped purchase receipt with three lines and the header variables.
    void documentTemplate()
    {
        DataSet lines("Q_GoodsPrin");
        lines.setRows(receiptLines(3));
        Report r;
        QCOMPARE(r.load(templatePath("cgjh.fr3")), Report::Loaded);
        r.setDataSet("frxDBDataset1", &lines);
        setReceiptVariables(r);
        QVERIFY(r.prepare());
        QCOMPARE(r.document().pageCount(), 1);
        verifyInOrder(r.document().pageText(1),
                      {"华信商贸有限公司", "采购入库单", "供货商：东方食品厂", "联系人：王经理", "单据号：CJ24010210001",
                       "地址：天津市河西区", "电话：13800138000", "开单日期：2024-01-02", "序号", "商品名称", "金额",
                       "1", "G0001", "商品1号", "500ml", "红色", "瓶", "1.00", "1,234.50", "1,234.50",
                       "2", "G0002", "商品2号", "2.00", "2,469.00", "易碎",
                       "3", "G0003", "商品3号", "3.00", "3,703.50",
                       "合计", "6.00", "7,407.00",
                       "应付金额：￥7,407.00", "柒仟肆佰零柒元整", "优惠金额：-￥3.50",
                       "实付金额：￥7,403.50", "柒仟肆佰零叁元伍角", "备注：月初补货",
                       "北京市海淀区学院路1号", "010-88886666", "第 1 页 / 共 1 页"});

        const QString pdf = path("cgjh.pdf");
        QVERIFY(r.exportPdf(pdf));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.size() > 1000);
        QVERIFY(f.read(5) == "%PDF-");
        if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
            const QString text = run("pdftotext", {"-layout", pdf, "-"});
            // The PDF carries text, not a picture of it, and reads back as printed.
            for (const char *printed : {"华信商贸有限公司", "单据号：CJ24010210001", "7,407.00", "备注：月初补货"})
                QVERIFY2(text.contains(QString::fromUtf8(printed)), qPrintable(text));
        }
    }

    // What a PDF reader copies or finds is what was printed: document numbers, digits
    // inside Latin runs, and ordinary CJK characters rather than the radicals and strokes
    // that share their glyphs; alike when exported and when printed to a PDF file.
    void pdfTextReadsBackAsPrinted_data()
    {
        QTest::addColumn<bool>("printed");
        QTest::newRow("导出PDF") << false;
        QTest::newRow("打印到PDF文件") << true;
    }
    void pdfTextReadsBackAsPrinted()
    {
        QFETCH(bool, printed);
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        RowSet rows;
        rows.setColumns({"id", "gl_djh", "g_sn", "g_name", "gg_name", "color_name", "dw_name", "jh_sl", "jh_dj",
                         "jh_zje", "t_ph"},
                        {true, false, false, false, false, false, false, true, true, true, false});
        rows.appendRow({1, "CJ24010210001", "G0001", "钢管PH2x100mm", "5m", "金色", "根", 12.0, 10.5, 126.0, "一日一页"});
        rows.appendRow({2, "CJ24010210001", "G0002", "木凳", "", "", "张", 1.0, 30.0, 30.0, ""});
        DataSet lines("Q_GoodsPrin");
        lines.setRows(rows);
        Report r;
        QCOMPARE(r.load(templatePath("cgjh.fr3")), Report::Loaded);
        r.setDataSet("frxDBDataset1", &lines);
        setReceiptVariables(r);
        r.setVariable("comName", "'金日户外用品店'");
        r.setVariable("Note", "'大小一色'");
        const QString pdf = path(printed ? "printed-mixed.pdf" : "mixed.pdf");
        if (printed) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            QVERIFY(r.printTo(printer));
        } else {
            QVERIFY(r.exportPdf(pdf));
        }
        const QString text = run("pdftotext", {pdf, "-"});
        for (const char *shown : {"金日户外用品店", "单据号：CJ24010210001", "钢管PH2x100mm", "5m", "金色", "一日一页",
                                  "木凳", "备注：大小一色", "126.00"})
            QVERIFY2(text.contains(QString::fromUtf8(shown)), qPrintable(text));
        for (const QChar c : text)
            QVERIFY2(!(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) && !(c.unicode() >= 0x31C0 && c.unicode() <= 0x31EF),
                     qPrintable(QString("look-alike U+%1 in: %2").arg(c.unicode(), 4, 16, QChar('0')).arg(text)));
        // What is not a PDF of ours passes through untouched.
        QByteArray notOurs("%PDF-1.4 no table"), copied;
        QBuffer in(&notOurs);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY(pdftext::repairToUnicode(in, QFont(), [&](const char *data, qint64 size) {
            copied.append(data, size);
            return true;
        }));
        QCOMPARE(copied, notOurs);
    }

    void paginatesWithHeaderOnEveryPage()
    {
        DataSet lines("Q_GoodsPrin");
        lines.setRows(receiptLines(200));
        Report r;
        QCOMPARE(r.load(templatePath("cgjh.fr3")), Report::Loaded);
        r.setDataSet("frxDBDataset1", &lines);
        setReceiptVariables(r);
        QVERIFY(r.prepare());
        const int pages = r.document().pageCount();
        QVERIFY2(pages > 5, qPrintable(QString::number(pages)));
        int nextLine = 1;
        for (int p = 1; p <= pages; ++p) {
            const QString text = r.document().pageText(p);
            // Page header, repeated column heads, page number in the footer.
            verifyInOrder(text, {"华信商贸有限公司", "采购入库单", "供货商：东方食品厂", "单据号：CJ24010210001",
                                 "商品名称", QString("第 %1 页 / 共 %2 页").arg(p).arg(pages)});
            // Every line once, in order, none lost across a page break.
            while (nextLine <= 200 && text.contains(QString("商品%1号").arg(nextLine)))
                ++nextLine;
        }
        QCOMPARE(nextLine, 201);
        QVERIFY(r.document().pageText(pages).contains("合计"));
        QVERIFY(!r.document().pageText(1).contains("合计"));
    }

    void otherBandsLeaveTheListByRows_data()
    {
        QTest::addColumn<QString>("other");   // what stands above the list: another band
        QTest::addColumn<bool>("everyPage");  // its rows print on every page (else once)
        // It once took the place of the list's band, which then went whole, and printed
        // none of its rows.
        QTest::newRow("a band in the page header")
            << "<div class=\"page-header\"><table><tr band=\"shops\"><td>[shop]</td></tr></table></div>" << true;
        QTest::newRow("a shorter band above the list") << "<table><tr band=\"shops\"><td>[shop]</td></tr></table>" << false;
    }
    // The list goes by rows, each row whole on its page (both its lines), though another
    // band stands above it; that band's rows print once above the list, or in the page
    // header on every page.
    void otherBandsLeaveTheListByRows()
    {
        QFETCH(QString, other);
        QFETCH(bool, everyPage);
        RowSet shops, lines;
        shops.setColumns({"shop"}, {false});
        shops.appendRow({"一号门店"});
        shops.appendRow({"二号门店"});
        lines.setColumns({"no", "note"}, {false, false});
        for (int i = 1; i <= 200; ++i)
            lines.appendRow({QString("XS%1\n第二行%1").arg(i, 4, 10, QChar('0')), "甲\n乙\n丙"});
        Report r;
        QVERIFY(r.setTemplateText("<html><head><meta name=\"page\" content=\"A5\"/></head><body>" + other
                                      + "<table width=\"100%\" border=\"1\"><thead><tr><th>单据号</th></tr></thead>"
                                        "<tr band=\"lines\"><td>[no]</td><td style=\"font-size: 6pt\">[note]</td></tr></table>"
                                        "<p>完</p></body></html>",
                                  path("two.fr3")));
        r.setDataSet("shops", shops);
        r.setDataSet("lines", lines);
        QVERIFY(r.prepare());
        const report::ReportDocument &doc = r.document();
        QVERIFY(doc.isLaidOutByRows());
        QVERIFY(doc.pageCount() > 2);
        verifyInOrder(doc.pageText(1), {"一号门店", "二号门店", "单据号", "XS0001"});
        if (!everyPage)
            QCOMPARE(doc.text().count("一号门店"), 1);
        int next = 1;
        for (int p = 1; p <= doc.pageCount(); ++p) {
            const QString text = doc.pageText(p);
            if (everyPage)
                verifyInOrder(text, {"一号门店", "二号门店"});
            if (next <= 200) {
                QVERIFY(text.contains("单据号"));
                // Placed and drawn row by row, not as text below another band's table.
                QVERIFY2(doc.drawsRowsDirectly(p), qPrintable(QString::number(p)));
            }
            for (; next <= 200 && text.contains(QString("XS%1").arg(next, 4, 10, QChar('0'))); ++next)
                QVERIFY2(text.contains(QString("第二行%1").arg(next, 4, 10, QChar('0'))), qPrintable(QString::number(next)));
        }
        QCOMPARE(next, 201);
        verifyInOrder(doc.pageText(doc.pageCount()), {"第二行0200", "完"});
    }

    // A print reads only the rows the caller's filter lets through, in its order.
    void dataSetFilter()
    {
        RowSet goods;
        goods.setColumns({"g_sn", "g_name", "g_kc", "g_hyj", "hsje"}, {false, false, true, true, true});
        for (int i = 1; i <= 5; ++i)
            goods.appendRow({QString("100%1").arg(i), QString("货品%1").arg(i), i * 10.0, i * 100.0, i * 90.0});
        DataSet q("Q_Kccx");
        q.setRows(goods);
        Report r;
        QCOMPARE(r.load(templatePath("kccx.fr3")), Report::Loaded);
        r.setVariable("goodsclass", "'饮料'");
        r.setDataSet("frxDB_Goods", &q, [&](int row) { return q.rows().number(row, "g_kc") >= 30; });
        QVERIFY(r.prepare());
        QString text = r.document().pageText(1);
        verifyInOrder(text, {"库存查询表", "商品类别：饮料", "打印日期：2024-01-02", "货品3", "货品4", "货品5",
                             "记录数：", "3", "120.00", "1,200.00", "1,080.00"});
        QVERIFY(!text.contains("货品1") && !text.contains("货品2"));
        keepShot(r.document(), "kccx");

        r.setDataSetRows("frxDB_Goods", &q, {4, 0});
        QVERIFY(r.prepare());
        verifyInOrder(r.document().text(), {"货品5", "货品1", "记录数：", "2", "60.00"});
    }

    void barcodeDecodes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("ean13") << "ean13" << "6901234567892" << "6901234567892";
        QTest::newRow("ean13 check digit added") << "ean13" << "690123456789" << "6901234567892";
        QTest::newRow("code128") << "code128" << "JXC-2024/001" << "JXC-2024/001";
        QTest::newRow("auto non-ean") << "auto" << "A1001" << "A1001";
    }
    void barcodeDecodes()
    {
        if (QStandardPaths::findExecutable("zbarimg").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("zbarimg or pdftoppm missing");
        QFETCH(QString, type);
        QFETCH(QString, code);
        QFETCH(QString, decoded);
        RowSet rs;
        rs.setColumns({"g_name", "g_sptm"});
        rs.appendRow({"矿泉水", code});
        Report r;
        QVERIFY(r.setTemplateText(label("<div band=\"labels\" columns=\"3\"><p>[g_name]</p>"
                                        "<barcode type=\"" + type + "\" value=\"[g_sptm]\" width=\"40mm\" height=\"18mm\"/></div>"),
                                  path("code.fr3")));
        r.setDataSet("labels", rs);
        const QString pdf = path(QString("code-%1.pdf").arg(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(r.exportPdf(pdf));
        // The one label stands at the top of the page.
        QCOMPARE(decodePdf(pdf, 100), QStringList{decoded});
    }

    // One data row per label; bad and empty codes still print their label, the good one scans.
    void labelSheetPrintsEveryLabel()
    {
        RowSet rs;
        rs.setColumns({"g_name", "g_sj", "tm_code"}, {false, true, false});
        rs.appendRow({"好标签", 3.5, "6901234567892"});
        rs.appendRow({"错码标签", 4.0, "6901234567891"});   // wrong check digit
        rs.appendRow({"无码标签", 5.0, ""});
        rs.appendRow({"短码标签", 6.0, "12345"});
        DataSet ds("Q_GoodsPrin");
        ds.setRows(rs);
        const QString file = path("txm.fr3");
        writeFile(file, label("<div band=\"frxDBDataset1\" columns=\"2\" style=\"border: 1px solid black\">"
                              "<p>[g_name] [g_sj|￥,0.00;-￥,0.00]</p>"
                              "<barcode type=\"ean13\" value=\"[tm_code]\" width=\"38mm\" height=\"16mm\"/></div>"));
        Report r;
        QCOMPARE(r.load(file), Report::Loaded);
        r.setDataSet("frxDBDataset1", &ds);
        QVERIFY(r.prepare());
        verifyInOrder(r.document().text(), {"好标签 ￥3.50", "错码标签 ￥4.00", "6901234567891", "无码标签 ￥5.00",
                                            "短码标签 ￥6.00", "12345"});
        keepShot(r.document(), "labels");
        const QString pdf = path("labels.pdf");
        QVERIFY(r.exportPdf(pdf));
        if (!QStandardPaths::findExecutable("zbarimg").isEmpty())
            QCOMPARE(decodePdf(pdf), QStringList{"6901234567892"});

        // A long run: every label prints, none is cut by a page break.
        RowSet many;
        many.setColumns({"g_name", "g_sj", "tm_code"}, {false, true, false});
        for (int i = 0; i < 90; ++i)
            many.appendRow({QString("标签%1").arg(i), 1.0, i % 3 ? "6901234567892" : "bad"});
        ds.setRows(many);
        QVERIFY(r.prepare());
        QVERIFY(r.document().pageCount() > 1);
        int found = 0;
        for (int p = 1; p <= r.document().pageCount(); ++p) {
            const QString text = r.document().pageText(p);
            while (found < 90 && text.contains(QString("标签%1 ").arg(found)))
                ++found;
        }
        QCOMPARE(found, 90);
    }

    // Pictures come from files beside the template; a missing one leaves no mark.
    void images()
    {
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(path("red.png")));
        Report r;
        QVERIFY(r.setTemplateText("<html><head><meta name=\"margins\" content=\"10 10 10 10\"/></head><body>"
                                  "<p><img src=\"red.png\" width=\"20mm\" height=\"20mm\"/><img src=\"gone.png\"/></p>"
                                  "</body></html>", path("img.fr3")));
        QVERIFY(r.prepare());
        const QImage page = r.document().pageImage(1, 254);   // 10 dots a millimetre
        QCOMPARE(page.pixelColor(200, 200), QColor(Qt::red));   // 20 mm in: inside the picture
        QCOMPARE(page.pixelColor(290, 200), QColor(Qt::red));
        QCOMPARE(page.pixelColor(320, 200), QColor(Qt::white)); // no mark after it
    }

    // A photo as a camera wrote it (landscape pixels, "turn 90°" in its EXIF) prints as it
    // was taken: upright, taller than wide.
    void imagesStandAsTaken()
    {
        QImage red(400, 200, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(red.save(&buffer, "JPG"));
        }
        // APP1 "Exif", big-endian TIFF header, one IFD entry: Orientation (0x0112) = 6.
        const QByteArray exif = QByteArray::fromHex("ffe10022") + QByteArray("Exif\0\0", 6) +
                                QByteArray::fromHex("4d4d002a00000008" "0001" "011200030000000100060000" "00000000");
        jpeg.insert(2, exif);
        QFile f(path("turned.jpg"));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(jpeg) == jpeg.size());
        f.close();
        Report r;
        QVERIFY(r.setTemplateText("<html><head><meta name=\"margins\" content=\"10 10 10 10\"/></head><body>"
                                  "<p><img src=\"turned.jpg\"/></p></body></html>",
                                  path("turned.fr3")));
        QVERIFY(r.prepare());
        const QImage page = r.document().pageImage(1, 254);   // 10 dots a millimetre; 400 px are 106 mm
        const QColor in = page.pixelColor(300, 900);         // 20 mm across, 80 mm down: in the picture
        QVERIFY2(in.red() > 200 && in.green() < 60, qPrintable(in.name()));
        QCOMPARE(page.pixelColor(900, 300), QColor(Qt::white));
    }

    void syntaxFaultNamesTheFile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::newRow("tag not closed") << "<html><body><p>[a]</body></html>" << "第 1 行";
        QTest::newRow("bracket not closed") << "<html><body>\n<p>[comName</p></body></html>" << "缺少“]”";
        QTest::newRow("bad expression") << "<html><body><p>[SUM(a b)]</p></body></html>" << "[SUM(a b)]";
        QTest::newRow("nested band") << "<html><body><div band=\"a\"><p band=\"b\">x</p></div></body></html>" << "嵌套";
        QTest::newRow("barcode type") << "<html><body><barcode type=\"ean99\" value=\"1\"/></body></html>" << "ean99";
        QTest::newRow("barcode past any paper") << "<html><body><barcode type=\"code128\" value=\"1\" width=\"1e300mm\"/></body></html>" << "1e300mm";
        QTest::newRow("barcode of no size") << "<html><body><barcode type=\"code128\" value=\"1\" height=\"inf\"/></body></html>" << "inf";
        QTest::newRow("paper") << "<html><head><meta name=\"page\" content=\"Z9\"/></head><body/></html>" << "Z9";
        QTest::newRow("no body") << "<html><head/></html>" << "<body>";
    }
    void syntaxFaultNamesTheFile()
    {
        QFETCH(QString, text);
        QFETCH(QString, detail);
        const QString file = path("faulty.fr3");
        writeFile(file, text);
        Report r;
        QCOMPARE(r.load(file), Report::Faulty);
        QCOMPARE(msg::shown().size(), 1);
        const QString shown = msg::shown().first().text;
        QVERIFY2(shown.contains(file) && shown.contains("有错误") && shown.contains(detail), qPrintable(shown));
        QVERIFY(!r.prepare());
    }

    void missingTemplateIsSilent()
    {
        Report r;
        QCOMPARE(r.load(path("nothere.fr3")), Report::Missing);
        QVERIFY(msg::shown().isEmpty());
        QVERIFY(!r.showPreview());
        QVERIFY(report::recorded().isEmpty());
    }

    void quotedVariables_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("printed");
        QTest::newRow("text constant") << "'abc'" << "abc";
        QTest::newRow("doubled quote") << "'it''s'" << "it's";
        QTest::newRow("empty constant") << "''" << "";
        QTest::newRow("bare") << "12.5" << "12.5";
        QTest::newRow("markup stays text") << "'<b>&'" << "<b>&";
    }
    void quotedVariables()
    {
        QFETCH(QString, given);
        QFETCH(QString, printed);
        Report r;
        QVERIFY(r.setTemplateText("<html><body><p>|[v]|</p></body></html>", path("v.fr3")));
        r.setVariable("V", given);
        QVERIFY(r.prepare());
        QCOMPARE(r.document().text(), "|" + printed + "|");
    }

    void designerSavesAndPreviewFollows()
    {
        // A missing template opens blank; saving creates it.
        const QString file = path("new/cgjh2.fr3");
        {
            report::ReportDesigner d(file);
            QCOMPARE(d.editor()->toPlainText(), report::Template::blankText());
            QVERIFY(d.isModified());
            QVERIFY(d.faultText().isEmpty());
            QVERIFY(d.save());
        }
        QVERIFY(QFile::exists(file));

        // An edit shows in the live preview, with the opener's data, before saving.
        DataSet lines("Q_GoodsPrin");
        lines.setRows(receiptLines(2));
        Report opener;
        QCOMPARE(opener.load(file), Report::Loaded);
        opener.setDataSet("frxDBDataset1", &lines);
        report::ReportDesigner d(file, &opener);
        QString text = d.editor()->toPlainText();
        text.replace("<h2 align=\"center\">[title]</h2>",
                     "<h2>改过的标题</h2><table><tr band=\"frxDBDataset1\"><td>[g_name]</td><td>[missing]</td></tr></table>");
        d.editor()->selectAll();
        d.editor()->insertPlainText(text);   // as typed: the editor knows it changed
        d.refreshPreview();
        verifyInOrder(d.report().document().text(), {"改过的标题", "商品1号", "[missing]", "商品2号"});
        QVERIFY(d.isModified());

        // A fault is shown in the designer, not in a box, and the last good preview stays.
        d.editor()->setPlainText(text + "<p>");
        d.refreshPreview();
        QVERIFY(d.faultText().contains(file));
        QVERIFY(msg::shown().isEmpty());
        d.editor()->setPlainText(text);
        QVERIFY(d.save());

        Report r;
        QCOMPARE(r.load(file), Report::Loaded);
        r.setDataSet("frxDBDataset1", &lines);
        QVERIFY(r.prepare());
        verifyInOrder(r.document().text(), {"改过的标题", "商品1号", "商品2号"});
        QVERIFY(!r.document().text().contains("[missing]"));
    }

    // The preview's caption, the printout's name and the proposed PDF file carry the
    // report's own title line (variables filled in), not the template's file name.
    void titleNamesPreviewAndPdf_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("title");
        QTest::newRow("fixed title") << "kcbjb.fr3" << "" << "" << "库存报警表";
        QTest::newRow("no title line") << "txm.fr3" << "" << "" << "txm";
        // The list templates whose title line is a variable the printing window fills in.
        QTest::newRow("cgjhdjb") << "cgjhdjb.fr3" << "bTitle" << "供货商采购业务单据表" << "供货商采购业务单据表";
        QTest::newRow("cgthdjb") << "cgthdjb.fr3" << "bTitle" << "供货商采购退货单据表" << "供货商采购退货单据表";
        QTest::newRow("spxsdjb") << "spxsdjb.fr3" << "bTitle" << "所有客户销售单据" << "所有客户销售单据";
        QTest::newRow("fhcbdjb") << "fhcbdjb.fr3" << "title" << "发货成本统计表" << "发货成本统计表";
        QTest::newRow("fhdzd") << "fhdzd.fr3" << "title" << "发货对帐单" << "发货对帐单";
    }
    void titleNamesPreviewAndPdf()
    {
        QFETCH(QString, file);
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(QString, title);
        Report r;
        QCOMPARE(r.load(templatePath(file)), Report::Loaded);
        if (!variable.isEmpty())
            r.setVariable(variable, "'" + value + "'");
        // Bound to rows, as the printing windows bind them: a list then keeps its rows
        // apart from the text around the table, where the title line stands.
        r.setDataSet(QFileInfo(file).completeBaseName(), receiptLines(3));
        QVERIFY(r.showPreview());
        QCOMPARE(report::recorded().last().title, title);
        QCOMPARE(r.title(), title);

        report::ReportPreview preview(r.document(), r.title());
        QCOMPARE(preview.windowTitle(), "打印预览 - " + title);
        seams::recorded().savePathsProposed.clear();
        const QString folder = seams::proposedFolder();
        seams::setFileAnswer(path("titled"));
        preview.exportPdf();
        QCOMPARE(seams::recorded().savePathsProposed.size(), 1);
        QCOMPARE(QFileInfo(seams::recorded().savePathsProposed[0]).fileName(), title + ".pdf");
        // In the proposed folder (the user's documents at first), then in the one chosen.
        QCOMPARE(QFileInfo(seams::recorded().savePathsProposed[0]).absolutePath(), folder);
        preview.exportPdf();
        QCOMPARE(QFileInfo(seams::recorded().savePathsProposed[1]).absolutePath(), QFileInfo(path("titled")).absolutePath());
    }

    // Every button of the preview's bar is in sight from the first showing: none folded
    // into the overflow arrow, no caption cut.
    void previewBarShowsEveryButton()
    {
        Report r;
        QCOMPARE(r.load(templatePath("kcbjb.fr3")), Report::Loaded);
        QVERIFY(r.prepare());
        report::ReportPreview preview(r.document(), r.title());
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        auto *bar = preview.findChild<QToolBar *>();
        QVERIFY(bar);
        auto *more = bar->findChild<QToolButton *>("qt_toolbar_ext_button");
        QVERIFY(!more || !more->isVisible());
        int buttons = 0;
        for (QAction *a : bar->actions()) {
            auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a));
            if (!b)
                continue;
            ++buttons;
            QVERIFY2(b->isVisible(), qPrintable(a->text()));
            const int text = b->fontMetrics().horizontalAdvance(QString(a->text()).remove('&'));
            QVERIFY2(b->width() >= text, qPrintable(a->text()));
        }
        QCOMPARE(bar->widgetForAction(bar->actions().last())->isVisible(), true);
        QVERIFY(buttons >= 12);
        auto *page = preview.findChildren<QLabel *>().value(0);
        QVERIFY(page && page->width() >= page->fontMetrics().horizontalAdvance(page->text()));
    }

    // The preview by keyboard alone: the captions' mnemonics and Ctrl+P work, Tab reaches
    // the buttons, Esc closes (lists print only through this window).
    void previewByKeyboard()
    {
        Report r;
        QCOMPARE(r.load(templatePath("cgjh.fr3")), Report::Loaded);
        r.setDataSet("frxDBDataset1", receiptLines(80));
        setReceiptVariables(r);
        QVERIFY(r.prepare());
        QVERIFY(r.document().pageCount() > 1);
        report::ReportPreview preview(r.document(), "cgjh");
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&preview));

        // Alt+E exports, as "导出PDF(E)" does.
        seams::setFileAnswer(path("by-keys"));
        QTest::keyClick(&preview, Qt::Key_E, Qt::AltModifier);
        QVERIFY(QFileInfo(path("by-keys.pdf")).size() > 1000);

        // "打印(P)" answers Alt+P and Ctrl+P (the print dialog it opens is the system's).
        QAction *print = nullptr;
        for (QAction *a : preview.findChild<QToolBar *>()->actions())
            if (a->text() == QStringLiteral("打印(&P)"))
                print = a;
        QVERIFY(print);
        QVERIFY(print->shortcuts().contains(QKeySequence(Qt::AltModifier | Qt::Key_P)));
        QVERIFY(print->shortcuts().contains(QKeySequence(Qt::ControlModifier | Qt::Key_P)));

        // Alt+W and Alt+D fit the page and its width; Tab reaches a button of the bar.
        report::ReportPageView *view = preview.view();
        for (const Qt::Key key : {Qt::Key_W, Qt::Key_D}) {
            view->setZoomFactor(3.0);
            QTest::keyClick(&preview, key, Qt::AltModifier);
            QVERIFY(view->zoomFactor() < 3.0);
        }
        bool reached = false;
        for (int i = 0; i < 20 && !reached; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &preview, Qt::Key_Tab);
            reached = qobject_cast<QToolButton *>(QApplication::focusWidget()) != nullptr;
        }
        QVERIFY(reached);

        // Esc closes, wherever the focus is.
        view->setFocus();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &preview, Qt::Key_Escape);
        QTRY_VERIFY(!preview.isVisible());
        QCOMPARE(preview.result(), int(QDialog::Rejected));
    }

    void titleAsFileName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << "库存报警表" << "库存报警表";
        QTest::newRow("slashes and colon") << "收货对帐单 2024/01/02 09:30" << "收货对帐单 2024_01_02 09_30";
        QTest::newRow("reserved characters") << "a\\b*c?d\"e<f>g|h" << "a_b_c_d_e_f_g_h";
    }
    void titleAsFileName()
    {
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        QCOMPARE(report::fileNameOfTitle(title), fileName);
    }

    void titleOfHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("title");
        QTest::newRow("paragraph") << "<p class=\"title\" align=\"center\">库存报警表</p>" << "库存报警表";
        QTest::newRow("nested markup") << "<div class='title'><b>商品</b>&amp;<i>价格</i>\n 表</div>" << "商品&价格 表";
        QTest::newRow("first of two") << "<p class=\"title\">甲</p><p class=\"title\">乙</p>" << "甲";
        QTest::newRow("none") << "<p class=\"company\">公司</p>" << "";
    }
    void titleOfHtml()
    {
        QFETCH(QString, html);
        QFETCH(QString, title);
        QCOMPARE(report::titleOfHtml(html), title);
    }

    void previewPrintAndExport()
    {
        DataSet lines("Q_GoodsPrin");
        lines.setRows(receiptLines(30));
        Report r;
        QCOMPARE(r.load(templatePath("cgjh.fr3")), Report::Loaded);
        r.setDataSet("frxDBDataset1", &lines);
        setReceiptVariables(r);
        int reactivated = 0;
        connect(&r, &Report::engineWindowClosed, this, [&] { ++reactivated; });

        // Under test the preview and the printer are recorded, not opened.
        QVERIFY(r.showPreview());
        QVERIFY(r.printDirect());
        QCOMPARE(report::recorded().size(), 2);
        QCOMPARE(report::recorded()[0].kind, report::Recorded::Preview);
        QCOMPARE(report::recorded()[1].kind, report::Recorded::Print);
        QVERIFY(report::recorded()[0].file.endsWith("cgjh.fr3"));
        QVERIFY(report::recorded()[0].text.contains("商品30号"));
        QCOMPARE(reactivated, 2);

        // The preview window itself: its pages, and its PDF export.
        report::ReportPreview preview(r.document(), "cgjh");
        preview.resize(1000, 800);
        preview.view()->updatePreview();
        QCOMPARE(preview.view()->pageCount(), r.document().pageCount());
        seams::setFileAnswer(path("preview-export"));
        preview.exportPdf();
        QVERIFY(QFileInfo(path("preview-export.pdf")).size() > 1000);
        const QImage shot = preview.grab().toImage();
        QVERIFY(!shot.isNull());
        const QString shotDir = qEnvironmentVariable("JXC_REPORT_SHOTS");
        if (!shotDir.isEmpty())
            shot.save(shotDir + "/preview.png");
        keepShot(r.document(), "cgjh");

        // Printing on a chosen printer: a printer that writes a PDF stands in for one.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path("printed.pdf"));
        printer.setFromTo(2, 2);
        QVERIFY(r.printTo(printer));
        QVERIFY(QFileInfo(path("printed.pdf")).size() > 1000);
        if (!QStandardPaths::findExecutable("pdfinfo").isEmpty())
            QVERIFY(run("pdfinfo", {path("printed.pdf")}).contains(QRegularExpression("Pages:\\s+1\\n")));
    }
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"
