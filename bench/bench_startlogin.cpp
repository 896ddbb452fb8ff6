// From start to the login window on large books: the preparation of the data folder, the
// data module's connection and the login window shown with its lists filled and painted.
// Three ways, each beside the baseline of the same run (no integrity check, the files
// already checked in this run): the check once per file (as the program does now), the
// books checked again by the login (as before), and without any check. Warm: the books
// in the page cache; cold: the books and the catalogue dropped from it first (as after a
// reboot, for these files only). Fastest of `repeat` runs. SQLite only: the server checks
// its own pages.
//
//   bench_startlogin [ledger rows=1000000] [goods=20000] [repeat=3]

#include "bench/benchargs.h"
#include "bench/windowpaint.h"
#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/schema/startup.h"
#include "shell/loading.h"
#include "shell/login.h"
#include "tests/common/bigledger.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Writes the file's pages out and drops them from the page cache.
void dropFromCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

enum class Check { OncePerFile, AgainAtLogin, None };

// One start up to the painted login window; returns ms and adds the checks made.
double startToLogin(Check check, bool cold, int *checks)
{
    db::closeAll();
    if (check != Check::None)
        db::forgetIntegrityChecks();
    if (cold)
        for (const char *f : {"jxc.mdb", "codeinfo.dll"})
            dropFromCache(apppaths::dataDir() + QLatin1String(f));
    const int before = db::integrityChecksRun();
    QElapsedTimer t;
    t.start();
    startup::prepareDataFolder();
    F_DataModule->DataModuleCreate();
    if (check == Check::AgainAtLogin)
        db::forgetIntegrityChecks();
    TF_Login login;
    windowpaint::showUntilPainted(&login);
    const double took = ms(t);
    login.hide();
    *checks = db::integrityChecksRun() - before;
    return took;
}

} // namespace

int main(int argc, char **argv)
{
    windowpaint::useOffscreen();
    QApplication app(argc, argv);
    int rows = 1000000, goods = 20000, repeat = 3;
    if (!benchargs::readSizes(argc, argv, "bench_startlogin [ledger rows=1000000] [goods=20000] [repeat=3]",
                              {&rows, &goods, &repeat}))
        return 2;
    if (goods < 2) {
        std::fprintf(stderr, "at least 2 goods\n");
        return 2;
    }
    QString why;
    if (!testenv::initDb(&why)) {
        std::printf("skipped: %s\n", qPrintable(why));
        return 0;
    }
    if (testenv::isPg()) {
        std::printf("skipped: the integrity check is SQLite's; the server checks its own pages\n");
        return 0;
    }
    initPara();
    QElapsedTimer t;
    t.start();
    startup::prepareDataFolder();
    db::connectDb(QStringLiteral("jxc.mdb"));
    bigledger::fill(goods, rows, std::min(rows, 100000));
    db::closeAll();
    const QString books = apppaths::dataDir() + QStringLiteral("jxc.mdb");
    std::printf("books built in %.1f s: %d goods, %d ledger rows, jxc.mdb %.0f MB\n", ms(t) / 1000, goods, rows,
                QFileInfo(books).size() / 1e6);

    // A first start checks the new books, so that "without a check" finds them checked.
    int warmUp = 0;
    startToLogin(Check::OncePerFile, false, &warmUp);
    for (const bool cold : {false, true}) {
        double best[3] = {1e300, 1e300, 1e300};
        int checks[3] = {0, 0, 0};
        for (int r = 0; r < repeat; ++r)
            for (const Check c : {Check::None, Check::OncePerFile, Check::AgainAtLogin}) {
                const int i = int(c);
                best[i] = std::min(best[i], startToLogin(c, cold, &checks[i]));
            }
        const double base = best[int(Check::None)];
        std::printf("%s: baseline, start to login window without a check: %.0f ms\n", cold ? "cold" : "warm", base);
        std::printf("%s: with the check once per file (%d checks): %.0f ms  ratio %.2f\n", cold ? "cold" : "warm",
                    checks[int(Check::OncePerFile)], best[int(Check::OncePerFile)],
                    best[int(Check::OncePerFile)] / base);
        std::printf("%s: books checked again by the login, as before (%d checks): %.0f ms  ratio %.2f\n",
                    cold ? "cold" : "warm", checks[int(Check::AgainAtLogin)], best[int(Check::AgainAtLogin)],
                    best[int(Check::AgainAtLogin)] / base);
    }
    db::closeAll();
    return 0;
}
