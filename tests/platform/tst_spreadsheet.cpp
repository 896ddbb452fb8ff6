// The spreadsheet reader (.xls and .xlsx), the .xls writer and the grid's export through it. The fixtures sample.*,
// empty.* and longsst.xls were saved by LibreOffice Calc from the .fods sources beside
// them; emptystring.xls is a LibreOffice workbook with a cell set to an empty text.

#include "platform/data/dataset.h"
#include "platform/data/valuetext.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/spreadsheet/compoundfile.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "platform/spreadsheet/xlswriter.h"
#include "tests/common/testenv.h"
#include "tests/common/xlsxfixture.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableView>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <freexl.h>
#include <functional>
#include <sys/stat.h>

namespace {

QString fixture(const QString &name)
{
    // When JXC_SOURCE_DIR is unset the empty variable leaves the path rooted at
    // /tests/platform/fixtures/, so every fixture row depends on the test environment setting it.
    return qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/tests/platform/fixtures/") + name;
}

// Every row as its cells' text, joined by "|", the header first.
QStringList dump(const spreadsheet::Sheet &s)
{
    // The header line comes from columnNames, so a sheet with captions and no data dumps as one
    // line. Each data row has exactly columnCount cells, empty ones as "", so a three-column row
    // with only the middle cell set reads "|x|".
    QStringList out{s.rows.columnNames().join(QLatin1Char('|'))};
    for (int r = 0; r < s.rows.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < s.rows.columnCount(); ++c)
            cells << s.rows.text(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// QVERIFY in a void helper returns only from this helper when the open fails; the calling test
// records the failure and goes on, and its later read of the path fails as well. The file is
// closed when f leaves scope.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing or unreadable file gives an empty array rather than a failure. The data rows built
// from the fixtures then hold empty or shorter bytes.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}


// The first sheet as FreeXL reads it, in the form of dump().
QStringList freexlDump(const QString &path)
{
    // When FreeXL cannot open the file, the result is a one-line list naming its return code. The
    // QCOMPARE against dump() then fails and shows that line instead of using a null handle.
    const void *h = nullptr;
    if (const int rc = freexl_open(QFile::encodeName(path).constData(), &h); rc != FREEXL_OK || !h)
        return {QStringLiteral("FreeXL cannot open the file: %1").arg(rc)};
    QStringList out;
    unsigned int rows = 0;
    unsigned short cols = 0;
    // The active sheet's return value is not checked. rows and cols start at 0, so if the
    // dimensions are not filled in the result is an empty list.
    freexl_select_active_worksheet(h, 0);
    freexl_worksheet_dimensions(h, &rows, &cols);
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList cells;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            freexl_get_cell_value(h, r, c, &v);
            // Integers print as whole numbers and doubles go through the same
            // valuetext::numberText the project uses, so 12.5 or 7.25 compare as equal text. Every
            // other cell kind, errors and blanks included, becomes an empty string, which is how
            // dump() shows them.
            if (v.type == FREEXL_CELL_INT)
                cells << QString::number(v.value.int_value);
            else if (v.type == FREEXL_CELL_DOUBLE)
                cells << valuetext::numberText(v.value.double_value);
            else if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT)
                cells << QString::fromUtf8(v.value.text_value);
            else
                cells << QString();
        }
        out << cells.join(QLatin1Char('|'));
    }
    freexl_close(h);
    return out;
}

