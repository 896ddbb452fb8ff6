/*
 * Rewrites the ToUnicode maps of a PDF written by Qt while copying it through a caller's sink.
 * repairToUnicode finds the cross-reference table at the file's end, checks that every object sits
 * where the table says, then streams the header and each object in file order through
 * repairedObject, followed by the old table or a rebuilt one. repairedObject parses the map with
 * readCMap, passes each code point through ordinaryCharacter, and writes the map back with
 * writeCMap. ordinaryCharacter relies on a per-font table, built once under a mutex, that maps
 * each glyph to the lowest unified ideograph drawing it.
 */
#include "platform/report/pdftext.h"

#include <QFontDatabase>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QRawFont>
#include <QRegularExpression>

#include <algorithm>

namespace pdftext {

namespace {

// The CJK Unified Ideographs Extension A block and the main Unified Ideographs block;
// ordinaryCharacter returns these unchanged.
bool isUnifiedIdeograph(char32_t c) { return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF); }

// Per font: which unified ideograph (the lowest) each glyph draws.
struct IdeographsOfGlyphs {
    // The font loaded for the Simplified Chinese writing system, used to look up glyph indexes.
    QRawFont raw;
    // Glyph index to the lowest code point in the two ideograph ranges that draws it.
    QHash<quint32, char32_t> ideograph;
};

// Built once per font key and kept for the process; the lock serialises both the lookup and the
// build.
const IdeographsOfGlyphs &ideographsOf(const QFont &font)
{
    static QMutex mutex;
    static QHash<QString, IdeographsOfGlyphs> cache;
    const QMutexLocker lock(&mutex);
    const QString key = font.key();
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    IdeographsOfGlyphs g;
    g.raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
    if (g.raw.isValid()) {
        QString chars;
        // Every code point in both ranges lies in the BMP, so each is one QChar, and glyph i lines
        // up with character i.
        for (char32_t c = 0x3400; c <= 0x4DBF; ++c)
            chars += QChar(char16_t(c));
        for (char32_t c = 0x4E00; c <= 0x9FFF; ++c)
            chars += QChar(char16_t(c));
        const QList<quint32> glyphs = g.raw.glyphIndexesForString(chars);
        // Glyph 0 is the missing glyph and is skipped; code points are visited in ascending order,
        // so the contains check keeps the lowest one.
        for (int i = 0; i < glyphs.size() && i < chars.size(); ++i)
            if (glyphs.at(i) != 0 && !g.ideograph.contains(glyphs.at(i)))
                g.ideograph.insert(glyphs.at(i), chars.at(i).unicode());
    }
    return *cache.insert(key, g);
}

// UTF-16BE hex (as in a CMap) to code points and back.
QList<char32_t> codePointsOf(const QByteArray &hex)
{
    // For example, "91D1" gives the bytes 0x91 0xD1 and so U+91D1; an odd trailing byte is
    // dropped, and toUcs4 joins surrogate pairs.
    const QByteArray bytes = QByteArray::fromHex(hex);
    QString s;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        s += QChar(char16_t((uchar(bytes.at(i)) << 8) | uchar(bytes.at(i + 1))));
    QList<char32_t> out;
    for (const char32_t c : s.toUcs4())
        out << c;
    return out;
}

QByteArray hexOf(const QList<char32_t> &codePoints)
{
    // Code points above U+FFFF become surrogate pairs, each written as four upper-case hex digits.
    const QString s = QString::fromUcs4(codePoints.constData(), codePoints.size());
    QByteArray bytes;
    for (const QChar ch : s) {
        bytes += char(ch.unicode() >> 8);
        bytes += char(ch.unicode() & 0xFF);
    }
    return bytes.toHex().toUpper();
}

// The source codes of a CMap and the characters they read back as, in code order; false
// when the map is not in a form we read.
bool readCMap(const QByteArray &cmap, QMap<uint, QList<char32_t>> *map)
{
    // The lazy match ends each block at its first closing keyword, and the back-reference pairs
    // beginbfrange with endbfrange.
    static const QRegularExpression block(QStringLiteral("beginbf(range|char)(.*?)endbf\\1"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]*)>|\\[|\\]"));
    const QString text = QString::fromLatin1(cmap);
    for (auto b = block.globalMatch(text); b.hasNext();) {
        const QRegularExpressionMatch m = b.next();
        const bool range = m.captured(1) == QLatin1String("range");
        // Tokens: hex strings and the brackets of a range's list.
        QStringList tokens;
        for (auto t = hex.globalMatch(m.captured(2)); t.hasNext();) {
            const QRegularExpressionMatch tm = t.next();
            tokens << (tm.captured(1).isNull() ? tm.captured(0) : tm.captured(1));
        }
        int i = 0;
        while (i < tokens.size()) {
            bool ok = false;
            // A bracket where a code belongs fails the hex parse, and the whole map is then
            // refused.
            const uint lo = tokens.at(i).toUInt(&ok, 16);
            if (!ok)
                return false;
            if (!range) {
                if (i + 1 >= tokens.size())
                    return false;
                map->insert(lo, codePointsOf(tokens.at(i + 1).toLatin1()));
                i += 2;
                continue;
            }
            if (i + 2 >= tokens.size())
                return false;
            const uint hi = tokens.at(i + 1).toUInt(&ok, 16);
            // A range may span at most 65536 codes, and it may not run backwards.
            if (!ok || hi < lo || hi - lo > 0xFFFF)
                return false;
            // Array form: one destination string for each code from lo to hi, followed by a
            // closing bracket.
            if (tokens.at(i + 2) == QLatin1String("[")) {
                int j = i + 3;
                for (uint code = lo; code <= hi; ++code, ++j) {
                    if (j >= tokens.size() || tokens.at(j) == QLatin1String("]"))
                        return false;
                    map->insert(code, codePointsOf(tokens.at(j).toLatin1()));
                }
                if (j >= tokens.size() || tokens.at(j) != QLatin1String("]"))
                    return false;
                i = j + 1;
            } else {
                // <lo> <hi> <start>: the last character counts up along the range.
                QList<char32_t> start = codePointsOf(tokens.at(i + 2).toLatin1());
                if (start.isEmpty())
                    return false;
                // For example, <0010> <0012> <4E00> maps 0x10 to U+4E00, 0x11 to U+4E01 and 0x12
                // to U+4E02.
                for (uint code = lo; code <= hi; ++code) {
                    map->insert(code, start);
                    ++start.last();
                }
                i += 3;
            }
        }
    }
    return true;
}

// The CMap with its mappings written again as bfchar blocks (at most 100 entries each).
QByteArray writeCMap(const QByteArray &cmap, const QMap<uint, QList<char32_t>> &map)
{
    // Finds the first block together with its entry count, for example "2 beginbfchar", so that
    // the count is replaced along with the block.
    static const QRegularExpression firstBlock(QStringLiteral("\\d+\\s+beginbf(range|char)"));
    const QString text = QString::fromLatin1(cmap);
    const qsizetype from = text.indexOf(firstBlock);
    // 10 and 9 are the lengths of "endbfrange" and "endbfchar", so to points just past the last
    // block; fromLatin1 keeps byte and character indexes equal.
    const qsizetype lastRange = cmap.lastIndexOf("endbfrange"), lastChar = cmap.lastIndexOf("endbfchar");
    const qsizetype to = std::max(lastRange < 0 ? qsizetype(-1) : lastRange + 10,
                                  lastChar < 0 ? qsizetype(-1) : lastChar + 9);
    // A map with no blocks comes back unchanged.
    if (from < 0 || to < from)
        return cmap;
    QByteArray body;
    const QList<uint> codes = map.keys();
    // Blocks hold at most 100 entries; for example, 250 codes give blocks of 100, 100 and 50.
    for (int i = 0; i < codes.size(); i += 100) {
        const int n = std::min<int>(100, int(codes.size()) - i);
        body += QByteArray::number(n) + " beginbfchar\n";
        for (int k = i; k < i + n; ++k)
            body += '<' + QByteArray::number(codes.at(k), 16).toUpper().rightJustified(4, '0') + "> <" +
                    hexOf(map.value(codes.at(k))) + ">\n";
        body += "endbfchar\n";
    }
    // Everything before the first block and after the last one, such as the begincmap header and
    // endcmap, is kept as it was.
    return cmap.left(from) + body + cmap.mid(to);
}

// The stream of one object "N 0 obj << /Length L >> stream ... endstream endobj" with a
// ToUnicode CMap in it, repaired; the object unchanged when it is anything else.
QByteArray repairedObject(const QByteArray &object, const QFont &font)
{
    // Only maps declaring the Adobe-Identity-UCS system are touched.
    if (!object.contains("begincmap") || !object.contains("/Adobe-Identity-UCS"))
        return object;
    const qsizetype dictEnd = object.indexOf(">>");
    const qsizetype streamAt = object.indexOf("stream", dictEnd);
    const qsizetype endStream = object.lastIndexOf("endstream");
    // A filtered stream is left alone, because its bytes are not the map's text.
    if (dictEnd < 0 || streamAt < 0 || endStream < streamAt || object.left(dictEnd).contains("/Filter"))
        return object;
    // 6 is the length of "stream"; the end-of-line that follows it, CRLF or LF, is not part of the
    // data.
    qsizetype dataAt = streamAt + 6;
    if (object.mid(dataAt, 2) == "\r\n")
        dataAt += 2;
    else if (object.at(dataAt) == '\n')
        dataAt += 1;
    qsizetype dataEnd = endStream;
    if (dataEnd > dataAt && object.at(dataEnd - 1) == '\n')
        --dataEnd;
    const QByteArray cmap = object.mid(dataAt, dataEnd - dataAt);
    QMap<uint, QList<char32_t>> map;
    if (!readCMap(cmap, &map) || map.isEmpty())
        return object;
    bool changed = false;
    for (auto it = map.begin(); it != map.end(); ++it)
        for (char32_t &c : *it) {
            const char32_t o = ordinaryCharacter(c, font);
            changed = changed || o != c;
            c = o;
        }
    // An unchanged object is returned byte for byte, so repairToUnicode can keep the original
    // table.
    if (!changed)
        return object;
    const QByteArray fixed = writeCMap(cmap, map);
    const qsizetype headEnd = object.indexOf("obj");
    // The object keeps its "N 0 obj" header, but its dictionary is rewritten with only the new
    // Length.
    return object.left(headEnd + 3) + "\n<< /Length " + QByteArray::number(fixed.size()) + " >>\nstream\n" + fixed +
           "\nendstream\nendobj\n";
}

} // namespace

