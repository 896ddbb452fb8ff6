#pragma once
// Test set-up shared by every test program.
//
//   void initTestCase() { JXC_INIT_DB_TEST(); }   // database tests, both backends
//   void initTestCase() { testenv::init(); }      // everything else
//
// init() gives the run its own temporary program folder, scripted message boxes and the
// test seams. A database test runs on SQLite, or on PostgreSQL when JXC_TEST_BACKEND=pg
// (ctest runs each database test both ways); without a server named in JXC_TEST_PG the
// PostgreSQL run skips.

#include <QList>
#include <QSize>
#include <QString>
#include <QTest>

namespace testenv {

void init();
// Sets up the backend for a database test; returns false when it must skip.
bool initDb(QString *whySkip);
bool isPg();
QString backendName();
// The temporary program folder (with a trailing slash).
QString programDir();
// A fresh, empty business database under that file name, connected as ADOConn.
// A database of the same name made earlier in this run is dropped first.
void freshDatabase(const QString &fileName = QStringLiteral("jxc.mdb"));
// A fresh business database with every table and its seed rows, connected as ADOConn
// (copied from one made at the first call, so it is quick).
void freshBusinessDatabase(const QString &fileName = QStringLiteral("jxc.mdb"));
// A fresh account-set catalogue (codeinfo.dll with its table and no set in it), connected
// as ADOConnZT. A catalogue made earlier is dropped first.
void freshCatalogue();
// Drops every server database this run made (the test command's throwaway server goes
// with its databases anyway).
void dropAll();
// The source tree's runtime/ folder (templates, skins ...).
QString runtimeSourceDir();
// The folder's mode, then name, mode and content hash of every file in it: equal
// snapshots mean nothing was written, added, removed or re-permitted.
QStringList fileSnapshot(const QString &dir);
// Writes a file whole (creating or replacing it).
void writeFile(const QString &path, const QByteArray &bytes);
// Makes every `event` (INSERT, UPDATE or DELETE) on `table` whose row meets `condition`
// (written with NEW. or OLD., empty for every row) fail, as a broken disk or server
// would, on the current connection's database; false when the trigger cannot be made.
//   QVERIFY(testenv::injectFailure("jxc_goods", "UPDATE", "NEW.g_sn = 'B'"));
bool injectFailure(const QString &table, const QString &event, const QString &condition = QString());
// Takes away every failure injectFailure made on the current connection's database.
void dropInjectedFailures();

// Before the application is made: the offscreen platform with screens of these sizes side
// by side from the left, each named "WxH" (the platform's own default is one screen of
// 800x600), so a window test sees a window as it opens on a small monitor.
void useOffscreenScreens(const QList<QSize> &sizes);

} // namespace testenv

// A test program's main whose windows open on a 1024x768 screen, the smallest the program
// is used on.
#define JXC_TEST_MAIN_1024(TestClass)                                                          \
    int main(int argc, char **argv)                                                            \
    {                                                                                          \
        testenv::useOffscreenScreens({QSize(1024, 768)});                                      \
        QApplication app(argc, argv);                                                          \
        TestClass t;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&t, argc, argv);                                                   \
    }

#define JXC_INIT_DB_TEST()                                                                  \
    do {                                                                                    \
        QString why_;                                                                       \
        if (!testenv::initDb(&why_))                                                        \
            QSKIP(qPrintable(why_));                                                        \
    } while (0)
