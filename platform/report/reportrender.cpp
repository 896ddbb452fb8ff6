#include "platform/report/reportrender.h"

#include "platform/report/evaluator.h"

#include "platform/data/displayformat.h"
#include "platform/data/regularfile.h"
#include "platform/report/barcode.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <functional>
#include <optional>

namespace report {

namespace {

const QString kBand = QStringLiteral("band");


// What a band's slot holds: one [ ] expression, a barcode (its attributes as written,
// expressions and all) or a picture a field chooses (its element's attributes so) whose
// HTML is worked out for each row.
struct BarcodeSpec {
    QString type, value, fallback, width, height, text;
};
struct SlotSource {
    Expression expr;
    std::optional<BarcodeSpec> barcode;
    QList<QPair<QString, QString>> picture;
};

class Renderer
{
public:
    explicit Renderer(const RenderInput &in) : m_in(in), m_eval(in, false) {}

    RenderOutput run();

private:
    const DataView *view(const QString &name) const { return m_eval.view(name); }
    QString evaluate(const Expression &e, const RowContext &ctx, bool pageMode) const
    {
        return m_eval.evaluate(e, ctx, pageMode);
    }
    QString expandText(const QString &s, const RowContext &ctx, bool pageMode) const
    {
        return m_eval.expandText(s, ctx, pageMode);
    }
    void expandNode(QDomNode n, const RowContext &ctx, bool pageMode);
    void expandBand(QDomElement band, bool pageMode);
    QDomElement labelGrid(const QDomElement &band, const DataView *v);
    QDomElement labelTable(const QDomElement &band);
    QDomElement labelCell(const QDomElement &band, int columns);
    void replaceBarcode(QDomElement e);
    void replaceImage(QDomElement e);
    QString pictureKey(const QString &src);
    void resolveResources(QDomElement e);
    QString document(const QDomElement &bodyContent) const;
    QString documentHead() const;
    bool compileBand(const QDomElement &band, BandRows *out, QList<SlotSource> *sources, bool labels) const;
    QDomElement withOwnPictures(const QDomElement &band);
    void bandValues(const DataView &v, const QList<SlotSource> &sources, BandRows *out) const;
    void finishBand(QDomElement body);

