// Every list and document template of runtime/report printed over rows of a shop that
// has grown (seven-digit amounts, a hundred thousand pieces, long document numbers) and
// read back from its PDF: each figure, date, number and code stands whole on paper, never
// split over two lines. And a list print leaves out the columns its screen hides.

#include "platform/report/report.h"
#include "platform/report/reporttemplate.h"
#include "tests/common/reportcheck.h"
#include "tests/common/testenv.h"

#include <QDir>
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

} // namespace

class TestPrintedFigures : public QObject
{
    Q_OBJECT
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
        for (const char *v : {"date1", "date2", "jhDate"})
            r.setVariable(QString::fromLatin1(v), QStringLiteral("'2026-12-14'"));
        QVERIFY(r.prepare());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        QVERIFY(r.exportPdf(pdf));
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
};

QTEST_MAIN(TestPrintedFigures)
#include "tst_printedfigures.moc"
