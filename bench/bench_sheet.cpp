// Reading a damaged .xls whose sector chains lead back into themselves: how fast the
// reader gives up, against a baseline from the same run: reading the intact file.
//
//   bench_sheet [rows=20000]

#include "bench/benchargs.h"
#include "platform/spreadsheet/compoundfile.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "platform/spreadsheet/xlswriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>

namespace {

double ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// A workbook of the given rows as our writer makes it: its stream's chain starts at unit 0
// and runs on one by one.
QByteArray workbookFile(int rows)
{
    return xlswriter::workbook({{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("数量")}, rows,
                                [](int r, int c) -> QVariant {
                                    return c == 1 ? QVariant(QStringLiteral("商品%1").arg(r)) : QVariant(r * (c + 1));
                                }});
}

// The same bytes with one chain turned back on itself.
QByteArray cyclic(QByteArray file, const char *where)
{
    const auto at32 = [&](qsizetype pos) { return qFromLittleEndian<quint32>(file.constData() + pos); };
    const auto set32 = [&](qsizetype pos, quint32 v) { qToLittleEndian(v, file.data() + pos); };
    if (qstrcmp(where, "dir") == 0) {
        set32((at32(48) + 1) * 512 + 128 + 68, 1);   // the stream's left sibling is itself
    } else {
        const qsizetype table = (at32(qstrcmp(where, "fat") == 0 ? 76 : 60) + 1) * 512;
        quint32 last = 0;
        while (at32(table + 4 * last) == last + 1)
            ++last;
        set32(table + 4 * last, 0);
    }
    return file;
}

double readMs(const QString &path, bool *broken)
{
    QElapsedTimer t;
    t.start();
    try {
        spreadsheet::readXls(path);
        *broken = false;
    } catch (const spreadsheet::SheetError &) {
        *broken = true;
    }
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rows = 20000;
    if (!benchargs::readSizes(argc, argv, "bench_sheet [rows=20000]", {&rows}))
        return 2;
    QTemporaryDir dir;
    struct Case { const char *label, *where; int rows; };
    for (const Case &c : {Case{"FAT chain", "fat", rows}, Case{"mini FAT chain", "minifat", 20},
                          Case{"directory tree", "dir", rows}}) {
        const QByteArray intact = workbookFile(c.rows);
        const QString good = dir.filePath(QStringLiteral("good.xls")), bad = dir.filePath(QStringLiteral("bad.xls"));
        for (const auto &[path, bytes] : {std::pair{good, intact}, std::pair{bad, cyclic(intact, c.where)}}) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                return 1;
        }
        bool goodBroken = true, badBroken = false;
        const double base = readMs(good, &goodBroken);
        const double cycle = readMs(bad, &badBroken);
        std::printf("%-15s %7lld bytes: refused in %.2f ms | baseline: intact file read in %.2f ms (ratio %.2f)%s\n",
                    c.label, qlonglong(intact.size()), cycle, base, cycle / base,
                    badBroken && !goodBroken ? "" : "  [FAILED]");
    }
    return 0;
}
