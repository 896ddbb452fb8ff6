#include "platform/report/report.h"
#include "platform/report/reportrender.h"
#include "platform/report/reportpageview.h"
#include "platform/report/reportpreview.h"
#include "platform/report/reportprogress.h"
#include "platform/system/seams.h"
#include "tests/common/bandrows.h"
#include "tests/common/goodslist.h"
#include "tests/common/reportcheck.h"
#include "tests/common/testenv.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using report::Report;

namespace {

// A list whose second row holds a text far taller than a page.
QString tallTemplate()
{
    return "<html><head><meta name=\"page\" content=\"A5\"/></head><body>"
           "<table width=\"100%\" border=\"1\" cellspacing=\"0\"><thead><tr><th>编号</th><th>说明</th></tr></thead>"
           "<tr band=\"ds\"><td width=\"20%\">[no]</td><td>[note]</td></tr></table></body></html>";
}

// The stock list as it printed when the fixture's layout figures were taken: the layout
// is what these tests hold, not the shipped template's columns.
QString stockListTemplate()
{
    return qEnvironmentVariable("JXC_SOURCE_DIR") + "/tests/platform/fixtures/kccx.fr3";
}

// The stock list print over a number of goods.
struct StockList {
    DataSet goods;
    Report report;
    explicit StockList(int count) : goods("Q_Kccx") { goods.setRows(goodslist::rows(count)); }
    bool prepare()
    {
        if (report.load(stockListTemplate()) != Report::Loaded)
            return false;
        report.setVariable("goodsclass", "'全部'");
        report.setDataSet("frxDB_Goods", &goods);
        return report.prepare();
    }
};

int differingLines(const QImage &drawn, const QImage &expected);

// Draws every page of a report laid out row by row both ways, rows drawn directly and
// through each page's document, and checks that they look the same: at most a few pixel
// lines differ by more than the smoothing of an edge. Returns how many pages were drawn directly.
int compareWithDocuments(const report::ReportDocument &prepared)
{
    auto &doc = const_cast<report::ReportDocument &>(prepared);
    int direct = 0;
    for (int page = 1; page <= doc.pageCount(); ++page) {
        doc.setDirectRowPainting(true);
        direct += doc.drawsRowsDirectly(page) ? 1 : 0;
        const QImage drawn = doc.pageImage(page, 96);
        doc.setDirectRowPainting(false);
        const QImage expected = doc.pageImage(page, 96);
        doc.setDirectRowPainting(true);
        // A row running on from the page before: its page's document lets the foot of the
        // line hidden under the column heads show in the row's padding (a few pixel lines
        // of glyphs); the direct drawing leaves that line out. A row or cell misplaced
        // differs on many more lines.
        const int differing = differingLines(drawn, expected);
        if (differing > 4) {
            qWarning("page %d differs on %d pixel lines", page, differing);
            return -1;
        }
    }
    return direct;
}

// On how many pixel lines two pictures differ by more than the smoothing of an edge (64 in
// a colour channel); all of them when their sizes differ.
int differingLines(const QImage &drawn, const QImage &expected)
{
    if (drawn.size() != expected.size())
        return drawn.height();
    int count = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        const QRgb *a = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        const QRgb *b = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x)
            if (std::max({qAbs(qRed(a[x]) - qRed(b[x])), qAbs(qGreen(a[x]) - qGreen(b[x])), qAbs(qBlue(a[x]) - qBlue(b[x]))}) > 64) {
                ++count;
                break;
            }
    }
    return count;
}

// On how many rows of 4 by 4 pixel blocks two pictures differ: a block's mean grey by more
// than a quarter of black; all of them when their sizes differ.
int differingBlockRows(const QImage &drawn, const QImage &expected)
{
    constexpr int kBlock = 4;
    if (drawn.size() != expected.size())
        return drawn.height() / kBlock;
    auto mean = [](const QImage &img, int x0, int y0) {
        int sum = 0;
        for (int y = y0; y < y0 + kBlock; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = x0; x < x0 + kBlock; ++x)
                sum += qGray(line[x]);
        }
        return sum / (kBlock * kBlock);
    };
    int count = 0;
    for (int y = 0; y + kBlock <= drawn.height(); y += kBlock)
        for (int x = 0; x + kBlock <= drawn.width(); x += kBlock)
            if (qAbs(mean(drawn, x, y) - mean(expected, x, y)) > 64) {
                ++count;
                break;
            }
    return count;
}

// A ledger-like list at 7 pt whose goods-name column is narrower than any name in it (a
// name breaks between its Chinese characters): every row wraps onto two lines or more,
// none is of one line, and no column has to print smaller.
QString wrappingTemplate()
{
    return "<html><head><meta name=\"page\" content=\"A5\"/><meta name=\"orientation\" content=\"landscape\"/>"
           "<style>body { font-size: 7pt; } table.lines td { padding: 2px 3px; }</style></head><body>"
           "<p class=\"title\" align=\"center\">明细表</p>"
           "<table class=\"lines\" width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr>"
           "<th width=\"20%\">单据号</th><th width=\"15%\">日期</th><th width=\"4%\">商品名称</th>"
           "<th width=\"41%\">操作员</th><th width=\"20%\">金额</th></tr></thead>"
           "<tr band=\"ds\"><td>[djh]</td><td>[rq]</td><td>[name]</td><td>[op]</td>"
           "<td align=\"right\">[je|#,0.00;-#,0.00]</td></tr>"
           "<tr><td>记录数：[COUNT(ds)]</td><td colspan=\"3\">&nbsp;</td>"
           "<td align=\"right\">[SUM(je)|#,0.00;-#,0.00]</td></tr></table>"
           "<div class=\"page-footer\"><p align=\"center\">第 [Page] 页 / 共 [TotalPages] 页</p></div></body></html>";
}

// The same list with a narrow note column holding a document number among its words:
// the column prints smaller (so that the number stays whole) and still wraps at its
// spaces, its lines shorter than the other columns' lines.
QString smallerColumnTemplate()
{
    QString t = wrappingTemplate();
    t.replace("<th width=\"41%\">操作员</th>", "<th width=\"36%\">操作员</th><th width=\"5%\">说明</th>");
    t.replace("<td>[op]</td>", "<td>[op]</td><td>[note]</td>");
    t.replace("<td colspan=\"3\">", "<td colspan=\"4\">");
    return t;
}

RowSet wrappingRows(int count, const QString &prefix = "XS")
{
    RowSet rows;
    rows.setColumns({"djh", "rq", "name", "op", "je", "note"}, {false, false, false, false, true, false});
    for (int i = 1; i <= count; ++i) {
        QString name = QString("商品%1").arg(i);
        if (i % 9 == 0)
            name += "（特级加长名称的进口礼盒装样品，另附说明：本品需冷藏保存，开封后请尽快食用完毕）";
        QString note = QString("退自 XT26011410%1").arg(i % 100, 2, 10, QChar('0'));
        for (int w = 0; w < i % 7; ++w)
            note += " 附件" + QString::number(w + 1);
        rows.appendRow({prefix + QString("260114%1").arg(1000 + i), QDate(2026, 1, 1).addDays(i % 300).toString("yyyy-MM-dd"),
                        name, i % 3 ? "张晓明" : "admin", i % 50 == 0 ? 1208043.97 : i * 12.5, note});
    }
    return rows;
}

// Labels three across with an EAN-13 barcode each, its code and fallback from the row; a
// page footer with its number.
QString labelTemplate()
{
    return "<html><head><meta name=\"page\" content=\"A4\"/><meta name=\"margins\" content=\"10 8 10 8\"/>"
           "<style>body { font-size: 9pt; } p.name { font-weight: bold; margin: 0px; } p.price { margin: 0px; }</style>"
           "</head><body><div band=\"ds\" columns=\"3\">"
           "<p class=\"name\">[name]</p><p class=\"price\">零售价：[price|￥,0.00;-￥,0.00]</p>"
           "<barcode type=\"ean13\" value=\"[code]\" width=\"48mm\" height=\"16mm\" fallback=\"[fallback]\"/>"
           "</div><div class=\"page-footer\"><p align=\"center\">第 [Page] 页</p></div></body></html>";
}

