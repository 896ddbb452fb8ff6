// A body in parts (BodyFlow: a band's table in another table's cell, a band of div or
// paragraph blocks, several bands, none at all) placed page by page on documents of each
// page's own parts: each repetition of a band (a table row, a row below the band, a block),
// each row of a fixed table and each other block of fixed HTML whole on one page or whole
// on the next (one taller than a page alone from its page's top, running over the next
// pages), the column heads of a band's or a fixed table on each page its rows run onto.
// No more is ever laid out than a page's parts, and no list is laid out whole.

#include "platform/report/reportdocument.h"
#include "platform/report/tablecells.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <climits>
#include <cmath>

namespace report {

namespace {

// Each unit of a page's document marks its first paragraph with a block state (a
// property of the paragraph the layout ignores), so that the laid-out document tells where
// each unit starts: the column heads repeated (or shown the first time), then the units by
// their number over the whole body.
constexpr int kHeadRepeated = 1;
constexpr int kHeadFirst = 2;
constexpr int kFirstUnit = 3;

// The start tag of the first cell of html (a <td or <th, not a <thead) given the state.
bool markFirstCell(QString *html, int state)
{
    for (qsizetype at = html->indexOf(QLatin1Char('<')); at >= 0; at = html->indexOf(QLatin1Char('<'), at + 1)) {
        const QStringView tag = QStringView(*html).mid(at + 1, 3);
        if (tag.size() == 3 && tag[0].toLower() == QLatin1Char('t')
            && (tag[1].toLower() == QLatin1Char('d') || tag[1].toLower() == QLatin1Char('h'))
            && (tag[2].isSpace() || tag[2] == QLatin1Char('>') || tag[2] == QLatin1Char('/'))) {
            // Qt's reader applies each style attribute of a tag: the template's stays.
            html->insert(at + 3, QStringLiteral(" style=\"-qt-user-state:%1\"").arg(state));
            return true;
        }
    }
    return false;
}

// html with its first paragraph marked: a table, a row or a cell in its first cell (a
// division around a table would add an empty paragraph above it, and one around a row or
// cell is no table's), anything else in a division around it, which adds nothing to the
// layout.
QString marked(QString html, int state)
{
    const QStringView start = QStringView(html).trimmed();
    if ((start.startsWith(QLatin1String("<table"), Qt::CaseInsensitive)
         || start.startsWith(QLatin1String("<tr"), Qt::CaseInsensitive)
         || start.startsWith(QLatin1String("<th"), Qt::CaseInsensitive)
         || start.startsWith(QLatin1String("<td"), Qt::CaseInsensitive))
        && markFirstCell(&html, state))
        return html;
    return QStringLiteral("<div style=\"-qt-user-state:%1\">").arg(state) + html + QStringLiteral("</div>");
}

// Where each of the units first.. (units of them) of a laid-out page's document stands, in
// pages of height h (0-based): the pages of its first and last lines; the heads count with
// the unit after them.
struct Extent {
    int first = INT_MAX;
    int last = -1;
};
QList<Extent> unitExtents(const QTextDocument &doc, int first, int units, double h)
{
    QList<Extent> extents(units);
    Extent heads;
    int owner = -1;
    const QAbstractTextDocumentLayout *layout = doc.documentLayout();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const int state = b.userState();
        if (state == kHeadRepeated || state == kHeadFirst) {
            owner = -2;
        } else if (state >= kFirstUnit + first && state - kFirstUnit - first < units) {
            owner = state - kFirstUnit - first;
            extents[owner].first = qMin(extents[owner].first, heads.first);
            extents[owner].last = qMax(extents[owner].last, heads.last);
            heads = Extent();
        }
        // An empty paragraph outside a table (the one the layout puts after each table,
        // or before one in a division) shows nothing: it keeps no unit off its page.
        if (owner == -1 || (b.text().isEmpty() && !QTextCursor(b).currentTable()))
            continue;
        Extent &e = owner == -2 ? heads : extents[owner];
        const double top = layout->blockBoundingRect(b).top();
        const QTextLayout *l = b.layout();
        // A line the layout moved to the next page keeps its top near the edge: its middle
        // tells the page (see pageParts).
        for (int i = 0; l && i < l->lineCount(); ++i) {
            const QTextLine line = l->lineAt(i);
            const int page = int(std::floor((top + line.y() + line.height() / 2) / h));
            e.first = qMin(e.first, page);
            e.last = qMax(e.last, page);
        }
    }
    return extents;
}

// The width a table's own width is of: the body's, or for a table in another table's cell
// that cell's, as the paragraph the layout puts after the table in the cell has it.
double containerWidth(const QTextDocument &doc, const QTextTable &t, double body)
{
    if (!qobject_cast<const QTextTable *>(t.parentFrame()))
        return body;
    const QTextBlock after = doc.findBlock(t.lastPosition() + 1);
    const QTextLayout *l = after.isValid() ? after.layout() : nullptr;
    return l && l->lineCount() > 0 && QTextCursor(after).currentTable() == t.parentFrame() ? l->lineAt(0).width() : body;
}

} // namespace

