#include "core/database/linkwatch.h"

#include "core/database/dbsettings.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <climits>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <libpq-fe.h>
#include <mutex>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace linkwatch {

using Clock = std::chrono::steady_clock;

struct Watch::Entry {
    Clock::time_point deadline;
    // A known socket: its number and its identity.
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    // A connection being opened: sockets to this port that were not there before.
    int port = 0;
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

// Whether the socket is connected to a server on `port`: over TCP, or through the socket
// file ".s.PGSQL.<port>" of a server on this computer.
bool toServerPort(int fd, int port)
{
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) != 0)
        return false;
    switch (peer.ss_family) {
    case AF_INET:
        return ntohs(reinterpret_cast<const sockaddr_in &>(peer).sin_port) == port;
    case AF_INET6:
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(peer).sin6_port) == port;
    case AF_UNIX: {
        const std::string path(reinterpret_cast<const sockaddr_un &>(peer).sun_path);
        const std::string file = ".s.PGSQL." + std::to_string(port);
        return path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0;
    }
    default:
        return false;
    }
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
            sooner = e->deadline < m_wakeAt;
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
    static void cut(Watch::Entry &e)
    {
        // Told before the socket goes: the waiting thread asks the moment its wait ends.
        e.fired = true;
        if (e.fd >= 0) {
            dev_t dev = 0;
            if (socketInode(e.fd, &dev) == e.ino && dev == e.dev)
                ::shutdown(e.fd, SHUT_RDWR);
        } else {
            for (const auto &[fd, ino] : ownSockets())
                if (!e.before.count(ino) && toServerPort(fd, e.port))
                    ::shutdown(fd, SHUT_RDWR);
        }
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
                // A known socket is shut once; an opening is looked at again for a second link.
                if (e->fired && e->fd >= 0)
                    continue;
                if (e->deadline <= now)
                    cut(*e);
                next = std::min(next, e->fired ? now + kRecheck : e->deadline);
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

Clock::time_point after(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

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
    auto e = std::make_shared<Entry>();
    e->fd = fd;
    e->ino = socketInode(fd, &e->dev);
    if (!e->ino)
        return;
    e->deadline = after(boundMs);
    m_entry = std::move(e);
    Watchdog::instance().add(m_entry);
}

Watch Watch::opening(int port, int boundMs)
{
    Watch w;
    auto e = std::make_shared<Entry>();
    e->port = port;
    for (const auto &[fd, ino] : ownSockets())
        e->before.insert(ino);
    e->deadline = after(boundMs);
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
