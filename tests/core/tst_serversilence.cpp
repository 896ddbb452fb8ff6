// Something at the server's address that takes the login and then answers nothing more (a
// pool waiting for a free slot, a server whose disk hangs, a proxy): the connection, its
// first statements and any later statement end at the program's own bound, and the
// operator reads that the server did not answer. A login the server draws out past what the
// program computes says so; a server's own error text is quoted after the program's
// sentence. The bounds are set small here; a wait that is never cut short runs until the
// test runner's time-out.

#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/database/linkwatch.h"
#include "core/database/pglogin.h"
#include "core/database/serverfault.h"
#include "core/database/transaction.h"
#include "tests/common/fakepgserver.h"
#include "tests/common/testenv.h"

#include <QtTest>
#include <poll.h>
#include <unistd.h>
#include <atomic>
#include <optional>
#include <thread>

namespace {


// One text column named "x" and one row holding `value`, then the server ready.
QByteArray oneRow(const QByteArray &value)
{
    const QByteArray field = QByteArray("x") + '\0' + FakePgServer::int32(0) + FakePgServer::int16(0) + FakePgServer::int32(25) + FakePgServer::int16(quint16(-1)) +
                             FakePgServer::int32(quint32(-1)) + FakePgServer::int16(0);
    return FakePgServer::message('T', FakePgServer::int16(1) + field) +
           FakePgServer::message('D', FakePgServer::int16(1) + FakePgServer::int32(quint32(value.size())) + value) +
           FakePgServer::message('C', QByteArray("SELECT 1") + '\0') + FakePgServer::message('Z', "I");
}

QByteArray commandDone() { return FakePgServer::message('C', QByteArray("SET") + '\0') + FakePgServer::message('Z', "I"); }

// What a server answers to a simple statement: its version, or a row holding 1, to a
// select; done to anything else.
QByteArray answerTo(const QByteArray &sql)
{
    if (!sql.startsWith("select"))
        return commandDone();
    return oneRow(sql.contains("version()") ? QByteArray("PostgreSQL 15.5 on x86_64-pc-linux-gnu") : QByteArray("1"));
}

// Sends bytes one at a time, 50 ms apart, for as long as the client stays.
void drip(FakePgServer::Peer &peer, const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (!peer.send(QByteArray(1, c)))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    peer.ignoreUntilGone();
}

// The server's side of a SCRAM-SHA-256 login up to its challenge, which asks for
// `iterations`; it then waits for the client to go.
void scramChallenge(FakePgServer::Peer &peer, qint64 iterations)
{
    char type = 0;
    QByteArray first;
    if (!peer.send(FakePgServer::auth(10, QByteArray("SCRAM-SHA-256") + '\0' + '\0')) ||
        !peer.readMessage(&type, &first))
        return;
    const QByteArray nonce = first.mid(first.indexOf("n=,r=") + 5) + "fakeserver";
    peer.send(FakePgServer::auth(11, "r=" + nonce + ",s=" + QByteArray("0123456789abcdef").toBase64() +
                                         ",i=" + QByteArray::number(iterations)));
    peer.ignoreUntilGone();
}

// A server that takes the login without a password and answers simple statements as a
// PostgreSQL server does (a row to a select, done to anything else), until the row's moment:
//   "after the login"          says nothing once the login is taken (not even "ready")
//   "dripping after the login" sends its parameters one byte at a time
//   "after SELECT version()"   answers the driver's first statement, then nothing more
//   "on a statement"           answers the whole opening, then nothing to a statement
//                              that names jxc_hold
//   "dripping on a statement"  the answer to that statement one byte at a time
//   "its own error"            an error of its own words to the first statement that is
//                              not the driver's or the session's (the catalogue's look-up)
// Only the first connection plays it: a later one (the diagnosis's) is closed at once, so
// that what is told rests on the driver's own.
FakePgServer::Script holding(const QString &when)
{
    auto connections = std::make_shared<std::atomic<int>>(0);
    return [when, connections](FakePgServer::Peer &peer) {
        QByteArray startup;
        if (!peer.readStartup(&startup) || (*connections)++ > 0)
            return;
        if (when == QLatin1String("after the login")) {
            if (peer.send(FakePgServer::auth(0)))
                peer.ignoreUntilGone();
            return;
        }
        if (when == QLatin1String("dripping after the login")) {
            QByteArray parameters;
            for (int i = 0; i < 1000; ++i)
                parameters += FakePgServer::message('S', QByteArray("application_name") + '\0' + "x" + '\0');
            if (peer.send(FakePgServer::auth(0)))
                drip(peer, parameters);
            return;
        }
        if (!peer.send(FakePgServer::auth(0) + FakePgServer::message('Z', "I")))
            return;
        bool opening = true;
        for (;;) {
            char type = 0;
            QByteArray payload;
            if (!peer.readMessage(&type, &payload) || type == 'X')
                return;
            const QByteArray sql = payload.left(payload.indexOf('\0')).toLower();
            if (when == QLatin1String("after SELECT version()") && !opening) {
                peer.ignoreUntilGone();
                return;
            }
            if (sql.contains("version()"))
                opening = false;
            const bool held = sql.contains("jxc_hold");
            if (held && when == QLatin1String("on a statement")) {
                peer.ignoreUntilGone();
                return;
            }
            if (held && when == QLatin1String("dripping on a statement")) {
                drip(peer, oneRow(QByteArray(100000, 'x')));
                return;
            }
            // The driver prepares a statement with bound values and then executes it.
            if (when == QLatin1String("its own error") && (sql.contains("pg_database") || sql.startsWith("execute"))) {
                peer.send(FakePgServer::error("XX000", "the proxy says:\tcall 555-0100,\r\npassword s3cret-pw " +
                                                           QByteArray(2000, 'z')) +
                          FakePgServer::message('Z', "I"));
                continue;
            }
            if (type == 'Q')
                peer.send(answerTo(sql));
        }
    };
}

// Reads what the client sends until it goes, and answers each simple statement that
// `answer` lets through (it gets the statement's text in lower case).
void answerStatements(FakePgServer::Peer &peer, const std::function<bool(const QByteArray &sql)> &answer)
{
    for (;;) {
        char type = 0;
        QByteArray payload;
        if (!peer.readMessage(&type, &payload) || type == 'X')
            return;
        const QByteArray sql = payload.left(payload.indexOf('\0')).toLower();
        if (type != 'Q' || !answer(sql))
            continue;
        peer.send(answerTo(sql));
    }
}

// A server that takes the login without a password and answers every simple statement (a
// row to a select, done to anything else), each connection in turn. `answer` may hold the
// answer back a while, or for good: it gets the connection's number and the statement's
// text (in lower case) and says whether to answer it. `ended` counts the connections that
// are over.
FakePgServer::Script answering(std::function<bool(int, const QByteArray &)> answer,
                               std::shared_ptr<std::atomic<int>> ended = nullptr)
{
    auto connections = std::make_shared<std::atomic<int>>(0);
    return [answer, ended, connections](FakePgServer::Peer &peer) {
        const int n = (*connections)++;
        const auto over = qScopeGuard([&] {
            if (ended)
                ++*ended;
        });
        QByteArray startup;
        if (!peer.readStartup(&startup) || !peer.send(FakePgServer::auth(0) + FakePgServer::message('Z', "I")))
            return;
        answerStatements(peer, [&](const QByteArray &sql) { return answer(n, sql); });
    };
}

// A server whose first connection answers every simple statement until `fallsSilent` says
// so of one, and then nothing more; while `answering` is false, the next connection takes
// the login and says nothing (the diagnosis's, after it, is closed at once); once it is
// true, every connection answers everything. `connections` counts the logins.
FakePgServer::Script silentOnce(std::function<bool(const QByteArray &sql)> fallsSilent,
                                std::shared_ptr<std::atomic<bool>> answering,
                                std::shared_ptr<std::atomic<int>> connections)
{
    return [=](FakePgServer::Peer &peer) {
        const int n = (*connections)++;
        QByteArray startup;
        if (!peer.readStartup(&startup))
            return;
        if (n == 0 || *answering) {
            bool silent = false;
            if (peer.send(FakePgServer::auth(0) + FakePgServer::message('Z', "I")))
                answerStatements(peer, [&](const QByteArray &sql) {
                    silent = silent || (n == 0 && fallsSilent(sql));
                    return !silent;
                });
            return;
        }
        if (n == 1 && peer.send(FakePgServer::auth(0)))
            peer.ignoreUntilGone();
    };
}

} // namespace

