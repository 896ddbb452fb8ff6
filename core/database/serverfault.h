#pragma once
// Why a connection to the database server failed, in the system's words. The client
// library's own text is English (or in the language of the server's or the workstation's
// settings) and reads the same way for every cause, so the operator is told the cause in
// one sentence naming the server, and the library's text stays in the error's detail
// (DbError::driverText()).
//
// The cause is not read from that text, whose language varies: after a failed connection
// the server is asked again in ways that need no login. Nothing listens at host:port: not
// reachable. TLS is required and the server answers the TLS request with "no": TLS
// refused. A start-up request without a password gets the server's own error code:
// starting up (57P03), database missing (3D000), login refused (28xxx). When the server
// asks for a password, the same login on the server's "postgres" database tells the rest:
// it goes through, so the database is missing; it does not, so the login is refused.
// When the settings require TLS nothing is sent over a plain link: only the TLS answer and
// a login made exactly as the settings say are used, and the other causes stay "other".

#include "core/database/dbsettings.h"

#include <QString>

namespace serverfault {

enum class Cause { Unreachable, Starting, NoDatabase, TlsRefused, LoginRefused, Other };

// Asks the server of `s` why connecting to `database` failed. Quick: bounded waits on
// loopback or a local network, only run after a failure.
Cause diagnose(const DbSettings &s, const QString &database);
// The operator's sentence, beginning "无法连接数据库服务器 host:port：".
QString text(Cause cause, const DbSettings &s, const QString &database);

} // namespace serverfault
