#pragma once
// The start every benchmark on the large ledger (tests/common/bigledger.h) shares: its
// three sizes from the arguments, then a fresh business database with the parameters
// loaded. The ledger itself is built by the caller, which times it.

#include "bench/benchargs.h"
#include "core/syspara.h"
#include "tests/common/testenv.h"

#include <cstdio>

namespace ledgerbench {

struct Sizes {
    int goods = 20000;
    int rows = 1000000;
    int busy = 100000;
};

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
    QString why;
    if (!testenv::initDb(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    testenv::freshBusinessDatabase();
    loadSysPara();
    return 0;
}

} // namespace ledgerbench