class TestServerSilence : public QObject
{
    Q_OBJECT
    DbSettings m_settings;

    QString unanswered(int port) const
    {
        return QStringLiteral("无法连接数据库服务器 127.0.0.1:%1：服务器没有应答，请确认服务器已经启动、地址和端口正确、网络畅通。")
            .arg(port);
    }

    // The settings of the tests, on the fake server at `port`.
    void useFake(int port, const QString &sslMode = QStringLiteral("prefer"))
    {
        DbSettings s = m_settings;
        s.port = port;
        s.sslMode = sslMode;
        DbSettings::setCurrent(s);
    }

private slots:
    void initTestCase()
    {
        testenv::init();
        // A moment, not the real twenty seconds and half an hour.
        linkwatch::setBoundsForTest(300, 300);
        m_settings.backend = Backend::Postgres;
        m_settings.host = QStringLiteral("127.0.0.1");
        m_settings.password = QStringLiteral("fake-pw");
    }
    void cleanup()
    {
        db::closeAll();
        DbSettings::reset();
    }
    void cleanupTestCase() { linkwatch::setBoundsForTest(0, 0); }

    // The driver's opening blocks inside the client library; the bound ends it, and the
    // driver's words (about a link the program shut itself) are left out.
    void theOpeningEndsWithTheSentence_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("sslmode");
        for (const char *when : {"after the login", "dripping after the login", "after SELECT version()"})
            for (const char *mode : {"disable", "prefer"})
                QTest::addRow("%s, %s", when, mode) << when << mode;
    }
    void theOpeningEndsWithTheSentence()
    {
        QFETCH(QString, when);
        QFETCH(QString, sslmode);
        FakePgServer fake(holding(when));
        QVERIFY(fake.port() > 0);
        DbSettings s = m_settings;
        s.port = fake.port();
        s.sslMode = sslmode;
        DbSettings::setCurrent(s);
        try {
            db::connectDb(QStringLiteral("jxc.mdb"));
            QFAIL("connected");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), unanswered(fake.port()));
        }
        // The maintenance connection (the catalogue, a restore's lock) is bounded alike.
        try {
            db::existingDatabases({QStringLiteral("jxc.mdb")});
            QFAIL("looked up");
        } catch (const DbError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("无法连接数据库服务器 127.0.0.1:%1：").arg(fake.port())),
                     qPrintable(e.message()));
        }
    }

    // A statement on an open connection that gets no answer, or one that never ends, ends at
    // the statement's bound: the link is shut, the action is told as not done, and the next
    // one connects again.
    void aStatementEndsWithTheSentence_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<bool>("outcomeKnown");
        QTest::newRow("silent select") << "on a statement" << "select jxc_hold" << false << true;
        QTest::newRow("dripping select") << "dripping on a statement" << "select jxc_hold" << false << true;
        QTest::newRow("silent change in a transaction") << "on a statement" << "update jxc_hold set x = 1" << true
                                                        << true;
        // A change sent on its own may have been made before the server fell silent: that
        // it is not known is what the operator reads then.
        QTest::newRow("silent change on its own") << "on a statement" << "update jxc_hold set x = 1" << false << false;
    }
    void aStatementEndsWithTheSentence()
    {
        QFETCH(QString, when);
        QFETCH(QString, sql);
        QFETCH(bool, inTransaction);
        QFETCH(bool, outcomeKnown);
        FakePgServer fake(holding(when));
        QVERIFY(fake.port() > 0);
        useFake(fake.port());
        db::connectDb(QStringLiteral("jxc.mdb"));
        QCOMPARE(db::getSqlValue(QStringLiteral("select 'first'")), QStringLiteral("1"));
        try {
            std::optional<Transaction> t;
            if (inTransaction)
                t.emplace();
            if (sql.startsWith(QLatin1String("select")))
                db::readRows(sql);
            else
                db::runSql(sql);
            QFAIL("answered");
        } catch (const DbError &e) {
            QVERIFY(e.isServerLost());
            QCOMPARE(e.message(), outcomeKnown ? db::serverSilentText() : db::commitUnsureText());
        }
        QVERIFY(db::serverSilentText().contains(QStringLiteral("服务器没有应答")));
    }

    // Half-way through a transaction the server falls silent: the statement is cut at its
    // bound and told so, and so is every later statement of the work being unwound (not as
    // a link that broke).
    void laterStatementsTellTheSilence()
    {
        FakePgServer fake(holding(QStringLiteral("on a statement")));
        QVERIFY(fake.port() > 0);
        useFake(fake.port());
        db::connectDb(QStringLiteral("jxc.mdb"));
        Transaction t;
        for (const char *sql : {"update jxc_hold set x = 1", "update jxc_other set x = 2"}) {
            try {
                db::runSql(QString::fromLatin1(sql));
                QFAIL("answered");
            } catch (const DbError &e) {
                QVERIFY(e.isServerLost());
                QCOMPARE(e.message(), db::serverSilentText());
            }
        }
    }

    // After a pause the program asks the connection whether it still answers before it
    // sends the next read; a server that has fallen silent is taken as gone (not as one
    // that answers): the read goes over a new connection, which the silent server does not
    // answer either, and the operator reads that the server did not answer. Once it
    // answers again, the next action works.
    void anIdleReadMeetsASilentServer()
    {
        auto answering = std::make_shared<std::atomic<bool>>(false);
        auto connections = std::make_shared<std::atomic<int>>(0);
        // The first connection answers everything but the question after the pause.
        FakePgServer fake(silentOnce(
            [firstRead = false](const QByteArray &sql) mutable {
                if (firstRead && sql == "select 1")
                    return true;
                firstRead = firstRead || sql.contains("'first'");
                return false;
            },
            answering, connections));
        QVERIFY(fake.port() > 0);
        useFake(fake.port(), QStringLiteral("disable"));
        // The pause a tenth of a second, not the real second.
        db::setIdleBeforeCheckForTest(100);
        const auto idle = qScopeGuard([] { db::setIdleBeforeCheckForTest(0); });
        db::connectDb(QStringLiteral("jxc.mdb"));
        QCOMPARE(db::getSqlValue(QStringLiteral("select 'first'")), QStringLiteral("1"));
        QTest::qWait(300);
        try {
            db::getSqlValue(QStringLiteral("select 'after the pause'"));
            QFAIL("answered");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), unanswered(fake.port()));
        }
        *answering = true;
        QCOMPARE(db::getSqlValue(QStringLiteral("select 'next'")), QStringLiteral("1"));
    }

    // The looks at whole databases of one piece of work (a start, a restore) share one
    // connection, which is asked whether it still answers before each look: one fallen
    // silent is given up for a new connection, as an idle link is, and the operator reads
    // that the server did not answer; once it answers again, the next look goes through.
    void aKeptMaintenanceLinkIsAskedFirst()
    {
        auto answering = std::make_shared<std::atomic<bool>>(false);
        auto connections = std::make_shared<std::atomic<int>>(0);
        // The first connection answers everything but the third question.
        FakePgServer fake(silentOnce([questions = 0](const QByteArray &sql) mutable {
                                         return sql == "select 1" && ++questions == 3;
                                     }, answering, connections));
        QVERIFY(fake.port() > 0);
        useFake(fake.port(), QStringLiteral("disable"));
        const db::ServerSession session;
        for (int look = 0; look < 3; ++look)
            QVERIFY(db::existingDatabases({QStringLiteral("jxc.mdb")}).isEmpty());
        QCOMPARE(connections->load(), 1);
        try {
            db::existingDatabases({QStringLiteral("jxc.mdb")});
            QFAIL("answered");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), unanswered(fake.port()));
        }
        *answering = true;
        QVERIFY(db::existingDatabases({QStringLiteral("jxc.mdb")}).isEmpty());
    }

    // The driver's own look-up of a table's columns went out of the watch's reach, before
    // the row's insert: the program reads them with a statement of its own, bounded like
    // any other.
    void anInsertOnAFreshConnectionEndsWithTheSentence()
    {
        FakePgServer fake(holding(QStringLiteral("on a statement")));
        QVERIFY(fake.port() > 0);
        useFake(fake.port());
        db::connectDb(QStringLiteral("jxc.mdb"));
        try {
            db::insertRow(QStringLiteral("jxc_hold"), {{QStringLiteral("x"), 1}});
            QFAIL("answered");
        } catch (const DbError &e) {
            QVERIFY(e.isServerLost());
            QCOMPARE(e.message(), db::serverSilentText());
        }
    }

    // Closing a connection, or opening another in its place (a switch of account set),
    // sends nothing but the goodbye and waits for nothing: the statements kept on it go
    // with the session, not one by one. The server falls silent before the close; a close
    // that waited on it would wait until the test runner ends it.
    void aCloseSendsNothing_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::newRow("close") << false;
        QTest::newRow("another in its place") << true;
    }
    void aCloseSendsNothing()
    {
        QFETCH(bool, reopen);
        auto silent = std::make_shared<std::atomic<bool>>(false);
        auto heard = std::make_shared<std::atomic<int>>(0);
        auto ended = std::make_shared<std::atomic<int>>(0);
        FakePgServer fake(answering(
            [=](int n, const QByteArray &) {
                if (n > 0 || !*silent)
                    return true;
                ++*heard;
                return false;
            },
            ended));
        QVERIFY(fake.port() > 0);
        useFake(fake.port(), QStringLiteral("disable"));
        db::connectDb(QStringLiteral("jxc.mdb"));
        for (int i = 0; i < 3; ++i) {
            db::runSql(QStringLiteral("update jxc_kept%1 set x=?").arg(i), {i});
            db::runSql(QStringLiteral("update jxc_kept%1 set x=?").arg(i), {i + 1});
        }
        *silent = true;
        if (reopen)
            db::connectDb(QStringLiteral("jxc.mdb"));
        else
            db::closeDb();
        QTRY_VERIFY(*ended >= 1);
        QCOMPARE(heard->load(), 0);
    }

    // A watch kept set after its statement's answer (a select read later) sees a new wait
    // only from when it first looks at it: the question an idle connection is asked, begun
    // shortly before that watch's bound, is answered and not cut, so the connection is kept.
    void aKeptWatchTimesANewWaitFromItsStart()
    {
        linkwatch::setBoundsForTest(5000, 1200);
        const auto bounds = qScopeGuard([] { linkwatch::setBoundsForTest(300, 300); });
        auto connections = std::make_shared<std::atomic<int>>(0);
        FakePgServer fake(answering([=](int n, const QByteArray &sql) {
            *connections = std::max(connections->load(), n + 1);
            // The question after the pause: answered after a while.
            if (sql == "select 1")
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            return true;
        }));
        QVERIFY(fake.port() > 0);
        useFake(fake.port(), QStringLiteral("disable"));
        db::connectDb(QStringLiteral("jxc.mdb"));
        QSqlQuery first = db::openSelect(QStringLiteral("select 'first'"));
        QVERIFY(first.next());
        QTest::qWait(1100);
        QCOMPARE(db::getSqlValue(QStringLiteral("select 'next'")), QStringLiteral("1"));
        QCOMPARE(connections->load(), 1);
    }

    // While this thread connects to a silent server, another thread's connection to the
    // same server and port opens: only the connection being opened is cut at the bound.
    void onlyTheOpeningsOwnSocketIsCut()
    {
        auto connections = std::make_shared<std::atomic<int>>(0);
        auto kept = std::make_shared<std::atomic<int>>(-1);
        FakePgServer fake([connections, kept](FakePgServer::Peer &peer) {
            const int n = (*connections)++;
            QByteArray startup;
            if (n == 0) {   // the program's: the login taken, then nothing
                if (peer.readStartup(&startup) && peer.send(FakePgServer::auth(0)))
                    peer.ignoreUntilGone();
            } else if (n == 1) {   // the other thread's: kept open, nothing said
                *kept = ::dup(peer.fd());
            }
        });
        const auto closeKept = qScopeGuard([kept] {
            if (*kept >= 0)
                ::close(*kept);
        });
        QVERIFY(fake.port() > 0);
        useFake(fake.port(), QStringLiteral("disable"));
        std::atomic<int> other{-1};
        std::thread beside([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            other = FakePgServer::connectTo(fake.port());
        });
        try {
            db::connectDb(QStringLiteral("jxc.mdb"));
            QFAIL("connected");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), unanswered(fake.port()));
        }
        beside.join();
        QVERIFY(other >= 0);
        // Not shut: nothing to read on it, not even its end.
        pollfd p{other, POLLIN, 0};
        const int ready = ::poll(&p, 1, 0);
        ::close(other);
        QCOMPARE(ready, 0);
    }

    // A maintenance connection whose login the server cuts off half-way ("server closed the
    // connection unexpectedly", no code of the server's): the server takes the same login
    // at once afterwards, so the link broke, and the operator reads the lost-link sentence
    // (the driver's words beside it), not a request to see the server's administrator.
    void aLoginCutOffIsALostLink()
    {
        auto connections = std::make_shared<std::atomic<int>>(0);
        FakePgServer fake([connections](FakePgServer::Peer &peer) {
            QByteArray startup;
            if (!peer.readStartup(&startup) || (*connections)++ == 0)
                return;
            peer.send(FakePgServer::auth(0) + FakePgServer::message('Z', "I"));
            peer.ignoreUntilGone();
        });
        QVERIFY(fake.port() > 0);
        useFake(fake.port(), QStringLiteral("disable"));
        try {
            db::existingDatabases({QStringLiteral("jxc.mdb")});
            QFAIL("looked up");
        } catch (const DbError &e) {
            QVERIFY(e.isServerLost());
            QCOMPARE(e.message(), db::serverLostText() + QStringLiteral("\r\n\r\n") + serverfault::quoted(e.driverText()));
        }
    }

    // A password exchange with more SCRAM iterations than the program computes: the
    // driver's login spends its time computing, and the operator reads why.
    void aSlowPasswordExchangeIsTold()
    {
        FakePgServer fake([](FakePgServer::Peer &peer) {
            QByteArray startup;
            if (peer.readStartup(&startup))
                scramChallenge(peer, pglogin::kMaxScramIterations + 100000);
        });
        QVERIFY(fake.port() > 0);
        DbSettings s = m_settings;
        s.port = fake.port();
        DbSettings::setCurrent(s);
        try {
            db::connectDb(QStringLiteral("jxc.mdb"));
            QFAIL("connected");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), serverfault::text(serverfault::Cause::SlowLogin, s, QStringLiteral("jxc")));
            QVERIFY(e.message().contains(QStringLiteral("scram_iterations")));
        }
    }

    // The server's own error to the start-up's catalogue look-up: the program's sentence,
    // then the server's words quoted, cut and without control characters.
    void aServersOwnErrorIsQuoted()
    {
        FakePgServer fake(holding(QStringLiteral("its own error")));
        QVERIFY(fake.port() > 0);
        DbSettings s = m_settings;
        s.port = fake.port();
        DbSettings::setCurrent(s);
        try {
            db::existingDatabases({QStringLiteral("jxc.mdb")});
            QFAIL("looked up");
        } catch (const DbError &e) {
            const QString sentence = QStringLiteral("数据库操作失败：数据库服务器 127.0.0.1:%1 没有执行刚才的操作，本次操作没有完成。\r\n\r\n")
                                         .arg(fake.port());
            QVERIFY2(e.message().startsWith(sentence + QStringLiteral("回答原文：“")), qPrintable(e.message()));
            QVERIFY(e.driverText().contains(QStringLiteral("the proxy says")));
            QCOMPARE(e.message(), sentence + serverfault::quoted(e.driverText()));
        }
    }

    void quotedWords_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "ERROR:  relation \"x\" does not exist" << "回答原文：“ERROR: relation \"x\" does not exist”";
        QTest::newRow("line breaks, tabs, escapes")
            << "line one\r\n\tline two\x1b[2J\x07" << "回答原文：“line one line two [2J”";
        // A right-to-left override or a zero-width space could hide or reorder what follows.
        QTest::newRow("formatting characters") << QStringLiteral("pay\u202Eevil\u200Bhere") << "回答原文：“pay evil here”";
        QTest::newRow("long") << QString(1000, QLatin1Char('a'))
                              << QStringLiteral("回答原文：“") + QString(400, QLatin1Char('a')) + QStringLiteral("…”");
        // Cut by characters, never half of one outside the basic plane.
        QTest::newRow("long, wide characters")
            << QString(399, QLatin1Char('a')) + QStringLiteral("😀😀")
            << QStringLiteral("回答原文：“") + QString(399, QLatin1Char('a')) + QStringLiteral("😀…”");
    }
    void quotedWords()
    {
        QFETCH(QString, words);
        QFETCH(QString, quoted);
        QCOMPARE(serverfault::quoted(words), quoted);
    }
};

QTEST_MAIN(TestServerSilence)
#include "tst_serversilence.moc"
