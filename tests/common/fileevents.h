#pragma once
// What a test program's own code and the libraries it links do to the file system, in
// order: every rename and link (the name it makes) and every fsync (the file or folder it
// syncs), recorded by definitions of rename, renameat, link, linkat and fsync in the test
// program itself, which the program's libraries call in place of the C library's (each
// passes on to the C library's own). Include this header in exactly one source file of a
// test program.
//
//   fileevents::start();
//   ... the step under test ...
//   QVERIFY2(fileevents::unsyncedNames().isEmpty(), ...);

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace fileevents {

struct Event {
    enum Kind { Named, Synced } kind;
    QString path;   // absolute, links of folders resolved
};

inline bool &recording()
{
    static bool on = false;
    return on;
}

inline QList<Event> &events()
{
    static QList<Event> list;
    return list;
}

inline void start()
{
    events().clear();
    recording() = true;
}

inline void stop() { recording() = false; }

// The folder a path names is resolved (tmp folders reached through links).
inline QString resolved(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

inline void named(const char *path, int dirfd = AT_FDCWD)
{
    if (!recording() || !path)
        return;
    QString p = QFile::decodeName(path);
    if (dirfd != AT_FDCWD && !p.startsWith(QLatin1Char('/')))
        p = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(dirfd)) + QLatin1Char('/') + p;
    events().append({Event::Named, resolved(p)});
}

inline void synced(int fd)
{
    if (!recording())
        return;
    const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
    events().append({Event::Synced, QFileInfo(target).canonicalFilePath()});
}

// The names made (renamed or linked to) under `folder` whose folder was not synced after.
inline QStringList unsyncedNames(const QString &folder)
{
    const QString dir = QFileInfo(folder).canonicalFilePath();
    QStringList open;
    for (const Event &e : std::as_const(events())) {
        if (e.kind == Event::Named && QFileInfo(e.path).path() == dir)
            open << e.path;
        else if (e.kind == Event::Synced && e.path == dir)
            open.clear();
    }
    return open;
}

// Whether the file `file` was synced before the name `name` was made (a file written under
// a temporary name and renamed: `file` is the temporary name).
inline bool syncedBeforeNamed(const QString &file, const QString &name)
{
    const QString synced = resolved(file);
    const QString made = resolved(name);
    bool seen = false;
    for (const Event &e : std::as_const(events())) {
        if (e.kind == Event::Synced && e.path == synced)
            seen = true;
        else if (e.kind == Event::Named && e.path == made)
            return seen;
    }
    return false;
}

// How many names were made under folder.
inline int namesMade(const QString &folder)
{
    const QString dir = QFileInfo(folder).canonicalFilePath();
    int n = 0;
    for (const Event &e : std::as_const(events()))
        n += e.kind == Event::Named && QFileInfo(e.path).path() == dir;
    return n;
}

template<typename F>
F next(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace fileevents

extern "C" {

int rename(const char *from, const char *to)
{
    static const auto real = fileevents::next<int (*)(const char *, const char *)>("rename");
    const int r = real(from, to);
    if (r == 0)
        fileevents::named(to);
    return r;
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    static const auto real = fileevents::next<int (*)(int, const char *, int, const char *)>("renameat");
    const int r = real(fromDir, from, toDir, to);
    if (r == 0)
        fileevents::named(to, toDir);
    return r;
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    static const auto real =
        fileevents::next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    const int r = real(fromDir, from, toDir, to, flags);
    if (r == 0)
        fileevents::named(to, toDir);
    return r;
}

int link(const char *from, const char *to)
{
    static const auto real = fileevents::next<int (*)(const char *, const char *)>("link");
    const int r = real(from, to);
    if (r == 0)
        fileevents::named(to);
    return r;
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    static const auto real = fileevents::next<int (*)(int, const char *, int, const char *, int)>("linkat");
    const int r = real(fromDir, from, toDir, to, flags);
    if (r == 0)
        fileevents::named(to, toDir);
    return r;
}

int fsync(int fd)
{
    static const auto real = fileevents::next<int (*)(int)>("fsync");
    const int r = real(fd);
    if (r == 0)
        fileevents::synced(fd);
    return r;
}

} // extern "C"
