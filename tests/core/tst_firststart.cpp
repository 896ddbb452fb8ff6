// The first start makes the default books and the catalogue complete or not at all: one
// killed at any moment leaves nothing a later start refuses, and a database under their
// names that holds nothing (what an earlier start cut short left) is made again; one with
// anything in it stays as it is. Both backends; the start that is killed is this program
// started again as a child process.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/schema/schema.h"
#include "core/schema/startup.h"
#include "platform/data/durablefile.h"
#include "tests/common/smalldisk.h"
#include "tests/common/testenv.h"
#include "tests/common/workstation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

namespace {

const QString books = QStringLiteral("jxc.mdb");
const QString catalogue = QStringLiteral("codeinfo.dll");
// A database of the test's own, for its connections beside the start's.
const QString side = QStringLiteral("side.mdb");

// The child: "start" runs the program's start-up on the parent's program folder.
int childMain()
{
    return workstation::serve(QString(), [] {}, [](const QString &line) {
        if (line == QLatin1String("start")) {
            try {
                startup::prepareDataFolder();
                db::closeAll();
                workstation::say(QStringLiteral("started"));
            } catch (const DbError &e) {
                workstation::say(QStringLiteral("refused: ") + e.message());
            }
        } else if (line.startsWith(QLatin1String("hold "))) {
            // A session left on a database, as a killed start's can be for a while.
            db::openNamedConnection(QStringLiteral("held"), line.mid(5));
            workstation::say(QStringLiteral("held"));
        }
        return true;
    });
}


// Books in WAL mode as a first start killed in the middle of its one transaction left
// them: the file's first page, and a log holding pages of the transaction without its
// commit.
void uncommittedBooks(const QString &path)
{
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cut"));
        d.setDatabaseName(path + QStringLiteral(".cut"));
        QVERIFY(d.open());
        QSqlQuery q(d);
        // A cache of a few pages spills the transaction into the log before its commit.
        for (const char *sql : {"PRAGMA journal_mode=WAL", "PRAGMA cache_size=2", "begin",
                                "create table jxc_admin (id integer primary key, a_name text)"})
            QVERIFY2(q.exec(QLatin1String(sql)), qPrintable(q.lastError().text()));
        for (int i = 0; i < 200; ++i)
            QVERIFY(q.exec(QStringLiteral("insert into jxc_admin (a_name) values ('%1')").arg(QString(200, 'x'))));
        QVERIFY(QFileInfo(path + QStringLiteral(".cut-wal")).size() > 0);
        for (const QString &suffix : {QString(), QStringLiteral("-wal")})
            QVERIFY(QFile::copy(path + QStringLiteral(".cut") + suffix, path + suffix));
        q.exec(QStringLiteral("rollback"));
        q = QSqlQuery();
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cut"));
    QFile::remove(path + QStringLiteral(".cut"));
}

} // namespace

class TestFirstStart : public QObject
{
    Q_OBJECT

    // The books and the catalogue are there whole, and nothing a first start makes under
    // its staging names is left.
    void verifyComplete()
    {
        db::connectDb(books);
        QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from jxc_admin where a_name='admin'")),
                 QStringLiteral("1"));
        QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from jxc_import")), QStringLiteral("34"));
        for (const schema::Table &t : schema::businessTables())
            QVERIFY2(db::tableExists(t.name), qPrintable(t.name));
        db::connectZtDb();
        QCOMPARE(db::getSqlValueZt(QStringLiteral("select zt_sn||'|'||zt_dbname from jxc_xtzt")),
                 QStringLiteral("100001|jxc.mdb"));
        db::closeAll();
        const QStringList staged = db::existingDatabases({db::stagingName(books), db::stagingName(catalogue)});
        QVERIFY2(staged.isEmpty(), qPrintable(staged.join(QLatin1Char(' '))));
    }

    void noDatabases()
    {
        db::closeAll();
        const db::ServerSession session;
        for (const QString &f :
             db::existingDatabases({books, catalogue, db::stagingName(books), db::stagingName(catalogue), side}))
            db::dropDatabase(f);
    }

