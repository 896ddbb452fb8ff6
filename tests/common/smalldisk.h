#pragma once
// A small disk of a test's own: a tmpfs of a few hundred KB mounted on a new temporary
// folder, to be filled up to its last byte, so that the program meets a full disk as it
// does on a real one (the system's ENOSPC, SQLite's "full" and I/O errors). Mounting needs
// the right to (root, as the test command runs in CI); a test skips without it.
//
//   SmallDisk disk(512);
//   if (!disk.isMounted()) QSKIP("...");
//   disk.fill();   // the next write there fails

#include <QString>
#include <QTemporaryDir>

class SmallDisk
{
public:
    explicit SmallDisk(int kib);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    // The mounted folder, with a trailing slash.
    QString path() const;
    // Takes every free byte with a file of its own.
    void fill();
    // Gives back what fill() took.
    void release();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
