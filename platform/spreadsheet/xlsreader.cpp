// The .xls side of the spreadsheet reader: the workbook stream (BIFF8, Excel 97 and
// later) out of the compound file, read record by record. Only what the first worksheet's
// cells need is kept: the sheet list, the shared strings, the number formats and cell
// styles (to tell dates from numbers), the date system, and the cell records of that
// sheet. Every length is checked against the record that holds it, so damaged bytes end
// in SheetError, never in a read past the data.

#include "platform/spreadsheet/compoundfile.h"
#include "platform/spreadsheet/spreadsheet.h"

#include <QHash>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>

namespace spreadsheet {

namespace {

// The bytes contradict themselves; readXls reports the file as broken.
struct Broken {};

enum RecordType : quint16 {
    Eof = 0x000A,
    Bof = 0x0809,
    FilePass = 0x002F,
    DateMode = 0x0022,
    Format = 0x041E,
    Xf = 0x00E0,
    BoundSheet = 0x0085,
    Sst = 0x00FC,
    Continue = 0x003C,
    LabelSst = 0x00FD,
    Label = 0x0204,
    RString = 0x00D6,
    Number = 0x0203,
    Rk = 0x027E,
    MulRk = 0x00BD,
    BoolErr = 0x0205,
    Formula = 0x0006,
    String = 0x0207,
};

constexpr quint16 biff8 = 0x0600;
constexpr quint16 biff5 = 0x0500;   // Excel 5 and 95
constexpr quint16 globalsKind = 0x0005;
constexpr quint16 worksheetKind = 0x0010;

double asDouble(quint64 bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The fields of a record, and of the CONTINUE records that carry on from it. Characters
// of a string that run into the next record start there with the option byte again
// (compressed or UTF-16); any other field simply runs on.
class Fields
{
public:
    explicit Fields(QList<QByteArrayView> parts) : m_parts(std::move(parts))
    {
        for (const QByteArrayView &p : std::as_const(m_parts))
            m_left += p.size();
    }

    bool atEnd() const { return m_left == 0; }
    quint8 u8()
    {
        if (m_left == 0)
            throw Broken{};
        while (m_pos == m_parts[m_part].size()) {
            ++m_part;
            m_pos = 0;
        }
        --m_left;
        return quint8(m_parts[m_part][m_pos++]);
    }
    // (Low part first: the two reads of one expression would have no set order.)
    quint16 u16()
    {
        const quint16 low = u8();
        return quint16(low | u8() << 8);
    }
    quint32 u32()
    {
        const quint32 low = u16();
        return low | quint32(u16()) << 16;
    }
    quint64 u64()
    {
        const quint64 low = u32();
        return low | quint64(u32()) << 32;
    }
    double f64() { return asDouble(u64()); }
    void skip(qint64 n)
    {
        if (n < 0 || n > m_left)
            throw Broken{};
        while (n > 0) {
            const qint64 step = std::min<qint64>(n, m_parts[m_part].size() - m_pos);
            m_pos += step;
            m_left -= step;
            n -= step;
            if (n > 0) {
                ++m_part;
                m_pos = 0;
            }
        }
    }

    // A string: its length (one or two bytes), the option byte, the counts of rich-text
    // runs and of phonetic data when the options say so, the characters, then the runs
    // and the phonetic block, which are skipped.
    QString text(bool shortLength = false)
    {
        const int count = shortLength ? u8() : u16();
        const quint8 options = u8();
        const int runs = options & 0x08 ? u16() : 0;
        const qint64 phonetic = options & 0x04 ? qint32(u32()) : 0;
        const QString s = chars(count, options & 0x01);
        skip(4 * qint64(runs));
        skip(phonetic);
        return s;
    }

private:
    QString chars(int count, bool wide)
    {
        QString s;
        s.reserve(int(std::min<qint64>(count, m_left)));
        for (int i = 0; i < count; ++i) {
            if (m_left > 0 && m_pos == m_parts[m_part].size())
                wide = u8() & 0x01;   // the next record's option byte
            if (!wide) {
                s += QChar(u8());
                continue;
            }
            if (m_pos + 2 > m_parts[m_part].size())
                throw Broken{};   // a UTF-16 unit is never cut
            s += QChar(u16());
        }
        return s;
    }

    QList<QByteArrayView> m_parts;
    int m_part = 0;
    qsizetype m_pos = 0;
    qint64 m_left = 0;
};

struct Record {
    quint16 type = 0;
    QByteArrayView data;
};

// The records of the workbook stream from a position on.
class Records
{
public:
    Records(const QByteArray &stream, qint64 pos) : m_stream(stream), m_pos(pos)
    {
        if (pos < 0 || pos >= stream.size())
            throw Broken{};
    }
    // The next record; a stream that ends before its EOF record is broken.
    Record next()
    {
        Record r;
        if (!peek(r))
            throw Broken{};
        m_pos += 4 + r.data.size();
        return r;
    }
    // The record with the CONTINUE records that follow it.
    QList<QByteArrayView> withContinues(const Record &r)
    {
        QList<QByteArrayView> parts{r.data};
        for (Record c; peek(c) && c.type == Continue; m_pos += 4 + c.data.size())
            parts << c.data;
        return parts;
    }

private:
    bool peek(Record &r) const
    {
        if (m_pos + 4 > m_stream.size())
            return false;
        const char *p = m_stream.constData() + m_pos;
        r.type = qFromLittleEndian<quint16>(p);
        const quint16 size = qFromLittleEndian<quint16>(p + 2);
        if (m_pos + 4 + size > m_stream.size())
            return false;
        r.data = QByteArrayView(p + 4, size);
        return true;
    }

    const QByteArray &m_stream;
    qint64 m_pos;
};

// A BOF record of a BIFF8 substream of the given kind.
void expectBof(const Record &r, quint16 kind)
{
    if (r.type != Bof)
        throw Broken{};
    Fields f({r.data});
    const quint16 version = f.u16();
    if (version == biff5 && kind == globalsKind)
        throw SheetError(QStringLiteral("Excel文件的版本太旧（Excel 95或更早），不能读取，"
                                        "请另存为Excel 97-2003或更新的格式后再导入："));
    if (version != biff8 || f.u16() != kind)
        throw Broken{};
}

double rkValue(quint32 rk)
{
    // An integer in the upper 30 bits, or the upper 30 bits of a double; either may
    // stand for a hundredth of itself.
    const double d = rk & 0x02 ? double(qint32(rk) >> 2) : asDouble(quint64(rk & 0xFFFFFFFC) << 32);
    return rk & 0x01 ? d / 100 : d;
}

// What the workbook globals tell about the first worksheet's cells.
struct Globals {
    QString sheetName;
    std::optional<quint32> sheetOffset;
    bool base1904 = false;
    QStringList strings;
    QVector<Shape> shapes;   // by cell style (XF) number
};

Globals readGlobals(const QByteArray &stream, const QString &path)
{
    Globals g;
    Records records(stream, 0);
    expectBof(records.next(), globalsKind);
    QHash<int, Shape> customShape;
    QVector<int> styleFormat;
    for (Record r = records.next(); r.type != Eof; r = records.next()) {
        Fields f({r.data});
        switch (r.type) {
        case FilePass:
            throw SheetError(QStringLiteral("Excel文件设有密码，不能读取：") + path);
        case DateMode:
            g.base1904 = f.u16() == 1;
            break;
        case Format: {
            const int id = f.u16();
            customShape.insert(id, shapeOfFormatCode(f.text()));
            break;
        }
        case Xf:
            f.skip(2);
            styleFormat << f.u16();
            break;
        case BoundSheet: {
            const quint32 offset = f.u32();
            f.skip(1);
            const bool worksheet = f.u8() == 0;   // not a chart, macro or module sheet
            const QString name = f.text(true);
            if (worksheet && !g.sheetOffset) {
                g.sheetOffset = offset;
                g.sheetName = name;
            }
            break;
        }
        case Sst: {
            Fields sst(records.withContinues(r));
            sst.skip(4);
            const quint32 unique = sst.u32();
            for (quint32 i = 0; i < unique && !sst.atEnd(); ++i) {
                // Each string stands in a cell at least once; more than a table's cells
                // is no workbook to import.
                if (g.strings.size() >= limits::cells)
                    limitExceeded(tooManyCells(), path);
                g.strings << sst.text();
            }
            break;
        }
        default:
            break;
        }
    }
    for (int id : std::as_const(styleFormat))
        g.shapes << customShape.value(id, shapeOfBuiltinFormat(id));
    return g;
}

// The cells of the worksheet substream at the offset.
RawSheet readSheet(const QByteArray &stream, const Globals &g, const QString &path, RawSheet::Keep keep)
{
    RawSheet raw(path, keep);
    raw.name = g.sheetName;
    Records records(stream, *g.sheetOffset);
    expectBof(records.next(), worksheetKind);

    int row = 0, col = 0, style = 0;
    const auto cellHead = [&](Fields &f) {
        row = f.u16();
        col = f.u16();
        style = f.u16();
    };
    const auto put = [&](const QVariant &v) { raw.set(row, col, v); };
    const auto number = [&](double d) {
        return numberCell(d, style < g.shapes.size() ? g.shapes[style] : Shape::Number, g.base1904);
    };
    // A formula whose value is a text has it in the STRING record that follows.
    int textRow = -1, textCol = 0;
    int depth = 0;   // charts embedded in the sheet bring their own BOF ... EOF
    for (;;) {
        const Record r = records.next();
        if (r.type == Bof) {
            ++depth;
            continue;
        }
        if (r.type == Eof) {
            if (depth-- == 0)
                break;
            continue;
        }
        if (depth > 0)
            continue;
        Fields f({r.data});
        switch (r.type) {
        case LabelSst: {
            cellHead(f);
            const quint32 i = f.u32();
            if (i >= quint32(g.strings.size()))
                throw Broken{};
            put(g.strings[int(i)]);
            break;
        }
        case Label:
        case RString:
            cellHead(f);
            put(f.text());
            break;
        case Number:
            cellHead(f);
            put(number(f.f64()));
            break;
        case Rk:
            cellHead(f);
            put(number(rkValue(f.u32())));
            break;
        case MulRk: {
            row = f.u16();
            col = f.u16();
            for (qsizetype n = (r.data.size() - 6) / 6; n > 0; --n, ++col) {
                style = f.u16();
                put(number(rkValue(f.u32())));
            }
            break;
        }
        case BoolErr: {
            cellHead(f);
            const quint8 value = f.u8();
            if (f.u8() == 0)   // an error value reads as an empty cell
                put(value != 0);
            break;
        }
        case Formula: {
            cellHead(f);
            // The last computed value: a double, or (top two bytes all ones) a kind in
            // the first byte: 0 text, 1 boolean (value in the third byte), 2 error,
            // 3 empty text.
            const quint64 result = f.u64();
            textRow = -1;
            const quint8 kind = quint8(result), flag = quint8(result >> 16);
            if (result >> 48 != 0xFFFF)
                put(number(asDouble(result)));
            else if (kind == 0)
                std::tie(textRow, textCol) = std::pair(row, col);
            else if (kind == 1)
                put(flag != 0);
            break;
        }
        case String:
            if (textRow >= 0) {
                Fields text(records.withContinues(r));
                std::tie(row, col) = std::pair(textRow, textCol);
                put(text.text());
                textRow = -1;
            }
            break;
        default:
            break;
        }
    }
    return raw;
}

} // namespace

RawSheet readXlsCells(regularfile::File &file, const QString &path, RawSheet::Keep keep)
{
    // The container is not compressed: the file's size bounds what reading it takes.
    static_assert(limits::fileBytes <= limits::dataBytes);
    const QByteArray bytes = file.readAll();
    if (file.fault() != regularfile::Fault::None)
        refuseFile(file, path);
    const compoundfile::ReadResult book =
        compoundfile::readStream(bytes, {QStringLiteral("Workbook"), QStringLiteral("Book")});
    switch (book.status) {
    case compoundfile::ReadStatus::Ok:
        break;
    case compoundfile::ReadStatus::Broken:
        throw SheetError(QStringLiteral("文件不是Excel文件或已损坏：") + path);
    default:
        throw SheetError(QStringLiteral("文件不是Excel文件：") + path);
    }
    try {
        const Globals g = readGlobals(book.stream, path);
        if (!g.sheetOffset)
            throw SheetError(QStringLiteral("Excel文件中没有工作表：") + path);
        return readSheet(book.stream, g, path, keep);
    } catch (const Broken &) {
        throw SheetError(QStringLiteral("文件不是Excel文件或已损坏：") + path);
    }
}

} // namespace spreadsheet
