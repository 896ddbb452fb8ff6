#pragma once
// A SQLite database file as SQLite would read it with the logs beside it, read from the
// bytes alone, before SQLite ever opens it: its header, the write-ahead log (-wal) and the
// rollback journal (-journal) as far as SQLite takes them, the page SQLite would read for
// each page number, and the pages of its schema. A restore reads a file from outside this
// way so that a file that is no backup is refused before anything of it is copied.
//
// Everything here is read from a file nobody vouches for: every count, size and offset it
// holds is bounded by the page or the file it stands in before anything is read at it, and
// no length it declares is allocated before it was found in the file. Only Qt's containers
// and POSIX reads are used, so that the sanitizer build of the fuzz test compiles this file
// alone.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QtGlobal>
#include <utility>

namespace sqliteimage {

// Reads exactly n bytes at offset `at` into buf; false at the end of the file or on a
// failed read.
bool readAt(int fd, QByteArray &buf, qint64 n, qint64 at);

// The write-ahead log's checksum: pairs of 32-bit words of p (n bytes), big-endian or
// little-endian as the log's magic number says, added into the running pair s.
void walChecksum(const uchar *p, qint64 n, bool bigEndian, quint32 s[2]);

// The 100-byte header of a database file of `fileSize` bytes.
struct Header {
    qint64 pageSize = 0;
    // The size its header declares, in bytes, when SQLite trusts that field (its change
    // counter and the "valid for" copy agree); 0 otherwise, and then the file's length is
    // the database's.
    qint64 declared = 0;
};
enum class HeaderVerdict { Ok, NotSqlite, CutOff };
HeaderVerdict readHeader(const uchar head[100], qint64 fileSize, Header *out);

// What SQLite takes from a log beside the database file.
struct Log {
    int fd = -1;                   // the log's file, read again for its pages
    qint64 length = 0;             // the bytes it takes (0: nothing, SQLite ignores the log)
    qint64 pageSize = 0;           // of the pages the log holds
    QHash<quint32, qint64> pages;  // where the data SQLite takes for each page stands in it
    quint32 dbPages = 0;           // the database's size in pages it leaves (0: unknown)
};
enum class LogVerdict { Read, Refused };

// A write-ahead log: its header and the frames up to the last commit that all frames
// before it make valid (the log's salt, the running checksum); each page's latest frame
// up to there. Nothing (length 0) for a header that is not a log's, a log cut off before
// its first commit, or zeros. Refused: a valid header of a log version SQLite would not
// open.
LogVerdict readWal(int fd, qint64 size, Log *out);

// A rollback journal, as SQLite rolls it back: each header (the journal's magic number)
// and the page records after it, in order, up to the first record that is not whole or
// fails its checksum, or names page 0 or the lock-byte page; records of pages past the
// database's size before the transaction are passed over. A page recorded twice is put
// back from its last record, as SQLite writes each record over the page in turn. At least
// the journal's first 64 KB count, so that its header reads as SQLite reads it whatever
// its sector size. Nothing (length 0) for a journal with no header at all (empty, zeros,
// not a journal). Refused: a journal of a transaction over several database files (its
// end names another journal, which decides whether it is rolled back at all).
LogVerdict readJournal(int fd, qint64 size, Log *out);

// The database as SQLite reads it: the file with its logs taken in.
class Image
{
public:
    // fd: the database file, of fileSize bytes, with `header`; wal, journal: its logs
    // (null, or read with nothing in them, when there are none). They must outlive the
    // image.
    Image(int fd, qint64 fileSize, const Header &header, const Log *wal, const Log *journal);

    // The page size SQLite reads the pages with: a journal's when it rolls one back (the
    // journal's header sets it), else the log's, else the file's.
    qint64 pageSize() const { return m_pageSize; }
    // The database's size in pages: what the write-ahead log's last commit leaves, else
    // what the journal puts back, else what the file holds.
    quint32 pageCount() const { return m_pageCount; }
    // Page n (from 1): from the write-ahead log, else from what the journal puts back,
    // else from the file itself (zeros beyond its end).
    QByteArray page(quint32 n) const;

    // The pages of the schema table's b-tree (from page 1) and of the overflow chains of
    // its rows: what SQLite reads to know the file's tables. Empty when they are not a
    // tree SQLite would read (a page of another kind, a cell outside its page, a page
    // twice or past the database's end), or larger than any schema a backup holds.
    QSet<quint32> schemaPages() const;

private:
    int m_fd;
    const Log *m_wal;
    const Log *m_journal;
    qint64 m_pageSize;
    quint32 m_pageCount;
};

} // namespace sqliteimage
