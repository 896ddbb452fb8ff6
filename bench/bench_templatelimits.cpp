// Nested tables in a report template, up to the nesting limit: time to fill in and lay
// out, and to export the PDF, against one table as the baseline; then templates at the
// cell limits (a tree of tables, a wide band row, cells spanning many) and past them (refused).

#include "platform/report/report.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testenv::init();
    QTemporaryDir dir;
    RowSet rows;
    rows.setColumns({QStringLiteral("a")});
    for (int i = 0; i < 20; ++i)
        rows.appendRow({QStringLiteral("第%1行").arg(i + 1)});
    double base = 0;
    std::printf("%-8s %12s %12s %8s\n", "tables", "prepare ms", "pdf ms", "ratio");
    // Depth 0 is a warm-up (fonts are loaded at the first layout) and is not printed.
    for (int depth = 0; depth <= report::kMaxTableDepth; ++depth) {
        const QString open = QStringLiteral("<table border=\"1\"><tr><td>左</td><td>");
        const QString close = QStringLiteral("</td></tr></table>");
        const QString body = open.repeated(qMax(0, depth - 1))
            + QStringLiteral("<table border=\"1\"><tr band=\"ds\"><td>[Line]</td><td>[a]</td></tr></table>")
            + close.repeated(qMax(0, depth - 1));
        report::Report r;
        r.setDataSet(QStringLiteral("ds"), rows);
        if (!r.setTemplateText(QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>"),
                               dir.filePath(QStringLiteral("t.fr3")))) {
            std::printf("%d: %s\n", depth, qPrintable(r.lastError().text()));
            continue;
        }
        QElapsedTimer t;
        t.start();
        r.prepare();
        const double prepare = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        r.exportPdf(dir.filePath(QStringLiteral("t.pdf")));
        const double pdf = double(t.nsecsElapsed()) / 1e6;
        if (depth == 0)
            continue;
        if (depth == 1)
            base = prepare + pdf;
        std::printf("%-8d %12.1f %12.1f %8.2f\n", depth, prepare, pdf, (prepare + pdf) / base);
    }

    // The cell limits: every cell holding a table of three cells, as deep as the limits on
    // all cells and on the nested product let it go; and a band row as wide as allowed.
    const auto timed = [&](const char *what, const QString &body, bool pdf = false) {
        report::Report r;
        r.setDataSet(QStringLiteral("ds"), rows);
        QElapsedTimer t;
        t.start();
        if (!r.setTemplateText(QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>"),
                               dir.filePath(QStringLiteral("t.fr3")))) {
            std::printf("%-28s refused in %.1f ms: %s\n", what, double(t.nsecsElapsed()) / 1e6,
                        qPrintable(r.lastError().text().section(QStringLiteral("："), -1)));
            return;
        }
        r.prepare();
        if (pdf)
            r.exportPdf(dir.filePath(QStringLiteral("t.pdf")));
        std::printf("%-28s %12.1f ms, ratio %.2f\n", what, double(t.nsecsElapsed()) / 1e6,
                    double(t.nsecsElapsed()) / 1e6 / base);
    };
    for (int depth = 4; depth <= 8; ++depth) {
        QString tree = QStringLiteral("x");
        for (int d = 0; d < depth; ++d)
            tree = QStringLiteral("<table border=\"1\"><tr><td>") + tree + QStringLiteral("</td><td>") + tree +
                   QStringLiteral("</td><td>") + tree + QStringLiteral("</td></tr></table>");
        timed(qPrintable(QStringLiteral("tree of 3 cells, depth %1").arg(depth)), tree);
    }
    for (const int cells : {report::kMaxBandCells, 2000}) {
        const QString row = QStringLiteral("<td>[a]</td>").repeated(cells);
        timed(qPrintable(QStringLiteral("band row of %1 cells").arg(cells)),
              QStringLiteral("<table border=\"1\"><tr band=\"ds\">") + row + QStringLiteral("</tr></table>"));
    }
    // Spans, through the PDF export: a cell covering many counts as the cells it covers
    // (within the limits it prints; past them the template is refused).
    for (const char *span : {"colspan=\"500\"", "rowspan=\"500\"", "colspan=\"20\" rowspan=\"40\"",
                             "colspan=\"1000\"", "colspan=\"40\" rowspan=\"50\"",
                             "colspan=\"100000\"", "rowspan=\"100000\"", "colspan=\"2147483647\"",
                             "colspan=\"2147483647\" rowspan=\"2147483647\""})
        timed(span, QStringLiteral("<table border=\"1\"><tr><td %1>x</td><td>[ds.a]</td></tr><tr><td>y</td></tr></table>")
                        .arg(QString::fromLatin1(span)),
              true);
    return 0;
}
