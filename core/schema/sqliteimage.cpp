#include "core/schema/sqliteimage.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace sqliteimage {

namespace {

quint32 be32(const uchar *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }
int be16(const uchar *p) { return p[0] << 8 | p[1]; }

bool powerOfTwoIn(qint64 v, qint64 lo, qint64 hi) { return v >= lo && v <= hi && (v & (v - 1)) == 0; }

const uchar journalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// The largest schema a backup's file may hold, in bytes of pages: the program's own is a
// few hundred KB on any page size. A tree claiming more is no backup, and is not read on.
constexpr qint64 maxSchemaBytes = qint64(32) << 20;

// A variable-length integer of SQLite's file format starting at p, not reaching `end`:
// its length in bytes, 0 when it runs past `end`.
int varint(const uchar *p, const uchar *end, quint64 *v)
{
    quint64 x = 0;
    for (int i = 0; i < 9 && p + i < end; ++i) {
        if (i == 8) {
            *v = (x << 8) | p[i];
            return 9;
        }
        x = (x << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80)) {
            *v = x;
            return i + 1;
        }
    }
    return 0;
}

} // namespace

void walChecksum(const uchar *p, qint64 n, bool bigEndian, quint32 s[2])
{
    const auto word = [bigEndian](const uchar *w) {
        return bigEndian ? be32(w) : quint32(w[3]) << 24 | quint32(w[2]) << 16 | quint32(w[1]) << 8 | w[0];
    };
    for (qint64 i = 0; i + 8 <= n; i += 8) {
        s[0] += word(p + i) + s[1];
        s[1] += word(p + i + 4) + s[0];
    }
}

namespace {

// Reads up to n bytes at `at` into p: how many it read (fewer at the end of the file or on
// a failed read).
qint64 readUpTo(int fd, char *p, qint64 n, qint64 at)
{
    qint64 got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, p + got, size_t(n - got), at + got);
        if (r <= 0)
            break;
        got += r;
    }
    return got;
}

bool journalHeaderAt(int fd, qint64 at, uchar head[28])
{
    return readUpTo(fd, reinterpret_cast<char *>(head), 28, at) == 28 && std::memcmp(head, journalMagic, 8) == 0;
}

} // namespace

bool readAt(int fd, QByteArray &buf, qint64 n, qint64 at)
{
    buf.resize(n);
    return readUpTo(fd, buf.data(), n, at) == n;
}

HeaderVerdict readHeader(const uchar head[100], qint64 fileSize, Header *out)
{
    *out = Header();
    if (std::memcmp(head, "SQLite format 3", 16) != 0)
        return HeaderVerdict::NotSqlite;
    qint64 pageSize = be16(head + 16);
    if (pageSize == 1)
        pageSize = 65536;
    if (!powerOfTwoIn(pageSize, 512, 65536))
        return HeaderVerdict::NotSqlite;
    out->pageSize = pageSize;
    if (be32(head + 28) != 0 && be32(head + 24) == be32(head + 92)) {
        out->declared = pageSize * be32(head + 28);
        if (out->declared > fileSize)
            return HeaderVerdict::CutOff;
    }
    return HeaderVerdict::Ok;
}

