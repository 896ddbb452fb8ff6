#include "platform/data/durablefile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace durablefile {

namespace {

// Below this much free room a database cannot grow its log or its shared-memory index.
constexpr qint64 kNearlyFullBytes = 1 << 20;

} // namespace

bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool syncFolderOf(const QString &path)
{
    const QFileInfo info(path);
    return syncFolder(info.absolutePath());
}

bool replace(const QString &path, const QByteArray &bytes, QString *error, QFileDevice::Permissions permissions)
{
    return replaceWith(path, [&](const Put &put) { return put(bytes.constData(), bytes.size()); }, error, permissions);
}

bool replaceWith(const QString &path, const std::function<bool(const Put &put)> &fill, QString *error,
                 QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    // Unbuffered: every write reaches the file at once, and a refused one fails right here,
    // before anything is committed. Small pieces are gathered into blocks first.
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
              (permissions == QFileDevice::Permissions() || file.setPermissions(permissions));
    bool full = false, refused = !ok;
    if (ok) {
        constexpr qint64 kBlock = qint64(1) << 20;
        QByteArray block;
        const auto write = [&](const char *data, qint64 size) {
            refused = !writeAll(file, data, size);
            return !refused;
        };
        const Put put = [&](const char *data, qint64 size) {
            if (block.size() + size > kBlock && !block.isEmpty()) {
                if (!write(block.constData(), block.size()))
                    return false;
                block.clear();
            }
            if (size >= kBlock)
                return write(data, size);
            block.append(data, size);
            return true;
        };
        ok = fill(put) && (block.isEmpty() || write(block.constData(), block.size()));
    }
    if (refused)
        full = isDiskFull(file);
    // The content on the disk before its name: a power cut after the rename never leaves an
    // empty file under it.
    if (ok && ::fsync(file.handle()) != 0) {
        full = isDiskFull(errno);
        refused = true;
        ok = false;
    }
    if (!ok) {
        const QString why = full ? diskFullText() : refused ? file.errorString() : QString();
        file.cancelWriting();
        if (error)
            *error = why;
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = isDiskFull(file) ? diskFullText() : file.errorString();
        return false;
    }
    if (!syncFolderOf(path)) {
        // The new file stands under its name; only whether the rename outlives a power cut
        // is not known.
        if (error)
            *error = QStringLiteral("文件已写入，但无法确认它已存到磁盘上：") + path;
        return false;
    }
    return true;
}

bool writeAll(QFileDevice &file, const char *data, qint64 size)
{
    for (qint64 written = 0; written < size;) {
        const qint64 n = file.write(data + written, size - written);
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

bool isDiskFull(int errorNumber) { return errorNumber == ENOSPC || errorNumber == EDQUOT; }

// Qt reports ENOSPC as a ResourceError, and turns the system error into its error string.
bool isDiskFull(const QFileDevice &file)
{
    const QString why = file.errorString();
    return file.error() == QFileDevice::ResourceError || why == qt_error_string(ENOSPC) ||
           why == qt_error_string(EDQUOT);
}

bool nearlyFull(const QString &path)
{
    // A file or folder that could not be made yet is on the disk of the nearest folder
    // above it.
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            break;
        folder = up;
    }
    const QStorageInfo disk(folder);
    return disk.isValid() && disk.bytesAvailable() < kNearlyFullBytes;
}

QString diskFullText()
{
    return QStringLiteral("磁盘已满，本次操作没有保存，原有的数据和文件都保持原样，请清理磁盘、腾出空间后再试！");
}

} // namespace durablefile
