// List prints at scale: prepare, the first page's picture (what the preview shows first),
// the last page's, the whole PDF, and the peak memory of the run, told apart into what the
// data set took before the print and what the print took above it; each run in a process
// of its own so that its peak memory is its own. The floor, measured in the same run, is
// formatting the same cells as text (what the report cannot do without), and for the lists
// of other templates the stock list (kccx.fr3) at the same rows.
//
//   bench_report [rows ...]              the stock list (default 2000 20000 100000)
//   bench_report --documents [rows ...]  the same, each page's rows drawn through a
//                                        document of the page (as before rows were drawn
//                                        directly)
//   bench_report --lists [rows] [template ...]  the stock list, then the ledger detail
//                                        (jxcmxb.fr3) and the templates named (of
//                                        runtime/report, or by absolute path, e.g.
//                                        tests/platform/fixtures/tableincell.fr3, or
//                                        kccx-framed.fr3 and kccx-blocks.fr3 there: lists
//                                        laid out in parts; kccx-incell.fr3, the stock
//                                        list in a table that frames nothing), at rows
//                                        (default 30000), each against the stock list
//   bench_report --templates [rows]      every template of runtime/report at rows (default
//                                        3000), each against the stock list, slowest last
//   JXC_BENCH_SHOTS=<folder>             keeps pictures of pages 1, 2 and the last, the PDF
//                                        and every page's text and picture checksum
//   bench_report --preview <rows>        opens the preview of the stock list, for a look
//
// The rows of a template other than the stock list are made up from its band's fields
// (tests/common/bandrows.h). The templates are read from $JXC_RUNTIME_DIR/report
// (JXC_RUNTIME_DIR=<checkout>/runtime). Compare processor times: on a busy machine the
// wall-clock times of a PDF vary several-fold.

#include "bench/cputime.h"
#include "bench/peakmemory.h"
#include "platform/data/displayformat.h"
#include "platform/report/report.h"
#include "platform/system/seams.h"
#include "tests/common/bandrows.h"
#include "tests/common/goodslist.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

const QString kStockList = QStringLiteral("kccx.fr3");

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// A template of runtime/report by its name, or any other by its absolute path.
QString templatePath(const QString &file)
{
    return QFileInfo(file).isAbsolute() ? file : testenv::runtimeSourceDir() + QStringLiteral("report/") + file;
}

// The cells of every row as text: figures through a number format, texts escaped.
double baseline(const RowSet &rows)
{
    QElapsedTimer t;
    t.start();
    qsizetype chars = 0;
    const QString money = QStringLiteral("#,0.00;-#,0.00");
    for (int r = 0; r < rows.rowCount(); ++r)
        for (int c = 0; c < rows.columnCount(); ++c)
            chars += rows.isNumeric(c) ? displayformat::formatNumber(rows.value(r, c).toDouble(), money).size()
                                       : rows.text(r, c).toHtmlEscaped().size();
    const double spent = ms(t);
    return chars > 0 ? spent : 0;
}

