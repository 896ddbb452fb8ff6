/*
 * Reads a QTextDocument table that is already laid out: the last top-level table, where a row's
 * text starts, a row's non-empty block texts, and a block's text as plain text. Each function
 * reads the document's current layout and leaves the document unchanged.
 */
#include "platform/report/tablecells.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QPaintEngine>
#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>

namespace report {

QString plainText(const QTextBlock &b)
{
    QString text = b.text();
    return text.replace(QChar::Nbsp, QLatin1Char(' ')).replace(QChar::LineSeparator, QLatin1Char('\n'));
}

QTextTable *lastTable(QTextDocument &doc, int trailing)
{
    const QList<QTextFrame *> frames = doc.rootFrame()->childFrames();
    // trailing counts back from the root frame's last child frame: 0 is the last, 1 the one
    // before. Too few frames, or a frame that is not a table, gives null.
    return frames.size() <= trailing ? nullptr : qobject_cast<QTextTable *>(frames.at(frames.size() - 1 - trailing));
}

double rowTop(const QTextDocument &doc, const QTextTable *t, int row)
{
    double y = 1e12;
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(row, c);
        // A cell spanning down from an earlier row reports that row and is skipped. When no cell
        // starts in this row, 1e12 is returned.
        if (cell.row() == row)
            y = qMin(y, doc.documentLayout()->blockBoundingRect(cell.firstCursorPosition().block()).top());
    }
    return y;
}

QStringList rowBlockTexts(QTextTable *t, int row)
{
    QStringList texts;
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(row, c);
        // A spanned position reports the spanning cell's origin, so each cell is read only once,
        // at its own top-left.
        if (cell.column() != c || cell.row() != row)
            continue;
        for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
            if (!b.text().isEmpty())
                texts << b.text();
            if (b == cell.lastCursorPosition().block())
                break;
        }
    }
    return texts;
}

} // namespace report
