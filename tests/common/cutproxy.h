#pragma once
// A TCP proxy on loopback between the program and a PostgreSQL server, which a test uses to
// break the link the way a network does: every link at once while the program is idle, new
// links refused, or at the next COMMIT (the COMMIT dropped before the server sees it, or
// passed on and its answer swallowed once the server has sent it), or to fall silent there
// (the COMMIT held back from the server, or passed on and its answer held back, and the
// link left open with nothing more passing either way: a server that stopped answering). It reads only the
// client's side of the protocol, enough to find a simple-query COMMIT; the client must not
// ask for TLS (sslmode=disable).
//
//   CutProxy proxy(serverPort);
//   settings.port = proxy.port();
//   proxy.atNextCommit(CutProxy::AtCommit::SwallowAnswer);

#include "core/database/dbsettings.h"

#include <atomic>
#include <memory>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

class CutProxy
{
public:
    enum class AtCommit { Pass, DropCommit, SwallowAnswer, HoldCommit, HoldAnswer };

    explicit CutProxy(int serverPort);
    ~CutProxy();
    CutProxy(const CutProxy &) = delete;
    CutProxy &operator=(const CutProxy &) = delete;

    // The loopback port to connect to (0 when the proxy could not listen).
    int port() const { return m_port; }
    // The settings `direct` with the server reached through the proxy (without TLS).
    DbSettings through(DbSettings direct) const
    {
        direct.host = QStringLiteral("127.0.0.1");
        direct.port = m_port;
        direct.sslMode = QStringLiteral("disable");
        return direct;
    }
    // What happens to the next COMMIT that any link carries; then back to Pass. With
    // thenRefuseNew, new links are refused from then on (the server out of reach).
    void atNextCommit(AtCommit what, bool thenRefuseNew = false);
    // The same for the next simple query whose text holds `text` in place of the COMMIT:
    // a statement that runs on its own (its own commit), such as one row's insert
    // ("EXECUTE" with a value only that row carries, as the driver sends a prepared one).
    void atNextQueryWith(const std::string &text, AtCommit what, bool thenRefuseNew = false);
    // Whether that COMMIT has come by (and was dealt with as asked).
    bool commitCut() const { return m_commitCut; }
    // New links are closed at once while on (a server out of reach).
    void refuseNew(bool on) { m_refuse = on; }
    // Closes every open link now, as a network that dropped while nobody talked.
    void cutAll() { m_cutAll = true; }
    // The same, once `ms` milliseconds have passed (while the program waits for an answer).
    void cutAllIn(int ms);

private:
    struct Link;
    void run();

    int m_serverPort;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_refuse{false};
    std::atomic<bool> m_cutAll{false};
    std::atomic<long long> m_cutAt{0};   // steady-clock milliseconds; 0: none
    std::atomic<bool> m_commitCut{false};
    std::atomic<bool> m_refuseAfterCommit{false};
    std::atomic<int> m_atCommit{int(AtCommit::Pass)};
    std::mutex m_matchMutex;
    std::string m_match;   // empty: the next COMMIT
    std::vector<std::unique_ptr<Link>> m_links;   // the proxy thread's alone
    std::thread m_thread;
};
