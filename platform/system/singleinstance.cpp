/*
 * Takes a lock file in a private folder without waiting and holds it until destruction; only the
 * holder releases it.
 */
#include "platform/system/singleinstance.h"

#include "platform/system/privatefolder.h"

#include <QDir>

SingleInstance::SingleInstance(const QString &folder, const QString &name)
{
    privatefolder::make(folder);
    m_lock = std::make_unique<QLockFile>(QDir(folder).filePath(name + QStringLiteral(".lock")));
    // Never waited on: it only guards the start.
    m_first = m_lock->tryLock(0);
}

SingleInstance::~SingleInstance()
{
    if (m_first)
        m_lock->unlock();
}
