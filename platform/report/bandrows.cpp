// A band kept as rows (BandRows, see reportrender.h): the HTML of a row from its slots' texts,
// the texts its cells show, and the body as one document; a body in parts as one document.

#include "platform/report/reportrender.h"

#include <QTextDocumentFragment>

namespace report {

QString escaped(const QString &s, bool attribute)
{
    QString r = s.toHtmlEscaped();
    if (!attribute)
        r.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return r;
}

QString BandRows::htmlOf(const QStringList &v) const
{
    QString html = pieces.first();
    for (int i = 0; i < gaps.size(); ++i)
        html += (gaps[i].html ? v.value(i) : escaped(v.value(i), gaps[i].attribute)) + pieces[i + 1];
    return html;
}

QString BandRows::rowHtml(int row) const
{
    if (columns <= 0)
        return htmlOf(values(row));
    // As the label grid writes a row: a cell a label, empty cells after the last label.
    QString html = QStringLiteral("<tr>");
    for (int k = 0; k < columns; ++k) {
        const int label = row * columns + k;
        html += labelOpen;
        if (label < labels)
            html += htmlOf(values(label));
        html += QStringLiteral("</td>");
    }
    return html + QStringLiteral("</tr>");
}

QString BandRows::wholeRows() const
{
    QString html;
    for (int r = 0; r < rowCount(); ++r)
        html += rowHtml(r);
    return html;
}

QString BandRows::wholeBody() const
{
    QString html = docHead + before + tableOpen + head + wholeRows();
    for (const QString &row : after)
        html += row;
    return html + tailWithTrailer();
}

QString BandRows::tailWithTrailer() const
{
    if (trailer.isEmpty())
        return docTail;
    return tableClose + trailer + QStringLiteral("</body></html>");
}

QStringList BandRows::cellTextsOf(const QStringList &values) const
{
    // As the HTML reader reads a cell: runs of white space fold into one space, none at
    // either end; a line break (written as <br/>) stays as a line separator.
    QStringList texts;
    texts.reserve(cells.size());
    for (const QList<CellPart> &cell : cells) {
        QString raw;
        for (const CellPart &part : cell)
            raw += part.slot < 0 ? part.literal : values.value(part.slot);
        QString text;
        text.reserve(raw.size());
        bool space = false;
        for (QChar ch : raw) {
            if (ch == QLatin1Char('\n')) {
                text += QChar::LineSeparator;
                space = false;
            } else if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t') || ch == QLatin1Char('\r')) {
                space = !text.isEmpty() && text.back() != QChar::LineSeparator;
            } else {
                if (space)
                    text += QLatin1Char(' ');
                space = false;
                text += ch;
            }
        }
        texts.append(text);
    }
    return texts;
}


QString BodyFlow::fixedHtml() const
{
    QString html;
    for (const FlowPart &part : parts)
        if (!part.band)
            html += part.open + part.tableOpen + part.head + part.fixed.join(QString()) + part.tableClose + part.close;
    return html;
}

QString BodyFlow::wholeBody() const
{
    QString html = docHead;
    for (const FlowPart &part : parts) {
        html += part.open;
        if (part.band) {
            html += part.band->tableOpen + part.band->head + part.band->wholeRows() + part.band->after.join(QString())
                    + part.band->tableClose;
        } else {
            html += part.tableOpen + part.head + part.fixed.join(QString()) + part.tableClose;
        }
        html += part.close;
    }
    return html + QStringLiteral("</body></html>");
}

} // namespace report