    const RenderInput &m_in;
    Evaluator m_eval;
    std::shared_ptr<BandRows> m_band;   // the band kept as rows (see chooseRowsBand)
    QDomElement m_bandMarker;
    QDomElement m_rowsBand;   // the body's band to keep as rows (null: the first)
    void chooseRowsBand(const QDomElement &body);
    QDomDocument m_dom;
    QString m_style;
    RenderOutput m_out;
    QHash<QString, QString> m_pictureKeys;   // src as written -> resource name ("" refused)
};

bool isVoid(const QString &tag)
{
    static const QStringList voids = {QStringLiteral("br"), QStringLiteral("img"), QStringLiteral("hr"),
                                      QStringLiteral("meta"), QStringLiteral("link"), QStringLiteral("col")};
    return voids.contains(tag.toLower());
}

// "<tag a="v">", or "<tag a="v"/>" for a void element.
void writeStartTag(const QDomElement &e, QString &out)
{
    out += QLatin1Char('<') + e.tagName();
    const QDomNamedNodeMap attrs = e.attributes();
    for (int i = 0; i < attrs.count(); ++i) {
        const QDomNode a = attrs.item(i);
        out += QLatin1Char(' ') + a.nodeName() + QLatin1String("=\"") + escaped(a.nodeValue(), true) + QLatin1Char('"');
    }
    out += isVoid(e.tagName()) ? QLatin1String("/>") : QLatin1String(">");
}

bool isBlank(const QDomNode &n)
{
    return (n.isText() || n.isCDATASection()) && n.nodeValue().trimmed().isEmpty();
}

// Qt's HTML reader does not take XML's "<td/>", so the filled-in tree is written out by
// hand: void elements self-closed, every other element with an end tag.
void writeHtml(const QDomNode &n, QString &out)
{
    if (n.isText() || n.isCDATASection()) {
        out += escaped(n.nodeValue(), false);
        return;
    }
    if (!n.isElement()) {
        for (QDomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling())
            writeHtml(c, out);
        return;
    }
    const QDomElement e = n.toElement();
    writeStartTag(e, out);
    if (isVoid(e.tagName()))
        return;
    for (QDomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling())
        writeHtml(c, out);
    out += QLatin1String("</") + e.tagName() + QLatin1Char('>');
}

bool hasClass(const QDomElement &e, const QString &cls)
{
    return e.attribute(QStringLiteral("class")).split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(cls);
}


// A table band row stands for one record; a cell of it spanning rows would reach into
// the next records' rows and push their cells aside, a column further each row (a
// staircase that also costs the text layout time growing with the square of the rows).
// Each record keeps its own row: the spans of the band row's own cells are dropped.
// Tables inside a cell keep theirs.
void dropBandRowSpans(QDomElement band)
{
    for (QDomElement c = band.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QDomNamedNodeMap attrs = c.attributes();
        for (int i = attrs.count() - 1; i >= 0; --i)
            if (attrs.item(i).nodeName().compare(QLatin1String("rowspan"), Qt::CaseInsensitive) == 0)
                c.removeAttributeNode(attrs.item(i).toAttr());
    }
}

// A picture as it is meant to stand: the orientation a camera wrote into it applied, so
// that a goods photo kept as the phone took it prints upright. Read from the one file
// opened as a regular file (imagePath checked it by name; something put in its place
// since is not read).
QImage loadPicture(const QString &path)
{
    if (path.isEmpty())
        return QImage();
    regularfile::File file(path, kMaxPictureBytes);
    if (file.fault() != regularfile::Fault::None)
        return QImage();
    QImageReader reader(&file.device());
    reader.setAutoTransform(true);
    return reader.read();
}

// What a barcode prints: its picture (named, drawn when its page is), the code as text
// when the symbology cannot carry it, or nothing. The size is worked out here, without
// drawing, so that the page's layout never needs the picture.
struct BarcodePick {
    QString src;
    int width = 0, height = 0;
    QString text;
};

BarcodePick pickBarcode(const BarcodeSpec &spec)
{
    barcode::Symbology sym = barcode::Symbology::Code128;
    barcode::symbologyFromName(spec.type, &sym);
    const QString code = spec.value.trimmed();
    const QString fallback = spec.fallback.isEmpty() ? QStringLiteral("text") : spec.fallback.toLower();
    bool okW = false, okH = false;
    const double w = lengthToPixels(spec.width, &okW);
    const double h = lengthToPixels(spec.height, &okH);
    barcode::Options opt;
    opt.humanReadable = spec.text.isEmpty() || spec.text.toLower() != QLatin1String("no");
    if (okW && okH && w > 0)
        opt.aspect = h / w;
    QSize size = barcode::renderedSize(sym, code, opt);
    if (size.isEmpty() && fallback == QLatin1String("code128")) {
        sym = barcode::Symbology::Code128;
        size = barcode::renderedSize(sym, code, opt);
    }
    BarcodePick pick;
    if (!size.isEmpty()) {
        pick.src = barcode::resourceName(sym, code, opt);
        const double width = okW && w > 0 ? w : size.width() / 4.0;
        pick.width = qRound(width);
        pick.height = qRound(okH && h > 0 ? h : width * size.height() / size.width());
    } else if (!code.isEmpty() && fallback != QLatin1String("none")) {
        // A code that the symbology cannot carry still shows, as text, on its label.
        pick.text = code;
    }
    return pick;
}

// The barcode as writeHtml writes the elements replaceBarcode puts in its place.
QString barcodeHtml(const BarcodePick &pick)
{
    if (!pick.src.isEmpty())
        return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\"/>")
            .arg(escaped(pick.src, true)).arg(pick.width).arg(pick.height);
    if (!pick.text.isEmpty())
        return QStringLiteral("<span>") + escaped(pick.text, false) + QStringLiteral("</span>");
    return {};
}

BarcodeSpec barcodeSpec(const QDomElement &e)
{
    return BarcodeSpec{e.attribute(QStringLiteral("type")),     e.attribute(QStringLiteral("value")),
                       e.attribute(QStringLiteral("fallback")), e.attribute(QStringLiteral("width")),
                       e.attribute(QStringLiteral("height")),   e.attribute(QStringLiteral("text"))};
}

const QLatin1String kRowPicture("rowpicture:");

// A picture a field chooses, for one row: its element as written, each attribute filled
// in, its size in pixels, its file named by rowPictureName; nothing where the picture
// rule refuses the file (as a picture of the template's own, no broken-picture mark).
QString rowPictureHtml(const QList<QPair<QString, QString>> &attrs, const std::function<QString(const QString &)> &expand,
                       const QString &templatePath)
{
    QString html = QStringLiteral("<img");
    for (const auto &[name, written] : attrs) {
        QString value = expand(written);
        const QString key = name.toLower();
        if (key == QLatin1String("src")) {
            QString why;
            if (imagePath(templatePath, value, &why).isEmpty())
                return {};
            value = kRowPicture + QString::fromLatin1(value.trimmed().toUtf8().toHex());
        } else if (key == QLatin1String("width") || key == QLatin1String("height")) {
            bool ok = false;
            const double px = lengthToPixels(value, &ok);
            if (ok)
                value = QString::number(qRound(px));
        }
        html += QLatin1Char(' ') + name + QLatin1String("=\"") + escaped(value, true) + QLatin1Char('"');
    }
    return html + QStringLiteral("/>");
}

} // namespace

