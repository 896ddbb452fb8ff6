#pragma once
// The size arguments of a benchmark, in order: each a whole number above 0. Anything else
// (an unknown option, a word, too many) prints the usage instead of a run of size 0.

#include <QByteArray>
#include <cstdio>
#include <initializer_list>

namespace benchargs {

// Replaces the defaults held in sizes with the arguments given; false after the usage.
inline bool readSizes(int argc, char **argv, const char *usage, std::initializer_list<int *> sizes)
{
    bool ok = argc - 1 <= int(sizes.size());
    auto size = sizes.begin();
    for (int i = 1; ok && i < argc; ++i, ++size) {
        const int n = QByteArray(argv[i]).toInt(&ok);
        ok = ok && n > 0;
        if (ok)
            **size = n;
    }
    if (!ok)
        std::fprintf(stderr, "usage: %s\n", usage);
    return ok;
}

} // namespace benchargs
