// Start-up on books that are not this program's, or that it may not use: each case gets
// its message, the program ends with a code, and every file stays as it was.

#include "tests/common/testenv.h"
#include "core/apppaths.h"
#include "core/datamodule.h"
#include "core/db.h"
#include "core/dbsettings.h"
#include "core/startup.h"
#include "platform/application.h"
#include "platform/messages.h"
#include "platform/seams.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// An SQLite file of another program (rollback journal, as most programs leave theirs).
void otherProgramsDatabase(const QString &path, const QStringList &tables)
{
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        d.setDatabaseName(path);
        QVERIFY(d.open());
        for (const QString &t : tables)
            QVERIFY(QSqlQuery(d).exec(QStringLiteral("create table %1 (id integer, name text)").arg(t)));
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

// Books with enough rows to span many pages, then the page in the middle of the file
// where the log table's tree starts overwritten, as a failing disk leaves it.
void damageMiddlePage(const QString &path)
{
    qint64 page = 0, pageSize = 0;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        d.setDatabaseName(path);
        QVERIFY(d.open());
        QSqlQuery q(d);
        QVERIFY(q.exec(QStringLiteral("begin")));
        for (int i = 0; i < 3000; ++i) {
            QVERIFY(q.prepare(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values "
                                             "('2016-11-03','admin',?)")));
            q.addBindValue(QStringLiteral("记录%1").arg(i).repeated(4));
            QVERIFY(q.exec());
        }
        QVERIFY(q.exec(QStringLiteral("commit")));
        QVERIFY(q.exec(QStringLiteral("select rootpage from sqlite_master where name='jxc_log'")) && q.next());
        page = q.value(0).toLongLong();
        QVERIFY(q.exec(QStringLiteral("PRAGMA page_size")) && q.next());
        pageSize = q.value(0).toLongLong();
        q = QSqlQuery();
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(page > 1 && page * pageSize < f.size());
    QVERIFY(f.seek((page - 1) * pageSize));
    f.write(QByteArray(pageSize, '\x55'));
}

int mode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();   // free again once the server is gone
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    QString m_ownDir;
    QTemporaryDir *m_case = nullptr;

    QString data() const { return apppaths::dataDir(); }

    // A program folder of its own, with good default books made by a first start.
    void freshProgramFolder()
    {
        delete m_case;
        m_case = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/jxc_start_XXXXXX"));
        apppaths::setProgramDir(m_case->path());
        DbSettings::reset();
        startup::prepareDataFolder();
        db::closeAll();
    }

    // What the program main does up to the main window; returns the exit code the error
    // handler asked for (0 when the start went through).
    int start()
    {
        DbSettings::reset();
        msg::clearShown();
        try {
            startup::prepareDataFolder();
            F_DataModule->DataModuleCreate();
        } catch (const std::exception &e) {
            try {
                JxcApplication::handleError(QString::fromUtf8(e.what()));
            } catch (const seams::ExitRequested &x) {
                return x.code;
            }
            return 1;   // the main ends after the message: no default books
        }
        return 0;
    }

