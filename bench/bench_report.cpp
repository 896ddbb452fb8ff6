// The stock list print (kccx.fr3) over a goods list of 2,000 / 20,000 / 100,000 rows:
// prepare, the first page's picture (what the preview shows first), the last page's, the
// whole PDF, and the peak memory of the run. Each size runs in a process of its own so that
// its peak memory is its own. The baseline, measured in the same run, is formatting the
// same cells as text (what the report cannot do without).
//
//   bench_report [rows ...]        (default 2000 20000 100000)
//   bench_report --documents [rows ...]  the same, each page's rows drawn through a
//                                  document of the page (as before rows were drawn directly)
//   JXC_BENCH_SHOTS=<folder>       keeps pictures of pages 1, 2 and the last
//   bench_report --preview <rows>  opens the preview of that list, for a look by hand

#include "bench/peakmemory.h"
#include "platform/data/displayformat.h"
#include "platform/report/report.h"
#include "platform/system/seams.h"
#include "tests/common/goodslist.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Processor time of this process (the machine may be busy with other work).
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The cells of every row formatted as the template formats them.
double baseline(const RowSet &rows)
{
    QElapsedTimer t;
    t.start();
    qsizetype chars = 0;
    const QString two = QStringLiteral("#0.00;-#0.00"), money = QStringLiteral("#,0.00;-#,0.00");
    for (int r = 0; r < rows.rowCount(); ++r) {
        for (int c = 0; c < 5; ++c)
            chars += rows.text(r, c).toHtmlEscaped().size();
        chars += displayformat::formatNumber(rows.value(r, 5).toDouble(), two).size();
        for (int c = 6; c < 10; ++c)
            chars += displayformat::formatNumber(rows.value(r, c).toDouble(), money).size();
        chars += rows.text(r, 10).size();
    }
    const double spent = ms(t);
    return chars > 0 ? spent : 0;
}

int runOne(int count, bool documents)
{
    DataSet q(QStringLiteral("Q_Kccx"));
    q.setRows(goodslist::rows(count));
    const double base = baseline(q.rows());

    report::Report r;
    if (r.load(testenv::runtimeSourceDir() + QStringLiteral("report/kccx.fr3")) != report::Report::Loaded)
        return 1;
    r.setVariable(QStringLiteral("goodsclass"), QStringLiteral("'全部'"));
    r.setDataSet(QStringLiteral("frxDB_Goods"), &q);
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
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("kccx.pdf"));
    t.restart();
    const double cpu = cpuMs();
    doc.exportPdf(pdf, QStringLiteral("kccx"));
    const double pdfMs = ms(t);
    const double pdfCpu = cpuMs() - cpu;
    const QString shots = qEnvironmentVariable("JXC_BENCH_SHOTS");
    if (!shots.isEmpty()) {
        first.save(QStringLiteral("%1/kccx-%2-p1.png").arg(shots).arg(count));
        doc.pageImage(2, 96).save(QStringLiteral("%1/kccx-%2-p2.png").arg(shots).arg(count));
        last.save(QStringLiteral("%1/kccx-%2-last.png").arg(shots).arg(count));
        QFile::copy(pdf, QStringLiteral("%1/kccx-%2.pdf").arg(shots).arg(count));
    }
    std::printf("%7d rows %5d pages  baseline %8.1f ms | prepare %8.1f ms (%5.1fx) | first page %6.1f ms | last page "
                "%6.1f ms | PDF %9.1f ms (%5.1fx; processor %9.1f ms), %6.1f MB | peak memory %6.1f MB | %s%s\n",
                count, doc.pageCount(), base, prepare, prepare / qMax(base, 0.001), firstPage, lastPage, pdfMs,
                pdfMs / qMax(base, 0.001), pdfCpu, QFileInfo(pdf).size() / 1048576.0, peakmemory::peakKb() / 1024.0,
                doc.isLaidOutByRows() ? "row by row" : "whole document", documents ? ", pages through documents" : "");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testenv::init();
    seams::setFixedNow(QDateTime(QDate(2024, 1, 2), QTime(9, 30)));
    QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--one"))
        return runOne(args[1].toInt(), args[2] == QLatin1String("documents"));
    if (args.size() == 2 && args[0] == QLatin1String("--preview")) {
        seams::setTestMode(false);
        DataSet q(QStringLiteral("Q_Kccx"));
        q.setRows(goodslist::rows(args[1].toInt()));
        report::Report r;
        r.load(testenv::runtimeSourceDir() + QStringLiteral("report/kccx.fr3"));
        r.setVariable(QStringLiteral("goodsclass"), QStringLiteral("'全部'"));
        r.setDataSet(QStringLiteral("frxDB_Goods"), &q);
        return r.showPreview() ? 0 : 1;
    }
    const bool documents = !args.isEmpty() && args[0] == QLatin1String("--documents");
    if (documents)
        args.removeFirst();
    if (args.isEmpty())
        args = {QStringLiteral("2000"), QStringLiteral("20000"), QStringLiteral("100000")};
    for (const QString &count : args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(app.applicationFilePath(),
                {QStringLiteral("--one"), count, documents ? QStringLiteral("documents") : QStringLiteral("direct")});
        p.waitForFinished(-1);
    }
    return 0;
}
