// The amplifying sheet in the imports (SQLite unless JXC_TEST_BACKEND=pg): an .xlsx of
// some 60 KB whose one shared string of 20,000,000 characters (60 MB unpacked) stands in
// three cells. Each import runs in a process of its own (peak RSS is a high-water mark
// per process): the goods wizard (captions, row list, import), the supplier wizard, the
// kit components and the purchase, sale and count line imports. The baseline is the same
// import of the same sheet with a short text in place of the long one, in the same way.
//
//   bench_amplifyingsheet                      runs every case
//   bench_amplifyingsheet --run CASE FILE      (what each case's process does)

#include "bench/peakmemory.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "docframe/lineimport.h"
#include "masterdata/importwizard.h"
#include "masterdata/plimport.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/common/xlsxfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QString &L = xlsxfixture::longMark;

// Each case's sheet: three cells name the long text.
QList<QStringList> rowsOf(const QString &kind)
{
    if (kind == QLatin1String("goods"))
        return {{"商品编号", "商品名称", "单位"}, {"", L, "个"}, {"", L, "个"}, {"", L, "个"}};
    if (kind == QLatin1String("suppliers"))
        return {{"供货商名称", "联系人"}, {L, "甲"}, {"宁波五金", L}, {"温州电器", L}};
    if (kind == QLatin1String("kit"))
        return {{"配料编号", "数量"}, {L, "1"}, {"A", "1"}, {L, "2"}, {L, "3"}};
    if (kind == QLatin1String("counts"))
        return {{"盘点数量", "商品编号"}, {"1", L}, {"2", "A"}, {"3", L}, {"4", L}};
    const bool sale = kind == QLatin1String("sale");
    QList<QStringList> rows{sale ? QStringList{"商品编号", "商品名称", "单位", "规格型号", "颜色", "单价", "折扣率", "数量"}
                                 : QStringList{"商品编号", "商品名称", "单位", "规格型号", "颜色", "单价", "数量"}};
    for (const QStringList &r : {QStringList{L, "甲"}, QStringList{"A", L}, QStringList{"B", L}})
        rows << (QStringList(r) << "个" << "" << "" << "3" << (sale ? "1" : "2") << (sale ? "2" : QString()));
    return rows;
}

void runImport(const QString &kind, const QString &path)
{
    using importwizard::Target;
    if (kind == QLatin1String("goods") || kind == QLatin1String("suppliers")) {
        const Target t = kind == QLatin1String("goods") ? Target::Goods : Target::Suppliers;
        importwizard::Options o;
        o.classCid = 2;
        o.classSn = QStringLiteral("1000");
        importwizard::loadMapping(t, path);
        importwizard::buildRowList(t, path, o);
        importwizard::importRows(t, path, o);
    } else if (kind == QLatin1String("kit")) {
        const plimport::Counts c = plimport::readSheet(path, QStringLiteral("KIT"), curAdmin);
        plimport::importRows(c, QStringLiteral("KIT"), curAdmin);
    } else {
        const lineimport::Kind &k = kind == QLatin1String("purchase") ? lineimport::purchase()
                                    : kind == QLatin1String("sale")   ? lineimport::sale()
                                                                      : lineimport::stocktaking();
        lineimport::readSheet(k, path, curAdmin, QStringLiteral("PD16112000001"));
    }
}

int runOne(const QString &kind, const QString &path)
{
    QString why;
    if (!testenv::initDb(&why)) {
        std::printf("0|0|skipped: %s\n", qPrintable(why));
        return 0;
    }
    stockfixture::freshSession();
    loadSysPara();
    for (const char *sn : {"A", "B"})
        stockfixture::goods(QString::fromLatin1(sn), 10, 8);
    QElapsedTimer t;
    t.start();
    QString outcome = QStringLiteral("done");
    try {
        runImport(kind, path);
    } catch (const DbError &e) {
        outcome = e.message().left(60);
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    testenv::dropAll();
    std::printf("%.0f|%ld|%s\n", ms, peakmemory::peakKb() / 1024, qPrintable(outcome));
    return 0;
}

// Time in ms, peak MB and outcome of one case's process.
QStringList measure(const QString &kind, const QString &path)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), kind, path});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).last().split(QLatin1Char('|'));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--run")
        return runOne(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc != 1) {
        std::fprintf(stderr, "usage: bench_amplifyingsheet\n");
        return 2;
    }
    QTemporaryDir dir;
    std::printf("backend %s; the long text: %lld characters in three cells\n",
                qPrintable(qEnvironmentVariable("JXC_TEST_BACKEND", QStringLiteral("sqlite"))), xlsxfixture::kLongTimes);
    std::printf("%-10s %9s %22s %22s %8s  %s\n", "import", "file", "baseline ms / MB", "amplifying ms / MB", "ratio",
                "outcome");
    for (const QString kind : {"goods", "suppliers", "kit", "purchase", "sale", "counts"}) {
        const QString amp = dir.filePath(kind + QStringLiteral(".xlsx")), small = dir.filePath(kind + QStringLiteral("0.xlsx"));
        if (!xlsxfixture::writeAmplifying(amp, rowsOf(kind)) || !xlsxfixture::writeAmplifying(small, rowsOf(kind), "x", 20))
            return 1;
        const QStringList base = measure(kind, small), out = measure(kind, amp);
        std::printf("%-10s %6lld KB %12s / %6s MB %12s / %6s MB %8.1f  %s\n", qPrintable(kind),
                    QFileInfo(amp).size() / 1024, qPrintable(base.value(0)), qPrintable(base.value(1)),
                    qPrintable(out.value(0)), qPrintable(out.value(1)),
                    out.value(0).toDouble() / qMax(1.0, base.value(0).toDouble()), qPrintable(out.value(2)));
        std::fflush(stdout);
    }
    return 0;
}
