// Every list and document template of runtime/report printed over rows of a shop that
// has grown (seven-digit amounts, a hundred thousand pieces, long document numbers) and
// read back from its PDF: each figure, date, number and code stands whole on paper, never
// split over two lines. And a list print leaves out the columns its screen hides.

#include "platform/report/report.h"
#include "platform/report/reporttemplate.h"
#include "tests/common/bandrows.h"
#include "tests/common/reportcheck.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <algorithm>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using report::Report;

namespace {

QString reportDir() { return testenv::runtimeSourceDir() + QStringLiteral("/report/"); }

// A value of the kind the field holds, as long as a grown shop's: a date, a document
// number, an operator's name, a code, or a seven-digit figure for a formatted field.
QVariant valueFor(const QString &field, bool formatted, int row)
{
    const QString f = field.toLower();
    if (formatted)
        return 1234567.891 + row;
    if (f.endsWith(QLatin1String("rq")) || f.contains(QLatin1String("date")) || f.endsWith(QLatin1String("time")))
        return QStringLiteral("2026-12-%1").arg(10 + row);
    if (f.contains(QLatin1String("djh")))
        return QStringLiteral("XT26121410%1").arg(row, 2, 10, QLatin1Char('0'));
    if (f == QLatin1String("a_name") || f.contains(QLatin1String("checker")) || f.contains(QLatin1String("jbr")))
        return QStringLiteral("admin");
    if (f.endsWith(QLatin1String("sn")) || f.contains(QLatin1String("tm")) || f.contains(QLatin1String("code")))
        return QStringLiteral("6901234%1").arg(row, 5, 10, QLatin1Char('0'));
    if (f.contains(QLatin1String("sl")) || f.contains(QLatin1String("kc")) || f.contains(QLatin1String("je"))
        || f.contains(QLatin1String("dj")) || f.contains(QLatin1String("jj")) || f.contains(QLatin1String("sj")))
        return 100000 + row;
    return QStringLiteral("名称%1").arg(row);
}

struct Filled {
    QStringList dataSets;
    RowSet rows;
};

// The rows for a template: every [name] it shows is a column, formatted ones numbers.
Filled fill(const QString &text, int rowCount)
{
    Filled out;
    static const QRegularExpression band(QStringLiteral("band=\"([^\"]+)\""));
    for (const auto &m : band.globalMatch(text))
        if (!out.dataSets.contains(m.captured(1)))
            out.dataSets << m.captured(1);
    static const QRegularExpression expr(QStringLiteral("\\[(?:SUM\\()?(?:[A-Za-z0-9_]+\\.)?([A-Za-z_][A-Za-z0-9_]*)\\)?(\\|[^\\]]*)?\\]"));
    QStringList fields;
    QVector<bool> numeric;
    for (const auto &m : expr.globalMatch(text)) {
        const QString name = m.captured(1);
        static const QStringList reserved{"Line", "Date", "Time", "Page", "TotalPages", "COUNT"};
        if (reserved.contains(name))
            continue;
        const qsizetype at = fields.indexOf(name);
        const bool formatted = !m.captured(2).isEmpty() || m.captured(0).startsWith(QLatin1String("[SUM("));
        if (at < 0) {
            fields << name;
            numeric << formatted;
        } else if (formatted) {
            numeric[at] = true;
        }
    }
    out.rows.setColumns(fields, numeric);
    for (int r = 0; r < rowCount; ++r) {
        QVariantList cells;
        for (int c = 0; c < fields.size(); ++c)
            cells << valueFor(fields[c], numeric[c], r);
        out.rows.appendRow(cells);
    }
    return out;
}

// A text no line may break: no space, no Chinese.
bool unbreakable(const QString &s)
{
    for (QChar c : s)
        if (c.isSpace() || c.unicode() >= 0x2E80)
            return false;
    return true;
}

// Prints a report whose data sets are set, its period filled in, to a PDF in dir; the
// PDF's path, empty when it did not print.
QString printedPdf(Report &r, const QTemporaryDir &dir)
{
    for (const char *v : {"date1", "date2", "jhDate"})
        r.setVariable(QString::fromLatin1(v), QStringLiteral("'2026-12-14'"));
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    return r.prepare() && r.exportPdf(pdf) ? pdf : QString();
}

// The height pdftotext gives a word printed at the smallest size a print may use (6 pt), in
// the report's own font: no word of a print may stand lower.
double smallestWordHeight()
{
    static double height = [] {
        QTemporaryDir dir;
        Report r;
        if (!r.setTemplateText(QStringLiteral("<html><body><p style=\"font-size: 6pt\">Six 6pt 商品</p></body></html>"),
                               dir.filePath(QStringLiteral("six.fr3"))) || !r.prepare())
            return 0.0;
        const QString pdf = dir.filePath(QStringLiteral("six.pdf"));
        if (!r.exportPdf(pdf))
            return 0.0;
        double h = 1e9;
        for (const testenv::PdfWord &w : testenv::pdfWords(pdf))
            h = qMin(h, w.box.height());
        return h < 1e9 ? h : 0.0;
    }();
    return height;
}

// A 40-character model name, hyphenated as such names are, that no line can hold whole.
QString hyphenatedName(int row) { return QStringLiteral("Apple-iPhone15ProMax-256GB-Titanium-%1").arg(row, 4, 10, QLatin1Char('0')); }

// The figure row `row` holds, in place of 1,234,000 + row, where a figure far wider than its
// column stands: thirteen digits.
double wideFigure(int row) { return 9e12 + 1234000 + row + 0.25; }

// Rows of a template's band whose figures are seven-digit and tell the row they stand in
// (1,234,000 + row, and a quarter), and whose goods, every third row, bear a long name that
// wraps over lines. Row `wide` holds wideFigure in its last figure's field.
RowSet rowsWithLongNames(const bandrows::Band &band, int count, int wide = -1)
{
    const qsizetype lastFigure = band.numeric.lastIndexOf(true);
    const RowSet made = bandrows::rows(band, count);
    RowSet rows;
    rows.setColumns(band.fields, QVector<bool>(band.numeric.begin(), band.numeric.end()));
    for (int i = 0; i < made.rowCount(); ++i) {
        QVariantList cells;
        for (int c = 0; c < made.columnCount(); ++c) {
            const QString field = band.fields[c].toLower();
            if (band.numeric[c])
                cells << (i == wide && c == lastFigure ? wideFigure(i) : 1234000 + i + 0.25);
            else if ((field == QLatin1String("g_name") || field == QLatin1String("name")) && i % 3 == 0)
                cells << hyphenatedName(i) + QStringLiteral("（特级加长名称的进口礼盒装样品，另附说明）");
            else
                cells << made.value(i, c);
        }
        rows.appendRow(cells);
    }
    return rows;
}

} // namespace

class TestPrintedFigures : public QObject
{
    Q_OBJECT