// Each band table of the parts fitted as the band kept as rows is, on a document of its
// part with its heads, one row of a figure in each slot and the rows after the band: the
// same widths on every page, no figure or code broken, a cell too narrow for its own
// printed smaller (never below the smallest size).
void ReportDocument::fitFlowColumns()
{
    const BodyFlow &flow = *m_flow;
    m_flowFits = QList<ColumnFit>(flow.parts.size());
    for (qsizetype p = 0; p < flow.parts.size(); ++p) {
        const FlowPart &part = flow.parts[p];
        if (!part.band || part.band->columns > 0 || part.band->tableOpen.isEmpty())
            continue;
        const BandRows &band = *part.band;
        auto d = fitDocument(flow.docHead + part.open + band.tableOpen + band.head + marked(sampleRow(band), kFirstUnit)
                             + band.after.join(QString()) + band.tableClose + part.close + QStringLiteral("</body></html>"));
        for (QTextBlock b = d->begin(); b.isValid(); b = b.next()) {
            QTextTable *t = b.userState() == kFirstUnit ? QTextCursor(b).currentTable() : nullptr;
            if (!t)
                continue;
            m_flowFits[p] = fitColumns(*d, *t, t->cellAt(b.position()).row(), band,
                                       containerWidth(*d, *t, bodyRect().width()));
            break;
        }
    }
}

void ReportDocument::applyFlowFits(QTextDocument &doc) const
{
    if (std::all_of(m_flowFits.cbegin(), m_flowFits.cend(), [](const ColumnFit &f) { return f.isEmpty(); }))
        return;
    QList<TableFit> tables;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const int u = b.userState() - kFirstUnit;
        if (u < 0 || u >= m_flowStart.last())
            continue;
        const qsizetype p = std::upper_bound(m_flowStart.cbegin(), m_flowStart.cend(), u) - m_flowStart.cbegin() - 1;
        QTextTable *t = p < m_flowFits.size() && !m_flowFits[p].isEmpty() ? QTextCursor(b).currentTable() : nullptr;
        if (t && std::none_of(tables.cbegin(), tables.cend(), [&](const TableFit &f) { return f.first == t; }))
            tables.append({t, &m_flowFits[p]});
    }
    applyColumnFits(doc, tables);
}

