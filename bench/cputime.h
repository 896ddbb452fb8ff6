#pragma once
// Processor time of this process, beside the wall-clock time a benchmark prints: on a
// machine busy with other work the wall clock counts their turns too.

#include <algorithm>
#include <ctime>

namespace cputime {

inline double ms()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The middle of a benchmark's runs (of an even count, the mean of the two middle ones):
// one slow run on a busy machine does not move it.
template<typename Runs>
double median(Runs v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace cputime
