#pragma once
// Processor time of this process, beside the wall-clock time a benchmark prints: on a
// machine busy with other work the wall clock counts their turns too.

#include <ctime>

namespace cputime {

inline double ms()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

} // namespace cputime