// --- pieces of a hand-made workbook stream (BIFF8 records) ---
QByteArray le16(quint16 v)
{
    // qToLittleEndian writes the low byte first whatever the host's order, so le16(0x0809) lays
    // down 09 then 08.
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
// Two le16 halves, low half first: 0x00010002 becomes 02 00 01 00.
QByteArray le32(quint32 v) { return le16(quint16(v)) + le16(quint16(v >> 16)); }
// memcpy takes the double's bit pattern whole, with no numeric conversion. The low 32 bits are
// written first, so le64(2.5) gives the eight bytes a little-endian machine holds for 2.5.
QByteArray le64(double d)
{
    quint64 bits;
    memcpy(&bits, &d, 8);
    return le32(quint32(bits)) + le32(quint32(bits >> 32));
}
// Type, then the payload length cut to 16 bits, then the payload. A header claiming a length other
// than the payload's must be written by hand, as the "record longer than the stream" row does.
QByteArray rec(quint16 type, const QByteArray &data = {}) { return le16(type) + le16(quint16(data.size())) + data; }
// book() passes kind 5 for the globals, 0x0010 for a worksheet and 0x0020 for a chart. The "Excel
// 95" row passes version 0x0500 to get the old-version refusal.
QByteArray bof(quint16 kind, quint16 version = 0x0600) { return rec(0x0809, le16(version) + le16(kind) + QByteArray(12, '\0')); }
// Row, column and style index, 16 bits each. The multi-value record in handMadeWorkbooks takes
// only the first four bytes with left(4), because there each value carries its own style before
// it.
QByteArray cellAt(int row, int col, int xf = 0) { return le16(quint16(row)) + le16(quint16(col)) + le16(quint16(xf)); }
// A two-byte-length string, compressed (Latin-1) or UTF-16.
QByteArray latin(const QByteArray &s) { return le16(quint16(s.size())) + '\0' + s; }
// The length counts QChar units, so a character outside the BMP adds two, and each unit is written
// as two little-endian bytes after the option byte 1.
QByteArray utf16(const QString &s)
{
    QByteArray b = le16(quint16(s.size())) + '\1';
    for (QChar c : s)
        b += le16(c.unicode());
    return b;
}
// A cell text record holding a compressed string: one byte per character. Only Latin-1 text fits
// this way; Chinese text goes through utf16 instead.
QByteArray label(int row, int col, const QByteArray &text) { return rec(0x0204, cellAt(row, col) + latin(text)); }
// The raw 32-bit value as stored. Callers put flags in the low two bits, as their comments show:
// (5u << 2) | 2 is the integer 5, and (1234u << 2) | 3 is 1234 divided by 100, 12.34.
QByteArray rk(quint32 raw) { return le32(raw); }

// One sheet of a hand-made book: its type byte goes into the sheet list, and the body is wrapped
// in a BOF and an EOF by book().
struct TestSheet {
    // In book() only 2 changes the BOF kind, to the chart kind; any other value gets a worksheet
    // BOF.
    quint8 type;   // 0 worksheet, 2 chart
    QByteArray name;
    QByteArray body;
};

// A workbook stream: the globals (BOF, the sheet list, the given records, EOF), then the
// sheets in the given order.
QByteArray book(const QByteArray &globals, const QList<TestSheet> &sheets, quint16 version = 0x0600)
{
    // Each sheet-list entry must hold the stream offset of its sheet's BOF, so the list's own
    // length is counted first. That is the globals BOF, the given records, the globals EOF, and 4
    // + 8 + name bytes per entry. With no globals and one sheet "S": 20 + 0 + 4 + 13 puts the
    // sheet at offset 37.
    qsizetype offset = bof(5).size() + globals.size() + rec(0x000A).size();
    for (const TestSheet &t : sheets)
        offset += 4 + 8 + t.name.size();
    QByteArray list, bodies;
    for (const TestSheet &t : sheets) {
        list += rec(0x0085, le32(quint32(offset)) + '\0' + char(t.type) + char(t.name.size()) + '\0' + t.name);
        // Callers pass only the cell records; the running offset then moves past the whole wrapped
        // body, so the next entry points past it.
        const QByteArray body = bof(t.type == 2 ? 0x0020 : 0x0010) + t.body + rec(0x000A);
        bodies += body;
        offset += body.size();
    }
    // The list comes before the given globals records, the same order in which the offset above
    // was counted. Changing one order without the other points every entry at the wrong bytes.
    return bof(5, version) + list + globals + rec(0x000A) + bodies;
}

// --- twin workbooks: one set of cells written as .xls and as .xlsx ---
struct TwinCell {
    // BoolWord: a flag that the .xlsx writes as "true" or "false", or as the word given;
    // IsoDate: a date number
    // (formatted as a date and time) that the .xlsx writes as an ISO text cell (t="d")
    // to the millisecond.
    enum Kind { Text, Inline, Number, Bool, Error, Formula, FormulaText, BoolWord, IsoDate };
    int row;
    int col;
    Kind kind;
    QVariant value;
    // A cell with a format gets the style that twinStyle gives it in both files, so the .xls and
    // the .xlsx show the value the same way.
    QString format = {};   // a format code; "#14": built-in format 14; empty: General
};
struct Twin {
    QList<TwinCell> cells;
    // Written as the 0x0022 record in the .xls and as date1904="1" in the .xlsx, so both files
    // count days from the 1904 origin.
    bool base1904 = false;
    // Puts a chart sheet ahead of Sheet1 in both files, so the reader has to pass over it to reach
    // the worksheet.
    bool chartFirst = false;
    bool spacedSheetName = false;   // the sheet's part is "my sheet.xml", its target "my%20sheet.xml"
};

// The formats the cells use, each once, in order: cell style n + 1 is format n.
QStringList twinFormats(const Twin &t)
{
    // Formats are numbered by first appearance in t.cells. Cells using "yyyy-mm-dd", "#14" and
    // "yyyy-mm-dd" give the list ["yyyy-mm-dd", "#14"]. Both writers use this list, so their style
    // numbers stay in step.
    QStringList formats;
    for (const TwinCell &c : t.cells)
        if (!c.format.isEmpty() && !formats.contains(c.format))
            formats << c.format;
    return formats;
}
// Style 0 is the General style that both writers put first. A formatted cell gets its format's
// position plus one, so the second format is style 2. The format list is rebuilt on every call.
int twinStyle(const Twin &t, const QString &format) { return format.isEmpty() ? 0 : int(twinFormats(t).indexOf(format)) + 1; }
// Format ids: a built-in one as given, the others from 164 in order.
QList<int> twinFormatIds(const Twin &t)
{
    // For ["yyyy-mm-dd", "#14", "0.00"] this gives [164, 14, 165]. A built-in keeps its own number
    // and uses up no custom id.
    QList<int> ids;
    int custom = 164;
    for (const QString &f : twinFormats(t))
        ids << (f.startsWith(QLatin1Char('#')) ? f.mid(1).toInt() : custom++);
    return ids;
}

QByteArray twinXls(const Twin &t)
{
    // The date-system record is written only for 1904 twins, as the hand-made "1904 date system"
    // row also does.
    QByteArray globals = t.base1904 ? rec(0x0022, le16(1)) : QByteArray();
    const QStringList formats = twinFormats(t);
    const QList<int> ids = twinFormatIds(t);
    // Only custom formats get a format record holding their code; a built-in id is referred to by
    // number alone.
    for (int i = 0; i < formats.size(); ++i)
        if (!formats[i].startsWith(QLatin1Char('#')))
            globals += rec(0x041E, le16(quint16(ids[i])) + utf16(formats[i]));
    // A style record with format 0 comes first, followed by one per format in ids order. That
    // keeps style n + 1 on format n, the numbering twinStyle hands out.
    globals += rec(0x00E0, le16(0) + le16(0) + QByteArray(16, '\0'));
    for (int id : ids)
        globals += rec(0x00E0, le16(0) + le16(quint16(id)) + QByteArray(16, '\0'));
    // The trailing bytes shared by every formula record here. The reader gets no tokens to
    // evaluate, only the cached result in front of these bytes.
    const QByteArray formula = QByteArray(2, '\0') + le32(0) + le16(0);
    QByteArray body;
    for (const TwinCell &c : t.cells) {
        const QByteArray at = cellAt(c.row, c.col, twinStyle(t, c.format));
        // Text and Inline share the text record, Number and IsoDate share one double, and Bool and
        // BoolWord share one flag byte. These kinds differ only in the .xlsx, so this branch gives
        // the reference reading they are compared with.
        switch (c.kind) {
        case TwinCell::Text:
        case TwinCell::Inline: body += rec(0x0204, at + utf16(c.value.toString())); break;
        case TwinCell::Number:
        case TwinCell::IsoDate: body += rec(0x0203, at + le64(c.value.toDouble())); break;
        case TwinCell::BoolWord:
        case TwinCell::Bool: body += rec(0x0205, at + char(c.value.toBool() ? 1 : 0) + '\0'); break;
        // The same record kind as a flag, but with the second byte set. The .xlsx side writes
        // #DIV/0!, and both read as an empty cell in the expected rows.
        case TwinCell::Error: body += rec(0x0205, at + '\x07' + '\1'); break;
        // The cached number is all the .xls holds of the result. The .xlsx writes 1+1 with the
        // same cached number, so equal dumps show the reader takes the cached value.
        case TwinCell::Formula: body += rec(0x0006, at + le64(c.value.toDouble()) + formula); break;
        case TwinCell::FormulaText:
            // An empty text result is marked in the cached bytes themselves, with no string record
            // after it. A non-empty result is followed directly by a 0x0207 record holding the
            // text.
            if (c.value.toString().isEmpty())
                body += rec(0x0006, at + QByteArray::fromHex("030000000000FFFF") + formula);
            else
                body += rec(0x0006, at + QByteArray::fromHex("000000000000FFFF") + formula)
                    + rec(0x0207, utf16(c.value.toString()));
            break;
        }
    }
    // The worksheet is always named Sheet1, the name the .xlsx workbook part also gives it. Both
    // reads are then checked against one expected sheet name.
    QList<TestSheet> sheets{{0, "Sheet1", body}};
    if (t.chartFirst)
        sheets.prepend({2, "Chart1", {}});
    // Like every hand-made .xls in this file, the stream goes into a compound file under the name
    // Workbook.
    return compoundfile::build(QStringLiteral("Workbook"), book(globals, sheets));
}

// A text as a spreadsheet program puts it into XML: a control character as "_xHHHH_", and
// the "_" of a text that reads like such an escape as "_x005F_".
QByteArray xlsxText(const QString &s)
{
    // The match runs on the rest of the text, so the anchor sits at the current position. Only an
    // "_" starting "_x", four ASCII hex digits and "_" is escaped: "a_x0041_b" becomes
    // "a_x005F_x0041_b". Full-width digits do not match, so "a_x００４１_b" stays as written.
    static const QRegularExpression escapeLike(QStringLiteral("^_x[0-9A-Fa-f]{4}_"));
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const ushort u = s[i].unicode();
        if (u == '_' && escapeLike.match(QStringView(s).mid(i)).hasMatch())
            out += QStringLiteral("_x005F_");
        else if (u < 0x20 && u != '\n' && u != '\t')
            out += QStringLiteral("_x") + QStringLiteral("%1").arg(u, 4, 16, QLatin1Char('0')).toUpper() + QLatin1Char('_');
        else
            out += s[i];
    }
    // HTML escaping comes last, so the inserted escapes, which hold no markup characters, pass
    // unchanged while &, <, > and the double quote become entities.
    return out.toHtmlEscaped().toUtf8();
}

