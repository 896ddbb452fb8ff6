// A database server that goes away under the program: the operator reads one message in
// the system's words naming the server, what was being done is rolled back, and the next
// action connects again once the server answers, without restarting the program.

#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/database/transaction.h"
#include "core/posting/audit.h"
#include "tests/common/ownserver.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QtTest>

using namespace stockfixture;

class TestServerLost : public QObject
{
    Q_OBJECT
    DbSettings m_shared;

    // The message of what `f` throws; empty when it throws nothing.
    template <typename F>
    static DbError thrown(F f)
    {
        try {
            f();
        } catch (const DbError &e) {
            return e;
        }
        return DbError(QString());
    }

private slots:
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        if (!testenv::isPg())
            QSKIP("only a database server can go away");
        m_shared = DbSettings::current();
    }
    void cleanup()
    {
        db::closeAll();
        DbSettings::setCurrent(m_shared);
    }

    // The server ends this workstation's session half-way through an audit (as a restart
    // of the server does): the audit fails with the message, nothing of it stays, and the
    // next actions connect again on their own.
    void sessionEndedMidAudit()
    {
        freshSession();
        goods(QStringLiteral("A"));
        goods(QStringLiteral("B"));
        supplier(QStringLiteral("200001"));
        const QString cj = QStringLiteral("CJ161103-0001");
        purchase(cj, QStringLiteral("200001"), QStringLiteral("2016-11-03"), 108, 98);
        purchaseLine(cj, QStringLiteral("A"), 10, 6);
        purchaseLine(cj, QStringLiteral("B"), 2, 24);
        db::runSql(QStringLiteral("create function jxc_end_session() returns trigger language plpgsql as "
                                  "$$ begin perform pg_terminate_backend(pg_backend_pid()); return new; end $$"));
        db::runSql(QStringLiteral("create trigger jxc_end_session before update on jxc_goods for each row "
                                  "when (new.g_sn = 'B') execute function jxc_end_session()"));
        const QString books = QStringLiteral("select (select count(*) from jxc_goodslist)||'/'||"
                                             "(select count(*) from jxc_ysyfk)||'/'||"
                                             "(select string_agg(g_sn||':'||g_kc, ',' order by g_sn) from jxc_goods)||'/'||"
                                             "(select j_status from jxc_jhd where gl_djh='%1')")
                                  .arg(cj);
        const QString before = value(books);

        const DbError e = thrown([&] { auditDocument(QStringLiteral("CJ"), cj); });
        QCOMPARE(e.cause(), DbError::Cause::Lost);
        QCOMPARE(e.message(), db::serverLostText());
        QVERIFY2(e.message().contains(QStringLiteral("%1:%2").arg(m_shared.host).arg(m_shared.port)), qPrintable(e.message()));

        // The next action connects again: the books are as they were, and once the cause
        // is gone the audit posts.
        QCOMPARE(value(books), before);
        db::runSql(QStringLiteral("drop trigger jxc_end_session on jxc_goods"));
        QCOMPARE(auditDocument(QStringLiteral("CJ"), cj), AuditResult::Posted);
        QCOMPARE(value(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {cj}), QStringLiteral("1"));
    }

    // The TLS setting reaches the driver: the test server offers no TLS, so a connection
    // that requires it is refused, and one that forbids it goes through.
    void sslModeReachesTheDriver()
    {
        DbSettings s = m_shared;
        s.sslMode = QStringLiteral("require");
        DbSettings::setCurrent(s);
        const DbError e = thrown([] { db::connectDb(QStringLiteral("jxc.mdb")); });
        QVERIFY2(e.message().startsWith(QStringLiteral("无法连接数据库服务器 ")) && e.message().contains(QStringLiteral("SSL")),
                 qPrintable(e.message()));
        s.sslMode = QStringLiteral("disable");
        DbSettings::setCurrent(s);
        testenv::freshDatabase();
        QCOMPARE(db::getSqlValue(QStringLiteral("select 1")), QStringLiteral("1"));
    }

    // The server stops and starts again: while it is down every action says it cannot be
    // reached (host and port), an open transaction is rolled back, and after the start the
    // same program goes on.
    void serverStoppedAndStartedAgain()
    {
        OwnServer server;
        QString why;
        if (!server.make(&why))
            QSKIP(qPrintable(why));
        DbSettings s = m_shared;
        s.port = server.port();
        s.user = QStringLiteral("postgres");
        s.password.clear();
        s.prefix = QStringLiteral("lost_");
        DbSettings::setCurrent(s);
        db::createDatabase(QStringLiteral("jxc.mdb"));
        db::connectDb(QStringLiteral("jxc.mdb"));
        db::runSql(QStringLiteral("create table t (x integer)"));
        db::runSql(QStringLiteral("insert into t values (1)"));

        const QString where = QStringLiteral("127.0.0.1:%1").arg(server.port());
        {
            Transaction t;
            db::runSql(QStringLiteral("insert into t values (2)"));
            server.stop();
            const DbError e = thrown([&] {
                db::runSql(QStringLiteral("insert into t values (3)"));
                t.commit();
            });
            QCOMPARE(e.cause(), DbError::Cause::Lost);
            QVERIFY2(e.message().startsWith(QStringLiteral("无法连接数据库服务器 ") + where), qPrintable(e.message()));
        }
        // Down: each try to connect again says so, in the same words about the same server.
        for (int i = 0; i < 2; ++i) {
            const DbError e = thrown([] { db::getSqlValue(QStringLiteral("select count(*) from t")); });
            QCOMPARE(e.message(), QStringLiteral("无法连接数据库服务器 ") + where +
                                      QStringLiteral("：服务器没有应答，请确认服务器已经启动、地址和端口正确、网络畅通。"));
        }
        QVERIFY(server.start());
        QCOMPARE(db::getSqlValue(QStringLiteral("select string_agg(x::text, ',') from t")), QStringLiteral("1"));
        {
            Transaction t;
            db::runSql(QStringLiteral("insert into t values (4)"));
            t.commit();
        }
        QCOMPARE(db::getSqlValue(QStringLiteral("select string_agg(x::text, ',' order by x) from t")),
                 QStringLiteral("1,4"));
    }
};

QTEST_MAIN(TestServerLost)
#include "tst_serverlost.moc"
