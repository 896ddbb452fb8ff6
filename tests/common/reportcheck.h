#pragma once
// Checks on printed output: texts in their order on a laid-out page or report, and the
// text a PDF carries.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace testenv {

// Each needle found after the previous one.
inline void verifyInOrder(const QString &text, const QStringList &needles)
{
    int at = 0;
    for (const QString &n : needles) {
        const int found = text.indexOf(n, at);
        if (found < 0)
            QFAIL(qPrintable(QStringLiteral("\"%1\" missing (or out of order) in:\n%2").arg(n, text)));
        at = found + n.size();
    }
}

// The text of a PDF as pdftotext lays it out (empty when the tool is missing).
inline QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace testenv