QList<xlsxfixture::Part> twinXlsx(const Twin &t)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const QStringList formats = twinFormats(t);
    const QList<int> ids = twinFormatIds(t);
    // xfs starts with the General style at index 0, so the n-th format's xf is number n + 1, as
    // twinStyle expects.
    QByteArray numFmts, xfs = "<xf numFmtId=\"0\"/>";
    for (int i = 0; i < formats.size(); ++i) {
        if (!formats[i].startsWith(QLatin1Char('#')))
            numFmts += "<numFmt numFmtId=\"" + QByteArray::number(ids[i]) + "\" formatCode=\""
                + formats[i].toHtmlEscaped().toUtf8() + "\"/>";
        // Every format gets an xf, built-in or not, but only a custom one needs a numFmt entry
        // carrying its code.
        xfs += "<xf numFmtId=\"" + QByteArray::number(ids[i]) + "\" applyNumberFormat=\"1\"/>";
    }
    QByteArray sst, rows;
    // strings counts the shared strings written so far and is the index the next Text cell refers
    // to. row holds the number of the open <row>, -1 before the first.
    int strings = 0, row = -1;
    for (const TwinCell &c : t.cells) {
        // A new <row> opens, and the previous one closes, whenever the row number changes. Cells
        // of one row must therefore be listed together in t.cells, as every twin lists them.
        if (c.row != row) {
            rows += QByteArray(row < 0 ? "" : "</row>") + "<row r=\"" + QByteArray::number(c.row + 1) + "\">";
            row = c.row;
        }
        // Every cell gets an s attribute, General being 0, and the reference carries the 1-based
        // row number.
        rows += "<c r=\"" + xlsxfixture::columnName(c.col) + QByteArray::number(c.row + 1) + "\" s=\""
            + QByteArray::number(twinStyle(t, c.format)) + "\"";
        // Seventeen significant digits carry any double back exactly, so the .xlsx holds the same
        // value the .xls stores in binary, for example 10.632060185185185 in the elapsed-times
        // row.
        const QByteArray number = QByteArray::number(c.value.toDouble(), 'g', 17);
        switch (c.kind) {
        case TwinCell::Text:
            // xml:space="preserve" keeps leading and trailing white space in the text, as in the "
            // " formula result.
            sst += "<si><t xml:space=\"preserve\">" + xlsxText(c.value.toString()) + "</t></si>";
            rows += " t=\"s\"><v>" + QByteArray::number(strings++) + "</v></c>";
            break;
        case TwinCell::Inline:
            rows += " t=\"inlineStr\"><is><t xml:space=\"preserve\">" + xlsxText(c.value.toString()) + "</t></is></c>";
            break;
        case TwinCell::Number: rows += "><v>" + number + "</v></c>"; break;
        case TwinCell::Bool: rows += QByteArray(" t=\"b\"><v>") + (c.value.toBool() ? "1" : "0") + "</v></c>"; break;
        case TwinCell::BoolWord:
            // A word given is written as it stands ("TRUE"); the .xls gets its flag.
            rows += QByteArray(" t=\"b\"><v>") +
                    (c.value.typeId() == QMetaType::QString ? c.value.toString().toUtf8()
                                                             : QByteArray(c.value.toBool() ? "true" : "false")) +
                    "</v></c>";
            break;
        case TwinCell::IsoDate: {
            // The day number becomes milliseconds, rounded to the nearest, added to 1899-12-30.
            // For 45356.25 + 0.6/86400 that is 2024-03-05T06:00:00.600. The expected row reads
            // 06:00:01 for it and 06:00:00 for the 0.4 case, so the reader rounds to the nearest
            // second.
            const qint64 ms = std::llround(c.value.toDouble() * 86400000.0);
            const QDateTime at = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(ms);
            rows += " t=\"d\"><v>" + at.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")).toUtf8() + "</v></c>";
            break;
        }
        // The .xlsx names its error as text, while the .xls has a flag record with the second byte
        // set; each should read as an empty cell.
        case TwinCell::Error: rows += " t=\"e\"><v>#DIV/0!</v></c>"; break;
        // The formula 1+1 never equals the cached values the twins use (7.25, 43894), so a match
        // with the .xls shows the cached <v> is read, not a computed one.
        case TwinCell::Formula: rows += "><f>1+1</f><v>" + number + "</v></c>"; break;
        case TwinCell::FormulaText:
            // t="str" marks a text result of a formula. An empty result leaves an empty <v>, which
            // must read as an empty cell, as in the .xls.
            rows += " t=\"str\"><f>A1</f><v xml:space=\"preserve\">" + xlsxText(c.value.toString()) + "</v></c>";
            break;
        }
    }
    // Closes the last row opened in the loop; every twin has at least its caption row.
    rows += "</row>";
    // Current spreadsheet programs write an x15:workbookPr of their own into every workbook.
    const QByteArray workbook =
        "<workbook " + ns + " xmlns:x15=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main\">"
        + (t.base1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>") + "<sheets>"
        + (t.chartFirst ? "<sheet name=\"Chart1\" sheetId=\"2\" r:id=\"rId9\"/>" : "")
        + "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
          "<extLst><ext uri=\"{140A7094-0E35-4892-8432-C4D2E57EDEB5}\"><x15:workbookPr chartTrackingRefBase=\"1\"/>"
          "</ext></extLst></workbook>";
    // The chart-sheet relationship and part are always present, even when the workbook lists no
    // chart. In the spaced variant the part name keeps its space while the relationship target is
    // percent-encoded, so the part is found only if the target is decoded.
    return {
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"xl/workbook.xml\"/>"
                        "</Relationships>"},
        {"xl/workbook.xml", workbook},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId9\" Type=\"" + rel + "chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"worksheets/"
             + (t.spacedSheetName ? "my%20sheet" : "sheet1") + ".xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + rel + "sharedStrings\" Target=\"sharedStrings.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"" + rel + "styles\" Target=\"styles.xml\"/>"
         "</Relationships>"},
        {"xl/chartsheets/sheet1.xml", "<chartsheet " + ns + "><sheetViews><sheetView workbookViewId=\"0\"/>"
                                      "</sheetViews></chartsheet>"},
        {"xl/styles.xml", "<styleSheet " + ns + "><numFmts>" + numFmts + "</numFmts><cellXfs>" + xfs
                              + "</cellXfs></styleSheet>"},
        {"xl/sharedStrings.xml", "<sst " + ns + ">" + sst + "</sst>"},
        {t.spacedSheetName ? "xl/worksheets/my sheet.xml" : "xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData>" + rows + "</sheetData></worksheet>"},
    };
}

// Row 0 of a twin: the captions given.
QList<TwinCell> captions(const QStringList &names)
{
    // Row 0, one Text cell per name, in column order.
    QList<TwinCell> cells;
    for (int c = 0; c < names.size(); ++c)
        cells.append({0, c, TwinCell::Text, names[c]});
    return cells;
}

} // namespace

// Twin is used as a QTest data column, which QFETCH can fetch only for a registered metatype.
Q_DECLARE_METATYPE(Twin)

class TestSpreadsheet : public QObject
{
    Q_OBJECT
private:
    // One directory for the whole test object, removed with it. Names reused across rows, such as
    // hand.xls and twin.xlsx, are overwritten each time.
    QTemporaryDir m_tmp;
    QString tmp(const QString &name) const { return m_tmp.filePath(name); }

private slots:
    // If the temporary directory cannot be made, QVERIFY fails here and QTest runs none of the
    // other slots.
    void initTestCase()
    {
        testenv::init();
        QVERIFY(m_tmp.isValid());
    }