QImage rowPicture(const QString &templatePath, const QString &name)
{
    if (!name.startsWith(kRowPicture))
        return QImage();
    const QString src = QString::fromUtf8(QByteArray::fromHex(QStringView(name).mid(kRowPicture.size()).toLatin1()));
    QString why;
    return loadPicture(imagePath(templatePath, src, &why));
}

// The element barcodeHtml writes, read back.
bool barcodeOfHtml(const QString &html, QString *name, QSizeF *size)
{
    static const QLatin1String open("<img src=\""), width("\" width=\""), height("\" height=\""), close("\"/>");
    if (!html.startsWith(open) || !html.endsWith(close))
        return false;
    const qsizetype w = html.indexOf(width, open.size());
    const qsizetype h = w < 0 ? -1 : html.indexOf(height, w + width.size());
    if (h < 0)
        return false;
    bool okWidth = false, okHeight = false;
    const QStringView view(html);
    const double pw = view.mid(w + width.size(), h - w - width.size()).toDouble(&okWidth);
    const qsizetype from = h + height.size();
    const double ph = view.mid(from, html.size() - close.size() - from).toDouble(&okHeight);
    *name = html.mid(open.size(), w - open.size());
    *size = QSizeF(pw, ph);
    return okWidth && okHeight && barcode::isResourceName(*name);
}

void Renderer::expandNode(QDomNode n, const RowContext &ctx, bool pageMode)
{
    if (n.isText() || n.isCDATASection()) {
        n.setNodeValue(expandText(n.nodeValue(), ctx, pageMode));
        return;
    }
    if (!n.isElement())
        return;
    QDomElement e = n.toElement();
    if (!ctx.view && e.hasAttribute(kBand)) {
        expandBand(e, pageMode);
        return;
    }
    const QDomNamedNodeMap attrs = e.attributes();
    for (int i = 0; i < attrs.count(); ++i) {
        QDomNode a = attrs.item(i);
        a.setNodeValue(expandText(a.nodeValue(), ctx, pageMode));
    }
    const QString tag = e.tagName().toLower();
    if (tag == QLatin1String("barcode")) {
        replaceBarcode(e);
        return;
    }
    if (tag == QLatin1String("img")) {
        replaceImage(e);
        return;
    }
    QDomNode c = e.firstChild();
    while (!c.isNull()) {
        const QDomNode next = c.nextSibling();   // a band replaces itself
        expandNode(c, ctx, pageMode);
        c = next;
    }
}

