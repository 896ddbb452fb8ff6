/*
 * Checks and loads a report template and offers the helpers the filling-in shares with it.
 * Template::setText runs in a fixed order: entities are rewritten, checkDepth streams the text to
 * enforce nesting and cell limits before any tree is built, the DOM is parsed, the head's meta
 * tags set the page layout, and Checker walks the body recursively, failing on bad expressions,
 * bands or sizes and adding notes for pictures, resources and spans that will not print. imagePath
 * is the one rule for which picture files may be read, and it is used both here and when the
 * template is filled in. Expression scanning, length parsing and CSS url mapping are shared with
 * the renderer, and leaveOutFields edits the loaded tree in place.
 */
#include "platform/report/reporttemplate.h"

#include "platform/report/barcode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <vector>

namespace report {

QString TemplateError::text() const
{
    // The position is added only when a line is known (above 0); errors such as a failed file open
    // leave it at 0, so the message carries just the file and the text.
    QString where;
    if (line > 0)
        where = QStringLiteral("（第 %1 行，第 %2 列）").arg(line).arg(column);
    return QStringLiteral("报表模板文件“%1”有错误%2：%3").arg(file, where, message);
}

bool scanExpressions(const QString &s, const std::function<void(const QString &, int, int)> &f, QString *error)
{
    // Expressions do not nest: "[[a]" yields the contents "[a", and "[a] and [b]" calls f("a", 0,
    // 3) and then f("b", 8, 3), with the start of each bracket and the length including both
    // brackets.
    int from = 0;
    for (;;) {
        const int open = s.indexOf(QLatin1Char('['), from);
        if (open < 0)
            return true;
        const int close = s.indexOf(QLatin1Char(']'), open + 1);
        // An unclosed "[" fails after f has already run for every earlier expression; the error
        // quotes at most 40 characters starting at the "[".
        if (close < 0) {
            *error = QStringLiteral("“[”后面缺少“]”：%1").arg(s.mid(open, 40));
            return false;
        }
        f(s.mid(open + 1, close - open - 1), open, close - open + 1);
        from = close + 1;
    }
}

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isName(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!isNameChar(c))
            return false;
    return true;
}

// "field", "ds.field" or "ds.\"field\"".
bool parseReference(QString s, QString *dataSet, QString *name)
{
    s = s.trimmed();
    // Only the first dot splits, so "a.b.c" gives data set "a" and name "b.c", which fails isName;
    // a name in quotes is still held to letters, digits and underscore.
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        *dataSet = s.left(dot).trimmed();
        s = s.mid(dot + 1).trimmed();
        if (!isName(*dataSet))
            return false;
    }
    // The quotes are dropped only when both ends hold one, so "ds.\"qty\"" and "ds.qty" read
    // alike.
    if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
        s = s.mid(1, s.size() - 2);
    *name = s;
    return isName(s);
}

} // namespace

bool parseExpression(const QString &textIn, Expression *out, QString *error)
{
    *out = Expression();
    QString text = textIn;
    // The format is whatever follows the first "|", kept untrimmed; for "SUM(items.qty)|0.00" the
    // format is "0.00", the kind is Sum, the data set "items" and the name "qty".
    const int bar = text.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        out->format = text.mid(bar + 1);
        text = text.left(bar);
    }
    text = text.trimmed();
    static const QRegularExpression call(QStringLiteral("^(\\w+)\\s*\\((.*)\\)$"));
    const auto m = call.match(text);
    bool ok;
    if (m.hasMatch()) {
        const QString fn = m.captured(1).toUpper();
        const QString arg = m.captured(2).trimmed();
        if (fn == QLatin1String("SUM")) {
            out->kind = Expression::Sum;
            ok = parseReference(arg, &out->dataSet, &out->name);
        } else if (fn == QLatin1String("COUNT")) {
            out->kind = Expression::Count;
            out->dataSet = arg;
            // COUNT takes a bare data set name or nothing at all; no field is read here.
            ok = arg.isEmpty() || isName(arg);
        } else {
            // Any other function name, such as AVG(x), is rejected rather than read as a field.
            ok = false;
        }
    } else {
        ok = parseReference(text, &out->dataSet, &out->name);
    }
    // The message quotes the whole text as written, format included.
    if (!ok)
        *error = QStringLiteral("无法识别的表达式“[%1]”").arg(textIn);
    return ok;
}

