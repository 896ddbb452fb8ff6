// Start-up on books that are not this program's, or that it may not use: each case gets
// its message, the program ends with a code, and every file stays as it was.

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/schema/startup.h"
#include "platform/system/application.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "tests/common/testenv.h"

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
        // Both handles live in this inner scope so they are gone before removeDatabase below; Qt
        // warns and keeps the connection if a QSqlDatabase copy still exists when it is removed.
        // The name "other" keeps this connection apart from the program's own.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        d.setDatabaseName(path);
        QVERIFY(d.open());
        // Each name becomes a two-column table, so the file is a valid SQLite database whose
        // tables are not the ones the program expects.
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
    // The root page number is 1-based as SQLite counts pages, and the page size is in bytes; both
    // are read before the connection closes.
    qint64 page = 0, pageSize = 0;
    {
        // This opens the books that the first start already made, so jxc_log exists and has the
        // columns the insert names.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        d.setDatabaseName(path);
        QVERIFY(d.open());
        QSqlQuery q(d);
        // One transaction makes the 3000 inserts a single commit, so filling the file stays quick.
        QVERIFY(q.exec(QStringLiteral("begin")));
        for (int i = 0; i < 3000; ++i) {
            QVERIFY(q.prepare(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values "
                                             "('2016-11-03','admin',?)")));
            // Each note is the numbered text repeated four times, so the rows are long enough to
            // push the table over many pages.
            q.addBindValue(QStringLiteral("记录%1").arg(i).repeated(4));
            QVERIFY(q.exec());
        }
        QVERIFY(q.exec(QStringLiteral("commit")));
        // sqlite_master holds the root page of each table's tree; damaging that page breaks the
        // table while page 1, the file header, stays readable.
        QVERIFY(q.exec(QStringLiteral("select rootpage from sqlite_master where name='jxc_log'")) && q.next());
        page = q.value(0).toLongLong();
        QVERIFY(q.exec(QStringLiteral("PRAGMA page_size")) && q.next());
        pageSize = q.value(0).toLongLong();
        // The query is dropped before close so no statement is still prepared on the connection
        // when it shuts.
        q = QSqlQuery();
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    // With no write-ahead file left, every row is in the main file, and nothing could replay over
    // the page that is overwritten below.
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // page > 1 keeps the header intact, and the bound keeps the write inside the file. With root
    // page 3 and 4096-byte pages, for example, the write starts at byte 8192.
    QVERIFY(page > 1 && page * pageSize < f.size());
    QVERIFY(f.seek((page - 1) * pageSize));
    // The whole page is filled with one repeated byte, so its page header no longer reads as a
    // tree page.
    f.write(QByteArray(pageSize, '\x55'));
}

// Returns the permission bits of the path, such as 0600, or -1 when stat fails, for example when
// the file does not exist.
int mode(const QString &path)
{
    struct stat st;
    // encodeName gives the path in the file system's encoding, and the 0777 mask drops the file
    // type and the setuid, setgid and sticky bits.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Gives a local port number that nothing listens on once this returns, so a connection there is
// refused.
int closedPort()
{
    QTcpServer server;
    // Port 0 lets the system choose a free port; if listen fails, serverPort() returns 0.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();   // free again once the server is gone
}

} // namespace

// Each test case runs the start-up path against its own temporary program folder; cleanup closes
// every connection and points the program back at the test environment's folder.
class TestStartup : public QObject
{
    Q_OBJECT

    QString m_ownDir;
    // Owned by the test; null between cases. Deleting it removes the temporary folder and
    // everything in it.
    QTemporaryDir *m_case = nullptr;

    // The data folder of the current program folder; the code appends file names straight onto it,
    // so it ends with a separator.
    QString data() const { return apppaths::dataDir(); }

    // A program folder of its own, with good default books made by a first start.
    void freshProgramFolder()
    {
        // Any earlier case folder is dropped first, so calling this again within one case does not
        // leak it.
        delete m_case;
        m_case = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/jxc_start_XXXXXX"));
        apppaths::setProgramDir(m_case->path());
        // Reset so the first start reads the new folder's settings and not those cached from an
        // earlier case.
        DbSettings::reset();
        startup::prepareDataFolder();
        // Every connection is closed so the case can replace, damage or lock the files before the
        // start under test.
        db::closeAll();
    }