    // Row `wide`'s wide figure (see rowsWithLongNames) read back from the PDF: one word, on
    // the row's page, printed smaller than the figures above and below it in its column
    // and, as every word, not below 6 pt; the row's other figures as high as those of the
    // other rows in their columns.
    void verifyOnlyTheWideCellShrinks(const QString &pdf, int wide, int page)
    {
        const QList<testenv::PdfWord> words = testenv::pdfWords(pdf);
        const QString wideText = QString::number(qint64(wideFigure(wide)));
        const QString rowText = QString::number(1234000 + wide);
        static const QRegularExpression figure(QStringLiteral("^-?￥?([0-9]+)(\\.[0-9]+)?$"));
        auto wholePart = [](const testenv::PdfWord &w) {
            const QRegularExpressionMatch m = figure.match(QString(w.text).remove(QLatin1Char(',')));
            return m.hasMatch() ? m.captured(1) : QString();
        };
        // The words of a column: those beside w on the page, above or below it.
        auto sameColumn = [](const testenv::PdfWord &a, const testenv::PdfWord &b) {
            return a.box.left() < b.box.right() && b.box.left() < a.box.right();
        };
        QList<testenv::PdfWord> wideWords, rowFigures, otherFigures;
        for (const testenv::PdfWord &w : words) {
            const QString whole = wholePart(w);
            if (whole == wideText)
                wideWords << w;
            else if (whole == rowText)
                rowFigures << w;
            else if (whole.size() == 7 && whole.startsWith(QLatin1String("1234")))
                otherFigures << w;
        }
        QCOMPARE(wideWords.size(), 1);
        const testenv::PdfWord &w = wideWords.first();
        QCOMPARE(w.page, page);
        // Nothing below 6 pt: the wide figure, nor the sum it swells.
        for (const testenv::PdfWord &any : words)
            QVERIFY2(any.box.height() >= smallestWordHeight() - 0.01,
                     qPrintable(QStringLiteral("%1 (%2) on page %3").arg(any.text).arg(any.box.height()).arg(any.page)));
        int above = 0;
        for (const testenv::PdfWord &o : std::as_const(otherFigures))
            if (sameColumn(o, w)) {
                ++above;
                QVERIFY2(o.box.height() > w.box.height() + 0.5,
                         qPrintable(QStringLiteral("%1 (%2) beside the wide figure (%3)").arg(o.text).arg(o.box.height()).arg(w.box.height())));
            }
        QVERIFY(above > 0);
        QVERIFY(!rowFigures.isEmpty());
        for (const testenv::PdfWord &f : std::as_const(rowFigures))
            for (const testenv::PdfWord &o : std::as_const(otherFigures))
                if (sameColumn(o, f))
                    QVERIFY2(qAbs(o.box.height() - f.box.height()) < 0.01,
                             qPrintable(QStringLiteral("%1 (%2) beside %3 (%4)").arg(f.text).arg(f.box.height()).arg(o.text).arg(o.box.height())));
    }

private slots:
    void initTestCase() { testenv::init(); }

    void figuresStandWhole_data()
    {
        QTest::addColumn<QString>("file");
        const QStringList files = QDir(reportDir()).entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
        QVERIFY(files.size() > 50);
        for (const QString &f : files)
            QTest::newRow(qPrintable(f)) << f;
    }
    void figuresStandWhole()
    {
        QFETCH(QString, file);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        Report r;
        QCOMPARE(r.load(reportDir() + file), Report::Loaded);
        const Filled data = fill(r.templ().text(), 6);
        if (data.dataSets.isEmpty())
            QSKIP("no list in this template");
        for (const QString &name : data.dataSets)
            r.setDataSet(name, data.rows);
        QTemporaryDir dir;
        const QString pdf = printedPdf(r, dir);
        QVERIFY(!pdf.isEmpty());
        // The PDF's text, each line with its runs of spaces as one: a figure split over two
        // lines would stand as two pieces on two lines.
        const QString printed = testenv::pdfText(pdf).replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
        QStringList missing;
        int checked = 0;
        for (const QString &cell : r.document().text().split(QLatin1Char('\n'))) {
            if (!unbreakable(cell) || !cell.contains(QRegularExpression(QStringLiteral("[0-9]"))) || cell.size() < 4)
                continue;
            ++checked;
            if (!printed.contains(cell))
                missing << cell;
        }
        const QString shots = qEnvironmentVariable("JXC_REPORT_SHOTS");
        if (!shots.isEmpty())
            r.document().pageImage(1, 110).save(QStringLiteral("%1/%2.png").arg(shots, file));
        QVERIFY2(missing.isEmpty(), qPrintable(file + QStringLiteral(": not whole in the PDF: ") + missing.join(QStringLiteral(", "))
                                              + QStringLiteral("\n") + printed.left(3000)));
        if (checked == 0)
            QSKIP("no figure in a cell of this template (labels print barcodes)");
    }

    // The columns of each list's table share the table's width: columns that add up to
    // more leave the last one (备注) two characters wide.
    void bandColumnsShareTheTable()
    {
        QStringList over;
        for (const QString &file : QDir(reportDir()).entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name)) {
            Report r;
            QCOMPARE(r.load(reportDir() + file), Report::Loaded);
            const QDomNodeList rows = r.templ().dom().elementsByTagName(QStringLiteral("tr"));
            for (int i = 0; i < rows.size(); ++i) {
                QDomElement table = rows.item(i).toElement();
                if (!table.hasAttribute(QStringLiteral("band")))
                    continue;
                while (!table.isNull() && table.tagName() != QLatin1String("table"))
                    table = table.parentNode().toElement();
                const QDomElement first = table.elementsByTagName(QStringLiteral("tr")).item(0).toElement();
                double total = 0;
                for (QDomElement c = first.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
                    if (c.attribute(QStringLiteral("width")).endsWith(QLatin1Char('%')))
                        total += c.attribute(QStringLiteral("width")).chopped(1).toDouble();
                if (total > 100.5)
                    over << QStringLiteral("%1: %2 %").arg(file).arg(total);
            }
        }
        QVERIFY2(over.isEmpty(), qPrintable(over.join(QStringLiteral(", "))));
    }

