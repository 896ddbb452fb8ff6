/*
 * Mounts a tmpfs, or an ext4 image file through a loop device, of the asked size on a fresh
 * temporary folder. The outcome is kept in m_mounted, which the destructor checks before
 * unmounting. fill and release both work on one hidden ".filler" file under path().
 */
#include "tests/common/smalldisk.h"

#include <QFile>
#include <QProcess>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

bool runQuietly(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // False when the program cannot start, runs past 60 s, crashes or exits nonzero. Merging the
    // channels keeps all output in one buffer that is never read.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

SmallDisk::SmallDisk(int kib, Kind kind)
{
    if (!m_dir.isValid())
        return;
    if (kind == Kind::Tmpfs) {
        const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0700";
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
        return;
    }
    if (!m_imageDir.isValid())
        return;
    const QString image = m_imageDir.filePath(QStringLiteral("disk.img"));
    {
        QFile f(image);
        // The qint64 cast keeps kib * 1024 from overflowing int. The inner scope closes the file
        // before mkfs.ext4 opens it.
        if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(kib) * 1024))
            return;
    }
    m_mounted = runQuietly(QStringLiteral("mkfs.ext4"),
                           {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-b"), QStringLiteral("1024"), image}) &&
                runQuietly(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, m_dir.path()});
}

SmallDisk::~SmallDisk()
{
    // A loop device mounted with -o loop goes with the last use of the mount.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

QString SmallDisk::path() const { return m_dir.path() + QLatin1Char('/'); }

void SmallDisk::fill(qint64 leaveBytes)
{
    const int fd = ::open(QFile::encodeName(path() + QStringLiteral(".filler")).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Large pieces first, then single bytes up to the last one.
    const QByteArray piece(64 * 1024, 'x');
    qint64 written = 0;
    // Sizes go 65536, 16384, 4096, 1024, 256, 64, 16, 4, 1. Each inner loop writes until write
    // stops returning a positive count, so each smaller size takes what the larger one left.
    for (qsizetype size = piece.size(); size > 0; size /= 4)
        for (ssize_t n; (n = ::write(fd, piece.constData(), size_t(size))) > 0;)
            written += n;
    ::fsync(fd);
    // Example: 300000 bytes written with leaveBytes 100 truncate the filler to 299900 bytes.
    if (leaveBytes > 0 && ::ftruncate(fd, written > leaveBytes ? written - leaveBytes : 0) == 0)
        ::fsync(fd);
    ::syncfs(fd);
    ::close(fd);
}

void SmallDisk::release() { QFile::remove(path() + QStringLiteral(".filler")); }
