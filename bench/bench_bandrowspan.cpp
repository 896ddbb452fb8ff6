// A table band whose row has a cell spanning rows (rowspan="60"), against the same band
// without the span as the baseline, both in this run: time to fill in and lay out
// (prepare) and to export the PDF, for the rows given (default 5,000).
//
//   bench_bandrowspan [rows]

#include "bench/benchargs.h"
#include "platform/report/report.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

struct Figures {
    double prepare = 0, pdf = 0;
    int pages = 0;
};

Figures run(const QString &cellAttributes, const RowSet &rows, const QTemporaryDir &dir)
{
    report::Report r;
    r.setDataSet(QStringLiteral("ds"), rows);
    const QString body = QStringLiteral("<table border=\"1\" width=\"100%\"><thead><tr><th>编号</th><th>名称</th></tr></thead>"
                                        "<tr band=\"ds\"><td %1>[a]</td><td>[b]</td></tr></table>")
                             .arg(cellAttributes);
    if (!r.setTemplateText(QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>"),
                           dir.filePath(QStringLiteral("t.fr3")))) {
        std::printf("refused: %s\n", qPrintable(r.lastError().text()));
        return {};
    }
    Figures f;
    QElapsedTimer t;
    t.start();
    r.prepare();
    f.prepare = double(t.nsecsElapsed()) / 1e6;
    f.pages = r.document().pageCount();
    t.restart();
    r.exportPdf(dir.filePath(QStringLiteral("t.pdf")));
    f.pdf = double(t.nsecsElapsed()) / 1e6;
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int count = 5000;
    if (!benchargs::readSizes(argc, argv, "bench_bandrowspan [rows]", {&count}))
        return 2;
    testenv::init();
    QTemporaryDir dir;
    RowSet rows;
    rows.setColumns({QStringLiteral("a"), QStringLiteral("b")});
    for (int i = 0; i < count; ++i)
        rows.appendRow({QStringLiteral("SP%1").arg(i + 1, 6, 10, QLatin1Char('0')), QStringLiteral("第%1行的商品").arg(i + 1)});
    run(QString(), rows, dir);   // warm-up: fonts load at the first layout
    const Figures base = run(QString(), rows, dir);
    const Figures span = run(QStringLiteral("rowspan=\"60\""), rows, dir);
    std::printf("%d band rows\n%-22s %12s %12s %8s\n", count, "band row", "prepare ms", "pdf ms", "pages");
    std::printf("%-22s %12.1f %12.1f %8d\n", "plain (baseline)", base.prepare, base.pdf, base.pages);
    std::printf("%-22s %12.1f %12.1f %8d\n", "cell rowspan=\"60\"", span.prepare, span.pdf, span.pages);
    std::printf("ratio (prepare + pdf): %.2f\n", (span.prepare + span.pdf) / qMax(1e-3, base.prepare + base.pdf));
    return 0;
}
