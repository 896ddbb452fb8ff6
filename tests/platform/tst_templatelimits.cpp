// Report templates are files users edit: a slip that nests elements or tables too deep is
// a faulty template (file, line and column named), never a crash or a long stall, and a
// picture comes only from the template's folder or the picture folder beside it.

#include "platform/report/report.h"
#include "platform/report/reportdesigner.h"
#include "platform/system/messages.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using report::Report;

namespace {

// Builds depth copies of open, then inner, then depth copies of close; for example nested("<div>",
// "x", "</div>", 3) gives "<div><div><div>x</div></div></div>", and depth 0 gives inner alone.
QString nested(const QString &open, const QString &inner, const QString &close, int depth)
{
    return open.repeated(depth) + inner + close.repeated(depth);
}

QString page(const QString &body) { return "<html><body>\n" + body + "\n</body></html>"; }

} // namespace

// All test functions share one temporary folder that holds the template folder report/ and the
// picture folder picture/ beside it; initTestCase fills it once.
class TestTemplateLimits : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Resolves a name inside the temporary folder, so every template, picture and PDF stays there.
    QString path(const QString &name) const { return m_tmp.filePath(name); }

private slots:
    void initTestCase()
    {
        testenv::init();
        QVERIFY(m_tmp.isValid());
        // report/ stands for the template's own folder; every template below is given a path
        // inside it.
        QVERIFY(QDir(m_tmp.path()).mkpath("report"));
        QVERIFY(QDir(m_tmp.path()).mkpath("picture"));
        // A solid red 40×40 picture lets the tests tell whether a picture was drawn by looking for
        // pixels of exactly Qt::red.
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        // Pictures inside the allowed folders, and one outside them.
        QVERIFY(red.save(path("report/logo.png")));
        QVERIFY(red.save(path("picture/100001.png")));
        // secret.png lies at the top of the temporary folder, outside both allowed folders.
        QVERIFY(red.save(path("secret.png")));
        // link.png's name lies inside the report folder, but its target is secret.png outside it.
        QVERIFY(QFile::link(path("secret.png"), path("report/link.png")));
    }
    // Runs before each test function and each data row, so the single message tooDeep counts comes
    // from that row alone.
    void init() { msg::clearShown(); }

    // Each row gives a template body and the reason text the faulty-template message must contain.
    void tooDeep_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("why");
        QTest::newRow("20,000 nested elements") << nested("<div>", "x", "</div>", 20000) << "元素嵌套层数超过了上限（64层）";
        QTest::newRow("5,000 nested cells")
            << nested("<table><tr><td>", "x", "</td></tr></table>", 5000) << "表格嵌套层数超过了上限（8层）";
        // Nine tables, one past the table limit of 8.
        QTest::newRow("9 nested tables")
            << nested("<table><tr><td>", "x", "</td></tr></table>", 9) << "表格嵌套层数超过了上限（8层）";
        // A label band becomes a table of its own.
        QTest::newRow("label band inside 8 tables")
            << nested("<table><tr><td>", "<div band=\"ds\" columns=\"2\">[a]</div>", "</td></tr></table>", 8)
            << "表格嵌套层数超过了上限（8层）";
        // With html and body around them, the 63 divs make 65 levels, one past the element limit
        // of 64.
        QTest::newRow("63 divs under body") << nested("<div>", "x", "</div>", 63) << "元素嵌套层数超过了上限（64层）";
        QTest::newRow("2,001 cells") << "<table><tr>" + QString("<td>x</td>").repeated(2001) + "</tr></table>"
                                     << "表格单元格总数超过了上限（2000个）";
        QTest::newRow("band row of 101 cells")
            << "<table><tr band=\"ds\">" + QString("<td>[a]</td>").repeated(101) + "</tr></table>"
            << "数据带一行的单元格超过了上限（100个）";
        // A cell counts as the cells it covers, its spans read as the layout reads them.
        QTest::newRow("colspan past the cells") << "<table><tr><td colspan=\"2001\">x</td></tr></table>"
                                                << "表格单元格总数超过了上限（2000个）";
        // The rowspan counts as the cells it covers, so one cell of this row alone passes the
        // 2,000 limit.
        QTest::newRow("rowspan 100,000") << "<table><tr><td>a</td><td rowspan=\"100000\">x</td></tr></table>"
                                         << "表格单元格总数超过了上限（2000个）";
        // Both spans at the int maximum: their product overflows int, yet the count must still end
        // over the cell limit rather than wrap to a small number.
        QTest::newRow("spans of 2^31-1")
            << "<table><tr><td colspan=\"2147483647\" rowspan=\"2147483647\">x</td></tr></table>"
            << "表格单元格总数超过了上限（2000个）";
        // Attribute names are matched in any case and the number is read with its spaces trimmed:
        // 40 × 25 = 1,000 cells, plus a th of 1,001, gives 2,001.
        QTest::newRow("spans in capitals, added up")
            << "<table><tr><TD COLSPAN=\" 40 \" RowSpan=\"25\">x</TD><th colspan=\"1001\">y</th></tr></table>"
            << "表格单元格总数超过了上限（2000个）";
        // 50 + 51 = 101 covered cells in one band row, one past its limit of 100.
        QTest::newRow("band row spanning 101")
            << "<table><tr band=\"ds\"><td colspan=\"50\">[a]</td><td colspan=\"51\">[a]</td></tr></table>"
            << "数据带一行的单元格超过了上限（100个）";
        // Nested spans multiply: 40 × 30 = 1,200, past the product limit of 1,000.
        QTest::newRow("spans of nested tables multiply")
            << "<table><tr><td colspan=\"40\"><table><tr><td colspan=\"30\">x</td></tr></table></td></tr></table>"
            << "嵌套表格的单元格数相乘超过了上限（1000）";
        // A span must be a literal number; a field's value is unknown when the template is
        // checked.
        QTest::newRow("span from a field") << "<table><tr band=\"ds\"><td colspan=\"[a]\">x</td></tr></table>"
                                           << "跨行跨列数只能是数字";
        // Seven tables inside each other, three cells each: 3^7 cells laid out for the innermost.
        QTest::newRow("nested cells multiply")
            << nested("<table><tr><td>a</td><td>b</td><td>", "x", "</td></tr></table>", 7)
            << "嵌套表格的单元格数相乘超过了上限（1000）";
    }
    // Writes the row's body to a file in the template folder and loads it from disk, so the
    // message can name the file and line.
    void tooDeep()
    {
        QFETCH(QString, body);
        QFETCH(QString, why);
        const QString file = path("report/deep.fr3");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(page(body).toUtf8());
        f.close();
        Report r;
        // Too deep a template loads as Faulty instead of crashing or stalling.
        QCOMPARE(r.load(file), Report::Faulty);
        QCOMPARE(msg::shown().size(), 1);
        const QString shown = msg::shown().first().text;
        QVERIFY2(shown.contains(file) && shown.contains("第 2 行") && shown.contains(why), qPrintable(shown));
        // A template that failed to load never prepares.
        QVERIFY(!r.prepare());
    }

    // At the limits a template fills in, lays out and exports.
    void atTheLimitsItPrints()
    {
        Report r;
        RowSet rows;
        rows.setColumns({"a"});
        rows.appendRow({QStringLiteral("行一")});
        r.setDataSet("ds", rows);
        // Eight tables, exactly the table limit, each with two cells, so the cell product is 2^8 =
        // 256, under 1,000.
        const QString tables = nested("<table border=\"1\"><tr><td>左</td><td>", "[ds.a]", "</td></tr></table>", 8);
        // Each table adds three levels (table, tr, td), 24 in all; 62 − 24 = 38 divs around them
        // give 62 levels under body, and with html and body that is exactly 64.
        QVERIFY(r.setTemplateText(page(nested("<div>", tables, "</div>", 62 - 3 * 8)), path("report/edge.fr3")));
        QVERIFY(r.prepare());
        // The field in the innermost cell is filled from the one record.
        QVERIFY(r.document().text().contains(QStringLiteral("行一")));
        QVERIFY(r.exportPdf(path("edge.pdf")));
        QVERIFY(QFileInfo(path("edge.pdf")).size() > 0);
    }

    // Spans within the limits print: a band row covering exactly its limit, spans that
    // are no number or below 1 taken as 1, as the layout takes them.
    void spansWithinTheLimitsPrint()
    {
        Report r;
        RowSet rows;
        rows.setColumns({"a"});
        rows.appendRow({QStringLiteral("行一")});
        rows.appendRow({QStringLiteral("行二")});
        r.setDataSet("ds", rows);
        // The title spans 100 columns; the band row spans 98 + 1 for "x" + 1 for rowspan 0,
        // exactly 100; the last two rows share the 40-column cell that spans both rows, each
        // filling the other 60.
        const QString body = "<table border=\"1\"><tr><th colspan=\"100\">标题</th></tr>"
                             "<tr band=\"ds\"><td colspan=\"98\">[a]</td><td colspan=\"x\">[Line]</td><td rowspan=\"0\">末</td></tr>"
                             "<tr><td colspan=\"40\" rowspan=\"2\">合计</td><td colspan=\"60\">[COUNT(ds)]</td></tr>"
                             "<tr><td colspan=\"60\">完</td></tr></table>";
        // On failure the load error's text is printed.
        QVERIFY2(r.setTemplateText(page(body), path("report/spans.fr3")), qPrintable(r.lastError().text()));
        QVERIFY(r.prepare());
        const QString text = r.document().text();
        // Each text must appear in the laid-out document: the title, both records, and the cells
        // below the band.
        for (const char *shown : {"标题", "行一", "行二", "合计", "完"})
            QVERIFY2(text.contains(QString::fromUtf8(shown)), qPrintable(text));
        QVERIFY(r.exportPdf(path("spans.pdf")));
        QVERIFY(QFileInfo(path("spans.pdf")).size() > 0);
    }

    // A cell of the band row spanning rows would reach into the next records' rows; each
    // record keeps a row of its own, laid out as the same band without the span (row by
    // row, the same pages), and the designer notes the span that is dropped.
    void bandRowSpanKeepsEachRecordInItsRow()
    {
        RowSet rows;
        rows.setColumns({"a", "b"});
        // 300 records, so the band runs over several pages and a row spanning into later records
        // would change the layout.
        for (int i = 1; i <= 300; ++i)
            rows.appendRow({QStringLiteral("编号%1").arg(i), QStringLiteral("名称%1").arg(i)});
        // Lays out the same band with span as the first cell's attributes and sums the result up
        // as page count, whether it is laid out by rows, and the last two lines of text; notes are
        // written only once the report prepares.
        const auto laidOut = [&](const QString &span, QStringList *notes) {
            Report r;
            r.setDataSet("ds", rows);
            const QString body = "<table border=\"1\">\n<tr band=\"ds\"><td " + span + ">[a]</td><td>[b]</td></tr></table>";
            if (!r.setTemplateText(page(body), path("report/bandspan.fr3")) || !r.prepare())
                return QString("not prepared");
            *notes = r.templ().notes();
            // section('\n', -2) keeps the last two lines, the last record's two cells.
            return QStringLiteral("%1 pages, by rows %2, %3")
                .arg(r.document().pageCount())
                .arg(r.document().isLaidOutByRows() ? "true" : "false")
                .arg(r.document().text().section('\n', -2));
        };
        QStringList notes;
        const QString plain = laidOut(QString(), &notes);
        QVERIFY(notes.isEmpty());
        // Without a span there are no notes, and the band ends with the 300th record's two cells.
        QVERIFY2(plain.endsWith("by rows true, 编号300\n名称300"), qPrintable(plain));
        // The rowspan, even in capitals, is dropped, so the pages, the by-rows layout and the
        // ending all equal the plain band's.
        QCOMPARE(laidOut("ROWSPAN=\"60\"", &notes), plain);
        QCOMPARE(notes, QStringList{QStringLiteral("第 3 行：数据带行中单元格的跨行 rowspan=\"60\" 不起作用，每条记录只占一行")});
    }

    // Each row gives a picture source as written in a template in the report folder, and whether
    // it may be shown.
    void imagePaths_data()
    {
        QTest::addColumn<QString>("src");
        QTest::addColumn<bool>("shown");
        QTest::newRow("beside the template") << "logo.png" << true;
        QTest::newRow("picture folder") << "picture/100001.png" << true;
        QTest::newRow("absolute") << "/etc/hostname" << false;
        // __TMP__ is replaced at run time with the temporary folder, giving an absolute path to
        // secret.png.
        QTest::newRow("absolute picture") << "__TMP__/secret.png" << false;
        QTest::newRow("up and out") << "../secret.png" << false;
        QTest::newRow("up through picture") << "picture/../secret.png" << false;
        QTest::newRow("link leading out") << "link.png" << false;
        QTest::newRow("url") << "file:///etc/hostname" << false;
        QTest::newRow("drive letter") << "C:\\secret.png" << false;
        // A missing file is refused as well, with a reason.
        QTest::newRow("missing") << "gone.png" << false;
    }
    void imagePaths()
    {
        QFETCH(QString, src);
        QFETCH(bool, shown);
        src.replace("__TMP__", m_tmp.path());
        QString why;
        // imagePath returns the resolved file or an empty string, and fills why when it refuses.
        const QString file = report::imagePath(path("report/t.fr3"), src, &why);
        QCOMPARE(!file.isEmpty(), shown);
        // Either a file and no reason, or no file and a reason.
        QCOMPARE(why.isEmpty(), shown);

        // Printed: the picture is there or left out; the designer's notes say why.
        Report r;
        // The source is HTML-escaped so it stands as written inside the attribute.
        QVERIFY(r.setTemplateText(page("<p><img src=\"" + src.toHtmlEscaped() + "\" width=\"20mm\" height=\"20mm\"/></p>"),
                                  path("report/t.fr3")));
        QVERIFY(r.prepare());
        const QImage img = r.document().pageImage(1, 254);
        bool red = false;
        // Looks for a red pixel in the top third of page 1 in steps of 5 pixels; the picture is
        // the page's first paragraph.
        for (int x = 0; x < img.width() && !red; x += 5)
            for (int y = 0; y < img.height() / 3 && !red; y += 5)
                red = img.pixelColor(x, y) == QColor(Qt::red);
        QCOMPARE(red, shown);
        // There is a note exactly when the picture is left out, and the first note carries the
        // same reason imagePath gave.
        QCOMPARE(r.templ().notes().isEmpty(), shown);
        if (!shown)
            QVERIFY2(r.templ().notes().first().contains(why), qPrintable(r.templ().notes().join('\n')));
    }

    // Backgrounds, style urls and style sheets go through the picture rule too: a device,
    // a pipe, a picture outside the folders or any other file is never read, the page
    // prints without it and the designer's notes name it.
    void resourcesLeftOut_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("named");   // empty: the picture shows, no note
        // Eight lines of non-breaking spaces give the cell height, so a background has room to
        // show; %1 takes the row's attributes.
        const QString cell = "<table><tr><td %1>" + QString("&#160;<br/>").repeated(8) + "</td></tr></table>";
        QTest::newRow("background beside the template") << cell.arg("background=\"logo.png\"") << QString();
        QTest::newRow("style url in the picture folder")
            << cell.arg("style=\"background-image: url('picture/100001.png')\"") << QString();
        QTest::newRow("background /dev/zero") << cell.arg("background=\"/dev/zero\"") << "/dev/zero";
        // pipe.png is a FIFO made in resourcesLeftOut.
        QTest::newRow("background a pipe") << cell.arg("background=\"pipe.png\"") << "pipe.png";
        QTest::newRow("background outside picture") << cell.arg("background=\"__TMP__/secret.png\"") << "secret.png";
        QTest::newRow("background through a link") << cell.arg("background=\"link.png\"") << "link.png";
        // The field pic is set to '/dev/zero' in resourcesLeftOut; the note names the field as
        // written.
        QTest::newRow("background from a field") << cell.arg("background=\"[pic]\"") << "[pic]";
        QTest::newRow("style url /etc/passwd") << cell.arg("style=\"background-image: url(/etc/passwd)\"") << "/etc/passwd";
        QTest::newRow("style sheet url outside")
            << "<style>td { background-image: url(\"__TMP__/secret.png\") }</style>" + cell.arg("") << "secret.png";
        QTest::newRow("font file") << "<style>@font-face { src: url(/etc/passwd) }</style>" + cell.arg("") << "/etc/passwd";
        QTest::newRow("linked style sheet") << "<link rel=\"stylesheet\" href=\"/etc/passwd\"/>" + cell.arg("") << "/etc/passwd";
    }
    void resourcesLeftOut()
    {
        QFETCH(QString, body);
        QFETCH(QString, named);
        body.replace("__TMP__", m_tmp.path());
        const QString fifo = path("report/pipe.png");
        // The FIFO is made once in the shared folder and reused by later rows; mkfifo returns 0 on
        // success.
        if (!QFileInfo::exists(fifo))
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        Report r;
        r.setVariable("pic", "'/dev/zero'");
        QVERIFY(r.setTemplateText(page(body), path("report/bg.fr3")));
        QVERIFY(r.prepare());
        const QImage img = r.document().pageImage(1, 254);
        bool red = false;
        // Same red-pixel scan as imagePaths, in steps of 3 pixels.
        for (int x = 0; x < img.width() && !red; x += 3)
            for (int y = 0; y < img.height() / 3 && !red; y += 3)
                red = img.pixelColor(x, y) == QColor(Qt::red);
        QCOMPARE(red, named.isEmpty());
        const QString notes = r.templ().notes().join('\n');
        // There is a note exactly when the resource was left out, and it names the row's source.
        QCOMPARE(notes.isEmpty(), named.isEmpty());
        if (!named.isEmpty())
            QVERIFY2(notes.contains(named), qPrintable(notes));
    }

    // A picture chosen by a field is checked as it prints.
    void fieldChosenPicture()
    {
        Report r;
        RowSet rows;
        rows.setColumns({"pic"});
        // The first record's picture leads out of the folders; the second lies in the picture
        // folder.
        rows.appendRow({QStringLiteral("../secret")});
        rows.appendRow({QStringLiteral("picture/100001")});
        r.setDataSet("ds", rows);
        QVERIFY(r.setTemplateText(page("<table><tr band=\"ds\"><td><img src=\"[pic].png\" width=\"20mm\" height=\"20mm\"/></td></tr></table>"),
                                  path("report/f.fr3")));
        // The source depends on a field, so nothing can be checked, and nothing noted, until
        // records are printed.
        QVERIFY(r.templ().notes().isEmpty());
        QVERIFY(r.prepare());
        const QImage img = r.document().pageImage(1, 254);
        int redRows = 0;
        // Counts sampled rows, 10 pixels apart, with red in the left half of the page.
        for (int y = 0; y < img.height(); y += 10) {
            bool red = false;
            for (int x = 0; x < img.width() / 2 && !red; x += 10)
                red = img.pixelColor(x, y) == QColor(Qt::red);
            redRows += red;
        }
        // The count must fall between 10 and 30 sampled rows.
        QVERIFY2(redRows > 10 && redRows < 30, qPrintable(QString::number(redRows)));   // one 20 mm picture
    }

    // A designer opened on a template with an absolute picture must say in its labels why the
    // picture is left out.
    void designerSaysWhy()
    {
        const QString file = path("report/d.fr3");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(page("<p><img src=\"/etc/hostname\"/></p>").toUtf8());
        f.close();
        report::ReportDesigner d(file);
        QStringList texts;
        // Gathers every label's text, wherever it sits in the designer.
        for (const QLabel *l : d.findChildren<QLabel *>())
            texts << l->text();
        const QString status = texts.join('\n');
        // The text must name the refused path and the word "picture".
        QVERIFY2(status.contains("/etc/hostname") && status.contains("picture"), qPrintable(status));
    }
};

QTEST_MAIN(TestTemplateLimits)
#include "tst_templatelimits.moc"
