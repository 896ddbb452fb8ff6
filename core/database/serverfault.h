#pragma once
// Why a connection to the database server failed, in the system's words. The client
// library's own text is English (or in the language of the server's or the workstation's
// settings) and reads the same way for every cause, so the operator is told the cause in
// one sentence naming the server, and the library's text stays in the error's detail
// (DbError::driverText()).
//
// A cause is named only when something proves it: the server's own code, its catalogue or
// the client's own check. The library's text is never parsed, since its language varies.
// After a failed connection:
//  - A host that is empty or a folder means the server's socket file on this computer:
//    when there is none, said so. The host name does not resolve, or nothing listens at
//    host:port: said so.
//  - TLS is required and the server answers the TLS request with "no": TLS refused. Under
//    verify-ca/verify-full without the trusted certificates (~/.postgresql/root.crt, or
//    PGSSLROOTCERT) the client refuses before any login: said so.
//  - Otherwise the login is made again as the driver made it (the same user and password,
//    cleartext, MD5 or SCRAM-SHA-256), over the same kind of link: TLS under prefer when
//    the server offers it and under allow once the plain login is refused (the driver's
//    last try); under require, verify-ca and verify-full over TLS with the server's
//    certificate checked as the driver checks it (nothing goes over a plain link, and no
//    certificate is taken that the driver would not take). The server's own error code
//    (SQLSTATE) then says what it refused: 3D000 no such database, 42501 no right to
//    connect, 57P01/57P02 shutting down, 28xxx the login (proven when refused before a
//    password was asked; after it a wrong password and an unknown user read alike), 57P03
//    not taking logins yet (said while starting up and while shutting down alike), 53300
//    a connection limit: the database's, the user's or the server's. The catalogue, read
//    through the same login on the server's own "postgres" database, proves the
//    database's limit; the other two keep the server's words.
//  - When the server asks for a login this check cannot make, or the driver would use
//    files it does not (a client certificate, a revocation list), that login on
//    "postgres" is tried; when it goes through, the catalogue proves the rest: the
//    database is not there, the user lacks the right to connect to it, or it is at its
//    connection limit. When that login fails too, the cause is taken to be the login,
//    which is an inference.
// Whatever is inferred or unknown keeps the library's text (the server's own words)
// beside the sentence; only a proven cause stands alone.

#include "core/database/dbsettings.h"

#include <QString>

namespace serverfault {

enum class Cause {
    Unreachable,
    UnknownHost,
    NoLocalServer,     // host empty or a folder: no socket file of the server there
    NotAcceptingYet,   // 57P03: starting up, shutting down or recovering
    ShuttingDown,      // 57P01/57P02
    NoDatabase,
    NoConnectRight,
    TooManyConnections,   // the database's limit, which the catalogue shows
    ConnectionLimit,      // 53300: the database's, the role's or the server's limit
    TlsRefused,
    NoRootCertificate,    // verify-ca/verify-full without the certificates to check by
    LoginRefused,
    // The server asks the password exchange for more SCRAM iterations than the program
    // computes: a login that keeps the operator waiting (said when the driver's own login
    // ran that long).
    SlowLogin,
    Other,                // the server refused with a code that names none of these
    // The server takes the very login the driver's failed (no code refused it): what ended
    // the driver's was the link, which broke half-way ("server closed the connection
    // unexpectedly"). An inference: the driver's words stay beside it.
    LinkLost,
    Unknown               // nothing tells who refused: the driver's words say it
};

struct Finding {
    Cause cause = Cause::Unknown;
    // Proven by the server's own code or a catalogue lookup; otherwise the message keeps
    // the library's text beside the sentence.
    bool proven = false;
};

// Asks the server of `s` why connecting to `database` failed; only run after a failure.
// It ends within one deadline of a few seconds whatever answers; whatever ends it early
// (the deadline, an answer out of the protocol's order or that proves nothing, bytes sent
// in the clear with the server's "yes" to TLS) leaves the cause Unknown, told in the
// driver's words.
Finding diagnose(const DbSettings &s, const QString &database);
// The server as every message names it: "host:port", "[::1]:5432" for an IPv6 address,
// "（本机）:5432" for the server on this computer (an empty host).
QString address(const DbSettings &s);
// The operator's sentence, beginning "无法连接数据库服务器 host:port：".
QString text(Cause cause, const DbSettings &s, const QString &database);
// The whole message: the sentence, and the library's text after it (quoted) unless the
// cause is proven.
QString message(const Finding &finding, const DbSettings &s, const QString &database, const QString &driverText);
// The server's (or the client library's) own words as a message quotes them after the
// program's sentence: marked as the answer, in quotes, without control or formatting
// characters (line breaks become spaces, nothing can reorder or hide text), and cut to a
// few hundred characters. Whoever answers at the server's address writes them, so they
// are never the program's own message.
QString quoted(const QString &words);

} // namespace serverfault
