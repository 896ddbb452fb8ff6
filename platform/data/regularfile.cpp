#include "platform/data/regularfile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace regularfile {

File::File(const QString &path, qint64 maxBytes) : m_max(maxBytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        m_fault = errno == ENOENT || errno == ENOTDIR ? Fault::Missing : Fault::Unreadable;
        return;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_fault = Fault::NotRegular;
        return;
    }
    m_size = st.st_size;
    if (m_size > maxBytes) {
        ::close(fd);
        m_fault = Fault::TooLarge;
        return;
    }
    if (!m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_fault = Fault::Unreadable;
    }
}

QByteArray File::readAll()
{
    if (m_fault != Fault::None || !m_file.seek(0))
        return QByteArray();
    // In pieces, so that no buffer of the full bound is set aside for a small file.
    QByteArray bytes;
    bytes.reserve(m_size);
    // One byte past what is left tells a file grown past the bound; what is left is
    // counted first, so that a bound as large as qint64 goes (m_max + 1 would overflow).
    for (QByteArray piece; bytes.size() <= m_max; bytes += piece) {
        piece = m_file.read(std::min<qint64>(m_max - bytes.size(), (1 << 20) - 1) + 1);
        if (piece.isEmpty())
            break;
    }
    if (m_file.error() != QFileDevice::NoError)
        m_fault = Fault::Unreadable;
    else if (bytes.size() > m_max)
        m_fault = Fault::TooLarge;
    else
        return bytes;
    return QByteArray();
}

QString megabytes(qint64 bytes)
{
    QString n = QString::number(double(bytes) / (1 << 20), 'f', 1);
    if (n.endsWith(QLatin1String(".0")))
        n.chop(2);
    return n + QStringLiteral(" MB");
}

} // namespace regularfile