    void longNamesPrintReadable_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString &f : QDir(reportDir()).entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name)) {
            QFile in(reportDir() + f);
            if (in.open(QIODevice::ReadOnly) && in.readAll().contains("<tr band="))
                QTest::newRow(qPrintable(f)) << f;
        }
    }
    // Every list and document printed over rows some of whose goods bear a 40-character
    // hyphenated model name, beside seven-digit amounts: the name wraps in its column
    // (after its hyphens, and inside a part too long for a line) and makes no column
    // print smaller; no word on paper is below 6 pt; and the PDF's text layer holds each
    // document number and each long name once.
    void longNamesPrintReadable()
    {
        QFETCH(QString, file);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const double smallest = smallestWordHeight();
        QVERIFY(smallest > 1);
        Report r;
        QCOMPARE(r.load(reportDir() + file), Report::Loaded);
        const bandrows::Band band = bandrows::bandOf(r.templ().text());
        QVERIFY(!band.dataSet.isEmpty());
        const RowSet made = bandrows::rows(band, 40);
        RowSet rows;
        rows.setColumns(band.fields, QVector<bool>(band.numeric.begin(), band.numeric.end()));
        QMap<QString, int> printed;   // each long name and document number, as many times as the rows hold it
        for (int i = 0; i < made.rowCount(); ++i) {
            QVariantList cells;
            for (int c = 0; c < made.columnCount(); ++c) {
                const QString field = band.fields[c].toLower();
                if ((field == QLatin1String("g_name") || field == QLatin1String("name")) && i % 5 == 2) {
                    ++printed[hyphenatedName(i)];
                    cells << hyphenatedName(i);
                    continue;
                }
                if (field.contains(QLatin1String("djh")) && !made.text(i, c).isEmpty())
                    ++printed[made.text(i, c)];
                cells << made.value(i, c);
            }
            rows.appendRow(cells);
        }
        if (!printed.contains(hyphenatedName(2)))
            QSKIP("no goods name in this list");
        r.setDataSet(band.dataSet, rows);
        QTemporaryDir dir;
        const QString pdf = printedPdf(r, dir);
        QVERIFY(!pdf.isEmpty());
        const QList<testenv::PdfWord> words = testenv::pdfWords(pdf);
        QVERIFY(!words.isEmpty());
        QStringList small;
        for (const testenv::PdfWord &w : words)
            if (w.box.height() < smallest - 0.01)
                small << QStringLiteral("%1 (%2 on page %3)").arg(w.text).arg(w.box.height() / smallest * 6, 0, 'f', 2).arg(w.page);
        // The text layer in the order it was drawn, cell by cell: a name wrapped over lines
        // reads as one again once the line ends are taken out.
        const QString all = testenv::pdfText(pdf, true).remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(small.isEmpty(), qPrintable(file + QStringLiteral(": below 6 pt: ") + small.mid(0, 20).join(QStringLiteral(", "))));
        for (auto it = printed.cbegin(); it != printed.cend(); ++it)
            QVERIFY2(all.count(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1: %2 %3 times").arg(file, it.key()).arg(all.count(it.key()))));
    }

    void linesStandWholeOnTheirPage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("wide");   // the row holding a figure far wider than its column (-1: none)
        QTest::newRow("a 100-line purchase receipt") << "cgjh.fr3" << 100 << -1;
        QTest::newRow("a 100-line sale") << "spxs.fr3" << 100 << -1;
        QTest::newRow("商品销售明细表") << "spxsmxb.fr3" << 600 << -1;
        QTest::newRow("入库统计表") << "rktjb.fr3" << 600 << -1;
        QTest::newRow("出库统计表") << "cktjb.fr3" << 600 << -1;
        QTest::newRow("进销存明细表") << "jxcmxb.fr3" << 600 << -1;
        QTest::newRow("a purchase receipt, one figure far too wide") << "cgjh.fr3" << 100 << 37;
        QTest::newRow("商品销售明细表, one figure far too wide") << "spxsmxb.fr3" << 600 << 250;
        QTest::newRow("入库统计表, one figure far too wide") << "rktjb.fr3" << 600 << 7;
    }
    // A document or list with long goods names and seven-digit figures, printed to PDF and
    // read back: each row's document number or goods code stands on the page its figures
    // stand on (no row divided between pages), once. A figure far wider than its column
    // stands whole, smaller but not below 6 pt, and only its own cell prints smaller: its
    // column's other cells and its row's other figures as every other row's.
    void linesStandWholeOnTheirPage()
    {
        QFETCH(QString, file);
        QFETCH(int, count);
        QFETCH(int, wide);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        Report r;
        QCOMPARE(r.load(reportDir() + file), Report::Loaded);
        const bandrows::Band band = bandrows::bandOf(r.templ().text());
        int key = -1;
        for (int c = 0; c < band.fields.size() && key < 0; ++c)
            if (band.fields[c].contains(QLatin1String("djh"), Qt::CaseInsensitive))
                key = c;
        for (int c = 0; c < band.fields.size() && key < 0; ++c)
            if (band.fields[c].endsWith(QLatin1String("sn"), Qt::CaseInsensitive))
                key = c;
        QVERIFY(key >= 0 && band.numeric.contains(true));
        const RowSet rows = rowsWithLongNames(band, count, wide);
        r.setDataSet(band.dataSet, rows);
        QTemporaryDir dir;
        const QString pdf = printedPdf(r, dir);
        QVERIFY(!pdf.isEmpty());
        QVERIFY(r.document().pageCount() >= 3);
        // The pages each text stands on, a figure by its whole part; a row's number or code
        // also where pdftotext reads it as one word with the next column's text.
        QSet<QString> keys;
        for (int i = 0; i < rows.rowCount(); ++i)
            keys << rows.text(i, key);
        const qsizetype keyLength = rows.text(0, key).size();
        QHash<QString, QList<int>> pages;
        QHash<QString, int> whole;   // each figure of a row (its whole part) read as one word with its cents
        static const QRegularExpression figure(QStringLiteral("^-?￥?([0-9]+)(\\.[0-9]+)?$"));
        const double smallest = smallestWordHeight();
        for (const testenv::PdfWord &w : testenv::pdfWords(pdf)) {
            QVERIFY2(w.box.height() >= smallest - 0.01,
                     qPrintable(QStringLiteral("%1: %2 below 6 pt on page %3").arg(file, w.text).arg(w.page)));
            const QRegularExpressionMatch m = figure.match(QString(w.text).remove(QLatin1Char(',')));
            pages[m.hasMatch() ? m.captured(1) : w.text] << w.page;
            if (m.hasMatch() && m.captured(2) == QLatin1String(".25"))
                ++whole[m.captured(1)];
            for (qsizetype at = 0; w.text.size() > keyLength && at + keyLength <= w.text.size(); ++at)
                if (keys.contains(w.text.mid(at, keyLength)))
                    pages[w.text.mid(at, keyLength)] << w.page;
        }
        QStringList divided;
        for (int i = 0; i < rows.rowCount(); ++i) {
            const QList<int> at = pages.value(rows.text(i, key)) + pages.value(QString::number(1234000 + i));
            if (pages.value(rows.text(i, key)).isEmpty() || at.size() < 2 || std::any_of(at.begin(), at.end(), [&](int p) { return p != at.first(); }))
            {
                QStringList on;
                for (int p : at)
                    on << QString::number(p);
                divided << QStringLiteral("%1 (row %2) on pages %3").arg(rows.text(i, key)).arg(i).arg(on.join(QLatin1Char('/')));
            }
        }
        QVERIFY2(divided.isEmpty(), qPrintable(file + QStringLiteral(": ") + divided.mid(0, 10).join(QStringLiteral(", "))));
        // Every figure of every row one word, never split over two lines of its cell (the
        // wide one apart, read below).
        const qsizetype figures = band.numeric.count(true);
        QStringList broken;
        for (int i = 0; i < rows.rowCount(); ++i)
            if (whole.value(QString::number(1234000 + i)) < figures - (i == wide ? 1 : 0))
                broken << QStringLiteral("row %1: %2 of %3").arg(i).arg(whole.value(QString::number(1234000 + i))).arg(figures);
        QVERIFY2(broken.isEmpty(), qPrintable(file + QStringLiteral(": figures split: ") + broken.mid(0, 10).join(QStringLiteral(", "))));
        if (wide >= 0)
            verifyOnlyTheWideCellShrinks(pdf, wide, pages.value(rows.text(wide, key)).value(0));
    }

    void unusualRowsStandWhole_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("tall");   // the row whose name and note run over more than a page (-1: none)
        // The rows' measures do not cover them: each page is found on a document of its rows.
        QTest::addColumn<bool>("pageDocuments");
        const QString head = QStringLiteral(
            "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr><th width=\"8%\">序号</th>"
            "<th width=\"22%\">单据号</th><th width=\"40%\">商品名称</th><th width=\"30%\">金额</th></tr></thead>"
            "<tr band=\"ds\"><td>[Line]</td><td>[djh]</td>");
        const QString tail = QStringLiteral("<td align=\"right\">[je|,0.00]</td></tr></table>");
        QTest::newRow("a cell of two paragraphs")
            << head + QStringLiteral("<td><p style=\"margin: 0px\">[name]</p><p style=\"margin-top: 4px; font-size: 7pt\">[note]</p></td>") + tail
            << -1 << false;
        QTest::newRow("mixed fonts in a cell")
            << head + QStringLiteral("<td><b>[name]</b> <span style=\"font-size: 7pt\">[note]</span></td>") + tail << -1 << false;
        QTest::newRow("a row taller than a page, cells of two sizes")
            << QString(head).replace(QStringLiteral("<th width=\"40%\">商品名称</th>"),
                                     QStringLiteral("<th width=\"20%\">商品名称</th><th width=\"20%\">备注</th>"))
                   + QStringLiteral("<td>[name]</td><td style=\"font-size: 7pt\">[note]</td>") + tail
            << 7 << false;
        QTest::newRow("a row taller than a page, a cell of two paragraphs")
            << head + QStringLiteral("<td><p style=\"margin: 0px\">[name]</p><p style=\"margin-top: 4px; font-size: 7pt\">[note]</p></td>") + tail
            << 7 << false;
        QTest::newRow("a picture of the row's own in each row")
            << QString(head)
                   .replace(QStringLiteral("<th width=\"8%\">序号</th>"), QStringLiteral("<th width=\"4%\"></th><th width=\"4%\">序号</th>"))
                   .replace(QStringLiteral("<tr band=\"ds\">"),
                            QStringLiteral("<tr band=\"ds\"><td><img src=\"mark.png\" width=\"4mm\" height=\"4mm\"/></td>"))
                   + QStringLiteral("<td>[name]</td>") + tail
            << -1 << false;
        // A picture each row's field chooses (most rows mark.png, every fifth a file the
        // picture rule refuses or that does not exist: nothing there) and a barcode of each
        // row's number: each row's own, read by the document of its page.
        QTest::newRow("a picture a field chooses in each row")
            << QString(head)
                   .replace(QStringLiteral("<th width=\"8%\">序号</th>"), QStringLiteral("<th width=\"4%\"></th><th width=\"4%\">序号</th>"))
                   .replace(QStringLiteral("<tr band=\"ds\">"),
                            QStringLiteral("<tr band=\"ds\"><td><img src=\"[pic]\" width=\"4mm\" height=\"4mm\"/></td>"))
                   + QStringLiteral("<td>[name]</td>") + tail
            << -1 << true;
        QTest::newRow("a barcode in each row, a trailer")
            << head + QStringLiteral("<td>[name]<br/><barcode type=\"code128\" value=\"[djh]\" width=\"40mm\" height=\"8mm\" "
                                     "text=\"no\"/></td>") + tail + QStringLiteral("<p>共 [COUNT(ds)] 张单据，完</p>")
            << -1 << true;
        QTest::newRow("the last row taller than a page, a trailer")
            << head + QStringLiteral("<td>[name] [note]</td>") + tail + QStringLiteral("<p>共 [COUNT(ds)] 张单据，完</p>")
            << 149 << false;
        QTest::newRow("columns the template gives no width, a trailer")
            << QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr><th>序号</th><th>单据号</th>"
                              "<th>商品名称</th><th>金额</th></tr></thead><tr band=\"ds\"><td>[Line]</td><td>[djh]</td>"
                              "<td>[name] [note]</td><td align=\"right\">[je|,0.00]</td></tr></table>"
                              "<p>共 [COUNT(ds)] 张单据，完</p>")
            << -1 << false;
        QTest::newRow("a row taller than a page, underlined cells of two sizes")
            << QString(head).replace(QStringLiteral("<th width=\"40%\">商品名称</th>"),
                                     QStringLiteral("<th width=\"20%\">商品名称</th><th width=\"20%\">备注</th>"))
                   + QStringLiteral("<td><u>[name]</u></td><td style=\"font-size: 7pt\"><u>[note]</u></td>") + tail
            << 7 << true;
        QTest::newRow("underlined rows, a trailer")
            << head + QStringLiteral("<td><u>[name]</u> <span style=\"font-size: 7pt\">[note]</span></td>") + tail + QStringLiteral("<p>共 [COUNT(ds)] 张单据，完</p>")
            << 149 << true;
        QTest::newRow("a table in a cell, a trailer")
            << head + QStringLiteral("<td><table><tr><td>[name]</td><td>[note]</td></tr></table></td>") + tail
                   + QStringLiteral("<p>共 [COUNT(ds)] 张单据，完</p>")
            << -1 << true;
        // Shapes of band table the filling in once wrote into the body text whole: heads as
        // plain rows, the band in a tbody, sums in a tfoot, all in a centred div that holds
        // the trailer too; labels in a center.
        QTest::newRow("a table in a div, plain head rows, sums in a tfoot, a trailer")
            << QStringLiteral("<div align=\"center\"><table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">"
                              "<tr><th width=\"8%\">序号</th><th width=\"22%\">单据号</th><th width=\"40%\">商品名称</th>"
                              "<th width=\"30%\">金额</th></tr><tbody><tr band=\"ds\"><td>[Line]</td><td>[djh]</td>"
                              "<td>[name] [note]</td>") + tail.chopped(8)
                   + QStringLiteral("</tbody><tfoot><tr><td colspan=\"3\">合计</td><td align=\"right\">[SUM(je)|#,0.00]</td>"
                                    "</tr></tfoot></table><p>共 [COUNT(ds)] 张单据，完</p></div>")
            << -1 << false;
        QTest::newRow("labels in a center, a trailer in it")
            << QStringLiteral("<center><div band=\"ds\" columns=\"3\"><p style=\"margin: 0px\">[djh]</p><p style=\"margin: 0px\">"
                              "<b>[name]</b> <span style=\"font-size: 7pt\">[note]</span></p><p style=\"margin: 0px\">[je|,0.00]</p>"
                              "</div><p>共 [COUNT(ds)] 张标签，完</p></center>")
            << -1 << false;
        QTest::newRow("labels with a picture a field chooses, a trailer")
            << QStringLiteral("<div band=\"ds\" columns=\"3\"><p style=\"margin: 0px\"><img src=\"[pic]\" width=\"4mm\" height=\"4mm\"/></p>"
                              "<p style=\"margin: 0px\">[djh]</p><p style=\"margin: 0px\">[name]</p><p style=\"margin: 0px\">[je|,0.00]</p></div>"
                              "<p>共 [COUNT(ds)] 张标签，完</p>")
            << -1 << false;
        QTest::newRow("labels with a trailer")
            << QStringLiteral("<div band=\"ds\" columns=\"3\"><p style=\"margin: 0px\">[djh]</p><p style=\"margin: 0px\"><b>[name]</b> "
                              "<span style=\"font-size: 7pt\">[note]</span></p><p style=\"margin: 0px\">[je|,0.00]</p></div>"
                              "<p>共 [COUNT(ds)] 张标签，完</p>")
            << -1 << false;
    }
    // Rows the band layout once left to a layout of the whole list (cells of several
    // paragraphs or fonts, labels followed by a trailer, a row taller than a page) printed
    // to PDF and read back: laid out row by row, each row's number on the page of its
    // figure, each text once, nothing below 6 pt; a row taller than a page breaks every cell
    // above the page's end and goes on below the repeated column heads. Rows whose measures
    // the row layout cannot take (a table in a cell; underlined text, which only a
    // document draws, in a row taller than a page) the same, laid out on documents of each
    // page's rows: the column heads on every page of rows, the trailer after the last.
    void unusualRowsStandWhole()
    {
        QFETCH(QString, body);
        QFETCH(int, tall);
        QFETCH(bool, pageDocuments);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const bool labels = body.contains(QStringLiteral("columns="));
        const int count = labels ? 240 : 150;
        RowSet rows;
        rows.setColumns({QStringLiteral("djh"), QStringLiteral("name"), QStringLiteral("note"), QStringLiteral("je"),
                         QStringLiteral("pic")},
                        {false, false, false, true, false});
        QStringList tallLines;
        for (int i = 0; i < count; ++i) {
            QString name = i % 3 == 0 ? hyphenatedName(i) + QStringLiteral("（进口礼盒装）") : QStringLiteral("商品%1").arg(i);
            QString note = QStringLiteral("备注%1").arg(i);
            if (i == tall) {
                QStringList nameLines, noteLines;
                for (int k = 1; k <= 300; ++k)
                    nameLines << QStringLiteral("Name%1").arg(k, 4, 10, QLatin1Char('0'));
                for (int k = 1; k <= 600; ++k)
                    noteLines << QStringLiteral("Note%1").arg(k, 4, 10, QLatin1Char('0'));
                name = nameLines.join(QLatin1Char(' '));
                note = noteLines.join(QLatin1Char(' '));
                tallLines = nameLines + noteLines;
            }
            const QString pic = i % 5 == 1 ? QStringLiteral("../mark.png") : i % 5 == 3 ? QStringLiteral("none.png") : QStringLiteral("mark.png");
            rows.appendRow({QStringLiteral("XT2612141%1").arg(i, 4, 10, QLatin1Char('0')), name, note, 1234000 + i + 0.25, pic});
        }
        Report r;
        QTemporaryDir dir;
        QImage mark(20, 20, QImage::Format_RGB32);
        mark.fill(Qt::red);
        QVERIFY(mark.save(dir.filePath(QStringLiteral("mark.png"))));
        const QString page = QStringLiteral("<html><head><meta name=\"page\" content=\"A4\"/><meta name=\"margins\" "
                                            "content=\"10 10 10 10\"/><style>body { font-size: 9pt; }</style></head><body>"
                                            "<p>单据列表</p>%1</body></html>").arg(body);
        QVERIFY(r.setTemplateText(page, dir.filePath(QStringLiteral("rows.fr3"))));
        r.setDataSet(QStringLiteral("ds"), rows);
        const QString pdf = printedPdf(r, dir);
        QVERIFY(!pdf.isEmpty());
        QVERIFY(r.document().isLaidOutByRows());
        QCOMPARE(r.document().isLaidOutByPageDocuments(), pageDocuments);
        QVERIFY(r.document().pageCount() >= 3);
        const QList<testenv::PdfWord> words = testenv::pdfWords(pdf);
        QVERIFY(!words.isEmpty());
        const double smallest = smallestWordHeight();
        QHash<QString, QList<int>> pages;
        QHash<int, double> lowest;   // by page: the foot of its lowest word
        static const QRegularExpression figure(QStringLiteral("^([0-9]+)(\\.[0-9]+)?$"));
        for (const testenv::PdfWord &w : words) {
            QVERIFY2(w.box.height() >= smallest - 0.01, qPrintable(QStringLiteral("%1 on page %2").arg(w.text).arg(w.page)));
            const QRegularExpressionMatch m = figure.match(QString(w.text).remove(QLatin1Char(',')));
            pages[m.hasMatch() ? m.captured(1) : w.text] << w.page;
            lowest[w.page] = qMax(lowest.value(w.page), w.box.bottom());
        }
        // Each column in one place on every page, though the template sizes none: the
        // amounts' right edges line up from the first page to the last.
        if (body.contains(QStringLiteral("张单据"))) {
            QList<double> rights;
            for (const testenv::PdfWord &w : words)
                if (w.text.startsWith(QStringLiteral("1,234,")))
                    rights << w.box.right();
            QCOMPARE(rights.size(), count);
            const auto [lo, hi] = std::minmax_element(rights.cbegin(), rights.cend());
            QVERIFY2(*hi - *lo < 0.5, qPrintable(QStringLiteral("%1 .. %2").arg(*lo).arg(*hi)));
        }
        for (int i = 0; i < count; ++i) {
            const QList<int> key = pages.value(rows.text(i, 0)), amount = pages.value(QString::number(1234000 + i));
            QVERIFY2(key.size() == 1 && amount.size() == 1 && key == amount,
                     qPrintable(QStringLiteral("row %1: %2 on %3 pages, its figure on %4").arg(i).arg(rows.text(i, 0)).arg(key.size()).arg(amount.size())));
        }
        // Each line of the tall row once, none cut at the page's end (A4 is 841.89 pt high,
        // its margin 10 mm), and the column heads again on the pages it runs on to.
        for (const QString &line : std::as_const(tallLines))
            QVERIFY2(pages.value(line).size() == 1, qPrintable(line));
        for (auto it = lowest.cbegin(); it != lowest.cend(); ++it)
            QVERIFY2(it.value() <= 841.89 - 10 / 25.4 * 72 + 0.5, qPrintable(QString::number(it.key())));
        if (tall >= 0)
            QVERIFY(pages.value(rows.text(tall, 0)) != pages.value(tallLines.last()));
        if (!labels) {
            // The column heads on every page of rows (a trailer that does not fit below the
            // last line goes on a page of its own, without them).
            const int lastOfRows = qMax(pages.value(tallLines.value(tallLines.size() - 1)).value(0),
                                        pages.value(rows.text(count - 1, 0)).value(0));
            QCOMPARE(pages.value(QStringLiteral("单据号")), [&] {
                QList<int> each;
                for (int p = 1; p <= lastOfRows; ++p)
                    each << p;
                return each;
            }());
        }
        if (body.contains(QStringLiteral("mark.png")) || body.contains(QStringLiteral("[pic]"))) {
            // Drawn on every row: red in the first column from the top of the rows down.
            const QImage last = r.document().pageImage(r.document().pageCount(), 96);
            int red = 0, pictures = 0;   // lines with red; runs of such lines, one a picture
            bool inPicture = false;
            for (int y = 0; y < last.height(); ++y) {
                bool any = false;
                for (int x = 0; x < last.width() / 8 && !any; ++x)
                    any = last.pixelColor(x, y) == QColor(Qt::red);
                red += any;
                pictures += any && !inPicture;
                inPicture = any;
            }
            QVERIFY2(labels || red > 100, qPrintable(QString::number(red)));
            if (body.contains(QStringLiteral("[pic]"))) {
                // Only the rows whose field names a picture the rule takes show one.
                int shown = 0;
                for (int i = 0; i < count; ++i)
                    shown += pages.value(rows.text(i, 0)) == QList<int>{r.document().pageCount()} && i % 5 != 1 && i % 5 != 3
                             && (!labels || i % 3 == 0);   // labels: those of the first column
                QVERIFY(shown > 0);
                QCOMPARE(pictures, shown);
            }
        }
        if (labels)
            QVERIFY(r.document().pageText(r.document().pageCount()).contains(QStringLiteral("共 %1 张标签，完").arg(count)));
        if (body.contains(QStringLiteral("张单据"))) {
            QVERIFY(r.document().pageText(r.document().pageCount()).contains(QStringLiteral("共 %1 张单据，完").arg(count)));
            // Below the last row's last line.
            const testenv::PdfWord *end = nullptr, *lastLine = nullptr;
            for (const testenv::PdfWord &w : words) {
                if (w.text == QStringLiteral("张单据，完"))
                    end = &w;
                if (w.text == (tall >= 0 ? tallLines.last() : rows.text(count - 1, 0)))
                    lastLine = &w;
            }
            QVERIFY(end && lastLine);
            QVERIFY(end->page > lastLine->page || (end->page == lastLine->page && end->box.top() >= lastLine->box.bottom()));
        }
    }

    // A list of more columns of seven-digit amounts than a portrait page holds at the
    // smallest size: the names give all they can, and the columns the page then has room
    // for print every figure whole (rather than each a part of the room and every figure
    // split: the others still split theirs at 6 pt); nothing below 6 pt.
    void figuresBeyondThePageStandWholeWhereTheyCan()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const int figures = 13;
        QStringList names{QStringLiteral("djh"), QStringLiteral("name")};
        QString heads = QStringLiteral("<th width=\"7%\">单据号</th><th width=\"8.5%\">商品名称</th>");
        QString cells = QStringLiteral("<td>[djh]</td><td>[name]</td>");
        for (int f = 0; f < figures; ++f) {
            names << QStringLiteral("je%1").arg(f);
            heads += QStringLiteral("<th width=\"6.5%\">金额%1</th>").arg(f);
            cells += QStringLiteral("<td align=\"right\">[je%1|#,0.00]</td>").arg(f);
        }
        RowSet rows;
        QVector<bool> numeric(names.size(), true);
        numeric[0] = numeric[1] = false;
        rows.setColumns(names, numeric);
        for (int i = 0; i < 40; ++i) {
            QVariantList cells{QStringLiteral("XT26%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("商品名称%1").arg(i)};
            for (int f = 0; f < figures; ++f)
                cells << 1234000 + i + 0.25;
            rows.appendRow(cells);
        }
        Report r;
        QTemporaryDir dir;
        const QString page = QStringLiteral(
            "<html><head><meta name=\"page\" content=\"A4\"/><meta name=\"margins\" content=\"10 10 10 10\"/>"
            "<style>body { font-size: 9pt; }</style></head><body><table width=\"100%\" border=\"1\" cellspacing=\"0\" "
            "cellpadding=\"2\"><thead><tr>%1</tr></thead><tr band=\"ds\">%2</tr></table></body></html>").arg(heads, cells);
        QVERIFY(r.setTemplateText(page, dir.filePath(QStringLiteral("wide.fr3"))));
        r.setDataSet(QStringLiteral("ds"), rows);
        const QString pdf = printedPdf(r, dir);
        QVERIFY(!pdf.isEmpty());
        QHash<QString, int> whole;
        for (const testenv::PdfWord &w : testenv::pdfWords(pdf)) {
            QVERIFY2(w.box.height() >= smallestWordHeight() - 0.01, qPrintable(w.text));
            if (w.text.startsWith(QLatin1String("1,234,")) && w.text.endsWith(QLatin1String(".25")))
                ++whole[w.text];
        }
        for (int i = 0; i < rows.rowCount(); ++i) {
            const int n = whole.value(QStringLiteral("1,234,%1.25").arg(i, 3, 10, QLatin1Char('0')));
            QVERIFY2(n >= 4 && n < figures, qPrintable(QStringLiteral("row %1: %2 of %3 whole").arg(i).arg(n).arg(figures)));
        }
    }

    void tableInAWrapperStandsAsWritten_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::newRow("a centred div") << "<div align=\"center\">" << "</div>";
        QTest::newRow("a center") << "<center>" << "</center>";
        QTest::newRow("a div in a div") << "<div><div align=\"right\">" << "</div></div>";
    }
    // A list whose table stands in a wrapper (a div, a center) that holds the title above
    // it: page 1's rows stand where the template puts them, as high as when the wrapper
    // ends above the table (the layout leaves the title's bottom margin out above a table
    // either way); the next pages' rows right below the column heads at the page's top.
    void tableInAWrapperStandsAsWritten()
    {
        QFETCH(QString, open);
        QFETCH(QString, close);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        RowSet rows;
        rows.setColumns({QStringLiteral("djh"), QStringLiteral("je")}, {false, true});
        for (int i = 0; i < 120; ++i)
            rows.appendRow({QStringLiteral("XT2612141%1").arg(i, 4, 10, QLatin1Char('0')), 1234000 + i + 0.25});
        const QString title = QStringLiteral("<p class=\"title\">单据列表</p><p>统计期间：2026-12-01 至 2026-12-14</p>");
        const QString table = QStringLiteral(
            "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr><th width=\"50%\">单据号</th>"
            "<th width=\"50%\">金额</th></tr></thead><tr band=\"ds\"><td>[djh]</td><td align=\"right\">[je|,0.00]</td></tr></table>");
        // Where the first two pages' first rows stand: the table in the wrapper with the
        // title, or after the wrapper closed round the title.
        const auto firstRows = [&](const QString &body) {
            Report r;
            QTemporaryDir dir;
            const QString page = QStringLiteral("<html><head><meta name=\"page\" content=\"A4\"/><meta name=\"margins\" "
                                                "content=\"10 10 10 10\"/><style>body { font-size: 9pt; } p.title { font-size: "
                                                "15pt; margin-bottom: 6px; }</style></head><body>%1</body></html>").arg(body);
            QList<double> tops{-1, -1};
            if (!r.setTemplateText(page, dir.filePath(QStringLiteral("wrapped.fr3"))))
                return tops;
            r.setDataSet(QStringLiteral("ds"), rows);
            const QString pdf = printedPdf(r, dir);
            for (const testenv::PdfWord &w : testenv::pdfWords(pdf))
                if (w.page <= 2 && tops[w.page - 1] < 0 && w.text.startsWith(QLatin1String("XT2612141")))
                    tops[w.page - 1] = w.box.top();
            return tops;
        };
        const QList<double> wrapped = firstRows(open + title + table + close);
        const QList<double> after = firstRows(open + title + close + table);
        const QList<double> alone = firstRows(open + table + close);
        QVERIFY(wrapped[0] > 0 && wrapped[1] > 0 && after[0] > 0 && alone[0] > 0);
        QVERIFY2(qAbs(wrapped[0] - after[0]) < 0.5, qPrintable(QStringLiteral("%1, %2").arg(wrapped[0]).arg(after[0])));
        QVERIFY2(qAbs(wrapped[1] - alone[0]) < 0.5, qPrintable(QStringLiteral("%1, %2").arg(wrapped[1]).arg(alone[0])));
    }

    // The sales margin list without its colour column (the screen hides it when colours are
    // off): no head, no cell, and the sums under their own columns still.
    void hiddenColumnsAreLeftOut()
    {
        Report r;
        QCOMPARE(r.load(reportDir() + QStringLiteral("xsmldjb.fr3")), Report::Loaded);
        Filled data = fill(r.templ().text(), 3);
        const int colour = data.rows.column(QStringLiteral("color_name"));
        QVERIFY(colour >= 0);
        RowSet rows;
        rows.setColumns(data.rows.columnNames(), [&] {
            QVector<bool> n;
            for (int c = 0; c < data.rows.columnCount(); ++c)
                n << data.rows.isNumeric(c);
            return n;
        }());
        for (int i = 0; i < 3; ++i) {
            QVariantList cells;
            for (int c = 0; c < data.rows.columnCount(); ++c)
                cells << (c == colour ? QVariant(QStringLiteral("天蓝色")) : data.rows.value(i, c));
            rows.appendRow(cells);
        }
        r.setDataSet(QStringLiteral("xsmldjb"), rows);
        QVERIFY(r.prepare());
        QVERIFY(r.document().text().contains(QStringLiteral("天蓝色")));
        QVERIFY(r.document().text().contains(QStringLiteral("颜色")));

        QCOMPARE(r.load(reportDir() + QStringLiteral("xsmldjb.fr3")), Report::Loaded);
        r.leaveOutFields({QStringLiteral("color_name"), QStringLiteral("id")});
        r.setDataSet(QStringLiteral("xsmldjb"), rows);
        QVERIFY(r.prepare());
        const QString text = r.document().text();
        QVERIFY2(!text.contains(QStringLiteral("天蓝色")) && !text.contains(QStringLiteral("颜色")), qPrintable(text));
        // The other heads and the footer's count and sums stay, in their order.
        testenv::verifyInOrder(text, {QStringLiteral("单据号"), QStringLiteral("销售日期"), QStringLiteral("单位"),
                                      QStringLiteral("规格型号"), QStringLiteral("客户地址"), QStringLiteral("备注"),
                                      QStringLiteral("记录数：3")});
        // The widths of the remaining heads still fill the table.
        const QString html = r.templ().dom().toString();
        double total = 0;
        static const QRegularExpression width(QStringLiteral("<th width=\"([0-9.]+)%\""));
        for (const auto &m : width.globalMatch(html))
            total += m.captured(1).toDouble();
        QVERIFY2(qAbs(total - 100) < 0.5, qPrintable(QString::number(total)));
    }

    void partsStandWhole_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("order");   // fixed texts that stand in this order around the bands
        // Each band's repetition: its document number in small print beside its goods' name
        // and amount (a whole layout kept the small first line on a page and moved the rest),
        // or in a paragraph of its own above them.
        const QString table = QStringLiteral(
            "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr><th width=\"30%\">单据号</th>"
            "<th width=\"70%\">商品名称</th></tr></thead><tr band=\"%1\"><td style=\"font-size: 6pt\">[%2]</td>"
            "<td>[name]<br/>[%3|,0.00]</td></tr></table>");
        const QString list = table.arg(QStringLiteral("ds"), QStringLiteral("djh"), QStringLiteral("je"));
        QTest::newRow("a band table in another table's cell")
            << QStringLiteral("<table width=\"100%\" border=\"0\"><tr><td>") + list + QStringLiteral("</td></tr></table><p>共完</p>")
            << QStringList{QStringLiteral("单据列表"), QStringLiteral("共完")};
        QTest::newRow("a band of div blocks")
            << QStringLiteral("<div band=\"ds\" style=\"margin-bottom: 6px\"><p style=\"margin: 0px\">[djh]</p>"
                              "<p style=\"margin: 0px\">[name]</p><p style=\"margin: 0px\">[je|,0.00]</p></div><p>共完</p>")
            << QStringList{QStringLiteral("单据列表"), QStringLiteral("共完")};
        QTest::newRow("a band of paragraphs")
            << QStringLiteral("<p band=\"ds\">[djh] [name]<br/>[je|,0.00]</p><p>共完</p>")
            << QStringList{QStringLiteral("单据列表"), QStringLiteral("共完")};
        QTest::newRow("a second band after the first")
            << list + QStringLiteral("<p>中间</p>") + table.arg(QStringLiteral("ds2"), QStringLiteral("djh2"), QStringLiteral("je2"))
                   + QStringLiteral("<p>共完</p>")
            << QStringList{QStringLiteral("单据列表"), QStringLiteral("中间"), QStringLiteral("共完")};
        // Above a longer list: once written out above its table, its rows past page 1 lost.
        QTest::newRow("a shorter band above the list, longer than a page")
            << table.arg(QStringLiteral("ds2"), QStringLiteral("djh2"), QStringLiteral("je2")) + QStringLiteral("<p>中间</p>") + list
                   + QStringLiteral("<p>共完</p>")
            << QStringList{QStringLiteral("单据列表"), QStringLiteral("中间"), QStringLiteral("共完")};
        QTest::newRow("labels after the list")
            << list + QStringLiteral("<p>中间</p><div band=\"ds2\" columns=\"3\"><p style=\"margin: 0px\">[djh2]</p>"
                                     "<p style=\"margin: 0px\">[name]</p><p style=\"margin: 0px\">[je2|,0.00]</p></div><p>共完</p>")
            << QStringList{QStringLiteral("单据列表"), QStringLiteral("中间"), QStringLiteral("共完")};
        // A band table of six columns of seven-digit amounts beside its names: fitted as a
        // list's own table is, each figure whole, none below 6 pt, nothing beyond the page's
        // edge (laid out with the template's widths, each figure widened its column and the
        // table ran off the page).
        QString figureHeads, figureCells;
        for (int i = 0; i < 6; ++i) {
            figureHeads += QStringLiteral("<th width=\"10%\">金额</th>");
            figureCells += QStringLiteral("<td align=\"right\">[%3|,0.00]</td>");
        }
        const QString figures = QStringLiteral(
            "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr><th width=\"16%\">单据号</th>"
            "<th width=\"24%\">商品名称</th>%4</tr></thead><tr band=\"%1\"><td>[%2]</td><td>[name]</td>%5</tr></table>");
        QTest::newRow("a band table of figures in another table's cell")
            << QStringLiteral("<table width=\"100%\" border=\"0\"><tr><td>")
                   + QString(figures).replace(QLatin1String("%4"), figureHeads).replace(QLatin1String("%5"), figureCells)
                         .arg(QStringLiteral("ds"), QStringLiteral("djh"), QStringLiteral("je"))
                   + QStringLiteral("</td></tr></table><p>共完</p>")
            << QStringList{QStringLiteral("单据列表"), QStringLiteral("共完")};
        QTest::newRow("a second band, a table of figures")
            << list + QStringLiteral("<p>中间</p>")
                   + QString(figures).replace(QLatin1String("%4"), figureHeads).replace(QLatin1String("%5"), figureCells)
                         .arg(QStringLiteral("ds2"), QStringLiteral("djh2"), QStringLiteral("je2"))
                   + QStringLiteral("<p>共完</p>")
            << QStringList{QStringLiteral("单据列表"), QStringLiteral("中间"), QStringLiteral("共完")};
        QTest::newRow("no band, long fixed text") << QString() << QStringList{QStringLiteral("单据列表"), QStringLiteral("共完")};
        // A table of fixed rows longer than a page (no band; some rows of several lines):
        // once one part, laid out whole and divided inside a row.
        QTest::newRow("no band, a long fixed table")
            << QStringLiteral("fixed table") << QStringList{QStringLiteral("单据列表"), QStringLiteral("共完")};
        QTest::newRow("no band, a long fixed table in a division")
            << QStringLiteral("fixed table in a division") << QStringList{QStringLiteral("单据列表"), QStringLiteral("共完")};
        QTest::newRow("no band, a long fixed table in another table's cell")
            << QStringLiteral("fixed table in another table's cell") << QStringList{QStringLiteral("单据列表"), QStringLiteral("共完")};

    }
    // A body that is not one band's table (a band table in another table's cell, a band of
    // blocks, two bands, none at all) printed to PDF and read back: each repetition of a
    // band whole on one page (its number on the page of its amount), each text once in the
    // text layer, the fixed texts around the bands in their order.
    void partsStandWhole()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, order);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const int count = 150, count2 = 100;   // the second band: fewer rows, more than a page
        RowSet rows, rows2;
        rows.setColumns({QStringLiteral("djh"), QStringLiteral("name"), QStringLiteral("je")}, {false, false, true});
        rows2.setColumns({QStringLiteral("djh2"), QStringLiteral("name"), QStringLiteral("je2")}, {false, false, true});
        QStringList keys, figures;
        for (int i = 0; i < count; ++i) {
            const QString name = i % 3 == 0 ? hyphenatedName(i) + QStringLiteral("（进口礼盒装）") : QStringLiteral("商品%1").arg(i);
            rows.appendRow({QStringLiteral("XT2612141%1").arg(i, 4, 10, QLatin1Char('0')), name, 1234000 + i + 0.25});
            if (i < count2)
                rows2.appendRow({QStringLiteral("YT2612141%1").arg(i, 4, 10, QLatin1Char('0')), name, 7654000 + i + 0.25});
        }
        const bool fixedOnly = body.isEmpty(), fixedTable = body.startsWith(QLatin1String("fixed table"));
        // The elements around a fixed table, and their end tags.
        const QHash<QString, QPair<QString, QString>> around{
            {QStringLiteral("a division"), {QStringLiteral("<div style=\"margin-left: 8px\"><p>明细</p>"), QStringLiteral("</div>")}},
            {QStringLiteral("another table's cell"),
             {QStringLiteral("<table width=\"100%\" border=\"1\"><tr><td><p>明细</p>"), QStringLiteral("</td></tr></table>")}}};
        const QPair<QString, QString> wrapper = around.value(body.section(QStringLiteral(" in "), 1));
        if (fixedTable)
            body = wrapper.first + QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\"><thead><tr><th>单据号</th>"
                                  "<th>商品名称</th><th>金额</th></tr></thead><tbody>");
        for (int i = 0; i < count; ++i) {
            keys << rows.text(i, 0);
            figures << QString::number(1234000 + i);
            if (fixedOnly)
                body += QStringLiteral("<div><p style=\"margin: 0px\">%1</p><p style=\"margin: 0px\">%2</p><p>%3</p></div>")
                            .arg(keys.last(), rows.text(i, 1), figures.last());
            if (fixedTable)
                body += QStringLiteral("<tr><td style=\"font-size: 6pt\">%1</td><td>%2%3</td><td>%4</td></tr>")
                            .arg(keys.last(), rows.text(i, 1), i % 7 == 0 ? QStringLiteral("<br/>产地<br/>规格<br/>包装") : QString(),
                                 figures.last());
        }
        if (fixedTable)
            body += QStringLiteral("</tbody></table>") + wrapper.second;
        if (fixedOnly || fixedTable)
            body += QStringLiteral("<p>共完</p>");
        // The keys in print order: the band written first, then the other.
        const qsizetype second = body.indexOf(QStringLiteral("ds2"));
        const bool secondFirst = second >= 0 && second < body.indexOf(QStringLiteral("\"ds\""));
        const int firstCount = secondFirst ? count2 : count;
        for (int i = 0; second >= 0 && i < count2; ++i) {
            keys.insert(secondFirst ? i : keys.size(), rows2.text(i, 0));
            figures.insert(secondFirst ? i : figures.size(), QString::number(7654000 + i));
        }
        Report r;
        QTemporaryDir dir;
        const QString page = QStringLiteral("<html><head><meta name=\"page\" content=\"A5\"/><meta name=\"margins\" "
                                            "content=\"10 10 10 10\"/><style>body { font-size: 9pt; }</style></head><body>"
                                            "<p>单据列表</p>%1</body></html>").arg(body);
        QVERIFY(r.setTemplateText(page, dir.filePath(QStringLiteral("parts.fr3"))));
        r.setDataSet(QStringLiteral("ds"), rows);
        r.setDataSet(QStringLiteral("ds2"), rows2);
        const QString pdf = printedPdf(r, dir);
        QVERIFY(!pdf.isEmpty());
        QVERIFY(r.document().isLaidOutInParts());
        QVERIFY(r.document().pageCount() >= 3);
        QHash<QString, QList<int>> pages;
        QHash<QString, int> at;   // where a text first stands in the text layer
        static const QRegularExpression figure(QStringLiteral("^([0-9]+)(\\.[0-9]+)?$"));
        const QList<testenv::PdfWord> words = testenv::pdfWords(pdf);
        for (qsizetype i = 0; i < words.size(); ++i) {
            const QRegularExpressionMatch m = figure.match(QString(words[i].text).remove(QLatin1Char(',')));
            const QString text = m.hasMatch() ? m.captured(1) : words[i].text;
            pages[text] << words[i].page;
            if (!at.contains(text))
                at.insert(text, int(i));
        }
        const auto pageList = [](const QList<int> &on) {
            QStringList each;
            for (int p : on)
                each << QString::number(p);
            return each.join(QLatin1Char('/'));
        };
        // Each amount as many times as its band's row shows it, whole, on its number's page.
        const auto shown = [&](qsizetype i) {
            const bool ofSecond = second >= 0 && (secondFirst ? i < count2 : i >= count);
            return qMax<qsizetype>(1, body.count(ofSecond ? QStringLiteral("[je2|") : QStringLiteral("[je|")));
        };
        QStringList divided;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QList<int> key = pages.value(keys[i]), amount = pages.value(figures[i]);
            if (key.size() != 1 || amount.size() != shown(i) || amount.count(key.value(0)) != amount.size())
                divided << QStringLiteral("%1 on page %2, its amount on %3").arg(keys[i], pageList(key), pageList(amount));
        }
        QVERIFY2(divided.isEmpty(), qPrintable(divided.mid(0, 5).join(QStringLiteral("; "))));
        // Every word readable and on the paper: none below 6 pt, none beyond the right margin
        // (A5, 10 mm).
        const double right = (148 - 10) / 25.4 * 72 + 1;
        QStringList unreadable;
        for (const testenv::PdfWord &w : words)
            if (w.box.height() < smallestWordHeight() - 0.01 || w.box.right() > right)
                unreadable << QStringLiteral("%1 (%2 high, to %3 pt, page %4)").arg(w.text).arg(w.box.height()).arg(w.box.right()).arg(w.page);
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.mid(0, 5).join(QStringLiteral("; "))));
        // The fixed texts once each, around the bands: the first before the first number, the
        // last after the last, one between the two bands.
        for (const QString &text : std::as_const(order))
            QVERIFY2(pages.value(text).size() == 1, qPrintable(text));
        QVERIFY(at.value(order.first()) < at.value(keys.first()));
        QVERIFY(at.value(order.last()) > at.value(keys.last()));
        if (order.size() == 3) {
            QVERIFY(at.value(order[1]) > at.value(keys[firstCount - 1]));
            QVERIFY(at.value(order[1]) < at.value(keys[firstCount]));
        }
        // The column heads on every page of a band's table rows.
        if (body.contains(QStringLiteral("<thead>")) && order.size() == 2)
            QVERIFY(pages.value(QStringLiteral("单据号")).size() >= r.document().pageCount() - 1);
    }
};

QTEST_MAIN(TestPrintedFigures)
#include "tst_printedfigures.moc"
