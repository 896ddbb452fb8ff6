// The real program started on books it must refuse: it shows its message, ends with a
// code (never a signal) and leaves every file as it was.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/schema/startup.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <unistd.h>

namespace {

// One refused start: setup spoils the data folder it is given (its path ends in a slash), and
// expected is text the program's output must contain.
struct Case {
    QString name;
    QString expected;   // in the program's output of its message boxes
    std::function<void(const QString &data)> setup;
};

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testenv::init(); }

    // Starts the built program once per case, all at the same time, and then waits for each in
    // turn. Each run must exit normally with code 1, print its expected text, and leave its data
    // folder's snapshot unchanged.
    void refusesBadBooksWithACode()
    {
        // The program is looked for one folder above the test executable.
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../jxc");
        if (!QFile::exists(program))
            QSKIP("the program is not built beside the tests");
        int closedPort = 0;
        {
            // The server closes at the end of the block, so the port it was given now refuses
            // connections.
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            closedPort = server.serverPort();
        }
        const QString unknown = QStringLiteral("数据库格式不可识别！");
        const QList<Case> cases = {
            {QStringLiteral("0-byte books"), unknown, [](const QString &d) { testenv::writeFile(d + "jxc.mdb", ""); }},
            {QStringLiteral("text file"), unknown, [](const QString &d) { testenv::writeFile(d + "jxc.mdb", "hello\n"); }},
            {QStringLiteral("other tables"), unknown,
             [](const QString &d) {
                 // The file is removed first so that SQLite creates a fresh database holding only
                 // a table the program does not know.
                 QFile::remove(d + "jxc.mdb");
                 {
                     QSqlDatabase o = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("o"));
                     o.setDatabaseName(d + "jxc.mdb");
                     o.open();
                     QSqlQuery(o).exec(QStringLiteral("create table photos (id integer)"));
                     o.close();
                 }
                 // removeDatabase runs after the block has destroyed o; Qt warns when a connection
                 // that is still in use is removed.
                 QSqlDatabase::removeDatabase(QStringLiteral("o"));
             }},
            {QStringLiteral("read-only folder"), QStringLiteral("没有读写权限："),
             [](const QString &d) { QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::ExeOwner); }},
            {QStringLiteral("read-only files"), QStringLiteral("没有读写权限："),
             [](const QString &d) {
                 // Both files are made read-only; the case before it makes the folder itself
                 // read-only instead.
                 QFile::setPermissions(d + "jxc.mdb", QFileDevice::ReadOwner);
                 QFile::setPermissions(d + "codeinfo.dll", QFileDevice::ReadOwner);
             }},
            {QStringLiteral("server refuses"), QStringLiteral("无法连接数据库服务器 127.0.0.1:%1").arg(closedPort),
             [closedPort](const QString &d) {
                 // Points a postgresql backend at the closed port; the expected text names that
                 // host and port.
                 testenv::writeFile(d + "database.ini",
                           QStringLiteral("[database]\nbackend=postgresql\nhost=127.0.0.1\nport=%1\n").arg(closedPort).toUtf8());
             }},
            {QStringLiteral("unknown backend"), QStringLiteral("数据库设置文件有误："),
             [](const QString &d) { testenv::writeFile(d + "database.ini", "[database]\nbackend=postgressql\n"); }},
        };

        // Each case in a program folder of its own beside the build, with the program
        // linked (or copied) in, since the program folder is the executable's folder.
        const QString base = QCoreApplication::applicationDirPath() + QStringLiteral("/startcases_XXXXXX");
        // The XXXXXX template makes a new folder name, and the folder is deleted with everything
        // in it when root goes out of scope.
        QTemporaryDir root(base);
        QVERIFY(root.isValid());
        const QString ownDir = testenv::programDir();
        std::vector<std::unique_ptr<QProcess>> runs;
        QList<QStringList> before;
        for (int i = 0; i < cases.size(); ++i) {
            const QString dir = root.path() + QStringLiteral("/%1/").arg(i);
            QDir().mkpath(dir);
            const QString exe = dir + QStringLiteral("jxc");
            // A hard link spares copying the executable; when link fails, the file is copied
            // instead and that copy must succeed.
            if (::link(QFile::encodeName(program).constData(), QFile::encodeName(exe).constData()) != 0)
                QVERIFY(QFile::copy(program, exe));
            // Good default books first, as a first start would have made them.
            apppaths::setProgramDir(dir);
            // The settings are reset after the program folder changes, and closeAll releases the
            // new books before setup changes their files.
            DbSettings::reset();
            startup::prepareDataFolder();
            db::closeAll();
            cases[i].setup(dir + QStringLiteral("data/"));
            // The snapshot is taken after setup, so the later comparison checks only what the
            // program did.
            before << testenv::fileSnapshot(dir + QStringLiteral("data/"));

            auto p = std::make_unique<QProcess>();
            // Each run uses the offscreen platform and sets JXC_SCRIPTED_MESSAGES, with output and
            // errors merged into the one channel that the check reads.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("JXC_SCRIPTED_MESSAGES"), QStringLiteral("1"));
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(exe, {});
            // The unique_ptr keeps each process alive until its case has been checked.
            runs.push_back(std::move(p));
        }
        // The test's own program folder and settings are restored once every case has started.
        apppaths::setProgramDir(ownDir);
        DbSettings::reset();

        for (int i = 0; i < cases.size(); ++i) {
            QProcess &p = *runs[size_t(i)];
            // Each run gets up to 120 seconds; a run that hangs is killed and then fails the check
            // on ended.
            const bool ended = p.waitForFinished(120000);
            if (!ended)
                p.kill();
            const QString out = QString::fromUtf8(p.readAll());
            const QString dir = root.path() + QStringLiteral("/%1/").arg(i);
            const QStringList after = testenv::fileSnapshot(dir + QStringLiteral("data/"));
            // Write access is restored before any check can return early, so that QTemporaryDir
            // can still delete the read-only folder case.
            QFile::setPermissions(dir + QStringLiteral("data"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            const QString what = cases[i].name + QStringLiteral(": ") + out;
            QVERIFY2(ended, qPrintable(what));
            // A crash would report CrashExit here, which is why the exit code alone is not enough.
            QVERIFY2(p.exitStatus() == QProcess::NormalExit, qPrintable(what));
            QVERIFY2(p.exitCode() == 1, qPrintable(what));
            QVERIFY2(out.contains(cases[i].expected), qPrintable(what));
            // Rules out an uncaught C++ exception, which the runtime reports with this text.
            QVERIFY2(!out.contains(QStringLiteral("terminate called")), qPrintable(what));
            QCOMPARE(after, before[i]);
        }
    }
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