// The document of units first..last: each run of units of one part in the elements around
// it (and a band's in its table, with the column heads), the units marked (see marked).
QString ReportDocument::flowHtml(int first, int last) const
{
    const BodyFlow &flow = *m_flow;
    QString html = flow.docHead;
    int u = first;
    while (u <= last) {
        const qsizetype p = std::upper_bound(m_flowStart.cbegin(), m_flowStart.cend(), u) - m_flowStart.cbegin() - 1;
        const FlowPart &part = flow.parts[p];
        int local = u - m_flowStart[p];
        html += part.open;
        if (!part.band) {
            // A fixed table's rows in its table, its column heads above them.
            html += part.tableOpen;
            if (!part.head.isEmpty())
                html += marked(part.head, local == 0 ? kHeadFirst : kHeadRepeated);
            for (; u <= last && local < part.fixed.size(); ++u, ++local)
                html += marked(part.fixed[local], kFirstUnit + u);
            if (part.fixed.isEmpty())
                ++u;
            html += part.tableClose;
        } else {
            const BandRows &band = *part.band;
            const int units = m_flowStart[p + 1] - m_flowStart[p];
            html += band.tableOpen;
            if (band.rowCount() + band.after.size() == 0) {
                // A band of no rows: its table's heads alone.
                html += marked(band.head, kFirstUnit + u);
                ++u;
            } else if (!band.head.isEmpty()) {
                html += marked(band.head, local == 0 ? kHeadFirst : kHeadRepeated);
            }
            for (; u <= last && local < units && local < band.rowCount() + band.after.size(); ++u, ++local) {
                const QString row = local < band.rowCount() ? band.rowHtml(local) : band.after[local - band.rowCount()];
                html += marked(row, kFirstUnit + u);
            }
            html += band.tableClose;
        }
        html += part.close;
    }
    return html + QStringLiteral("</body></html>");
}

// Pages of parts, each page (with those a unit taller than a page runs on to) found on a
// document of its units laid out in pages of the body's height from a page's top: a unit
// is taken when every line of it stands on the page where what the document took so far
// ends (the document's first unit always: one taller than a page runs over the next pages
// from its page's top, and what follows it goes on its last page). A document tries the
// units a page before took and one more, twice as many while they all fit, so each unit
// is laid out about once.
ReportDocument::RowLayout ReportDocument::layoutFlow(const Progress &progress)
{
    const BodyFlow &flow = *m_flow;
    m_flowStart = {0};
    for (const FlowPart &part : flow.parts)
        m_flowStart.append(m_flowStart.last() + qMax(1, part.units()));
    fitFlowColumns();
    const int total = m_flowStart.last();
    const double h = bodyRect().height();
    m_rowPages.clear();
    m_pageRowsDoc.reset();
    m_pageRowsDocPage = 0;
    int first = 0, tried = 8;
    do {
        const int k = qMin(tried, total - first);
        int taken = 0, end = -1;   // the units taken, the page (0-based) where they end
        if (k > 0) {
            auto doc = layoutDocument(flowHtml(first, first + k - 1), h);
            const QList<Extent> extents = unitExtents(*doc, first, k, h);
            for (; taken < k; ++taken) {
                const Extent &e = extents[taken];
                if (e.last < 0)
                    continue;   // shows nothing
                if (taken > 0 && e.last > qMax(end, 0))
                    break;
                end = qMax(end, e.last);
            }
            if (taken == k && first + k < total) {
                tried = 2 * k;
                continue;
            }
        }
        if (!addPages(first, first + taken - 1, qMax(end, 0) + 1, progress))
            return RowLayout::Stopped;
        first += taken;
        tried = taken + 1;
    } while (first < total);
    m_pages = int(m_rowPages.size());
    return RowLayout::Done;
}

// The texts of every page's parts in their order, as a document's plain text has them,
// the column heads a page repeats left out.
QString ReportDocument::flowText() const
{
    QStringList texts;
    for (int page = 1; page <= m_rowPages.size(); ++page) {
        if (m_rowPages[page - 1].back > 0)
            continue;
        bool repeated = false;
        for (QTextBlock b = pageRowsDocument(page).begin(); b.isValid(); b = b.next()) {
            if (b.userState() > 0)
                repeated = b.userState() == kHeadRepeated;
            const QString text = plainText(b);
            if (!repeated && !text.isEmpty())
                texts << text;
        }
    }
    return texts.join(QLatin1Char('\n'));
}

} // namespace report
