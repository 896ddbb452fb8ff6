/*
 * Writes and reads the compound-file container. build lays out a one-stream file: the header, then
 * the data sectors added through Sectors (the mini stream and mini FAT, or the stream's own chain,
 * then the directory), then the FAT sectors and any DIFAT sectors. Each FAT entry names the next
 * sector of its chain. Reading goes through readStream, which checks the signature and builds a
 * Reader. Its constructor checks the header and loads the FAT and directory, and stream then
 * searches the root's children. Any bad offset, id or loop throws Broken, which readStream turns
 * into a status.
 */
#include "platform/spreadsheet/compoundfile.h"

#include <QtEndian>
#include <QVector>
#include <algorithm>

namespace compoundfile {

namespace {

// FAT entry markers: build uses fatSect for FAT sectors, difSect for DIFAT sectors, freeSect for
// unused slots and endOfChain to end a chain; noStream marks an empty directory link.
constexpr quint32 freeSect = 0xFFFFFFFF;
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 fatSect = 0xFFFFFFFD;
constexpr quint32 difSect = 0xFFFFFFFC;
constexpr quint32 noStream = 0xFFFFFFFF;
// With 512-byte sectors, one sector holds 128 four-byte ids, and the header holds the first 109
// FAT sector ids.
constexpr int sectorSize = 512;
constexpr int miniSectorSize = 64;
constexpr int miniStreamCutoff = 4096;
constexpr int idsPerSector = sectorSize / 4;
constexpr int headerDifatSlots = 109;
constexpr QByteArrayView signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

void put16(QByteArray &b, int pos, quint16 v) { qToLittleEndian(v, b.data() + pos); }
void put32(QByteArray &b, int pos, quint32 v) { qToLittleEndian(v, b.data() + pos); }

void append32(QByteArray &b, quint32 v)
{
    char buf[4];
    qToLittleEndian(v, buf);
    b.append(buf, 4);
}

// Pads to a whole number of units: 700 bytes with a unit of 512 gain 324 fill bytes to make 1024.
// An exact multiple, empty data included, comes back unchanged.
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

