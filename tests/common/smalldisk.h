#pragma once
// A small disk of a test's own, mounted on a new temporary folder, to be filled up to its
// last byte (or all but a few), so that the program meets a full disk as it does on a real
// one (the system's ENOSPC, SQLite's "full" and I/O errors). Two kinds:
//   Tmpfs  a tmpfs of that size: quick, and a full disk of the plainest kind;
//   Ext4   an ext4 file system in an image file of that size, mounted through a loop device,
//          with blocks of 1 KB, as small ext4 disks have: smaller than a memory page, so a
//          page of a mapped file can lie partly over holes (see core/database/sqlitevfs.h).
// Mounting needs the right to (root, as the test command runs in CI), and Ext4 also
// mkfs.ext4 and a loop device; a test skips without them.
//
//   SmallDisk disk(512);
//   if (!disk.isMounted()) QSKIP("...");
//   disk.fill();   // the next write there fails

#include <QString>
#include <QTemporaryDir>

class SmallDisk
{
public:
    enum class Kind { Tmpfs, Ext4 };
    explicit SmallDisk(int kib, Kind kind = Kind::Tmpfs);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    // The mounted folder, with a trailing slash.
    QString path() const;
    // Takes every free byte with a file of its own but the last leaveBytes, and puts what it
    // wrote on the disk, so that nothing written earlier still waits for its blocks.
    void fill(qint64 leaveBytes = 0);
    // Gives back what fill() took.
    void release();

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_imageDir;   // Ext4: the image file
    bool m_mounted = false;
};
