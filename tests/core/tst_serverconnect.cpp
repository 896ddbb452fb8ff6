// A connection the database server does not take: each cause reads as its own sentence
// in the system's words naming host:port, and the driver's text stays in the detail.
// Against a server of the test's own (SCRAM and MD5 logins, TLS offered, one user admitted
// over TLS only, one at its connection limit, one that may not connect to "postgres") and,
// for a server still starting up, without TLS or with every connection taken, a listener
// that answers as such a server does.

#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/database/serverfault.h"
#include "tests/common/fakepgserver.h"
#include "tests/common/ownserver.h"
#include "tests/common/testenv.h"

#include <QSqlQuery>
#include <QtEndian>
#include <QtTest>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {

// A script for a server that takes no login: "no" to a request for TLS or GSS encryption,
// then its error to the start-up request (57P03 while starting up; 53300 with all its
// connections taken).
FakePgServer::Script refusing(const QByteArray &code, const QByteArray &words)
{
    return [code, words](FakePgServer::Peer &peer) {
        QByteArray startup;
        if (peer.readStartup(&startup))
            peer.send(FakePgServer::error(code, words));
    };
}

// A server that asks the program's own login on the books for a kind of login it does not
// make (GSSAPI), and passes a login on "postgres" on to the server at `port`: there the
// diagnosis asks the catalogue through the client library.
FakePgServer::Script gssapiOnTheBooks(int port)
{
    return [port](FakePgServer::Peer &client) {
        QByteArray startup;
        if (!client.readStartup(&startup))
            return;
        if (!FakePgServer::asksForDatabase(startup, "postgres")) {
            client.send(FakePgServer::auth(7));
            return;
        }
        std::atomic<bool> never{false};
        FakePgServer::Peer server(FakePgServer::connectTo(port), never);
        QByteArray length(4, '\0');
        qToBigEndian<quint32>(quint32(startup.size() + 4), length.data());
        if (server.fd() >= 0 && server.send(length + startup))
            FakePgServer::relay(client, server.fd());
        if (server.fd() >= 0)
            ::close(server.fd());
    };
}

const QString kPassword = QStringLiteral("own-server-pw");

// The file of certificates the client library trusts: in the account's home folder.
QString rootCertificate()
{
    const passwd *account = ::getpwuid(::geteuid());
    return QFile::decodeName(account ? account->pw_dir : "") + QStringLiteral("/.postgresql/root.crt");
}