double lengthToPixels(const QString &valueIn, bool *ok)
{
    // Units are matched after lower-casing, so "10MM" is read like "10mm"; a number with no unit
    // is taken as pixels.
    QString v = valueIn.trimmed().toLower();
    double factor = 1.0;
    if (v.endsWith(QLatin1String("mm"))) {
        // For example "25.4mm" is kLayoutDpi pixels, and "72pt" is kLayoutDpi pixels too.
        factor = kLayoutDpi / 25.4;
        v.chop(2);
    } else if (v.endsWith(QLatin1String("pt"))) {
        factor = kLayoutDpi / 72.0;
        v.chop(2);
    } else if (v.endsWith(QLatin1String("px"))) {
        v.chop(2);
    }
    bool good = false;
    const double n = v.trimmed().toDouble(&good);
    // A field's value fills a row's size in too: "inf" or "1e300" is no length, and one
    // past any paper would overflow the whole pixels it is rounded to.
    good = good && std::isfinite(n) && n * factor <= kMaxLengthPixels;
    // A negative number leaves *ok false but is still returned scaled; callers that look only at
    // the result see a negative length, and ok may be null.
    if (ok)
        *ok = good && n >= 0;
    // Anything unreadable, infinite or too large returns 0.
    return good ? n * factor : 0;
}

namespace {

struct Checker {
    TemplateError *error;
    QStringList *bands;
    QStringList *notes;
    QString path;

    // Records where the node sits and always returns false, so checks can end with "return
    // fail(...)".
    bool fail(const QDomNode &n, const QString &message)
    {
        error->line = n.lineNumber();
        error->column = n.columnNumber();
        error->message = message;
        return false;
    }

    // Backgrounds and style pictures print only from the picture folders, and only as
    // written in the template (a field cannot choose one); style sheets come only from
    // the template itself.
    void noteResource(const QDomElement &e, const QString &what, const QString &src)
    {
        QString why;
        // A background or style url holding an expression is noted, never followed; any other
        // address is tried through imagePath only to learn why it would be refused.
        if (src.contains(QLatin1Char('[')))
            why = QStringLiteral("背景和样式中的图片不能由字段决定");
        else
            imagePath(path, src, &why);
        if (!why.isEmpty())
            *notes << QStringLiteral("第 %1 行：%2“%3”不显示，%4").arg(e.lineNumber()).arg(what, src, why);
    }
    void noteResources(const QDomElement &e)
    {
        const QString tag = e.tagName().toLower();
        // A <link> gets a note and nothing more is looked at on it.
        if (tag == QLatin1String("link")) {
            *notes << QStringLiteral("第 %1 行：外部样式表“%2”不使用，样式只能写在模板的 <style> 中")
                          .arg(e.lineNumber())
                          .arg(e.attribute(QStringLiteral("href")));
            return;
        }
        if (e.hasAttribute(QStringLiteral("background")))
            noteResource(e, QStringLiteral("背景图片"), e.attribute(QStringLiteral("background")));
        for (const QString &url : cssUrls(e.attribute(QStringLiteral("style"))))
            noteResource(e, QStringLiteral("样式中的文件"), url);
        if (tag == QLatin1String("style"))
            for (const QString &url : cssUrls(e.text()))
                noteResource(e, QStringLiteral("样式中的文件"), url);
    }

    // The filling in prints each record of a band row in a row of its own (a span into
    // the next records' rows is dropped): the designer says so.
    void noteBandRowSpans(const QDomElement &row)
    {
        for (QDomElement c = row.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            const QDomNamedNodeMap attrs = c.attributes();
            // Only spans above 1 are noted; rowspan="1" or a value that is not a number says
            // nothing.
            for (int i = 0; i < attrs.count(); ++i)
                if (attrs.item(i).nodeName().compare(QLatin1String("rowspan"), Qt::CaseInsensitive) == 0
                    && attrs.item(i).nodeValue().toInt() > 1)
                    *notes << QStringLiteral("第 %1 行：数据带行中单元格的跨行 rowspan=\"%2\" 不起作用，每条记录只占一行")
                                  .arg(c.lineNumber())
                                  .arg(attrs.item(i).nodeValue());
        }
    }

    bool checkText(const QDomNode &where, const QString &s)
    {
        QString why;
        bool good = true;
        // Only the first bad expression sets why; the good flag stops later parses from
        // overwriting it. An unclosed bracket sets why through scanExpressions itself.
        const bool closed = scanExpressions(s, [&](const QString &expr, int, int) {
            Expression e;
            if (good && !parseExpression(expr, &e, &why))
                good = false;
        }, &why);
        // Returns true when every bracket closed and each expression parsed; otherwise fail
        // records the node's position with the message.
        return (closed && good) || fail(where, why);
    }

