// A band made into rows: its slots (a [ ] expression, a barcode, a picture a field
// chooses), each row's values, and where its table stands in the body (what goes above
// the rows, what repeats as column heads, what follows the last row).

#include "platform/report/renderer.h"

#include "platform/report/barcode.h"

#include <QRegularExpression>

namespace report {

using namespace detail;


// Turns the band row (or a label's content) into HTML pieces and gaps, written exactly as
// writeHtml writes a filled-in copy. False for a band that holds what only the body text
// takes (a band inside the band, a picture of its own not read).
bool Renderer::compileBand(const QDomElement &band, BandRows *out, QList<SlotSource> *sources, bool labels) const
{
    QString cur;
    bool ok = true;
    auto addText = [&](const QString &s, bool attribute, int cell) {
        auto literal = [&](const QString &text) {
            cur += escaped(text, attribute);
            if (cell >= 0 && !attribute && !text.isEmpty())
                out->cells[cell].append(BandRows::CellPart{-1, text});
        };
        int from = 0;
        QString error;
        scanExpressions(s, [&](const QString &expr, int start, int length) {
            literal(s.mid(from, start - from));
            from = start + length;
            Expression e;
            QString why;
            if (!parseExpression(expr, &e, &why))
                return;
            out->pieces.append(cur);
            cur.clear();
            out->gaps.append(BandRows::Slot{attribute, attribute ? -1 : cell});
            if (cell >= 0 && !attribute)
                out->cells[cell].append(BandRows::CellPart{int(sources->size()), QString()});
            sources->append(SlotSource{e, std::nullopt});
        }, &error);
        literal(s.mid(from));
    };
    std::function<void(const QDomNode &, int, bool)> walk = [&](const QDomNode &n, int cell, bool top) {
        if (!ok)
            return;
        if (n.isText() || n.isCDATASection()) {
            addText(n.nodeValue(), false, cell);
            return;
        }
        if (!n.isElement()) {
            for (QDomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling())
                walk(c, cell, false);
            return;
        }
        const QDomElement e = n.toElement();
        const QString tag = e.tagName().toLower();
        // A barcode, or a picture a field chooses (withOwnPictures read every other), is
        // worked out for each row as the row is laid out.
        const bool chosen = tag == QLatin1String("img") && e.attribute(QStringLiteral("src")).contains(QLatin1Char('['));
        if (tag == QLatin1String("barcode") || chosen) {
            out->pieces.append(cur);
            cur.clear();
            out->gaps.append(BandRows::Slot{false, -1, true});
            SlotSource source;
            if (chosen) {
                const QDomNamedNodeMap attrs = e.attributes();
                for (int i = 0; i < attrs.count(); ++i)
                    source.picture.append({attrs.item(i).nodeName(), attrs.item(i).nodeValue()});
            } else {
                source.barcode = barcodeSpec(e);
            }
            sources->append(source);
            return;
        }
        if ((tag == QLatin1String("img") && !m_out.images.contains(e.attribute(QStringLiteral("src"))))
            || (!top && e.hasAttribute(kBand))) {
            ok = false;
            return;
        }
        cur += QLatin1Char('<') + e.tagName();
        const QDomNamedNodeMap attrs = e.attributes();
        for (int i = 0; i < attrs.count(); ++i) {
            const QDomNode a = attrs.item(i);
            if (top && a.nodeName() == kBand)
                continue;
            cur += QLatin1Char(' ') + a.nodeName() + QLatin1String("=\"");
            addText(a.nodeValue(), true, -1);
            cur += QLatin1Char('"');
        }
        if (isVoid(e.tagName())) {
            cur += QLatin1String("/>");
            return;
        }
        cur += QLatin1Char('>');
        for (QDomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling()) {
            int childCell = cell;
            if (top && c.isElement()) {
                const QString t = c.toElement().tagName().toLower();
                childCell = -1;
                if (t == QLatin1String("td") || t == QLatin1String("th")) {
                    childCell = int(out->cells.size());
                    out->cells.append(QList<BandRows::CellPart>());
                }
            }
            walk(c, childCell, false);
        }
        cur += QLatin1String("</") + e.tagName() + QLatin1Char('>');
    };
    if (labels) {
        for (QDomNode c = band.firstChild(); !c.isNull(); c = c.nextSibling())
            walk(c, -1, false);
    } else {
        walk(band, -1, true);
    }
    out->pieces.append(cur);
    return ok;
}

// The band's values, worked out row by row whenever a page asks for them rather than
// kept for the whole job. A sum or a count reads the same on every row: it is worked out
// once, here (once a row, it took time growing with the square of the rows).
void Renderer::bandValues(const DataView &v, const QList<SlotSource> &sources, BandRows *out) const
{
    int index = -1;
    for (int i = 0; i < m_in.dataSets.size(); ++i)
        if (&m_in.dataSets[i] == &v)
            index = i;
    QStringList fixed;
    QList<bool> isFixed;
    const RowContext anyRow{&v, v.selected.value(0, -1), 1};
    for (const SlotSource &source : sources) {
        isFixed.append(!source.barcode && source.picture.isEmpty() && source.expr.kind != Expression::Name);
        fixed.append(isFixed.last() ? evaluate(source.expr, anyRow, false) : QString());
    }
    auto ev = std::make_shared<const Evaluator>(m_in, true);
    // The band's fields: their columns found once, not by name for every row.
    QList<int> columns;
    for (const SlotSource &source : sources)
        columns.append(source.barcode || !source.picture.isEmpty() ? -1 : ev->bandColumn(source.expr, ev->viewAt(index)));
    const int n = int(v.selected.size());
    out->labels = out->columns > 0 ? n : 0;
    out->count = out->columns > 0 ? (n + out->columns - 1) / out->columns : n;
    const QString tplPath = m_in.tpl->path();
    if (std::any_of(sources.begin(), sources.end(), [](const SlotSource &s) { return !s.picture.isEmpty(); }))
        out->picture = [tplPath](const QString &name) { return rowPicture(tplPath, name); };
    out->values = [ev, index, sources, fixed, isFixed, columns, tplPath](int i) {
        const DataView *bv = ev->viewAt(index);
        const RowContext ctx{bv, bv->selected[i], i + 1};
        QStringList row;
        row.reserve(sources.size());
        for (int j = 0; j < sources.size(); ++j) {
            if (isFixed[j]) {
                row.append(fixed[j]);
            } else if (columns[j] >= 0 && ctx.row >= 0) {
                row.append(Evaluator::fieldText(*bv->rows, ctx.row, columns[j], sources[j].expr.format));
            } else if (const auto &b = sources[j].barcode) {
                auto expand = [&](const QString &s) { return ev->expandText(s, ctx, false); };
                row.append(barcodeHtml(pickBarcode(BarcodeSpec{expand(b->type), expand(b->value), expand(b->fallback),
                                                               expand(b->width), expand(b->height), expand(b->text)})));
            } else if (!sources[j].picture.isEmpty()) {
                row.append(rowPictureHtml(sources[j].picture, [&](const QString &s) { return ev->expandText(s, ctx, false); },
                                          tplPath));
            } else {
                row.append(ev->evaluate(sources[j].expr, ctx, false));
            }
        }
        return row;
    };
}

namespace {

bool isTag(const QDomNode &n, const char *tag)
{
    return n.isElement() && n.toElement().tagName().compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}

// Nothing a page shows: white space or a comment.
bool showsNothing(const QDomNode &n)
{
    return isBlank(n) || n.isComment() || n.isProcessingInstruction();
}

// An element that may hold the band's table and makes no frame of its own in the page's
// layout: its start tag is written above the table on every page and its end tag below.
// A table's cell is a frame (the band's rows would be a table inside another's cell, which
// the page layout does not measure) and a list item numbers what it holds: the band's
// table must stand outside those.
bool isWrapper(const QDomNode &n)
{
    static const QStringList wrappers = {
        QStringLiteral("div"),  QStringLiteral("center"), QStringLiteral("blockquote"), QStringLiteral("span"),
        QStringLiteral("font"), QStringLiteral("b"),      QStringLiteral("strong"),     QStringLiteral("i"),
        QStringLiteral("em"),   QStringLiteral("u"),      QStringLiteral("small"),      QStringLiteral("big"),
        QStringLiteral("form"), QStringLiteral("section"), QStringLiteral("article"),   QStringLiteral("main"),
        QStringLiteral("p")};
    return n.isElement() && wrappers.contains(n.toElement().tagName().toLower());
}

// An element that makes blocks of its own in the page's layout (rather than text in a
// block): a part of fixed HTML placed whole.
bool isBlock(const QDomNode &n)
{
    static const QStringList blocks = {
        QStringLiteral("p"),   QStringLiteral("div"),   QStringLiteral("table"),   QStringLiteral("center"),
        QStringLiteral("h1"),  QStringLiteral("h2"),    QStringLiteral("h3"),      QStringLiteral("h4"),
        QStringLiteral("h5"),  QStringLiteral("h6"),    QStringLiteral("ul"),      QStringLiteral("ol"),
        QStringLiteral("dl"),  QStringLiteral("pre"),   QStringLiteral("hr"),      QStringLiteral("blockquote"),
        QStringLiteral("tr"),  QStringLiteral("thead"), QStringLiteral("tbody"),   QStringLiteral("tfoot"),
        QStringLiteral("td"),  QStringLiteral("th"),    QStringLiteral("section"), QStringLiteral("article"),
        QStringLiteral("main"), QStringLiteral("form")};
    return blocks.contains(n.toElement().tagName().toLower());
}

// A table's row (added to rows), or nothing a page shows; false for anything else.
bool rowOrNothing(const QDomNode &n, QList<QDomElement> *rows)
{
    if (isTag(n, "tr"))
        rows->append(n.toElement());
    return isTag(n, "tr") || showsNothing(n);
}

// The same, or a thead, tbody or tfoot of such.
bool rowsOf(const QDomNode &n, QList<QDomElement> *rows)
{
    if (!isTag(n, "thead") && !isTag(n, "tbody") && !isTag(n, "tfoot"))
        return rowOrNothing(n, rows);
    for (QDomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling())
        if (!rowOrNothing(c, rows))
            return false;
    return true;
}

// A fixed table's rows (in thead, tbody or tfoot or not), each placed whole on a page as a
// band's row is: its column heads (the rows of a thead written first, or else the rows of
// header cells alone above the first of any other), the rows after them, and the first of
// the table's children not in its head (where its own thead as written ends). False for a
// table holding anything but rows, a cell spanning rows (the rows it spans stand together)
// or no row below its heads: such a table is placed whole.
bool fixedTableRows(const QDomElement &table, QList<QDomElement> *heads, QList<QDomElement> *rows, QDomElement *afterHead)
{
    QList<QDomElement> all;
    for (QDomNode c = table.firstChild(); !c.isNull(); c = c.nextSibling())
        if (!rowsOf(c, &all))
            return false;
    for (const QDomElement &row : std::as_const(all))
        for (QDomElement cell = row.firstChildElement(); !cell.isNull(); cell = cell.nextSiblingElement())
            if (cell.attribute(QStringLiteral("rowspan"), QStringLiteral("1")).trimmed().toInt() > 1)
                return false;
    QDomNode first = table.firstChild();
    while (!first.isNull() && showsNothing(first))
        first = first.nextSibling();
    qsizetype h = 0;
    if (isTag(first, "thead")) {
        while (h < all.size() && all[h].parentNode() == first)
            ++h;
        *afterHead = first.nextSiblingElement();
    } else {
        const auto headerCells = [](const QDomElement &row) {
            bool any = false;
            for (QDomElement cell = row.firstChildElement(); !cell.isNull(); cell = cell.nextSiblingElement()) {
                if (!isTag(cell, "th"))
                    return false;
                any = true;
            }
            return any;
        };
        while (h < all.size() && all[h].parentNode() == table && headerCells(all[h]))
            ++h;
    }
    if (h == all.size())
        return false;
    *heads = all.mid(0, h);
    *rows = all.mid(h);
    return true;
}

// Whether an element's attributes are only those allowed, each with its allowed value.
bool onlyAttributes(const QDomElement &e, const QList<std::pair<QLatin1String, QLatin1String>> &allowed)
{
    const QDomNamedNodeMap attrs = e.attributes();
    for (int i = 0; i < attrs.count(); ++i) {
        const QString name = attrs.item(i).nodeName().toLower(), value = attrs.item(i).nodeValue().trimmed();
        if (std::none_of(allowed.begin(), allowed.end(), [&](const auto &a) { return name == a.first && value == a.second; }))
            return false;
    }
    return true;
}

// The one element child of e, with nothing else it shows beside it; null otherwise.
QDomElement onlyChild(const QDomElement &e)
{
    QDomElement only;
    for (QDomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (showsNothing(c))
            continue;
        if (!c.isElement() || !only.isNull())
            return QDomElement();
        only = c.toElement();
    }
    return only;
}

// The one cell of a table of one row (in a tbody or not); null for any other element.
QDomElement onlyCell(const QDomNode &table)
{
    if (!isTag(table, "table"))
        return QDomElement();
    QDomElement row = onlyChild(table.toElement());
    if (isTag(row, "tbody"))
        row = onlyChild(row);
    const QDomElement cell = isTag(row, "tr") ? onlyChild(row) : QDomElement();
    return isTag(cell, "td") || isTag(cell, "th") ? cell : QDomElement();
}

// Whether a rule of the style sheet may reach an element of no class and no id (a table, its
// body, row or cell): a selector of elements only (no class, no id) that ends in one of those.
bool styleReachesPlainCells(const QString &style)
{
    QString text = style;
    text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    static const QRegularExpression rule(QStringLiteral("([^{}]*)\\{[^}]*\\}"));
    static const QRegularExpression step(QStringLiteral("[\\s>+~]+"));
    for (const auto &m : rule.globalMatch(text))
        for (const QString &selector : m.captured(1).split(QLatin1Char(','))) {
            const QStringList parts = selector.trimmed().split(step, Qt::SkipEmptyParts);
            if (parts.isEmpty()
                || std::any_of(parts.begin(), parts.end(), [](const QString &p) { return p.contains(QLatin1Char('.')) || p.contains(QLatin1Char('#')); }))
                continue;
            const QString last = parts.last().section(QLatin1Char(':'), 0, 0).section(QLatin1Char('['), 0, 0).toLower();
            if (last.isEmpty() || last == QLatin1String("*") || last == QLatin1String("table") || last == QLatin1String("tbody")
                || last == QLatin1String("tr") || last == QLatin1String("td"))
                return true;
        }
    return false;
}

// A table that only holds what one cell of it holds and shows nothing of its own: one row of
// one cell (a td), no border, no spacing between or inside its cells, the body's width, no
// class, no id, no colour and no style of its own (nor on its row or cell); on the page it
// is that cell's content, as in a division. The table, when cell is its one cell; else null.
QDomElement frameOnlyTable(const QDomNode &cell)
{
    if (!isTag(cell, "td") || !onlyAttributes(cell.toElement(), {{QLatin1String("width"), QLatin1String("100%")}}))
        return QDomElement();
    const QDomElement row = cell.parentNode().toElement();
    const QDomElement body = isTag(row.parentNode(), "tbody") ? row.parentNode().toElement() : QDomElement();
    const QDomElement table = (body.isNull() ? row : body).parentNode().toElement();
    if (onlyCell(table) != cell || row.hasAttributes() || (!body.isNull() && body.hasAttributes())
        || table.attribute(QStringLiteral("cellspacing")).trimmed() != QLatin1String("0")
        || !onlyAttributes(table, {{QLatin1String("width"), QLatin1String("100%")},
                                   {QLatin1String("cellspacing"), QLatin1String("0")},
                                   {QLatin1String("cellpadding"), QLatin1String("0")},
                                   {QLatin1String("border"), QLatin1String("0")}}))
        return QDomElement();
    return table;
}

void writeEndTag(const QDomElement &e, QString &out)
{
    out += QLatin1String("</") + e.tagName() + QLatin1Char('>');
}

// Each of rows as written, one unit a row.
QStringList rowsHtml(const QList<QDomElement> &rows)
{
    QStringList out;
    for (const QDomElement &row : rows) {
        QString html;
        writeHtml(row, html);
        out.append(html);
    }
    return out;
}

} // namespace

bool detail::bandTableRows(const QDomElement &marker, QDomNode *tableOut, QList<QDomElement> *heads,
                           QList<QDomElement> *below, bool *inBodyOut)
{
    const QDomNode section = marker.parentNode();
    const bool inBody = isTag(section, "tbody") || isTag(section, "tfoot");   // the band's rows in a part of the table
    const QDomNode table = inBody ? section.parentNode() : section;
    *tableOut = table;
    *inBodyOut = inBody;
    bool apart = isTag(table, "table");
    const QDomNode bandPart = inBody ? section : marker;
    QDomNode c = table.firstChild();
    for (; apart && c != bandPart; c = c.nextSibling())
        apart = rowsOf(c, heads);
    if (inBody) {
        for (c = section.firstChild(); apart && c != marker; c = c.nextSibling())
            apart = rowOrNothing(c, heads);
        for (c = marker.nextSibling(); apart && !c.isNull(); c = c.nextSibling())
            apart = rowOrNothing(c, below);
    }
    for (c = bandPart.nextSibling(); apart && !c.isNull(); c = c.nextSibling())
        apart = rowsOf(c, below);
    return apart;
}

QString detail::bandHeadHtml(const QDomNode &table, const QDomElement &marker, const QList<QDomElement> &heads, bool inBody)
{
    QString head;
    const bool templateHead = !inBody && std::all_of(heads.begin(), heads.end(), [&](const QDomElement &row) {
        return row.parentNode() == heads.first().parentNode() && isTag(row.parentNode(), "thead");
    });
    if (templateHead) {
        // The template's own thead, as written.
        for (QDomNode c = table.firstChild(); c != marker; c = c.nextSibling())
            writeHtml(c, head);
    } else if (!heads.isEmpty()) {
        const QDomNode thead = isTag(heads.first().parentNode(), "thead") ? heads.first().parentNode() : QDomNode();
        if (thead.isNull())
            head = QStringLiteral("<thead>");
        else
            writeStartTag(thead.toElement(), head);
        for (const QDomElement &row : heads)
            writeHtml(row, head);
        head += QStringLiteral("</thead>");
    }
    return head;
}

// The band's rows stay apart when its table stands in the body, or in elements that make
// no frame of their own (a div, a center: see isWrapper), with only rows above the band and
// only rows below it (in thead, tbody or tfoot or not). The rows above are the column heads,
// repeated on each page the rows run onto as the template's thead is: a plain row above
// the band counts as one. The wrappers' start tags stand above the table on every page and
// their end tags below it; what they hold above the table prints once, on page 1, and what
// follows the table in them and in the body (a document's totals and signatures), after the
// last row, each in its wrappers as written. False (nothing set) for a band table inside
// another table's cell or a list item, or one holding anything but rows: the body then
// goes in parts (splitFlow).
bool Renderer::finishBand(QDomElement body)
{
    QDomNode table;
    QList<QDomElement> heads, below;   // the rows above the band and below it
    bool inBody = false;
    bool apart = bandTableRows(m_bandMarker, &table, &heads, &below, &inBody);
    // A table around the band's table that shows nothing of its own (see frameOnlyTable) is
    // a division holding its cell's content: the band's rows then go by rows, as a list's in
    // the body do, rather than in parts (a table in another's cell is laid out four times
    // over). Only where no class or id above the table and no rule of the style sheet may
    // give the table, its row or its cell a look of its own.
    const auto plainAbove = [&](const QDomNode &from) {
        for (QDomNode n = from; !n.isNull() && n != body; n = n.parentNode())
            if (n.isElement() && (n.toElement().hasAttribute(QStringLiteral("class")) || n.toElement().hasAttribute(QStringLiteral("id"))))
                return false;
        return true;
    };
    for (QDomNode n = table.parentNode(); apart && !n.isNull() && n != body; n = n.parentNode()) {
        const QDomElement frame = frameOnlyTable(n);
        if (frame.isNull() || !plainAbove(frame) || styleReachesPlainCells(m_style))
            continue;
        QDomElement division = m_dom.createElement(QStringLiteral("div"));
        while (n.hasChildNodes())
            division.appendChild(n.firstChild());
        frame.parentNode().replaceChild(division, frame);
        n = division;
    }
    QList<QDomElement> wrappers;   // from the body down to the table
    for (QDomNode n = table.parentNode(); apart && n != body; n = n.parentNode()) {
        apart = isWrapper(n);
        wrappers.prepend(n.toElement());
    }
    if (!apart)
        return false;
    BandRows &b = *m_band;
    b.docHead = documentHead();
    writeStartTag(body, b.docHead);
    // What stands above the table (above: true) or below it, level by level from the body
    // in: what a wrapper holds there written in that wrapper, left out where it shows
    // nothing (an empty wrapper would make an empty block).
    QList<QDomNode> path{body};
    for (const QDomElement &w : std::as_const(wrappers))
        path.append(w);
    path.append(table);
    const std::function<QString(int, bool)> around = [&](int level, bool above) {
        QString html, inner;
        bool shows = false;
        const QDomNode child = path[level + 1];
        if (level + 2 < path.size())
            inner = around(level + 1, above);
        if (!above && !inner.isEmpty()) {
            writeStartTag(child.toElement(), html);
            html += inner;
            writeEndTag(child.toElement(), html);
        }
        // Right above the table in its wrapper: the page puts the table in the wrapper anew,
        // whose start makes a block of no height between, and the layout would then give
        // the last paragraph above its bottom margin, which it leaves out above a table.
        QDomNode last;
        if (above && level > 0 && level + 2 == path.size())
            for (QDomNode n = child.previousSibling(); !n.isNull() && last.isNull(); n = n.previousSibling())
                if (!showsNothing(n))
                    last = n;
        for (QDomNode n = above ? path[level].firstChild() : child.nextSibling(); !n.isNull() && n != child;
             n = n.nextSibling()) {
            if (n == last && n.isElement() && !isTag(n, "table")) {
                QDomElement e = n.cloneNode(true).toElement();
                const QString style = e.attribute(QStringLiteral("style"));
                e.setAttribute(QStringLiteral("style"), style + (style.isEmpty() ? "" : "; ") + QStringLiteral("margin-bottom: 0px"));
                writeHtml(e, html);
            } else if (above || !showsNothing(n)) {
                writeHtml(n, html);
            }
            shows = shows || !showsNothing(n);
        }
        if (above && !inner.isEmpty()) {
            writeStartTag(child.toElement(), html);
            html += inner;
            writeEndTag(child.toElement(), html);
        }
        return level == 0 || shows || !inner.isEmpty() ? html : QString();
    };
    b.before = around(0, true);
    for (const QDomElement &w : std::as_const(wrappers))
        writeStartTag(w, b.tableOpen);
    writeStartTag(table.toElement(), b.tableOpen);
    b.head = bandHeadHtml(table, m_bandMarker, heads, inBody);
    b.after = rowsHtml(below);
    b.tableClose = QStringLiteral("</table>");
    for (qsizetype i = wrappers.size() - 1; i >= 0; --i)
        writeEndTag(wrappers[i], b.tableClose);
    b.trailer = around(0, false);
    b.docTail = b.tableClose + QStringLiteral("</body></html>");
    m_out.band = m_band;
    return true;
}

// Of several bands in the body, the one of most rows is kept as rows (the first of those):
// a short band above a long list (a summary by category) leaves the list to the row layout
// rather than taking its place. Only a table's band row or labels can be rows.
void Renderer::chooseRowsBand(const QDomElement &body)
{
    qsizetype most = -1;
    const std::function<void(const QDomElement &)> walk = [&](const QDomElement &e) {
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            if (!c.hasAttribute(kBand)) {
                walk(c);
                continue;
            }
            const DataView *v = view(c.attribute(kBand).trimmed());
            const bool row = c.tagName().compare(QLatin1String("tr"), Qt::CaseInsensitive) == 0;
            if (v && (row || c.hasAttribute(QStringLiteral("columns"))) && v->selected.size() > most) {
                most = v->selected.size();
                m_rowsBand = c;
            }
        }
    };
    walk(body);
}


