#pragma once
// Only one copy of the program runs at a time: the first start holds a lock file named
// after the program's guard name for its whole run; a later start finds it held and
// ends. A lock left behind by a crashed copy is taken over (its process is gone).

#include <QLockFile>
#include <QString>
#include <memory>

class SingleInstance
{
public:
    // The lock file <folder>/<name>.lock; the folder is made when missing.
    SingleInstance(const QString &folder, const QString &name);
    ~SingleInstance();
    // True when this process holds the lock (it is the only copy running).
    bool isFirst() const { return m_first; }

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_first = false;
};
