/*
 * Runs a throwaway PostgreSQL cluster as the postgres user in a temporary folder. make() creates
 * and first starts it, and start(), stop() and beginStop() then drive pg_ctl on the same data
 * folder and port. enableTls() and prependHba() edit its configuration files and then restart it
 * through reload(). m_running records whether the last start succeeded, so stop() and the
 * destructor only act on a running server. Every command goes through asPostgres().
 */
#include "tests/common/ownserver.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <unistd.h>

bool OwnServer::make(QString *why, const QString &password)
{
    // The installed versions are sorted by name, and the last one is used for initdb and pg_ctl.
    const QStringList bins = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                                                    QDir::Name);
    // Root is needed because every command runs as postgres through runuser.
    if (bins.isEmpty() || ::geteuid() != 0) {
        *why = QStringLiteral("a server of its own needs root and the postgresql package");
        return false;
    }
    m_bin = QStringLiteral("/usr/lib/postgresql/") + bins.last() + QStringLiteral("/bin/");
    // The temporary folder is made by root, so it is handed to postgres before initdb can write
    // the data folder inside it.
    if (!m_dir.isValid() || QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres"), m_dir.path()}) != 0) {
        *why = QStringLiteral("no folder for the server");
        return false;
    }
    QStringList init{m_bin + QStringLiteral("initdb"), QStringLiteral("-D"), data(), QStringLiteral("-U"),
                     QStringLiteral("postgres"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("-E"),
                     QStringLiteral("UTF8"),
                     // A throwaway server, run with fsync off: its files need not reach the disk.
                     QStringLiteral("--no-sync")};
    // With no password every login is trusted. Otherwise local socket logins stay trusted and TCP
    // logins must give the password from the file.
    if (password.isEmpty()) {
        init << QStringLiteral("-A") << QStringLiteral("trust");
    } else {
        const QString pwFile = m_dir.path() + QStringLiteral("/pw");
        QFile f(pwFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(password.toUtf8() + '\n') < 0) {
            *why = QStringLiteral("no password file for the server");
            return false;
        }
        f.close();
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres"), pwFile});
        init << QStringLiteral("--auth-local=trust") << QStringLiteral("--auth-host=scram-sha-256")
             << QStringLiteral("--pwfile=") + pwFile;
    }
    if (asPostgres(init) != 0) {
        *why = QStringLiteral("initdb failed");
        return false;
    }
    // The port is drawn from 20000 to 39999. A start can fail when the port is taken, so up to
    // five ports are tried before giving up.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = 20000 + int(QRandomGenerator::global()->bounded(20000));
        if (start())
            return true;
    }
    *why = QStringLiteral("the server did not start");
    return false;
}

bool OwnServer::start()
{
    // -w waits until the server takes logins. -k puts the socket in the temporary folder, and the
    // server listens on loopback only.
    m_running = asPostgres({m_bin + QStringLiteral("pg_ctl"), QStringLiteral("-D"), data(), QStringLiteral("-l"),
                            m_dir.path() + QStringLiteral("/log"), QStringLiteral("-w"), QStringLiteral("-o"),
                            QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                                .arg(m_port)
                                .arg(m_dir.path()),
                            QStringLiteral("start")}) == 0;
    return m_running;
}

void OwnServer::stop()
{
    // Immediate mode drops open sessions without shutting them down. m_running is cleared even if
    // pg_ctl fails.
    if (m_running)
        asPostgres({m_bin + QStringLiteral("pg_ctl"), QStringLiteral("-D"), data(), QStringLiteral("-m"),
                    QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    m_running = false;
}

bool OwnServer::beginStop()
{
    // Smart mode with -W returns without waiting; m_running stays true.
    return asPostgres({m_bin + QStringLiteral("pg_ctl"), QStringLiteral("-D"), data(), QStringLiteral("-m"),
                       QStringLiteral("smart"), QStringLiteral("-W"), QStringLiteral("stop")}) == 0;
}

bool OwnServer::enableTls()
{
    // Made as the server's user, so that the key is its own and readable by it alone.
    if (asPostgres({QStringLiteral("openssl"), QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("ec"), QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                    QStringLiteral("-nodes"), QStringLiteral("-keyout"), data() + QStringLiteral("/server.key"),
                    QStringLiteral("-out"), data() + QStringLiteral("/server.crt"), QStringLiteral("-days"),
                    QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost")}) != 0 ||
        asPostgres({QStringLiteral("chmod"), QStringLiteral("600"), data() + QStringLiteral("/server.key")}) != 0)
        return false;
    QFile conf(data() + QStringLiteral("/postgresql.conf"));
    // The line is appended because the last setting in postgresql.conf wins over any earlier ssl
    // line.
    if (!conf.open(QIODevice::Append) || conf.write("\nssl = on\n") < 0)
        return false;
    conf.close();
    return reload();
}

bool OwnServer::prependHba(const QStringList &lines)
{
    QFile hba(data() + QStringLiteral("/pg_hba.conf"));
    if (!hba.open(QIODevice::ReadOnly))
        return false;
    const QByteArray rest = hba.readAll();
    hba.close();
    // The new lines are written before the old content, so they are matched first.
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) || hba.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n' + rest) < 0)
        return false;
    hba.close();
    return reload();
}

// Settings and pg_hba.conf read again. pg_ctl only signals: the server is restarted
// instead, so that the change is in force when this returns.
bool OwnServer::reload()
{
    stop();
    return start();
}

// The command becomes "runuser -u postgres -- args".
int OwnServer::asPostgres(QStringList args)
{
    args.prepend(QStringLiteral("--"));
    args.prepend(QStringLiteral("postgres"));
    args.prepend(QStringLiteral("-u"));
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("runuser"), args);
    // A run still going after two minutes, or one that crashed, gives -1; otherwise the result is
    // the command's exit code.
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
