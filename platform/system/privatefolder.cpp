#include "platform/system/privatefolder.h"

#include <QDir>
#include <QFileInfo>

namespace privatefolder {

bool make(const QString &path)
{
    const QFileInfo folder(QDir::cleanPath(path));
    if (folder.isDir())
        return true;
    if (!QDir().mkpath(folder.absolutePath()))
        return false;
    // Made with its mode at once: there is no moment in which it is open to others.
    return QDir().mkdir(folder.absoluteFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || folder.isDir();
}

} // namespace privatefolder
