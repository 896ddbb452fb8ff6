#pragma once
// Why a connection to the database server failed, in the system's words. The client
// library's own text is English (or in the language of the server's or the workstation's
// settings) and reads the same way for every cause, so the operator is told the cause in
// one sentence naming the server, and the library's text stays in the error's detail
// (DbError::driverText()).
//
// A cause is named only when something proves it; the library's text is never parsed,
// since its language varies. After a failed connection the server is asked again:
//  - The host name does not resolve, or nothing listens at host:port: said so.
//  - TLS is required and the server answers the TLS request with "no": TLS refused.
//  - A start-up request without a password gets the server's own error code (SQLSTATE):
//    3D000 no such database, 28xxx login refused, 42501 no right to connect, 53300 too
//    many connections, 57P01/57P02 shutting down, 57P03 not taking logins yet (the
//    server says this while starting up and while shutting down alike). Under
//    sslmode=prefer this request goes over TLS when the server offers it, as the driver's
//    did, so a user the server admits only over TLS is asked the same question.
//  - When the server asks for a password (or the settings require TLS, so nothing goes
//    over a plain link and no certificate is taken untested), the same login on the
//    server's own "postgres" database is tried; when it goes through, the catalogue
//    proves the rest: the database is not there, the user lacks the right to connect to
//    it, or it is at its connection limit. When that login fails too, the cause is taken
//    to be the login, which is an inference.
// Whatever is inferred or unknown keeps the library's text (the server's own words)
// beside the sentence; only a proven cause stands alone.

#include "core/database/dbsettings.h"

#include <QString>

namespace serverfault {

enum class Cause {
    Unreachable,
    UnknownHost,
    NotAcceptingYet,   // 57P03: starting up, shutting down or recovering
    ShuttingDown,      // 57P01/57P02
    NoDatabase,
    NoConnectRight,
    TooManyConnections,
    TlsRefused,
    LoginRefused,
    Other
};

struct Finding {
    Cause cause = Cause::Other;
    // Proven by the server's own code or a catalogue lookup; otherwise the message keeps
    // the library's text beside the sentence.
    bool proven = false;
};

// Asks the server of `s` why connecting to `database` failed. Quick: bounded waits on
// loopback or a local network, only run after a failure.
Finding diagnose(const DbSettings &s, const QString &database);
// The operator's sentence, beginning "无法连接数据库服务器 host:port：".
QString text(Cause cause, const DbSettings &s, const QString &database);
// The whole message: the sentence, and the library's text after it unless the cause is
// proven.
QString message(const Finding &finding, const DbSettings &s, const QString &database, const QString &driverText);

} // namespace serverfault
