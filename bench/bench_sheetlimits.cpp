// Peak memory and time of reading hostile and ordinary .xlsx files into the import table,
// each read in a process of its own (peak RSS is a high-water mark per process). The
// baseline is a 100-row workbook read the same way.
//
//   bench_sheetlimits              runs every case
//   bench_sheetlimits --read FILE  (what each case's process does)

#include "bench/peakmemory.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "tests/common/xlsxfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using xlsxfixture::columnName;

// Rows 2.. of n cells each (numbers), starting at column first.
QByteArray rows(int count, int cells, int first = 0)
{
    // Row r of the data is written as sheet row r+1, so the data starts under header row 1; the
    // cell in column c holds r*7+c, e.g. count=2, cells=1 gives rows 2 and 3 holding 7 and 14.
    QByteArray out;
    for (int r = 1; r <= count; ++r) {
        out += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int c = 0; c < cells; ++c)
            out += "<c r=\"" + columnName(first + c) + QByteArray::number(r + 1) + "\"><v>" + QByteArray::number(r * 7 + c)
                + "</v></c>";
        out += "</row>";
    }
    return out;
}

// One inline-string cell per column, always from column 0 in row 1, even when rows() puts the data
// further right.
QByteArray header(int cells)
{
    QByteArray out = "<row r=\"1\">";
    for (int c = 0; c < cells; ++c)
        out += "<c r=\"" + columnName(c) + "1\" t=\"inlineStr\"><is><t>col" + QByteArray::number(c) + "</t></is></c>";
    return out + "</row>";
}

int readOne(const QString &path)
{
    // Each case's process reads one file, so it adds this in-memory SQLite connection only once.
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    d.setDatabaseName(QStringLiteral(":memory:"));
    d.open();
    QElapsedTimer t;
    t.start();
    QString outcome;
    try {
        outcome = QStringLiteral("read into ") + spreadsheet::loadFirstSheet(path, d);
    } catch (const spreadsheet::SheetError &e) {
        // A refusal is cut down to the text before the first of the two separators, so the table
        // shows a short outcome.
        outcome = e.message().section(QStringLiteral("，不能"), 0, 0).section(QStringLiteral("："), 0, 0);
    }
    // Prints "time|MB|outcome"; the parent splits this line at '|'. Peak RSS is the process's
    // high-water mark in KB, divided down to whole MB.
    std::printf("%.0f ms|%ld MB|%s\n", double(t.nsecsElapsed()) / 1e6, peakmemory::peakKb() / 1024,
                qPrintable(outcome));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Child mode: exactly "--read FILE" reads that one file and exits.
    if (argc == 3 && QByteArray(argv[1]) == "--read")
        return readOne(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir dir;
    struct Case {
        const char *name;
        QList<xlsxfixture::Part> parts;
        // Left empty, the written zip is used as it stands.
        QString lieAbout = {};   // a part whose declared size is set small
    };
    const QByteArray emptyRow = "<row><c><v>1</v></c></row>";
    // The 26-byte empty row repeated (500<<20)/26 = 20164923 times makes the 500 MB sheet.
    QList<Case> cases{
        {"baseline: 100 rows x 10 columns", xlsxfixture::workbook(header(10) + rows(100, 10))},
        {"100,000 rows x 10 columns", xlsxfixture::workbook(header(10) + rows(100000, 10))},
        {"300,000 rows x 10 columns", xlsxfixture::workbook(header(10) + rows(300000, 10))},
        {"one cell a row in column 256, 100,000 rows", xlsxfixture::workbook(header(1) + rows(100000, 1, 255))},
        {"one cell a row in column 16384, 100,000 rows", xlsxfixture::workbook(header(1) + rows(100000, 1, 16383))},
        {"500 MB unpacked, declared", xlsxfixture::workbook(header(1), emptyRow, (500LL << 20) / emptyRow.size())},
        {"500 MB unpacked, declared small", xlsxfixture::workbook(header(1), emptyRow, (500LL << 20) / emptyRow.size()),
         QStringLiteral("xl/worksheets/sheet1.xml")},
    };
    std::printf("%-46s %10s %8s %10s  %s\n", "case", "file", "time", "peak RSS", "outcome");
    for (const Case &c : cases) {
        // Every case overwrites the same file in the temporary folder.
        const QString path = dir.filePath(QStringLiteral("case.xlsx"));
        xlsxfixture::write(path, c.parts);
        // Reads the zip back, sets the named part's declared size to 1000 and writes it again;
        // opening with WriteOnly truncates the old bytes first.
        if (!c.lieAbout.isEmpty()) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            QByteArray zip = f.readAll();
            f.close();
            xlsxfixture::setDeclaredSize(zip, c.lieAbout, 1000);
            f.open(QIODevice::WriteOnly);
            f.write(zip);
        }
        QProcess p;
        // Runs this same program in child mode, so each case's peak memory starts from a fresh
        // process.
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read"), path});
        p.waitForFinished(-1);
        // value() gives an empty string for a missing field, so a child that printed nothing still
        // leaves a row.
        const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char('|'));
        std::printf("%-46s %7lld KB %8s %10s  %s\n", c.name, QFileInfo(path).size() / 1024,
                    qPrintable(out.value(0)), qPrintable(out.value(1)), qPrintable(out.value(2)));
        // Flushed so each line shows as soon as its case finishes.
        std::fflush(stdout);
    }
    return 0;
}