    // Checks attributes before the element's own rules, then its children depth first, stopping at
    // the first failure; inBand is true under any band so a second band below is refused.
    bool checkElement(const QDomElement &e, bool inBand)
    {
        const QDomNamedNodeMap attrs = e.attributes();
        for (int i = 0; i < attrs.count(); ++i)
            if (!checkText(e, attrs.item(i).nodeValue()))
                return false;
        bool band = false;
        if (e.hasAttribute(QStringLiteral("band"))) {
            const QString name = e.attribute(QStringLiteral("band")).trimmed();
            if (name.isEmpty())
                return fail(e, QStringLiteral("数据带没有指定数据集名称"));
            if (inBand)
                return fail(e, QStringLiteral("数据带不能嵌套在另一个数据带中"));
            // Columns marks a band of labels; its count must be a whole number from 1 to 20.
            if (e.hasAttribute(QStringLiteral("columns"))) {
                bool ok = false;
                const int n = e.attribute(QStringLiteral("columns")).toInt(&ok);
                if (!ok || n < 1 || n > 20)
                    return fail(e, QStringLiteral("标签列数 columns 必须是 1 到 20 之间的整数"));
            }
            // Each data set name is listed once, in the order its first band appears.
            if (!bands->contains(name))
                bands->append(name);
            band = true;
            if (e.tagName().compare(QLatin1String("tr"), Qt::CaseInsensitive) == 0)
                noteBandRowSpans(e);
        }
        if (e.tagName().compare(QLatin1String("img"), Qt::CaseInsensitive) == 0) {
            // A src filled in from a field is checked as it prints.
            const QString src = e.attribute(QStringLiteral("src"));
            QString why;
            if (!src.contains(QLatin1Char('[')) && imagePath(path, src, &why).isEmpty())
                *notes << QStringLiteral("第 %1 行：图片“%2”不显示，%3").arg(e.lineNumber()).arg(src, why);
        }
        noteResources(e);
        if (e.tagName().compare(QLatin1String("barcode"), Qt::CaseInsensitive) == 0) {
            barcode::Symbology s;
            if (!barcode::symbologyFromName(e.attribute(QStringLiteral("type")), &s))
                return fail(e, QStringLiteral("无法识别的条码类型“%1”").arg(e.attribute(QStringLiteral("type"))));
            if (!e.hasAttribute(QStringLiteral("value")))
                return fail(e, QStringLiteral("条码缺少 value 属性"));
        }
        for (const QString &attr : {QStringLiteral("width"), QStringLiteral("height")}) {
            bool ok = true;
            const QString v = e.attribute(attr);
            // Percentages and sizes filled in from a field are left to print time; only fixed
            // lengths must parse, e.g. width="30mm" passes and width="wide" fails.
            if (!v.isEmpty() && !v.endsWith(QLatin1Char('%')) && !v.contains(QLatin1Char('['))) {
                lengthToPixels(v, &ok);
                if (!ok)
                    return fail(e, QStringLiteral("无法识别的尺寸 %1=\"%2\"").arg(attr, v));
            }
        }
        // Comments and processing instructions are skipped; text and CDATA are checked for
        // expressions.
        for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
            if (n.isElement()) {
                if (!checkElement(n.toElement(), inBand || band))
                    return false;
            } else if (n.isText() || n.isCDATASection()) {
                if (!checkText(n, n.nodeValue()))
                    return false;
            }
        }
        return true;
    }
};

// A band of labels (band with columns, on any tag but tr) counts as a table, since the filling-in
// turns it into one, so it counts toward the table depth and the nesting product.
bool isTable(const QString &tag, const QXmlStreamAttributes &attrs)
{
    // A label band becomes a table of labels when it is filled in.
    return tag.compare(QLatin1String("table"), Qt::CaseInsensitive) == 0
        || (attrs.hasAttribute(QStringLiteral("band")) && attrs.hasAttribute(QStringLiteral("columns"))
            && tag.compare(QLatin1String("tr"), Qt::CaseInsensitive) != 0);
}

