/*
 * Builds an .xls workbook in memory and hands it to durablefile::replace for writing. Each
 * worksheet stream is built first, which fills the shared-string table as labels are written. The
 * globals stream is built after that, with its code page, fonts, number formats, cell formats, one
 * sheet record per worksheet and the string table. Each sheet record's offset is patched once the
 * size of the globals is known. The globals and the worksheets, in that order, are wrapped as the
 * "Workbook" stream of a compound file.
 */
#include "platform/spreadsheet/xlswriter.h"

#include "platform/data/durablefile.h"
#include "platform/data/rowset.h"
#include "platform/data/textcut.h"
#include "platform/spreadsheet/compoundfile.h"

#include <QHash>
#include <QtEndian>
#include <cmath>

namespace xlswriter {

namespace {

// The most data bytes one record carries here; sharedStrings moves anything longer into CONTINUE
// records.
constexpr int maxRecordData = 8224;
// Row 0 of every sheet is the header, so a sheet takes at most 65,535 data rows.
constexpr int rowsPerSheet = 65536;
constexpr int maxColumns = 256;
constexpr quint16 cellXf = 15;   // the first cell format after the 15 style formats
constexpr quint16 redXf = 16;    // the same in red: the captions of required columns
constexpr quint16 redFont = 6;   // the sixth font record (font index 4 does not exist)
constexpr quint16 firstFormatXf = 17;   // then one cell format per number format
constexpr quint16 firstCustomFormat = 164;   // the number formats a workbook defines itself

// Appends values little-endian; a text goes in as bare UTF-16 code units with no length or option
// byte.
class Bytes
{
public:
    QByteArray data;
    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v) { char b[2]; qToLittleEndian(v, b); data.append(b, 2); }
    void u32(quint32 v) { char b[4]; qToLittleEndian(v, b); data.append(b, 4); }
    void f64(double v) { char b[8]; qToLittleEndian(v, b); data.append(b, 8); }
    void utf16(const QString &s)
    {
        for (QChar c : s)
            u16(c.unicode());
    }
};

// A record is its type and its data length as two 16-bit words, then the data.
void record(QByteArray &out, quint16 type, const QByteArray &data)
{
    Bytes h;
    h.u16(type);
    h.u16(quint16(data.size()));
    out += h.data + data;
}

QByteArray bof(quint16 kind)
{
    Bytes b;
    b.u16(0x0600);   // BIFF8
    b.u16(kind);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x00000006);
    return b.data;
}

QByteArray shortUnicode(const QString &s)
{
    Bytes b;
    b.u8(quint8(s.size()));
    b.u8(1);   // UTF-16 characters
    b.utf16(s);
    return b.data;
}

QByteArray font(quint16 colour = 0x7FFF)
{
    Bytes b;
    b.u16(220);      // 11 pt in twentieths
    b.u16(0);
    b.u16(colour);   // 0x7FFF automatic, 0x000A red of the default palette
    b.u16(400);      // normal weight
    b.u16(0);
    b.u8(0);
    b.u8(0);
    b.u8(134);       // GB2312 character set: the captions are Chinese
    b.u8(0);
    b.data += shortUnicode(QStringLiteral("宋体"));
    return b.data;
}

// Bytes 0–1 of the 20 hold the font index and bytes 2–3 the number format. Byte 9 is made to flag
// the attributes this cell format sets itself.
QByteArray xf(bool style, quint16 fontIndex = 0, quint16 numberFormat = 0)
{
    static const unsigned char styleXf[20] = {0, 0, 0, 0, 0xF5, 0xFF, 0x20, 0, 0, 0xF4,
                                              0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20};
    static const unsigned char cell[20] = {0, 0, 0, 0, 0x01, 0x00, 0x20, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20};
    QByteArray b(reinterpret_cast<const char *>(style ? styleXf : cell), 20);
    qToLittleEndian(fontIndex, b.data());
    if (fontIndex != 0)
        b[9] = char(0x08);   // the font is this format's own, not the style's
    if (numberFormat != 0) {
        qToLittleEndian(numberFormat, b.data() + 2);
        b[9] = char(b[9] | 0x04);   // and so is the number format
    }
    return b;
}