// The first band of the body is kept as rows (see BandRows); a band of the page header or
// footer is written out in it, as that is drawn whole on every page.
void Renderer::expandBand(QDomElement band, bool pageMode)
{
    const DataView *v = view(band.attribute(kBand).trimmed());
    const bool asRows = !pageMode && !m_band && (m_rowsBand.isNull() || band == m_rowsBand);
    QDomNode parent = band.parentNode();
    const bool labels = band.hasAttribute(QStringLiteral("columns")) && band.tagName().toLower() != QLatin1String("tr");
    if (band.tagName().toLower() == QLatin1String("tr"))
        dropBandRowSpans(band);
    if (labels && v && asRows) {
        // Labels, kept as rows of labels like a table band's rows.
        auto rows = std::make_shared<BandRows>();
        QList<SlotSource> sources;
        if (compileBand(withOwnPictures(band), rows.get(), &sources, true)) {
            rows->columns = qMax(1, band.attribute(QStringLiteral("columns")).toInt());
            writeStartTag(labelCell(band, rows->columns), rows->labelOpen);
            bandValues(*v, sources, rows.get());
            m_band = rows;
            QDomElement table = labelTable(band);
            m_bandMarker = m_dom.createElement(QStringLiteral("jxcband"));
            table.appendChild(m_bandMarker);
            parent.insertBefore(table, band);
        } else {
            parent.insertBefore(labelGrid(band, v), band);
        }
    } else if (labels) {
        if (v)
            parent.insertBefore(labelGrid(band, v), band);
    } else if (v && asRows && band.tagName().toLower() == QLatin1String("tr")) {
        // A table band: its rows are kept apart from the body text (see BandRows).
        auto rows = std::make_shared<BandRows>();
        QList<SlotSource> sources;
        if (compileBand(withOwnPictures(band), rows.get(), &sources, false)) {
            bandValues(*v, sources, rows.get());
            m_band = rows;
            m_bandMarker = m_dom.createElement(QStringLiteral("jxcband"));
            parent.insertBefore(m_bandMarker, band);
        } else {
            for (int i = 0; i < v->selected.size(); ++i) {
                QDomElement copy = band.cloneNode(true).toElement();
                copy.removeAttribute(kBand);
                parent.insertBefore(copy, band);
                expandNode(copy, RowContext{v, v->selected[i], i + 1}, false);
            }
        }
    } else if (v) {
        for (int i = 0; i < v->selected.size(); ++i) {
            QDomElement copy = band.cloneNode(true).toElement();
            copy.removeAttribute(kBand);
            parent.insertBefore(copy, band);
            expandNode(copy, RowContext{v, v->selected[i], i + 1}, false);
        }
    }
    parent.removeChild(band);
}

// One label per row, `columns` across and then down, each label row a table row, for a
// label band laid out in the body text (a second one). The body's
// layout may put a row's last lines (its barcodes) on the next page; the first label band
// goes by rows, which keeps each row of labels whole on one page.
QDomElement Renderer::labelTable(const QDomElement &band)
{
    QDomElement table = m_dom.createElement(QStringLiteral("table"));
    table.setAttribute(QStringLiteral("width"), QStringLiteral("100%"));
    table.setAttribute(QStringLiteral("cellspacing"), band.attribute(QStringLiteral("cellspacing"), QStringLiteral("4")));
    table.setAttribute(QStringLiteral("cellpadding"), band.attribute(QStringLiteral("cellpadding"), QStringLiteral("2")));
    return table;
}