// The cells a table cell covers: colspan x rowspan, each read as the text layout reads it
// (a whole number, 1 when it is none or below 1). Layout work grows with the cells a span
// covers as it does with cells written out, so they count alike. A span filled in from
// data could not be checked here: false for a span holding an expression.
bool spanCells(const QXmlStreamAttributes &attrs, qint64 *covered)
{
    *covered = 1;
    // For colspan="3" rowspan="2" covered is 6; a value of 0, a negative value or one that is not
    // a number counts as 1.
    for (const QXmlStreamAttribute &a : attrs) {
        const QStringView name = a.name();
        if (name.compare(QLatin1String("colspan"), Qt::CaseInsensitive) != 0
            && name.compare(QLatin1String("rowspan"), Qt::CaseInsensitive) != 0)
            continue;
        // A span from an expression could be any size once data is filled in, so it is refused
        // outright.
        if (a.value().contains(QLatin1Char('[')))
            return false;
        bool ok = false;
        const int n = a.value().toInt(&ok);
        *covered *= ok ? qMax(1, n) : 1;
    }
    return true;
}

// The nesting and size limits, checked by reading the text as a stream (no recursion, no
// tree). A text that is not well formed passes here; building the tree reports it.
bool checkDepth(const QString &text, TemplateError *error)
{
    // Only start and end tags are counted; a reader error simply ends the loop, and the later DOM
    // parse reports it.
    QXmlStreamReader x(text);
    struct Open {
        bool table = false;
        bool bandRow = false;
    };
    // A table being read: its own cells (not those of tables inside it), and the largest
    // product of cells among the chains of tables inside it.
    struct Table {
        qint64 cells = 0;
        qint64 inner = 1;
        int line = 0;
        int column = 0;
    };
    std::vector<Open> open;
    std::vector<Table> tables;
    qint64 total = 0;
    // Kept as a count rather than a flag so the end tag can subtract bandRow without looking up
    // which row it closes.
    int bandRows = 0;       // open band rows (0 or 1: bands do not nest)
    qint64 bandCells = 0;   // cells of the band row being read
    auto fail = [&](int line, int column, const QString &why) {
        error->line = line;
        error->column = column;
        error->message = why;
        return false;
    };
    while (!x.atEnd()) {
        const auto tok = x.readNext();
        if (tok == QXmlStreamReader::StartElement) {
            const QString tag = x.name().toString();
            const bool table = isTable(tag, x.attributes());
            const bool bandRow = tag.compare(QLatin1String("tr"), Qt::CaseInsensitive) == 0
                                 && x.attributes().hasAttribute(QStringLiteral("band"));
            // Each start tag is pushed before any limit is checked, so the end tag pops the same
            // entry whatever the element was.
            open.push_back({table, bandRow});
            bandRows += bandRow;
            if (bandRow)
                bandCells = 0;
            const int line = int(x.lineNumber());
            const int column = int(x.columnNumber());
            if (int(open.size()) > kMaxElementDepth)
                return fail(line, column, QStringLiteral("元素嵌套层数超过了上限（%1层）").arg(kMaxElementDepth));
            if (table) {
                tables.push_back({0, 1, line, column});
                if (int(tables.size()) > kMaxTableDepth)
                    return fail(line, column, QStringLiteral("表格嵌套层数超过了上限（%1层）").arg(kMaxTableDepth));
            }
            if (tag.compare(QLatin1String("td"), Qt::CaseInsensitive) == 0
                || tag.compare(QLatin1String("th"), Qt::CaseInsensitive) == 0) {
                qint64 covered = 0;
                if (!spanCells(x.attributes(), &covered))
                    return fail(line, column, QStringLiteral("单元格的跨行跨列数只能是数字，不能取自数据"));
                if (!tables.empty())
                    tables.back().cells += covered;
                // The overall cell total counts every table and nesting level, spans included.
                if ((total += covered) > kMaxTemplateCells)
                    return fail(line, column, QStringLiteral("表格单元格总数超过了上限（%1个）").arg(kMaxTemplateCells));
                // Only cells read while a band row is open are counted, and the count restarts at
                // each band row.
                if (bandRows > 0 && (bandCells += covered) > kMaxBandCells)
                    return fail(line, column, QStringLiteral("数据带一行的单元格超过了上限（%1个）").arg(kMaxBandCells));
            }
        } else if (tok == QXmlStreamReader::EndElement && !open.empty()) {
            // The guard on an empty stack covers a stray end tag in text that is not well formed.
            const Open o = open.back();
            open.pop_back();
            bandRows -= o.bandRow;
            if (o.table && !tables.empty()) {
                const Table t = tables.back();
                tables.pop_back();
                // A table's product is its own cells times the largest product among the tables it
                // holds: an outer table of 10 cells holding one of 5 gives 5 for the inner and 50
                // for the outer.
                const qint64 product = qMax<qint64>(1, t.cells) * t.inner;
                // The error points at the table's start tag, saved when it opened, not at the end
                // tag being read.
                if (product > kMaxNestingProduct)
                    return fail(t.line, t.column,
                                QStringLiteral("嵌套表格的单元格数相乘超过了上限（%1）").arg(kMaxNestingProduct));
                // Only the largest chain is passed up, so sibling inner tables do not add up; two
                // inner tables of 5 cells still give the outer table 10 × 5.
                if (!tables.empty())
                    tables.back().inner = qMax(tables.back().inner, product);
            }
        }
    }
    return true;
}

