/*
 * Walks the Workbook stream of an .xls file record by record, each record a 4-byte type and length
 * followed by its body. It gathers the font colours, the font of each format and the format of
 * each row-0 cell. It then maps each caption column through its format and font to a colour.
 */
#include "tests/common/xlscaptions.h"

#include "platform/spreadsheet/compoundfile.h"

#include <QFile>
#include <QMap>
#include <QtEndian>

namespace testenv {

QList<int> captionColours(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const compoundfile::ReadResult r = compoundfile::readStream(f.readAll(), {QStringLiteral("Workbook")});
    if (r.status != compoundfile::ReadStatus::Ok)
        return {};
    const QByteArray &s = r.stream;
    auto u16 = [&s](qsizetype at) { return qFromLittleEndian<quint16>(s.constData() + at); };
    QList<int> fontColours;            // by record order
    QList<int> xfFonts;                // font index of each format
    QMap<int, int> captionXf;          // column -> format of its row-0 cell
    for (qsizetype at = 0; at + 4 <= s.size();) {
        const quint16 type = u16(at), len = u16(at + 2);
        const qsizetype body = at + 4;
        // A record that would run past the stream's end ends the walk.
        if (body + len > s.size())
            break;
        if (type == 0x0031)
            fontColours << u16(body + 4);
        else if (type == 0x00E0)
            xfFonts << u16(body);
        else if ((type == 0x00FD || type == 0x0203 || type == 0x0204 || type == 0x027E) && u16(body) == 0)
            captionXf.insert(u16(body + 2), u16(body + 4));
        at = body + len;
    }
    QList<int> out;
    for (auto it = captionXf.cbegin(); it != captionXf.cend(); ++it) {
        const int font = it.value() < xfFonts.size() ? xfFonts[it.value()] : -1;
        // Font index 4 is not used: the fifth record has index 5.
        const int record = font >= 4 ? font - 1 : font;
        out << (record >= 0 && record < fontColours.size() ? fontColours[record] : -1);
    }
    return out;
}

} // namespace testenv