    // What the program main does up to the main window; returns the exit code the error
    // handler asked for (0 when the start went through).
    int start()
    {
        // Each start rereads the settings, runs the integrity checks again and begins with no
        // recorded messages, so what is shown belongs to this start alone.
        DbSettings::reset();
        db::forgetIntegrityChecks();
        msg::clearShown();
        try {
            startup::prepareDataFolder();
            // Opening the books happens here; any refusal above or here arrives as a
            // std::exception.
            F_DataModule->DataModuleCreate();
        } catch (const std::exception &e) {
            try {
                // In tests the handler asks for an exit by throwing seams::ExitRequested with its
                // code instead of ending the process.
                JxcApplication::handleError(QString::fromUtf8(e.what()));
            } catch (const seams::ExitRequested &x) {
                // This is the code the handler asked for, for example 1 from the rule for the
                // books file.
                return x.code;
            }
            // The handler showed its message but asked for no exit; the start still fails.
            return 1;   // the main ends after the message: no default books
        }
        return 0;
    }

private slots:
    void initTestCase()
    {
        testenv::init();
        // The test environment's program folder is kept so cleanup can point the program back at
        // it after each case.
        m_ownDir = testenv::programDir();
    }

    void cleanup()
    {
        // Connections are closed first so no open handle keeps files in the folder that is about
        // to be deleted.
        db::closeAll();
        if (m_case) {
            // Owner read, write and execute come back because the "folder 0500" row takes write
            // away, and without it the folder's files could not be removed.
            QFile::setPermissions(m_case->path() + QStringLiteral("/data"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            delete m_case;
            m_case = nullptr;
        }
        // Later cases, and code outside this test, see the test environment's folder again, with
        // freshly read settings.
        apppaths::setProgramDir(m_ownDir);
        DbSettings::reset();
    }

    // Each row gives a setup word that refusedUntouched turns into one bad file or setting, the
    // start of the only message box expected, and whether the handler's exit-code-1 rule for the
    // books file applies.
    void refusedUntouched_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");   // the start of the one box shown
        QTest::addColumn<bool>("fatalRule");    // through the "jxc.mdb" rule of the handler
        // The same message covers four kinds of books that are not this program's; only those four
        // rows go through the books-file rule.
        const QString unknown = QStringLiteral("数据库格式不可识别！\r\n\r\n系统将退出！");
        QTest::newRow("0-byte books") << "empty jxc.mdb" << unknown << true;
        QTest::newRow("text file as books") << "text jxc.mdb" << unknown << true;
        QTest::newRow("another program's SQLite file") << "other jxc.mdb" << unknown << true;
        QTest::newRow("books without jxc_admin") << "no admin jxc.mdb" << unknown << true;
        // Damaged books that are still SQLite get their own message and do not go through the exit
        // rule.
        QTest::newRow("damaged middle page of the books") << "damaged jxc.mdb" << "数据库文件已损坏：" << false;
        QTest::newRow("0-byte catalogue") << "empty codeinfo.dll" << "数据库格式不可识别：" << false;
        QTest::newRow("read-only folder") << "folder 0500" << "没有读写权限：" << false;
        QTest::newRow("read-only books") << "jxc.mdb 0400" << "没有读写权限：" << false;
        QTest::newRow("read-only catalogue") << "codeinfo.dll 0440" << "没有读写权限：" << false;
        // The backend value is misspelt on purpose; the test later checks that the message quotes
        // it as written.
        QTest::newRow("unknown backend") << "backend=postgressql" << "数据库设置文件有误：" << false;
        QTest::newRow("port not a number") << "port=abc" << "数据库设置文件有误：" << false;
        QTest::newRow("UTF-16 settings") << "utf16 ini" << "数据库设置文件有误：" << false;
        QTest::newRow("settings a folder") << "folder ini" << "数据库设置文件有误：" << false;
        QTest::newRow("lockwait not a number") << "lockwait=abc" << "数据库设置文件有误：" << false;
        // The server backend on a port with no listener gives the connection message that names
        // the host.
        QTest::newRow("server refuses") << "closed port" << "无法连接数据库服务器 127.0.0.1:" << false;
    }

    // For every row the start must fail with code 1, show exactly one box and leave each file in
    // the data folder exactly as the setup left it.
    void refusedUntouched()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QFETCH(bool, fatalRule);
        freshProgramFolder();
        const QString books = data() + QStringLiteral("jxc.mdb");
        const QString ini = data() + QStringLiteral("database.ini");
        // Setups are matched by exact text or by prefix; a row whose text matches no branch
        // changes nothing.
        if (setup == QLatin1String("empty jxc.mdb"))
            testenv::writeFile(books, QByteArray());
        else if (setup == QLatin1String("text jxc.mdb"))
            testenv::writeFile(books, "商品,数量\n A,1\n");
        else if (setup.startsWith(QLatin1String("other")) || setup.startsWith(QLatin1String("no admin"))) {
            // The default books are removed first, so the tables go into a new file and not next
            // to the program's own.
            QFile::remove(books);
            // "other" gets unrelated tables; "no admin" gets some of the program's own table names
            // but no jxc_admin.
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
        else if (setup.startsWith(QLatin1String("backend=")) || setup.startsWith(QLatin1String("port=")) ||
                 setup.startsWith(QLatin1String("lockwait=")))
            testenv::writeFile(ini, "[database]\n" + setup.toUtf8() + "\n");
        else if (setup == QLatin1String("utf16 ini")) {
            // The file is a little-endian byte-order mark followed by the raw UTF-16 code units of
            // otherwise good settings, so only the encoding is wrong.
            const QString text = QStringLiteral("[database]\r\nbackend=postgresql\r\n");
            testenv::writeFile(ini, QByteArray("\xFF\xFE", 2) +
                                        QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
        } else if (setup == QLatin1String("folder ini"))
            QDir().mkpath(ini);
        else if (setup == QLatin1String("closed port"))
            testenv::writeFile(ini, QStringLiteral("[database]\nbackend=postgresql\nhost=127.0.0.1\nport=%1\n")
                               .arg(closedPort()).toUtf8());
        // These are the settings rows; "utf16 ini" and "folder ini" both end in " ini".
        if (setup.startsWith(QLatin1String("backend=")) || setup.startsWith(QLatin1String("port=")) ||
            setup.endsWith(QLatin1String(" ini")) || setup.startsWith(QLatin1String("lockwait=")) ||
            setup == QLatin1String("closed port")) {
            // Without usable settings no books are made or opened at all: not even local ones.
            QFile::remove(books);
            // With the books and catalogue gone, the snapshot check proves that refused settings
            // did not make new local ones.
            QFile::remove(data() + QStringLiteral("codeinfo.dll"));
        }
        // The snapshot is taken after the setup, so any file that start() writes, creates or
        // deletes shows up in the comparison below.
        const QStringList before = testenv::fileSnapshot(data());

        QCOMPARE(start(), 1);
        const QStringList shown = msg::shownTexts();
        // Exactly one box: a refusal must not be followed by a second message from a later step.
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(message), qPrintable(shown.first()));
        // Code 1 is recorded only when the books-file rule handled the error. The record is
        // cleared so the next row starts empty.
        QCOMPARE(seams::recorded().exitCodes.contains(1), fatalRule);
        seams::recorded().exitCodes.clear();
        // false asks for the connection without opening it, so this checks that no start step left
        // the books connection open.
        QVERIFY(!QSqlDatabase::database(db::ADOConn, false).isOpen());
        QCOMPARE(testenv::fileSnapshot(data()), before);
        if (setup.startsWith(QLatin1String("backend=")))
            QVERIFY(shown.first().contains(QStringLiteral("backend=postgressql")));
        // The permission message names the path it could not use: the data folder for "folder
        // 0500", otherwise the data folder plus the first word of the setup, for example "jxc.mdb"
        // from "jxc.mdb 0400".
        if (message.startsWith(QStringLiteral("没有读写权限")))
            QVERIFY(shown.first().contains(setup.startsWith(QLatin1String("folder")) ? data()
                                                                                        : data() + setup.section(' ', 0, 0)));
    }

    void goodBooksOpenAndLeaveNoWriteAheadFiles()
    {
        freshProgramFolder();
        // The catalogue gets mode 0660 before the start, so the final check can show that an
        // existing file's mode is kept.
        QFile::setPermissions(data() + QStringLiteral("codeinfo.dll"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                           QFileDevice::ReadGroup | QFileDevice::WriteGroup);
        QCOMPARE(start(), 0);
        QVERIFY(msg::shownTexts().isEmpty());
        // Default books made by a first start hold exactly one row in jxc_admin.
        QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from jxc_admin")), QStringLiteral("1"));
        db::runSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values ('2016-11-03','admin','x')"));
        db::connectZtDb();
        // While the books are open and written to, SQLite keeps a -wal file beside them.
        QVERIFY(QFile::exists(data() + QStringLiteral("jxc.mdb-wal")));
        db::closeAll();
        // After closeAll only the two program files remain; no -wal or -shm file is left behind.
        QCOMPARE(QDir(data()).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("codeinfo.dll"), QStringLiteral("jxc.mdb")}));
        // The program made the books, so they are the owner's alone; a mode its owner chose
        // for an existing file stays.
        QCOMPARE(mode(data() + QStringLiteral("jxc.mdb")), 0600);
        QCOMPARE(mode(data() + QStringLiteral("codeinfo.dll")), 0660);
    }

