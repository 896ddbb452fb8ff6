// Adding and deleting an account set while the link to the server drops, through a
// loopback proxy that cuts it at the catalogue row's COMMIT (before the server sees it, or
// after, swallowing the answer) or while a statement waits. Whatever the operator reads,
// a set is listed only with its books, books are dropped only once their row is certainly
// gone, and a statement on a maintenance connection whose link broke is told in the
// lost-server sentence.

#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/schema/createtables.h"
#include "shell/accountsets.h"
#include "tests/common/cutproxy.h"
#include "tests/common/testenv.h"

#include <QtTest>

namespace {

const QString kBooks = QStringLiteral("jxc_100002.mdb");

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

QString zt(const QString &sql) { return db::getSqlValueZt(sql); }

} // namespace

class TestAccountSetLinkDrop : public QObject
{
    Q_OBJECT
    DbSettings m_shared;
    std::unique_ptr<CutProxy> m_proxy;

    void throughProxy()
    {
        DbSettings::setCurrent(m_proxy->through(m_shared));
        db::connectZtDb();
    }

    // Set 100002 as a list shows it, with its books.
    accountsets::ZtRow addedSet()
    {
        accountsets::createAccountSet(QStringLiteral("分店"), QString());
        accountsets::ZtRow z;
        z.id = zt(QStringLiteral("select id from jxc_xtzt where zt_sn='100002'")).toLongLong();
        z.sn = QStringLiteral("100002");
        z.name = QStringLiteral("分店");
        z.dbName = kBooks;
        return z;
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
        testenv::freshBusinessDatabase();
        if (db::databaseExists(kBooks))
            db::dropDatabase(kBooks);
        testenv::freshCatalogue();
        db::closeAll();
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

    // The new set's row at its COMMIT: committed and told so, or not known; either way its
    // books stand wherever its row may stand. A row certainly not written takes its books
    // with it, or the message says where they stay.
    void addAtLostCommit_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("serverAway");
        QTest::addColumn<int>("cause");   // -1: no error
        QTest::addColumn<bool>("listed");
        QTest::newRow("answer swallowed") << int(CutProxy::AtCommit::SwallowAnswer) << false << -1 << true;
        QTest::newRow("answer swallowed, server away")
            << int(CutProxy::AtCommit::SwallowAnswer) << true << int(DbError::Cause::Unsure) << true;
        // The row certainly not written, and its books dropped again.
        QTest::newRow("commit dropped") << int(CutProxy::AtCommit::DropCommit) << false << int(DbError::Cause::Lost)
                                        << false;
    }
    void addAtLostCommit()
    {
        QFETCH(int, cut);
        QFETCH(bool, serverAway);
        QFETCH(int, cause);
        QFETCH(bool, listed);
        m_proxy->atNextCommit(CutProxy::AtCommit(cut), serverAway);
        const DbError e = thrown([] { accountsets::createAccountSet(QStringLiteral("分店"), QString()); });
        QVERIFY(m_proxy->commitCut());
        if (cause < 0)
            QVERIFY2(e.message().isEmpty(), qPrintable(e.message()));
        else if (cause == int(DbError::Cause::Unsure))
            QCOMPARE(e.message(), db::commitUnsureText() + QStringLiteral("\r\n\r\n新帐套没有出现在帐套列表中时，") +
                                      accountsets::booksLeftText(kBooks));
        else
            QCOMPARE(e.message(), db::serverLostText());
        m_proxy->refuseNew(false);
        QCOMPARE(zt(QStringLiteral("select zt_dbname from jxc_xtzt where zt_sn='100002'")), listed ? kBooks : QString());
        QCOMPARE(db::databaseExists(kBooks), listed);
        QCOMPARE(accountsets::leftoverBooks(), QStringList());
    }

    // The deleted row's COMMIT: the books go only once the row is certainly gone.
    void deleteAtLostCommit_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("serverAway");
        QTest::addColumn<int>("cause");   // -1: no error
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("books");
        QTest::newRow("commit dropped") << int(CutProxy::AtCommit::DropCommit) << false << int(DbError::Cause::Lost)
                                        << true << true;
        QTest::newRow("answer swallowed") << int(CutProxy::AtCommit::SwallowAnswer) << false << -1 << false << false;
        // The row is gone, the books stay for later: never a listed set without them.
        QTest::newRow("answer swallowed, server away")
            << int(CutProxy::AtCommit::SwallowAnswer) << true << int(DbError::Cause::Unsure) << false << true;
    }
    void deleteAtLostCommit()
    {
        QFETCH(int, cut);
        QFETCH(bool, serverAway);
        QFETCH(int, cause);
        QFETCH(bool, listed);
        QFETCH(bool, books);
        const accountsets::ZtRow z = addedSet();
        m_proxy->atNextCommit(CutProxy::AtCommit(cut), serverAway);
        QString refusal;
        const DbError e = thrown([&] { refusal = accountsets::deleteAccountSet(z); });
        QVERIFY(m_proxy->commitCut());
        QCOMPARE(refusal, QString());
        if (cause < 0) {
            QVERIFY2(e.message().isEmpty(), qPrintable(e.message()));
        } else {
            QCOMPARE(int(e.cause()), cause);
            QCOMPARE(e.message(), cause == int(DbError::Cause::Lost)
                                      ? db::serverLostText()
                                      : db::commitUnsureText() +
                                            QStringLiteral("\r\n\r\n帐套“分店”（100002）仍在帐套列表中，就是没有删除；不在列表中时，") +
                                            accountsets::booksLeftText(kBooks));
        }
        m_proxy->refuseNew(false);
        QCOMPARE(zt(QStringLiteral("select count(*) from jxc_xtzt where zt_sn='100002'")), listed ? "1" : "0");
        QCOMPARE(db::databaseExists(kBooks), books);
        // Books of a set that is gone are found again, and go.
        QCOMPARE(accountsets::leftoverBooks(), !listed && books ? QStringList{kBooks} : QStringList());
        QCOMPARE(accountsets::removeLeftoverBooks(accountsets::leftoverBooks()), QStringList());
        QCOMPARE(db::databaseExists(kBooks), listed);
    }

    // A statement of a maintenance connection whose link breaks while the server works on
    // it (a copy waiting for a session to leave its source): the lost-server sentence, not
    // the client library's English.
    void maintenanceStatementLosesItsLink()
    {
        // A session of another program straight to the server stays on the source.
        const QString holder = QStringLiteral("holder");
        {
            QSqlDatabase d = m_shared.addServerConnection(holder, m_shared.serverDatabaseName(QStringLiteral("jxc.mdb")));
            QVERIFY(d.open());
        }
        const auto leave = qScopeGuard([&] {
            QSqlDatabase::database(holder, false).close();
            QSqlDatabase::removeDatabase(holder);
        });
        m_proxy->cutAllIn(1000);
        const DbError e = thrown([] { db::copyDatabase(QStringLiteral("jxc.mdb"), kBooks); });
        QCOMPARE(e.message(), db::serverLostText());
        QCOMPARE(int(e.cause()), int(DbError::Cause::Lost));
    }

    void cleanupTestCase()
    {
        if (m_proxy)
            DbSettings::setCurrent(m_shared);
        testenv::dropAll();
    }
};

QTEST_MAIN(TestAccountSetLinkDrop)
#include "tst_accountsetlinkdrop.moc"
