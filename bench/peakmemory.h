#pragma once
// The process's own peak resident memory (VmHWM of /proc/self/status), for benchmarks that
// report memory beside time. getrusage's figure would carry a parent's over an exec.

#include <QByteArray>
#include <QFile>

namespace peakmemory {

// In KiB; 0 when it cannot be read.
inline long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

} // namespace peakmemory