char32_t ordinaryCharacter(char32_t c, const QFont &font)
{
    // Ideographs, anything below U+2E80, and anything beyond the BMP are returned unchanged.
    if (isUnifiedIdeograph(c) || c < 0x2E80 || c > 0xFFFF)
        return c;
    const IdeographsOfGlyphs &g = ideographsOf(font);
    if (g.raw.isValid()) {
        const QList<quint32> glyph = g.raw.glyphIndexesForString(QString(QChar(char16_t(c))));
        // The look-alike must map to a single glyph that the font actually has (not glyph 0).
        if (glyph.size() == 1 && glyph.first() != 0) {
            const auto it = g.ideograph.constFind(glyph.first());
            if (it != g.ideograph.constEnd())
                return *it;
        }
    }
    // A Kangxi radical without the font's help: its compatibility decomposition.
    if (c >= 0x2F00 && c <= 0x2FDF) {
        const QString d = QChar(char16_t(c)).decomposition();
        if (d.size() == 1)
            return d.at(0).unicode();
    }
    return c;
}

namespace {

// Reads size bytes at from; a short read is an empty answer.
QByteArray readAt(QIODevice &in, qint64 from, qint64 size)
{
    if (!in.seek(from))
        return QByteArray();
    QByteArray bytes = in.read(size);
    // Callers compare sizes, so a short read reads as failure.
    return bytes.size() == size ? bytes : QByteArray();
}

// The file copied as it is, a block at a time.
bool copyWhole(QIODevice &in, const Put &put)
{
    if (!in.seek(0))
        return false;
    const qint64 size = in.size();
    for (qint64 at = 0; at < size;) {
        // Copied in blocks of 1 MiB; an empty read is a failure, so the loop cannot spin.
        const QByteArray block = in.read(qMin<qint64>(size - at, qint64(1) << 20));
        if (block.isEmpty() || !put(block.constData(), block.size()))
            return false;
        at += block.size();
    }
    return true;
}

} // namespace