LogVerdict readWal(int fd, qint64 size, Log *out)
{
    *out = Log();
    out->fd = fd;
    QByteArray head;
    if (size < 32 || !readAt(fd, head, 32, 0))
        return LogVerdict::Read;
    const auto *h = reinterpret_cast<const uchar *>(head.constData());
    const quint32 magic = be32(h);
    const qint64 pageSize = be32(h + 8);
    if ((magic & ~1u) != 0x377f0682u || !powerOfTwoIn(pageSize, 512, 65536))
        return LogVerdict::Read;
    const bool bigEndian = magic & 1;
    quint32 sum[2] = {0, 0};
    walChecksum(h, 24, bigEndian, sum);
    if (sum[0] != be32(h + 24) || sum[1] != be32(h + 28))
        return LogVerdict::Read;
    if (be32(h + 4) != 3007000)
        return LogVerdict::Refused;
    const qint64 frameSize = 24 + pageSize;
    QByteArray frame;
    QList<std::pair<quint32, qint64>> uncommitted;
    for (qint64 at = 32; at + frameSize <= size && readAt(fd, frame, frameSize, at); at += frameSize) {
        const auto *f = reinterpret_cast<const uchar *>(frame.constData());
        if (be32(f) == 0 || std::memcmp(f + 8, h + 16, 8) != 0)
            break;
        walChecksum(f, 8, bigEndian, sum);
        walChecksum(f + 24, pageSize, bigEndian, sum);
        if (sum[0] != be32(f + 16) || sum[1] != be32(f + 20))
            break;
        uncommitted.append({be32(f), at + 24});
        if (be32(f + 4) != 0) {   // the database's size after a commit: this frame ends one
            out->length = at + frameSize;
            for (const auto &[page, dataAt] : std::as_const(uncommitted))
                out->pages.insert(page, dataAt);
            out->dbPages = be32(f + 4);
            uncommitted.clear();
        }
    }
    if (out->length > 0)
        out->pageSize = pageSize;
    return LogVerdict::Read;
}

LogVerdict readJournal(int fd, qint64 size, Log *out)
{
    *out = Log();
    out->fd = fd;
    uchar h[28];
    if (size < 28 || !journalHeaderAt(fd, 0, h))
        return LogVerdict::Read;
    char tail[8];
    if (readUpTo(fd, tail, 8, size - 8) == 8 && std::memcmp(tail, journalMagic, 8) == 0)
        return LogVerdict::Refused;
    const qint64 kept = std::min<qint64>(size, 65536);
    out->length = kept;
    const qint64 sector = be32(h + 20), pageSize = be32(h + 24);
    // SQLite stops at such a header (written by a program cut off before it synced it):
    // nothing is put back.
    if (!powerOfTwoIn(sector, 32, 65536) || !powerOfTwoIn(pageSize, 512, 65536))
        return LogVerdict::Read;
    // The first header sets the page size and the database's size before the transaction.
    out->pageSize = pageSize;
    out->dbPages = be32(h + 16);
    const quint32 lockBytePage = quint32(0x40000000 / pageSize + 1);
    const qint64 recordSize = pageSize + 8;
    qint64 end = 0;
    QByteArray record;
    bool done = false;
    for (qint64 at = 0; !done && at + sector <= size;) {
        if (!journalHeaderAt(fd, at, h))
            break;
        qint64 records = be32(h + 8);
        const quint32 init = be32(h + 12);
        if (records == 0xffffffff)   // not synced: as many records as the file holds
            records = (size - at - sector) / recordSize;
        at += sector;
        end = at;
        for (qint64 i = 0; i < records && !done; ++i, at += recordSize) {
            if (at + recordSize > size || !readAt(fd, record, recordSize, at)) {
                done = true;   // cut off: SQLite stops reading there
                break;
            }
            const auto *r = reinterpret_cast<const uchar *>(record.constData());
            const quint32 page = be32(r);
            if (page == 0 || page == lockBytePage) {
                done = true;
                break;
            }
            if (page <= out->dbPages) {   // a page made by the transaction is not put back
                quint32 sum = init;
                for (qint64 k = pageSize - 200; k > 0; k -= 200)
                    sum += r[4 + k];
                if (sum != be32(r + 4 + pageSize)) {
                    done = true;
                    break;
                }
                // Each record is written over its page in turn: the last one stays.
                out->pages.insert(page, at + 4);
            }
            end = at + recordSize;
        }
        at = (at + sector - 1) / sector * sector;   // the next header starts a sector
    }
    out->length = std::max(end, kept);
    return LogVerdict::Read;
}