private slots:
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        schema::registerFlagColumns();
    }
    void init() { noDatabases(); }
    void cleanupTestCase() { noDatabases(); }

    // A first start on a disk with little or no room, and a second start there: each goes
    // through, or ends with the full-disk sentence (never "无法创建数据库文件", "无法建立
    // 数据库文件", "没有读写权限", or a verdict on what the first one left, such as
    // "数据库格式不可识别") and leaves nothing under the databases' names that a start
    // after room is made refuses.
    void firstStartOnFullDisk_data()
    {
        QTest::addColumn<bool>("ext4");
        QTest::addColumn<int>("leftKib");
        for (bool ext4 : {false, true})
            for (int kib : {0, 4, 16, 64, 256, 512})
                QTest::addRow("%s, %d KB left", ext4 ? "ext4" : "tmpfs", kib) << ext4 << kib;
    }
    void firstStartOnFullDisk()
    {
        QFETCH(bool, ext4);
        QFETCH(int, leftKib);
        if (testenv::isPg())
            QSKIP("the disk of SQLite files only");
        SmallDisk disk(ext4 ? 8192 : 4096, ext4 ? SmallDisk::Kind::Ext4 : SmallDisk::Kind::Tmpfs);
        if (!disk.isMounted())
            QSKIP("a small disk of the test's own needs mkfs.ext4, a loop device and the right to mount one");
        const QString before = apppaths::programDir();
        apppaths::setProgramDir(disk.path());
        const auto back = qScopeGuard([&] {
            db::closeAll();
            apppaths::setProgramDir(before);
        });
        disk.fill(qint64(leftKib) * 1024);
        for (int start = 1; start <= 2; ++start) {
            try {
                startup::prepareDataFolder();
                verifyComplete();
            } catch (const DbError &e) {
                QVERIFY2(e.cause() == DbError::Cause::DiskFull && e.message().startsWith(durablefile::diskFullText()),
                         qPrintable(QStringLiteral("start %1: ").arg(start) + e.message()));
            }
            db::closeAll();
        }
        disk.release();
        startup::prepareDataFolder();
        verifyComplete();
    }

    // Each round a row of its own: a round is two first starts, one killed and one whole,
    // which on a busy server take seconds each, so the test command runs them side by side.
    void killedFirstStartIsMadeAgain_data()
    {
        QTest::addColumn<int>("round");
        for (int round = 0; round < 16; ++round)
            QTest::newRow(qPrintable(QStringLiteral("round %1").arg(round))) << round;
    }
    // The first start killed after a random time, from at once to after it would have
    // ended; the start after it goes through with complete books every time.
    void killedFirstStartIsMadeAgain()
    {
        QFETCH(int, round);
        // How long a whole first start takes, measured by the first round a run makes.
        static qint64 whole = 0;
        if (whole == 0) {
            workstation::Child measured;
            QVERIFY(measured.start());
            QElapsedTimer took;
            took.start();
            measured.tell(QStringLiteral("start"));
            QCOMPARE(measured.line(), QStringLiteral("started"));
            whole = took.elapsed() + 1;
            measured.quit();
            verifyComplete();
        }

        // The round's own draw of the one sequence, whichever rounds this run makes.
        QRandomGenerator random(20161103);
        double u = 0;
        for (int i = 0; i <= round; ++i)
            u = random.generateDouble() * 1.1;
        noDatabases();
        workstation::Child first;
        QVERIFY(first.start());
        first.tell(QStringLiteral("start"));
        // Every other one early: where the databases are made in the run differs
        // between the backends.
        const qint64 delay = qint64((round % 2 ? u * u : u) * whole);
        QThread::msleep(delay);
        first.kill();
        // What the killed start left, for the log: the rounds cover its whole run.
        const QStringList left =
            db::existingDatabases({books, catalogue, db::stagingName(books), db::stagingName(catalogue)});
        qInfo("round %d, killed after %d of %d ms, left: %s", round, int(delay), int(whole),
              qPrintable(left.join(QLatin1Char(' '))));
        try {
            startup::prepareDataFolder();
        } catch (const DbError &e) {
            QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(round).arg(e.message())));
        }
        verifyComplete();
    }

    // A session still on the staging database when the next start holds the making lock
    // is a killed start's (its lock went first): it is ended, and the books are made.
    void sessionLeftOnTheStagingDatabase()
    {
        if (!testenv::isPg())
            QSKIP("server sessions");
        db::createDatabase(db::stagingName(books));
        workstation::Child left;
        QVERIFY(left.start());
        left.tell(QStringLiteral("hold ") + db::stagingName(books));
        QCOMPARE(left.line(), QStringLiteral("held"));
        QCOMPARE(db::otherSessions(db::stagingName(books)), 1);
        startup::prepareDataFolder();
        verifyComplete();
        left.kill();
    }

    // A killed start's CREATE DATABASE of the staging name runs in its own session on the
    // server, which goes on after the kill (here it waits behind a lock on its template),
    // and commits while the next start makes the database. That start completes, without
    // the server's words, whichever of the two gets the name first.
    void createOfAKilledStartCommitsLate()
    {
        if (!testenv::isPg())
            QSKIP("server sessions");
        db::createDatabase(side);
        db::openNamedConnection(QStringLiteral("hold"), side);
        db::openNamedConnection(QStringLiteral("watch"), side);
        auto creates = [](int n) {
            const QString staged = DbSettings::current().serverDatabaseName(db::stagingName(books));
            for (int tries = 0; tries < 200; ++tries) {
                const QString waiting = db::getSqlValueOn(
                    QStringLiteral("watch"),
                    QStringLiteral("select count(*) from pg_stat_activity where wait_event_type='Lock' and "
                                   "query like ?"),
                    {QStringLiteral("create database \"") + staged + QStringLiteral("\"%")});
                if (waiting.toInt() >= n)
                    return true;
                QThread::msleep(50);
            }
            return false;
        };
        // Both started before the lock is taken: it is held a moment only, as other tests
        // make databases too; however the test ends, it goes at once.
        workstation::Child killed, next;
        QVERIFY(killed.start());
        QVERIFY(next.start());
        const auto release = qScopeGuard([] {
            db::closeNamedConnection(QStringLiteral("hold"));
            db::closeNamedConnection(QStringLiteral("watch"));
        });
        QSqlDatabase hold = db::connection(QStringLiteral("hold"));
        QVERIFY(hold.transaction());
        // Every CREATE DATABASE takes a share lock on its template; a comment on it, held
        // in an open transaction, keeps them waiting.
        QSqlQuery q(hold);
        if (!q.exec(QStringLiteral("comment on database template0 is 'held'")))
            QSKIP("the test login may not comment on template0");
        killed.tell(QStringLiteral("start"));
        QVERIFY(creates(1));
        killed.kill();
        next.tell(QStringLiteral("start"));
        QVERIFY(creates(2));
        q = QSqlQuery();
        hold.rollback();
        hold = QSqlDatabase();
        QCOMPARE(next.line(), QStringLiteral("started"));
        next.quit();
        verifyComplete();
    }

    // A database under the name that holds nothing is made again; one that holds anything
    // is refused and stays as it is.
    void databaseUnderTheName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("madeAgain");
        QTest::newRow("empty books") << books << "nothing" << true;
        QTest::newRow("empty catalogue") << catalogue << "nothing" << true;
        QTest::newRow("books with an uncommitted log") << books << "uncommitted" << true;
        QTest::newRow("books with another program's table") << books << "table" << false;
        QTest::newRow("catalogue with another program's table") << catalogue << "table" << false;
    }
    void databaseUnderTheName()
    {
        QFETCH(QString, file);
        QFETCH(QString, content);
        QFETCH(bool, madeAgain);
        if (content == QLatin1String("uncommitted")) {
            if (testenv::isPg())
                QSKIP("an SQLite file's log");
            uncommittedBooks(apppaths::dataDir() + file);
        } else {
            db::createDatabase(file);
        }
        if (content == QLatin1String("table")) {
            db::openNamedConnection(QStringLiteral("other"), file);
            db::runSqlOn(QStringLiteral("other"), QStringLiteral("create table photos (id integer, name varchar(20))"));
            db::runSqlOn(QStringLiteral("other"), QStringLiteral("insert into photos values (1,'x')"));
            db::closeNamedConnection(QStringLiteral("other"));
        }
        if (madeAgain) {
            startup::prepareDataFolder();
            verifyComplete();
            return;
        }
        try {
            startup::prepareDataFolder();
            QFAIL("another program's database taken");
        } catch (const DbError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("数据库格式不可识别：")), qPrintable(e.message()));
        }
        db::openNamedConnection(QStringLiteral("other"), file);
        QCOMPARE(db::getSqlValueOn(QStringLiteral("other"), QStringLiteral("select name from photos")), QStringLiteral("x"));
        db::closeNamedConnection(QStringLiteral("other"));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (workstation::isChild())
        return childMain();
    TestFirstStart t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_firststart.moc"