bool pageSizeFrom(const QString &v, QPageSize *out)
{
    const QString s = v.trimmed();
    static const struct { const char *name; QPageSize::PageSizeId id; } named[] = {
        {"a3", QPageSize::A3}, {"a4", QPageSize::A4}, {"a5", QPageSize::A5}, {"b5", QPageSize::B5},
        {"letter", QPageSize::Letter},
    };
    // Named sizes match whatever their case, so "A4" and "a4" are one paper.
    for (const auto &n : named)
        if (s.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            *out = QPageSize(n.id);
            return true;
        }
    static const QRegularExpression wh(QStringLiteral("^(\\d+(?:\\.\\d+)?)\\s*[xX×*]\\s*(\\d+(?:\\.\\d+)?)$"));
    const auto m = wh.match(s);
    // A custom size is width by height in millimetres, each at least 10: "100 x 150" gives a 100 ×
    // 150 mm page and "5x200" is refused.
    if (!m.hasMatch() || m.captured(1).toDouble() < 10 || m.captured(2).toDouble() < 10)
        return false;
    *out = QPageSize(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), QPageSize::Millimeter,
                     QString(), QPageSize::ExactMatch);
    return true;
}

// Named HTML entities that XML does not know; templates written by hand use them.
QString xmlEntities(QString s)
{
    static const struct { const char *from, *to; } entities[] = {
        {"&nbsp;", "&#160;"}, {"&copy;", "&#169;"}, {"&yen;", "&#165;"}, {"&times;", "&#215;"},
        {"&middot;", "&#183;"}, {"&mdash;", "&#8212;"}, {"&ndash;", "&#8211;"}, {"&emsp;", "&#8195;"},
    };
    // The whole text is rewritten before XML sees it, inside attributes and text alike; entities
    // XML defines itself (&lt;, &amp;) are left alone.
    for (const auto &e : entities)
        s.replace(QLatin1String(e.from), QLatin1String(e.to));
    return s;
}

} // namespace

bool Template::load(const QString &path, TemplateError *error)
{
    *error = TemplateError();
    m_path = path;
    m_dom.clear();
    m_bands.clear();
    QFile f(path);
    // A missing file returns false with the error left empty, which callers can tell apart from a
    // broken template by the exists flag.
    m_exists = f.exists();
    if (!m_exists)
        return false;
    if (!f.open(QIODevice::ReadOnly)) {
        error->file = path;
        error->message = QStringLiteral("无法读取：") + f.errorString();
        return false;
    }
    // The file is read as UTF-8 whatever it declares.
    const bool ok = setText(QString::fromUtf8(f.readAll()), path, error);
    m_exists = true;
    return ok;
}