QDomElement Renderer::labelCell(const QDomElement &band, int columns)
{
    QDomElement td = m_dom.createElement(QStringLiteral("td"));
    td.setAttribute(QStringLiteral("width"), QStringLiteral("%1%").arg(100 / columns));
    td.setAttribute(QStringLiteral("valign"), QStringLiteral("top"));
    if (band.hasAttribute(QStringLiteral("style")))
        td.setAttribute(QStringLiteral("style"), band.attribute(QStringLiteral("style")));
    return td;
}

QDomElement Renderer::labelGrid(const QDomElement &band, const DataView *v)
{
    const int columns = qMax(1, band.attribute(QStringLiteral("columns")).toInt());
    QDomElement table = labelTable(band);
    const int cells = (int(v->selected.size()) + columns - 1) / columns * columns;
    QDomElement tr;
    for (int i = 0; i < cells; ++i) {
        if (i % columns == 0) {
            tr = m_dom.createElement(QStringLiteral("tr"));
            table.appendChild(tr);
        }
        QDomElement td = labelCell(band, columns);
        tr.appendChild(td);
        if (i >= v->selected.size()) {
            td.appendChild(m_dom.createTextNode(QString()));
            continue;
        }
        for (QDomNode c = band.firstChild(); !c.isNull(); c = c.nextSibling())
            td.appendChild(c.cloneNode(true));
        expandNode(td, RowContext{v, v->selected[i], i + 1}, false);
    }
    return table;
}

void Renderer::replaceBarcode(QDomElement e)
{
    const BarcodePick pick = pickBarcode(barcodeSpec(e));
    QDomNode parent = e.parentNode();
    if (!pick.src.isEmpty()) {
        QDomElement out = m_dom.createElement(QStringLiteral("img"));
        out.setAttribute(QStringLiteral("src"), pick.src);
        out.setAttribute(QStringLiteral("width"), QString::number(pick.width));
        out.setAttribute(QStringLiteral("height"), QString::number(pick.height));
        parent.replaceChild(out, e);
    } else if (!pick.text.isEmpty()) {
        QDomElement span = m_dom.createElement(QStringLiteral("span"));
        span.appendChild(m_dom.createTextNode(pick.text));
        parent.replaceChild(span, e);
    } else {
        parent.removeChild(e);
    }
}

void Renderer::replaceImage(QDomElement e)
{
    QString why;
    const QString path = imagePath(m_in.tpl->path(), e.attribute(QStringLiteral("src")), &why);
    const QImage img = loadPicture(path);
    if (img.isNull()) {
        // A missing or refused picture leaves no broken-image mark.
        e.parentNode().removeChild(e);
        return;
    }
    const QString key = QStringLiteral("image:%1").arg(m_out.images.size());
    m_out.images.insert(key, img);
    e.setAttribute(QStringLiteral("src"), key);
    for (const QString &attr : {QStringLiteral("width"), QStringLiteral("height")}) {
        bool ok = false;
        const double px = lengthToPixels(e.attribute(attr), &ok);
        if (ok)
            e.setAttribute(attr, QString::number(qRound(px)));
    }
}

// A picture for a background or a style, loaded through the picture rule and handed to
// the page as a resource; empty when the rule refuses it or it is no picture.
QString Renderer::pictureKey(const QString &src)
{
    const auto known = m_pictureKeys.constFind(src);
    if (known != m_pictureKeys.constEnd())
        return *known;
    QString why;
    const QString path = src.contains(QLatin1Char('[')) ? QString() : imagePath(m_in.tpl->path(), src, &why);
    const QImage img = loadPicture(path);
    QString key;
    if (!img.isNull()) {
        key = QStringLiteral("image:%1").arg(m_out.images.size());
        m_out.images.insert(key, img);
    }
    m_pictureKeys.insert(src, key);
    return key;
}

