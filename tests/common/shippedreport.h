#pragma once
// Puts a report template as the program ships it (runtime/report/) into the test's own
// program folder, so a window that prints finds it where it looks.

#include "core/apppaths.h"
#include "tests/common/testenv.h"

#include <QFile>

namespace testenv {

inline bool useShippedReport(const QString &name)
{
    const QString to = apppaths::reportDir() + name;
    QFile::remove(to);
    return QFile::copy(runtimeSourceDir() + QStringLiteral("/report/") + name, to);
}

} // namespace testenv
