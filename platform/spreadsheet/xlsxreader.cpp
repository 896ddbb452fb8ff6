// The .xlsx side of the spreadsheet reader: the parts of the zip package are inflated with
// minizip's unzip as QXmlStreamReader parses them, so no part is held whole.

#include "platform/spreadsheet/spreadsheet.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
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

class Package
{
public:
    explicit Package(const QString &path) : m_path(path)
    {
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

// Walks every element of a part; f sees each start element.
template<typename F>
void eachElement(Package &pkg, const QString &part, F f)
{
    PartReader r(pkg, part);
    while (!r.x.atEnd()) {
        if (r.x.readNext() == QXmlStreamReader::StartElement)
            f(r.x);
    }
    r.finish();
}

// Relationship targets by id, and by type (the last path segment of the type URI).
struct Rels {
    QHash<QString, QString> byId;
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
    eachElement(pkg, relsPart, [&](QXmlStreamReader &x) {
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
QVector<bool> dateStyles(Package &pkg, const QString &part)
{
    QVector<bool> styles;
    if (part.isEmpty() || !pkg.has(part))
        return styles;
    QHash<int, bool> customDate;
    bool inCellXfs = false;
    PartReader r(pkg, part);
    QXmlStreamReader &x = r.x;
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
    r.finish();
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
    const QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
    if (!dt.isValid())
        return iso;
    return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                    : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

RawSheet readXlsxCells(const QString &path, RawSheet::Keep keep)
{
    Package pkg(path);
    const Rels root = readRels(pkg, QString());
    const QString workbookPart = root.byType.value(QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml"));
    if (!pkg.has(workbookPart))
        pkg.broken();

    RawSheet raw(path, keep);
    QString sheetRel;
    bool base1904 = false;
    eachElement(pkg, workbookPart, [&](QXmlStreamReader &x) {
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
    const QString sharedPart = bookRels.byType.value(QStringLiteral("sharedStrings"));
    if (!sharedPart.isEmpty() && pkg.has(sharedPart))
        eachElement(pkg, sharedPart, [&](QXmlStreamReader &x) {
            if (x.name() != QLatin1String("si"))
                return;
            // Each string stands in a cell at least once; more than a table's cells is
            // no workbook to import.
            if (shared.size() >= limits::cells)
                limitExceeded(tooManyCells(), path);
            shared << stringItem(x);
        });
    const QVector<bool> dates = dateStyles(pkg, bookRels.byType.value(QStringLiteral("styles")));

    int rowIndex = -1, colIndex = -1;
    PartReader sheetReader(pkg, sheetPart);
    QXmlStreamReader &x = sheetReader.x;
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
        // An empty value (a formula whose last result was left out) is an empty cell.
        if (!hasValue || rowIndex < 0 || (inlineText.isNull() && v.trimmed().isEmpty()))
            continue;
        QVariant value;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = v.trimmed().toInt(&ok);
            if (!ok || i < 0 || i >= shared.size())
                pkg.broken();
            value = shared[i];
        } else if (type == QLatin1String("inlineStr")) {
            value = inlineText;
        } else if (type == QLatin1String("str")) {
            value = v;
        } else if (type == QLatin1String("b")) {
            value = qlonglong(v.trimmed() == QLatin1String("1") ? 1 : 0);
        } else if (type == QLatin1String("d")) {
            value = isoDateText(v.trimmed());
        } else if (type == QLatin1String("e")) {
            continue;
        } else {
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
    sheetReader.finish();
    return raw;
}

} // namespace spreadsheet
