// Opening every registered module window on shop-scale books: 20,000 goods, 2,000 parties,
// a 1,000,000-row stock ledger and 50,000 documents of the nine kinds (most audited, a few
// pending). For each window, the time from asking for it to its first paint, beside the
// baseline of the same run: an empty dialog of the same size opened and painted the same
// way. Slowest first. Then the return pickers, which list the goods of a party's own
// documents: opened with no party, then for two parties, beside the read of that party's
// lines alone (their floor).
//
//   bench_windows [goods=20000] [parties=2000] [ledger rows=1000000] [documents=50000] [repeat=1]
//   (offscreen unless QT_QPA_PLATFORM says otherwise; JXC_TEST_BACKEND=pg JXC_TEST_PG=... for the server;
//    JXC_BENCH_WINDOWS=TF_Kccx,TF_Spxxgl opens only those)
//
// A window whose start-up opens a message or another window has it closed at once; the
// time still counts it.

#include "bench/benchargs.h"
#include "bench/windowpaint.h"
#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/schema/createtables.h"
#include "core/schema/doctables.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/system/messages.h"
#include "shell/loading.h"
#include "shell/mainform.h"
#include "shell/modules.h"
#include "shell/skin.h"
#include "tests/common/allwindows.h"
#include "tests/common/bigledger.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <algorithm>
#include <cstdio>

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

QString day(int i) { return bigledger::firstDay().addDays(i % bigledger::days).toString(QStringLiteral("yyyy-MM-dd")); }

// Parties (half suppliers, half customers, the seeded ones among them), a few departments,
// and documents of every kind with three lines each; nine in ten audited.
void fillDocuments(int goods, int parties, int documents)
{
    Transaction tx;
    for (int p = 0; p < parties / 2; ++p) {
        stockfixture::supplier(QStringLiteral("S%1").arg(p));
        stockfixture::customer(QStringLiteral("K%1").arg(p));
    }
    for (int d = 0; d < 10; ++d)
        stockfixture::department(QStringLiteral("D%1").arg(d));
    // Shares of the kinds, out of 100: sales lead, then purchases, production, issues.
    struct Share { const char *prefix; int share; };
    static const Share shares[] = {{"XS", 50}, {"CJ", 24}, {"XT", 4}, {"CT", 2}, {"SC", 8},
                                   {"ST", 1},  {"LY", 8},  {"LT", 1}, {"PD", 2}};
    int n = 0;
    for (const Share &s : shares) {
        const QString prefix = QString::fromLatin1(s.prefix);
        const int count = documents * s.share / 100;
        for (int i = 0; i < count; ++i, ++n) {
            const QString number = prefix + QStringLiteral("%1%2").arg(day(n).remove(QLatin1Char('-')).mid(2)).arg(i, 6, 10, QLatin1Char('0'));
            const QString date = day(n);
            const QString supplier = QStringLiteral("S%1").arg(n % (parties / 2));
            const QString customer = QStringLiteral("K%1").arg(n % (parties / 2));
            const QString dept = QStringLiteral("D%1").arg(n % 10);
            const auto goodsSn = [&](int line) { return QStringLiteral("G%1").arg((n * 3 + line) % goods); };
            for (int line = 0; line < 3; ++line) {
                if (prefix == QLatin1String("CJ"))
                    stockfixture::purchaseLine(number, goodsSn(line), 10, 6);
                else if (prefix == QLatin1String("CT"))
                    stockfixture::purchaseReturnLine(number, goodsSn(line), 2, 6);
                else if (prefix == QLatin1String("XS"))
                    stockfixture::saleLine(number, goodsSn(line), 3, 9, 6);
                else if (prefix == QLatin1String("XT"))
                    stockfixture::customerReturnLine(number, goodsSn(line), 1, 9, 6);
            }
            if (prefix == QLatin1String("CJ"))
                stockfixture::purchase(number, supplier, date, 180, 180);
            else if (prefix == QLatin1String("CT"))
                stockfixture::purchaseReturn(number, supplier, date, 36, 36);
            else if (prefix == QLatin1String("XS"))
                stockfixture::sale(number, customer, date, 81, 81);
            else if (prefix == QLatin1String("XT"))
                stockfixture::customerReturn(number, customer, date, 27, 27);
            else if (prefix == QLatin1String("SC") || prefix == QLatin1String("ST")) {
                stockfixture::productionDoc(number, dept, date);
                for (int line = 0; line < 3; ++line)
                    stockfixture::productionLine(number, goodsSn(line), 5, 6);
            } else if (prefix == QLatin1String("LY") || prefix == QLatin1String("LT")) {
                stockfixture::departmentDoc(number, dept, date);
                for (int line = 0; line < 3; ++line)
                    stockfixture::departmentLine(number, goodsSn(line), 2, 6);
            } else {
                stockfixture::stocktaking(number, date);
                for (int line = 0; line < 3; ++line)
                    stockfixture::stocktakingLine(number, goodsSn(line), 9, 10);
            }
        }
        // Nine in ten audited; the last tenth of each kind stays pending.
        const DocTables t = docTablesOf(prefix);
        db::runSql(QStringLiteral("update %1 set %2=1 where gl_djh in (select gl_djh from %1 where gl_djh like ? "
                                  "order by gl_djh LIMIT %3)").arg(t.header, t.status).arg(count * 9 / 10),
                   {prefix + QLatin1Char('%')});
    }
    tx.commit();
}

