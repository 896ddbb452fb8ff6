/*
 * Forwards PostgreSQL connections from a loopback port to a server port and counts the client's
 * round trips. The constructor binds and starts a thread running serve, which accepts clients and
 * starts one connection thread for each. A connection thread answers encryption requests with "N"
 * and forwards the start-up packet. It then copies the server's bytes back in a second thread
 * while reading the client's stream message by message through counted. The count and the query
 * texts are shared under m_mutex, and the destructor sets m_stop, which every poll loop checks
 * each 100 ms.
 */
#include "tests/common/countingproxy.h"

#include "tests/common/fakepgserver.h"

#include <QtEndian>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Reads exactly n bytes, or fails once the peer has gone or `stop` is set.
bool readAll(int fd, char *buf, qsizetype n, const std::atomic<bool> &stop)
{
    for (qsizetype got = 0; got < n;) {
        if (stop)
            return false;
        pollfd p{fd, POLLIN, 0};
        // A 100 ms poll keeps the stop flag checked even while the peer is quiet.
        const int ready = ::poll(&p, 1, 100);
        if (ready < 0)
            return false;
        if (ready == 0)
            continue;
        const ssize_t r = ::recv(fd, buf + got, size_t(n - got), 0);
        if (r <= 0)
            return false;
        got += r;
    }
    return true;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    for (qsizetype sent = 0; sent < bytes.size();) {
        // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE.
        const ssize_t w = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        sent += w;
    }
    return true;
}

// A packet of the start-up phase: its length (four bytes, itself included) and body.
bool readPacket(int fd, QByteArray *packet, const std::atomic<bool> &stop)
{
    char len[4];
    if (!readAll(fd, len, 4, stop))
        return false;
    const quint32 n = qFromBigEndian<quint32>(len);
    // The length counts its own four bytes, so a value below 4 cannot be a packet; values above 1
    // MiB are refused as well.
    if (n < 4 || n > (1u << 20))
        return false;
    *packet = QByteArray(len, 4) + QByteArray(int(n - 4), '\0');
    return readAll(fd, packet->data() + 4, n - 4, stop);
}

} // namespace

CountingProxy::CountingProxy(int serverPort) : m_serverPort(serverPort)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The address is left with port 0, so the system picks a free port, which getsockname reads
    // back. On any failure the port stays 0 and no thread starts.
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_fd, 16) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return;
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { serve(); });
}

CountingProxy::~CountingProxy()
{
    // serve is joined before the connection threads, so no thread is added to m_connections while
    // it is walked.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (std::thread &t : m_connections)
        t.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void CountingProxy::reset()
{
    std::lock_guard lock(m_mutex);
    m_roundTrips = 0;
    m_queries.clear();
}

QStringList CountingProxy::queries() const
{
    std::lock_guard lock(m_mutex);
    return m_queries;
}

void CountingProxy::serve()
{
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int c = ::accept(m_fd, nullptr, nullptr);
        if (c >= 0)
            m_connections.emplace_back([this, c] { connection(c); });
    }
}

void CountingProxy::counted(char type, const QByteArray &payload)
{
    if (type != 'Q' && type != 'S')
        return;
    std::lock_guard lock(m_mutex);
    ++m_roundTrips;
    if (type == 'Q')
        m_queries << QString::fromUtf8(payload.constData());   // up to its closing NUL
}

void CountingProxy::connection(int client)
{
    constexpr quint32 kSslRequest = 80877103, kGssEncRequest = 80877104;
    const int server = FakePgServer::connectTo(m_serverPort);
    QByteArray packet;
    // The start-up: a request for encryption gets a "no", as from a server without TLS.
    bool started = server >= 0;
    // An encryption request is answered and the loop reads again. The first other packet is taken
    // as the start-up packet and leaves the loop in `packet`.
    while (started && (started = readPacket(client, &packet, m_stop))) {
        // The request code follows the 4-byte length; a shorter packet gets kind 0 and counts as
        // the start-up.
        const quint32 kind = packet.size() >= 8 ? qFromBigEndian<quint32>(packet.constData() + 4) : 0;
        if (kind != kSslRequest && kind != kGssEncRequest)
            break;
        started = sendAll(client, "N");
    }
    if (started && sendAll(server, packet)) {
        // The server's side is passed on as it comes; the client's message by message,
        // counted.
        std::thread back([&] {
            char buf[16384];
            while (!m_stop) {
                pollfd p{server, POLLIN, 0};
                const int ready = ::poll(&p, 1, 100);
                if (ready < 0)
                    break;
                if (ready == 0)
                    continue;
                const ssize_t r = ::recv(server, buf, sizeof buf, 0);
                if (r <= 0 || !sendAll(client, QByteArray(buf, int(r))))
                    break;
            }
            ::shutdown(client, SHUT_RDWR);
        });
        char head[5];
        while (readAll(client, head, 5, m_stop)) {
            // A typed message is one type byte, then a length that counts itself but not the type.
            // For example, 'Q' with "SELECT 1" and its NUL gives length 13.
            const quint32 n = qFromBigEndian<quint32>(head + 1);
            if (n < 4)
                break;
            QByteArray payload(int(n - 4), '\0');
            if (!readAll(client, payload.data(), n - 4, m_stop))
                break;
            // The message is counted before it is forwarded, so the count is in place by the time
            // the server can answer.
            counted(head[0], payload);
            if (!sendAll(server, QByteArray(head, 5) + payload))
                break;
        }
        ::shutdown(server, SHUT_RDWR);
        // The back thread captures this call's locals by reference, so it must be joined before
        // they go away; shutting the server socket first ends its recv.
        back.join();
    }
    if (server >= 0)
        ::close(server);
    ::close(client);
}
