// The readers of a chosen backup file's bytes (core/schema/sqliteimage: the header, the
// -wal and -journal readers, the page image and the schema walk), run over crafted and
// mutated files. Built alone with the address and undefined-behaviour sanitizers (see
// tests/CMakeLists.txt): a read past a page, a wrong shift or an overflow stops the run with
// the sanitizer's report. The seeds are real files that SQLite writes (a schema spanning
// interior and overflow pages, commits in a -wal, a transaction cut off with its -journal)
// and the crafted pages of known faults; each mutation is deterministic, and the logs'
// checksums are mended after most of them, so that the mutated pages reach the schema walk.
//
//   core_fuzz_sqliteimage [mutations=2000]

#include "core/schema/sqliteimage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int g_failures = 0;

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "FAIL: %s\n", what);
        ++g_failures;
    }
}

quint32 be32(const uchar *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }
void putBe32(uchar *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uchar(v >> (24 - 8 * i));
}
void putBe16(uchar *p, int v)
{
    p[0] = uchar(v >> 8);
    p[1] = uchar(v);
}

// A database file with its logs, as bytes.
struct Files {
    QByteArray db, wal, journal;
};

bool exec(sqlite3 *d, const QByteArray &sql)
{
    char *err = nullptr;
    const bool ok = sqlite3_exec(d, sql.constData(), nullptr, nullptr, &err) == SQLITE_OK;
    if (!ok)
        std::fprintf(stderr, "%s: %s\n", sql.constData(), err ? err : "");
    sqlite3_free(err);
    return ok;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A schema like a backup's, on small pages: an interior page over page 1, and rows whose
// statements run into overflow pages.
QList<QByteArray> schemaStatements()
{
    QList<QByteArray> out;
    for (int t = 0; t < 40; ++t) {
        QByteArray cols = "id INTEGER PRIMARY KEY AUTOINCREMENT";
        for (int c = 0; c < (t % 7 == 0 ? 120 : 12); ++c)
            cols += ", c" + QByteArray::number(c) + " VARCHAR(64) CHECK (length(c" + QByteArray::number(c) + ") <= 64)";
        out << "create table t" + QByteArray::number(t) + " (" + cols + ")";
        out << "create index ix_t" + QByteArray::number(t) + " on t" + QByteArray::number(t) + " (c1)";
    }
    return out;
}

// Books in WAL mode whose latest commits (new tables among them) stand only in the -wal.
Files walSeed(const QString &dir)
{
    const QString path = dir + QStringLiteral("/wal.db");
    sqlite3 *d = nullptr;
    Files out;
    if (sqlite3_open(QFile::encodeName(path).constData(), &d) != SQLITE_OK)
        return out;
    bool ok = exec(d, "PRAGMA page_size=1024") && exec(d, "PRAGMA journal_mode=WAL") &&
              exec(d, "PRAGMA wal_autocheckpoint=0");
    const QList<QByteArray> statements = schemaStatements();
    for (int i = 0; ok && i < statements.size(); ++i) {
        ok = exec(d, statements[i]);
        if (i == statements.size() / 2)
            ok = ok && exec(d, "PRAGMA wal_checkpoint(TRUNCATE)");
    }
    ok = ok && exec(d, "insert into t1 (c1) values ('x')");
    if (ok) {
        out.db = fileBytes(path);
        out.wal = fileBytes(path + QStringLiteral("-wal"));
    }
    sqlite3_close(d);
    return out;
}

// Books in rollback mode copied in the middle of a transaction that changed the schema and
// spilled into the file, with the -journal that undoes it.
Files journalSeed(const QString &dir)
{
    const QString path = dir + QStringLiteral("/journal.db");
    sqlite3 *d = nullptr;
    Files out;
    if (sqlite3_open(QFile::encodeName(path).constData(), &d) != SQLITE_OK)
        return out;
    const QList<QByteArray> statements = schemaStatements();
    bool ok = exec(d, "PRAGMA page_size=1024") && exec(d, "PRAGMA journal_mode=DELETE");
    for (int i = 0; ok && i < statements.size() / 2; ++i)
        ok = exec(d, statements[i]);
    ok = ok && exec(d, "PRAGMA cache_size=2") && exec(d, "begin");
    for (int i = statements.size() / 2; ok && i < statements.size(); ++i)
        ok = exec(d, statements[i]);
    const QByteArray row(60, 'y');
    for (int i = 0; ok && i < 50; ++i)
        ok = exec(d, "insert into t3 (c1,c2,c3) values ('" + row + "','" + row + "','" + row + "')");
    if (ok) {
        out.db = fileBytes(path);
        out.journal = fileBytes(path + QStringLiteral("-journal"));
    }
    exec(d, "rollback");
    sqlite3_close(d);
    return out;
}

// The write-ahead log's checksums mended after its bytes changed: its header's, then each
// frame's in the running chain, with each frame's salt the header's.
void mendWal(QByteArray &wal)
{
    if (wal.size() < 32)
        return;
    auto *h = reinterpret_cast<uchar *>(wal.data());
    const qint64 pageSize = be32(h + 8);
    if (pageSize < 512 || pageSize > 65536)
        return;
    const bool bigEndian = h[3] & 1;
    quint32 sum[2] = {0, 0};
    sqliteimage::walChecksum(h, 24, bigEndian, sum);
    putBe32(h + 24, sum[0]);
    putBe32(h + 28, sum[1]);
    for (qint64 at = 32; at + 24 + pageSize <= wal.size(); at += 24 + pageSize) {
        uchar *f = h + at;
        std::memcpy(f + 8, h + 16, 8);
        sqliteimage::walChecksum(f, 8, bigEndian, sum);
        sqliteimage::walChecksum(f + 24, pageSize, bigEndian, sum);
        putBe32(f + 16, sum[0]);
        putBe32(f + 20, sum[1]);
    }
}

// The checksums of the first segment of a rollback journal mended.
void mendJournal(QByteArray &journal)
{
    if (journal.size() < 28)
        return;
    auto *h = reinterpret_cast<uchar *>(journal.data());
    const qint64 sector = be32(h + 20), pageSize = be32(h + 24);
    if (sector < 32 || sector > 65536 || pageSize < 512 || pageSize > 65536)
        return;
    const quint32 init = be32(h + 12);
    for (qint64 at = sector; at + pageSize + 8 <= journal.size(); at += pageSize + 8) {
        quint32 sum = init;
        for (qint64 k = pageSize - 200; k > 0; k -= 200)
            sum += h[at + 4 + k];
        putBe32(h + at + 4 + pageSize, sum);
    }
}

// Page 1 as the fault was found: a b-tree header claiming `cells` cells, zeros after it.
QByteArray claimingPage1(const QByteArray &db, int type, int cells)
{
    QByteArray out = db.left(100);
    out.resize(1024, '\0');
    auto *p = reinterpret_cast<uchar *>(out.data());
    putBe16(p + 16, 1024);
    p[20] = 0;
    p[100] = uchar(type);
    putBe16(p + 103, cells);
    return out;
}

// A deterministic source of choices.
struct Random {
    quint64 state;
    quint64 next()
    {
        quint64 z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    qint64 below(qint64 n) { return n > 0 ? qint64(next() % quint64(n)) : 0; }
};

// Changes a few bytes of `bytes`, mostly where the readers look: headers, cell counts and
// pointers, page numbers, sizes.
void mutate(QByteArray &bytes, Random &r, qint64 pageSize)
{
    if (bytes.isEmpty())
        return;
    static const int interesting16[] = {0, 1, 0x7f, 0x80, 0xff, 0x100, 0x3ff, 0x400, 0x7fff, 0x8000, 0xfffe, 0xffff};
    static const quint32 interesting32[] = {0, 1, 2, 3, 0x7fffffff, 0x80000000, 0xfffffffe, 0xffffffff, 0x01000000,
                                            0x40000000 / 1024 + 1};
    const int n = 1 + int(r.below(8));
    for (int i = 0; i < n; ++i) {
        // Half the changes fall into the first 128 bytes of some page.
        qint64 at = r.below(bytes.size());
        if (r.below(2) == 0 && pageSize > 0)
            at = std::min<qint64>(bytes.size() - 1, (at / pageSize) * pageSize + r.below(128));
        auto *p = reinterpret_cast<uchar *>(bytes.data());
        switch (r.below(6)) {
        case 0: p[at] = uchar(r.next()); break;
        case 1: p[at] ^= uchar(1u << r.below(8)); break;
        case 2:
            if (at + 2 <= bytes.size())
                putBe16(p + at, interesting16[r.below(std::size(interesting16))]);
            break;
        case 3:
            if (at + 4 <= bytes.size())
                putBe32(p + at, interesting32[r.below(std::size(interesting32))]);
            break;
        case 4: bytes.truncate(std::max<qint64>(1, at)); break;
        case 5: bytes.append(QByteArray(int(r.below(3000)), char(r.below(2) ? 0 : 0xff))); break;
        }
    }
}

// A file in memory, its descriptor as the readers get one.
struct MemFile {
    int fd = ::memfd_create("fuzz", MFD_CLOEXEC);
    ~MemFile() { ::close(fd); }
    void set(const QByteArray &bytes)
    {
        if (::ftruncate(fd, 0) != 0 || (!bytes.isEmpty() && ::pwrite(fd, bytes.constData(), bytes.size(), 0) != bytes.size()))
            std::abort();
    }
};

struct Outcome {
    bool sqlite = false;
    int schemaPages = 0;
};

// Everything a restore's early check reads of these files.
Outcome readAll(const Files &files, MemFile &db, MemFile &wal, MemFile &journal)
{
    Outcome out;
    db.set(files.db);
    wal.set(files.wal);
    journal.set(files.journal);
    if (files.db.size() < 100)
        return out;
    sqliteimage::Header header;
    if (sqliteimage::readHeader(reinterpret_cast<const uchar *>(files.db.constData()), files.db.size(), &header) !=
        sqliteimage::HeaderVerdict::Ok)
        return out;
    out.sqlite = true;
    sqliteimage::Log w, j;
    const bool walRead = sqliteimage::readWal(wal.fd, files.wal.size(), &w) == sqliteimage::LogVerdict::Read;
    const bool journalRead =
        sqliteimage::readJournal(journal.fd, files.journal.size(), &j) == sqliteimage::LogVerdict::Read;
    check(w.length <= files.wal.size() && j.length <= std::max<qint64>(files.journal.size(), 0), "a log's length within it");
    const sqliteimage::Image image(db.fd, files.db.size(), header, walRead ? &w : nullptr, journalRead ? &j : nullptr);
    const QSet<quint32> pages = image.schemaPages();
    for (const quint32 n : pages)
        check(n >= 1 && n <= image.pageCount() && image.page(n).size() == image.pageSize(), "a schema page within the database");
    if (image.pageCount() > 0)
        image.page(image.pageCount());
    out.schemaPages = int(pages.size());
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    const long mutations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2000;
    QTemporaryDir dir;
    const Files wal = walSeed(dir.path());
    const Files journal = journalSeed(dir.path());
    check(!wal.db.isEmpty() && !wal.wal.isEmpty(), "SQLite wrote a -wal");
    check(!journal.db.isEmpty() && !journal.journal.isEmpty(), "SQLite wrote a -journal");
    MemFile dbFile, walFile, journalFile;
    std::printf("seeds: %lld+%lld bytes with a -wal, %lld+%lld with a -journal\n", qint64(wal.db.size()),
                qint64(wal.wal.size()), qint64(journal.db.size()), qint64(journal.journal.size()));

    // The seeds as SQLite wrote them: their schema is read whole, from the logs.
    const Outcome walSchema = readAll(wal, dbFile, walFile, journalFile);
    check(walSchema.schemaPages > 40, "the -wal's schema read, interior and overflow pages included");
    check(readAll({wal.db, {}, {}}, dbFile, walFile, journalFile).schemaPages > 0, "the file's own schema read");
    const Outcome journalSchema = readAll(journal, dbFile, walFile, journalFile);
    check(journalSchema.schemaPages > 20, "the schema the -journal puts back read");

    // The crafted faults: page 1 claiming 65,535 cells, in the file and in a -wal frame,
    // beside the file or with an interior page's header; none is a schema SQLite reads.
    QList<Files> seeds{wal, journal, {wal.db, {}, {}}};
    for (const int type : {0x0d, 0x05}) {
        for (const int cells : {0xffff, 0x1ff, 1}) {
            const QByteArray page1 = claimingPage1(wal.db, type, cells);
            Files inFile{page1 + wal.db.mid(1024), {}, {}};
            Files inWal = wal;
            for (qint64 at = 32; at + 24 + 1024 <= inWal.wal.size(); at += 24 + 1024)
                if (be32(reinterpret_cast<const uchar *>(inWal.wal.constData()) + at) == 1)
                    inWal.wal.replace(at + 24, 1024, page1);
            mendWal(inWal.wal);
            for (const Files &f : {inFile, inWal}) {
                const Outcome o = readAll(f, dbFile, walFile, journalFile);
                if (cells != 1)
                    check(o.schemaPages == 0, "a page claiming more cells than it holds is no schema");
                seeds << f;
            }
        }
    }
    // Page 1 recorded twice in a journal: the last record is what SQLite puts back.
    {
        Files twice = journal;
        const auto *h = reinterpret_cast<const uchar *>(twice.journal.constData());
        const qint64 sector = be32(h + 20), pageSize = be32(h + 24);
        const quint32 records = be32(h + 8);
        QByteArray record = twice.journal.mid(sector, pageSize + 8);
        if (be32(reinterpret_cast<const uchar *>(record.constData())) == 1) {
            record.replace(4, pageSize, claimingPage1(journal.db, 0x0d, 0xffff).left(pageSize));
            twice.journal.insert(sector, record);
            putBe32(reinterpret_cast<uchar *>(twice.journal.data()) + 8, records + 1);
            mendJournal(twice.journal);
            check(readAll(twice, dbFile, walFile, journalFile).schemaPages == journalSchema.schemaPages,
                  "the last of two records of page 1 is put back");
            seeds << twice;
        } else {
            check(false, "the journal's first record is page 1");
        }
    }

    Random r{20261215};
    for (long i = 0; i < mutations; ++i) {
        Files f = seeds[r.below(seeds.size())];
        switch (r.below(4)) {
        case 0: mutate(f.db, r, 1024); break;
        case 1: mutate(f.wal, r, 1024 + 24); break;
        case 2: mutate(f.journal, r, 1024 + 8); break;
        case 3:
            mutate(f.db, r, 1024);
            mutate(f.wal, r, 1024 + 24);
            mutate(f.journal, r, 1024 + 8);
            break;
        }
        if (r.below(4) != 0) {
            mendWal(f.wal);
            mendJournal(f.journal);
        }
        readAll(f, dbFile, walFile, journalFile);
    }
    std::printf("%ld mutations of %lld seeds read, %d failures\n", mutations, qint64(seeds.size()), g_failures);
    return g_failures == 0 ? 0 : 1;
}
