// The .xlsx side of the spreadsheet reader: the parts of the zip package are read with
// minizip's unzip and parsed with QXmlStreamReader.

#include "platform/spreadsheet.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <minizip/unzip.h>

namespace spreadsheet {

namespace {

// A part larger than this is refused rather than unpacked (a zip bomb, or a sheet far
// beyond anything an import template holds).
constexpr qint64 maxPartSize = 512LL * 1024 * 1024;
// columnOf returns this for a reference of more than three letters, and readXlsx skips any cell at
// this column index or beyond.
constexpr int maxColumns = 16384;

// Owns the unzFile. Every failure, from opening the package to reading a part, goes through
// broken(), which throws.
class Package
{
public:
    explicit Package(const QString &path) : m_path(path)
    {
        // Tested first so a missing file gets its own message instead of the one for a bad zip.
        if (!QFile::exists(path))
            throw SheetError(QStringLiteral("无法打开文件：") + path);
        const QByteArray name = QFile::encodeName(path);
        m_zip = unzOpen64(name.constData());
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
        // The flag 2 makes minizip match part names without regard to case.
        return unzLocateFile(m_zip, part.toUtf8().constData(), 2) == UNZ_OK;
    }

    QByteArray read(const QString &part) const
    {
        if (unzLocateFile(m_zip, part.toUtf8().constData(), 2) != UNZ_OK)
            broken();
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            broken();
        // Bit 0 of the zip entry's flags marks an encrypted entry.
        if (info.flag & 1)
            throw SheetError(QStringLiteral("Excel文件设有密码，不能读取：") + m_path);
        if (info.uncompressed_size > quint64(maxPartSize) || unzOpenCurrentFile(m_zip) != UNZ_OK)
            broken();
        QByteArray data;
        char buf[65536];
        int n;
        // A negative n is a read error and 0 the end of the entry. The running size test also
        // stops an entry whose declared size understates what it inflates to.
        while ((n = unzReadCurrentFile(m_zip, buf, sizeof buf)) > 0) {
            data.append(buf, n);
            if (data.size() > maxPartSize)
                break;
        }
        // Closing checks the CRC: a damaged part fails here even when it inflated.
        const int closed = unzCloseCurrentFile(m_zip);
        // The entry is closed before these tests even after a break, so minizip's current-file
        // state is always released.
        if (n < 0 || data.size() > maxPartSize || closed != UNZ_OK)
            broken();
        return data;
    }

    [[noreturn]] void broken() const
    {
        throw SheetError(QStringLiteral("文件不是Excel文件或已损坏：") + m_path);
    }

private:
    QString m_path;
    unzFile m_zip = nullptr;
};

// Gives an empty string when the attribute is absent.
QString attr(const QXmlStreamReader &x, const char *name)
{
    return x.attributes().value(QLatin1String(name)).toString();
}

// Walks every element of a part; f sees each start element.
template<typename F>
void eachElement(const Package &pkg, const QByteArray &xml, F f)
{
    // f may read further tokens itself, as stringItem does; the walk goes on from wherever f
    // leaves the reader. A parse error is raised only after the walk ends.
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement)
            f(x);
    }
    if (x.hasError())
        pkg.broken();
}

// Relationship targets by id, and by type (the last path segment of the type URI).
struct Rels {
    QHash<QString, QString> byId;
    QHash<QString, QString> byType;
};

// From base "xl/worksheets", target "../sharedStrings.xml" gives "xl/sharedStrings.xml". A target
// starting with "/" is taken from the package root without its slash. A ".." at the root is
// ignored.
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