// The shared-string table, split into CONTINUE records where it outgrows one record.
// A string cut across records starts the next one with its option byte again.
void sharedStrings(QByteArray &out, const QStringList &strings, quint32 total)
{
    Bytes cur;
    cur.u32(total);
    cur.u32(quint32(strings.size()));
    quint16 type = 0x00FC;
    auto flush = [&] {
        record(out, type, cur.data);
        cur.data.clear();
        type = 0x003C;
    };
    for (const QString &s : strings) {
        // A string needs 5 bytes to start here: its count, its option byte and one character. With
        // 4 bytes left, the record is flushed first.
        if (maxRecordData - cur.data.size() < 5)
            flush();
        cur.u16(quint16(s.size()));
        cur.u8(1);
        for (QChar c : s) {
            // A character never straddles records; the new CONTINUE record starts with the option
            // byte.
            if (maxRecordData - cur.data.size() < 2) {
                flush();
                cur.u8(1);
            }
            cur.u16(c.unicode());
        }
    }
    flush();
}

QString sheetNameFor(const QString &base, int index)
{
    if (index == 0)
        return base;
    // Index 2, for example, gives "Sheet3"; only the first sheet takes the caller's name.
    return QStringLiteral("Sheet%1").arg(index + 1);
}

// The text as a cell keeps it; a surrogate pair is never split.
QString cellText(const QString &text, int &cutTexts)
{
    if (text.size() <= maxCellText)
        return text;
    ++cutTexts;
    return textcut::leftUnits(text, maxCellText);
}

bool isNumber(const QVariant &v)
{
    return v.isValid() && !v.isNull() && RowSet::isNumericType(v.typeId());
}

} // namespace