bool Template::setText(const QString &text, const QString &pathForMessages, TemplateError *error)
{
    *error = TemplateError();
    error->file = pathForMessages;
    m_path = pathForMessages;
    m_text = text;
    m_bands.clear();
    m_notes.clear();
    m_dom.clear();
    // The default layout is set before any check, so a template that fails still has an A4
    // portrait page with 12 mm margins.
    m_layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                           QPageLayout::Millimeter);
    // checkDepth runs on the entity-rewritten text before the DOM is built, so a too deep or too
    // large text is refused before a tree is allocated for it.
    const QString xml = xmlEntities(text);
    if (!checkDepth(xml, error))
        return false;
    QDomDocument dom;
    QString why;
    int line = 0, column = 0;
    // A parse error carries the position the XML parser reports.
    if (!dom.setContent(xml, &why, &line, &column)) {
        error->line = line;
        error->column = column;
        error->message = QStringLiteral("格式错误，") + why;
        return false;
    }
    const QDomElement root = dom.documentElement();
    // The checker adds band names and notes straight into the template's lists.
    Checker checker{error, &m_bands, &m_notes, pathForMessages};
    if (root.tagName().toLower() != QLatin1String("html"))
        return checker.fail(root, QStringLiteral("模板的根元素必须是 <html>"));
    const QDomElement body = root.firstChildElement(QStringLiteral("body"));
    if (body.isNull())
        return checker.fail(root, QStringLiteral("模板缺少 <body>"));
    // Page set-up from the head.
    QPageSize size(QPageSize::A4);
    auto orientation = QPageLayout::Portrait;
    QMarginsF margins(12, 12, 12, 12);
    const QDomNodeList metas = root.firstChildElement(QStringLiteral("head")).elementsByTagName(QStringLiteral("meta"));
    for (int i = 0; i < metas.count(); ++i) {
        const QDomElement m = metas.at(i).toElement();
        const QString name = m.attribute(QStringLiteral("name")).toLower();
        const QString content = m.attribute(QStringLiteral("content")).trimmed();
        // Meta tags are read in document order, so a later page, orientation or margins tag
        // overrides an earlier one.
        if (name == QLatin1String("page")) {
            if (!pageSizeFrom(content, &size))
                return checker.fail(m, QStringLiteral("无法识别的纸张“%1”").arg(content));
        } else if (name == QLatin1String("orientation")) {
            if (content.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
                orientation = QPageLayout::Landscape;
            else if (content.compare(QLatin1String("portrait"), Qt::CaseInsensitive) != 0)
                return checker.fail(m, QStringLiteral("无法识别的纸张方向“%1”").arg(content));
        } else if (name == QLatin1String("margins")) {
            // Margins are split on spaces or commas, and exactly four numbers are needed.
            const QStringList parts = content.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
            bool ok = parts.size() == 4;
            double v[4] = {0, 0, 0, 0};
            for (int k = 0; ok && k < 4; ++k)
                v[k] = parts[k].toDouble(&ok);
            if (!ok)
                return checker.fail(m, QStringLiteral("页边距应为四个毫米数（上 右 下 左）"));
            // Written top right bottom left but built left, top, right, bottom: "10 15 10 20" is
            // top 10, right 15, bottom 10 and left 20 mm.
            margins = QMarginsF(v[3], v[0], v[1], v[2]);
        }
    }
    if (!checker.checkElement(body, false))
        return false;
    // Head elements are checked only for resources, and only after the body passed; they do not
    // nest, so children of a head element are not looked at.
    for (QDomElement h = root.firstChildElement(QStringLiteral("head")).firstChildElement(); !h.isNull();
         h = h.nextSiblingElement())
        checker.noteResources(h);
    m_layout = QPageLayout(size, orientation, margins, QPageLayout::Millimeter, QMarginsF());
    // The tree and the layout are replaced only once every check passed, and the error is cleared,
    // so a caller sees an empty error on success.
    m_dom = dom;
    *error = TemplateError();
    return true;
}

QString imagePath(const QString &templatePath, const QString &srcIn, QString *why)
{
    // Backslashes become slashes first, so "picture\\logo.png" is read like "picture/logo.png".
    QString src = srcIn.trimmed();
    src.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (src.isEmpty()) {
        *why = QStringLiteral("没有指定图片文件");
        return QString();
    }
    QStringList parts = src.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Absolute paths, anything with a colon (a drive letter or a URL scheme) and any ".." part are
    // refused by name, before the file system is asked.
    if (src.startsWith(QLatin1Char('/')) || src.contains(QLatin1Char(':')) || parts.contains(QStringLiteral(".."))
        || parts.isEmpty()) {
        *why = QStringLiteral("图片只能取自模板所在的文件夹或 picture 文件夹");
        return QString();
    }
    QDir root = QFileInfo(templatePath).absoluteDir();
    // "picture/logo.png" is read from the picture folder beside the template's folder; a lone
    // "picture" with nothing after it names a file in the template's own folder.
    if (parts.size() > 1 && parts.first() == QLatin1String("picture")) {
        parts.removeFirst();
        root.setPath(root.absoluteFilePath(QStringLiteral("../picture")));
    }
    const QFileInfo file(root.absoluteFilePath(parts.join(QLatin1Char('/'))));
    if (!file.exists()) {
        *why = QStringLiteral("图片文件不存在");
        return QString();
    }
    // A device (/dev/zero), a pipe or a folder would be read without end or block the
    // program; only regular files are pictures.
    if (!file.isFile()) {
        *why = QStringLiteral("不是普通的图片文件");
        return QString();
    }
    if (file.size() > kMaxPictureBytes) {
        *why = QStringLiteral("图片文件超过了%1MB的上限").arg(kMaxPictureBytes >> 20);
        return QString();
    }
    // A link inside the folder must not lead out of it.
    const QString rootPath = root.canonicalPath() + QLatin1Char('/');
    if (!file.canonicalFilePath().startsWith(rootPath)) {
        *why = QStringLiteral("图片只能取自模板所在的文件夹或 picture 文件夹");
        return QString();
    }
    // The canonical path is returned, so the caller opens the file that was checked rather than a
    // link to it.
    return file.canonicalFilePath();
}

