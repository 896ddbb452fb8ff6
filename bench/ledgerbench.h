#pragma once
// The start every benchmark on the large ledger (tests/common/bigledger.h) shares: its
// three sizes from the arguments, then a fresh business database with the parameters
// loaded. The ledger itself is built by the caller, which times it.

#include "bench/benchargs.h"
#include "core/session/syspara.h"
#include "tests/common/testenv.h"

#include <QElapsedTimer>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace ledgerbench {

struct Sizes {
    int goods = 20000;
    int rows = 1000000;
    int busy = 100000;
};

// A fresh business database with the parameters loaded; false, after saying why, when
// none can be had.
inline bool freshDatabase()
{
    QString why;
    if (!testenv::initDb(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return false;
    }
    testenv::freshBusinessDatabase();
    loadSysPara();
    return true;
}

// 0 to go on; else the exit code: 2 after the usage, 1 when no database can be had.
inline int start(int argc, char **argv, const char *program, Sizes *s)
{
    const QByteArray usage = QByteArray(program) +
                             " [goods=20000] [rows=1000000] [busy=100000]  (goods at least 2, busy at most rows)";
    if (!benchargs::readSizes(argc, argv, usage.constData(), {&s->goods, &s->rows, &s->busy}))
        return 2;
    if (s->goods < 2 || s->busy > s->rows) {
        std::fprintf(stderr, "usage: %s\n", usage.constData());
        return 2;
    }
    return freshDatabase() ? 0 : 1;
}

inline double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Median of five runs, in milliseconds: one slow run on a busy machine does not count.
inline double median(const std::function<void()> &f)
{
    QVector<double> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times << ms(t);
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

} // namespace ledgerbench
