/*
 * Runs a loopback listener whose serve thread accepts one connection at a time and hands it,
 * wrapped in a Peer, to the test's script on that same thread. The next client is accepted only
 * after the script returns and the socket is closed. Peer's reads and sends check the server's
 * stop flag, so the destructor's m_stop ends a running script before the thread is joined. The
 * static helpers build server messages in the protocol's byte order and let a script connect
 * onward to another port and relay to it.
 */
#include "tests/common/fakepgserver.h"

#include <QtEndian>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

QByteArray FakePgServer::int16(quint16 v)
{
    QByteArray b(2, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray FakePgServer::int32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

bool FakePgServer::Peer::read(char *buf, qsizetype n)
{
    // A client that says nothing for this long has given up.
    constexpr int kSilenceMs = 10000;
    // waited counts every empty 100 ms poll over the whole read and is not reset when bytes
    // arrive, so a read gives up after a little over 10 s of silence in total.
    for (qsizetype got = 0, waited = 0; got < n;) {
        if (m_stop)
            return false;
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready < 0 || (ready == 0 && (waited += 100) > kSilenceMs))
            return false;
        if (ready == 0)
            continue;
        const ssize_t r = ::recv(m_fd, buf + got, size_t(n - got), 0);
        if (r <= 0)
            return false;
        got += r;
    }
    return true;
}

bool FakePgServer::Peer::readPacket(QByteArray *body)
{
    char head[4];
    if (!read(head, 4))
        return false;
    const quint32 length = qFromBigEndian<quint32>(head);
    // The length includes its own four bytes, so 8 gives a 4-byte body. Lengths over 100 000 are
    // refused.
    if (length < 4 || length > 100000)
        return false;
    body->resize(qsizetype(length - 4));
    return read(body->data(), body->size());
}

bool FakePgServer::Peer::readMessage(char *type, QByteArray *payload)
{
    return read(type, 1) && readPacket(payload);
}

bool FakePgServer::Peer::readStartup(QByteArray *body)
{
    constexpr quint32 kSslRequest = 80877103, kGssEncRequest = 80877104;
    while (readPacket(body)) {
        // The body must hold at least the 4-byte request or version code that is read next.
        if (body->size() < 4)
            return false;
        const quint32 kind = qFromBigEndian<quint32>(body->constData());
        if (kind != kSslRequest && kind != kGssEncRequest)
            return true;
        // Each encryption request gets "N", and the loop reads the next packet, which is either
        // the start-up packet or another request.
        if (!send("N"))
            return false;
    }
    return false;
}

bool FakePgServer::Peer::send(const QByteArray &bytes)
{
    for (qsizetype sent = 0; sent < bytes.size();) {
        if (m_stop)
            return false;
        const ssize_t w = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        sent += w;
    }
    return true;
}

void FakePgServer::Peer::ignoreUntilGone()
{
    char buf[4096];
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        // Returns on a poll error or when recv reports the client gone or failing; any data
        // received is dropped.
        if (ready < 0 || (ready > 0 && ::recv(m_fd, buf, sizeof buf, 0) <= 0))
            return;
    }
}

FakePgServer::FakePgServer(Script script) : m_script(std::move(script))
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_fd, 8) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return;
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { serve(); });
}

FakePgServer::~FakePgServer()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void FakePgServer::serve()
{
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int c = ::accept(m_fd, nullptr, nullptr);
        if (c < 0)
            continue;
        // The script runs on the serve thread, so connections are handled one after another.
        Peer peer(c, m_stop);
        m_script(peer);
        ::close(c);
    }
}

QByteArray FakePgServer::message(char type, const QByteArray &payload)
{
    // The length counts itself and the payload but not the type: message('Z', "I") gives 'Z', 00
    // 00 00 05, 'I'.
    return QByteArray(1, type) + int32(quint32(payload.size() + 4)) + payload;
}

QByteArray FakePgServer::auth(quint32 request, const QByteArray &rest)
{
    return message('R', int32(request) + rest);
}

QByteArray FakePgServer::error(const QByteArray &code, const QByteArray &words)
{
    // Each field is a code letter followed by a NUL-terminated text, and the extra NUL at the end
    // closes the field list.
    return message('E', QByteArray("SFATAL") + '\0' + "VFATAL" + '\0' + "C" + code + '\0' + "M" + words + '\0' + '\0');
}

bool FakePgServer::asksForDatabase(const QByteArray &startup, const QByteArray &database)
{
    // Start-up parameters are NUL-terminated name and value pairs, so the database name must match
    // a whole value, not just its start.
    return startup.contains(QByteArray("database") + '\0' + database + '\0');
}

int FakePgServer::connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

void FakePgServer::relay(Peer &peer, int other)
{
    char buf[16384];
    while (!peer.stopping()) {
        pollfd p[2]{{peer.fd(), POLLIN, 0}, {other, POLLIN, 0}};
        const int ready = ::poll(p, 2, 100);
        if (ready < 0)
            return;
        for (int i = 0; i < 2; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t r = ::recv(p[i].fd, buf, sizeof buf, 0);
            // The relay ends when either side closes or fails, or when a send does not pass on all
            // r bytes.
            if (r <= 0 || ::send(p[1 - i].fd, buf, size_t(r), MSG_NOSIGNAL) != r)
                return;
        }
    }
}
