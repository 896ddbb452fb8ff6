#pragma once
// A login to a PostgreSQL server in its own protocol (3.0), made as the client library
// makes it: the start-up request, then the password as the server asks for it (cleartext,
// MD5, or SCRAM-SHA-256 without channel binding). The library hands on only its text when
// a connection fails, never the server's error code; this login is how serverfault learns
// the code. Each wait on the socket is bounded by `waitMs`.

#include <QAbstractSocket>
#include <QString>

namespace pglogin {

// What the server answers a request for TLS on a connected socket: 'S' yes, 'N' no, 0 no
// answer. After "yes" the caller starts TLS on the socket; after "no" it goes on plain.
char tlsAnswer(QAbstractSocket &sock, int waitMs);

// What a login got on a connected socket, plain or with TLS already in place.
struct Answer {
    QString code;               // the SQLSTATE of the server's error
    bool passwordGiven = false; // the server asked for the password, and got it
    bool loggedIn = false;      // the server took the login
    bool cannotAnswer = false;  // it asked for a kind of login this check does not make
};

Answer login(QAbstractSocket &sock, const QString &user, const QString &password, const QString &database,
             int waitMs);

} // namespace pglogin