// "xl/workbook.xml" gives "xl"; a name without a slash gives an empty string.
QString dirOf(const QString &part)
{
    const int slash = int(part.lastIndexOf(QLatin1Char('/')));
    return slash < 0 ? QString() : part.left(slash);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty name used for the package
// root gives "_rels/.rels". A part without relationships gives empty maps. A second relationship
// of the same id or type replaces the first.
Rels readRels(const Package &pkg, const QString &part)
{
    Rels rels;
    const int slash = int(part.lastIndexOf(QLatin1Char('/')));
    const QString relsPart = dirOf(part) + (slash < 0 ? QString() : QStringLiteral("/"))
        + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    if (!pkg.has(relsPart))
        return rels;
    eachElement(pkg, pkg.read(relsPart), [&](QXmlStreamReader &x) {
        if (x.name() != QLatin1String("Relationship"))
            return;
        const QString target = joinPath(dirOf(part), attr(x, "Target"));
        rels.byId.insert(attr(x, "Id"), target);
        rels.byType.insert(attr(x, "Type").section(QLatin1Char('/'), -1), target);
    });
    return rels;
}

// Text of a string item (<si> or <is>): its <t> runs, without phonetic runs (<rPh>).
QString stringItem(QXmlStreamReader &x)
{
    // Called with the reader on the item's start element. It stops at the first end element of the
    // same name. readElementText consumes each <t>'s own end element, and the counter skips <t>
    // runs nested inside <rPh>.
    const QString end = x.name().toString();
    QString text;
    int phonetic = 0;
    while (!x.atEnd()) {
        const auto tok = x.readNext();
        if (tok == QXmlStreamReader::StartElement) {
            if (x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.name() == QLatin1String("t") && !phonetic)
                text += x.readElementText();
        } else if (tok == QXmlStreamReader::EndElement) {
            if (x.name() == QLatin1String("rPh"))
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return text;
}

// Which cell styles show a date.
QVector<bool> dateStyles(const Package &pkg, const QString &part)
{
    // One entry per <xf> of <cellXfs>, in order, so a cell's s attribute indexes it directly.
    // Entries of <cellStyleXfs> are left out by the flag. Custom formats are known here only
    // because <numFmts> comes before <cellXfs> in the schema's order. An absent styles part gives
    // an empty vector, and then no cell reads as a date.
    QVector<bool> styles;
    if (part.isEmpty() || !pkg.has(part))
        return styles;
    QHash<int, bool> customDate;
    bool inCellXfs = false;
    QXmlStreamReader x(pkg.read(part));
    while (!x.atEnd()) {
        const auto tok = x.readNext();
        if (tok == QXmlStreamReader::StartElement) {
            if (x.name() == QLatin1String("numFmt"))
                customDate.insert(attr(x, "numFmtId").toInt(), isDateFormatCode(attr(x, "formatCode")));
            else if (x.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && x.name() == QLatin1String("xf")) {
                const int id = attr(x, "numFmtId").toInt();
                styles << customDate.value(id, isBuiltinDateFormat(id));
            }
        } else if (tok == QXmlStreamReader::EndElement && x.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    if (x.hasError())
        pkg.broken();
    return styles;
}

// "BC12" -> column 54 (0-based); -1 when there are no letters.
int columnOf(const QString &ref)
{
    // "BC12": B gives 2, then 2*26 + 3 = 55, and 55 - 1 = 54. Lowercase letters count the same.
    int col = 0, letters = 0;
    for (QChar c : ref) {
        const char l = c.toUpper().toLatin1();
        if (l < 'A' || l > 'Z')
            break;
        col = col * 26 + (l - 'A' + 1);
        if (++letters > 3)
            return maxColumns;
    }
    return letters ? col - 1 : -1;
}

QString isoDateText(const QString &iso)
{
    // Text that is not a valid ISO date-time comes back unchanged. Midnight shows the date alone.
    const QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
    if (!dt.isValid())
        return iso;
    return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                    : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

Sheet readXlsx(const QString &path)
{
    Package pkg(path);
    const Rels root = readRels(pkg, QString());
    // When the root relationships name no main document, the usual workbook path is tried.
    const QString workbookPart = root.byType.value(QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml"));
    if (!pkg.has(workbookPart))
        pkg.broken();

    RawSheet raw;
    QString sheetRel;
    bool base1904 = false;
    // Only the first <sheet> is taken. Its relationship id is found by the local name "id",
    // whatever prefix the file binds.
    eachElement(pkg, pkg.read(workbookPart), [&](QXmlStreamReader &x) {
        if (x.name() == QLatin1String("workbookPr")) {
            const QString v = attr(x, "date1904");
            base1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (x.name() == QLatin1String("sheet") && sheetRel.isNull()) {
            raw.name = attr(x, "name");
            for (const QXmlStreamAttribute &a : x.attributes())
                if (a.name() == QLatin1String("id"))
                    sheetRel = a.value().toString();
        }
    });
    if (sheetRel.isNull())
        throw SheetError(QStringLiteral("Excel文件中没有工作表：") + path);
    const Rels bookRels = readRels(pkg, workbookPart);
    const QString sheetPart = bookRels.byId.value(sheetRel);
    if (sheetPart.isEmpty() || !pkg.has(sheetPart))
        pkg.broken();

    QStringList shared;
    // Shared strings are optional. Their list order is the index that cells of type "s" give.
    const QString sharedPart = bookRels.byType.value(QStringLiteral("sharedStrings"));
    if (!sharedPart.isEmpty() && pkg.has(sharedPart))
        eachElement(pkg, pkg.read(sharedPart), [&](QXmlStreamReader &x) {
            if (x.name() == QLatin1String("si"))
                shared << stringItem(x);
        });
    const QVector<bool> dates = dateStyles(pkg, bookRels.byType.value(QStringLiteral("styles")));

    // Both start at -1. A row without a usable r attribute follows the previous row, and a cell
    // without column letters follows the previous cell, the column being reset at each row.
    int rowIndex = -1, colIndex = -1;
    QXmlStreamReader x(pkg.read(sheetPart));
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = attr(x, "r").toInt(&ok);
            rowIndex = ok && r > 0 ? r - 1 : rowIndex + 1;
            colIndex = -1;
            continue;
        }
        if (x.name() != QLatin1String("c"))
            continue;
        const int c = columnOf(attr(x, "r"));
        colIndex = c >= 0 ? c : colIndex + 1;
        const QString type = attr(x, "t");
        const int style = attr(x, "s").toInt();
        QString v;
        bool hasValue = false;
        QString inlineText;
        // Reads to the cell's own end. <v> holds the raw value and <is> an inline string.
        while (!x.atEnd()) {
            const auto tok = x.readNext();
            if (tok == QXmlStreamReader::EndElement && x.name() == QLatin1String("c"))
                break;
            if (tok != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == QLatin1String("v")) {
                v = x.readElementText();
                hasValue = true;
            } else if (x.name() == QLatin1String("is")) {
                inlineText = stringItem(x);
                hasValue = true;
            }
        }
        // Skips cells that carry only a style, cells past the column bound, and any cell that
        // comes before the first <row>.
        if (!hasValue || colIndex >= maxColumns || rowIndex < 0)
            continue;
        QVariant value;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = v.trimmed().toInt(&ok);
            // An index outside the shared list makes the whole file count as damaged instead of
            // giving an empty cell.
            if (!ok || i < 0 || i >= shared.size())
                pkg.broken();
            value = shared[i];
        } else if (type == QLatin1String("inlineStr")) {
            value = inlineText;
        } else if (type == QLatin1String("str")) {
            value = v;
        } else if (type == QLatin1String("b")) {
            // Booleans become the integer 1 or 0.
            value = qlonglong(v.trimmed() == QLatin1String("1") ? 1 : 0);
        } else if (type == QLatin1String("d")) {
            value = isoDateText(v.trimmed());
        } else if (type == QLatin1String("e")) {
            // Error cells such as #N/A are left empty.
            continue;
        } else {
            // Type "n" and a missing t land here. A number that does not parse fails the file. A
            // number whose style is a date becomes date text on the workbook's 1900 or 1904 base.
            bool ok = false;
            const double d = v.trimmed().toDouble(&ok);
            if (!ok)
                pkg.broken();
            if (style >= 0 && style < dates.size() && dates[style])
                value = serialDateText(d, base1904);
            else
                value = numberValue(d);
        }
        raw.set(rowIndex, colIndex, value);
    }
    if (x.hasError())
        pkg.broken();
    return toSheet(std::move(raw));
}

} // namespace spreadsheet
