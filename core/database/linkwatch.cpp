#include "core/database/linkwatch.h"

#include "core/database/dbsettings.h"

#include <QHostAddress>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <mutex>
#include <optional>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace linkwatch {

using Clock = std::chrono::steady_clock;

struct Watch::Entry {
    Clock::time_point deadline;
    int boundMs = 0;
    // The thread that waits for the answer, when the watch was set, and since when the
    // thread has been seen waiting without a break (max: not seen waiting yet, or not
    // waiting when last looked at).
    pid_t thread = 0;
    Clock::time_point start;
    Clock::time_point waitingSince;
    // When the watchdog looks at it next.
    Clock::time_point nextLook;
    // A known socket: its number and its identity.
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    // A connection being opened: sockets to this address and port that were not there before.
    int port = 0;
    QHostAddress host;
    std::set<ino_t> before;
    std::atomic<bool> fired{false};
};

namespace {

// A margin over statementtimeout: the server stops the statement then and its answer is on
// its way.
constexpr int kStatementMarginMs = 30000;
// Once the bound has passed, a connection being opened is looked at again this often, so
// that a second link the library tries is cut too.
constexpr auto kRecheck = std::chrono::milliseconds(50);

std::atomic<int> g_testOpenMs{0};
std::atomic<int> g_testStatementMs{0};

// The socket inode behind a descriptor of this process, or 0.
ino_t socketInode(int fd, dev_t *dev = nullptr)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return 0;
    if (dev)
        *dev = st.st_dev;
    return st.st_ino;
}

// The sockets of this process, by descriptor.
std::vector<std::pair<int, ino_t>> ownSockets()
{
    std::vector<std::pair<int, ino_t>> found;
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return found;
    const int own = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end != '\0' || fd == own)
            continue;
        if (const ino_t ino = socketInode(int(fd)))
            found.emplace_back(int(fd), ino);
    }
    ::closedir(dir);
    return found;
}

// Whether the socket is connected to a server on `port` (and at `host`, when known): over
// TCP, or through the socket file ".s.PGSQL.<port>" of a server on this computer.
bool toServer(int fd, const QHostAddress &host, int port)
{
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) != 0)
        return false;
    switch (peer.ss_family) {
    case AF_INET:
    case AF_INET6: {
        const QHostAddress address(reinterpret_cast<const sockaddr *>(&peer));
        const quint16 peerPort = peer.ss_family == AF_INET
                                     ? ntohs(reinterpret_cast<const sockaddr_in &>(peer).sin_port)
                                     : ntohs(reinterpret_cast<const sockaddr_in6 &>(peer).sin6_port);
        return peerPort == port && (host.isNull() || address.isEqual(host, QHostAddress::TolerantConversion));
    }
    case AF_UNIX: {
        const std::string path(reinterpret_cast<const sockaddr_un &>(peer).sun_path);
        const std::string file = ".s.PGSQL." + std::to_string(port);
        return path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0;
    }
    default:
        return false;
    }
}

// The descriptors a thread of this process is waiting on in poll() or ppoll() right now:
// none when it is doing anything else (running, or waiting for something other than a
// descriptor). Nothing when the system does not show it.
std::optional<std::vector<int>> polledBy(pid_t thread)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", int(thread));
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    char text[256];
    const ssize_t n = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (n <= 0)
        return std::nullopt;
    text[n] = '\0';
    std::vector<int> fds;
    // "running", or "-1 …" (stopped outside a call): not waiting on anything.
    char *end = nullptr;
    const long call = std::strtol(text, &end, 10);
    if (end == text)
        return fds;
    bool polling = false;
#ifdef SYS_poll
    polling = polling || call == SYS_poll;
#endif
#ifdef SYS_ppoll
    polling = polling || call == SYS_ppoll;
