#pragma once
// A go-between on 127.0.0.1 for a PostgreSQL server on the same machine that counts the
// client's round trips: every simple query ('Q') and every Sync ('S') of the extended
// protocol makes the client wait for the server's answer once. Each connection is served
// in a thread of its own, so a program's several connections work through it at once.
//
//   CountingProxy proxy(serverPort);
//   settings.port = proxy.port();
//   proxy.reset();  ...  proxy.roundTrips()

#include <QByteArray>
#include <QStringList>
#include <atomic>
#include <list>
#include <mutex>
#include <thread>

class CountingProxy
{
public:
    explicit CountingProxy(int serverPort);
    ~CountingProxy();
    int port() const { return m_port; }

    void reset();
    int roundTrips() const { return m_roundTrips; }
    // The texts of the simple queries since the last reset, in order (PREPARE, EXECUTE,
    // DEALLOCATE and plain statements alike).
    QStringList queries() const;

private:
    void serve();
    void connection(int client);
    void counted(char type, const QByteArray &payload);

    int m_serverPort;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_roundTrips{0};
    mutable std::mutex m_mutex;
    QStringList m_queries;
    std::thread m_thread;
    std::list<std::thread> m_connections;
};
