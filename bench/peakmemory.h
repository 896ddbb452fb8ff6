#pragma once
// The process's own peak resident memory (VmHWM of /proc/self/status), for benchmarks that
// report memory beside time. getrusage's figure would carry a parent's over an exec.

#include <QByteArray>
#include <QFile>

namespace peakmemory {

// A figure of /proc/self/status in KiB; 0 when it cannot be read.
inline long statusKb(const QByteArray &name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The peak so far, in KiB.
inline long peakKb() { return statusKb("VmHWM"); }
// Starts the peak again from what is resident now (Linux's clear_refs), so that a step's
// own peak can be read after it; false when the system does not allow it.
inline bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}
// What is resident now, in KiB: taken before a step, it tells the step's own peak apart
// from what the process held already (its input).
inline long residentKb() { return statusKb("VmRSS"); }

} // namespace peakmemory