#endif
    if (!polling)
        return fds;
    // The first two arguments: the address of the array and its length.
    const unsigned long long address = std::strtoull(end, &end, 16);
    const unsigned long long count = std::strtoull(end, &end, 16);
    if (address == 0 || count == 0 || count > 256)
        return fds;
    // Read through /proc/self/mem: an address that is no longer mapped (the call has
    // returned, the thread has ended) is an error there, never a crash.
    std::vector<pollfd> polled(count);
    static const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (memory < 0)
        return std::nullopt;
    const ssize_t bytes = ssize_t(count * sizeof(pollfd));
    if (::pread(memory, polled.data(), size_t(bytes), off_t(address)) != bytes)
        return fds;
    for (const pollfd &p : polled)
        fds.push_back(p.fd);
    return fds;
}

// How often an entry past its first look is looked at again: a fraction of its bound, so
// that a wait is cut soon after the bound, and no more often than needed on an idle one.
std::chrono::milliseconds lookEvery(int boundMs)
{
    return std::chrono::milliseconds(std::clamp(boundMs / 8, 10, 5000));
}

class Watchdog
{
public:
    static Watchdog &instance()
    {
        // Never destroyed: its thread may still wait when the program ends.
        static Watchdog *dog = new Watchdog;
        return *dog;
    }

    // A statement adds and removes one each: the thread is woken only when it would
    // otherwise wake too late for this one.
    void add(const std::shared_ptr<Watch::Entry> &e)
    {
        bool sooner = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_entries.push_back(e);
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
            sooner = e->nextLook < m_wakeAt;
        }
        if (sooner)
            m_wake.notify_one();
    }

    // After this, the socket is never touched for this entry.
    void remove(const Watch::Entry *e)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [e](const std::shared_ptr<Watch::Entry> &x) { return x.get() == e; }),
                        m_entries.end());
    }

private:
    // The sockets of a connection being opened that the bound ends: those its thread waits
    // on, among the new ones; where that cannot be seen, the new ones to the server.
    static std::vector<int> openingSockets(const Watch::Entry &e)
    {
        std::vector<int> found;
        const std::optional<std::vector<int>> polled = polledBy(e.thread);
        for (const auto &[fd, ino] : ownSockets()) {
            if (e.before.count(ino))
                continue;
            if (polled ? std::find(polled->begin(), polled->end(), fd) != polled->end()
                       : toServer(fd, e.host, e.port))
                found.push_back(fd);
        }
        return found;
    }

    static void cut(Watch::Entry &e, const std::vector<int> &opening)
    {
        // Told before the socket goes: the waiting thread asks the moment its wait ends.
        e.fired = true;
        if (e.fd >= 0) {
            dev_t dev = 0;
            if (socketInode(e.fd, &dev) == e.ino && dev == e.dev)
                ::shutdown(e.fd, SHUT_RDWR);
        } else {
            for (const int fd : opening)
                ::shutdown(fd, SHUT_RDWR);
        }
    }

    // Looks at one entry whose time has come; sets when it is looked at next.
    static void look(Watch::Entry &e, Clock::time_point now)
    {
        const auto bound = std::chrono::milliseconds(e.boundMs);
        if (e.fd < 0) {
            // An opening is one wait from start to end. Once its bound has passed, it is
            // looked at again for a second link.
            if (e.deadline <= now)
                cut(e, openingSockets(e));
            e.nextLook = e.fired ? now + kRecheck : e.deadline;
            return;
        }
        const std::optional<std::vector<int>> polled = polledBy(e.thread);
        if (polled && std::find(polled->begin(), polled->end(), e.fd) == polled->end()) {
            e.waitingSince = Clock::time_point::max();
            e.nextLook = now + lookEvery(e.boundMs);
            return;
        }
        // A wait is timed from the look that first saw it: a watch kept set after its
        // answer (a select read later, an idle connection) may see a new wait begin just
        // before its own deadline, and that wait has its whole bound. Where the system does
        // not show the wait, the whole time since the watch was set counts.
        if (e.waitingSince == Clock::time_point::max())
            e.waitingSince = polled ? now : e.start;
        if (now - e.waitingSince >= bound) {
            cut(e, {});
            return;
        }
        e.nextLook = std::min(now + lookEvery(e.boundMs), e.waitingSince + bound);
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (m_entries.empty()) {
                m_wakeAt = Clock::time_point::max();
                m_wake.wait(lock);
                continue;
            }
            const Clock::time_point now = Clock::now();
            Clock::time_point next = Clock::time_point::max();
            for (const std::shared_ptr<Watch::Entry> &e : m_entries) {
                // A known socket is shut once.
                if (e->fired && e->fd >= 0)
                    continue;
                if (e->nextLook <= now)
                    look(*e, now);
                if (!(e->fired && e->fd >= 0))
                    next = std::min(next, e->nextLook);
            }
            m_wakeAt = next;
            if (next == Clock::time_point::max())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, next);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::shared_ptr<Watch::Entry>> m_entries;
    // When the thread wakes next by itself (max: only when told).
    Clock::time_point m_wakeAt = Clock::time_point::min();
    std::thread m_thread;
};

} // namespace

