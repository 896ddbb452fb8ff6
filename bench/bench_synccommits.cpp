// What syncing every commit costs on SQLite: the same steps with the books' connection
// synced at every commit (synchronous=FULL, as the program opens them) and, as the
// baseline in the same run, synced only at checkpoints (NORMAL, the earlier setting): the
// audit and the cancel of a 20-line purchase receipt on a ledger, the import of a goods
// sheet, and a year-end closing.
//
//   bench_synccommits [ledger goods=2000] [ledger rows=200000] [imported goods=10000] [year-end documents=20000]
//
// The figures depend on the disk: run it where the program's folder lives (TMPDIR on that
// disk; a tmpfs syncs for free).

#include "bench/benchargs.h"
#include "bench/cputime.h"
#include "bench/yearendfill.h"
#include "core/database/db.h"
#include "core/posting/audit.h"
#include "core/posting/unaudit.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "masterdata/importwizard.h"
#include "platform/spreadsheet/xlswriter.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "shell/yearend.h"
#include "tests/common/bigledger.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

const char *const kModes[] = {"NORMAL", "FULL"};

double ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

using cputime::median;

// Fresh books on the connection, synced as `mode` says.
void freshBooks(const char *mode)
{
    testenv::freshBusinessDatabase(QStringLiteral("bench_sync.mdb"));
    loadSysPara();
    curAdmin = QStringLiteral("admin");
    curRole = QStringLiteral("100001");
    seams::setFixedNow(QDateTime(QDate(2020, 1, 6), QTime(9, 0)));
    db::runSql(QStringLiteral("PRAGMA synchronous=") + QLatin1String(mode));
}

struct AuditTimes {
    double audit = 0, cancel = 0;
    bool ok = true;
};

// Medians of nine audits and cancels of a 20-line receipt dated after the ledger.
AuditTimes auditAndCancel(int goods)
{
    AuditTimes r;
    QVector<double> audits, cancels;
    for (int i = 0; i < 9; ++i) {
        const QString number = QStringLiteral("CJ200105%1").arg(10001 + i);
        stockfixture::purchase(number, QStringLiteral("200001"), QStringLiteral("2020-01-05"), 240, 240);
        for (int line = 0; line < 20; ++line)
            stockfixture::purchaseLine(number, QStringLiteral("G%1").arg(line * (goods / 20)), 2, 6);
        QElapsedTimer t;
        t.start();
        r.ok = r.ok && auditDocument(QStringLiteral("CJ"), number) == AuditResult::Posted;
        if (!r.ok)
            std::fprintf(stderr, "%s\n", qPrintable(msg::shownTexts().join(QLatin1Char('\n'))));
        audits << ms(t);
        t.restart();
        r.ok = r.ok && unauditCgjh(number);
        cancels << ms(t);
    }
    r.audit = median(audits);
    r.cancel = median(cancels);
    return r;
}

bool writeGoodsSheet(const QString &path, int goods)
{
    xlswriter::Table t;
    t.header = QStringList{QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位"),
                           QStringLiteral("预设进价"), QStringLiteral("期初库存")};
    t.rowCount = goods;
    t.cell = [](int r, int c) -> QVariant {
        switch (c) {
        case 0: return QStringLiteral("B%1").arg(r + 1, 6, 10, QLatin1Char('0'));
        case 1: return QStringLiteral("测试商品%1").arg(r + 1);
        case 2: return QStringLiteral("个");
        case 3: return r % 7 + 1;
        default: return r % 5 == 0 ? 0 : 10;
        }
    };
    return xlswriter::write(path, t);
}

double importGoods(const QString &path, int *imported)
{
    importwizard::Options o;
    o.autoNumber = false;
    o.classCid = 2;
    o.classSn = QStringLiteral("1000");
    importwizard::loadMapping(importwizard::Target::Goods, path);
    importwizard::buildRowList(importwizard::Target::Goods, path, o);
    QElapsedTimer t;
    t.start();
    *imported = importwizard::importRows(importwizard::Target::Goods, path, o).imported;
    return ms(t);
}

double closeYear()
{
    QElapsedTimer t;
    t.start();
    yearend::closeYear(QStringLiteral("2016"));
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int ledgerGoods = 2000, ledgerRows = 200000, importedGoods = 10000, documents = 20000;
    const char *usage = "bench_synccommits [ledger goods=2000] [ledger rows=200000] [imported goods=10000] "
                        "[year-end documents=20000]";
    if (!benchargs::readSizes(argc, argv, usage, {&ledgerGoods, &ledgerRows, &importedGoods, &documents}))
        return 2;
    QString why;
    if (!testenv::initDb(&why) || testenv::isPg()) {
        std::fprintf(stderr, "%s\n", why.isEmpty() ? "SQLite only: the server syncs its own commits" : qPrintable(why));
        return 1;
    }
    ledgerGoods = std::max(ledgerGoods, 20);
    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("goods.xls"));
    if (!writeGoodsSheet(sheet, importedGoods))
        return 1;
    std::printf("program folder %s\n", qPrintable(testenv::programDir()));

    AuditTimes audit[2];
    double import[2], closing[2];
    int imported[2];
    for (int m = 0; m < 2; ++m) {
        freshBooks(kModes[m]);
        bigledger::fill(ledgerGoods, ledgerRows, ledgerRows / 20);
        stockfixture::supplier(QStringLiteral("200001"));
        audit[m] = auditAndCancel(ledgerGoods);

        freshBooks(kModes[m]);
        import[m] = importGoods(sheet, &imported[m]);

        freshBooks(kModes[m]);
        yearendfill::fill(500, documents, 50);
        closing[m] = closeYear();
    }
    std::printf("%-50s %12s %12s %8s\n", "step", "NORMAL (ms)", "FULL (ms)", "FULL/NORMAL");
    const auto line = [](const QString &what, double normal, double full) {
        std::printf("%-50s %12.1f %12.1f %8.2f\n", qPrintable(what), normal, full, full / normal);
    };
    line(QStringLiteral("audit 20-line receipt (%1 goods, %2 rows)%3").arg(ledgerGoods).arg(ledgerRows)
             .arg(audit[0].ok && audit[1].ok ? "" : " [FAILED]"),
         audit[0].audit, audit[1].audit);
    line(QStringLiteral("cancel of that audit"), audit[0].cancel, audit[1].cancel);
    line(QStringLiteral("import %1 goods (%2/%3 imported)").arg(importedGoods).arg(imported[0]).arg(imported[1]),
         import[0], import[1]);
    line(QStringLiteral("year-end closing (%1 documents)").arg(documents), closing[0], closing[1]);
    testenv::dropAll();
    return 0;
}
