#pragma once
// Checks on printed output: texts in their order on a laid-out page or report, and the
// text a PDF carries.

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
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

// The text of a PDF as pdftotext lays it out (empty when the tool is missing); raw: in the
// order the PDF draws it.
inline QString pdfText(const QString &pdf, bool raw = false)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {raw ? QStringLiteral("-raw") : QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A word of a PDF's text as pdftotext finds it: its page (1-based), its box in points and
// its text.
struct PdfWord {
    int page = 0;
    QRectF box;
    QString text;
};

// Every word of a PDF's text layer, page by page in reading order (empty when pdftotext is
// missing). A box's height follows its glyphs' size.
inline QList<PdfWord> pdfWords(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(120000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(QStringLiteral(
        "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    int page = 0;
    for (const auto &m : tag.globalMatch(html)) {
        if (m.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
        text.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        words.append({page, QRectF(x0, y0, m.captured(3).toDouble() - x0, m.captured(4).toDouble() - y0), text});
    }
    return words;
}

} // namespace testenv
