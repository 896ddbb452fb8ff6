#pragma once
// A bound of the program's own on every wait for the database server. The client library
// waits for an answer as long as the link stays open: keepalives are answered by the peer's
// kernel, and the user timeout never applies once what was sent was acknowledged, so
// something at the server's address that takes the login and then says nothing more (a
// pool waiting for a free slot, a server whose disk hangs, a proxy) would hold the program
// for ever. The driver's own opening (its login, then statements of its own) blocks inside
// the library, out of the program's reach.
//
// A Watch puts such a wait under a bound: should the thread that started it still wait for
// the server's answer when the bound has passed, a thread of its own shuts the
// connection's socket down (both ways), so that the library's wait ends at once with an
// error, and fired() tells the caller that the server did not answer in time (not that the
// link broke). The socket is known by its inode too, so a number the system has handed out
// again in the meantime is never touched.
//
// Only a wait counts. A watch may stay set after the answer has come (a select whose rows
// the caller reads later, or not at all), and a workstation may then sit in a dialog for
// hours: its connection is idle, not waiting, and is never cut. Whether the thread waits is
// seen from outside: the client library waits for its socket in poll(), and the system
// shows which call a thread is in and with which descriptors (/proc/self/task/<id>/syscall).
// The time counted is the time the thread has been seen waiting on that socket without a
// break; where the system does not show it, the whole time since the watch was set counts.

#include <QString>
#include <memory>

class QSqlDatabase;
struct DbSettings;

namespace linkwatch {

// How long a connection may take, from the first byte to the end of its session's
// settings: the client library's own connect_timeout twice over (it tries TLS and then a
// plain link under prefer and allow), so that only a server that answers nothing more ends
// here.
int openBoundMs();
// How long one statement waits for its answer: statementtimeout, after which the server
// itself stops it, and a margin for that answer to arrive.
int statementBoundMs(const DbSettings &s);
// A test's own bounds, so that a test waits a moment, not the real bounds (0: the real ones).
void setBoundsForTest(int openMs, int statementMs);

class Watch
{
public:
    Watch() = default;
    // The socket of an open server connection; nothing for any other connection.
    Watch(const QSqlDatabase &d, int boundMs);
    // A server connection about to be opened by this thread to `host`:`port` (the driver's
    // opening): the sockets that appear from now on and that this thread waits on (the
    // library may try a second link). Where the system does not show what a thread waits
    // on, the new sockets connected to that address and port.
    static Watch opening(const QString &host, int port, int boundMs);
    Watch(Watch &&) noexcept = default;
    Watch &operator=(Watch &&) noexcept;
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;
    ~Watch();

    // The bound passed while it was watched, and the socket was shut down.
    bool fired() const;
    bool watching() const { return bool(m_entry); }

    struct Entry;

private:
    void stop();
    std::shared_ptr<Entry> m_entry;
};

} // namespace linkwatch