// Statements run as the server's superuser on its "postgres" database.
bool runAsAdmin(const DbSettings &admin, const QStringList &statements)
{
    const QString name = QStringLiteral("setup");
    bool ok = true;
    {
        QSqlDatabase d = admin.addServerConnection(name, QStringLiteral("postgres"));
        ok = d.open();
        for (const QString &sql : statements)
            ok = ok && QSqlQuery(d).exec(sql);
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool loginWorks(const DbSettings &s)
{
    const QString name = QStringLiteral("probe");
    bool ok = false;
    {
        QSqlDatabase d = s.addServerConnection(name, QStringLiteral("postgres"));
        ok = d.open();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

class TestServerConnect : public QObject
{
    Q_OBJECT
    OwnServer m_server;
    FakePgServer m_starting{refusing("57P03", "the database system is starting up")};
    FakePgServer m_full{refusing("53300", "sorry, too many clients already")};
    DbSettings m_own;

private slots:
    void initTestCase()
    {
        testenv::init();
        qunsetenv("PGSSLROOTCERT");   // the certificates are looked for where they are by default
        QString why;
        if (!m_server.make(&why, kPassword))
            QSKIP(qPrintable(why));
        QVERIFY(m_starting.port() > 0 && m_full.port() > 0);
        m_own.backend = Backend::Postgres;
        m_own.host = QStringLiteral("127.0.0.1");
        m_own.port = m_server.port();
        m_own.user = QStringLiteral("postgres");
        m_own.password = kPassword;
        m_own.prefix = QStringLiteral("conn_");
        DbSettings::setCurrent(m_own);
        db::createDatabase(QStringLiteral("jxc.mdb"));
        // Books that exist but that the clerks may not open; a clerk is no superuser, for
        // whom neither the right nor the limit would count.
        QVERIFY(runAsAdmin(m_own, {QStringLiteral("create role clerk login password 'clerk-pw'"),
                                   QStringLiteral("create role tlsclerk login password 'tls-pw'"),
                                   QStringLiteral("create database conn_revoked"),
                                   QStringLiteral("revoke connect on database conn_revoked from public"),
                                   QStringLiteral("create database conn_full connection limit 0"),
                                   QStringLiteral("create role limitclerk login password 'limit-pw' connection limit 0"),
                                   // outsider may not connect to the server's own database,
                                   // where the program looks up what the server refused.
                                   QStringLiteral("create role outsider login password 'out-pw'"),
                                   // Passwords SCRAM prepares otherwise than as written:
                                   // ASCII stays, a soft hyphen goes, and where the result
                                   // holds a tab the server takes the password as written.
                                   QStringLiteral("create role tabclerk login password 'tab\there'"),
                                   QStringLiteral("create role hyphenclerk login password 'soft\u00ADhyphen'"),
                                   QStringLiteral("create role widthclerk login password 'ｆｕｌｌ\twidth'"),
                                   QStringLiteral("set password_encryption = 'md5'"),
                                   QStringLiteral("create role md5clerk login password 'md5-pw'"),
                                   QStringLiteral("revoke connect on database postgres from public"),
                                   QStringLiteral("grant connect on database postgres to clerk, tlsclerk, md5clerk")}));
        // tlsclerk is admitted over TLS only.
        QVERIFY2(m_server.enableTls() &&
                     m_server.prependHba({QStringLiteral("hostnossl all tlsclerk 127.0.0.1/32 reject"),
                                      QStringLiteral("host all md5clerk 127.0.0.1/32 md5")}),
                 "the test server's TLS needs the openssl tool");
    }
    void cleanup()
    {
        qunsetenv("PGSSLROOTCERT");
        db::closeAll();
        DbSettings::setCurrent(m_own);
    }
    void cleanupTestCase()
    {
        DbSettings::reset();
    }

    // The good settings connect: what the other rows change is the cause.
    void ownServerConnects()
    {
        db::connectDb(QStringLiteral("jxc.mdb"));
        QCOMPARE(db::getSqlValue(QStringLiteral("select current_database()")), QStringLiteral("conn_jxc"));
    }

    // Each cause its sentence. A cause the server named by its code, or the catalogue
    // proved, stands alone; one that is inferred carries the server's words after it.
    void eachCauseItsSentence_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sentence");    // after "无法连接数据库服务器 host:port："
        QTest::addColumn<QString>("serverSays");  // empty: the cause is proven, no driver text follows
        const QString missing = QStringLiteral("服务器上没有数据库 conn_jxc_100009，请确认这个帐套已经建立、"
                                               "设置文件中的 prefix 正确。");
        const QString refused = QStringLiteral("服务器拒绝用户 %1 登录，请确认设置文件中的用户名和密码正确、"
                                               "服务器允许这台电脑登录。");
        const QString noRight = QStringLiteral("用户 %1 没有连接数据库 conn_revoked 的权限，请服务器的管理员授予这个权限。");
        const QString notNow = QStringLiteral("服务器正在启动或关闭，现在不接受登录，请稍等片刻再试。");
        QTest::newRow("server starting up") << "starting" << "postgres" << "jxc.mdb" << notNow << "starting up";
        QTest::newRow("database missing") << "" << "postgres" << "jxc_100009.mdb" << missing << "";
        QTest::newRow("CONNECT revoked") << "" << "clerk" << "revoked.mdb" << noRight.arg("clerk") << "";
        QTest::newRow("connection limit 0")
            << "" << "clerk" << "full.mdb"
            << "数据库 conn_full 的连接数已经达到服务器允许的上限，请稍后再试，或请服务器的管理员提高连接数的上限。"
            << "";
        QTest::newRow("TLS-only user, database missing") << "" << "tlsclerk" << "jxc_100009.mdb" << missing << "";
        QTest::newRow("TLS-only user, CONNECT revoked")
            << "" << "tlsclerk" << "revoked.mdb" << noRight.arg("tlsclerk") << "";
        QTest::newRow("TLS-only user, wrong password")
            << "password" << "tlsclerk" << "jxc.mdb" << refused.arg("tlsclerk") << "tlsclerk";
        QTest::newRow("TLS-only user refused over a plain link")
            << "sslmode=disable" << "tlsclerk" << "jxc.mdb" << refused.arg("tlsclerk") << "";
        // The look-up on "postgres" is refused too, yet the server's own code to the login
        // names what it refused: not the password.
        QTest::newRow("no CONNECT on postgres, database missing") << "" << "outsider" << "jxc_100009.mdb" << missing
                                                                 << "";
        QTest::newRow("no CONNECT on postgres, CONNECT revoked")
            << "" << "outsider" << "revoked.mdb" << noRight.arg("outsider") << "";
        QTest::newRow("tab in the password, database missing") << "" << "tabclerk" << "jxc_100009.mdb" << missing << "";
        QTest::newRow("soft hyphen in the password, database missing")
            << "" << "hyphenclerk" << "jxc_100009.mdb" << missing << "";
        // The server took this password as written or as prepared, and only SASLprep's full
        // tables tell which: the diagnosis does not guess, and the driver's words tell.
        QTest::newRow("full-width letters and a tab in the password, database missing")
            << "" << "widthclerk" << "jxc_100009.mdb"
            << "没能连接数据库 conn_jxc_100009，原因见下面数据库驱动程序的回答，请把它交给服务器的管理员。"
            << "does not exist";
        // Someone in the path answers the request for TLS with the server's "yes" and, in
        // the clear, an error of its own, then passes the genuine TLS on: nothing of it is
        // believed, as the driver believes nothing of it.
        QTest::newRow("an error sent in the clear with the TLS yes")
            << "inject" << "postgres" << "jxc.mdb"
            << "没能连接数据库 conn_jxc，原因见下面数据库驱动程序的回答，请把它交给服务器的管理员。"
            << "unencrypted data";
        QTest::newRow("md5 login, database missing") << "" << "md5clerk" << "jxc_100009.mdb" << missing << "";
        // Under allow the driver asks over TLS after the plain login is refused: its last
        // answer, and the one told, is over TLS.
        QTest::newRow("sslmode=allow, TLS-only user, database missing")
            << "sslmode=allow" << "tlsclerk" << "jxc_100009.mdb" << missing << "";
        // The server asks for a login this check cannot make: the catalogue proves the cause.
        QTest::newRow("GSSAPI asked, database missing") << "gssapi" << "clerk" << "jxc_100009.mdb" << missing << "";
        QTest::newRow("GSSAPI asked, CONNECT revoked") << "gssapi" << "clerk" << "revoked.mdb" << noRight.arg("clerk")
                                                       << "";
        QTest::newRow("GSSAPI asked, connection limit 0")
            << "gssapi" << "clerk" << "full.mdb"
            << "数据库 conn_full 的连接数已经达到服务器允许的上限，请稍后再试，或请服务器的管理员提高连接数的上限。"
            << "";
        // Three limits share one code; the catalogue proves only the database's (above).
        const QString limit = QStringLiteral("连接数已经达到上限（数据库、用户或整个服务器的上限之一，见下面服务器的回答），"
                                             "请稍后再试，或请服务器的管理员提高这个上限。");
        QTest::newRow("user at its connection limit") << "" << "limitclerk" << "jxc.mdb" << limit
                                                      << "too many connections for role";
        QTest::newRow("server at its connection limit") << "full" << "postgres" << "jxc.mdb" << limit
                                                        << "sorry, too many clients already";
        // The client refuses before any login: said as the client found it.
        for (const char *mode : {"verify-ca", "verify-full"})
            QTest::newRow(mode) << mode << "postgres" << "jxc.mdb"
                                << QStringLiteral("设置要求验证服务器的证书（sslmode=%1），但这台电脑上没有受信任的证书文件 "
                                                  "%2，所以没有登录。请把服务器的根证书放到这个位置，或改正设置文件中的 sslmode。")
                                       .arg(mode, rootCertificate())
                                << "";
        // Under an sslmode that requires TLS the login is asked over TLS, the certificate
        // checked as the driver checks it.
        QTest::newRow("require, database missing") << "sslmode=require" << "postgres" << "jxc_100009.mdb" << missing
                                                   << "";
        QTest::newRow("require, no CONNECT on postgres, CONNECT revoked")
            << "sslmode=require" << "outsider" << "revoked.mdb" << noRight.arg("outsider") << "";
        QTest::newRow("verify-ca trusting the server, database missing")
            << "trusted verify-ca" << "postgres" << "jxc_100009.mdb" << missing << "";
        // The certificate is for "localhost": the driver refuses it for 127.0.0.1 and says so.
        QTest::newRow("verify-full, certificate for another name")
            << "trusted verify-full" << "postgres" << "jxc.mdb"
            << "没能连接数据库 conn_jxc，原因见下面数据库驱动程序的回答，请把它交给服务器的管理员。"
            << "does not match host name";
        QTest::newRow("empty host")
            << "nohost" << "postgres" << "jxc.mdb"
            << QStringLiteral("设置文件中的 host 是空的，本系统就连接这台电脑上的数据库服务器，但这台电脑上没有这样的服务器"
                              "（没有 /var/run/postgresql/.s.PGSQL.%1），请在 host 中写数据库服务器的地址。")
                   .arg(m_server.port())
            << "";
        QTest::newRow("IPv6 address") << "ipv6" << "postgres" << "jxc.mdb"
                                      << "服务器没有应答，请确认服务器已经启动、地址和端口正确、网络畅通。" << "";
        QTest::newRow("sslmode=require without TLS")
            << "require" << "postgres" << "jxc.mdb"
            << "设置要求加密连接（sslmode=require），但服务器不接受加密连接，请在服务器上启用 SSL，"
               "或改正设置文件中的 sslmode。"
            << "";
        QTest::newRow("wrong password") << "password" << "postgres" << "jxc.mdb" << refused.arg("postgres")
                                        << "postgres";
        QTest::newRow("unknown user") << "" << "nobody" << "jxc.mdb" << refused.arg("nobody") << "nobody";
        QTest::newRow("unresolvable host")
            << "host" << "postgres" << "jxc.mdb"
            << "找不到主机 db.jxc.invalid，这个名称查不到地址，请确认设置文件中的 host 正确、这台电脑的域名解析正常。"
            << "";
        // Last two: the server stays down afterwards.
        QTest::newRow("server shutting down") << "shutdown" << "postgres" << "jxc.mdb" << notNow << "shutting down";
        QTest::newRow("server stopped") << "stop" << "postgres" << "jxc.mdb"
                                        << "服务器没有应答，请确认服务器已经启动、地址和端口正确、网络畅通。" << "";
    }

    void eachCauseItsSentence()
    {
        QFETCH(QString, change);
        QFETCH(QString, user);
        QFETCH(QString, file);
        QFETCH(QString, sentence);
        QFETCH(QString, serverSays);
        DbSettings s = m_own;
        s.user = user;
        const QHash<QString, QString> passwords{{"clerk", "clerk-pw"},
                                                {"tlsclerk", "tls-pw"},
                                                {"limitclerk", "limit-pw"},
                                                {"outsider", "out-pw"},
                                                {"md5clerk", "md5-pw"},
                                                {"tabclerk", QStringLiteral("tab\there")},
                                                {"hyphenclerk", QStringLiteral("soft\u00ADhyphen")},
                                                {"widthclerk", QStringLiteral("ｆｕｌｌ\twidth")}};
        s.password = passwords.value(user, kPassword);
        QSqlDatabase session;
        std::unique_ptr<FakePgServer> inPath;
        if (change == QLatin1String("inject")) {
            inPath = std::make_unique<FakePgServer>([port = m_server.port()](FakePgServer::Peer &client) {
                std::atomic<bool> never{false};
                FakePgServer::Peer server(FakePgServer::connectTo(port), never);
                QByteArray request, length(4, '\0');
                char answer = 0;
                if (server.fd() < 0 || !client.readPacket(&request))
                    return;
                qToBigEndian<quint32>(quint32(request.size() + 4), length.data());
                if (server.send(length + request) && server.read(&answer, 1) &&
                    client.send(answer + FakePgServer::error("3D000", "database \"conn_jxc\" does not exist")))
                    FakePgServer::relay(client, server.fd());
                ::close(server.fd());
            });
            s.port = inPath->port();
            s.sslMode = QStringLiteral("require");
        } else if (change == QLatin1String("gssapi")) {
            inPath = std::make_unique<FakePgServer>(gssapiOnTheBooks(m_server.port()));
            s.port = inPath->port();
        } else if (change == QLatin1String("starting")) {
            s.port = m_starting.port();
        } else if (change == QLatin1String("require")) {
            // The stand-in server says "no" to TLS, as a server without it does.
            s.port = m_starting.port();
            s.sslMode = QStringLiteral("require");
        } else if (change.startsWith(QLatin1String("sslmode="))) {
            s.sslMode = change.mid(8);
        } else if (change.startsWith(QLatin1String("verify-"))) {
            if (QFileInfo::exists(rootCertificate()))
                QSKIP("this account trusts certificates of its own");
            s.sslMode = change;
        } else if (change.startsWith(QLatin1String("trusted "))) {
            qputenv("PGSSLROOTCERT", QFile::encodeName(m_server.certificate()));
            s.sslMode = change.mid(8);
        } else if (change == QLatin1String("full")) {
            s.port = m_full.port();
        } else if (change == QLatin1String("nohost")) {
            s.host.clear();
        } else if (change == QLatin1String("ipv6")) {
            s.host = QStringLiteral("::1");   // the server listens on 127.0.0.1 only
        } else if (change == QLatin1String("password")) {
            s.password = QStringLiteral("not-the-password");
        } else if (change == QLatin1String("host")) {
            s.host = QStringLiteral("db.jxc.invalid");   // never resolves: no network is asked
        } else if (change == QLatin1String("shutdown")) {
            // An open session keeps the server going down but still up.
            session = m_own.addServerConnection(QStringLiteral("session"), QStringLiteral("postgres"));
            QVERIFY(session.open());
            QVERIFY(m_server.beginStop());
            for (int tries = 0; tries < 200 && loginWorks(m_own); ++tries)
                QTest::qWait(50);
        } else if (change == QLatin1String("stop")) {
            m_server.stop();
        }
        DbSettings::setCurrent(s);
        QString message, detail;
        try {
            db::connectDb(file);
        } catch (const DbError &e) {
            message = e.message();
            detail = e.driverText();
        }
        if (session.isValid()) {
            session.close();
            session = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("session"));
        }
        QVERIFY2(!message.isEmpty(), "connected");
        // An IPv6 address in brackets before its port.
        const QString host = s.host.isEmpty()                  ? QStringLiteral("（本机）")
                             : s.host.contains(QLatin1Char(':')) ? "[" + s.host + "]"
                                                                 : s.host;
        const QString expected = QStringLiteral("无法连接数据库服务器 %1:%2：").arg(host).arg(s.port) + sentence;
        QVERIFY2(!detail.isEmpty() && detail != message, qPrintable(detail));
        if (serverSays.isEmpty()) {
            QCOMPARE(message, expected);
        } else {
            // The server's own words follow, and they are what tells the cause apart.
            QCOMPARE(message, expected + QStringLiteral("\r\n\r\n") + serverfault::quoted(detail));
            QVERIFY2(detail.contains(serverSays), qPrintable(detail));
        }
    }
};

QTEST_MAIN(TestServerConnect)
#include "tst_serverconnect.moc"