namespace {
// url( 'address' ), url("address") or url(address), as CSS writes it.
const QRegularExpression &cssUrl()
{
    // Only one of the three groups matches per url (double quotes, single quotes or bare), so
    // joining all three gives the address.
    static const QRegularExpression re(QStringLiteral("url\\(\\s*(?:\"([^\"]*)\"|'([^']*)'|([^)\\s]*))\\s*\\)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
} // namespace

QString mapCssUrls(const QString &css, const std::function<QString(const QString &)> &to)
{
    QString out;
    qsizetype from = 0;
    // The text between matches is copied unchanged; only the url(...) parts are replaced.
    auto it = cssUrl().globalMatch(css);
    while (it.hasNext()) {
        const auto m = it.next();
        out += css.mid(from, m.capturedStart() - from);
        const QString address = m.captured(1) + m.captured(2) + m.captured(3);
        const QString mapped = to(address);
        // A refused address becomes the CSS keyword none, so "background: url('a.png') no-repeat"
        // becomes "background: none no-repeat", and one mapped to "image:0" becomes
        // url("image:0").
        out += mapped.isEmpty() ? QStringLiteral("none") : QStringLiteral("url(\"") + mapped + QStringLiteral("\")");
        from = m.capturedEnd();
    }
    return out + css.mid(from);
}

QStringList cssUrls(const QString &css)
{
    QStringList out;
    auto it = cssUrl().globalMatch(css);
    while (it.hasNext()) {
        const auto m = it.next();
        out << m.captured(1) + m.captured(2) + m.captured(3);
    }
    return out;
}

namespace {

QList<QDomElement> childElements(const QDomElement &e, const QString &tag)
{
    QList<QDomElement> out;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (c.tagName().compare(tag, Qt::CaseInsensitive) == 0)
            out.append(c);
    return out;
}

int spanOf(const QDomElement &cell)
{
    bool ok = false;
    const int n = cell.attribute(QStringLiteral("colspan")).toInt(&ok);
    // A colspan below 2, or one that is not a number, counts as one column.
    return ok && n > 1 ? n : 1;
}

// The rows of a table in order, those in thead, tbody and tfoot included.
QList<QDomElement> tableRows(const QDomElement &table)
{
    QList<QDomElement> rows;
    // Rows of tables inside a cell are not included; only direct rows and those in thead, tbody
    // and tfoot.
    for (QDomElement c = table.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString tag = c.tagName().toLower();
        if (tag == QLatin1String("tr"))
            rows.append(c);
        else if (tag == QLatin1String("thead") || tag == QLatin1String("tbody") || tag == QLatin1String("tfoot"))
            rows += childElements(c, QStringLiteral("tr"));
    }
    return rows;
}

// The field a band cell shows when it shows one field and nothing else.
QString soleField(const QDomElement &cell)
{
    // text() joins the text of every descendant, so markup around the field does not stop it from
    // being the only thing the cell shows.
    const QString text = cell.text();
    QStringList fields;
    qsizetype outside = text.size();
    QString error;
    scanExpressions(text, [&](const QString &expr, int, int length) {
        outside -= length;
        Expression e;
        QString why;
        if (parseExpression(expr, &e, &why) && e.kind == Expression::Name && e.dataSet.isEmpty())
            fields << e.name;
        else
            fields << QString();
    }, &error);
    // Exactly one expression, a plain field with no data set and no format check, and only
    // whitespace around it: "  [qty] " gives "qty", while "[qty] pcs", "[items.qty]" and
    // "[SUM(qty)]" give nothing.
    if (fields.size() != 1 || fields[0].isEmpty() || !text.left(text.indexOf(QLatin1Char('['))).trimmed().isEmpty()
        || !text.mid(text.lastIndexOf(QLatin1Char(']')) + 1).trimmed().isEmpty())
        return {};
    return fields[0];
}

} // namespace

int Template::leaveOutFields(const QStringList &fields)
{
    // Returns how many columns were removed in all band tables, 0 when there is nothing to remove
    // or no template is loaded.
    if (fields.isEmpty() || m_dom.isNull())
        return 0;
    int dropped = 0;
    const QDomNodeList trs = m_dom.elementsByTagName(QStringLiteral("tr"));
    QList<QDomElement> bands;
    for (int i = 0; i < trs.count(); ++i)
        if (trs.at(i).toElement().hasAttribute(QStringLiteral("band")))
            bands.append(trs.at(i).toElement());
    for (const QDomElement &band : bands) {
        QDomElement table = band.parentNode().toElement();
        // A band row directly in the table or in its tbody is handled; one in thead, tfoot or a
        // label band is skipped.
        if (table.tagName().toLower() == QLatin1String("tbody"))
            table = table.parentNode().toElement();
        if (table.tagName().toLower() != QLatin1String("table"))
            continue;
        // The band's columns to leave out, from the right so that the indexes hold.
        QList<int> columns;
        int col = 0;
        for (QDomElement cell = band.firstChildElement(); !cell.isNull(); cell = cell.nextSiblingElement()) {
            const QString tag = cell.tagName().toLower();
            if (tag != QLatin1String("td") && tag != QLatin1String("th"))
                continue;
            const QString field = soleField(cell);
            // Only a one-column cell showing exactly a listed field (matched case-insensitively)
            // marks its column; prepend keeps the list in descending order.
            if (spanOf(cell) == 1 && !field.isEmpty() && fields.contains(field, Qt::CaseInsensitive))
                columns.prepend(col);
            col += spanOf(cell);
        }
        const QList<QDomElement> rows = tableRows(table);
        for (int drop : std::as_const(columns)) {
            double freed = 0;
            QList<QDomElement> widened;   // the heads whose width is a share of the table
            for (QDomElement row : rows) {
                int at = 0;
                for (QDomElement cell = row.firstChildElement(); !cell.isNull(); cell = cell.nextSiblingElement()) {
                    const QString tag = cell.tagName().toLower();
                    if (tag != QLatin1String("td") && tag != QLatin1String("th"))
                        continue;
                    const int span = spanOf(cell);
                    const QString width = cell.attribute(QStringLiteral("width")).trimmed();
                    const bool share = width.endsWith(QLatin1Char('%'));
                    // Every row of the table, heads and sums included, loses the cell over that
                    // column, or a spanning cell shrinks by one column instead.
                    if (drop >= at && drop < at + span) {
                        if (span > 1) {
                            cell.setAttribute(QStringLiteral("colspan"), span - 1);
                        } else {
                            if (share)
                                freed = qMax(freed, width.chopped(1).toDouble());
                            row.removeChild(cell);
                        }
                        // Only the first cell covering the column is handled in each row.
                        break;
                    }
                    at += span;
                }
            }
            for (const QDomElement &row : rows) {
                double total = 0;
                QList<QDomElement> shared;
                for (QDomElement cell = row.firstChildElement(); !cell.isNull(); cell = cell.nextSiblingElement()) {
                    const QString width = cell.attribute(QStringLiteral("width")).trimmed();
                    if (width.endsWith(QLatin1Char('%'))) {
                        total += width.chopped(1).toDouble();
                        shared.append(cell);
                    }
                }
                // Rows with no share widths, or a drop that freed none, keep their widths.
                if (freed <= 0 || total <= 0)
                    continue;
                for (QDomElement &cell : shared) {
                    const double w = cell.attribute(QStringLiteral("width")).trimmed().chopped(1).toDouble();
                    // Remaining shares grow so they fill what was freed: 30% and 50% with 20 freed
                    // become 37.50% and 62.50%.
                    cell.setAttribute(QStringLiteral("width"),
                                      QString::number(w * (total + freed) / total, 'f', 2) + QLatin1Char('%'));
                }
            }
            ++dropped;
        }
    }
    return dropped;
}

QString Template::blankText()
{
    // The page-header and page-footer divisions are the ones the filling-in pulls out of the body
    // and draws on every page, and [Page] and [TotalPages] are filled in per page when the page is
    // painted.
    return QStringLiteral(
        "<html>\n<head>\n"
        "  <meta name=\"page\" content=\"A4\"/>\n"
        "  <meta name=\"orientation\" content=\"portrait\"/>\n"
        "  <meta name=\"margins\" content=\"12 12 12 12\"/>\n"
        "  <style>\n    body { font-size: 10pt; }\n"
        "    table.grid { border: 1px solid #000000; }\n"
        "    table.grid td, table.grid th { padding: 2px 4px; }\n"
        "  </style>\n</head>\n<body>\n"
        "  <div class=\"page-header\"></div>\n"
        "  <h2 align=\"center\">[title]</h2>\n"
        "  <div class=\"page-footer\"><p align=\"center\">第 [Page] 页 共 [TotalPages] 页</p></div>\n"
        "</body>\n</html>\n");
}

} // namespace report