struct Timing {
    QString className;
    double window = 0, baseline = 0;
    bool closedItself = false;
};

// A return picker lists the goods of its party's own documents. Its steps: the window
// opened with no party chosen (nothing to list), then shown for one party and for another
// (as the return window shows it after a change of party). Each party's floor is the read
// of that party's document lines alone, straight from the books; the baseline, an empty
// dialog of the window's size.
struct PartyPicker {
    const char *window;
    QString *party;
    const char *header, *lines, *partyColumn;
    QString first, second;
};

struct PartyTiming {
    QString step;
    double window = 0, floor = 0;
    int lines = 0;
};

// The party's document lines read on their own: what its list cannot cost less than.
double partyFloor(const PartyPicker &p, const QString &party, int *lines)
{
    QElapsedTimer t;
    t.start();
    const RowSet rs = db::readRows(QStringLiteral("select b.g_sn from %1 c,%2 b where c.%3=? and b.gl_djh=c.gl_djh")
                                       .arg(QString::fromLatin1(p.header), QString::fromLatin1(p.lines),
                                            QString::fromLatin1(p.partyColumn)),
                                   {party});
    *lines = rs.rowCount();
    return ms(t);
}

QVector<PartyTiming> timePartyPicker(const PartyPicker &p, QWidget *host, double *baseline)
{
    QVector<PartyTiming> out;
    *p.party = QString();
    testenv::registerEveryWindow();
    QElapsedTimer w;
    w.start();
    QPointer<QDialog> window = modules::window(QString::fromLatin1(p.window), host);
    if (!window)
        return out;
    windowpaint::showUntilPainted(window);
    out.append({QStringLiteral("open, no party"), ms(w), 0, 0});
    for (const QString &party : {p.first, p.second}) {
        window->hide();
        *p.party = party;
        w.restart();
        windowpaint::showUntilPainted(window);
        PartyTiming t{QStringLiteral("party ") + party, ms(w), 0, 0};
        t.floor = partyFloor(p, party, &t.lines);
        out.append(t);
    }
    const QSize size = window->size();
    window->reject();
    *p.party = QString();
    w.restart();
    {
        QDialog empty(host);
        empty.resize(size);
        windowpaint::showUntilPainted(&empty);
        *baseline = ms(w);
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    windowpaint::useOffscreen();
    QApplication app(argc, argv);
    int goods = 20000, parties = 2000, rows = 1000000, documents = 50000, repeat = 1;
    if (!benchargs::readSizes(argc, argv,
                              "bench_windows [goods=20000] [parties=2000] [ledger rows=1000000] [documents=50000] [repeat=1]",
                              {&goods, &parties, &rows, &documents, &repeat}))
        return 2;
    if (goods < 2 || parties < 2) {
        std::fprintf(stderr, "at least 2 goods and 2 parties\n");
        return 2;
    }
    testenv::init();
    QString why;
    if (!testenv::initDb(&why)) {
        std::printf("skipped: %s\n", qPrintable(why));
        return 0;
    }
    testenv::freshBusinessDatabase();
    // The account-set window closes the books while it lists the sets and opens them again
    // by this name when it closes.
    curDbName = QStringLiteral("jxc.mdb");
    curAdmin = QStringLiteral("admin");
    curRole = QStringLiteral("100001");
    loadSysPara();

    QElapsedTimer t;
    t.start();
    bigledger::fill(goods, rows, std::min(rows, 100000));
    bigledger::partyRows(std::min(parties / 2, 200), 50);
    fillDocuments(goods, parties, documents);
    if (testenv::isPg())
        db::runSql(QStringLiteral("ANALYZE"));
    std::printf("books built in %.1f s: %d goods, %d parties, %d ledger rows, %d documents (backend %s)\n",
                ms(t) / 1000, goods, parties, rows, documents, qPrintable(testenv::backendName()));

    // The skin every operator starts with, and the account-set catalogue.
    if (!qEnvironmentVariableIsEmpty("JXC_RUNTIME_DIR") || QDir(testenv::runtimeSourceDir()).exists()) {
        const QDir skinFiles(testenv::runtimeSourceDir() + QStringLiteral("/skinfiles"));
        QDir().mkpath(apppaths::skinDir());
        for (const QString &f : skinFiles.entryList(QDir::Files))
            QFile::copy(skinFiles.filePath(f), apppaths::skinDir() + f);
        skins::apply(skins::defaultName());
    }
    if (db::databaseExists(QStringLiteral("codeinfo.dll")))
        db::dropDatabase(QStringLiteral("codeinfo.dll"));
    db::createDatabase(QStringLiteral("codeinfo.dll"));
    db::connectZtDb();
    schema::createXtzt();

    QWidget host;
    host.resize(1280, 800);
    host.show();
    QApplication::processEvents();

    testenv::registerEveryWindow();
    QStringList classes = modules::registeredClasses();
    if (const QString only = qEnvironmentVariable("JXC_BENCH_WINDOWS"); !only.isEmpty())
        classes = only.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QVector<Timing> timings;
    testenv::ModalCloser closer;
    for (int round = 0; round < repeat; ++round) {
        for (const QString &cls : classes) {
            testenv::registerEveryWindow();   // a window is made on first use: forget the one made before
            msg::clearShown();
            Timing tm;
            tm.className = cls;
            QElapsedTimer w;
            w.start();
            QPointer<QDialog> window = modules::window(cls, &host);
            if (!window)
                continue;
            windowpaint::showUntilPainted(window);
            tm.window = ms(w);
            tm.closedItself = !window || !window->isVisible();
            const QSize size = window ? window->size() : QSize(400, 300);
            // Closed as the operator closes it, so what it does on closing is done
            // (the account-set window opens the books again).
            if (window)
                window->reject();

            w.restart();
            {
                QDialog empty(&host);
                empty.resize(size);
                windowpaint::showUntilPainted(&empty);
                tm.baseline = ms(w);
            }
            if (round == 0)
                timings << tm;
            else
                for (Timing &old : timings)
                    if (old.className == cls) {
                        old.window = std::min(old.window, tm.window);
                        old.baseline = std::min(old.baseline, tm.baseline);
                    }
        }
    }

    // The return pickers on the same books: a customer's and a supplier's (each of them
    // has documents all through the years).
    const int half = parties / 2;
    const PartyPicker pickers[] = {
        {"TF_Xsth_Add", &curKhSn, "jxc_lsxsd", "jxc_lsxssp", "kh_sn", QStringLiteral("K1"), QStringLiteral("K%1").arg(half / 2)},
        {"TF_Cgth_Add", &curGhsSn, "jxc_jhd", "jxc_jhsp", "ghs_sn", QStringLiteral("S1"), QStringLiteral("S%1").arg(half / 2)},
    };
    QVector<std::pair<QString, PartyTiming>> partyRows;
    QVector<double> partyBaselines;
    for (const PartyPicker &p : pickers) {
        double baseline = 0;
        QVector<PartyTiming> best;
        for (int round = 0; round < repeat; ++round) {
            const QVector<PartyTiming> now = timePartyPicker(p, &host, &baseline);
            if (best.isEmpty())
                best = now;
            else
                for (int i = 0; i < best.size() && i < now.size(); ++i) {
                    best[i].window = std::min(best[i].window, now[i].window);
                    best[i].floor = std::min(best[i].floor, now[i].floor);
                }
        }
        for (const PartyTiming &t : std::as_const(best)) {
            partyRows.append({QString::fromLatin1(p.window), t});
            partyBaselines.append(baseline);
        }
    }
    modules::reset();

    std::sort(timings.begin(), timings.end(), [](const Timing &a, const Timing &b) { return a.window > b.window; });
    std::printf("%-24s %10s %12s %8s\n", "window", "open ms", "baseline ms", "ratio");
    int over = 0;
    for (const Timing &tm : timings) {
        std::printf("%-24s %10.1f %12.1f %8.1f%s\n", qPrintable(tm.className), tm.window, tm.baseline,
                    tm.window / std::max(0.01, tm.baseline), tm.closedItself ? "  (closed itself at start)" : "");
        over += tm.window > 300;
    }
    std::printf("%lld windows, %d over 300 ms\n", qlonglong(timings.size()), over);

    std::printf("\n%-12s %-16s %10s %12s %10s %8s\n", "picker", "step", "ms", "baseline ms", "floor ms", "lines");
    for (int i = 0; i < partyRows.size(); ++i) {
        const PartyTiming &t = partyRows[i].second;
        std::printf("%-12s %-16s %10.1f %12.1f %10.1f %8d%s\n", qPrintable(partyRows[i].first), qPrintable(t.step),
                    t.window, partyBaselines[i], t.floor, t.lines, t.window > 300 ? "  over 300 ms" : "");
    }
    testenv::dropAll();
    return 0;
}
