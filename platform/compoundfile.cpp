/*
 * Builds a compound file in memory that holds one stream. The Sectors helper collects sector bytes
 * and their FAT entries side by side: first the data (a mini stream plus its mini FAT, or the
 * stream's own chain), then the directory. After these come the FAT sectors, then any DIFAT
 * sectors. The header is written last because it needs their positions and counts.
 */
#include "platform/compoundfile.h"

#include <QtEndian>
#include <QVector>

namespace compoundfile {

namespace {

// Reserved sector ids used in FAT and DIFAT slots: free, end of a chain, a FAT sector, a DIFAT
// sector.
constexpr quint32 freeSect = 0xFFFFFFFF;
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 fatSect = 0xFFFFFFFD;
constexpr quint32 difSect = 0xFFFFFFFC;
constexpr quint32 noStream = 0xFFFFFFFF;
constexpr int sectorSize = 512;
constexpr int miniSectorSize = 64;
constexpr int miniStreamCutoff = 4096;
// 128 sector ids of 4 bytes fit in one 512-byte sector.
constexpr int idsPerSector = sectorSize / 4;
constexpr int headerDifatSlots = 109;

void put16(QByteArray &b, int pos, quint16 v) { qToLittleEndian(v, b.data() + pos); }
void put32(QByteArray &b, int pos, quint32 v) { qToLittleEndian(v, b.data() + pos); }

void append32(QByteArray &b, quint32 v)
{
    char buf[4];
    qToLittleEndian(v, buf);
    b.append(buf, 4);
}

// Rounds the size up to a multiple of unit; empty data stays empty, and 100 bytes padded to 64
// give 128.
QByteArray padded(QByteArray data, int unit, char fill = 0)
{
    const int rest = data.size() % unit;
    if (rest)
        data.append(unit - rest, fill);
    return data;
}

// Sectors after the header, with their FAT chains.
struct Sectors {
    QByteArray body;
    QVector<quint32> fat;