int openBoundMs()
{
    if (const int ms = g_testOpenMs)
        return ms;
    return 2 * kConnectTimeoutSeconds * 1000;
}

int statementBoundMs(const DbSettings &s)
{
    if (const int ms = g_testStatementMs)
        return ms;
    return int(std::min<qint64>(qint64(s.statementTimeoutSeconds) * 1000 + kStatementMarginMs, INT_MAX));
}

void setBoundsForTest(int openMs, int statementMs)
{
    g_testOpenMs = openMs;
    g_testStatementMs = statementMs;
}

namespace {

// An entry of this thread whose bound starts now. A connection being opened is one wait
// from here to its deadline; a known socket is looked at from a fraction of its bound on,
// and its wait is timed from the first look that sees it (look).
std::shared_ptr<Watch::Entry> started(int boundMs, bool opening)
{
    auto e = std::make_shared<Watch::Entry>();
    const Clock::time_point now = Clock::now();
    e->boundMs = boundMs;
    e->thread = pid_t(::syscall(SYS_gettid));
    e->start = now;
    e->deadline = now + std::chrono::milliseconds(boundMs);
    e->waitingSince = Clock::time_point::max();
    e->nextLook = opening ? e->deadline : now + lookEvery(boundMs);
    return e;
}

} // namespace

Watch::Watch(const QSqlDatabase &d, int boundMs)
{
    if (!d.isOpen() || !d.driver())
        return;
    const QVariant handle = d.driver()->handle();
    // The driver's handle names the client library's type by its struct (pg_conn*), or by
    // its typedef in other builds of Qt.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return;
    PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
    const int fd = conn ? PQsocket(conn) : -1;
    if (fd < 0)
        return;
    auto e = started(boundMs, false);
    e->fd = fd;
    e->ino = socketInode(fd, &e->dev);
    if (!e->ino)
        return;
    m_entry = std::move(e);
    Watchdog::instance().add(m_entry);
}

Watch Watch::opening(const QString &host, int port, int boundMs)
{
    Watch w;
    auto e = started(boundMs, true);
    e->port = port;
    // A name is resolved by the library; only an address given as such narrows the look.
    e->host = QHostAddress(QString(host).remove(QLatin1Char('[')).remove(QLatin1Char(']')));
    for (const auto &[fd, ino] : ownSockets())
        e->before.insert(ino);
    w.m_entry = std::move(e);
    Watchdog::instance().add(w.m_entry);
    return w;
}

Watch &Watch::operator=(Watch &&other) noexcept
{
    if (this != &other) {
        stop();
        m_entry = std::move(other.m_entry);
    }
    return *this;
}

Watch::~Watch() { stop(); }

void Watch::stop()
{
    if (m_entry)
        Watchdog::instance().remove(m_entry.get());
}

bool Watch::fired() const { return m_entry && m_entry->fired; }

} // namespace linkwatch