Image::Image(int fd, qint64 fileSize, const Header &header, const Log *wal, const Log *journal)
    : m_fd(fd),
      m_wal(wal && wal->length > 0 && wal->pageSize > 0 ? wal : nullptr),
      m_journal(journal && journal->length > 0 && journal->pageSize > 0 ? journal : nullptr)
{
    m_pageSize = m_journal ? m_journal->pageSize : m_wal ? m_wal->pageSize : header.pageSize;
    const qint64 fileBytes = header.declared > 0 ? header.declared : fileSize;
    m_pageCount = m_pageSize > 0 ? quint32(std::min<qint64>(fileBytes / m_pageSize, 0xffffffff)) : 0;
    if (m_journal)
        m_pageCount = m_journal->dbPages;
    if (m_wal)
        m_pageCount = m_wal->dbPages;
}

QByteArray Image::page(quint32 n) const
{
    QByteArray buf(m_pageSize, '\0');
    int fd = m_fd;
    qint64 at = qint64(n - 1) * m_pageSize;
    if (m_wal && m_wal->pages.contains(n)) {
        fd = m_wal->fd;
        at = m_wal->pages.value(n);
    } else if (m_journal && m_journal->pages.contains(n)) {
        fd = m_journal->fd;
        at = m_journal->pages.value(n);
    }
    // What the file does not hold reads as zeros, as SQLite reads it.
    readUpTo(fd, buf.data(), m_pageSize, at);
    return buf;
}

QSet<quint32> Image::schemaPages() const
{
    if (m_pageCount == 0 || m_pageSize < 512)
        return {};
    const qint64 usable = m_pageSize - uchar(page(1).at(20));
    if (usable < 480)   // SQLite's least usable page
        return {};
    const qint64 maxPages = std::max<qint64>(1, maxSchemaBytes / m_pageSize);
    QSet<quint32> seen;
    QList<quint32> todo{1};
    const auto take = [&seen, this, maxPages](quint32 n) {
        if (n == 0 || n > m_pageCount || seen.contains(n) || seen.size() >= maxPages)
            return false;
        seen.insert(n);
        return true;
    };
    while (!todo.isEmpty()) {
        const quint32 n = todo.takeLast();
        if (!take(n))
            return {};
        const QByteArray data = page(n);
        const auto *p = reinterpret_cast<const uchar *>(data.constData());
        const auto *end = p + usable;
        const qint64 head = n == 1 ? 100 : 0;
        const uchar type = p[head];
        if (type != 0x05 && type != 0x0d)
            return {};
        const bool interior = type == 0x05;
        // The cell pointers follow the page's header, and the cells stand after them, each
        // within the usable part of the page.
        const qint64 pointers = head + (interior ? 12 : 8);
        const qint64 cells = be16(p + head + 3);
        const qint64 firstCell = pointers + 2 * cells;
        if (firstCell > usable)
            return {};
        if (interior)
            todo << be32(p + head + 8);
        for (qint64 i = 0; i < cells; ++i) {
            qint64 at = be16(p + pointers + 2 * i);
            if (at < firstCell || at > usable - 4)
                return {};
            if (interior) {
                todo << be32(p + at);
                continue;
            }
            quint64 payload = 0, rowid = 0;
            const int a = varint(p + at, end, &payload);
            const int b = a ? varint(p + at + a, end, &rowid) : 0;
            if (!b || payload > 0x7fffffff)
                return {};
            at += a + b;
            // How much of the row stands on the page itself (SQLite's file format).
            const qint64 maxLocal = usable - 35;
            if (qint64(payload) <= maxLocal) {
                if (at + qint64(payload) > usable)
                    return {};
                continue;
            }
            const qint64 minLocal = (usable - 12) * 32 / 255 - 23;
            qint64 local = minLocal + (qint64(payload) - minLocal) % (usable - 4);
            if (local > maxLocal)
                local = minLocal;
            if (at + local + 4 > usable)
                return {};
            // The overflow chain: each page names the next in its first 4 bytes.
            qint64 left = qint64(payload) - local;
            for (quint32 next = be32(p + at + local); left > 0; left -= usable - 4) {
                if (!take(next))
                    return {};
                next = be32(reinterpret_cast<const uchar *>(page(next).constData()));
            }
        }
    }
    return seen;
}

} // namespace sqliteimage