// One template at count rows. Prints a line of figures and, last, "= <processor ms>".
int runOne(const QString &file, int count, bool documents)
{
    QFile f(templatePath(file));
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    QString dataSet = QStringLiteral("frxDB_Goods");
    RowSet rows;
    if (file == kStockList) {
        rows = goodslist::rows(count);
    } else {
        const bandrows::Band band = bandrows::bandOf(QString::fromUtf8(f.readAll()));
        if (band.dataSet.isEmpty())
            return 1;
        dataSet = band.dataSet;
        rows = bandrows::rows(band, count);
    }
    DataSet q(QStringLiteral("Q_Bench"));
    q.setRows(rows);
    const double base = baseline(q.rows());
    // The rows are the print's input, made before it: what the process holds now is the
    // data set's, and the peak above it the print's own.
    const long inputKb = peakmemory::residentKb();

    const double cpu0 = cputime::ms();
    report::Report r;
    if (r.load(templatePath(file)) != report::Report::Loaded)
        return 1;
    r.setVariable(QStringLiteral("goodsclass"), QStringLiteral("'全部'"));
    r.setVariable(QStringLiteral("date1"), QStringLiteral("'2026-01-01'"));
    r.setVariable(QStringLiteral("date2"), QStringLiteral("'2026-12-31'"));
    r.setDataSet(dataSet, &q);
    QElapsedTimer t;
    t.start();
    r.prepare();
    const double prepare = ms(t);
    auto &doc = const_cast<report::ReportDocument &>(r.document());
    doc.setDirectRowPainting(!documents);
    t.restart();
    const QImage first = doc.pageImage(1, 96);
    const double firstPage = ms(t);
    t.restart();
    const QImage last = doc.pageImage(doc.pageCount(), 96);
    const double lastPage = ms(t);
    // The PDF is written in memory before its file (its text layer is repaired first): what
    // the print holds besides grows with the PDF, not with the rows.
    const long laidOutKb = peakmemory::peakKb();
    QTemporaryDir dir;
    const QString name = QFileInfo(file).completeBaseName();
    const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
    t.restart();
    doc.exportPdf(pdf, name);
    const double pdfMs = ms(t);
    const double cpu = cputime::ms() - cpu0;
    const QString shots = qEnvironmentVariable("JXC_BENCH_SHOTS");
    if (!shots.isEmpty()) {
        first.save(QStringLiteral("%1/%2-%3-p1.png").arg(shots, name).arg(count));
        if (doc.pageCount() > 1)
            doc.pageImage(2, 96).save(QStringLiteral("%1/%2-%3-p2.png").arg(shots, name).arg(count));
        last.save(QStringLiteral("%1/%2-%3-last.png").arg(shots, name).arg(count));
        QFile::copy(pdf, QStringLiteral("%1/%2-%3.pdf").arg(shots, name).arg(count));
        // Every page's text and a checksum of its picture, to compare one way of laying a
        // list out with another.
        QFile texts(QStringLiteral("%1/%2-%3-pages.txt").arg(shots, name).arg(count));
        if (texts.open(QIODevice::WriteOnly))
            for (int page = 1; page <= doc.pageCount(); ++page) {
                const QImage image = doc.pageImage(page, 96);
                const QByteArray sum = QCryptographicHash::hash(
                    QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Md5);
                texts.write(QStringLiteral("--- page %1 picture %2\n%3\n")
                                .arg(page)
                                .arg(QString::fromLatin1(sum.toHex()), doc.pageText(page))
                                .toUtf8());
            }
    }
    std::printf("%-14s %7d rows %5d pages  floor (cells as text) %7.1f ms | prepare %8.1f ms | first page %6.1f ms | "
                "last page %6.1f ms | PDF %9.1f ms, %5.1f MB | processor %9.1f ms (%.3f ms a row) | peak memory "
                "%6.1f MB (data set %.1f MB, print %.1f MB, of it %.1f MB before the PDF) | %s%s\n",
                qPrintable(QFileInfo(file).fileName()), count, doc.pageCount(), base, prepare, firstPage, lastPage, pdfMs,
                QFileInfo(pdf).size() / 1048576.0, cpu, cpu / count, peakmemory::peakKb() / 1024.0,
                inputKb / 1024.0, (peakmemory::peakKb() - inputKb) / 1024.0, (laidOutKb - inputKb) / 1024.0,
                doc.isLaidOutByPageDocuments() ? "on page documents"
                : doc.isLaidOutByRows()       ? "row by row"
                : doc.isLaidOutInParts()      ? "in parts"
                                              : "whole document", documents ? ", pages through documents" : "");
    std::printf("= %.1f\n", cpu);
    return 0;
}

