#pragma once
// Puts a report template as the program ships it (runtime/report/) into the test's own
// program folder, so a window that prints finds it where it looks; and the PDF a list
// template makes there.

#include "core/database/apppaths.h"
#include "platform/report/report.h"
#include "tests/common/testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace testenv {

inline bool useShippedReport(const QString &name)
{
    const QString to = apppaths::reportDir() + name;
    QFile::remove(to);
    return QFile::copy(runtimeSourceDir() + QStringLiteral("/report/") + name, to);
}

// The size of the PDF a list template in report/ makes over a data set for a period
// (date1, date2 as "yyyy-MM-dd"); 0 when it made none.
inline qint64 listPdfSize(const QString &templateName, const QString &setName, const DataSet *rows,
                          const QString &date1, const QString &date2)
{
    QTemporaryDir dir;
    report::Report r;
    if (r.load(apppaths::reportDir() + templateName) != report::Report::Loaded)
        return 0;
    r.setDataSet(setName, rows);
    r.setVariable(QStringLiteral("date1"), QLatin1Char('\'') + date1 + QLatin1Char('\''));
    r.setVariable(QStringLiteral("date2"), QLatin1Char('\'') + date2 + QLatin1Char('\''));
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    return r.exportPdf(pdf) ? QFileInfo(pdf).size() : 0;
}

} // namespace testenv
