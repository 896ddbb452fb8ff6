/*
 * Builds .xlsx packages for tests as lists of parts, each written as head, then repeat times
 * times, then tail, and zips them with minizip. workbook lays out the fixed one-sheet package
 * around caller-given sheetData, and sheetData turns rows of text into cells. writeRows and
 * writeAmplifying combine the two; writeAmplifying also adds a shared-string part streamed from
 * one repeated unit. setDeclaredSize patches a finished archive's headers afterwards.
 */
#include "tests/common/xlsxfixture.h"

#include <cmath>

#include <QFile>
#include <QtEndian>
#include <minizip/zip.h>

namespace xlsxfixture {

QList<Part> workbook(const QByteArray &rows, const QByteArray &repeat, qint64 times, const QStringList &sharedStrings)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    QList<Part> parts{
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"xl/workbook.xml\"/>"
                        "</Relationships>"},
        {"xl/workbook.xml", "<workbook " + ns + "><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"
                            "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + rel + "sharedStrings\" Target=\"sharedStrings.xml\"/>"
         "</Relationships>"},
        {"xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData>" + rows, repeat, times,
         "</sheetData></worksheet>"},
    };
    // This part is added only when strings are given; writeAmplifying passes none and appends its
    // own part, so the package never holds two sharedStrings parts.
    if (!sharedStrings.isEmpty()) {
        QByteArray sst = "<sst " + ns + ">";
        for (const QString &s : sharedStrings)
            sst += "<si><t>" + s.toHtmlEscaped().toUtf8() + "</t></si>";
        parts.append({"xl/sharedStrings.xml", sst + "</sst>"});
    }
    return parts;
}

QByteArray columnName(int col)
{
    QByteArray s;
    // Letters count in bijective base 26: for col 26, ++col makes 27, giving 'A' and then col 1,
    // giving another 'A', so the result is "AA".
    for (++col; col > 0; col = (col - 1) / 26)
        s.prepend(char('A' + (col - 1) % 26));
    return s;
}

bool write(const QString &path, const QList<Part> &parts)
{
    // Any earlier file is removed first, so the archive is created fresh.
    QFile::remove(path);
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const Part &p : parts) {
        const QByteArray name = p.name.toUtf8();
        // Once a step fails, ok stays false and later opens, writes and closes are skipped, but
        // zipClose still runs.
        ok = ok && zipOpenNewFileInZip(zip, name.constData(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                       Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK;
        const auto put = [&](const QByteArray &b) {
            ok = ok && (b.isEmpty() || zipWriteInFileInZip(zip, b.constData(), unsigned(b.size())) == ZIP_OK);
        };
        put(p.head);
        // Many repeats at once, so that a large part goes in big pieces.
        if (!p.repeat.isEmpty()) {
            // Batches come to about 1 MiB: a 3-byte unit gives 349,525 copies per chunk, so
            // 1,000,000 times writes two chunks and then 300,950 copies.
            const qint64 batch = qMax<qint64>(1, (1 << 20) / p.repeat.size());
            const QByteArray chunk = p.repeat.repeated(batch);
            qint64 left = p.times;
            for (; left >= batch; left -= batch)
                put(chunk);
            // When times divides evenly, this piece is empty and put skips it.
            put(p.repeat.repeated(left));
        }
        put(p.tail);
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

void setDeclaredSize(QByteArray &zip, const QString &part, quint32 size)
{
    const QByteArray name = part.toUtf8();
    // Local headers: size at 22, name length at 26, name at 30. Central directory
    // entries: size at 24, name length at 28, name at 46.
    const struct { QByteArray sig; int sizeAt, nameLengthAt, nameAt; } headers[] = {
        {QByteArray("PK\x03\x04", 4), 22, 26, 30}, {QByteArray("PK\x01\x02", 4), 24, 28, 46}};
    for (const auto &h : headers)
        for (qsizetype at = zip.indexOf(h.sig); at >= 0; at = zip.indexOf(h.sig, at + 4)) {
            const quint16 length = qFromLittleEndian<quint16>(zip.constData() + at + h.nameLengthAt);
            if (zip.mid(at + h.nameAt, length) == name)
                qToLittleEndian(size, zip.data() + at + h.sizeAt);
        }
}

namespace {

// The <sheetData> content of rows; a cell reading `shared` names shared string 0.
QByteArray sheetData(const QList<QStringList> &rows, const QString &shared)
{
    QByteArray data;
    for (int r = 0; r < rows.size(); ++r) {
        data += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString &t = rows[r][c];
            // Empty text leaves the cell out, so a row may have gaps in its column letters.
            if (t.isEmpty())
                continue;
            const QByteArray ref = columnName(c) + QByteArray::number(r + 1);
            // "inf" and "nan" read as numbers to toDouble, but a spreadsheet holds them as text.
            bool number = false;
            number = std::isfinite(t.toDouble(&number)) && number;
            // A null shared never matches, so writeRows gets plain cells only. writeAmplifying's
            // longMark cells point at string 0, the only one its shared-string part holds.
            if (!shared.isNull() && t == shared)
                data += "<c r=\"" + ref + "\" t=\"s\"><v>0</v></c>";
            else
                data += number ? "<c r=\"" + ref + "\"><v>" + t.toUtf8() + "</v></c>"
                               : "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + t.toUtf8() + "</t></is></c>";
        }
        data += "</row>";
    }
    return data;
}

} // namespace

bool writeRows(const QString &path, const QList<QStringList> &rows)
{
    return write(path, workbook(sheetData(rows, QString())));
}

bool writeAmplifying(const QString &path, const QList<QStringList> &rows, const QByteArray &unit, qint64 times)
{
    QList<Part> parts = workbook(sheetData(rows, longMark));
    // The shared-string table written as a part of its own, so the long string is never
    // held here.
    parts.append({QStringLiteral("xl/sharedStrings.xml"),
                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>", unit, times,
                  "</t></si></sst>"});
    return write(path, parts);
}

} // namespace xlsxfixture
