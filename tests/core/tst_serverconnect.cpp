// A connection the database server does not take: each cause reads as its own sentence
// in the system's words naming host:port, and the driver's text stays in the detail.
// Against a server of the test's own (password logins, no TLS) and, for a server still
// starting up, a listener that answers as such a server does.

#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "tests/common/ownserver.h"
#include "tests/common/testenv.h"

#include <QtEndian>
#include <QtTest>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Answers every connection as a PostgreSQL server in its start-up does: "no" to a request
// for TLS or GSS encryption, then the error 57P03 to the start-up request.
class StartingServer
{
public:
    StartingServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_fd, 8) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~StartingServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int port() const { return m_port; }

private:
    static bool readAll(int fd, char *buf, size_t n)
    {
        for (size_t got = 0; got < n;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return false;
            const ssize_t r = ::read(fd, buf + got, n - got);
            if (r <= 0)
                return false;
            got += size_t(r);
        }
        return true;
    }
    static void answer(int fd)
    {
        for (int requests = 0; requests < 4; ++requests) {
            char head[4];
            if (!readAll(fd, head, 4))
                return;
            const quint32 len = qFromBigEndian<quint32>(head);
            if (len < 8 || len > 10000)
                return;
            QByteArray body(int(len - 4), '\0');
            if (!readAll(fd, body.data(), size_t(body.size())))
                return;
            const quint32 code = qFromBigEndian<quint32>(body.constData());
            if (code == 80877103 || code == 80877104) {   // TLS or GSS encryption request
                (void)!::write(fd, "N", 1);
                continue;
            }
            const QByteArray fields = QByteArray("SFATAL") + '\0' + "VFATAL" + '\0' + "C57P03" + '\0' +
                                      "Mthe database system is starting up" + '\0' + '\0';
            QByteArray msg("E");
            msg += QByteArray(4, '\0');
            qToBigEndian<quint32>(quint32(fields.size() + 4), msg.data() + 1);
            msg += fields;
            (void)!::write(fd, msg.constData(), size_t(msg.size()));
            return;
        }
    }
    void serve()
    {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0)
                continue;
            answer(c);
            ::close(c);
        }
    }

    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

const QString kPassword = QStringLiteral("own-server-pw");

} // namespace

class TestServerConnect : public QObject
{
    Q_OBJECT
    OwnServer m_server;
    StartingServer m_starting;
    DbSettings m_own;

private slots:
    void initTestCase()
    {
        testenv::init();
        QString why;
        if (!m_server.make(&why, kPassword))
            QSKIP(qPrintable(why));
        QVERIFY(m_starting.port() > 0);
        m_own.backend = Backend::Postgres;
        m_own.host = QStringLiteral("127.0.0.1");
        m_own.port = m_server.port();
        m_own.user = QStringLiteral("postgres");
        m_own.password = kPassword;
        m_own.prefix = QStringLiteral("conn_");
        DbSettings::setCurrent(m_own);
        db::createDatabase(QStringLiteral("jxc.mdb"));
    }
    void cleanup()
    {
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

    void eachCauseItsSentence_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sentence");   // after "无法连接数据库服务器 host:port："
        QTest::newRow("server starting up") << "starting" << "jxc.mdb"
                                            << "服务器正在启动，还不能登录，请稍等片刻再试。";
        QTest::newRow("database missing") << "" << "jxc_100009.mdb"
                                          << "服务器上没有数据库 conn_jxc_100009，请确认这个帐套已经建立、"
                                             "设置文件中的 prefix 正确。";
        QTest::newRow("sslmode=require without TLS")
            << "sslmode" << "jxc.mdb"
            << "设置要求加密连接（sslmode=require），但服务器不接受加密连接，请在服务器上启用 SSL，"
               "或改正设置文件中的 sslmode。";
        QTest::newRow("wrong password") << "password" << "jxc.mdb"
                                        << "服务器拒绝用户 postgres 登录，请确认设置文件中的用户名和密码正确、"
                                           "服务器允许这台电脑登录。";
        QTest::newRow("unknown user") << "user" << "jxc.mdb"
                                      << "服务器拒绝用户 nobody 登录，请确认设置文件中的用户名和密码正确、"
                                         "服务器允许这台电脑登录。";
        // Last: the server stays down afterwards.
        QTest::newRow("server stopped") << "stop" << "jxc.mdb"
                                        << "服务器没有应答，请确认服务器已经启动、地址和端口正确、网络畅通。";
    }

    void eachCauseItsSentence()
    {
        QFETCH(QString, change);
        QFETCH(QString, file);
        QFETCH(QString, sentence);
        DbSettings s = m_own;
        if (change == QLatin1String("starting"))
            s.port = m_starting.port();
        else if (change == QLatin1String("sslmode"))
            s.sslMode = QStringLiteral("require");
        else if (change == QLatin1String("password"))
            s.password = QStringLiteral("not-the-password");
        else if (change == QLatin1String("user"))
            s.user = QStringLiteral("nobody");
        else if (change == QLatin1String("stop"))
            m_server.stop();
        DbSettings::setCurrent(s);
        QString message, detail;
        try {
            db::connectDb(file);
            QFAIL("connected");
        } catch (const DbError &e) {
            message = e.message();
            detail = e.driverText();
        }
        QCOMPARE(message, QStringLiteral("无法连接数据库服务器 127.0.0.1:%1：").arg(s.port) + sentence);
        // The driver's own words are kept, but only in the detail.
        QVERIFY2(!detail.isEmpty() && detail != message, qPrintable(detail));
        QVERIFY(!message.contains(QLatin1String("QPSQL")) && !message.contains(QLatin1String("FATAL")));
    }
};

QTEST_MAIN(TestServerConnect)
#include "tst_serverconnect.moc"