    void readsBothFormatsAlike_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "sample.xls";
        QTest::newRow("xlsx") << "sample.xlsx";
    }
    void readsBothFormatsAlike()
    {
        QFETCH(QString, file);
        const spreadsheet::Sheet s = spreadsheet::readFirstSheet(fixture(file));
        QCOMPARE(s.name, QStringLiteral("商品资料"));
        // LibreOffice stores the TRUE and FALSE of 启用 as the numbers 1 and 0 under a
        // format that shows them as words: numbers they are.
        const QStringList expected{
            "商品编号|商品名称|数量|单价|日期|启用|F7|备注",
            "001|红色T恤|5|12.5|2016-11-03|1|7|A&B <x>",
            "10002|蓝色 牛仔裤|-3|0.1|2024-02-29|0||",
            "20003||1234567.25|||||末行",
        };
        // One expected list serves both formats, so their cells must give identical text. That
        // includes 001 keeping its leading zero and a caption-less seventh column named F7 from
        // its 1-based position.
        QCOMPARE(dump(s), expected);
        // 数量 holds only numbers. 商品编号, whose 001 keeps its leading zero, is not numeric.
        QVERIFY(s.rows.isNumeric(s.rows.column(QStringLiteral("数量"))));
        QVERIFY(!s.rows.isNumeric(s.rows.column(QStringLiteral("商品编号"))));
    }

    // A workbook LibreOffice wrote: shared strings spread over five CONTINUE records
    // (strings cut in the middle, continued as UTF-16 and as compressed text), a rich-text
    // string, formulas with number, boolean, error and empty-text results, a date and a
    // date-time, empty texts, an empty row and a second sheet.
    void readsLongSharedStringTable()
    {
        const spreadsheet::Sheet s = spreadsheet::readFirstSheet(fixture(QStringLiteral("longsst.xls")));
        QCOMPARE(s.name, QStringLiteral("单据明细"));
        const QStringList got = dump(s);
        // The header, the two detailed rows checked next, 150 generated rows, and the long-text
        // row checked last.
        QCOMPARE(got.size(), 1 + 2 + 150 + 1);
        QCOMPARE(got.mid(0, 3), (QStringList{
            "编号|名称|数量|日期|时间|公式|空公式|真假|备注",
            "001|红色加粗T恤|5|2016-11-03|2024-02-29 12:30:00|12.5||True|",
            "002||-0.75|||||False|123456789012"}));
        // %1 pads i + 100 to five digits, so i = 1 gives 00101. The quantity is i * 3, and the
        // item text repeats i twice.
        for (int i = 1; i <= 150; ++i)
            QCOMPARE(got[2 + i], QStringLiteral("%1|第%2号商品，规格型号说明文字用于撑大共享字符串表 item-%2|%3||||||")
                                     .arg(i + 100, 5, 10, QLatin1Char('0')).arg(i).arg(i * 3));
        // 5000 copies of one Chinese character and 9000 x's, each far longer than one record, so
        // both texts run over continuation records.
        QCOMPARE(got.last(), QStringLiteral("长文本|") + QString(5000, QChar(0x6C49)) + QStringLiteral("|||||||")
                                 + QString(9000, QLatin1Char('x')));
        QVERIFY(s.rows.value(1, 1).isNull());   // a cell set to an empty text
        // The whole number 5 written by LibreOffice comes back as a 64-bit integer, not a double.
        QCOMPARE(s.rows.value(0, 2).typeId(), QMetaType::LongLong);
    }

    // LibreOffice writes an empty shared string for a cell set to "" (here B1 beside "a").
    void emptySharedStringReadsAsEmptyCell()
    {
        const spreadsheet::Sheet s = spreadsheet::readFirstSheet(fixture(QStringLiteral("emptystring.xls")));
        // The empty text beside "a" names no column and makes no data row: one caption, no rows.
        QCOMPARE(s.rows.columnNames(), QStringList{"a"});
        QCOMPARE(s.rows.rowCount(), 0);
    }

    // Hand-made workbook streams for what the fixtures do not hold.
    void handMadeWorkbooks_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("expected");   // sheet name, then the dump
        QTest::addColumn<QString>("error");

        // Number formats: XF 1 a built-in date, XF 2 a custom date, XF 3 a custom number.
        const QByteArray styles = rec(0x041E, le16(164) + latin("yyyy\"\xC4\xEA\"m\"\xD4\xC2\"d"))
            + rec(0x041E, le16(165) + latin("0.00\" kg\";[Red]-0.00"))
            + rec(0x00E0, le16(0) + le16(0) + QByteArray(16, '\0'))
            + rec(0x00E0, le16(0) + le16(14) + QByteArray(16, '\0'))
            + rec(0x00E0, le16(0) + le16(164) + QByteArray(16, '\0'))
            + rec(0x00E0, le16(0) + le16(165) + QByteArray(16, '\0'));
        // Shared strings: "" ; "红色" with two rich-text runs and a phonetic block, both
        // running into the first CONTINUE ; "汉字" + "abc" cut after the UTF-16 part and
        // continued compressed (the option byte again).
        QByteArray sst = rec(0x00FC, le32(3) + le32(3) + latin("") + le16(2) + char(0x0D) + le16(2) + le32(10)
                                         + le16(0x7EA2) + le16(0x8272) + QByteArray(5, 'r'));
        // The first continuation ends the rich-text runs and phonetic block of "红色", then starts
        // "汉字" as UTF-16 with five characters declared. The second continuation supplies the last
        // three as compressed text.
        sst += rec(0x003C, QByteArray(3, 'r') + QByteArray(10, 'p') + le16(5) + '\1' + le16(0x6C49) + le16(0x5B57));
        sst += rec(0x003C, QByteArray("\0abc", 4));
        const QByteArray header = label(0, 0, "a") + label(0, 1, "b") + label(0, 2, "c") + label(0, 3, "d")
            + label(0, 4, "e") + label(0, 5, "f") + label(0, 6, "g") + label(0, 7, "h");
        // A chart substream inside the sheet body. Its 999 at row 1, column 0 does not show: the
        // expected row has 5 there, so the reader passes over the embedded chart's records.
        const QByteArray chart = bof(0x0020) + rec(0x0203, cellAt(1, 0) + le64(999)) + rec(0x000A);
        // Column c shows style 1's built-in date and column d style 2's custom date from one
        // multi-value record. Column e carries style 3's unit format yet reads as the plain number
        // 2.5. Column h is a blank cell.
        const QByteArray row1 = rec(0x027E, cellAt(1, 0) + rk((5u << 2) | 2))        // integer 5
            + rec(0x027E, cellAt(1, 1) + rk((1234u << 2) | 3))                        // 12.34
            + rec(0x00BD, cellAt(1, 2, 1).left(4) + le16(1) + rk((42677u << 2) | 2)   // a date,
                              + le16(2) + rk(quint32(quint64(0x40E4D6B000000000) >> 32)) + le16(3))  // 42677.5
            + rec(0x0203, cellAt(1, 4, 3) + le64(2.5))
            + rec(0x0205, cellAt(1, 5) + '\1' + '\0')                                 // TRUE
            + rec(0x0205, cellAt(1, 6) + '\x07' + '\1')                               // #DIV/0!
            + rec(0x0201, cellAt(1, 7)) + chart;
        const QByteArray formula = QByteArray(2, '\0') + le32(0) + le16(0);  // flags, cache, no tokens
        // Column b's string claims five characters but its own record holds "abc". The
        // continuation after it supplies 汉字 in UTF-16, giving abc汉字, and the record in between is
        // passed over. Columns f, g and h are a rich string and shared strings 1 and 2.
        const QByteArray row2 = rec(0x0006, cellAt(2, 0) + le64(7.25) + formula)
            + rec(0x0006, cellAt(2, 1) + QByteArray::fromHex("000000000000FFFF") + formula)
            + rec(0x04BC, QByteArray(10, '\0'))
            + rec(0x0207, le16(5) + '\0' + "abc") + rec(0x003C, '\1' + le16(0x6C49) + le16(0x5B57))
            + rec(0x0006, cellAt(2, 2) + QByteArray::fromHex("010000000000FFFF") + formula)
            + rec(0x0006, cellAt(2, 3) + QByteArray::fromHex("020007000000FFFF") + formula)
            + rec(0x0204, cellAt(2, 4) + utf16(QStringLiteral("商品")))
            + rec(0x00D6, cellAt(2, 5) + latin("rich") + le16(1) + le32(0))
            + rec(0x00FD, cellAt(2, 6) + le32(1)) + rec(0x00FD, cellAt(2, 7) + le32(2))
            + rec(0x00FD, cellAt(3, 0) + le32(0));   // an empty text alone: no row
        // Expected rows show the error result in d and the error flag in g as empty cells. The
        // lone empty shared string on row 3 adds no row.
        QTest::newRow("cells of every kind")
            << book(styles + sst, {{0, "S1", header + row1 + row2}})
            << QStringList{"S1", "a|b|c|d|e|f|g|h", "5|12.34|2016-11-03|2016-11-03 12:00:00|2.5|True||",
                           "7.25|abc汉字|False||商品|rich|红色|汉字abc"}
            << QString();
        // The chart comes first in workbook order and Third last. The reader takes Second, the
        // first worksheet, with its name.
        QTest::newRow("first worksheet in workbook order")
            << book({}, {{2, "Chart1", {}}, {0, "Second", label(0, 0, "x") + label(1, 0, "first")},
                         {0, "Third", label(0, 0, "y")}})
            << QStringList{"Second", "x", "first"} << QString();
        // rk(2) has only the integer flag set, so it is the integer 0. With the date-system record
        // and style 1's built-in date, day 0 reads as 1904-01-01.
        QTest::newRow("1904 date system")
            << book(styles + rec(0x0022, le16(1)), {{0, "S", label(0, 0, "d") + rec(0x027E, cellAt(1, 0, 1) + rk(2))}})
            << QStringList{"S", "d", "1904-01-01"} << QString();
        // The error is compared only as a prefix, so the message may go on after these words.
        QTest::newRow("password")
            << book(rec(0x002F, le16(1) + QByteArray(52, 'k')), {{0, "S", label(0, 0, "x")}})
            << QStringList() << "Excel文件设有密码";
        // Only the version in the globals BOF is lowered to 0x0500; the rest of the stream is the
        // same as a readable one.
        QTest::newRow("Excel 95") << book({}, {{0, "S", {}}}, 0x0500) << QStringList() << "Excel文件的版本太旧";
        // The book's only sheet is a chart, so there is no worksheet to read.
        QTest::newRow("no worksheet") << book({}, {{2, "Chart1", {}}}) << QStringList() << "Excel文件中没有工作表";
        QByteArray cut = book({}, {{0, "S", label(0, 0, "x")}});
        // rec(0x000A) with no payload is four bytes, so chop(4) removes exactly the sheet's end.
        cut.chop(4);   // the sheet's EOF
        QTest::newRow("sheet without its end") << cut << QStringList() << "文件不是Excel文件或已损坏";
        // The table holds one string, index 0, and the cell asks for index 1.
        QTest::newRow("shared string out of range")
            << book(rec(0x00FC, le32(1) + le32(1) + latin("a")), {{0, "S", rec(0x00FD, cellAt(0, 0) + le32(1))}})
            << QStringList() << "文件不是Excel文件或已损坏";
        // The header claims 200 payload bytes, but only the six of cellAt follow before the
        // sheet's end.
        QTest::newRow("record longer than the stream")
            << book({}, {{0, "S", le16(0x0204) + le16(200) + cellAt(0, 0)}}) << QStringList()
            << "文件不是Excel文件或已损坏";
        // The string declares 50 characters, but its record holds three.
        QTest::newRow("string longer than its record")
            << book({}, {{0, "S", rec(0x0204, cellAt(0, 0) + le16(50) + '\0' + "abc")}}) << QStringList()
            << "文件不是Excel文件或已损坏";
    }
    void handMadeWorkbooks()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, expected);
        QFETCH(QString, error);
        writeBytes(tmp("hand.xls"), compoundfile::build(QStringLiteral("Workbook"), stream));
        try {
            // readXls is called directly, so these rows depend only on the stream's content, not
            // on how a file name would pick the reader.
            const spreadsheet::Sheet s = spreadsheet::readXls(tmp("hand.xls"));
            // Reaching here on a row that expects an error fails that row.
            QVERIFY2(error.isEmpty(), "no error");
            QCOMPARE(QStringList{s.name} + dump(s), expected);
        } catch (const spreadsheet::SheetError &e) {
            // Every row is compared as a prefix of the message, so a message with more after these
            // words still passes.
            QVERIFY2(!error.isEmpty() && e.message().startsWith(error), qPrintable(e.message()));
        }
    }

    // Chains that lead back into themselves end as a broken file (a hang would be the test
    // runner's time-out; bench_sheet measures how fast it ends).
    void cyclicChainsAreBroken_data()
    {
        QTest::addColumn<int>("streamSize");
        QTest::addColumn<QString>("where");
        QTest::newRow("FAT") << 20000 << "fat";
        QTest::newRow("mini FAT") << 1000 << "minifat";
        QTest::newRow("directory tree") << 1000 << "dir";
    }
    void cyclicChainsAreBroken()
    {
        QFETCH(int, streamSize);
        QFETCH(QString, where);
        // Zero padding lengthens the stream, with sizes chosen per row so that the stream's chain
        // lies in the table that row damages.
        const QByteArray stream = book({}, {{0, "S", label(0, 0, "x")}}) + QByteArray(streamSize, '\0');
        QByteArray file = compoundfile::build(QStringLiteral("Workbook"), stream);
        // Read and write a little-endian 32-bit value at a byte offset of file, in place.
        const auto at32 = [&](qsizetype pos) { return qFromLittleEndian<quint32>(file.constData() + pos); };
        const auto set32 = [&](qsizetype pos, quint32 v) { qToLittleEndian(v, file.data() + pos); };
        if (where == QLatin1String("dir")) {
            set32((at32(48) + 1) * 512 + 128 + 68, 1);   // the stream's left sibling is itself
        } else {
            // The stream's chain starts at unit 0 and runs 0, 1, 2 ...: its end goes back to 0.
            const qsizetype table = (at32(where == QLatin1String("fat") ? 76 : 60) + 1) * 512;
            quint32 last = 0;
            // Entries 0, 1, 2 … each point to the next. The walk stops at the first entry that
            // does not hold its index plus one, the chain's end, and that entry is pointed back to
            // 0. For a chain 0→1→2→end, last stops at 2 and entry 2 becomes 0.
            while (at32(table + 4 * last) == last + 1)
                ++last;
            set32(table + 4 * last, 0);
        }
        writeBytes(tmp("cycle.xls"), file);
        try {
            spreadsheet::readXls(tmp("cycle.xls"));
            QFAIL("no error");
        } catch (const spreadsheet::SheetError &e) {
            // Any message starting with these words passes; a hang is not caught here but ends in
            // the runner's time-out.
            QVERIFY2(e.message().startsWith(QStringLiteral("文件不是Excel文件或已损坏")), qPrintable(e.message()));
        }
    }

    void loadsIntoSqlAsTheImportersQueryIt()
    {
        // A named connection, so this test's in-memory database cannot clash with other
        // connections this file opens.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sheetload"));
        d.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(d.open());
        for (const QString &file : {QStringLiteral("sample.xls"), QStringLiteral("sample.xlsx")}) {
            const QString table = spreadsheet::loadFirstSheet(fixture(file), d);
            // The table is named after the sheet, 商品资料, with $ added.
            QCOMPARE(table, QStringLiteral("商品资料$"));
            QSqlQuery q(d);
            // "where 1>2" returns no rows; the exec succeeds only if the bracketed name with its $
            // is accepted as written.
            QVERIFY(q.exec(QStringLiteral("select * from [") + table + QStringLiteral("] where 1>2")));
            // 数量 * 2 gives 10, -6 and 2469134.5 only if the quantities are stored as numbers. For
            // 10002 the empty 备注 reads as "" through toString.
            QVERIFY(q.exec(QStringLiteral("select 商品编号, 数量 * 2, 备注 from [") + table + QStringLiteral("]")));
            QStringList got;
            while (q.next())
                got << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() + QLatin1Char('/')
                        + q.value(2).toString();
            QCOMPARE(got, (QStringList{"001/10/A&B <x>", "10002/-6/", "20003/2469134.5/末行"}));
        }
        QSqlQuery().finish();
        // The handle is dropped before removeDatabase, so the connection has no remaining users;
        // Qt warns when a connection is removed while still in use.
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("sheetload"));
    }

    void tableNames_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("table");
        QTest::newRow("plain") << "Sheet1" << "Sheet1$";
        QTest::newRow("spaces kept") << "My Sheet" << "My Sheet$";
        // Brackets and quotes are dropped, while the semicolons, spaces and dashes stay. What is
        // left cannot end the name inside [ ] in a query such as select * from [name].
        QTest::newRow("brackets and quotes dropped") << "a]; drop table x; --'\"" << "a; drop table x; --$";
        // When dropping brackets leaves nothing, the default name Sheet1$ is used.
        QTest::newRow("nothing left") << "[]" << "Sheet1$";
    }
    void tableNames()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, table);
        QCOMPARE(spreadsheet::tableNameFor(sheet), table);
    }

    void emptySheetHasNoRows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "empty.xls";
        QTest::newRow("xlsx") << "empty.xlsx";
    }
    void emptySheetHasNoRows()
    {
        QFETCH(QString, file);
        const spreadsheet::Sheet s = spreadsheet::readFirstSheet(fixture(file));
        QCOMPARE(s.rows.rowCount(), 0);
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("emptyload"));
        d.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(d.open());
        // Even a sheet without rows still loads as a table, which the count below shows is empty.
        const QString table = spreadsheet::loadFirstSheet(fixture(file), d);
        QSqlQuery q(d);
        QVERIFY(q.exec(QStringLiteral("select count(*) from [") + table + QStringLiteral("]")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // The query is released before the connection handle, so removeDatabase finds no user
        // left.
        q = QSqlQuery();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("emptyload"));
    }

    void badFilesGiveAClearError_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Read once while the rows are built; the truncated rows take halves and prefixes of these
        // bytes.
        const QByteArray xlsx = readBytes(fixture(QStringLiteral("sample.xlsx")));
        const QByteArray xls = readBytes(fixture(QStringLiteral("sample.xls")));
        QTest::newRow("text renamed .xls") << "text.xls" << QByteArray("编号,名称\n1,a\n") << "文件不是Excel文件";
        QTest::newRow("text renamed .xlsx") << "text.xlsx" << QByteArray("hello") << "文件不是Excel文件";
        QTest::newRow("truncated .xlsx") << "cut.xlsx" << xlsx.left(xlsx.size() / 2) << "文件不是Excel文件或已损坏";
        QTest::newRow("truncated .xls") << "cut.xls" << xls.left(1500) << "文件不是Excel文件或已损坏";
        // An empty file must give the same opening words as a renamed text file.
        QTest::newRow("empty file") << "zero.xls" << QByteArray() << "文件不是Excel文件";
    }
    void badFilesGiveAClearError()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        writeBytes(tmp(name), bytes);
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("badload"));
        d.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(d.open());
        try {
            spreadsheet::loadFirstSheet(tmp(name), d);
            QFAIL("no error");
        } catch (const spreadsheet::SheetError &e) {
            // "文件不是Excel文件" is also the start of "文件不是Excel文件或已损坏", so the renamed-text rows pass
            // with either message.
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
        QVERIFY(d.tables().isEmpty());   // nothing half-loaded
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("badload"));
    }

    void missingFile()
    {
        // A missing file throws SheetError rather than giving an empty sheet.
        QVERIFY_THROWS_EXCEPTION(spreadsheet::SheetError, spreadsheet::readFirstSheet(tmp("none.xls")));
    }

    // Damaged copies of both fixtures: each read ends in rows or in SheetError, never a crash.
    void corruptedBytesNeverCrash_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "sample.xls";
        QTest::newRow("xls, long shared-string table") << "longsst.xls";
        QTest::newRow("xlsx") << "sample.xlsx";
    }
    void corruptedBytesNeverCrash()
    {
        QFETCH(QString, file);
        const QByteArray good = readBytes(fixture(file));
        // A fixed seed damages the same bytes on every run, so a failing copy comes back each
        // time.
        QRandomGenerator rng(20240601);
        int read = 0, refused = 0;
        for (int i = 0; i < 400; ++i) {
            QByteArray bad = good;
            // One to eight random bytes are overwritten with random values, possibly at the same
            // position more than once.
            const int flips = 1 + int(rng.bounded(8));
            for (int f = 0; f < flips; ++f)
                bad[int(rng.bounded(bad.size()))] = char(rng.bounded(256));
            // Every fifth copy (i = 0, 5, 10 …) is also cut at a random length, which may be zero.
            if (i % 5 == 0)
                bad.truncate(int(rng.bounded(bad.size())));
            const QString path = tmp(QStringLiteral("fuzz_%1_").arg(i) + file);
            writeBytes(path, bad);
            try {
                const spreadsheet::Sheet s = spreadsheet::readFirstSheet(path);
                // No damaged copy may report more rows than this bound.
                QVERIFY(s.rows.rowCount() <= 65536);
                ++read;
            } catch (const spreadsheet::SheetError &) {
                ++refused;
            }
            // Each copy is removed after its read, so the directory does not keep 400 damaged
            // files.
            QFile::remove(path);
        }
        // The counts are only logged; any mix of reads and refusals passes, as long as nothing
        // crashes and no read breaks the row bound.
        qInfo("%s: %d damaged copies read, %d refused", qPrintable(file), read, refused);
    }

    // A list's check-box column (a flag, stored 1/0) is exported as the screen shows it:
    // the flag's word, "True" ticked and "False" not (an empty flag shows no tick); our
    // reader and FreeXL read the file alike, and the same texts read the same from .xlsx.
    void gridExportsFlagsAsShown()
    {
        RowSet rows;
        rows.setColumns({QStringLiteral("kh_name"), QStringLiteral("kh_default"), QStringLiteral("kh_forbid")},
                        {false, true, true}, {false, true, true});
        rows.appendRow({QStringLiteral("默认客户甲"), 1, 0});
        rows.appendRow({QStringLiteral("停用客户乙"), 0, 1});
        // Null flags: the expected rows show no tick on screen and False in the file.
        rows.appendRow({QStringLiteral("旧客户丙"), QVariant(), QVariant()});
        DataSet ds(QStringLiteral("Q_Flags"));
        ds.setRows(rows);
        DataGrid grid;
        grid.addColumn(QStringLiteral("kh_name"), QStringLiteral("客户名称"), 120);
        grid.addColumn(QStringLiteral("kh_default"), QStringLiteral("默认客户"), 70);
        grid.addColumn(QStringLiteral("kh_forbid"), QStringLiteral("禁用"), 50);
        // The grid keeps a pointer to ds. ds is declared before grid, so it is destroyed after it.
        grid.setDataSet(&ds);
        QString error;
        QVERIFY2(gridexport::writeGrid(grid, tmp("flags.xls"), &error), qPrintable(error));

        const QStringList expected{QStringLiteral("客户名称|默认客户|禁用"), QStringLiteral("默认客户甲|True|False"),
                                   QStringLiteral("停用客户乙|False|True"), QStringLiteral("旧客户丙|False|False")};
        // What the screen shows: a tick exactly where the file says "True".
        const QAbstractItemModel *m = grid.view()->model();
        // For the three rows and the two flag columns, the cell is Checked exactly where the
        // expected text says True.
        for (int r = 0; r < 3; ++r)
            for (int c = 1; c < 3; ++c)
                QCOMPARE(m->data(m->index(r, c), Qt::CheckStateRole).toInt() == Qt::Checked,
                         expected[r + 1].split(QLatin1Char('|'))[c] == QLatin1String("True"));
        const spreadsheet::Sheet s = spreadsheet::readXls(tmp("flags.xls"));
        QCOMPARE(dump(s), expected);
        // The flag columns are not numeric although their values are 1 and 0: they are written as
        // words.
        QVERIFY(!s.rows.isNumeric(1) && !s.rows.isNumeric(2));
        QCOMPARE(freexlDump(tmp("flags.xls")), expected);
        QList<QStringList> cells;
        for (const QString &line : expected)
            cells << line.split(QLatin1Char('|'));
        // The same texts are written to an .xlsx, so the .xlsx reader is checked against the same
        // dump.
        QVERIFY(xlsxfixture::writeRows(tmp("flags.xlsx"), cells));
        QCOMPARE(dump(spreadsheet::readXlsx(tmp("flags.xlsx"))), expected);
    }

    // What the writer makes, our reader and FreeXL (a reader written by others) both read
    // back cell for cell: Unicode text, numbers as numbers, empty cells, a text longer
    // than one record, and a small workbook (mini stream) as well as a large one.
    void writerRoundTrip_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("one row (mini stream)") << 1;
        QTest::newRow("3000 rows") << 3000;
    }
    void writerRoundTrip()
    {
        QFETCH(int, rows);
        const QString longText = QString(5000, QChar(0x5546));   // crosses a record boundary
        xlswriter::Table t;
        t.header = QStringList{"编号", "名称", "数量", "金额", "备注"};
        t.rowCount = rows;
        // The lambda holds rows and longText by reference; both live until the end of the test,
        // after the writer and the checks have finished calling it.
        t.cell = [&](int r, int c) -> QVariant {
            switch (c) {
            // Zero-padded to at least three digits: r = 0 gives 001, while r = 999 gives 1000,
            // since the width is a minimum.
            case 0: return QStringLiteral("%1").arg(r + 1, 3, 10, QLatin1Char('0'));
            case 1: return QStringLiteral("商品%1").arg(r % 7);
            // Rows 0, 3, 6 … leave the quantity empty; the others hold r * 0.5, so 1 gives 0.5.
            case 2: return r % 3 == 0 ? QVariant() : QVariant(r * 0.5);
            case 3: return QVariant(qlonglong(r) * 100);
            // Only row rows / 2 gets the long text. With one row that is row 0, so the mini-stream
            // case also carries a text across a record boundary.
            default: return r == rows / 2 ? QVariant(longText) : QVariant(QString());
            }
        };
        QVERIFY(xlswriter::write(tmp("out.xls"), t));
        const spreadsheet::Sheet s = spreadsheet::readXls(tmp("out.xls"));
        QCOMPARE(s.name, QStringLiteral("Sheet1"));
        QCOMPARE(s.rows.columnNames(), t.header);
        QCOMPARE(s.rows.rowCount(), rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 5; ++c) {
                const QVariant v = t.cell(r, c);
                // A null and an empty string both must read back as "".
                QCOMPARE(s.rows.text(r, c), v.isNull() ? QString() : v.toString());
            }
        // Column 3 holds only the integers r * 100, so it reads as numeric.
        QVERIFY(s.rows.isNumeric(3));
        QCOMPARE(freexlDump(tmp("out.xls")), dump(s));
    }

    // A text longer than a cell holds is cut to 32,767 characters (never in a surrogate
    // pair) and counted; one at the limit is kept whole; the reader reads the file.
    void writerCutsOverlongTexts()
    {
        const QString pair = QStringLiteral("\U0001F600");
        // 70,000 characters; exactly 32,767; and 32,766 plus two surrogate pairs, 32,770 UTF-16
        // units in all.
        const QStringList texts{QString(70000, QChar(0x5907)), QString(32767, QLatin1Char('a')),
                                QString(32766, QLatin1Char('b')) + pair + pair};
        xlswriter::Table t;
        t.header = QStringList{"备注"};
        t.rowCount = int(texts.size());
        t.cell = [&](int r, int) { return QVariant(texts[r]); };
        int cut = -1;
        QVERIFY(xlswriter::write(tmp("notes.xls"), t, nullptr, QStringLiteral("Sheet1"), &cut));
        // Two texts are cut, the first and the third; the one of 32,767 characters is kept whole.
        QCOMPARE(cut, 2);
        const spreadsheet::Sheet s = spreadsheet::readXls(tmp("notes.xls"));
        QCOMPARE(s.rows.rowCount(), 3);
        QCOMPARE(s.rows.text(0, 0), texts[0].left(32767));
        QCOMPARE(s.rows.text(1, 0), texts[1]);
        // A cut at 32,767 units would fall between the halves of the first pair, so the whole pair
        // is dropped and 32,766 b's remain.
        QCOMPARE(s.rows.text(2, 0), QString(32766, QLatin1Char('b')));
        // FreeXL is no check here: it refuses or misreads any shared string that runs on
        // over more than one CONTINUE record (12,000 Latin letters already), which the
        // format allows and our reader reads; writerRoundTrip checks one continuation.
    }

    // Past 65,536 rows the writer goes on in a second sheet; the file then needs more FAT
    // sectors than the header lists, so this also covers the DIFAT chain.
    void writerSplitsLongTables()
    {
        const int rows = 70000;
        xlswriter::Table t;
        t.header = QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i"};
        t.rowCount = rows;
        // Each cell holds r + c / 10, so the last cell, r = 69999 and c = 8, holds 69999.8.
        t.cell = [](int r, int c) { return QVariant(double(r) + c / 10.0); };
        QVERIFY(xlswriter::write(tmp("long.xls"), t));
        // The file must be at least this large, so that its FAT needs more sectors than the header
        // lists, as the comment above says.
        QVERIFY(QFileInfo(tmp("long.xls")).size() > 109 * 128 * 512);
        const void *h = nullptr;
        QCOMPARE(freexl_open(QFile::encodeName(tmp("long.xls")).constData(), &h), FREEXL_OK);
        QVERIFY(h);
        unsigned int sheets = 0;
        freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets);
        QCOMPARE(sheets, 2u);
        QCOMPARE(freexl_select_active_worksheet(h, 1), FREEXL_OK);
        unsigned int n = 0;
        unsigned short cols = 0;
        freexl_worksheet_dimensions(h, &n, &cols);
        // The first sheet takes 65,535 data rows under its header. The second sheet holds the
        // other 4,465 plus its own header row: 4,466 rows.
        QCOMPARE(int(n), rows - 65535 + 1);
        FreeXL_CellValue v;
        QCOMPARE(freexl_get_cell_value(h, n - 1, 8, &v), FREEXL_OK);
        // Compared exactly: the value is written as a double and read back without text in
        // between.
        QCOMPARE(v.value.double_value, double(rows - 1) + 0.8);
        freexl_close(h);
        const spreadsheet::Sheet first = spreadsheet::readXls(tmp("long.xls"));
        // readXls reads only the first sheet, which has 65,535 data rows.
        QCOMPARE(first.rows.rowCount(), 65535);
    }

    void templateHasHeaderOnly()
    {
        const QStringList cols{"商品编号", "商品名称", "数量", "单价"};
        // The Chinese file name makes sure a non-ASCII path is written and read back.
        QVERIFY(xlswriter::writeTemplate(tmp("模板.xls"), cols));
        const spreadsheet::Sheet s = spreadsheet::readFirstSheet(tmp("模板.xls"));
        QCOMPARE(s.rows.columnNames(), cols);
        QCOMPARE(s.rows.rowCount(), 0);
    }

    void writeFailureIsReported()
    {
        QString error;
        // The folder does not exist, so the write must return false and fill in error.
        QVERIFY(!xlswriter::writeTemplate(tmp("no/such/dir/x.xls"), {"a"}, &error));
        QVERIFY(!error.isEmpty());
    }

    void numberCells_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("base1904");
        QTest::addColumn<QString>("text");
        // The shape enum goes into the data table as int and is turned back into
        // spreadsheet::Shape at the fetch.
        const int date = int(spreadsheet::Shape::Date), time = int(spreadsheet::Shape::Time);
        QTest::newRow("date") << 42677.0 << date << false << "2016-11-03";
        QTest::newRow("date and time") << 42677.5 << date << false << "2016-11-03 12:00:00";
        // Day 0 of the 1900 system has no date, so 0.75 shows only its time.
        QTest::newRow("no day in the 1900 system") << 0.75 << date << false << "18:00:00";
        // Counting from 1899-12-30, day 61 is 1900-03-01, so days after 60 match the plain
        // calendar.
        QTest::newRow("after 1900-02-29") << 61.0 << date << false << "1900-03-01";
        QTest::newRow("1904 system") << 0.0 << date << true << "1904-01-01";
        QTest::newRow("1904 day 0 with a time") << 0.25 << date << true << "1904-01-01 06:00:00";
        QTest::newRow("time of a later day") << 42677.25 << time << false << "06:00:00";
        QTest::newRow("time in the 1904 system") << 0.25 << time << true << "06:00:00";
        QTest::newRow("last day") << 2958465.0 << date << false << "9999-12-31";
        // The 1904 count for the last day is 1462 less than the 1900 count, 2958465.
        QTest::newRow("last day, 1904") << 2957003.0 << date << true << "9999-12-31";
        QTest::newRow("past the last day") << 3000000.0 << date << false << "3000000";
        // One day past the last date in the 1904 system shows as a plain number.
        QTest::newRow("past the last day, 1904") << 2957004.0 << date << true << "2957004";
        QTest::newRow("negative") << -1.2 << date << false << "-1.2";
        QTest::newRow("negative time") << -0.5 << time << true << "-0.5";
        // NaN gives an empty text, not a number or a date.
        QTest::newRow("not finite") << qQNaN() << date << false << "";
        QTest::newRow("a number") << 42677.5 << int(spreadsheet::Shape::Number) << false << "42677.5";
    }
    void numberCells()
    {
        QFETCH(double, number);
        QFETCH(int, shape);
        QFETCH(bool, base1904);
        QFETCH(QString, text);
        QCOMPARE(valuetext::valueText(spreadsheet::numberCell(number, spreadsheet::Shape(shape), base1904)), text);
    }

    void formatShapes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("shape");
        const int number = int(spreadsheet::Shape::Number), date = int(spreadsheet::Shape::Date),
                  time = int(spreadsheet::Shape::Time);
        QTest::newRow("date") << "yyyy-mm-dd" << date;
        QTest::newRow("date and time") << "yyyy/m/d h:mm" << date;
        // The bracketed locale prefix and the quoted 年 月 日 literals are passed over, and the y, m
        // and d codes make it a date.
        QTest::newRow("Chinese date") << "[$-804]yyyy\"年\"m\"月\"d\"日\"" << date;
        QTest::newRow("month alone") << "mmm" << date;
        QTest::newRow("time") << "hh:mm:ss" << time;
        // m next to s stands for minutes here, so mm:ss is a time, not a month.
        QTest::newRow("minutes and seconds") << "mm:ss" << time;
        QTest::newRow("AM/PM") << "h:mm AM/PM" << time;
        // A bracketed elapsed count stays a number, because it can run past one day.
        QTest::newRow("elapsed hours") << "[h]:mm:ss" << number;
        QTest::newRow("elapsed minutes") << "[mm]:ss" << number;
        QTest::newRow("elapsed hours alone") << "[h]" << number;
        QTest::newRow("General") << "General" << number;
        // Letters inside the quoted " kg" do not count as date or time codes.
        QTest::newRow("quoted unit") << "0.00\" kg\";[Red]-0.00" << number;
        QTest::newRow("escaped d") << "0\\d" << number;
        QTest::newRow("padding") << "#,##0_);(#,##0)" << number;
        // The bracketed colour name is passed over, although it holds a d.
        QTest::newRow("colour") << "[Red]0.00" << number;
    }
    void formatShapes()
    {
        QFETCH(QString, code);
        QFETCH(int, shape);
        QCOMPARE(int(spreadsheet::shapeOfFormatCode(code)), shape);
    }

    // Twin workbooks, one .xls and one .xlsx of the same cells, as spreadsheet programs
    // write them; each read cell by cell, with the same captions from readCaptions.
    void twinsReadAlike_data();
    void twinsReadAlike();

    // A named pipe or a device in a workbook's place is refused at once, in the words the
    // restore uses; a read would wait for a writer (or never end).
    void onlyRegularFilesAreRead_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("named pipe") << "pipe";
        QTest::newRow("link to a pipe") << "link to pipe";
        QTest::newRow("link to /dev/zero") << "link to /dev/zero";
        QTest::newRow("folder") << "folder";
    }
    void onlyRegularFilesAreRead()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        // The pipe for the link case sits beside the path that gets linked to it.
        const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
        // Here the fifo is made at the workbook's path itself.
        if (what == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (what == QLatin1String("link to pipe"))
            QVERIFY(::mkfifo(pipe.constData(), 0600) == 0 && QFile::link(QString::fromLocal8Bit(pipe), path));
        else if (what == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        // The message quotes the path as given, the link's own path in the link cases, not its
        // target.
        const QString words = QStringLiteral("所选的导入文件不是普通文件（而是管道、设备等），不能导入：") + path;
        // Each of the four readers must refuse on its own with the same message.
        for (const auto &read : std::initializer_list<std::function<void()>>{
                 [&] { spreadsheet::readFirstSheet(path); }, [&] { spreadsheet::readCaptions(path); },
                 [&] { spreadsheet::readXls(path); }, [&] { spreadsheet::readXlsx(path); }}) {
            try {
                read();
                QFAIL("read");
            } catch (const spreadsheet::SheetError &e) {
                QCOMPARE(e.message(), words);
                QVERIFY(e.saysWhy());
            }
        }
    }
};