    // Rows cover accepted files, with the values they must give, and refused files, with text the
    // problem message must contain.
    void settingsFile_data()
    {
        QTest::addColumn<QByteArray>("ini");    // the whole file; "<folder>" makes a folder of that name
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QStringList>("settings"); // name=value pairs the accepted file gives
        QTest::addColumn<QString>("wrongLine"); // empty when the file is accepted; else what the message names
        const QString utf16Text = QStringLiteral("[database]\r\nbackend=postgresql\r\n");
        const QByteArray utf16 = QByteArray("\xFF\xFE", 2) +
                                 QByteArray(reinterpret_cast<const char *>(utf16Text.utf16()), utf16Text.size() * 2);
        const QByteArray gbkNote("\xb7\xfe\xce\xf1\xc6\xf7\xc9\xe8\xd6\xc3");   // "服务器设置" in GBK
        const QStringList none;
        // With no file, the defaults apply: not the server backend, sslmode prefer, port 5432 and
        // a statement timeout of 1800.
        QTest::newRow("none") << QByteArray() << false
                              << QStringList{"sslmode=prefer", "port=5432", "statementtimeout=1800"} << QString();
        // Key names are matched without regard to case; StatementTimeout sets statementtimeout.
        QTest::newRow("statementtimeout") << QByteArray("[database]\nbackend=postgresql\nStatementTimeout=7200") << true
                                          << QStringList{"statementtimeout=7200"} << QString();
        QTest::newRow("comments only") << QByteArray("; nothing set yet\n") << false << none << QString();
        QTest::newRow("sqlite") << QByteArray("[database]\nbackend=sqlite") << false << none << QString();
        QTest::newRow("PostgreSQL in capitals") << QByteArray("[database]\nbackend=PostgreSQL\nport=5433") << true
                                                << QStringList{"port=5433"} << QString();
        // A UTF-8 byte-order mark, CRLF line ends, comment lines and the short backend name pg are
        // all accepted.
        QTest::newRow("pg, comments, BOM, CRLF, sslmode")
            << QByteArray("\xEF\xBB\xBF; books on the server\r\n[database]\r\nbackend=pg\r\nhost=db.local\r\n"
                          "sslmode=verify-full\r\nlockwait=600\r\n")
            << true << QStringList{"host=db.local", "sslmode=verify-full", "lockwait=600"} << QString();
        QTest::newRow("[Database], Backend=, HOST=")
            << QByteArray("[Database]\nBackend=postgresql\nHOST=10.0.0.5\nSslMode=Require") << true
            << QStringList{"host=10.0.0.5", "sslmode=require"} << QString();
        // The section name is matched without regard to case or to spaces inside the brackets.
        QTest::newRow("[ DATABASE ] spaced") << QByteArray("[ DATABASE ]\nbackend=postgresql") << true << none << QString();
        QTest::newRow("GBK comments") << "; " + gbkNote + "\n[database]\n  # " + gbkNote + "\nbackend=postgresql\nuser=jxc2"
                                      << true << QStringList{"user=jxc2"} << QString();
        QTest::newRow("password , ; \\ \"") << QByteArray("[database]\nbackend=postgresql\npassword=ab,cd;ef\\gh\"ij")
                                            << true << QStringList{"password=ab,cd;ef\\gh\"ij"} << QString();
        // The outer quotes are removed; the inner quote and the spaces inside the quotes stay in
        // the value.
        QTest::newRow("password in quotes") << QByteArray("[database]\npassword=\" a\"b;c \"") << false
                                            << QStringList{"password= a\"b;c "} << QString();
        QTest::newRow("password a\\b") << QByteArray("[database]\npassword=a\\b") << false
                                       << QStringList{"password=a\\b"} << QString();
        QTest::newRow("prefix=a_b-1;drop") << QByteArray("[database]\nbackend=postgresql\nprefix=a_b-1;drop") << true
                                           << QStringList{"prefix=a_b-1;drop"} << QString();
        // Brackets around an IPv6 address are removed from the host.
        QTest::newRow("IPv6 address in brackets") << QByteArray("[database]\nbackend=pg\nhost=[::1]") << true
                                                  << QStringList{"host=::1"} << QString();
        QTest::newRow("IPv6 address") << QByteArray("[database]\nbackend=pg\nhost=fe80::1") << true
                                      << QStringList{"host=fe80::1"} << QString();

        // From here on, files are refused. Messages count lines from 1, and settings may only
        // appear inside a [database] section.
        QTest::newRow("no section") << QByteArray("backend=postgresql\nhost=10.0.0.5\n") << false << none
                                    << "第1行：backend=postgresql";
        QTest::newRow("keys above the section") << QByteArray("host=10.0.0.5\n[database]\nbackend=postgresql\n")
                                                << false << none << "第1行：host=10.0.0.5";
        QTest::newRow("[db]") << QByteArray("[db]\nbackend=postgresql\nhost=10.0.0.5") << false << none << "第1行：[db]";
        QTest::newRow("another section after") << QByteArray("[database]\nbackend=postgresql\n[gateway]\nhost=x")
                                               << false << none << "第3行：[gateway]";
        // A second section with the same name, in any case, is refused and names the line where
        // the first one was.
        QTest::newRow("two [database] sections")
            << QByteArray("[database]\nbackend=postgresql\n\n[Database]\nhost=10.0.0.5") << false << none
            << "第4行：[Database]（[database] 已经写在第1行";
        QTest::newRow("repeated key") << QByteArray("[database]\nbackend=postgresql\nhost=10.0.0.5\nHost=10.0.0.6")
                                      << false << none << "第4行：Host=10.0.0.6（host 已经写在第3行";
        // Password values are masked in the message; the settingsFile check also makes sure the
        // text "secret" never appears.
        QTest::newRow("repeated password not shown")
            << QByteArray("[database]\npassword=secret1\npassword=secret2") << false << none << "第3行：password=******";
        QTest::newRow("misspelt password not shown") << QByteArray("[database]\npasword=secret1") << false << none
                                                     << "第2行：pasword=******";
        // The value of an unknown key is masked too, since a misspelt key may hold a password.
        QTest::newRow("unknown key") << QByteArray("[database]\nbackend=postgresql\nhots=10.0.0.5") << false << none
                                     << "第3行：hots=******（没有名称 hots";
        QTest::newRow("comment after a value") << QByteArray("[database]\nbackend=postgresql ; the server") << false
                                               << none << "第2行：backend=postgresql ; the server";
        // A value that is not valid UTF-8 is refused, while the same bytes in comments are
        // accepted; only the line number is checked.
        QTest::newRow("GBK value") << "[database]\nuser=" + gbkNote << false << none << "第2行";
        QTest::newRow("typo") << QByteArray("[database]\nbackend=postgressql") << false << none
                              << "第2行：backend=postgressql";
        QTest::newRow("backend empty") << QByteArray("[database]\nbackend=") << false << none << "第2行：backend=";
        // The backend is still read as the server one although a later line refuses the file.
        QTest::newRow("port 0") << QByteArray("[database]\nbackend=pg\nport=0") << true << none << "第3行：port=0";
        QTest::newRow("port 70000") << QByteArray("[database]\nport=70000") << false << none << "port=70000";
        QTest::newRow("UTF-16 saying postgresql") << utf16 << false << none << "第1行";
        QTest::newRow("binary") << QByteArray("[database]\nbackend=postgresql\n") + QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10)
                                << false << none << "第3行";
        QTest::newRow("a folder") << QByteArray("<folder>") << false << none << "不是一个文件";
        QTest::newRow("line without =") << QByteArray("[database]\nbackend=postgresql\nhost 10.0.0.1\n") << false
                                        << none << "第3行：host 10.0.0.1";
        QTest::newRow("a list of hosts") << QByteArray("[database]\nbackend=pg\nhost=10.255.255.1,127.0.0.1") << true
                                         << none << "第3行：host=10.255.255.1,127.0.0.1（host 只能写一台数据库服务器的地址";
        QTest::newRow("lockwait abc") << QByteArray("[database]\nlockwait=abc") << false << none << "第2行：lockwait=abc";
        QTest::newRow("lockwait 0") << QByteArray("[database]\nlockwait=0") << false << none << "lockwait=0";
        // A value too large for the number type is refused, not wrapped.
        QTest::newRow("lockwait overflow") << QByteArray("[database]\nlockwait=99999999999") << false << none
                                           << "lockwait=99999999999";
        QTest::newRow("lockwait empty") << QByteArray("[database]\nlockwait=") << false << none << "lockwait=";
        QTest::newRow("statementtimeout 9") << QByteArray("[database]\nstatementtimeout=9") << false << none
                                            << "第2行：statementtimeout=9";
        // Sixty-four characters is too long for the prefix, while 39 is accepted.
        QTest::newRow("prefix 64 characters") << "[database]\nbackend=pg\nprefix=" + QByteArray(64, 'p') << true << none
                                              << "第3行：prefix=" + QString(64, QLatin1Char('p'));
        QTest::newRow("prefix 39 bytes") << "[database]\nbackend=pg\nprefix=" + QByteArray(39, 'p') << true << none
                                         << QString();
        // The prefix and the host are named in the messages: nothing else may ride on their line.
        const QString oneSetting = QStringLiteral("（一行只能写一个设置，prefix 的值里不能有 = 或空格");
        // When more than a plain prefix rides on its line, the value is masked, since the rest may
        // be a password.
        QTest::newRow("prefix=x password=…") << QByteArray("[database]\nbackend=pg\nprefix=x password=secret1") << true
                                             << none << "第3行：prefix=******" + oneSetting;
        QTest::newRow("prefix=x password secret1") << QByteArray("[database]\nbackend=pg\nprefix=x password secret1")
                                                   << true << none << "第3行：prefix=******" + oneSetting;
        QTest::newRow("prefix=a b;drop") << QByteArray("[database]\nbackend=pg\nprefix=a b;drop") << true << none
                                         << "第3行：prefix=******" + oneSetting;
        QTest::newRow("prefix with a tab") << QByteArray("[database]\nprefix=\"a\tb\"") << false << none << "第2行";
        QTest::newRow("prefix with a full-width space") << QByteArray("[database]\nprefix=帐套\xE3\x80\x80") << false
                                                        << none << "第2行";
        const QString spaced = QStringLiteral("（host 的前后不能有空格");
        QTest::newRow("host in quotes with spaces") << QByteArray("[database]\nbackend=pg\nhost=\" 127.0.0.1 \"")
                                                    << true << none << "第3行：host=\" 127.0.0.1 \"" + spaced;
        QTest::newRow("host after a full-width space") << QByteArray("[database]\nhost=\xE3\x80\x80" "10.0.0.5") << false
                                                       << none << spaced;
        const QString brackets = QStringLiteral("（host 的 IPv6 地址应写成 [地址] 或不带方括号的地址");
        // Each host text is its own row, named after the text.
        for (const char *host : {"[::1]:5432", "[db.local]", "[127.0.0.1]", "::1]", "[[::1]]"})
            QTest::newRow(host) << "[database]\nbackend=pg\nhost=" + QByteArray(host) << true << none
                                << "第3行：host=" + QString::fromLatin1(host) + brackets;
        QTest::newRow("sslmode unknown") << QByteArray("[database]\nsslmode=always") << false << none << "sslmode=always";
    }

    // Every file gives the settings as written, or is refused with its line; a refused file
    // opens no books at all, not even local ones.
    void settingsFile()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, postgres);
        QFETCH(QStringList, settings);
        QFETCH(QString, wrongLine);
        // Unlike freshProgramFolder, only the data folder is made, so no books exist and load()
        // sees just the settings file.
        m_case = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/jxc_start_XXXXXX"));
        apppaths::setProgramDir(m_case->path());
        QDir().mkpath(data());
        const QString path = data() + QStringLiteral("database.ini");
        // "<folder>" puts a folder where the file should be; an empty row writes no file at all.
        if (ini == "<folder>")
            QDir().mkpath(path);
        else if (!ini.isEmpty())
            testenv::writeFile(path, ini);
        // load() only parses the file; it opens no books.
        const DbSettings s = DbSettings::load();
        QCOMPARE(s.isPostgres(), postgres);
        // A problem is set exactly when the row expects a refusal.
        QCOMPARE(!s.problem.isEmpty(), !wrongLine.isEmpty());
        if (!wrongLine.isEmpty()) {
            QVERIFY(s.problem.startsWith(QStringLiteral("数据库设置文件有误：") + path));
            QVERIFY2(s.problem.contains(wrongLine), qPrintable(s.problem));
            QVERIFY2(!s.problem.contains(QLatin1String("secret")), qPrintable(s.problem));
            const QStringList before = testenv::fileSnapshot(data());
            // Refused settings made current must stop connectDb with the same text, before any
            // books file is made or touched.
            DbSettings::setCurrent(s);
            try {
                db::connectDb(QStringLiteral("jxc.mdb"));
                QFAIL("books opened on refused settings");
            } catch (const DbError &e) {
                QCOMPARE(e.message(), s.problem);
            }
            QCOMPARE(testenv::fileSnapshot(data()), before);
        }
        // Each pair is split at its first '=', and section(…, 1) keeps the rest, so a value may
        // itself contain '='; "sslmode=verify-full" gives the name sslmode and the value
        // verify-full.
        for (const QString &pair : settings) {
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            const QString want = pair.section(QLatin1Char('='), 1);
            // Numbers are compared as decimal text, so "port=5433" matches an int port of 5433.
            const QHash<QString, QString> got{{"host", s.host},
                                              {"port", QString::number(s.port)},
                                              {"user", s.user},
                                              {"password", s.password},
                                              {"prefix", s.prefix},
                                              {"lockwait", QString::number(s.lockWaitSeconds)},
                                              {"statementtimeout", QString::number(s.statementTimeoutSeconds)},
                                              {"sslmode", s.sslMode}};
            // A name missing from the hash gives an empty string, which fails against any
            // non-empty value.
            QCOMPARE(got.value(name), want);
        }
    }
};

// Creates the application object that the Qt SQL and network classes need, then runs every slot as
// a test.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