// Good codes and, mixed in, codes EAN-13 cannot carry (a wrong check digit, letters,
// quotes and markup) with each fallback, empty codes and long names that wrap. Label
// `wide` (0: none) shows its code as a text wider than a label's column.
RowSet labelRows(int count, bool mixed, int wide = 0)
{
    RowSet rows;
    rows.setColumns({"name", "price", "code", "fallback"}, {false, true, false, false});
    const QStringList fallbacks = {"text", "code128", "none"};
    for (int i = 1; i <= count; ++i) {
        QString name = QString("标签%1").arg(i);
        if (mixed && i % 11 == 0)
            name += "（特级加长名称的进口礼盒装样品，另附说明：本品需冷藏保存）";
        QString code = QString("6901234%1").arg(10000 + i);
        code += QString::number((10 - [&] {
            int sum = 0;
            for (int k = 0; k < 12; ++k)
                sum += (code[k].digitValue()) * (k % 2 ? 3 : 1);
            return sum % 10;
        }()) % 10);
        if (wide) {
            // A name that fits a label's column, and wraps in one narrowed by the wide code;
            // the names in the wide code's own row (of three) are short, so that row alone
            // is no taller for it: only the rows laid out beside it are.
            name += (i - 1) / 3 == (wide - 1) / 3 ? "号" : "号进口礼盒装样品加长款式特大";
            if (i == wide)
                code = "AB" + QString("0123456789").repeated(4);
        }
        if (!mixed) {
            rows.appendRow({name, i * 1.5, code, "text"});
            continue;
        }
        if (i % 5 == 0)
            code.chop(1), code += "0" == code.right(1) ? "1" : "0";   // a wrong check digit
        if (i % 7 == 0)
            code = QString("AB\"<b>%1&'").arg(i);
        if (i % 13 == 0)
            code.clear();
        rows.appendRow({name, i * 1.5, code, fallbacks[i % 3]});
    }
    return rows;
}

// The labels of rows prepared, and laid out by rows.
bool prepareLabels(Report &r, const RowSet &rows, const QTemporaryDir &dir)
{
    if (!r.setTemplateText(labelTemplate(), dir.filePath("labels.fr3")))
        return false;
    r.setDataSet("ds", rows);
    return r.prepare() && r.document().isLaidOutByRows();
}

// The report's template filled in with its variables and every row of the data set and
// laid out whole, as one document: what a layout by rows must match.
bool layOutWhole(const Report &r, const RowSet &rows, report::ReportDocument *doc, report::RenderOutput *filled = nullptr,
                 const QString &dataSet = "ds")
{
    report::RenderInput in;
    in.tpl = &r.templ();
    in.variables = r.variables();
    in.today = seams::today();
    in.now = seams::now().time();
    report::DataView view;
    view.name = dataSet;
    view.rows = &rows;
    for (int i = 0; i < rows.rowCount(); ++i)
        view.selected.append(i);
    in.dataSets = {view};
    const report::RenderOutput out = report::render(in);
    if (filled)
        *filled = out;
    return doc->buildWhole(out, r.templ().pageLayout()) && !doc->isLaidOutByRows();
}

// The band of a template file.
bandrows::Band shippedBand(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? bandrows::bandOf(QString::fromUtf8(f.readAll())) : bandrows::Band();
}

// A shipped template of runtime/report (or one of the source tree, by its path there)
// printed over made-up rows of its band, laid out as it prepares (row by row) and as the
// whole body in one document.
struct TemplatePrint {
    RowSet rows;
    Report report;
    report::ReportDocument whole;
    bool prepare(const QString &file, int count)
    {
        const QString path = file.contains('/') ? qEnvironmentVariable("JXC_SOURCE_DIR") + "/" + file
                                                : testenv::runtimeSourceDir() + "report/" + file;
        const bandrows::Band band = shippedBand(path);
        if (band.dataSet.isEmpty())
            return false;
        rows = bandrows::rows(band, count);
        if (report.load(path) != Report::Loaded)
            return false;
        report.setVariable("date1", "'2026-01-01'");
        report.setVariable("date2", "'2026-12-31'");
        report.setDataSet(band.dataSet, rows);
        return report.prepare() && layOutWhole(report, rows, &whole, nullptr, band.dataSet);
    }
    const report::ReportDocument &byRows() const { return report.document(); }
};

// The print laid out row by row holds the texts of the whole document in their order
// (each row whole, on whichever page it falls: the row layout moves a row that does not fit
// whole to the next page, where the whole document divides it), and no page's last row runs
// on to the next unless it is taller than a page; an empty text when so, else where they part.
QString pagesDiffer(const TemplatePrint &print)
{
    const report::ReportDocument &doc = print.byRows();
    const QStringList rows = doc.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList whole = print.whole.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < qMax(rows.size(), whole.size()); ++i)
        if (rows.value(i) != whole.value(i))
            return QString("line %1: \"%2\", the whole document \"%3\"").arg(i).arg(rows.value(i), whole.value(i));
    if (doc.pageCount() < print.whole.pageCount())
        return QString("%1 pages, the whole document %2").arg(doc.pageCount()).arg(print.whole.pageCount());
    return {};
}

// A page as a document of its rows draws it, rather than row by row.
QImage drawnThroughDocument(const report::ReportDocument &prepared, int page)
{
    auto &doc = const_cast<report::ReportDocument &>(prepared);
    doc.setDirectRowPainting(false);
    const QImage image = doc.pageImage(page, 96);
    doc.setDirectRowPainting(true);
    return image;
}

QString fixturePath()
{
    return qEnvironmentVariable("JXC_SOURCE_DIR") + "/tests/platform/fixtures/kccx-20000.txt";
}

} // namespace