    // Sector ids equal FAT indices because fat and body grow together, one entry per 512 bytes.
    // Example: on an empty Sectors, 1000 bytes pad to 1024, take sectors 0 and 1 with FAT entries
    // 1 and endOfChain, and return 0. Empty data takes no sector and returns endOfChain.
    quint32 addChain(const QByteArray &data)
    {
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
    // At most 31 UTF-16 units fit in the 64-byte name field together with the closing zero. The
    // length stored at 64 counts that zero, so "Root Entry" (10 units) stores 22.
    const int units = qMin(int(name.size()), 31);
    for (int i = 0; i < units; ++i)
        put16(e, i * 2, name.at(i).unicode());
    put16(e, 64, quint16((units + 1) * 2));
    e[66] = char(type);
    e[67] = 1;   // black: a tree of one node per level needs no balancing
    // The left and right links at 68 and 72 are always empty here; children hang off 76, and the
    // data's start and size go at 116 and 120, the offsets the Reader reads.
    put32(e, 68, noStream);
    put32(e, 72, noStream);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

QByteArray unusedEntry()
{
    // An all-zero entry with its three links set to noStream; build adds two of them to fill the
    // directory sector.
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
    // A stream shorter than the cutoff goes into the mini stream: the root entry's chain holds it,
    // and the stream starts at mini unit 0. Example: 100 bytes pad to 128, giving two mini units
    // with mini FAT entries 1 and endOfChain. An empty stream takes no unit, and every start stays
    // endOfChain.
    if (stream.size() < miniStreamCutoff) {
        const QByteArray mini = padded(stream, miniSectorSize);
        const int n = mini.size() / miniSectorSize;
        if (n > 0) {
            streamStart = 0;
            rootStart = s.addChain(mini);
            rootSize = quint32(mini.size());
            QByteArray miniFat;
            for (int i = 0; i < n; ++i)
                append32(miniFat, i + 1 < n ? quint32(i + 1) : endOfChain);
            // The 0xFF fill makes every unused mini FAT slot read as freeSect.
            miniFat = padded(miniFat, sectorSize, char(0xFF));
            miniFatStart = s.addChain(miniFat);
            miniFatSectors = quint32(miniFat.size() / sectorSize);
        }
    } else {
        streamStart = s.addChain(stream);
    }

    // The root entry (type 5) has entry 1, the stream (type 2), as its child. Four 128-byte
    // entries fill exactly one 512-byte directory sector.
    QByteArray dir = directoryEntry(QStringLiteral("Root Entry"), 5, 1, rootStart, rootSize);
    dir += directoryEntry(streamName, 2, noStream, streamStart, quint32(stream.size()));
    dir += unusedEntry();
    dir += unusedEntry();
    const quint32 dirStart = s.addChain(dir);

    // The FAT covers every sector, its own and the DIFAT's included.
    const int used = s.fat.size();
    int fatCount = 0, difatCount = 0;
    // FAT and DIFAT sectors need FAT entries of their own, so their counts are recomputed until
    // they stop changing. Example: 10 used sectors need one FAT sector, 11 entries still fit in
    // one, and the loop ends at 1 and 0. A need of 110 FAT sectors overflows the 109 header slots
    // and takes one DIFAT sector of 127 ids.
    for (;;) {
        const int need = (used + fatCount + difatCount + idsPerSector - 1) / idsPerSector;
        const int needDifat = need > headerDifatSlots
            ? (need - headerDifatSlots + idsPerSector - 2) / (idsPerSector - 1) : 0;
        if (need == fatCount && needDifat == difatCount)
            break;
        fatCount = need;
        difatCount = needDifat;
    }
    // FAT sectors follow the body sectors and DIFAT sectors follow them, the same order in which
    // the bytes are appended below.
    const quint32 fatStart = quint32(used);
    const quint32 difatStart = fatStart + quint32(fatCount);
    for (int i = 0; i < fatCount; ++i)
        s.fat.append(fatSect);
    for (int i = 0; i < difatCount; ++i)
        s.fat.append(difSect);
    // Free entries pad the table to whole FAT sectors, so the FAT bytes written below fill exactly
    // fatCount sectors.
    while (s.fat.size() < fatCount * idsPerSector)
        s.fat.append(freeSect);

    QByteArray header(sectorSize, '\0');
    memcpy(header.data(), signature.data(), signature.size());
    // Offsets 28, 30 and 32 hold what the Reader's constructor demands: 0xFFFE, a sector shift of
    // 9 (512 bytes) and a mini shift of 6 (64 bytes).
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    // The fields from 44 to 72 hold the FAT count, directory start, cutoff, mini FAT start and
    // count, and DIFAT start and count. The Reader reads all of them back except the counts at 64
    // and 72.
    put32(header, 44, quint32(fatCount));
    put32(header, 48, dirStart);
    put32(header, 56, miniStreamCutoff);
    put32(header, 60, miniFatStart);
    put32(header, 64, miniFatSectors);
    put32(header, 68, difatCount ? difatStart : endOfChain);
    put32(header, 72, quint32(difatCount));
    // The first 109 FAT sector ids go in the header, and unused slots hold freeSect.
    for (int i = 0; i < headerDifatSlots; ++i)
        put32(header, 76 + i * 4, i < fatCount ? fatStart + quint32(i) : freeSect);

    // Sector n sits at byte (n + 1) times 512, after the header, so appending the body, then the
    // FAT, then the DIFAT puts each sector at the id assigned above.
    QByteArray out = header + s.body;
    for (quint32 id : std::as_const(s.fat))
        append32(out, id);
    // DIFAT sectors: 127 FAT sector ids each, the last slot chaining to the next.
    int next = headerDifatSlots;
    for (int d = 0; d < difatCount; ++d) {
        for (int i = 0; i < idsPerSector - 1; ++i, ++next)
            append32(out, next < fatCount ? fatStart + quint32(next) : freeSect);
        // The last DIFAT sector ends with endOfChain; readFat stops by count before it follows
        // that link.
        append32(out, d + 1 < difatCount ? difatStart + quint32(d + 1) : endOfChain);
    }
    return out;
}

namespace {

// Thrown inside the reader when the bytes contradict themselves; readStream turns it into
// ReadStatus::Broken.
struct Broken {};

quint16 get16(const QByteArray &b, qsizetype pos)
{
    // Every read is range-checked, and a position past the end throws Broken instead of reading
    // outside the bytes.
    if (pos < 0 || pos + 2 > b.size())
        throw Broken{};
    return quint16(quint8(b[pos]) | quint8(b[pos + 1]) << 8);
}

quint32 get32(const QByteArray &b, qsizetype pos)
{
    return quint32(get16(b, pos)) | quint32(get16(b, pos + 2)) << 16;
}

constexpr int entrySize = 128;
constexpr quint8 streamEntry = 2;
constexpr quint8 rootEntry = 5;

class Reader
{
public:
    explicit Reader(const QByteArray &file) : m_file(file)
    {
        // The file is refused unless it has 0xFFFE at 28, a sector shift of 9 or 12, and a mini
        // shift of 6.
        if (get16(file, 28) != 0xFFFE)
            throw Broken{};
        const int shift = get16(file, 30);
        if (shift != 9 && shift != 12)
            throw Broken{};
        m_sectorSize = 1 << shift;
        if (get16(file, 32) != 6)
            throw Broken{};
        // The last sector may be cut short by some writers; what it lacks reads as zeros.
        m_sectorCount = quint32(std::max<qsizetype>(0, (file.size() - 1) / m_sectorSize));
        m_cutoff = get32(file, 56);
        readFat();
        m_dir = fatChain(get32(file, 48));
        // The first directory entry must be a root entry, type 5.
        if (m_dir.size() < entrySize || quint8(m_dir.at(66)) != rootEntry)
            throw Broken{};
    }

    ReadResult stream(const QStringList &names) const
    {
        // Ranks are indices into names, and lower wins: with names A, B, a stream called b is kept
        // only until one called a turns up. Only entries of stream type count.
        int bestRank = int(names.size());
        qsizetype best = -1;
        // The root's children form a tree through their left, right and child links; walk
        // it with a visited mark so a link back up cannot loop.
        const qsizetype entries = m_dir.size() / entrySize;
        QVector<bool> seen(entries, false);
        // From the root's child link, only the left and right links are followed, so streams
        // inside sub-storages are never reached.
        QVector<quint32> todo{get32(m_dir, 76)};
        while (!todo.isEmpty()) {
            const quint32 e = todo.takeLast();
            if (e == noStream)
                continue;
            // An id beyond the directory, or one met twice, ends the search as Broken.
            if (e >= quint32(entries) || seen[e])
                throw Broken{};
            seen[e] = true;
            const qsizetype at = qsizetype(e) * entrySize;
            todo << get32(m_dir, at + 68) << get32(m_dir, at + 72);
            const int found = indexIgnoringCase(names, entryName(at));
            if (found >= 0 && found < bestRank && quint8(m_dir.at(at + 66)) == streamEntry) {
                bestRank = found;
                best = at;
            }
        }
        if (best < 0)
            return {ReadStatus::NoSuchStream, {}};
        return {ReadStatus::Ok, streamAt(best)};
    }

private:
    static int indexIgnoringCase(const QStringList &names, const QString &name)
    {
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    QString entryName(qsizetype at) const
    {
        const int bytes = get16(m_dir, at + 64);
        // The stored length is in bytes and includes the closing zero. More than 64 or an odd
        // count is refused, and a length of 0 or 2 gives an empty name.
        if (bytes > 64 || bytes % 2)
            throw Broken{};
        QString name;
        for (int i = 0; i + 2 < bytes; i += 2)   // the count includes the closing zero
            name += QChar(get16(m_dir, at + i));
        return name;
    }

    QByteArray sector(quint32 id) const
    {
        if (id >= m_sectorCount)
            throw Broken{};
        // Sector 0 starts after the header, hence id + 1; a short final sector is filled with
        // zeros to full size.
        QByteArray s = m_file.mid(qsizetype(id + 1) * m_sectorSize, m_sectorSize);
        s.resize(m_sectorSize, '\0');
        return s;
    }

    void readFat()
    {
        const quint32 fatSectors = get32(m_file, 44);
        // A file cannot hold more FAT sectors than it has sectors.
        if (fatSectors > m_sectorCount)
            throw Broken{};
        QVector<quint32> ids;
        for (quint32 i = 0; i < std::min<quint32>(fatSectors, headerDifatSlots); ++i)
            ids << get32(m_file, 76 + i * 4);
        // Beyond 109 FAT sectors the list goes on in DIFAT sectors, each ending with the
        // number of the next.
        const int perSector = m_sectorSize / 4;
        QVector<bool> seen(qsizetype(m_sectorCount), false);
        // The DIFAT walk ends once enough ids are collected, not at endOfChain; seen stops a chain
        // that loops back.
        for (quint32 d = get32(m_file, 68); quint32(ids.size()) < fatSectors;) {
            if (d >= m_sectorCount || seen[d])
                throw Broken{};
            seen[d] = true;
            const QByteArray s = sector(d);
            for (int i = 0; i < perSector - 1 && quint32(ids.size()) < fatSectors; ++i)
                ids << get32(s, i * 4);
            d = get32(s, (perSector - 1) * 4);
        }
        // Each FAT sector adds perSector ids, so the table index equals the sector id across
        // sector boundaries.
        m_fat.reserve(ids.size() * perSector);
        for (quint32 id : std::as_const(ids)) {
            const QByteArray s = sector(id);
            for (int i = 0; i < perSector; ++i)
                m_fat << get32(s, i * 4);
        }
    }

    // The units of a chain, joined. Each unit is taken once at most: a chain that comes
    // back to a unit it passed is broken.
    template<typename Unit>
    static QByteArray chain(quint32 start, const QVector<quint32> &table, Unit unit)
    {
        QByteArray out;
        QVector<bool> seen(table.size(), false);
        // Every id other than endOfChain must index the table, and the range check comes before
        // seen[id], so a wild id never indexes out of bounds.
        for (quint32 id = start; id != endOfChain; id = table[id]) {
            if (id >= quint32(table.size()) || seen[id])
                throw Broken{};
            seen[id] = true;
            out += unit(id);
        }
        return out;
    }

    QByteArray fatChain(quint32 start) const
    {
        return chain(start, m_fat, [this](quint32 id) { return sector(id); });
    }

    QByteArray streamAt(qsizetype at) const
    {
        const quint32 start = get32(m_dir, at + 116);
        const quint32 size = get32(m_dir, at + 120);
        // Version 3 leaves the high half of the size undefined; version 4 streams this
        // large are nothing a workbook reader can take.
        if (m_sectorSize != sectorSize && get32(m_dir, at + 124) != 0)
            throw Broken{};
        // A size larger than the whole file is refused before any chain is followed.
        if (qint64(size) > m_file.size())
            throw Broken{};
        QByteArray data;
        // The cutoff read from the header decides, not the constant that build writes.
        if (size < m_cutoff) {
            // Small streams live in the mini stream, the root entry's own stream, in
            // 64-byte units chained by the mini FAT.
            const QByteArray mini = fatChain(get32(m_dir, 116)).left(get32(m_dir, 120));
            const QByteArray miniFatBytes = fatChain(get32(m_file, 60));
            QVector<quint32> miniFat;
            for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
                miniFat << get32(miniFatBytes, i);
            data = chain(start, miniFat, [&mini](quint32 id) {
                const qsizetype pos = qsizetype(id) * miniSectorSize;
                // Each 64-byte mini unit must lie wholly inside the mini stream.
                if (pos + miniSectorSize > mini.size())
                    throw Broken{};
                return mini.mid(pos, miniSectorSize);
            });
        } else {
            data = fatChain(start);
        }
        // A chain shorter than the declared size is broken; a longer one is cut, which drops the
        // sector padding.
        if (data.size() < qsizetype(size))
            throw Broken{};
        data.truncate(size);
        return data;
    }

    const QByteArray &m_file;
    int m_sectorSize = sectorSize;
    quint32 m_sectorCount = 0;
    quint32 m_cutoff = miniStreamCutoff;
    QVector<quint32> m_fat;
    QByteArray m_dir;
};

} // namespace

bool hasSignature(QByteArrayView head)
{
    return head.startsWith(signature);
}

ReadResult readStream(const QByteArray &file, const QStringList &names)
{
    // Bytes without the signature get their own status, so a caller can tell a foreign file from a
    // damaged compound file.
    if (!hasSignature(file))
        return {ReadStatus::NotCompoundFile, {}};
    try {
        // The Reader keeps a reference to file, and it lives only for this call.
        return Reader(file).stream(names);
    } catch (const Broken &) {
        return {ReadStatus::Broken, {}};
    }
}

} // namespace compoundfile