    // Each sector gets exactly one FAT entry, so fat.size() is the next sector's index. Example:
    // with 2 entries already, 1000 bytes pad to 1024, n = 2, the entries appended are 3 and
    // endOfChain, and it returns 2.
    quint32 addChain(const QByteArray &data)
    {
        // Empty data takes no sector; its start is endOfChain.
        if (data.isEmpty())
            return endOfChain;
        const QByteArray p = padded(data, sectorSize);
        const quint32 start = quint32(fat.size());
        const int n = p.size() / sectorSize;
        for (int i = 0; i < n; ++i)
            fat.append(i + 1 < n ? start + i + 1 : endOfChain);
        body += p;
        return start;
    }
};

QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e(128, '\0');
    // At most 31 UTF-16 units fit, leaving room in the 64 name bytes for the terminating zero that
    // the zero fill provides.
    const int units = qMin(int(name.size()), 31);
    for (int i = 0; i < units; ++i)
        put16(e, i * 2, name.at(i).unicode());
    // The name length is in bytes and counts the terminator: "Root Entry" has 10 units, giving 22.
    put16(e, 64, quint16((units + 1) * 2));
    e[66] = char(type);
    e[67] = 1;   // black: a tree of one node per level needs no balancing
    // There are no left or right siblings; the only link is the child.
    put32(e, 68, noStream);
    put32(e, 72, noStream);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

QByteArray unusedEntry()
{
    QByteArray e(128, '\0');
    put32(e, 68, noStream);
    put32(e, 72, noStream);
    put32(e, 76, noStream);
    return e;
}

} // namespace

QByteArray build(const QString &streamName, const QByteArray &stream)
{
    Sectors s;
    quint32 streamStart = endOfChain, rootStart = endOfChain, miniFatStart = endOfChain;
    quint32 miniFatSectors = 0, rootSize = 0;
    // A stream under the cutoff is stored in 64-byte mini sectors that live inside the root
    // entry's chain.
    if (stream.size() < miniStreamCutoff) {
        const QByteArray mini = padded(stream, miniSectorSize);
        const int n = mini.size() / miniSectorSize;
        if (n > 0) {
            // The stream is the only content of the mini stream, so it starts at mini sector 0.
            streamStart = 0;
            rootStart = s.addChain(mini);
            rootSize = quint32(mini.size());
            QByteArray miniFat;
            for (int i = 0; i < n; ++i)
                append32(miniFat, i + 1 < n ? quint32(i + 1) : endOfChain);
            // The 0xFF fill makes unused mini FAT slots read as freeSect.
            miniFat = padded(miniFat, sectorSize, char(0xFF));
            miniFatStart = s.addChain(miniFat);
            miniFatSectors = quint32(miniFat.size() / sectorSize);
        }
    } else {
        streamStart = s.addChain(stream);
    }

    // Child 1 is the index of the stream entry that the next line appends.
    QByteArray dir = directoryEntry(QStringLiteral("Root Entry"), 5, 1, rootStart, rootSize);
    dir += directoryEntry(streamName, 2, noStream, streamStart, quint32(stream.size()));
    // Two unused entries bring the directory to 4 × 128 = 512 bytes, one whole sector.
    dir += unusedEntry();
    dir += unusedEntry();
    const quint32 dirStart = s.addChain(dir);

    // The FAT covers every sector, its own and the DIFAT's included.
    const int used = s.fat.size();
    int fatCount = 0, difatCount = 0;
    for (;;) {
        // FAT and DIFAT sectors need FAT entries of their own, so the counts are raised until they
        // stop changing. Example: with 3 used sectors, the first pass needs (3 + 127) / 128 = 1
        // FAT sector, and the next pass, with 4, still needs 1.
        const int need = (used + fatCount + difatCount + idsPerSector - 1) / idsPerSector;
        const int needDifat = need > headerDifatSlots
            ? (need - headerDifatSlots + idsPerSector - 2) / (idsPerSector - 1) : 0;
        if (need == fatCount && needDifat == difatCount)
            break;
        fatCount = need;
        difatCount = needDifat;
    }
    // The FAT sectors follow the body directly, and the DIFAT sectors follow them; the order of
    // the writes below keeps this.
    const quint32 fatStart = quint32(used);
    const quint32 difatStart = fatStart + quint32(fatCount);
    for (int i = 0; i < fatCount; ++i)
        s.fat.append(fatSect);
    for (int i = 0; i < difatCount; ++i)
        s.fat.append(difSect);
    // Fills the last FAT sector with free entries so the FAT is whole sectors.
    while (s.fat.size() < fatCount * idsPerSector)
        s.fat.append(freeSect);

    QByteArray header(sectorSize, '\0');
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    memcpy(header.data(), signature, 8);
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    // The sector shifts: 2^9 = 512 and 2^6 = 64 must match sectorSize and miniSectorSize.
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, quint32(fatCount));
    put32(header, 48, dirStart);
    put32(header, 56, miniStreamCutoff);
    put32(header, 60, miniFatStart);
    put32(header, 64, miniFatSectors);
    put32(header, 68, difatCount ? difatStart : endOfChain);
    put32(header, 72, quint32(difatCount));
    // The header itself holds the first 109 FAT sector ids; the rest go to the DIFAT sectors.
    for (int i = 0; i < headerDifatSlots; ++i)
        put32(header, 76 + i * 4, i < fatCount ? fatStart + quint32(i) : freeSect);

    QByteArray out = header + s.body;
    // These FAT entries land at sector fatStart because the body holds exactly `used` sectors.
    for (quint32 id : std::as_const(s.fat))
        append32(out, id);
    // DIFAT sectors: 127 FAT sector ids each, the last slot chaining to the next.
    int next = headerDifatSlots;
    for (int d = 0; d < difatCount; ++d) {
        for (int i = 0; i < idsPerSector - 1; ++i, ++next)
            append32(out, next < fatCount ? fatStart + quint32(next) : freeSect);
        append32(out, d + 1 < difatCount ? difatStart + quint32(d + 1) : endOfChain);
    }
    return out;
}

} // namespace compoundfile