private slots:
    void initTestCase()
    {
        testenv::init();
        m_ownDir = testenv::programDir();
    }

    void cleanup()
    {
        db::closeAll();
        if (m_case) {
            QFile::setPermissions(m_case->path() + QStringLiteral("/data"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            delete m_case;
            m_case = nullptr;
        }
        apppaths::setProgramDir(m_ownDir);
        DbSettings::reset();
    }

    void refusedUntouched_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");   // the start of the one box shown
        QTest::addColumn<bool>("fatalRule");    // through the "jxc.mdb" rule of the handler
        const QString unknown = QStringLiteral("数据库格式不可识别！\r\n\r\n系统将退出！");
        QTest::newRow("0-byte books") << "empty jxc.mdb" << unknown << true;
        QTest::newRow("text file as books") << "text jxc.mdb" << unknown << true;
        QTest::newRow("another program's SQLite file") << "other jxc.mdb" << unknown << true;
        QTest::newRow("books without jxc_admin") << "no admin jxc.mdb" << unknown << true;
        QTest::newRow("damaged middle page of the books") << "damaged jxc.mdb" << "数据库文件已损坏：" << false;
        QTest::newRow("0-byte catalogue") << "empty codeinfo.dll" << "数据库格式不可识别：" << false;
        QTest::newRow("read-only folder") << "folder 0500" << "没有读写权限：" << false;
        QTest::newRow("read-only books") << "jxc.mdb 0400" << "没有读写权限：" << false;
        QTest::newRow("read-only catalogue") << "codeinfo.dll 0440" << "没有读写权限：" << false;
        QTest::newRow("unknown backend") << "backend=postgressql" << "数据库设置文件有误：" << false;
        QTest::newRow("port not a number") << "port=abc" << "数据库设置文件有误：" << false;
        QTest::newRow("server refuses") << "closed port" << "无法连接数据库服务器 127.0.0.1:" << false;
    }

    void refusedUntouched()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QFETCH(bool, fatalRule);
        freshProgramFolder();
        const QString books = data() + QStringLiteral("jxc.mdb");
        const QString ini = data() + QStringLiteral("database.ini");
        if (setup == QLatin1String("empty jxc.mdb"))
            testenv::writeFile(books, QByteArray());
        else if (setup == QLatin1String("text jxc.mdb"))
            testenv::writeFile(books, "商品,数量\n A,1\n");
        else if (setup.startsWith(QLatin1String("other")) || setup.startsWith(QLatin1String("no admin"))) {
            QFile::remove(books);
            otherProgramsDatabase(books, setup.startsWith(QLatin1String("other"))
                                             ? QStringList{QStringLiteral("photos"), QStringLiteral("albums")}
                                             : QStringList{QStringLiteral("jxc_role"), QStringLiteral("jxc_skin"),
                                                           QStringLiteral("jxc_goods")});
        } else if (setup == QLatin1String("damaged jxc.mdb")) {
            damageMiddlePage(books);
        } else if (setup == QLatin1String("empty codeinfo.dll"))
            testenv::writeFile(data() + QStringLiteral("codeinfo.dll"), QByteArray());
        else if (setup == QLatin1String("folder 0500"))
            QFile::setPermissions(data(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        else if (setup == QLatin1String("jxc.mdb 0400"))
            QFile::setPermissions(books, QFileDevice::ReadOwner);
        else if (setup == QLatin1String("codeinfo.dll 0440"))
            QFile::setPermissions(data() + QStringLiteral("codeinfo.dll"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        else if (setup.startsWith(QLatin1String("backend=")) || setup.startsWith(QLatin1String("port=")))
            testenv::writeFile(ini, "[database]\n" + setup.toUtf8() + "\n");
        else if (setup == QLatin1String("closed port"))
            testenv::writeFile(ini, QStringLiteral("[database]\nbackend=postgresql\nhost=127.0.0.1\nport=%1\n")
                               .arg(closedPort()).toUtf8());
        if (setup.startsWith(QLatin1String("backend=")) || setup.startsWith(QLatin1String("port=")) ||
            setup == QLatin1String("closed port")) {
            // Without usable settings no books are made or opened at all: not even local ones.
            QFile::remove(books);
            QFile::remove(data() + QStringLiteral("codeinfo.dll"));
        }
        const QStringList before = testenv::fileSnapshot(data());

        QCOMPARE(start(), 1);
        const QStringList shown = msg::shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(message), qPrintable(shown.first()));
        QCOMPARE(seams::recorded().exitCodes.contains(1), fatalRule);
        seams::recorded().exitCodes.clear();
        QVERIFY(!QSqlDatabase::database(db::ADOConn, false).isOpen());
        QCOMPARE(testenv::fileSnapshot(data()), before);
        if (setup.startsWith(QLatin1String("backend=")))
            QVERIFY(shown.first().contains(QStringLiteral("backend=postgressql")));
        if (message.startsWith(QStringLiteral("没有读写权限")))
            QVERIFY(shown.first().contains(setup.startsWith(QLatin1String("folder")) ? data()
                                                                                        : data() + setup.section(' ', 0, 0)));
    }

    void goodBooksOpenAndLeaveNoWriteAheadFiles()
    {
        freshProgramFolder();
        QFile::setPermissions(data() + QStringLiteral("codeinfo.dll"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                           QFileDevice::ReadGroup | QFileDevice::WriteGroup);
        QCOMPARE(start(), 0);
        QVERIFY(msg::shownTexts().isEmpty());
        QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from jxc_admin")), QStringLiteral("1"));
        db::runSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values ('2016-11-03','admin','x')"));
        db::connectZtDb();
        QVERIFY(QFile::exists(data() + QStringLiteral("jxc.mdb-wal")));
        db::closeAll();
        QCOMPARE(QDir(data()).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("codeinfo.dll"), QStringLiteral("jxc.mdb")}));
        // The program made the books, so they are the owner's alone; a mode its owner chose
        // for an existing file stays.
        QCOMPARE(mode(data() + QStringLiteral("jxc.mdb")), 0600);
        QCOMPARE(mode(data() + QStringLiteral("codeinfo.dll")), 0660);
    }

    void settingsFile_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<bool>("wrong");
        QTest::newRow("none") << QByteArray() << false << false;
        QTest::newRow("sqlite") << QByteArray("backend=sqlite") << false << false;
        QTest::newRow("PostgreSQL in capitals") << QByteArray("backend=PostgreSQL\nport=5433") << true << false;
        QTest::newRow("pg") << QByteArray("backend=pg") << true << false;
        QTest::newRow("typo") << QByteArray("backend=postgressql") << false << true;
        QTest::newRow("port 0") << QByteArray("backend=pg\nport=0") << true << true;
        QTest::newRow("port 70000") << QByteArray("port=70000") << false << true;
    }

    void settingsFile()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, postgres);
        QFETCH(bool, wrong);
        m_case = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/jxc_start_XXXXXX"));
        apppaths::setProgramDir(m_case->path());
        QDir().mkpath(data());
        if (!ini.isEmpty())
            testenv::writeFile(data() + QStringLiteral("database.ini"), "[database]\n" + ini + "\n");
        const DbSettings s = DbSettings::load();
        QCOMPARE(s.isPostgres(), postgres);
        QCOMPARE(!s.problem.isEmpty(), wrong);
        if (wrong)
            QVERIFY(s.problem.startsWith(QStringLiteral("数据库设置文件有误：") + data() + QStringLiteral("database.ini")));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