bool repairToUnicode(QIODevice &in, const QFont &font, const Put &put)
{
    // The one classic cross-reference table Qt writes, with its trailer: at the file's end,
    // read in a growing tail so that a long PDF is never held whole.
    const qint64 size = in.size();
    QByteArray tail;
    qint64 tailAt = 0;
    qsizetype xrefAt = -1, trailerAt = -1, startxrefAt = -1;
    // The tail tried grows through 64 KiB, 256 KiB, 1 MiB and so on, and stops once a table is
    // found or the whole file has been read.
    for (qint64 want = 64 * 1024;; want *= 4) {
        tailAt = qMax<qint64>(0, size - want);
        tail = readAt(in, tailAt, size - tailAt);
        if (tail.size() != size - tailAt)
            return false;
        // The leading and trailing newlines keep "startxref" from matching.
        xrefAt = tail.lastIndexOf("\nxref\n");
        trailerAt = tail.lastIndexOf("\ntrailer");
        startxrefAt = tail.lastIndexOf("\nstartxref");
        if (xrefAt >= 0 || tailAt == 0)
            break;
    }
    // Anything other than table, then trailer, then startxref, in that order, is copied unchanged.
    if (xrefAt < 0 || trailerAt < xrefAt || startxrefAt < trailerAt)
        return copyWhole(in, put);
    static const QRegularExpression head(QStringLiteral("^0 (\\d+)\\s*$"));
    static const QRegularExpression entry(QStringLiteral("^(\\d{10}) (\\d{5}) ([nf])\\s*$"));
    const QList<QByteArray> lines = tail.mid(xrefAt + 6, trailerAt - xrefAt - 6).split('\n');
    // Only a single subsection starting at object 0 is accepted.
    const QRegularExpressionMatch h = head.match(QString::fromLatin1(lines.value(0)));
    if (!h.hasMatch())
        return copyWhole(in, put);
    const int count = h.captured(1).toInt();
    // For example, "0 5" needs the header line plus five entry lines.
    if (count < 1 || lines.size() < count + 1)
        return copyWhole(in, put);
    QList<qint64> offsets(count, -1);
    for (int i = 0; i < count; ++i) {
        const QRegularExpressionMatch e = entry.match(QString::fromLatin1(lines.at(i + 1)));
        if (!e.hasMatch())
            return copyWhole(in, put);
        if (e.captured(3) == QLatin1String("n"))
            offsets[i] = e.captured(1).toLongLong();
    }
    QList<int> order;
    for (int i = 0; i < count; ++i)
        if (offsets.at(i) >= 0)
            order << i;
    if (order.isEmpty())
        return copyWhole(in, put);
    // Objects are streamed in file order, whatever their numbers.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return offsets.at(a) < offsets.at(b); });
    // The offset in the file of "xref", just past its leading newline.
    const qint64 tableAt = tailAt + xrefAt + 1;
    if (offsets.at(order.first()) <= 0 || offsets.at(order.last()) >= tableAt)
        return copyWhole(in, put);
    // Every object where the table says, before anything is written.
    for (const int obj : order) {
        // Every offset is checked before any output, because once writing has started a failure
        // can no longer fall back to copyWhole; the check also requires generation 0.
        const QByteArray start = QByteArray::number(obj) + " 0 obj";
        if (readAt(in, offsets.at(obj), start.size()) != start)
            return copyWhole(in, put);
    }

    // The header before the first object is copied as it is.
    QByteArray first = readAt(in, 0, offsets.at(order.first()));
    if (first.size() != offsets.at(order.first()) || !put(first.constData(), first.size()))
        return false;
    qint64 written = first.size();
    QList<qint64> moved(count, -1);
    bool changed = false;
    for (int k = 0; k < order.size(); ++k) {
        const int obj = order.at(k);
        const qint64 from = offsets.at(obj);
        // Each object runs to the next object's offset, or to the table, so any bytes between
        // objects travel with the object before them.
        const qint64 to = k + 1 < order.size() ? offsets.at(order.at(k + 1)) : tableAt;
        const QByteArray object = readAt(in, from, to - from);
        if (object.size() != to - from)
            return false;
        const QByteArray repaired = repairedObject(object, font);
        changed = changed || repaired != object;
        // The new offset of this object in the output, used by the rebuilt table.
        moved[obj] = written;
        if (!put(repaired.constData(), repaired.size()))
            return false;
        written += repaired.size();
    }
    // Nothing moved: the table as it stands still holds.
    QByteArray end;
    if (!changed) {
        // The original table, trailer and startxref are copied from "xref" to the end.
        end = tail.mid(xrefAt + 1);
    } else {
        end = "xref\n0 " + QByteArray::number(count) + '\n';
        for (int i = 0; i < count; ++i) {
            if (moved.at(i) < 0)
                end += lines.at(i + 1).trimmed() + " \n";
            else
                end += QByteArray::number(moved.at(i)).rightJustified(10, '0') + " 00000 n \n";
        }
        // The trailer is kept up to the newline before the old startxref.
        end += tail.mid(trailerAt + 1, startxrefAt - trailerAt);
        // The new startxref points at written, the offset where the rebuilt table begins.
        end += "startxref\n" + QByteArray::number(written) + "\n%%EOF\n";
    }
    return put(end.constData(), end.size());
}

} // namespace pdftext