bool Renderer::compileOtherBand(QDomElement band, const DataView &v, bool labels)
{
    auto rows = std::make_shared<BandRows>();
    QList<SlotSource> sources;
    if (!compileBand(withOwnPictures(band), rows.get(), &sources, labels))
        return false;
    QDomElement marker = m_dom.createElement(QStringLiteral("jxcband"));
    marker.setAttribute(QStringLiteral("n"), QString::number(m_otherBands.size()));
    if (labels) {
        // Rows of labels, as the band kept as rows makes them.
        rows->columns = qMax(1, band.attribute(QStringLiteral("columns")).toInt());
        writeStartTag(labelCell(band, rows->columns), rows->labelOpen);
        QDomElement table = labelTable(band);
        table.appendChild(marker);
        band.parentNode().insertBefore(table, band);
    } else {
        band.parentNode().insertBefore(marker, band);
    }
    bandValues(v, sources, rows.get());
    m_otherBands.append(rows);
    m_otherMarkers.append(marker);
    return true;
}

// The body in parts (see BodyFlow): cut at each band's marker, level by level from the
// body in, what stands between two bands a fixed part in the elements around it. A band
// whose marker is a row of a table (with only rows above and below it in that table)
// takes the table: the rows above as its column heads, those below as rows after it.
void Renderer::splitFlow(const QDomElement &body)
{
    // Copies: the band kept as rows keeps its own table and wrappers, should it go by rows.
    QList<QDomElement> markers = m_otherMarkers;
    QList<std::shared_ptr<BandRows>> bands;
    for (const auto &b : std::as_const(m_otherBands))
        bands.append(std::make_shared<BandRows>(*b));
    if (m_band) {
        markers.append(m_bandMarker);
        bands.append(std::make_shared<BandRows>(*m_band));
    }
    const auto holds = [&](const QDomNode &n) {
        qsizetype count = 0;
        for (const QDomElement &m : std::as_const(markers))
            for (QDomNode p = m; !p.isNull(); p = p.parentNode())
                if (p == n) {
                    ++count;
                    break;
                }
        return count;
    };
    auto flow = std::make_shared<BodyFlow>();
    flow->docHead = documentHead();
    writeStartTag(body, flow->docHead);
    // Fixed HTML block by block, the text and inline elements between two blocks as one.
    QStringList fixed;
    QString run;
    bool runShows = false;
    const auto endRun = [&] {
        if (runShows)
            fixed.append(run);
        run.clear();
        runShows = false;
    };
    // An element that makes no frame of its own (see isWrapper) holding a fixed table of rows,
    // in it or in another such: its parts, so that the table's rows go one by one too.
    const auto rowsTable = [](const QDomNode &n) {
        QList<QDomElement> heads, rows;
        QDomElement afterHead;
        return isTag(n, "table") && fixedTableRows(n.toElement(), &heads, &rows, &afterHead);
    };
    // So too a table of one row of one cell holding one (its cell's rows would otherwise be
    // one part, which the layout of a table in a cell divides between pages), walked into
    // through its body, row and cell.
    const std::function<bool(const QDomNode &)> holdsRowsTable = [&](const QDomNode &n) {
        if (isTag(n, "table"))
            return !onlyCell(n).isNull() && holdsRowsTable(onlyCell(n));
        if (isTag(n, "tbody") || isTag(n, "tr"))
            return holdsRowsTable(onlyChild(n.toElement()));
        if (!isWrapper(n) && !isTag(n, "td") && !isTag(n, "th"))
            return false;
        for (QDomElement c = n.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            if (rowsTable(c) || holdsRowsTable(c))
                return true;
        return false;
    };
    const auto flush = [&](const QString &open, const QString &close) {
        endRun();
        if (!fixed.isEmpty())
            flow->parts.append(FlowPart{.open = open, .close = close, .fixed = fixed});
        fixed.clear();
    };
    const auto addFixed = [&](const QDomNode &n, const QString &open, const QString &close) {
        if (!n.isElement() || !isBlock(n)) {
            writeHtml(n, run);
            runShows = runShows || !showsNothing(n);
            return;
        }
        QList<QDomElement> heads, rows;
        QDomElement afterHead;
        if (isTag(n, "table") && fixedTableRows(n.toElement(), &heads, &rows, &afterHead)) {
            // A table of rows: each row placed whole, as a band table's are (one table
            // taller than a page would otherwise be divided inside a row, and laid out whole).
            flush(open, close);
            FlowPart part{.open = open, .close = close};
            writeStartTag(n.toElement(), part.tableOpen);
            if (!heads.isEmpty())
                part.head = bandHeadHtml(n, afterHead, heads, false);
            part.fixed = rowsHtml(rows);
            part.tableClose = QStringLiteral("</table>");
            flow->parts.append(part);
            return;
        }
        endRun();
        QString html;
        writeHtml(n, html);
        fixed.append(html);
    };
    const std::function<void(const QDomElement &, const QString &, const QString &)> walk =
        [&](const QDomElement &e, const QString &open, const QString &close) {
            for (QDomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling()) {
                const qsizetype k = c.isElement() ? markers.indexOf(c.toElement()) : -1;
                const qsizetype inside = k >= 0 ? 0 : holds(c);
                if (k < 0 && inside == 0 && !holdsRowsTable(c)) {
                    QDomNode next = c.nextSibling();
                    while (!next.isNull() && showsNothing(next))
                        next = next.nextSibling();
                    if (!open.isEmpty() && c.isElement() && isBlock(c) && !isTag(c, "table") && rowsTable(next)) {
                        // Right above a table of rows in its wrapper: the page puts the table
                        // in the wrapper anew, and the layout would then give this block the
                        // bottom margin it leaves out above a table (as finishBand does).
                        QDomElement e = c.cloneNode(true).toElement();
                        const QString style = e.attribute(QStringLiteral("style"));
                        e.setAttribute(QStringLiteral("style"), style + (style.isEmpty() ? "" : "; ") + QStringLiteral("margin-bottom: 0px"));
                        addFixed(e, open, close);
                    } else {
                        addFixed(c, open, close);
                    }
                    continue;
                }
                flush(open, close);
                if (k >= 0) {
                    // A band of blocks (or rows of a table that holds more than it): each
                    // repetition placed whole where it stands.
                    BandRows &b = *bands[k];
                    b.tableOpen.clear();
                    b.head.clear();
                    b.after.clear();
                    b.tableClose.clear();
                    flow->parts.append(FlowPart{.open = open, .close = close, .band = bands[k]});
                    continue;
                }
                if (inside == 1 && isTag(c, "table")) {
                    const qsizetype m = std::find_if(markers.cbegin(), markers.cend(), [&](const QDomElement &mk) {
                                            const QDomNode p = mk.parentNode();
                                            return p == c || (p.parentNode() == c && (isTag(p, "tbody") || isTag(p, "tfoot")));
                                        }) - markers.cbegin();
                    QDomNode table;
                    QList<QDomElement> heads, below;
                    bool inBody = false;
                    if (m < markers.size() && bandTableRows(markers[m], &table, &heads, &below, &inBody)) {
                        BandRows &b = *bands[m];
                        b.tableOpen.clear();
                        writeStartTag(c.toElement(), b.tableOpen);
                        b.head = bandHeadHtml(table, markers[m], heads, inBody);
                        b.after = rowsHtml(below);
                        b.tableClose = QStringLiteral("</table>");
                        flow->parts.append(FlowPart{.open = open, .close = close, .band = bands[m]});
                        continue;
                    }
                }
                // An element around a band, or around a fixed table of rows: what it holds in
                // parts, in its start and end tags.
                QString start, end;
                writeStartTag(c.toElement(), start);
                writeEndTag(c.toElement(), end);
                walk(c.toElement(), open + start, end + close);
            }
            flush(open, close);
        };
    walk(body, QString(), QString());
    for (const auto &b : std::as_const(bands))
        if (b->picture)
            flow->picture = b->picture;
    m_out.flow = flow;
}

} // namespace report
