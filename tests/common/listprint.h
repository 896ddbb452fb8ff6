#pragma once
// A list print against the list it prints: the print template's columns (captions, the
// field under each) and footer (its count caption, the sums under their columns) are the
// screen grid's, in the screen's order.

#include "platform/grid/datagrid.h"
#include "platform/grid/gridcolumn.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace testenv {

// A list as its screen grid shows it, or as its print template lays it out: the captions
// over the columns, the field under each, and the footer under each (the count as "#",
// a sum as "Σfield", a caption as itself).
struct ListLayout {
    QStringList captions, fields, footer;
    QStringList bands;   // the screen's band over each column
    // The count's caption may stand in the count's cell or in the one before it.
    QString text() const
    {
        QStringList foot = footer;
        for (qsizetype i = 0; i + 1 < foot.size(); ++i)
            if (foot[i + 1] == QLatin1String("#") && !foot[i].isEmpty() && !foot[i].contains(QLatin1Char('#'))
                && !foot[i].startsWith(QStringLiteral("Σ")))
                foot[i] += QLatin1Char('#'), foot[i + 1].clear();
        return captions.join(QLatin1Char('/')) + QStringLiteral("\n  ") + fields.join(QLatin1Char('/')) +
               QStringLiteral("\n  ") + foot.join(QLatin1Char('/'));
    }
};

inline ListLayout screenLayout(DataGrid *g)
{
    ListLayout out;
    const QList<int> shown = g->visibleColumns();
    const QString count = QString::number(g->rowCount());
    for (int pos = 0; pos < shown.size(); ++pos) {
        const GridColumn &c = g->columnAt(shown[pos]);
        out.captions << c.caption();
        out.bands << c.band();
        out.fields << c.field();
        QString f = g->footerText(shown[pos]);
        if (c.summary().kind() == GridSummary::Kind::Sum)
            f = QStringLiteral("Σ") + c.field();
        else if (pos == 0 && f.endsWith(count))
            f = f.left(f.size() - count.size()) + QLatin1Char('#');
        else if (f == count)
            f = QStringLiteral("#");
        out.footer << f;
    }
    return out;
}

// The table of the template that holds the band row: its header cells, the field of each
// band cell, and the footer row under the band (cells spanning columns repeat). A leading
// line number (序号, [Line]) is the print's own and left out.
inline ListLayout printLayout(const QString &file)
{
    QFile f(qEnvironmentVariable("JXC_RUNTIME_DIR") + QStringLiteral("/report/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(f.readAll());
    const auto plain = [](QString cell) {
        cell.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        cell.replace(QStringLiteral("&nbsp;"), QString());
        cell.replace(QRegularExpression(QStringLiteral("\\[COUNT\\([^)]*\\)\\]")), QStringLiteral("#"));
        cell.replace(QRegularExpression(QStringLiteral("\\[SUM\\(([^)|]*)\\)[^]]*\\]")), QStringLiteral("Σ\\1"));
        return cell.trimmed();
    };
    const qsizetype band = html.indexOf(QStringLiteral("<tr band="));
    const qsizetype tableStart = html.lastIndexOf(QStringLiteral("<table"), band);
    const qsizetype bandEnd = html.indexOf(QStringLiteral("</tr>"), band);
    ListLayout out;
    static const QRegularExpression th(QStringLiteral("<th[^>]*>(.*?)</th>"));
    for (const auto &m : th.globalMatch(html.mid(tableStart, band - tableStart)))
        out.captions << plain(m.captured(1));
    static const QRegularExpression td(QStringLiteral("<td([^>]*)>(.*?)</td>"));
    static const QRegularExpression field(QStringLiteral("\\[([^]|]+)"));
    for (const auto &m : td.globalMatch(html.mid(band, bandEnd - band)))
        out.fields << field.match(m.captured(2)).captured(1);
    const qsizetype footStart = html.indexOf(QStringLiteral("<tr"), bandEnd);
    const qsizetype tableEnd = html.indexOf(QStringLiteral("</table>"), bandEnd);
    if (footStart > 0 && footStart < tableEnd) {
        static const QRegularExpression span(QStringLiteral("colspan=\"(\\d+)\""));
        const qsizetype footEnd = html.indexOf(QStringLiteral("</tr>"), footStart);
        for (const auto &m : td.globalMatch(html.mid(footStart, footEnd - footStart))) {
            const int n = qMax(1, span.match(m.captured(1)).captured(1).toInt());
            for (int i = 0; i < n; ++i)
                out.footer << plain(m.captured(2));
        }
    }
    if (out.fields.value(0) == QLatin1String("Line")) {
        for (QStringList *l : {&out.captions, &out.fields, &out.footer})
            if (!l->isEmpty())
                l->removeFirst();
    }
    return out;
}

// Fails, showing both, when the print template (a file of runtime/report) lays out
// another list than the grid shows, but for the fields left out of the print on purpose.
inline void verifyPrintCarriesScreen(DataGrid *grid, const QString &file, const QStringList &leftOut = {})
{
    ListLayout screen = screenLayout(grid);
    for (const QString &f : leftOut)
        if (const qsizetype i = screen.fields.indexOf(f); i >= 0)
            for (QStringList *l : {&screen.captions, &screen.fields, &screen.footer, &screen.bands})
                l->removeAt(i);
    ListLayout printed = printLayout(file);
    // A column under a band ("入库" over "数量") may print as the two ("入库数量").
    for (qsizetype i = 0; i < printed.captions.size() && i < screen.captions.size(); ++i)
        if (!screen.bands[i].isEmpty() && printed.captions[i] == screen.bands[i] + screen.captions[i])
            printed.captions[i] = screen.captions[i];
    QVERIFY2(screen.text() == printed.text(),
             qPrintable(file + QStringLiteral("\nscreen: ") + screen.text() + QStringLiteral("\nprint:  ") + printed.text() +
                        QStringLiteral("\nbands:  ") + screen.bands.join(QLatin1Char('/'))));
}

} // namespace testenv
