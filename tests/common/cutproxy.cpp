/*
 * Runs one poll thread that accepts loopback clients, opens a server connection for each Link and
 * moves bytes both ways. The server's side passes through raw, while the client's side is split
 * into whole messages. This lets the first simple query that matches the armed text be dropped or
 * held, or have its answer swallowed or held. Tests arm that with atNextCommit or atNextQueryWith,
 * which store the text under m_matchMutex and the action in m_atCommit; the thread puts the action
 * back to Pass after one use and reports it through m_commitCut. cutAll, cutAllIn and refuseNew
 * only set atomics, which the thread reads on its next pass, within about 50 ms.
 */
#include "tests/common/cutproxy.h"

#include "tests/common/fakepgserver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr uint32_t kSslRequest = 80877103;
constexpr uint32_t kGssRequest = 80877104;

// Reads the big-endian 32-bit value at byte `at`; the caller has already checked that four bytes
// are there.
uint32_t be32(const std::vector<char> &b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return ntohl(v);
}

bool sendAll(int fd, const char *data, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        data += w;
        n -= size_t(w);
    }
    return true;
}

} // namespace

struct CutProxy::Link {
    int client = -1;
    int server = -1;
    bool startup = true;       // untyped packets until the startup packet has passed
    std::vector<char> pending;  // client bytes not yet forwarded (an unfinished message)
    bool closed = false;
    bool silent = false;        // open, but nothing passes any more: both sides' bytes dropped

    // The Link is only marked closed here; run erases it at the start of its next pass.
    void close()
    {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
        client = server = -1;
        closed = true;
    }
};

CutProxy::CutProxy(int serverPort) : m_serverPort(serverPort)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        ::listen(m_listen, 16) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return;
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { run(); });
}

CutProxy::~CutProxy()
{
    // The thread is joined before the links are closed, because m_links belongs to that thread
    // while it runs.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (auto &l : m_links)
        l->close();
    if (m_listen >= 0)
        ::close(m_listen);
}

void CutProxy::atNextCommit(AtCommit what, bool thenRefuseNew) { atNextQueryWith(std::string(), what, thenRefuseNew); }

void CutProxy::atNextQueryWith(const std::string &text, AtCommit what, bool thenRefuseNew)
{
    {
        std::lock_guard<std::mutex> lock(m_matchMutex);
        m_match = text;
    }
    m_commitCut = false;
    m_refuseAfterCommit = thenRefuseNew;
    // The action is stored last, after the text and the flags that go with it.
    m_atCommit = int(what);
}

