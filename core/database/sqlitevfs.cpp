#include "core/database/sqlitevfs.h"

#include <cerrno>
#include <sqlite3.h>
#include <sys/mman.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23   // Linux 5.14; older kernels refuse it (EINVAL)
#endif

namespace sqlitevfs {

namespace {

sqlite3_vfs *g_base = nullptr;   // the system's file system, which does the work
sqlite3_vfs g_vfs;

// A file of ours: the system's file right behind it.
struct File {
    sqlite3_file base;
    sqlite3_file *real;
};

sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<File *>(f)->real; }
const sqlite3_io_methods *io(sqlite3_file *f) { return real(f)->pMethods; }

int xClose(sqlite3_file *f) { return io(f)->xClose(real(f)); }
int xRead(sqlite3_file *f, void *buf, int n, sqlite3_int64 at) { return io(f)->xRead(real(f), buf, n, at); }
int xWrite(sqlite3_file *f, const void *buf, int n, sqlite3_int64 at) { return io(f)->xWrite(real(f), buf, n, at); }
int xTruncate(sqlite3_file *f, sqlite3_int64 size) { return io(f)->xTruncate(real(f), size); }
int xSync(sqlite3_file *f, int flags) { return io(f)->xSync(real(f), flags); }
int xFileSize(sqlite3_file *f, sqlite3_int64 *size) { return io(f)->xFileSize(real(f), size); }
int xLock(sqlite3_file *f, int level) { return io(f)->xLock(real(f), level); }
int xUnlock(sqlite3_file *f, int level) { return io(f)->xUnlock(real(f), level); }
int xCheckReservedLock(sqlite3_file *f, int *out) { return io(f)->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file *f, int op, void *arg) { return io(f)->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file *f) { return io(f)->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file *f) { return io(f)->xDeviceCharacteristics(real(f)); }
int xShmLock(sqlite3_file *f, int at, int n, int flags) { return io(f)->xShmLock(real(f), at, n, flags); }
void xShmBarrier(sqlite3_file *f) { io(f)->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file *f, int deleteFlag) { return io(f)->xShmUnmap(real(f), deleteFlag); }
int xFetch(sqlite3_file *f, sqlite3_int64 at, int n, void **out) { return io(f)->xFetch(real(f), at, n, out); }
int xUnfetch(sqlite3_file *f, sqlite3_int64 at, void *p) { return io(f)->xUnfetch(real(f), at, p); }

// A piece of the index, mapped: each of its pages is faulted in writable now, which gives
// every hole under it a block. Where the disk has none the kernel reports it here (EFAULT)
// instead of a SIGBUS at SQLite's first store. A kernel without the request (EINVAL), or a
// read-only mapping, leaves the piece as SQLite mapped it.
int xShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    const int rc = io(f)->xShmMap(real(f), region, size, extend, out);
    if (rc != SQLITE_OK || !*out)
        return rc;
    if (::madvise(const_cast<void *>(*out), size_t(size), MADV_POPULATE_WRITE) != 0 && errno == EFAULT) {
        // Asked again next time: once there is room, the same piece is made whole then.
        *out = nullptr;
        return SQLITE_FULL;
    }
    return rc;
}

const sqlite3_io_methods g_methods = {3,
                                      xClose,
                                      xRead,
                                      xWrite,
                                      xTruncate,
                                      xSync,
                                      xFileSize,
                                      xLock,
                                      xUnlock,
                                      xCheckReservedLock,
                                      xFileControl,
                                      xSectorSize,
                                      xDeviceCharacteristics,
                                      xShmMap,
                                      xShmLock,
                                      xShmBarrier,
                                      xShmUnmap,
                                      xFetch,
                                      xUnfetch};

int xOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    File *w = reinterpret_cast<File *>(f);
    w->real = reinterpret_cast<sqlite3_file *>(w + 1);
    const int rc = g_base->xOpen(g_base, name, w->real, flags, outFlags);
    // A file the system did not open is not closed either: it has no methods.
    w->base.pMethods = rc == SQLITE_OK && w->real->pMethods ? &g_methods : nullptr;
    return rc;
}

} // namespace

bool install()
{
    if (g_base)
        return true;
    sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
    if (!base || base->iVersion < 1)
        return false;
    g_base = base;
    g_vfs = *base;
    g_vfs.zName = "jxc";
    g_vfs.szOsFile = int(sizeof(File)) + base->szOsFile;
    g_vfs.xOpen = xOpen;
    g_vfs.pAppData = nullptr;
    return sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
}

} // namespace sqlitevfs