class TestReportScale : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testenv::init();
        seams::setFixedNow(QDateTime(QDate(2024, 1, 2), QTime(9, 30)));
    }

    // The stock list over 20,000 goods breaks into the same pages, with the same text on
    // its first, a middle and its last page, as the layout that laid the whole body out as
    // one document (its figures are kept in the fixture).
    void largeListMatchesWholeDocumentLayout()
    {
        DataSet q("Q_Kccx");
        q.setRows(goodslist::rows(20000));
        Report r;
        QCOMPARE(r.load(stockListTemplate()), Report::Loaded);
        r.setVariable("goodsclass", "'全部'");
        r.setDataSet("frxDB_Goods", &q);
        QVERIFY(r.prepare());
        QVERIFY(r.document().isLaidOutByRows());
        const int pages = r.document().pageCount();
        QFile f(fixturePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList parts = QString::fromUtf8(f.readAll()).split(QRegularExpression("^=== page ", QRegularExpression::MultilineOption));
        QCOMPARE(parts.size(), 4);
        QCOMPARE(pages, parts[0].section('=', 1).trimmed().toInt());
        for (int i = 1; i < parts.size(); ++i) {
            const int page = parts[i].section('\n', 0, 0).toInt();
            const QString expected = parts[i].section('\n', 1).chopped(1);
            QCOMPARE(r.document().pageText(page), expected);
        }
    }

    void wrappingRowsMatchWholeDocumentLayout_data()
    {
        QTest::addColumn<QString>("tpl");
        QTest::addColumn<int>("count");
        QTest::newRow("no row of one line") << wrappingTemplate() << 400;
        QTest::newRow("a column printed smaller, 300 rows") << smallerColumnTemplate() << 300;
        QTest::newRow("a column printed smaller, 3,000 rows") << smallerColumnTemplate() << 3000;
    }
    // A list in which no row is of one line, or one whose column printed smaller wraps
    // onto shorter lines than the rest, is still laid out row by row, and holds the texts
    // and sums of the whole body laid out as one document, in their order, each row whole
    // on one page; its pages drawn row by row look as each page's document draws them.
    void wrappingRowsMatchWholeDocumentLayout()
    {
        QFETCH(QString, tpl);
        QFETCH(int, count);
        QTemporaryDir dir;
        const RowSet rows = wrappingRows(count);
        Report r;
        QVERIFY(r.setTemplateText(tpl, dir.filePath("wrap.fr3")));
        r.setDataSet("ds", rows);
        QVERIFY(r.prepare());
        const report::ReportDocument &byRows = r.document();
        QVERIFY(byRows.isLaidOutByRows());

        report::ReportDocument expected;
        QVERIFY(layOutWhole(r, rows, &expected));

        QVERIFY2(byRows.pageCount() >= 10, qPrintable(QString::number(byRows.pageCount())));
        QVERIFY(byRows.pageCount() >= expected.pageCount());
        QCOMPARE(byRows.text().split('\n', Qt::SkipEmptyParts), expected.text().split('\n', Qt::SkipEmptyParts));
        QVERIFY(byRows.pageText(byRows.pageCount()).contains(QString("记录数：%1\n").arg(count)));
        if (count == 400)
            QVERIFY(byRows.pageText(byRows.pageCount()).contains("10,644,351.76"));
        const QString shots = qEnvironmentVariable("JXC_REPORT_SHOTS");
        for (int p = 1; !shots.isEmpty() && p <= 3; ++p)
            byRows.pageImage(p, 96).save(QString("%1/wrap-%2-%3.png").arg(shots).arg(count).arg(p));
        if (count > 400)
            return;   // drawn both ways at the smaller sizes
        const int direct = compareWithDocuments(byRows);
        QVERIFY2(direct >= byRows.pageCount() - 3, qPrintable(QString::number(direct)));
    }

    void listTemplatesMatchWholeDocumentLayout_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("count");
        // Lists whose last page starts with a row run on from the page before, a column
        // printed smaller breaking it after other lines than the rest, and ends with the sums.
        QTest::newRow("cgjhmxb, 3,000 rows") << "cgjhmxb.fr3" << 3000;
        QTest::newRow("cgthmxb, 3,000 rows") << "cgthmxb.fr3" << 3000;
        QTest::newRow("cktjb, 3,000 rows") << "cktjb.fr3" << 3000;
        QTest::newRow("spxsmxb, 300 rows") << "spxsmxb.fr3" << 300;
        // Lists whose rows all wrap (no row of one line), the narrow columns printed
        // smaller: where rows start on later pages is found on rows of figures.
        QTest::newRow("jxcmxb, 300 rows") << "jxcmxb.fr3" << 300;
    }
    // The shipped list templates are laid out row by row at any row count, and hold the
    // texts of the whole body laid out as one document, in their order, each row whole on
    // one page. Every page is drawn row by row, the last with the sums below the rows too,
    // and looks as the page's own document draws it.
    void listTemplatesMatchWholeDocumentLayout()
    {
        QFETCH(QString, file);
        QFETCH(int, count);
        TemplatePrint print;
        QVERIFY(print.prepare(file, count));
        const report::ReportDocument &byRows = print.byRows();
        const report::ReportDocument &expected = print.whole;
        QVERIFY(byRows.isLaidOutByRows());
        const QString differ = pagesDiffer(print);
        QVERIFY2(differ.isEmpty(), qPrintable(differ));
        for (int page = 1; page <= byRows.pageCount(); ++page)
            QVERIFY2(byRows.drawsRowsDirectly(page), qPrintable(QString::number(page)));
        const int last = byRows.pageCount();
        const QString shots = qEnvironmentVariable("JXC_REPORT_SHOTS");
        for (int page : {last - 1, last}) {
            const QImage drawn = byRows.pageImage(page, 96);
            if (!shots.isEmpty()) {
                drawn.save(QString("%1/%2-%3-%4.png").arg(shots, file).arg(count).arg(page));
                expected.pageImage(page, 96).save(QString("%1/%2-%3-%4-whole.png").arg(shots, file).arg(count).arg(page));
            }
            QCOMPARE(byRows.pageImage(page, 96), drawn);
            // A row or a cell's text misplaced, or a line of it missing, darkens or clears
            // whole blocks.
            const int differing = differingBlockRows(drawn, drawnThroughDocument(byRows, page));
            QVERIFY2(differing <= 2, qPrintable(QString("page %1: %2 rows of blocks").arg(page).arg(differing)));
        }
    }

    // A list whose rows the measures do not cover (a table in the goods cell) is laid out
    // on documents of each page's rows, and holds the texts of the whole body laid out as
    // one document, in their order, on no fewer pages: each page starts with the column
    // heads, each row stands on one page, the sums and the trailer on the last.
    void pageDocumentsMatchWholeDocumentLayout()
    {
        TemplatePrint print;
        QVERIFY(print.prepare("tests/platform/fixtures/tableincell.fr3", 3000));
        const report::ReportDocument &doc = print.byRows();
        QVERIFY(doc.isLaidOutByPageDocuments());
        const QString differ = pagesDiffer(print);
        QVERIFY2(differ.isEmpty(), qPrintable(differ));
        QVERIFY(doc.pageCount() > 50);
        const int djh = print.rows.column("djh");
        QHash<QString, int> onPage;
        QStringList read;
        for (int page = 1; page <= doc.pageCount(); ++page) {
            const QString text = doc.pageText(page);
            const QString heads = "序号\n单据号\n金额\n商品名称\n";
            QVERIFY2(text.startsWith(page == 1 ? "单据列表\n" + heads : heads), qPrintable(QString::number(page)));
            for (const QString &line : text.split('\n'))
                if (line.startsWith("XS"))
                    onPage[line] += 1;
            read += text.split('\n').mid(page == 1 ? 0 : 4);
        }
        for (int i = 0; i < print.rows.rowCount(); ++i)
            QVERIFY2(onPage.value(print.rows.text(i, djh)) == 1, qPrintable(print.rows.text(i, djh)));
        QCOMPARE(read.join('\n').split('\n', Qt::SkipEmptyParts), doc.text().split('\n', Qt::SkipEmptyParts));
        QVERIFY(doc.pageText(doc.pageCount()).contains("共 3000 张单据，完"));
        QCOMPARE(doc.pageImage(doc.pageCount(), 72), doc.pageImage(doc.pageCount(), 72));
    }

    void partsMatchWholeDocumentLayout_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("parts");
        // A table that frames nothing (one cell, no border, no spacing) is its cell's content:
        // the list in it goes by rows, as the stock list does (in parts, four times as slow).
        QTest::newRow("the stock list's table in a framing-only table's cell") << "tests/platform/fixtures/kccx-incell.fr3" << false;
        QTest::newRow("the stock list's table in a bordered table's cell") << "tests/platform/fixtures/kccx-framed.fr3" << true;
        // A rule of the style sheet by element name may give the outer cell a look of its own.
        QTest::newRow("the stock list's table in a cell a style rule reaches") << "tests/platform/fixtures/kccx-incell-styled.fr3" << true;
        QTest::newRow("the stock list, a block of two paragraphs a goods") << "tests/platform/fixtures/kccx-blocks.fr3" << true;
    }
    // A list whose band is no table's rows of its own goes in parts, page by page, and holds
    // the texts of the whole body laid out as one document, in their order (the column heads
    // once), on no fewer pages; each page of a table's rows starts with its column heads.
    void partsMatchWholeDocumentLayout()
    {
        QFETCH(QString, file);
        QFETCH(bool, parts);
        TemplatePrint print;
        QVERIFY(print.prepare(file, 600));
        const report::ReportDocument &doc = print.byRows();
        QCOMPARE(doc.isLaidOutInParts(), parts);
        QCOMPARE(doc.isLaidOutByRows(), !parts);
        const QString differ = pagesDiffer(print);
        QVERIFY2(differ.isEmpty(), qPrintable(differ));
        QVERIFY(doc.pageCount() > 10);
        if (!file.contains("blocks"))
            for (int page = 1; page <= doc.pageCount(); ++page)
                QVERIFY2(doc.pageText(page).contains("商品编号\n商品名称"), qPrintable(QString::number(page)));
    }

    void documentTemplatesMatchWholeDocumentLayout_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("longCount");
        // A few at 3,000 lines (a whole document of them takes seconds to lay out), the rest
        // at 300.
        for (const char *name : {"bmlyd", "bmthd", "cgjh", "cgjh2", "cgth", "cgth2", "kcpdd", "scrkd", "sctkd", "spxs",
                                 "spxs4", "xsth", "xsth4"}) {
            const QString file = QString(name) + ".fr3";
            QTest::newRow(name) << file << (file == "cgjh.fr3" || file == "kcpdd.fr3" || file == "spxs4.fr3" ? 3000 : 300);
        }
    }
    // A single document's print, whose totals and signatures stand below the table, is laid
    // out row by row at any line count, and holds the texts of the whole body laid out as
    // one document, in their order: at every count over its first pages (the totals on
    // the last page of lines, split over two pages, or moved whole to a page of their own;
    // the sums row alone on a page) and at 30 and 300 or 3,000 lines. Where the page count
    // changes, and at 30 lines, the last pages drawn row by row look as their documents
    // draw them.
    void documentTemplatesMatchWholeDocumentLayout()
    {
        QFETCH(QString, file);
        QFETCH(int, longCount);
        QList<int> counts;
        QSet<int> drawn;   // the counts whose last pages are compared as pictures
        int pagesBefore = 1;
        for (int count = 1; count < 200; ++count) {
            TemplatePrint print;
            QVERIFY(print.prepare(file, count));
            QVERIFY2(print.byRows().isLaidOutByRows(), qPrintable(QString::number(count)));
            const QString differ = pagesDiffer(print);
            QVERIFY2(differ.isEmpty(), qPrintable(QString("%1 lines, %2").arg(count).arg(differ)));
            const int pages = print.byRows().pageCount();
            if (pages != pagesBefore)
                drawn << count - 1 << count << count + 1;
            pagesBefore = pages;
            if (pages >= 3)
                break;
        }
        QVERIFY2(pagesBefore >= 3, qPrintable(QString::number(pagesBefore)));
        drawn << 30;
        counts << longCount;
        for (int count : std::as_const(drawn))
            if (!counts.contains(count))
                counts << count;
        const QString shots = qEnvironmentVariable("JXC_REPORT_SHOTS");
        for (int count : std::as_const(counts)) {
            TemplatePrint print;
            QVERIFY(print.prepare(file, count));
            const report::ReportDocument &byRows = print.byRows();
            QVERIFY(byRows.isLaidOutByRows());
            const QString differ = pagesDiffer(print);
            QVERIFY2(differ.isEmpty(), qPrintable(QString("%1 lines, %2").arg(count).arg(differ)));
            if (!drawn.contains(count))
                continue;
            // The last page, and the one before when the last holds no line of the table
            // (the totals split over the two or moved whole): on a page a line is moved
            // off, the whole document draws the top of that line's cells below the table.
            const int last = byRows.pageCount();
            const int from = last > 1 && !byRows.pageText(last).contains("合计") ? last - 1 : last;
            for (int page = from; page <= last; ++page) {
                const QImage image = byRows.pageImage(page, 96);
                const QImage expected = drawnThroughDocument(byRows, page);
                if (!shots.isEmpty()) {
                    image.save(QString("%1/%2-%3-%4.png").arg(shots, file).arg(count).arg(page));
                    expected.save(QString("%1/%2-%3-%4-whole.png").arg(shots, file).arg(count).arg(page));
                }
                // Drawn row by row and through the page's document, the two agree block for
                // block: a line of the totals cut or moved shows.
                const int differing = differingBlockRows(image, expected);
                QVERIFY2(differing <= 2,
                         qPrintable(QString("%1 lines, page %2: %3 rows of blocks").arg(count).arg(page).arg(differing)));
            }
        }
    }

    void labelsMatchWholeDocumentLayout_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("mixed");
        QTest::newRow("one page") << 14 << true;
        QTest::newRow("several pages") << 200 << false;
        QTest::newRow("several pages, codes and names of every kind") << 200 << true;
    }
    // Labels laid out row by row break into the same pages, with the same text on each,
    // as the whole body laid out as one document, and no barcode picture is made for the
    // job; a page drawn again gives the same picture. No label is cut over a page edge:
    // where the whole document would put a row of labels on a page and their barcodes on
    // the next (a row taller than the rest), the row goes whole to the next page, the
    // labels in the same order.
    void labelsMatchWholeDocumentLayout()
    {
        QFETCH(int, count);
        QFETCH(bool, mixed);
        QTemporaryDir dir;
        const RowSet rows = labelRows(count, mixed);
        Report r;
        QVERIFY(prepareLabels(r, rows, dir));
        const report::ReportDocument &byRows = r.document();

        report::ReportDocument expected;
        report::RenderOutput out;
        QVERIFY(layOutWhole(r, rows, &expected, &out));
        QVERIFY(out.images.isEmpty());

        QVERIFY(count < 100 || byRows.pageCount() >= 5);
        const bool cutByWhole = mixed && count > 100;
        if (cutByWhole)
            QVERIFY(byRows.pageCount() > expected.pageCount());
        else
            QCOMPARE(byRows.pageCount(), expected.pageCount());
        auto allPages = [](const report::ReportDocument &doc) {
            QStringList lines;
            for (int page = 1; page <= doc.pageCount(); ++page)
                lines += doc.pageText(page).split('\n').mid(0, doc.pageText(page).count('\n'));   // without the footer
            return lines;
        };
        QCOMPARE(allPages(byRows), allPages(expected));
        int next = 1;
        for (int page = 1; page <= byRows.pageCount(); ++page) {
            const QString text = byRows.pageText(page);
            if (!cutByWhole)
                QCOMPARE(text, expected.pageText(page));
            QVERIFY(text.endsWith(QString("第 %1 页").arg(page)));
            // Each label on one page: its name, its price and, where the symbology cannot
            // carry its code and the fallback is text, the code.
            for (; next <= count && text.contains(QString("标签%1").arg(next)); ++next) {
                const int row = next - 1;
                QVERIFY(text.contains(QString("零售价：￥%1").arg(QLocale::c().toString(next * 1.5, 'f', 2))));
                const QString code = rows.text(row, 2);
                if (code.startsWith("AB"))
                    QCOMPARE(text.contains(code), rows.text(row, 3) == "text");
            }
        }
        QCOMPARE(next, count + 1);

        const QImage first = byRows.pageImage(1, 96);
        QCOMPARE(byRows.pageImage(1, 96), first);
        if (!cutByWhole)
            QCOMPARE(differingLines(first, expected.pageImage(1, 96)), 0);
        const int last = byRows.pageCount();
        QCOMPARE(byRows.pageImage(last, 72), byRows.pageImage(last, 72));
        const QString shots = qEnvironmentVariable("JXC_REPORT_SHOTS");
        for (int p = 1; !shots.isEmpty() && p <= 2 && p <= last; ++p)
            byRows.pageImage(p, 96).save(QString("%1/labels-%2-%3.png").arg(shots).arg(count).arg(p));
    }

    void labelRowsDrawnAsTheirPage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("names");   // the goods' names in turn (empty: made up)
        QTest::addColumn<QStringList>("specs");   // their specifications in turn (empty: made up)
        QTest::addColumn<bool>("recorded");       // rows are drawn from their shape's record
        QTest::newRow("goodsprice, 300 rows") << "goodsprice.fr3" << 300 << QStringList() << QStringList() << true;
        QTest::newRow("txm, 300 rows") << "txm.fr3" << 300 << QStringList() << QStringList() << true;
        // Names of one width, each row of labels of one shape with other texts.
        QTest::newRow("goodsprice, rows of one shape")
            << "goodsprice.fr3" << 60 << QStringList{"苹果", "香蕉", "鸭梨"} << QStringList() << true;
        // A name that wraps onto two lines, and one onto three, among names of one line:
        // a row of labels of the same widths and another line count is of another shape.
        QTest::newRow("goodsprice, a name wrapping onto more lines")
            << "goodsprice.fr3" << 90
            << QStringList{"苹果", "香蕉", "鸭梨", "进口红富士苹果礼盒装特级", "葡萄", "西瓜", "柚子",
                           "进口红富士苹果礼盒装特级样品另附说明本品需冷藏保存开封后请尽快食用", "橙子"}
            << QStringList() << true;
        // The first row of labels has no specifications, the later ones have some: their
        // paragraphs are told by rows after the first.
        QTest::newRow("goodsprice, specifications the first row lacks")
            << "goodsprice.fr3" << 60 << QStringList{"苹果"} << QStringList{"", "", "", "500ml×12", "", "1kg"} << true;
        QTest::newRow("txm, a name wrapping onto more lines")
            << "txm.fr3" << 90 << QStringList{"苹果", "香蕉", "鸭梨", "进口红富士苹果礼盒装特级样品另附说明本品需冷藏", "葡萄"}
            << QStringList() << true;
        // Each barcode in a paragraph of its own, centred.
        QTest::newRow("barcodes in paragraphs of their own")
            << "tests/platform/fixtures/txm-ownline.fr3" << 120 << QStringList() << QStringList() << true;
    }
    // A page of labels drawn row by row, each row at the top the layout worked out (from
    // its shape's paint record, or from a document of its own), shows the same text in the
    // same places as the page's document of its rows draws it: a row, a paragraph or a
    // border placed a pixel off, or measured from a row of another shape, shows on the
    // picture; a paragraph read out of its place, in the page's text.
    void labelRowsDrawnAsTheirPage()
    {
        QFETCH(QString, file);
        QFETCH(int, count);
        QFETCH(QStringList, names);
        QFETCH(QStringList, specs);
        QFETCH(bool, recorded);
        const QString path = file.contains('/') ? qEnvironmentVariable("JXC_SOURCE_DIR") + "/" + file
                                                : testenv::runtimeSourceDir() + "report/" + file;
        const bandrows::Band band = shippedBand(path);
        QVERIFY(!band.dataSet.isEmpty());
        RowSet rows = bandrows::rows(band, count);
        if (!names.isEmpty()) {
            RowSet named;
            QStringList columns;
            QVector<bool> numeric;
            for (int c = 0; c < rows.columnCount(); ++c) {
                columns << rows.columnName(c);
                numeric << rows.isNumeric(c);
            }
            named.setColumns(columns, numeric);
            const int name = rows.column("g_name"), spec = rows.column("gg_name");
            QVERIFY(name >= 0 && spec >= 0);
            for (int r = 0; r < count; ++r) {
                QVariantList cells;
                for (int c = 0; c < rows.columnCount(); ++c)
                    cells << (c == name                       ? QVariant(names[r % names.size()])
                              : c == spec && !specs.isEmpty() ? QVariant(specs[r % specs.size()])
                                                              : rows.value(r % 3, c));
                named.appendRow(cells);
            }
            rows = named;
        }
        Report r;
        QCOMPARE(r.load(path), Report::Loaded);
        r.setDataSet(band.dataSet, rows);
        QVERIFY(r.prepare());
        auto &doc = const_cast<report::ReportDocument &>(r.document());
        QVERIFY(doc.isLaidOutByRows());
        QVERIFY(doc.pageCount() > 1);
        const QString shots = qEnvironmentVariable("JXC_REPORT_SHOTS");
        int fromRecords = 0;
        for (int page = 1; page <= doc.pageCount(); ++page) {
            doc.setDirectRowPainting(true);
            QVERIFY(doc.drawsRowsDirectly(page));
            const QString text = doc.pageText(page);
            const QImage drawn = doc.pageImage(page, 96);
            fromRecords += doc.labelRowsFromRecords(page);
            doc.setDirectRowPainting(false);
            QCOMPARE(text, doc.pageText(page));
            const QImage expected = doc.pageImage(page, 96);
            doc.setDirectRowPainting(true);
            if (!shots.isEmpty() && page <= 2)
                drawn.save(QString("%1/%2-%3-%4.png").arg(shots, file).arg(count).arg(page));
            QVERIFY2(differingLines(drawn, expected) == 0,
                     qPrintable(QString("page %1: %2 pixel lines").arg(page).arg(differingLines(drawn, expected))));
        }
        // Most rows of labels are of a shape drawn before: they are drawn from its record.
        const int labelRows = (count + 2) / 3;
        if (recorded)
            QVERIFY2(fromRecords > labelRows / 2, qPrintable(QString("%1 of %2 rows").arg(fromRecords).arg(labelRows)));
        else
            QCOMPARE(fromRecords, 0);
    }

    // A label wider than its column widens that column for the rows of its page, and the
    // names beside it, which fit the template's columns, wrap: that page holds the rows
    // that fit so (its labels laid out whole take one page, and with the next row's two),
    // and the first page, far from it, keeps the template's columns.
    void labelWiderThanItsColumn()
    {
        const int count = 200, wide = 80;
        QTemporaryDir dir;
        const RowSet rows = labelRows(count, false, wide);
        Report r;
        QVERIFY(prepareLabels(r, rows, dir));
        const report::ReportDocument &byRows = r.document();
        QList<int> firsts;   // each page's first label, then one past the last
        int widePage = 0;
        for (int page = 1, next = 1; page <= byRows.pageCount(); ++page) {
            const QString text = byRows.pageText(page);
            firsts.append(next);
            while (next <= count && text.contains(QString("标签%1号").arg(next)))
                ++next;
            if (text.contains(rows.text(wide - 1, 2)))
                widePage = page;
        }
        firsts.append(count + 1);
        QCOMPARE(firsts.size(), byRows.pageCount() + 1);
        QVERIFY(widePage > 1 && widePage < byRows.pageCount());
        QVERIFY(firsts[widePage] - firsts[widePage - 1] < firsts[1] - firsts[0]);
        auto laidOutWhole = [&](int from, int to, report::ReportDocument *whole) {
            RowSet part;
            part.setColumns({"name", "price", "code", "fallback"}, {false, true, false, false});
            for (int i = from; i <= to; ++i)
                part.appendRow({rows.value(i - 1, 0), rows.value(i - 1, 1), rows.value(i - 1, 2), rows.value(i - 1, 3)});
            return layOutWhole(r, part, whole);
        };
        report::ReportDocument own, more, firstPage;
        QVERIFY(laidOutWhole(firsts[widePage - 1], firsts[widePage] - 1, &own));
        QCOMPARE(own.pageCount(), 1);
        // Above the footer, which numbers the page.
        auto body = [](const QImage &page) { return page.copy(0, 0, page.width(), page.height() * 9 / 10); };
        QCOMPARE(differingLines(body(byRows.pageImage(widePage, 96)), body(own.pageImage(1, 96))), 0);
        QVERIFY(laidOutWhole(firsts[widePage - 1], firsts[widePage] + 2, &more));
        QCOMPARE(more.pageCount(), 2);
        QVERIFY(laidOutWhole(1, firsts[1] - 1, &firstPage));
        QCOMPARE(differingLines(byRows.pageImage(1, 96), firstPage.pageImage(1, 96)), 0);
    }

    void labelShapesGoByRows_data()
    {
        QTest::addColumn<QString>("tpl");
        QTest::addColumn<int>("count");
        const QString t = labelTemplate();
        const QString trailer = "<p>共 [COUNT(ds)] 张标签，完</p>";
        QTest::newRow("no labels, a trailer") << QString(t).replace("</div><div class", "</div>" + trailer + "<div class") << 0;
        // 21 labels a page: the last row alone at the top of page 5, where no paragraph
        // above the table can bring it down to.
        QTest::newRow("a last page of one row, a trailer")
            << QString(t).replace("</div><div class", "</div>" + trailer + "<div class") << 85;
        QTest::newRow("in a center, a trailer in it")
            << QString(t).replace("<div band", "<center><div band").replace("</div><div class", "</div>" + trailer + "</center><div class")
            << 100;
        QTest::newRow("a table below them")
            << QString(t).replace("</div><div class", "</div><table width=\"50%\" border=\"1\"><tr><td>共 [COUNT(ds)] 张标签，完</td>"
                                                       "</tr></table><div class")
            << 100;
        QTest::newRow("a picture of their own")
            << QString(t).replace("<p class=\"name\">", "<p class=\"name\"><img src=\"mark.png\" width=\"4mm\" height=\"4mm\"/>")
            << 100;
    }
    // Labels the row layout once left to a layout of the whole body (none at all, in a
    // center, with a picture of their own) go by rows: each label once, in order, each row of them on one page, what
    // follows them once, after the last.
    void labelShapesGoByRows()
    {
        QFETCH(QString, tpl);
        QFETCH(int, count);
        QTemporaryDir dir;
        QImage mark(20, 20, QImage::Format_RGB32);
        mark.fill(Qt::red);
        QVERIFY(mark.save(dir.filePath("mark.png")));
        Report r;
        QVERIFY(r.setTemplateText(tpl, dir.filePath("labels.fr3")));
        r.setDataSet("ds", labelRows(count, false));
        QVERIFY(r.prepare());
        const report::ReportDocument &doc = r.document();
        QVERIFY(doc.isLaidOutByRows());
        QVERIFY(doc.pageCount() >= (count > 0 ? 2 : 1));
        int next = 1;
        QString all;
        for (int p = 1; p <= doc.pageCount(); ++p) {
            const QString text = doc.pageText(p);
            all += text + "\n";
            // A row's three labels on one page: their names, then their prices.
            for (; next <= count && text.contains(QString("标签%1\n").arg(next)); ++next)
                if (next % 3 == 1 && next + 2 <= count)
                    testenv::verifyInOrder(text, {QString("标签%1\n").arg(next), QString("标签%1\n").arg(next + 2),
                                                  QString("零售价：￥%1").arg(next * 1.5, 0, 'f', 2)});
        }
        QCOMPARE(next, count + 1);
        const QString end = QString("共 %1 张标签，完").arg(count);
        QCOMPARE(all.count(end), tpl.contains("COUNT") ? 1 : 0);
        if (tpl.contains("COUNT"))
            testenv::verifyInOrder(doc.pageText(doc.pageCount()), {count > 0 ? QString("标签%1\n").arg(count) : "", end});
        const QString shots = qEnvironmentVariable("JXC_REPORT_SHOTS");
        for (int p = 1; !shots.isEmpty() && p <= doc.pageCount(); ++p)
            doc.pageImage(p, 96).save(QString("%1/labels-%2-%3.png").arg(shots, QTest::currentDataTag()).arg(p));
        QVERIFY(!doc.pageImage(doc.pageCount(), 48).isNull());
    }

    // The rows are worked out again for each page drawn: a list queried again while its
    // preview is open (fewer rows, other values) leaves the prepared pages as they were.
    void pagesKeepTheRowsTheyWerePreparedWith()
    {
        QTemporaryDir dir;
        DataSet q("Q_Wrap");
        q.setRows(wrappingRows(120));
        Report r;
        QVERIFY(r.setTemplateText(wrappingTemplate(), dir.filePath("wrap.fr3")));
        r.setDataSet("ds", &q);
        QVERIFY(r.prepare());
        const report::ReportDocument &doc = r.document();
        const int pages = doc.pageCount();
        const QString first = doc.pageText(1), last = doc.pageText(pages);
        QVERIFY2(first.contains("XS2601141001"), qPrintable(first));
        q.setRows(wrappingRows(3, "CJ"));
        QCOMPARE(doc.pageCount(), pages);
        QCOMPARE(doc.pageText(1), first);
        QCOMPARE(doc.pageText(pages), last);
        QVERIFY(!doc.pageImage(pages, 48).isNull());
    }

    void bandTableShapesGoByRows_data()
    {
        QTest::addColumn<QString>("body");   // ROWS: where the band row stands
        // Whether page 1 draws exactly as the rows written out: a wrapper holding something
        // above the table is written twice, around that and around the table, and the
        // paragraph above keeps its bottom margin there (the text is the same).
        QTest::addColumn<bool>("exact");
        const QString table = "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">";
        const QString heads = "<tr><th width=\"30%\">单据号</th><th width=\"45%\">商品名称</th><th width=\"25%\">金额</th></tr>";
        const QString sums = "<tr><td colspan=\"2\">合计</td><td align=\"right\">[SUM(je)|#,0.00]</td></tr>";
        QTest::newRow("in a center, totals in it") << "<center>" + table + "<thead>" + heads + "</thead>ROWS</table>"
                                                          "<p>共 [COUNT(ds)] 张</p></center><p>完</p>" << true;
        QTest::newRow("in divs, a paragraph above in them")
            << "<div style=\"margin-left: 20px\"><div align=\"right\"><p>说明在表格上方</p>" + table + "<thead>" + heads
                   + "</thead>ROWS</table></div></div><p>完</p>" << false;
        QTest::newRow("heads as plain rows, in a paragraph") << "<p>" + table + heads + "ROWS</table></p>" << true;
        QTest::newRow("a thead and a plain row above the band")
            << table + "<thead>" + heads + "</thead><tr><td colspan=\"3\">本月</td></tr>ROWS" + sums + "</table>" << true;
        QTest::newRow("the band in a tbody, sums in a tfoot")
            << table + "<thead>" + heads + "</thead><tbody>ROWS</tbody><tfoot>" + sums + "</tfoot></table><p>完</p>" << true;
        QTest::newRow("comments, sums in a tbody") << table + "<!-- 表头 --><thead>" + heads + "</thead>ROWS<!-- 合计 --><tbody>"
                                                       + sums + "</tbody></table>" << true;
    }
    // A band table that does not stand straight in the body with a thead above the band
    // and plain rows below it still goes by rows: a page of a few rows prints as the template
    // with those rows written out (no band) does, and over many pages each row stands whole
    // with the column heads above the rows on every page and what follows the table after
    // the last row.
    void bandTableShapesGoByRows()
    {
        QFETCH(QString, body);
        QFETCH(bool, exact);
        QTemporaryDir dir;
        const QString page = "<html><head><meta name=\"page\" content=\"A4\"/><meta name=\"margins\" content=\"10 10 10 10\"/>"
                             "<style>body { font-size: 9pt; }</style></head><body><p>清单</p>%1</body></html>";
        const QString band = "<tr band=\"ds\"><td>[djh]</td><td>[name]</td><td align=\"right\">[je]</td></tr>";
        RowSet rows;
        rows.setColumns({"djh", "name", "je"}, {false, false, false});
        QString written;
        for (int i = 1; i <= 300; ++i) {
            const QString name = i % 7 == 0 ? QString("进口礼盒装样品加长款式第%1号商品，另附说明书与保修卡各一份").arg(i)
                                            : QString("商品%1").arg(i);
            rows.appendRow({QString("XS%1").arg(i, 6, 10, QChar('0')), name, QString("%1.50").arg(i)});
            if (i <= 4)
                written += QString("<tr><td>%1</td><td>%2</td><td align=\"right\">%3</td></tr>")
                               .arg(rows.text(i - 1, 0), name, rows.text(i - 1, 2));
        }
        RowSet few;
        few.setColumns({"djh", "name", "je"}, {false, false, false});
        for (int i = 0; i < 4; ++i)
            few.appendRow({rows.value(i, 0), rows.value(i, 1), rows.value(i, 2)});
        Report byRows, plain;
        QVERIFY(byRows.setTemplateText(page.arg(QString(body).replace("ROWS", band)), dir.filePath("band.fr3")));
        byRows.setDataSet("ds", few);
        QVERIFY(byRows.prepare());
        QVERIFY(byRows.document().isLaidOutByRows());
        QVERIFY(plain.setTemplateText(page.arg(QString(body).replace("ROWS", written)).replace("[SUM(je)|#,0.00]", "12.00")
                                          .replace("[COUNT(ds)]", "4"),
                                      dir.filePath("plain.fr3")));
        QVERIFY(plain.prepare());
        QCOMPARE(byRows.document().pageCount(), 1);
        QCOMPARE(plain.document().pageCount(), 1);
        QCOMPARE(byRows.document().pageText(1), plain.document().pageText(1));
        const QImage expected = plain.document().pageImage(1, 96);
        if (!qEnvironmentVariableIsEmpty("JXC_REPORT_SHOTS")) {
            const QString shots = qEnvironmentVariable("JXC_REPORT_SHOTS") + "/" + QTest::currentDataTag();
            expected.save(shots + "-plain.png");
            drawnThroughDocument(byRows.document(), 1).save(shots + "-doc.png");
            byRows.document().pageImage(1, 96).save(shots + "-direct.png");
        }
        if (exact) {
            QCOMPARE(differingLines(drawnThroughDocument(byRows.document(), 1), expected), 0);
            QCOMPARE(differingBlockRows(byRows.document().pageImage(1, 96), expected), 0);
        }

        byRows.setDataSet("ds", rows);
        QVERIFY(byRows.prepare());
        const report::ReportDocument &doc = byRows.document();
        QVERIFY(doc.isLaidOutByRows());
        QVERIFY2(doc.pageCount() >= 4, qPrintable(QString::number(doc.pageCount())));
        int next = 0;   // rows seen so far, in order, each on one page
        for (int p = 1; p <= doc.pageCount(); ++p) {
            const QString text = doc.pageText(p);
            if (next < rows.rowCount())
                testenv::verifyInOrder(text, {"单据号", "商品名称", "金额"});
            for (; next < rows.rowCount() && text.contains(rows.text(next, 0) + "\n" + rows.text(next, 1) + "\n"); ++next)
                QCOMPARE(text.count(rows.text(next, 0)), 1);
        }
        QCOMPARE(next, rows.rowCount());
        const QString last = doc.pageText(doc.pageCount());
        if (body.contains("合计"))
            testenv::verifyInOrder(last, {rows.text(299, 0), "合计", "45,300.00"});
        if (body.contains("COUNT"))
            testenv::verifyInOrder(last, {rows.text(299, 0), "共 300 张"});
        if (body.contains("<p>完</p>"))
            testenv::verifyInOrder(last, {rows.text(299, 0), "完"});
    }

    // A list whose last row ends at (or next to) a page's foot, a trailer after it whose
    // line the layout moves to the next page: that page shows it, on paper and in its text,
    // and no page is blank. Over enough counts of one-line rows that one of them fills a
    // page to its foot; the rows measured (the calibrated layout), on documents of their
    // pages (a table in a cell) and in parts (the band's table in another table's cell), with
    // and without a title above and a footer below.
    void listEndingAtAPageFootLeavesNoBlankPage_data()
    {
        QTest::addColumn<QString>("page");   // the template
        QTest::addColumn<bool>("pageDocuments");
        QTest::addColumn<bool>("parts");
        const QString t = "<html><head><meta name=\"page\" content=\"A4\"/>%1<style>body { font-size: 9pt; }</style></head><body>"
                          "%2<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr><th width=\"20%\">编号</th>"
                          "<th width=\"80%\">说明</th></tr></thead><tr band=\"ds\"><td>[no]</td><td>%3"
                          "</td></tr></table><p>完结</p>%4</body></html>";
        const QString inCell = "<table><tr><td>[note]</td></tr></table>";
        const QString margins = "<meta name=\"margins\" content=\"10 10 10 10\"/>";
        const QString footer = "<div class=\"page-footer\"><p>第 [Page] 页</p></div>";
        QTest::newRow("rows measured") << t.arg("", "<p>清单</p>", "[note]", "") << false << false;
        QTest::newRow("rows measured, no title, margins") << t.arg(margins, "", "[note]", "") << false << false;
        QTest::newRow("rows measured, a footer") << t.arg(margins, "<p>清单</p>", "[note]", footer) << false << false;
        QTest::newRow("documents of each page's rows") << t.arg("", "<p>清单</p>", inCell, "") << true << false;
        QTest::newRow("documents, no title, margins") << t.arg(margins, "", inCell, "") << true << false;
        QTest::newRow("documents, a footer") << t.arg(margins, "<p>清单</p>", inCell, footer) << true << false;
        const QString nested = QString(t)
                                   .replace("<table width=\"100%\" border=\"1\"", "<table width=\"100%\"><tr><td><table width=\"100%\" border=\"1\"")
                                   .replace("</table><p>完结</p>", "</table></td></tr></table><p>完结</p>");
        QTest::newRow("in parts") << nested.arg("", "<p>清单</p>", "[note]", "") << false << true;
        QTest::newRow("in parts, no title, margins") << nested.arg(margins, "", "[note]", "") << false << true;
        QTest::newRow("in parts, a footer") << nested.arg(margins, "<p>清单</p>", "[note]", footer) << false << true;
    }
    void listEndingAtAPageFootLeavesNoBlankPage()
    {
        QFETCH(QString, page);
        QFETCH(bool, pageDocuments);
        QFETCH(bool, parts);
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QTemporaryDir dir;
        for (int n = 36; n <= 50; ++n) {
            RowSet rows;
            rows.setColumns({"no", "note"}, {false, false});
            for (int i = 1; i <= n; ++i)
                rows.appendRow({QString("A%1").arg(i), "短"});
            Report r;
            QVERIFY(r.setTemplateText(page, dir.filePath("foot.fr3")));
            r.setDataSet("ds", rows);
            QVERIFY(r.prepare());
            const report::ReportDocument &doc = r.document();
            QCOMPARE(doc.isLaidOutByPageDocuments(), pageDocuments);
            QCOMPARE(doc.isLaidOutInParts(), parts);
            const QString at = QString("%1 rows, %2 pages").arg(n).arg(doc.pageCount());
            const QString pdf = dir.filePath("foot.pdf");
            QVERIFY(doc.exportPdf(pdf));
            QSet<int> withWords;   // pages that show more than the page number
            for (const auto &w : testenv::pdfWords(pdf))
                if (!w.text.startsWith("第") && w.text != "页" && w.text.toInt() == 0)
                    withWords.insert(w.page);
            for (int p = 1; p <= doc.pageCount(); ++p)
                QVERIFY2(withWords.contains(p) && !doc.pageText(p).trimmed().isEmpty(), qPrintable(at + QString(": page %1 blank").arg(p)));
            QVERIFY2(doc.pageText(doc.pageCount()).contains("完结"), qPrintable(at));
        }
    }

    // A row taller than a page runs on over the next pages, line by line: nothing of it is
    // lost and the rows after it follow where it ends.
    void rowTallerThanAPage()
    {
        QTemporaryDir dir;
        RowSet rows;
        rows.setColumns({"no", "note"}, {false, false});
        QStringList lines;
        for (int i = 1; i <= 120; ++i)
            lines << QString("第%1行说明").arg(i);
        rows.appendRow({"A1", "短"});
        rows.appendRow({"A2", lines.join('\n')});
        for (int i = 3; i <= 40; ++i)
            rows.appendRow({QString("A%1").arg(i), "短"});
        Report r;
        QVERIFY(r.setTemplateText(tallTemplate(), dir.filePath("tall.fr3")));
        r.setDataSet("ds", rows);
        QVERIFY(r.prepare());
        const report::ReportDocument &doc = r.document();
        QVERIFY(doc.isLaidOutByRows());
        QVERIFY2(doc.pageCount() >= 4, qPrintable(QString::number(doc.pageCount())));
        // The tall row counts on the page it starts on; the next row comes after its end.
        QVERIFY(doc.pageText(1).contains("第120行说明"));
        int a3 = 0;
        for (int p = 1; p <= doc.pageCount(); ++p)
            if (doc.pageText(p).contains("A3\n"))
                a3 = p;
        QVERIFY(a3 >= 3);
        QVERIFY(doc.pageText(doc.pageCount()).contains("A40"));
        // Each page of the run-on row shows the column heads above the lines it continues.
        QVERIFY(doc.pageText(2).startsWith("编号\n说明"));
        const QImage page2 = doc.pageImage(2, 48);
        QVERIFY(!page2.isNull());
        const QString shots = qEnvironmentVariable("JXC_REPORT_SHOTS");
        for (int p = 1; !shots.isEmpty() && p <= doc.pageCount(); ++p)
            doc.pageImage(p, 96).save(QString("%1/tall-%2.png").arg(shots).arg(p));
    }

    // Pages drawn row by row, without a document, look as the page's document draws them:
    // the same text in the same places, the same borders (only the smoothing of a border's
    // edge may differ). Rows that wrap onto two and three lines included, with text where
    // the row their shape was measured on has none, and the sums below the band.
    void rowsDrawnDirectlyLookAsTheDocument()
    {
        StockList list(1100);
        QVERIFY(list.prepare());
        const int direct = compareWithDocuments(list.report.document());
        // Every page, the last with the sums below the band too.
        QCOMPARE(direct, list.report.document().pageCount());
    }

    // The same with cell backgrounds, coloured bold text, centred and right-aligned cells,
    // line breaks inside a cell and cells left empty.
    void colouredRowsDrawnDirectlyLookAsTheDocument()
    {
        QTemporaryDir dir;
        RowSet rows;
        rows.setColumns({"no", "note", "amount"}, {false, false, true});
        for (int i = 1; i <= 90; ++i) {
            QString note = QString("说明%1").arg(i);
            if (i % 7 == 0)
                note += "，这一行的说明写得很长，要折成两行才能放得下，看它折行的地方";
            if (i % 11 == 0)
                note += "\n第二行";
            if (i % 13 == 0)
                note.clear();
            rows.appendRow({QString("B%1").arg(i, 3, 10, QChar('0')), note, i % 5 == 0 ? QVariant() : QVariant(i * 12.5)});
        }
        Report r;
        QVERIFY(r.setTemplateText(
            "<html><head><meta name=\"page\" content=\"A5\"/></head><body><p>明细</p>"
            "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><thead><tr><th width=\"20%\">编号</th>"
            "<th width=\"55%\">说明</th><th width=\"25%\">金额</th></tr></thead>"
            "<tr band=\"ds\"><td bgcolor=\"#ffeecc\" align=\"center\">[no]</td>"
            "<td><font color=\"#c00000\"><b>[note]</b></font></td><td align=\"right\">[amount|#,0.00]</td></tr>"
            "</table></body></html>",
            dir.filePath("coloured.fr3")));
        r.setDataSet("ds", rows);
        QVERIFY(r.prepare());
        QVERIFY(r.document().isLaidOutByRows());
        const int direct = compareWithDocuments(r.document());
        QVERIFY2(direct >= r.document().pageCount() - 2, qPrintable(QString::number(direct)));
    }

    // A cell of two values in two formats side by side: rows whose values read alike put
    // together ("AB" bold and "C", or "A" bold and "BC") print each its own characters bold.
    // A layout made for one such row drawn again for the other would show the other's.
    void twoFormatsOfOneTextDrawnRowByRow()
    {
        QTemporaryDir dir;
        RowSet rows;
        rows.setColumns({"no", "name", "size"}, {false, false, false});
        for (int i = 1; i <= 60; ++i)
            rows.appendRow({QString("B%1").arg(i, 3, 10, QChar('0')), i % 2 ? "WWWW" : "WW", i % 2 ? "ii" : "WWii"});
        Report r;
        QVERIFY(r.setTemplateText(
            "<html><head><meta name=\"page\" content=\"A5\"/></head><body>"
            "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><thead><tr><th width=\"30%\">编号</th>"
            "<th width=\"70%\">商品</th></tr></thead>"
            "<tr band=\"ds\"><td>[no]</td><td><b>[name]</b>[size]</td></tr>"
            "</table></body></html>",
            dir.filePath("twoformats.fr3")));
        r.setDataSet("ds", rows);
        QVERIFY(r.prepare());
        QVERIFY(r.document().isLaidOutByRows());
        QCOMPARE(compareWithDocuments(r.document()), r.document().pageCount());
    }

    // A PDF export stopped half-way leaves no file behind, and an older file of the same
    // name stays as it was.
    void cancelledPdfLeavesNoFile()
    {
        QTemporaryDir dir;
        DataSet q("Q_Kccx");
        q.setRows(goodslist::rows(600));
        Report r;
        QCOMPARE(r.load(stockListTemplate()), Report::Loaded);
        r.setDataSet("frxDB_Goods", &q);
        QVERIFY(r.prepare());
        const int pages = r.document().pageCount();
        QVERIFY(pages > 10);
        const QString pdf = dir.filePath("kccx.pdf");
        int seen = 0;
        QVERIFY(!r.document().exportPdf(pdf, "kccx", [&](int done, int total) {
            seen = done;
            return !(done == 5 && total == pages);
        }));
        QCOMPARE(seen, 5);
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older");
        old.close();
        QVERIFY(!r.document().exportPdf(pdf, "kccx", [](int done, int) { return done < 3; }));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older"));
        old.close();

        QVERIFY(r.document().exportPdf(pdf, "kccx"));
        QVERIFY(QFileInfo(pdf).size() > 1000);
    }

    // The progress window counts pages and its Cancel stops the job at the next step.
    void progressWindowCancel()
    {
        report::ReportProgress progress("正在导出PDF");
        progress.setShowDelay(0);
        QVERIFY(progress.step(1, 10));
        QVERIFY(progress.isVisible());
        QVERIFY(progress.findChild<QLabel *>("lblText")->text().contains("第 1 页，共 10 页"));
        progress.findChild<QPushButton *>("btnCancel")->click();
        QVERIFY(progress.wasCancelled());
        QVERIFY(!progress.step(2, 10));
    }

    // The preview of the 20,000-row list opens on page 1 and goes to the last page, each
    // drawn when it comes into sight.
    void previewOfALargeList()
    {
        DataSet q("Q_Kccx");
        q.setRows(goodslist::rows(20000));
        Report r;
        QCOMPARE(r.load(stockListTemplate()), Report::Loaded);
        r.setDataSet("frxDB_Goods", &q);
        QVERIFY(r.prepare());
        report::ReportPreview preview(r.document(), "kccx");
        preview.resize(1000, 800);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(preview.view()->pageCount(), r.document().pageCount());
        QCOMPARE(preview.view()->currentPage(), 1);
        preview.view()->setCurrentPage(preview.view()->pageCount());
        QCOMPARE(preview.view()->currentPage(), r.document().pageCount());
        const QImage shot = preview.grab().toImage();
        QVERIFY(!shot.isNull());
        const QString shots = qEnvironmentVariable("JXC_REPORT_SHOTS");
        if (!shots.isEmpty())
            shot.save(shots + "/preview-last.png");
    }

    // Zooming keeps the page in sight that was in sight, at either end and in between.
    void zoomKeepsThePage()
    {
        StockList list(600);
        QVERIFY(list.prepare());
        report::ReportPreview preview(list.report.document(), "kccx");
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        report::ReportPageView *view = preview.view();
        for (int page : {1, 12, view->pageCount()}) {
            view->setCurrentPage(page);
            view->zoomIn();
            QCOMPARE(view->currentPage(), page);
            view->zoomOut();
            view->zoomOut();
            QCOMPARE(view->currentPage(), page);
            view->fitToWidth();
            QCOMPARE(view->currentPage(), page);
        }
    }
};

QTEST_MAIN(TestReportScale)
#include "tst_reportscale.moc"