namespace {
long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

void CutProxy::cutAllIn(int ms) { m_cutAt = nowMs() + ms; }

void CutProxy::run()
{
    while (!m_stop) {
        // A deadline that has come is cleared and turned into a cut of every link on this same
        // pass.
        if (const long long at = m_cutAt; at != 0 && nowMs() >= at) {
            m_cutAt = 0;
            m_cutAll = true;
        }
        if (m_cutAll.exchange(false))
            for (auto &l : m_links)
                l->close();
        // Closed links are removed before fds is built, so fds[1 + 2k] and fds[2 + 2k] are the
        // client and server of m_links[k].
        std::erase_if(m_links, [](const std::unique_ptr<Link> &l) { return l->closed; });

        std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
        for (auto &l : m_links) {
            fds.push_back({l->client, POLLIN, 0});
            fds.push_back({l->server, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), 50) <= 0)
            continue;

        if (fds[0].revents & POLLIN) {
            const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0 && m_refuse) {
                ::close(c);
            } else if (c >= 0) {
                auto l = std::make_unique<Link>();
                l->client = c;
                l->server = FakePgServer::connectTo(m_serverPort);
                if (l->server < 0)
                    l->close();
                // A link accepted here sits after the fds built for this pass, so the loop below,
                // bounded by fds, first reaches it on the next pass. A link whose server could not
                // be reached is added already closed and erased then.
                m_links.push_back(std::move(l));
            }
        }

        for (size_t i = 0; i + 1 < fds.size(); i += 2) {
            Link &l = *m_links[i / 2];
            if (l.closed)
                continue;
            char buf[65536];
            if (l.silent) {
                // A silent link reads and drops whatever either side sends, and closes only when
                // that side hangs up or fails.
                for (size_t side : {i + 1, i + 2})
                    if ((fds[side].revents & (POLLIN | POLLHUP | POLLERR)) &&
                        ::recv(fds[side].fd, buf, sizeof buf, 0) <= 0)
                        l.close();
                continue;
            }
            // Server to client: passed on as it comes.
            if (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(l.server, buf, sizeof buf, 0);
                if (n <= 0 || !sendAll(l.client, buf, size_t(n))) {
                    l.close();
                    continue;
                }
            }
            if (!(fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(l.client, buf, sizeof buf, 0);
            if (n <= 0) {
                l.close();
                continue;
            }
            l.pending.insert(l.pending.end(), buf, buf + n);
            // Whole messages go on one by one; a COMMIT may be dealt with on its own.
            size_t at = 0;
            while (!l.closed) {
                // Until the start-up packet has passed, packets have no type byte and the length
                // is at offset 0; after it, a type byte comes first. For example, the query
                // "COMMIT" is 'Q' with length 11 (4, 6 letters and a NUL), size 12.
                const size_t head = l.startup ? 0 : 1;
                if (l.pending.size() - at < head + 4)
                    break;
                const size_t size = head + be32(l.pending, at + head);
                if (l.pending.size() - at < size)
                    break;
                bool commit = false;
                if (l.startup) {
                    const uint32_t code = be32(l.pending, at + 4);
                    // Only an SSL or GSS encryption request keeps the link in the start-up phase,
                    // because the start-up packet still follows it.
                    l.startup = code == kSslRequest || code == kGssRequest;
                } else if (l.pending[at] == 'Q') {
                    // The query text after the 5-byte head, with its closing NUL.
                    const std::string q(l.pending.data() + at + 5, size - 5);
                    std::lock_guard<std::mutex> lock(m_matchMutex);
                    // With no text armed, only a query that starts with COMMIT or commit matches
                    // (rfind at 0 tests a prefix); otherwise any query that contains the text
                    // matches.
                    commit = m_match.empty() ? q.rfind("COMMIT", 0) == 0 || q.rfind("commit", 0) == 0
                                             : q.find(m_match) != std::string::npos;
                }
                const auto what = AtCommit(m_atCommit.load());
                if (commit && what == AtCommit::HoldCommit) {
                    // Each action applies once: the first matching query on any link sets it back
                    // to Pass.
                    m_atCommit = int(AtCommit::Pass);
                    // The COMMIT is not sent; since the link is now silent, nothing after it
                    // passes either.
                    l.silent = true;
                    m_commitCut = true;
                    break;
                }
                if (commit && what == AtCommit::DropCommit) {
                    m_atCommit = int(AtCommit::Pass);
                    if (m_refuseAfterCommit)
                        m_refuse = true;
                    // Told before the close: the client wakes at the close and its test
                    // may ask at once.
                    m_commitCut = true;
                    l.close();
                    break;
                }
                // Messages before and after a match go on one at a time, each one whole.
                if (!sendAll(l.server, l.pending.data() + at, size)) {
                    l.close();
                    break;
                }
                at += size;
                if (commit && what == AtCommit::HoldAnswer) {
                    m_atCommit = int(AtCommit::Pass);
                    // The server has committed once it answers; the answer stays here.
                    pollfd p{l.server, POLLIN, 0};
                    ::poll(&p, 1, 5000);
                    // Once the answer is readable, or after 5 s, the link falls silent, so the
                    // silent branch reads the waiting answer and drops it.
                    l.silent = true;
                    m_commitCut = true;
                    break;
                }
                if (commit && what == AtCommit::SwallowAnswer) {
                    m_atCommit = int(AtCommit::Pass);
                    // The server has committed once it answers; the answer goes nowhere.
                    pollfd p{l.server, POLLIN, 0};
                    ::poll(&p, 1, 5000);
                    // With thenRefuseNew, links that arrive later are refused as well.
                    if (m_refuseAfterCommit)
                        m_refuse = true;
                    m_commitCut = true;
                    l.close();
                }
            }
            // Sent messages are removed, and a partial message at the end stays in pending until
            // the rest arrives.
            if (!l.closed)
                l.pending.erase(l.pending.begin(), l.pending.begin() + long(at));
        }
    }
}