// Every other way a page could read a file, before anything is filled in: a background
// attribute or a style url becomes a resource name the page holds, or is dropped (the
// designer's notes say why); <link> style sheets are dropped. A field cannot choose such a
// file, so values filled in later never name one.
void Renderer::resolveResources(QDomElement e)
{
    QDomElement c = e.firstChildElement();
    while (!c.isNull()) {
        const QDomElement next = c.nextSiblingElement();
        if (c.tagName().compare(QLatin1String("link"), Qt::CaseInsensitive) == 0)
            e.removeChild(c);
        else
            resolveResources(c);
        c = next;
    }
    const auto toKey = [this](const QString &src) { return pictureKey(src); };
    const QDomNamedNodeMap attrs = e.attributes();
    for (int i = attrs.count() - 1; i >= 0; --i) {
        QDomAttr a = attrs.item(i).toAttr();
        const QString name = a.name().toLower();
        if (name == QLatin1String("background")) {
            const QString key = pictureKey(a.value().trimmed());
            if (key.isEmpty())
                e.removeAttributeNode(a);
            else
                a.setValue(key);
        } else if (name == QLatin1String("style")) {
            a.setValue(mapCssUrls(a.value(), toKey));
        }
    }
    if (e.tagName().compare(QLatin1String("style"), Qt::CaseInsensitive) == 0) {
        const QString css = mapCssUrls(e.text(), toKey);
        while (e.hasChildNodes())
            e.removeChild(e.firstChild());
        e.appendChild(m_dom.createTextNode(css));
    }
}

QString Renderer::documentHead() const
{
    QString html = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>");
    if (!m_style.isEmpty())
        html += QStringLiteral("<style>") + m_style + QStringLiteral("</style>");
    return html + QStringLiteral("</head>");
}

QString Renderer::document(const QDomElement &bodyContent) const
{
    QString html = documentHead();
    writeHtml(bodyContent, html);
    return html + QStringLiteral("</html>");
}

// A copy of a band (a table's band row, or a label) whose pictures of its own (the same on
// every row, a shop's logo) are read once, as the page's resources. One a field chooses
// stays as it is: compileBand makes it a slot worked out row by row (the band itself is
// left untouched, for the body text should the rows not go as rows).
QDomElement Renderer::withOwnPictures(const QDomElement &band)
{
    QDomElement copy = band.cloneNode(true).toElement();
    const QDomNodeList pictures = copy.elementsByTagName(QStringLiteral("img"));
    QList<QDomElement> own;
    for (int i = 0; i < pictures.count(); ++i)
        if (!pictures.at(i).toElement().attribute(QStringLiteral("src")).contains(QLatin1Char('[')))
            own.append(pictures.at(i).toElement());
    for (const QDomElement &e : std::as_const(own))
        replaceImage(e);
    return copy;
}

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

void writeEndTag(const QDomElement &e, QString &out)
{
    out += QLatin1String("</") + e.tagName() + QLatin1Char('>');
}

} // namespace