void TestSpreadsheet::twinsReadAlike_data()
{
    QTest::addColumn<Twin>("twin");
    QTest::addColumn<QStringList>("expected");   // sheet name, then the dump
    using C = TwinCell;
    const QStringList six{"a", "b", "c", "d", "e", "f"};
    {
        Twin t{captions(six), true};
        // In the 1904 system, 43894 is 2024-03-05 (43894 + 1462 = 45356 in 1900 days). 0.25 under
        // built-in 14 shows 1904-01-01 06:00:00, because day 0 is a real date there. 1.5 under
        // built-in 20 shows only 12:00:00.
        t.cells << C{1, 0, C::Number, 43894.0, "yyyy-mm-dd"} << C{1, 1, C::Number, 43894.25, "yyyy-mm-dd hh:mm:ss"}
                << C{1, 2, C::Number, 0.25, "hh:mm:ss"} << C{1, 3, C::Number, 0.25, "#14"}
                << C{1, 4, C::Number, 1.5, "#20"} << C{1, 5, C::Formula, 43894.0, "#14"};
        QTest::newRow("1904 date system") << t << QStringList{"Sheet1", "a|b|c|d|e|f",
            "2024-03-05|2024-03-05 06:00:00|06:00:00|1904-01-01 06:00:00|12:00:00|2024-03-05"};
    }
    {
        Twin t{captions(six)};
        // In the 1900 system, 0.75 under built-in 14 shows only 18:00:00 because day 0 has no
        // date. Built-ins 22, 31 and 21 show a date and time, a date, and a time.
        t.cells << C{1, 0, C::Number, 45356.0, "yyyy\"年\"m\"月\"d\"日\""} << C{1, 1, C::Number, 45356.25, "h:mm"}
                << C{1, 2, C::Number, 0.75, "#14"} << C{1, 3, C::Number, 45356.5, "#22"}
                << C{1, 4, C::Number, 45356.0, "#31"} << C{1, 5, C::Number, 45356.75, "#21"};
        QTest::newRow("1900 date system") << t << QStringList{"Sheet1", "a|b|c|d|e|f",
            "2024-03-05|06:00:00|18:00:00|2024-03-05 12:00:00|2024-03-05|18:00:00"};
    }
    {
        Twin t{captions(six)};
        // Negative days and days past 9999-12-31 keep their numbers under date and time formats;
        // 2958465, the last day, still shows as a date.
        t.cells << C{1, 0, C::Number, -5.0, "#14"} << C{1, 1, C::Number, 3000000.0, "#14"}
                << C{1, 2, C::Number, -1.2, "yyyy-mm-dd"} << C{1, 3, C::Number, 2958465.0, "#14"}
                << C{1, 4, C::Number, -0.25, "hh:mm"} << C{1, 5, C::Number, 12.5, "0.00\" kg\""};
        QTest::newRow("numbers no date shows") << t << QStringList{"Sheet1", "a|b|c|d|e|f",
            "-5|3000000|-1.2|9999-12-31|-0.25|12.5"};
    }
    {
        Twin t{captions({"a", "b", "c", "d"})};
        // The elapsed-hours value is expected in the project's own number text, so the dump does
        // not depend on how that double prints. Built-in 46 also reads as a number.
        t.cells << C{1, 0, C::Number, 10.632060185185185, "[h]:mm:ss"} << C{1, 1, C::Number, 0.25, "[mm]:ss"}
                << C{1, 2, C::Number, 2.0, "[h]"} << C{1, 3, C::Number, 1.5, "#46"};
        QTest::newRow("elapsed times") << t << QStringList{"Sheet1", "a|b|c|d",
            valuetext::numberText(10.632060185185185) + "|0.25|2|1.5"};
    }
    {
        Twin t{captions(six)};
        // CR LF in a shared string, a literal "_x0041_", an inline text with CR, tab and a literal
        // "_x005F_", and three formula texts, the last empty. Every escape here must come back as
        // the text written.
        t.cells << C{1, 0, C::Text, "abc\r\ndef"} << C{1, 1, C::Text, "a_x0041_b"} << C{1, 2, C::Inline, "行\r1\t_x005F_"}
                << C{1, 3, C::FormulaText, " "} << C{1, 4, C::FormulaText, "p\rq"} << C{1, 5, C::FormulaText, ""};
        QTest::newRow("texts") << t << QStringList{"Sheet1", "a|b|c|d|e|f",
            "abc\r\ndef|a_x0041_b|行\r1\t_x005F_| |p\rq|"};
    }
    {
        Twin t{captions({"a", "b", "c", "d"})};
        // A ticked and an unticked flag, an error that reads empty, and a formula whose cached
        // 7.25 is kept.
        t.cells << C{1, 0, C::Bool, true} << C{1, 1, C::Bool, false} << C{1, 2, C::Error, {}}
                << C{1, 3, C::Formula, 7.25};
        QTest::newRow("flags, errors and formulas") << t << QStringList{"Sheet1", "a|b|c|d", "True|False||7.25"};
    }
    {
        // A caption holding a NUL ("_x0000_" in the .xlsx), and "_xHHHH_" with digits that
        // are not ASCII, which is text as written.
        Twin t{captions({QStringLiteral("名称") + QChar(0) + QStringLiteral("x"), "b", "c"})};
        t.cells << C{1, 0, C::Text, QStringLiteral("a_x００４１_b")} << C{1, 1, C::Inline, QStringLiteral("_x٠٠٤١_")}
                << C{1, 2, C::Text, QStringLiteral("_x0041_")};
        // The NUL is dropped from the caption, giving 名称x. The escapes with non-ASCII digits, and
        // the literal "_x0041_", come back as written.
        QTest::newRow("escapes and captions") << t << QStringList{"Sheet1", "名称x|b|c", "a_x００４１_b|_x٠٠٤١_|_x0041_"};
    }
    {
        Twin t{captions({"a", "b", "c", "d"})};
        t.spacedSheetName = true;
        // The words true and false in the .xlsx give the same flags as the .xls bytes. The dates
        // sit 0.6 and 0.4 seconds past 06:00 and round to 06:00:01 and 06:00:00.
        t.cells << C{1, 0, C::BoolWord, true} << C{1, 1, C::BoolWord, false}
                << C{1, 2, C::IsoDate, 45356.25 + 0.6 / 86400, "yyyy-mm-dd hh:mm:ss"}
                << C{1, 3, C::IsoDate, 45356.25 + 0.4 / 86400, "yyyy-mm-dd hh:mm:ss"};
        QTest::newRow("flags as words, ISO dates, a spaced part name") << t << QStringList{"Sheet1", "a|b|c|d",
            "True|False|2024-03-05 06:00:01|2024-03-05 06:00:00"};
    }
    {
        // Flags as other programs write them: in capitals, or as another number.
        Twin t{captions({"a", "b", "c", "d"})};
        // The .xls flag comes from QVariant's string-to-bool, which is false only for "", "0" and
        // "false" in any case. So "TRUE" and " 2 " are ticked, while "FALSE" and "0" are not,
        // matching the .xlsx words.
        t.cells << C{1, 0, C::BoolWord, QStringLiteral("TRUE")} << C{1, 1, C::BoolWord, QStringLiteral("FALSE")}
                << C{1, 2, C::BoolWord, QStringLiteral(" 2 ")} << C{1, 3, C::BoolWord, QStringLiteral("0")};
        QTest::newRow("flags in capitals and numbers") << t << QStringList{"Sheet1", "a|b|c|d", "True|False|True|False"};
    }
    {
        // Captions as the sheet shows them, line breaks, tabs and private-use characters
        // and all; only what no column name holds is dropped.
        Twin t{captions({QStringLiteral("ABC\nDEF"), QStringLiteral("a\tb"), QString(QChar(0xE000)) + QStringLiteral("p"),
                         QStringLiteral("x") + QChar(1) + QStringLiteral("y")})};
        t.cells << C{1, 0, C::Number, 1.0};
        // The \x01 is dropped, giving xy. The newline, tab and private-use character stay, and the
        // one data row leaves b, c and d empty.
        QTest::newRow("captions as shown") << t << QStringList{"Sheet1", QStringLiteral("ABC\nDEF|a\tb|") + QChar(0xE000) +
                                                                    QStringLiteral("p|xy"), "1|||"};
    }
    {
        // chartFirst is the third field; base1904 stays false.
        Twin t{captions({"x"}), false, true};
        t.cells << C{1, 0, C::Text, "first"};
        QTest::newRow("chart sheet first") << t << QStringList{"Sheet1", "x", "first"};
    }
    {
        Twin t{captions({"a"})};
        t.cells << C{1, 0, C::Number, 1.0} << C{1, 3, C::Text, "wide"} << C{2, 1, C::Number, 2.0};
        // Columns with no caption are named F plus their 1-based position, F2 to F4. Row 2's value
        // in column 1 gives "|2||".
        QTest::newRow("data wider than the captions") << t << QStringList{"Sheet1", "a|F2|F3|F4", "1|||wide", "|2||"};
    }
}

