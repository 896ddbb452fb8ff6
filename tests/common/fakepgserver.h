#pragma once
// A listener on 127.0.0.1 that answers each connection in the PostgreSQL protocol as a
// test scripts it, in a thread of its own: a stand-in for a server that takes no login, for
// one that does not behave, or for someone in the path between the client and a real
// server. The script gets the connection as a Peer; its reads and writes fail once the
// client has gone or the server is being destroyed, so an endless script ends then.
//
//   FakePgServer fake([](FakePgServer::Peer &peer) {
//       QByteArray startup;
//       if (peer.readPacket(&startup))
//           peer.send(FakePgServer::error("3D000", "database \"x\" does not exist"));
//   });
//   settings.port = fake.port();

#include <QByteArray>
#include <atomic>
#include <functional>
#include <thread>

class FakePgServer
{
public:
    class Peer
    {
    public:
        Peer(int fd, const std::atomic<bool> &stop) : m_fd(fd), m_stop(stop) {}
        // A packet without a type byte (the start-up and the TLS request): its body after
        // the length.
        bool readPacket(QByteArray *body);
        // A message of the client: its type and its payload.
        bool readMessage(char *type, QByteArray *payload);
        // The start-up packet's body, a request for TLS or GSS encryption before it
        // answered with a "no".
        bool readStartup(QByteArray *body);
        bool read(char *buf, qsizetype n);
        bool send(const QByteArray &bytes);
        // Reads and drops whatever the client sends until it goes or the server is being
        // destroyed: a server that never answers.
        void ignoreUntilGone();
        int fd() const { return m_fd; }
        bool stopping() const { return m_stop; }

    private:
        int m_fd;
        const std::atomic<bool> &m_stop;
    };
    using Script = std::function<void(Peer &)>;

    explicit FakePgServer(Script script);
    ~FakePgServer();
    int port() const { return m_port; }

    // Numbers as the protocol sends them (network byte order).
    static QByteArray int16(quint16 v);
    static QByteArray int32(quint32 v);
    // The server's messages.
    static QByteArray message(char type, const QByteArray &payload);
    static QByteArray auth(quint32 request, const QByteArray &rest = QByteArray());
    static QByteArray error(const QByteArray &code, const QByteArray &words);
    // Whether a start-up packet's body (Peer::readStartup) asks for that database.
    static bool asksForDatabase(const QByteArray &startup, const QByteArray &database);
    // A socket connected to 127.0.0.1:port, or -1.
    static int connectTo(int port);
    // Passes bytes both ways between two sockets until either side closes or `peer` stops.
    static void relay(Peer &peer, int other);

private:
    void serve();

    Script m_script;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
