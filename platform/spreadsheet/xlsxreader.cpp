// The .xlsx side of the spreadsheet reader: the parts of the zip package are inflated with
// minizip's unzip as QXmlStreamReader parses them, so no part is held whole. minizip reads
// the file through the descriptor openWorkbook opened, never by its name again.
//
// Elements are taken by their namespace and their place, not by their local name alone:
// the extensions spreadsheet programs add (<extLst>) reuse names such as workbookPr in
// namespaces of their own, and what they say is not what the main element says.

#include "platform/spreadsheet/spreadsheet.h"

#include <QDateTime>
#include <QHash>
#include <QUrl>
#include <QXmlStreamReader>
#include <cmath>
#include <algorithm>
#include <memory>
#include <minizip/unzip.h>

namespace spreadsheet {

namespace {

// One part of the package, inflated as the XML reader asks for bytes, so a part is never
// held whole. What it unpacks counts against the package's allowance.
class PartDevice : public QIODevice
{
public:
    PartDevice(unzFile zip, qint64 *allowance) : m_zip(zip), m_allowance(allowance)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool overLimit() const { return m_overLimit; }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char *data, qint64 maxlen) override
    {
        if (m_failed || m_overLimit)
            return -1;
        const int n = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxlen, 1 << 20)));
        if (n < 0) {
            m_failed = true;
            return -1;
        }
        *m_allowance -= n;
        if (*m_allowance < 0) {
            m_overLimit = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile m_zip;
    qint64 *m_allowance;
    bool m_overLimit = false;
    bool m_failed = false;
};

// minizip's file functions over the one open file.
QIODevice *deviceOf(voidpf stream) { return static_cast<QIODevice *>(stream); }
voidpf ZCALLBACK openDevice(voidpf opaque, const void *, int) { return opaque; }
uLong ZCALLBACK readDevice(voidpf, voidpf stream, void *buf, uLong size)
{
    const qint64 n = deviceOf(stream)->read(static_cast<char *>(buf), qint64(size));
    return n < 0 ? 0 : uLong(n);
}
uLong ZCALLBACK writeDevice(voidpf, voidpf, const void *, uLong) { return 0; }
ZPOS64_T ZCALLBACK tellDevice(voidpf, voidpf stream) { return ZPOS64_T(deviceOf(stream)->pos()); }
long ZCALLBACK seekDevice(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    QIODevice *d = deviceOf(stream);
    qint64 to = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        to += d->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        to += d->size();
    return to >= 0 && d->seek(to) ? 0 : -1;
}
int ZCALLBACK closeDevice(voidpf, voidpf) { return 0; }   // the file stays with its owner
int ZCALLBACK deviceError(voidpf, voidpf stream)
{
    const auto *f = qobject_cast<QFileDevice *>(deviceOf(stream));
    return f && f->error() != QFileDevice::NoError ? 1 : 0;
}

class Package
{
public:
    Package(regularfile::File &file, const QString &path) : m_path(path)
    {
        zlib_filefunc64_def io{openDevice, readDevice, writeDevice, tellDevice, seekDevice,
                               closeDevice, deviceError, &file.device()};
        m_zip = unzOpen2_64("", &io);
        if (!m_zip)
            broken();
    }
    ~Package()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    bool has(const QString &part) const
    {
        return unzLocateFile(m_zip, part.toUtf8().constData(), 2) == UNZ_OK;
    }

    // The part, to be read by one XML reader at a time.
    std::unique_ptr<PartDevice> open(const QString &part)
    {
        if (unzLocateFile(m_zip, part.toUtf8().constData(), 2) != UNZ_OK)
            broken();
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            broken();
        if (info.flag & 1)
            throw SheetError(QStringLiteral("Excel文件设有密码，不能读取：") + m_path);
        // The size the package declares is refused at once; what is really unpacked is
        // counted as it comes, in case the declaration lies.
        if (info.uncompressed_size > quint64(m_allowance))
            tooLarge();
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            broken();
        return std::make_unique<PartDevice>(m_zip, &m_allowance);
    }

    // After the XML reader is done with a part: the rest of it is read, so that closing
    // checks the CRC (a damaged part fails here even when it inflated).
    void close(PartDevice &dev, const QXmlStreamReader &x)
    {
        char buf[65536];
        while (!dev.overLimit() && !dev.failed() && dev.read(buf, sizeof buf) > 0) {
        }
        if (dev.overLimit())
            tooLarge();
        const int closed = unzCloseCurrentFile(m_zip);
        if (dev.failed() || closed != UNZ_OK || x.hasError())
            broken();
    }

