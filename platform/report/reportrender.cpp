#include "platform/report/reportrender.h"

#include "platform/report/renderer.h"

#include "platform/data/displayformat.h"
#include "platform/data/regularfile.h"
#include "platform/report/barcode.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <functional>
#include <optional>

namespace report {

namespace detail {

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
// in, its size in pixels, its file named by a rowpicture: name that rowPicture reads; nothing where the picture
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

} // namespace detail

using namespace detail;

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

// The first band of the body is kept as rows (see BandRows), the body's other bands made
// into rows too (compileOtherBand, for the body in parts); a band of the page header or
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
    } else if (v && !pageMode && (!asRows || (!labels && band.tagName().toLower() != QLatin1String("tr")))
               && compileOtherBand(band, *v, labels)) {
        // Another band of the body: made into rows too, laid out page by page with the body.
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

// A table of labels, `columns` across and then down, each label row a table row: the
// table a band of labels made into rows stands in, or, for one written out whole (in the
// page header or footer, or one holding what only the body text takes), its rows too.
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
    // One band's table in the body (other bands only above it, written out there, as the
    // page above the rows shows them once) goes by rows; any other body in parts. With
    // other bands above the table, the body in parts too, should they not fit above the
    // table on page 1.
    if (m_band && finishBand(body) && !m_band->head.contains(QLatin1String("<jxcband"))
        && std::none_of(m_band->after.cbegin(), m_band->after.cend(), [](const QString &row) { return row.contains(QLatin1String("<jxcband")); })
        && !m_band->trailer.contains(QLatin1String("<jxcband"))) {
        if (!m_otherBands.isEmpty())
            splitFlow(body);
        for (qsizetype i = 0; i < m_otherBands.size(); ++i)
            m_band->before.replace(QStringLiteral("<jxcband n=\"%1\"></jxcband>").arg(i), m_otherBands[i]->wholeRows());
    } else {
        m_out.band.reset();
        splitFlow(body);
    }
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