void TestSpreadsheet::twinsReadAlike()
{
    QFETCH(Twin, twin);
    QFETCH(QStringList, expected);
    writeBytes(tmp("twin.xls"), twinXls(twin));
    QVERIFY(xlsxfixture::write(tmp("twin.xlsx"), twinXlsx(twin)));
    const spreadsheet::Sheet xls = spreadsheet::readFirstSheet(tmp("twin.xls"));
    const spreadsheet::Sheet xlsx = spreadsheet::readFirstSheet(tmp("twin.xlsx"));
    QCOMPARE(QStringList{xls.name} + dump(xls), expected);
    QCOMPARE(QStringList{xlsx.name} + dump(xlsx), expected);
    // Types are compared cell by cell, so an integer in one file and a double in the other fails
    // even when their text matches.
    for (int r = 0; r < xls.rows.rowCount(); ++r)
        for (int c = 0; c < xls.rows.columnCount(); ++c)
            QCOMPARE(xlsx.rows.value(r, c).typeId(), xls.rows.value(r, c).typeId());
    // Each loads into SQL as the importers read it, under the same column names.
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("twinload"));
    d.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(d.open());
    for (const QString &file : {tmp("twin.xls"), tmp("twin.xlsx")}) {
        // readCaptions, without reading the rows, must give the same names as the full .xls read,
        // for both files.
        QCOMPARE(spreadsheet::readCaptions(file), xls.rows.columnNames());
        QSqlQuery q(d);
        QVERIFY(q.exec(QStringLiteral("select * from [") + spreadsheet::loadFirstSheet(file, d) + QStringLiteral("]")));
        QStringList names;
        // The loaded table's field names must equal the sheet's column names, F-names and kept
        // line breaks included.
        for (int c = 0; c < q.record().count(); ++c)
            names << q.record().fieldName(c);
        QCOMPARE(names, xls.rows.columnNames());
        int rows = 0;
        while (q.next())
            ++rows;
        QCOMPARE(rows, xls.rows.rowCount());
    }
    // The handle is dropped before removeDatabase, so the in-memory connection has no remaining
    // users.
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("twinload"));
}

// QTEST_MAIN creates a QApplication when Qt Widgets is linked, which the DataGrid and QTableView
// in gridExportsFlagsAsShown need.
QTEST_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
