#include "tests/common/smalldisk.h"

#include <QFile>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallDisk::SmallDisk(int kib)
{
    if (!m_dir.isValid())
        return;
    const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0700";
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

QString SmallDisk::path() const { return m_dir.path() + QLatin1Char('/'); }

void SmallDisk::fill()
{
    const int fd = ::open(QFile::encodeName(path() + QStringLiteral(".filler")).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Large pieces first, then single bytes up to the last one.
    const QByteArray piece(64 * 1024, 'x');
    for (qsizetype size = piece.size(); size > 0; size /= 4)
        while (::write(fd, piece.constData(), size_t(size)) == size) {
        }
    ::close(fd);
}

void SmallDisk::release() { QFile::remove(path() + QStringLiteral(".filler")); }