    [[noreturn]] void broken() const
    {
        // A part cut short by the allowance looks damaged; the allowance is the cause.
        if (m_allowance < 0)
            tooLarge();
        throw SheetError(QStringLiteral("文件不是Excel文件或已损坏：") + m_path);
    }
    [[noreturn]] void tooLarge() const
    {
        limitExceeded(QStringLiteral("文件解压后超过了%1MB的上限").arg(limits::dataBytes >> 20), m_path);
    }

private:
    QString m_path;
    unzFile m_zip = nullptr;
    qint64 m_allowance = limits::dataBytes;
};

// An XML reader over one part of the package; finish() when done with it.
class PartReader
{
public:
    PartReader(Package &pkg, const QString &part) : m_pkg(pkg), m_dev(pkg.open(part)), x(m_dev.get()) {}
    void finish() { m_pkg.close(*m_dev, x); }

private:
    Package &m_pkg;
    std::unique_ptr<PartDevice> m_dev;

public:
    QXmlStreamReader x;
};

QString attr(const QXmlStreamReader &x, const char *name)
{
    return x.attributes().value(QLatin1String(name)).toString();
}

const QLatin1String mainNs("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QLatin1String strictMainNs("http://purl.oclc.org/ooxml/spreadsheetml/main");
const QLatin1String relsNs("http://schemas.openxmlformats.org/package/2006/relationships");
const QLatin1String officeRelNs("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QLatin1String strictOfficeRelNs("http://purl.oclc.org/ooxml/officeDocument/relationships");

// The elements of a part, start by start, each with the path of elements it stands in.
// An element of another namespace than the part's own stands in the path as "" (neither
// it nor what it holds is taken for one of ours).
class Walker
{
public:
    Walker(QXmlStreamReader &x, std::initializer_list<QLatin1String> namespaces) : x(x), m_ns(namespaces) {}

    // The next start element; false at the end of the part, or once the element open at
    // depth `within` has ended.
    bool next(int within = 0)
    {
        while (!x.atEnd()) {
            const auto tok = x.readNext();
            if (tok == QXmlStreamReader::StartElement) {
                const QStringView ns = x.namespaceUri();
                const bool ours = std::any_of(m_ns.begin(), m_ns.end(), [&](QLatin1String n) { return ns == n; });
                m_path << (ours ? x.name().toString() : QString());
                return true;
            }
            if (tok == QXmlStreamReader::EndElement && !m_path.isEmpty()) {
                m_path.removeLast();
                if (m_path.size() < within)
                    return false;
            }
        }
        return false;
    }
    int depth() const { return int(m_path.size()); }
    // Whether the element just started is ours and stands exactly at this path.
    bool at(std::initializer_list<QLatin1String> path) const
    {
        return qsizetype(path.size()) == m_path.size() && std::equal(path.begin(), path.end(), m_path.begin());
    }
    // Whether the element just started is ours and stands at this path inside the element
    // open at `depth`.
    bool below(int depth, std::initializer_list<QLatin1String> path) const
    {
        return m_path.size() == depth + qsizetype(path.size())
            && std::equal(path.begin(), path.end(), m_path.begin() + depth);
    }
    // The text of the element just started, which ends it.
    QString text()
    {
        const QString t = x.readElementText();
        m_path.removeLast();
        return t;
    }

    QXmlStreamReader &x;

private:
    QList<QLatin1String> m_ns;
    QStringList m_path;
};

// Walks every element of a part (of the main namespace unless told); f sees each start
// element.
template<typename F>
void eachElement(Package &pkg, const QString &part, F f,
                 std::initializer_list<QLatin1String> namespaces = {mainNs, strictMainNs})
{
    PartReader r(pkg, part);
    Walker w(r.x, namespaces);
    while (w.next())
        f(w);
    r.finish();
}

// Relationship targets and types by id, and the first target of each type (by the last
// path segment of the type URI, which both the transitional and the strict URIs end in).
struct Rels {
    QHash<QString, QString> byId;
    QHash<QString, QString> typeById;
    QHash<QString, QString> byType;
};

QString joinPath(const QString &baseDir, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QStringList parts = baseDir.isEmpty() ? QStringList() : baseDir.split(QLatin1Char('/'));
    for (const QString &seg : target.split(QLatin1Char('/'))) {
        if (seg == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (seg != QLatin1String(".") && !seg.isEmpty())
            parts << seg;
    }
    return parts.join(QLatin1Char('/'));
}

QString dirOf(const QString &part)
{
    const int slash = int(part.lastIndexOf(QLatin1Char('/')));
    return slash < 0 ? QString() : part.left(slash);
}

Rels readRels(Package &pkg, const QString &part)
{
    Rels rels;
    const int slash = int(part.lastIndexOf(QLatin1Char('/')));
    const QString relsPart = dirOf(part) + (slash < 0 ? QString() : QStringLiteral("/"))
        + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    if (!pkg.has(relsPart))
        return rels;
    eachElement(
        pkg, relsPart,
        [&](Walker &w) {
            if (!w.at({QLatin1String("Relationships"), QLatin1String("Relationship")})
                || attr(w.x, "TargetMode") == QLatin1String("External"))
                return;
            // A target is a URI: a part named "my sheet.xml" is "my%20sheet.xml" there. A
            // package whose own part names hold "%" is still found by the name as written.
            const QString written = attr(w.x, "Target");
            QString target = joinPath(dirOf(part), QUrl::fromPercentEncoding(written.toUtf8()));
            if (!pkg.has(target))
                target = joinPath(dirOf(part), written);
            const QString id = attr(w.x, "Id");
            const QString type = attr(w.x, "Type").section(QLatin1Char('/'), -1);
            rels.byId.insert(id, target);
            rels.typeById.insert(id, type);
            if (!rels.byType.contains(type))
                rels.byType.insert(type, target);
        },
        {relsNs});
    return rels;
}

// "_x000D_" stands for a character XML cannot carry (or, as "_x005F_", for the "_" of a
// text that reads like such an escape).
QString decodeEscapes(const QString &s)
{
    if (!s.contains(QLatin1String("_x")))
        return s;
    // Only ASCII hex digits: "_x００４１_" (full-width or other digits) is text as written.
    const auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    };
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('_') && i + 6 < s.size() && s[i + 1] == QLatin1Char('x') && s[i + 6] == QLatin1Char('_')
            && hex(s[i + 2]) && hex(s[i + 3]) && hex(s[i + 4]) && hex(s[i + 5])) {
            out += QChar(char16_t(QStringView(s).mid(i + 2, 4).toUInt(nullptr, 16)));
            i += 6;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Text of a string item (<si> or <is>) just started: its <t>, or the <t> of its runs
// (<r>), without phonetic runs (<rPh>).
QString stringItem(Walker &w)
{
    const int item = w.depth();
    QString text;
    while (w.next(item)) {
        if (w.below(item, {QLatin1String("t")}) || w.below(item, {QLatin1String("r"), QLatin1String("t")}))
            text += w.text();
    }
    return decodeEscapes(text);
}

// What each cell style (by its index in <cellXfs>) shows its number as.
QVector<Shape> styleShapes(Package &pkg, const QString &part)
{
    QVector<Shape> styles;
    if (part.isEmpty() || !pkg.has(part))
        return styles;
    QHash<int, Shape> custom;
    const QLatin1String sheet("styleSheet");
    eachElement(pkg, part, [&](Walker &w) {
        if (w.at({sheet, QLatin1String("numFmts"), QLatin1String("numFmt")}))
            custom.insert(attr(w.x, "numFmtId").toInt(), shapeOfFormatCode(attr(w.x, "formatCode")));
        else if (w.at({sheet, QLatin1String("cellXfs"), QLatin1String("xf")})) {
            const int id = attr(w.x, "numFmtId").toInt();
            styles << custom.value(id, shapeOfBuiltinFormat(id));
        }
    });
    return styles;
}

// "BC12" -> column 54 (0-based); -1 when there are no letters.
int columnOf(const QString &ref)
{
    int col = 0, letters = 0;
    for (QChar c : ref) {
        const char l = c.toUpper().toLatin1();
        if (l < 'A' || l > 'Z')
            break;
        col = col * 26 + (l - 'A' + 1);
        if (++letters > 3)
            return limits::columns;   // past any sheet: refused when it holds a value
    }
    return letters ? col - 1 : -1;
}

QString isoDateText(const QString &iso)
{
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
    if (!dt.isValid())
        return iso;
    // Whole seconds, rounded, as a date number of the same instant reads (.xls).
    const int ms = dt.time().msec();
    dt = dt.addMSecs(ms >= 500 ? 1000 - ms : -ms);
    return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                    : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

RawSheet readXlsxCells(regularfile::File &file, const QString &path, RawSheet::Keep keep)
{
    Package pkg(file, path);
    const Rels root = readRels(pkg, QString());
    const QString workbookPart = root.byType.value(QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml"));
    if (!pkg.has(workbookPart))
        pkg.broken();

    RawSheet raw(path, keep);
    const QLatin1String workbook("workbook");
    // The sheets in workbook order, with their relationship ids.
    QList<std::pair<QString, QString>> sheets;
    bool base1904 = false;
    eachElement(pkg, workbookPart, [&](Walker &w) {
        if (w.at({workbook, QLatin1String("workbookPr")})) {
            const QString v = attr(w.x, "date1904");
            base1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (w.at({workbook, QLatin1String("sheets"), QLatin1String("sheet")})) {
            QString id;
            for (const QXmlStreamAttribute &a : w.x.attributes())
                if (a.name() == QLatin1String("id")
                    && (a.namespaceUri() == officeRelNs || a.namespaceUri() == strictOfficeRelNs))
                    id = a.value().toString();
            sheets.append({attr(w.x, "name"), id});
        }
    });
    const Rels bookRels = readRels(pkg, workbookPart);
    // The first worksheet: a chart sheet (or a dialog or macro sheet) before it is passed by.
    QString sheetPart;
    for (const auto &[name, id] : std::as_const(sheets)) {
        if (bookRels.typeById.value(id) != QLatin1String("worksheet"))
            continue;
        raw.name = name;
        sheetPart = bookRels.byId.value(id);
        if (sheetPart.isEmpty() || !pkg.has(sheetPart))
            pkg.broken();
        break;
    }
    if (sheetPart.isEmpty())
        throw SheetError(QStringLiteral("Excel文件中没有工作表：") + path);

    QStringList shared;
    const QString sharedPart = bookRels.byType.value(QStringLiteral("sharedStrings"));
    if (!sharedPart.isEmpty() && pkg.has(sharedPart))
        eachElement(pkg, sharedPart, [&](Walker &w) {
            if (!w.at({QLatin1String("sst"), QLatin1String("si")}))
                return;
            // Each string stands in a cell at least once; more than a table's cells is
            // no workbook to import.
            if (shared.size() >= limits::cells)
                limitExceeded(tooManyCells(), path);
            shared << stringItem(w);
        });
    const QVector<Shape> shapes = styleShapes(pkg, bookRels.byType.value(QStringLiteral("styles")));

    const QLatin1String sheet("worksheet"), data("sheetData"), row("row");
    int rowIndex = -1, colIndex = -1;
    PartReader sheetReader(pkg, sheetPart);
    Walker w(sheetReader.x, {mainNs, strictMainNs});
    while (w.next()) {
        if (w.at({sheet, data, row})) {
            bool ok = false;
            const int r = attr(w.x, "r").toInt(&ok);
            rowIndex = ok && r > 0 ? r - 1 : rowIndex + 1;
            colIndex = -1;
            continue;
        }
        if (!w.at({sheet, data, row, QLatin1String("c")}))
            continue;
        const int c = columnOf(attr(w.x, "r"));
        colIndex = c >= 0 ? c : colIndex + 1;
        const QString type = attr(w.x, "t");
        const int style = attr(w.x, "s").toInt();
        QString v;
        bool hasValue = false;
        QString inlineText;
        const int cell = w.depth();
        while (w.next(cell)) {
            if (w.below(cell, {QLatin1String("v")})) {
                v = w.text();
                hasValue = true;
            } else if (w.below(cell, {QLatin1String("is")})) {
                inlineText = stringItem(w);
                hasValue = true;
            }
        }
        if (!hasValue || rowIndex < 0)
            continue;
        QVariant value;
        if (type == QLatin1String("inlineStr")) {
            value = inlineText;
        } else if (type == QLatin1String("str")) {
            value = decodeEscapes(v);   // a formula's text, spaces and all
        } else if (v.trimmed().isEmpty()) {
            continue;   // an empty value (a formula whose last result was left out)
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = v.trimmed().toInt(&ok);
            if (!ok || i < 0 || i >= shared.size())
                pkg.broken();
            value = shared[i];
        } else if (type == QLatin1String("b")) {
            // xsd:boolean: "1" or "true"; some programs write the word in capitals ("TRUE"),
            // and any other number counts as the .xls reader counts its flag byte.
            const QString word = v.trimmed();
            bool number = false;
            const double n = word.toDouble(&number);
            value = number && std::isfinite(n) ? n != 0 : word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (type == QLatin1String("d")) {
            value = isoDateText(v.trimmed());
        } else if (type == QLatin1String("e")) {
            continue;
        } else {
            bool ok = false;
            const double d = v.trimmed().toDouble(&ok);
            if (!ok)
                pkg.broken();
            value = numberCell(d, style >= 0 && style < shapes.size() ? shapes[style] : Shape::Number, base1904);
        }
        raw.set(rowIndex, colIndex, value);
    }
    sheetReader.finish();
    return raw;
}

} // namespace spreadsheet
