// A network between the workstation and the server that drops: through a loopback proxy
// that cuts the link at a COMMIT (before the server sees it, or after, swallowing its
// answer), while the program sits idle, or refuses new links. An audit, a save and an
// import are told as done when the server committed them, as not done when it did not,
// and as unknown (with what to look at) when the server cannot be asked; the next action
// after an idle outage goes through; every server session carries its bounds.

#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/database/transaction.h"
#include "core/posting/audit.h"
#include "core/session/session.h"
#include "masterdata/importwizard.h"
#include "masterdata/partners.h"
#include "tests/common/cutproxy.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QtTest>

using namespace stockfixture;

namespace {

QString fixture(const QString &name)
{
    return qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/tests/masterdata/fixtures/") + name;
}

// What `f` throws; an empty message when it throws nothing.
template <typename F>
DbError thrown(F f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e;
    }
    return DbError(QString());
}

} // namespace

class TestLinkDrop : public QObject
{
    Q_OBJECT
    DbSettings m_shared;
    std::unique_ptr<CutProxy> m_proxy;

    // The books, reached through the proxy.
    void throughProxy()
    {
        DbSettings::setCurrent(m_proxy->through(m_shared));
        db::connectDb(QStringLiteral("jxc.mdb"));
    }

private slots:
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        if (!testenv::isPg())
            QSKIP("a link to a server drops only on the server backend");
        m_shared = DbSettings::current();
        if (m_shared.host != QLatin1String("127.0.0.1") && m_shared.host != QLatin1String("localhost"))
            QSKIP("the proxy reaches the test server only on loopback");
        m_proxy = std::make_unique<CutProxy>(m_shared.port);
        QVERIFY(m_proxy->port() > 0);
    }
    void init()
    {
        DbSettings::setCurrent(m_shared);
        freshSession();
        m_proxy->refuseNew(false);
        m_proxy->atNextCommit(CutProxy::AtCommit::Pass);
        throughProxy();
    }
    void cleanup()
    {
        m_proxy->refuseNew(false);
        db::closeAll();
        DbSettings::setCurrent(m_shared);
    }

    // cut: how the COMMIT's link breaks; then what the operator reads, and whether the work
    // stands. Pressing again after "done" posts nothing twice.
    void auditAtLostCommit_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("serverAway");
        QTest::addColumn<int>("cause");     // -1: no error
        QTest::addColumn<QString>("status");
        QTest::newRow("answer swallowed") << int(CutProxy::AtCommit::SwallowAnswer) << false << -1 << "1";
        QTest::newRow("commit dropped") << int(CutProxy::AtCommit::DropCommit) << false << int(DbError::Cause::Lost) << "0";
        QTest::newRow("answer swallowed, server away")
            << int(CutProxy::AtCommit::SwallowAnswer) << true << int(DbError::Cause::Unsure) << "1";
    }
    void auditAtLostCommit()
    {
        QFETCH(int, cut);
        QFETCH(bool, serverAway);
        QFETCH(int, cause);
        QFETCH(QString, status);
        goods(QStringLiteral("A"));
        supplier(QStringLiteral("200001"));
        const QString cj = QStringLiteral("CJ16110310001");
        purchase(cj, QStringLiteral("200001"), QStringLiteral("2016-11-03"), 60, 60);
        purchaseLine(cj, QStringLiteral("A"), 10, 6);

        m_proxy->atNextCommit(CutProxy::AtCommit(cut), serverAway);
        const DbError e = thrown([&] { QCOMPARE(auditDocument(QStringLiteral("CJ"), cj), AuditResult::Posted); });
        QVERIFY(m_proxy->commitCut());
        if (cause < 0) {
            QVERIFY2(e.message().isEmpty(), qPrintable(e.message()));
        } else {
            QCOMPARE(int(e.cause()), cause);
            QCOMPARE(e.message(), cause == int(DbError::Cause::Lost) ? db::serverLostText() : db::commitUnsureText());
        }
        m_proxy->refuseNew(false);
        // The books say what the message said, and the link is back for the next action.
        QCOMPARE(value(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {cj}), status);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {cj}),
                 status == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"));
        if (status == QLatin1String("1"))
            QVERIFY(auditDocument(QStringLiteral("CJ"), cj) != AuditResult::Posted);
        else
            QCOMPARE(auditDocument(QStringLiteral("CJ"), cj), AuditResult::Posted);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {cj}), QStringLiteral("1"));
    }

    // A customer saved while the COMMIT's answer is lost is saved, and said to be.
    void saveAtLostCommit()
    {
        partners::Entry e;
        e.name = QStringLiteral("湖滨商店");
        QString sn;
        m_proxy->atNextCommit(CutProxy::AtCommit::SwallowAnswer);
        QCOMPARE(partners::addPartner(partners::Kind::Customer, e, &sn), QString());
        QVERIFY(m_proxy->commitCut());
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_khxx where kh_name=?"), {e.name}), QStringLiteral("1"));
        // Saved once: a second press is refused as a name that exists.
        QVERIFY(!partners::addPartner(partners::Kind::Customer, e).isEmpty());
    }

    // The import: committed, the summary comes as usual; not to be found out, the wizard
    // does not say that nothing was stored.
    void importAtLostCommit_data()
    {
        QTest::addColumn<bool>("serverAway");
        QTest::newRow("answer swallowed") << false;
        QTest::newRow("answer swallowed, server away") << true;
    }
    void importAtLostCommit()
    {
        QFETCH(bool, serverAway);
        const QString file = fixture(QStringLiteral("goods.xlsx"));
        importwizard::Options o;
        o.autoNumber = true;
        o.classCid = 2;
        o.classSn = QStringLiteral("1000");
        importwizard::loadMapping(importwizard::Target::Goods, file);
        importwizard::buildRowList(importwizard::Target::Goods, file, o);
        const QString before = value(QStringLiteral("select count(*) from jxc_goods"));

        m_proxy->atNextCommit(CutProxy::AtCommit::SwallowAnswer, serverAway);
        importwizard::Summary s;
        const DbError e = thrown([&] { s = importwizard::importRows(importwizard::Target::Goods, file, o); });
        QVERIFY(m_proxy->commitCut());
        m_proxy->refuseNew(false);
        const int added = value(QStringLiteral("select count(*) from jxc_goods")).toInt() - before.toInt();
        QVERIFY(added > 0);
        if (!serverAway) {
            QVERIFY2(e.message().isEmpty(), qPrintable(e.message()));
            QCOMPARE(s.imported, added);
        } else {
            QCOMPARE(e.cause(), DbError::Cause::Unsure);
            QVERIFY2(e.message().startsWith(importwizard::runUnsureText()), qPrintable(e.message()));
            QVERIFY(!e.message().contains(importwizard::runFailedText()));
        }
    }

    // A restore's swap whose COMMIT loses its link: the books in use are the restored ones
    // when the server committed, the old ones when it did not, and a sentence says which
    // (or that it cannot be told yet) instead of the driver's words.
    void restoreSwapAtLostCommit_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("serverAway");
        QTest::addColumn<QString>("said");      // how the message begins; empty: none
        QTest::addColumn<QString>("standing");  // rows of the books in use afterwards
        QTest::newRow("answer swallowed") << int(CutProxy::AtCommit::SwallowAnswer) << false << "" << "1,2";
        QTest::newRow("commit dropped") << int(CutProxy::AtCommit::DropCommit) << false << "数据没有恢复：" << "1";
        QTest::newRow("answer swallowed, server away")
            << int(CutProxy::AtCommit::SwallowAnswer) << true << "换用恢复的数据时与数据库服务器" << "1,2";
    }
    void restoreSwapAtLostCommit()
    {
        QFETCH(int, cut);
        QFETCH(bool, serverAway);
        QFETCH(QString, said);
        QFETCH(QString, standing);
        const QString books = QStringLiteral("jxc.mdb"), loaded = QStringLiteral("jxc_restore.mdb"),
                      kept = QStringLiteral("jxc_keep.mdb");
        for (const QString &f : {loaded, kept})
            if (db::databaseExists(f))
                db::dropDatabase(f);
        db::runSql(QStringLiteral("create table t (x integer)"));
        db::runSql(QStringLiteral("insert into t values (1)"));
        db::closeDb();
        db::copyDatabase(books, loaded);
        db::openNamedConnection(QStringLiteral("loaded"), loaded);
        db::runSqlOn(QStringLiteral("loaded"), QStringLiteral("insert into t values (2)"));
        db::closeNamedConnection(QStringLiteral("loaded"));

        m_proxy->atNextCommit(CutProxy::AtCommit(cut), serverAway);
        const DbError e = thrown([&] { db::replaceDatabaseKeeping(loaded, books, kept); });
        QVERIFY(m_proxy->commitCut());
        m_proxy->refuseNew(false);
        if (said.isEmpty())
            QVERIFY2(e.message().isEmpty(), qPrintable(e.message()));
        else
            QVERIFY2(e.message().startsWith(said), qPrintable(e.message()));
        db::connectDb(books);
        QCOMPARE(value(QStringLiteral("select string_agg(x::text, ',' order by x) from t")), standing);
        for (const QString &f : {loaded, kept})
            if (db::databaseExists(f))
                db::dropDatabase(f);
    }

    // The link drops while the program is idle: the next read and the next transaction go
    // over a new link. While the server cannot be reached the books stay the ones to reach
    // again, not "not connected".
    void idleOutage()
    {
        db::runSql(QStringLiteral("create table t (x integer)"));
        // Idle for longer than a moment (here a tenth of a second, not the real second):
        // the program finds out before it sends anything.
        db::setIdleBeforeCheckForTest(100);
        const auto idle = qScopeGuard([] { db::setIdleBeforeCheckForTest(0); });
        m_proxy->cutAll();
        QTest::qWait(300);
        QCOMPARE(value(QStringLiteral("select count(*) from t")), QStringLiteral("0"));
        m_proxy->cutAll();
        QTest::qWait(300);
        {
            Transaction t;
            db::runSql(QStringLiteral("insert into t values (1)"));
            t.commit();
        }
        // A statement on its own whose link breaks while the server runs it: the server
        // carries it out, and the operator is not told that it was undone.
        m_proxy->cutAllIn(300);
        const DbError cut = thrown([] { db::runSql(QStringLiteral("update t set x = x + 1 where pg_sleep(1) is not null")); });
        QCOMPARE(cut.cause(), DbError::Cause::Unsure);
        QCOMPARE(cut.message(), db::commitUnsureText());
        QTRY_COMPARE(value(QStringLiteral("select x from t")), QStringLiteral("2"));

        m_proxy->refuseNew(true);
        m_proxy->cutAll();
        QTest::qWait(200);
        const DbError down = thrown([] { db::connectDb(QStringLiteral("jxc.mdb")); });
        QVERIFY2(down.message().startsWith(QStringLiteral("无法连接数据库服务器 ")), qPrintable(down.message()));
        m_proxy->refuseNew(false);
        QCOMPARE(value(QStringLiteral("select count(*) from t")), QStringLiteral("1"));
    }

    // Every server session, the maintenance ones too, is bounded; a statement that runs out
    // of its time says so in the system's words.
    void sessionBounds()
    {
        const QString settings = QStringLiteral(
            "select current_setting('statement_timeout')||'/'||current_setting('idle_in_transaction_session_timeout')"
            "||'/'||current_setting('tcp_keepalives_idle')||'/'||current_setting('lock_timeout')");
        QCOMPARE(value(settings), QStringLiteral("30min/5min/60/15s"));
        QVERIFY(db::ServerLock(QStringLiteral("linkdrop")).held());
        QCOMPARE(db::existingDatabases({QStringLiteral("jxc.mdb")}), QStringList{QStringLiteral("jxc.mdb")});

        DbSettings s = DbSettings::current();
        s.statementTimeoutSeconds = 1;
        DbSettings::setCurrent(s);
        db::connectDb(QStringLiteral("jxc.mdb"));
        const DbError e = thrown([] { db::getSqlValue(QStringLiteral("select pg_sleep(3)")); });
        QCOMPARE(e.message(), db::serverSlowText());
        QCOMPARE(value(QStringLiteral("select 1")), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestLinkDrop)
#include "tst_linkdrop.moc"
