#pragma once
// Which database backend the program uses, and how it reaches the server. Read from
// data/database.ini beside the databases; everything has a default, so a missing file
// means the embedded SQLite backend. Names in any case, one name=value a line, values as
// written (settingsfile.h); a comment is a line of its own starting with ";" or "#":
//
//   [database]
//   ; sqlite or postgresql
//   backend=postgresql
//   ; a name or an address (an IPv6 one with or without brackets: [::1])
//   host=127.0.0.1
//   port=5432
//   user=jxc
//   ; the database password (default: the built-in one); "..." keeps spaces at either end
//   password=...
//   ; put before every database name on the server (no "=" and no spaces)
//   prefix=
//   ; seconds a posting waits for records another workstation holds before it gives up
//   ; with a message (1 to 600)
//   lockwait=15
//   ; seconds one statement may run on the server before it is stopped (10 to 86400)
//   statementtimeout=1800
//   ; TLS towards the server, as libpq names it (disable, allow, prefer, require,
//   ; verify-ca, verify-full)
//   sslmode=prefer
//
// A file that is there but cannot be read as such lines (another section, an unknown or
// repeated name, a name outside [database]), or a value out of its range, is refused with
// a message naming the line: the program then opens no books at all.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

enum class Backend { Sqlite, Postgres };

// How long the program waits for a server that does not answer. A connection attempt ends
// after kConnectTimeoutSeconds; on an open connection the link is probed after
// kKeepaliveIdleSeconds of silence, every kKeepaliveIntervalSeconds, and given up after
// kKeepaliveCount probes without answer, or when data sent stays unacknowledged for
// kUserTimeoutSeconds.
constexpr int kConnectTimeoutSeconds = 10;
constexpr int kKeepaliveIdleSeconds = 20;
constexpr int kKeepaliveIntervalSeconds = 5;
constexpr int kKeepaliveCount = 4;
constexpr int kUserTimeoutSeconds = 40;

struct DbSettings {
    Backend backend = Backend::Sqlite;
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString user = QStringLiteral("jxc");
    QString password;   // filled with the default database password when not set
    QString prefix;
    int lockWaitSeconds = 15;
    // The server stops a statement that runs longer. Far above what one statement of a
    // year-end closing, a restore or a large import takes on years of books: it only ends
    // a wait that would otherwise have no end.
    int statementTimeoutSeconds = 1800;
    // PostgreSQL's own default: TLS when the server offers it.
    QString sslMode = QStringLiteral("prefer");
    // Empty when the file could be read as it stands; otherwise the message that says which
    // value is wrong. The program then opens no database at all: it never falls back to
    // other books on its own.
    QString problem;

    static QString defaultPassword();
    static QStringList sslModes();
    // Reads data/database.ini of the program folder.
    static DbSettings load();
    // The settings in force; load() at first use unless a test set them.
    static const DbSettings &current();
    static void setCurrent(const DbSettings &s);
    static void reset();   // next current() loads from the file again

    bool isPostgres() const { return backend == Backend::Postgres; }
    // A connection to `database` on the server, added under `connName` and not yet open:
    // the settings' login, bounded waits for the server (kConnectTimeoutSeconds and the
    // keepalives above), and TLS as the settings ask (the client library checks the value
    // again). Every server connection is made here.
    QSqlDatabase addServerConnection(const QString &connName, const QString &database) const;
    // The server database that holds a file-named database: "jxc_100002.mdb" -> prefix + "jxc_100002".
    QString serverDatabaseName(const QString &fileName) const;
};