QByteArray workbook(const Table &table, const QString &sheetName, int *cutTexts)
{
    int cut = 0;
    const int cols = qMin(int(table.header.size()), maxColumns);
    const int dataPerSheet = rowsPerSheet - 1;
    // A table of 0 or 65,535 rows gives one sheet; 65,536 rows give two, the second holding one
    // row.
    const int sheets = qMax(1, (table.rowCount + dataPerSheet - 1) / dataPerSheet);

    QStringList strings;
    QHash<QString, quint32> index;
    quint32 total = 0;
    // The total counts every use, repeats included, and goes into the table's header. The list
    // holds each text once, in first-seen order, and its position is the index a cell refers to.
    auto stringIndex = [&](const QString &s) {
        ++total;
        auto it = index.constFind(s);
        if (it != index.constEnd())
            return it.value();
        const quint32 i = quint32(strings.size());
        strings << s;
        index.insert(s, i);
        return i;
    };

    // One number format, and one cell format using it, per distinct code.
    QStringList formatCodes;
    QList<quint16> columnXf;
    for (int c = 0; c < cols; ++c) {
        const QString code = table.numberFormats.value(c);
        // Format codes "#,##0", "", "#,##0", "0%" give the codes "#,##0" and "0%" and the cell
        // formats 17, 15, 17, 18.
        qsizetype i = code.isEmpty() ? -1 : formatCodes.indexOf(code);
        if (!code.isEmpty() && i < 0) {
            i = formatCodes.size();
            formatCodes << code;
        }
        columnXf << (i < 0 ? cellXf : quint16(firstFormatXf + i));
    }

    QList<QByteArray> sheetStreams;
    for (int sh = 0; sh < sheets; ++sh) {
        const int first = sh * dataPerSheet;
        // Only the last sheet can hold fewer rows; the row numbers written restart at 1 on each
        // sheet.
        const int count = qMin(dataPerSheet, table.rowCount - first);
        QByteArray ws;
        record(ws, 0x0809, bof(0x0010));
        Bytes dim;
        dim.u32(0);
        // The row and column ends are one past the last used, and count + 1 covers the header row.
        dim.u32(quint32(count + 1));
        dim.u16(0);
        dim.u16(quint16(cols));
        dim.u16(0);
        record(ws, 0x0200, dim.data);
        Bytes win;
        win.u16(sh == 0 ? 0x06B6 : 0x04B6);   // grid lines, headers, zeros; first sheet selected
        win.u16(0);
        win.u16(0);
        win.u32(0x40);
        win.u16(0);
        win.u16(0);
        win.u32(0);
        record(ws, 0x023E, win.data);
        // A text cell refers to the shared string of its text, cut to maxCellText first, with each
        // cut counted.
        auto label = [&](int r, int c, const QString &text, quint16 format = cellXf) {
            Bytes b;
            b.u16(quint16(r));
            b.u16(quint16(c));
            b.u16(format);
            b.u32(stringIndex(cellText(text, cut)));
            record(ws, 0x00FD, b.data);
        };
        for (int c = 0; c < cols; ++c)
            label(0, c, table.header[c], table.redHeader.contains(c) ? redXf : cellXf);
        for (int r = 0; r < count; ++r) {
            for (int c = 0; c < cols; ++c) {
                // Without a cell function every value is null, so only the header row is written.
                const QVariant v = table.cell ? table.cell(first + r, c) : QVariant();
                if (isNumber(v)) {
                    const double d = v.toDouble();
                    // NaN and infinity have no place in a number cell; the cell stays empty.
                    if (!std::isfinite(d))
                        continue;
                    Bytes b;
                    b.u16(quint16(r + 1));
                    b.u16(quint16(c));
                    b.u16(columnXf[c]);
                    b.f64(d);
                    record(ws, 0x0203, b.data);
                } else if (!v.isNull()) {
                    const QString text = v.toString();
                    if (!text.isEmpty())
                        label(r + 1, c, text);
                }
            }
        }
        record(ws, 0x000A, {});
        sheetStreams << ws;
    }

    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    Bytes cp;
    cp.u16(1200);   // UTF-16
    record(globals, 0x0042, cp.data);
    Bytes w1;
    for (quint16 v : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258})
        w1.u16(v);
    record(globals, 0x003D, w1.data);
    // Their order fixes the indexes: redFont has to land on the red font appended last.
    for (int i = 0; i < 5; ++i)
        record(globals, 0x0031, font());
    record(globals, 0x0031, font(0x000A));
    // Number format i gets id 164 + i, and the cell format at firstFormatXf + i, written below,
    // points to it.
    for (qsizetype i = 0; i < formatCodes.size(); ++i) {
        Bytes f;
        f.u16(quint16(firstCustomFormat + i));
        f.u16(quint16(formatCodes[i].size()));
        f.u8(1);
        f.utf16(formatCodes[i]);
        record(globals, 0x041E, f.data);
    }
    // Fifteen style formats, then cellXf, then redXf, then one per number format: the order the
    // constants assume.
    for (int i = 0; i < 15; ++i)
        record(globals, 0x00E0, xf(true));
    record(globals, 0x00E0, xf(false));
    record(globals, 0x00E0, xf(false, redFont));
    for (qsizetype i = 0; i < formatCodes.size(); ++i)
        record(globals, 0x00E0, xf(false, 0, quint16(firstCustomFormat + i)));
    Bytes style;
    style.u16(0x8000);
    style.u8(0);
    style.u8(0xFF);
    record(globals, 0x0293, style.data);
    QList<int> plyPosAt;
    for (int sh = 0; sh < sheets; ++sh) {
        Bytes b;
        b.u32(0);   // patched below with the sheet's offset
        b.u8(0);
        b.u8(0);
        b.data += shortUnicode(textcut::leftUnits(sheetNameFor(sheetName, sh), 31));
        // The offset field sits just past the 4-byte record header, taken before the record is
        // appended.
        plyPosAt << globals.size() + 4;
        record(globals, 0x0085, b.data);
    }
    sharedStrings(globals, strings, total);
    record(globals, 0x000A, {});

    // The sheets follow the globals back to back. With globals of 3,000 bytes and a first sheet of
    // 500, the second sheet starts at 3,500.
    quint32 offset = quint32(globals.size());
    for (int sh = 0; sh < sheets; ++sh) {
        qToLittleEndian(offset, globals.data() + plyPosAt[sh]);
        offset += quint32(sheetStreams[sh].size());
    }
    if (cutTexts)
        *cutTexts = cut;
    QByteArray stream = globals;
    for (const QByteArray &ws : std::as_const(sheetStreams))
        stream += ws;
    return compoundfile::build(QStringLiteral("Workbook"), stream);
}

bool write(const QString &path, const Table &table, QString *error, const QString &sheetName, int *cutTexts)
{
    return durablefile::replace(path, workbook(table, sheetName, cutTexts), error);
}

bool writeTemplate(const QString &path, const QStringList &columns, QString *error, const QSet<int> &required)
{
    Table t;
    t.header = columns;
    t.redHeader = required;
    // A table with no rows and no cell function, so only the captions are written.
    return write(path, t, error);
}

} // namespace xlswriter