// The band's rows stay apart when its table stands in the body, or in elements that make
// no frame of their own (a div, a center: see isWrapper), with only rows above the band and
// only rows below it (in thead, tbody or tfoot or not). The rows above are the column heads,
// repeated on each page the rows run onto as the template's thead is: a plain row above
// the band counts as one. The wrappers' start tags stand above the table on every page and
// their end tags below it; what they hold above the table prints once, on page 1, and what
// follows the table in them and in the body (a document's totals and signatures), after the
// last row, each in its wrappers as written. A band table inside another table's cell or a
// list item, or one holding anything but rows, goes back into the body text.
void Renderer::finishBand(QDomElement body)
{
    QDomNode section = m_bandMarker.parentNode();
    const bool inBody = isTag(section, "tbody") || isTag(section, "tfoot");   // the band's rows in a part of the table
    const QDomNode table = inBody ? section.parentNode() : section;
    QList<QDomElement> wrappers;   // from the body down to the table
    bool apart = isTag(table, "table");
    for (QDomNode n = table.parentNode(); apart && n != body; n = n.parentNode()) {
        apart = isWrapper(n);
        wrappers.prepend(n.toElement());
    }
    // The rows above the band and below it.
    QList<QDomElement> heads, below;
    const QDomNode bandPart = inBody ? section : m_bandMarker;
    QDomNode c = table.firstChild();
    for (; apart && c != bandPart; c = c.nextSibling())
        apart = rowsOf(c, &heads);
    if (inBody) {
        for (c = section.firstChild(); apart && c != m_bandMarker; c = c.nextSibling())
            apart = rowOrNothing(c, &heads);
        for (c = m_bandMarker.nextSibling(); apart && !c.isNull(); c = c.nextSibling())
            apart = rowOrNothing(c, &below);
    }
    for (c = bandPart.nextSibling(); apart && !c.isNull(); c = c.nextSibling())
        apart = rowsOf(c, &below);
    if (!apart) {
        const QString html = document(body);
        m_out.body = html;
        m_out.body.replace(QLatin1String("<jxcband></jxcband>"), m_band->wholeRows());
        m_band.reset();
        return;
    }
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
        for (QDomNode n = above ? path[level].firstChild() : child.nextSibling(); !n.isNull() && n != child;
             n = n.nextSibling()) {
            if (above || !showsNothing(n))
                writeHtml(n, html);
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
    const bool templateHead = !inBody && std::all_of(heads.begin(), heads.end(), [&](const QDomElement &row) {
        return row.parentNode() == heads.first().parentNode() && isTag(row.parentNode(), "thead");
    });
    if (templateHead) {
        // The template's own thead, as written.
        for (c = table.firstChild(); c != m_bandMarker; c = c.nextSibling())
            writeHtml(c, b.head);
    } else if (!heads.isEmpty()) {
        const QDomNode thead = isTag(heads.first().parentNode(), "thead") ? heads.first().parentNode() : QDomNode();
        if (thead.isNull())
            b.head = QStringLiteral("<thead>");
        else
            writeStartTag(thead.toElement(), b.head);
        for (const QDomElement &row : std::as_const(heads))
            writeHtml(row, b.head);
        b.head += QStringLiteral("</thead>");
    }
    for (const QDomElement &row : std::as_const(below)) {
        QString html;
        writeHtml(row, html);
        b.after.append(html);
    }
    b.tableClose = QStringLiteral("</table>");
    for (qsizetype i = wrappers.size() - 1; i >= 0; --i)
        writeEndTag(wrappers[i], b.tableClose);
    b.trailer = around(0, false);
    b.docTail = b.tableClose + QStringLiteral("</body></html>");
    m_out.band = m_band;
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

RenderOutput Renderer::run()
{
    m_dom = m_in.tpl->dom().cloneNode(true).toDocument();
    const QDomElement root = m_dom.documentElement();
    resolveResources(root);
    const QDomNodeList styles = root.firstChildElement(QStringLiteral("head")).elementsByTagName(QStringLiteral("style"));
    for (int i = 0; i < styles.count(); ++i)
        m_style += styles.at(i).toElement().text();
    QDomElement body = root.firstChildElement(QStringLiteral("body"));
    // Page header and footer come out of the flow; they are drawn on every page.
    QDomElement header = m_dom.createElement(QStringLiteral("body"));
    QDomElement footer = m_dom.createElement(QStringLiteral("body"));
    for (QDomElement e = body.firstChildElement(); !e.isNull();) {
        const QDomElement next = e.nextSiblingElement();
        if (hasClass(e, QStringLiteral("page-header")))
            header.appendChild(body.removeChild(e));
        else if (hasClass(e, QStringLiteral("page-footer")))
            footer.appendChild(body.removeChild(e));
        e = next;
    }
    expandNode(header, RowContext(), true);
    expandNode(footer, RowContext(), true);
    chooseRowsBand(body);
    expandNode(body, RowContext(), false);
    if (m_band)
        finishBand(body);
    else
        m_out.body = document(body);
    if (header.hasChildNodes())
        m_out.header = document(header);
    if (footer.hasChildNodes())
        m_out.footer = document(footer);
    return m_out;
}

RenderOutput render(const RenderInput &in)
{
    return Renderer(in).run();
}

} // namespace report