// Runs one template in a process of its own; its processor time (-1 when it failed).
double runChild(const QString &self, const QString &file, int count, bool documents)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(self, {QStringLiteral("--one"), file, QString::number(count),
                   documents ? QStringLiteral("documents") : QStringLiteral("direct")});
    p.waitForFinished(-1);
    double cpu = -1;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("= "))
            cpu = line.mid(2).toDouble();
        else if (!line.isEmpty() && !line.startsWith("QStandardPaths"))
            std::printf("%s\n", line.constData());
    }
    std::fflush(stdout);
    return p.exitCode() == 0 ? cpu : -1;
}

int usage()
{
    std::fprintf(stderr, "usage: bench_report [--documents] [rows ...] | --lists [rows] [template ...] | "
                         "--templates [rows] | --preview <rows>\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testenv::init();
    seams::setFixedNow(QDateTime(QDate(2024, 1, 2), QTime(9, 30)));
    QStringList args = app.arguments().mid(1);
    const QString self = app.applicationFilePath();
    if (args.size() == 4 && args[0] == QLatin1String("--one"))
        return runOne(args[1], args[2].toInt(), args[3] == QLatin1String("documents"));
    if (args.size() == 2 && args[0] == QLatin1String("--preview")) {
        seams::setTestMode(false);
        DataSet q(QStringLiteral("Q_Kccx"));
        q.setRows(goodslist::rows(args[1].toInt()));
        report::Report r;
        r.load(templatePath(kStockList));
        r.setVariable(QStringLiteral("goodsclass"), QStringLiteral("'全部'"));
        r.setDataSet(QStringLiteral("frxDB_Goods"), &q);
        return r.showPreview() ? 0 : 1;
    }
    const auto rowsArg = [&](int fallback) {
        if (args.size() < 2)
            return fallback;
        bool ok = false;
        const int n = args[1].toInt(&ok);
        return ok && n > 0 ? n : -1;
    };
    if (!args.isEmpty() && args[0] == QLatin1String("--lists")) {
        const int count = rowsArg(30000);
        if (count < 0)
            return usage();
        QStringList files = {QStringLiteral("jxcmxb.fr3")};
        files += args.mid(2);
        const double floor = runChild(self, kStockList, count, false);
        for (const QString &file : files) {
            const double cpu = runChild(self, file, count, false);
            if (cpu >= 0 && floor > 0)
                std::printf("  %s against the stock list at %d rows: %.2fx\n", qPrintable(QFileInfo(file).fileName()), count,
                            cpu / floor);
        }
        return 0;
    }
    if (!args.isEmpty() && args[0] == QLatin1String("--templates")) {
        const int count = rowsArg(3000);
        if (count < 0)
            return usage();
        QList<QPair<double, QString>> times;
        const QStringList files = QDir(testenv::runtimeSourceDir() + QStringLiteral("report"))
                                      .entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
        // The stock list first: every other template's time a row against it, in the same run.
        const double floor = runChild(self, kStockList, count, false);
        for (const QString &file : files)
            if (file != kStockList)
                times.append({runChild(self, file, count, false), file});
        std::sort(times.begin(), times.end());
        std::printf("against the stock list (%.0f ms) at %d rows, slowest last:\n", floor, count);
        for (const auto &[cpu, file] : std::as_const(times))
            std::printf("  %-14s %9.0f ms  %.2fx%s\n", qPrintable(file), cpu, floor > 0 ? cpu / floor : 0.0,
                        cpu < 0 ? "  failed" : "");
        return 0;
    }
    const bool documents = !args.isEmpty() && args[0] == QLatin1String("--documents");
    if (documents)
        args.removeFirst();
    if (args.isEmpty())
        args = {QStringLiteral("2000"), QStringLiteral("20000"), QStringLiteral("100000")};
    for (const QString &count : args) {
        bool ok = false;
        if (count.toInt(&ok) <= 0 || !ok)
            return usage();
        runChild(self, kStockList, count.toInt(), documents);
    }
    return 0;
}
