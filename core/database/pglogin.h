#pragma once
// A login to a PostgreSQL server in its own protocol (3.0), made as the client library
// makes it: the start-up request, then the password as the server asks for it (cleartext,
// MD5, or SCRAM-SHA-256 without channel binding). The library hands on only its text when
// a connection fails, never the server's error code; this login is how serverfault learns
// the code.
//
// Whoever answers may not be the server (where the sslmode does not check the server, anyone
// in the path can answer), so the login believes no more than the library would: every wait
// ends at one deadline the caller sets for the whole exchange; a message out of the
// protocol's order, a second challenge, a SCRAM iteration count far above any server's, or
// a server signature that does not prove the password ends it as `broken`; and nothing sent
// along with the answer to the request for TLS is read.

#include <QAbstractSocket>
#include <QDeadlineTimer>
#include <QString>

namespace pglogin {

// The most SCRAM iterations a login computes: far above PostgreSQL's 4096 and any count a
// shop's administrator would set, far below one that keeps the operator waiting (ten
// million take some twenty seconds).
constexpr int kMaxScramIterations = 500000;

enum class TlsAnswer {
    Yes,       // the caller starts TLS on the socket
    No,        // the caller goes on plain
    Unknown    // no answer in time, another one, or bytes sent after the "yes" in the clear
};

// What the server answers a request for TLS on a connected socket.
TlsAnswer tlsAnswer(QAbstractSocket &sock, const QDeadlineTimer &deadline);

// What a login got on a connected socket, plain or with TLS already in place.
struct Answer {
    QString code;               // the SQLSTATE of the server's error
    bool passwordGiven = false; // the server asked for the password, and got it
    bool loggedIn = false;      // the server took the login
    bool cannotAnswer = false;  // it asked for a kind of login this check does not make
    // Ended before the server said anything the login can stand by: the deadline, a message
    // out of order, a proof that fails, or a refusal that may stem from the password being
    // prepared otherwise than the server prepares it. Nothing of it counts.
    bool broken = false;
    // Broken because the server asked for more SCRAM iterations than kMaxScramIterations:
    // a password exchange that would keep the operator waiting.
    bool tooManyIterations = false;
};

Answer login(QAbstractSocket &sock, const QString &user, const QString &password, const QString &database,
             const QDeadlineTimer &deadline);

} // namespace pglogin
