#pragma once
// A PostgreSQL server of a test's own on loopback, which the test may stop and start again
// (the test command's shared server must stay up for the other tests). Needs root and the
// postgresql package; make() says why not when it cannot be had, for a QSKIP.
//
//   OwnServer server;
//   if (!server.make(&why)) QSKIP(qPrintable(why));
//   ... port(), stop(), start() ...

#include <QString>
#include <QStringList>
#include <QDir>
#include <QTemporaryDir>

class OwnServer
{
public:
    ~OwnServer() { stop(); }

    // An empty password: every login is trusted. Otherwise the user postgres has it, and a
    // login over TCP must give it.
    bool make(QString *why, const QString &password = QString());
    bool start();
    // As a crash or a pulled cable would: no goodbye to the sessions.
    void stop();
    // As an administrator's "pg_ctl stop" does while sessions are open: the server takes no
    // new logins and goes down once the last session has ended. Returns at once.
    bool beginStop();
    // TLS with a self-signed certificate for "localhost", and pg_hba.conf lines put before
    // the others (the first line that matches a login decides); both take effect at once.
    bool enableTls();
    bool prependHba(const QStringList &lines);
    int port() const { return m_port; }
    // The self-signed certificate enableTls() made: the one certificate a client need trust.
    QString certificate() const { return data() + QStringLiteral("/server.crt"); }

private:
    QString data() const { return m_dir.path() + QStringLiteral("/data"); }
    static int asPostgres(QStringList args);
    bool reload();

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/jxc_ownpg_XXXXXX")};
    QString m_bin;
    int m_port = 0;
    bool m_running = false;
};
