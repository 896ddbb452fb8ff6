// Files that hold what others must not read: the program makes data/ and tmp/ for its
// owner alone, and warns when data/database.ini (the server password) is readable by
// other users.

#include "core/database/apppaths.h"
#include "core/schema/startup.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPrivateFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testenv::init(); }

    void foldersTheProgramMakes()
    {
        // A throwaway folder serves as the program folder and is swapped back at the end, so later
        // tests see the original paths.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString before = apppaths::programDir();
        apppaths::setProgramDir(dir.path());
        // A folder already there keeps its mode; only what the program makes is private.
        QVERIFY(QDir(dir.path()).mkdir("picture"));
        const auto open = QFile::permissions(dir.filePath("picture"));
        startup::prepareDataFolder();
        const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // data and tmp must each have every owner bit and no group or other bit.
        for (const QString &d : {apppaths::dataDir(), apppaths::tmpDir()}) {
            const auto mode = QFile::permissions(d);
            QVERIFY2((mode & owner) == owner && !(mode & others), qPrintable(d));
        }
        QCOMPARE(QFile::permissions(dir.filePath("picture")), open);
        apppaths::setProgramDir(before);
    }

    void settingsFileReadableByOthers_data()
    {
        QTest::addColumn<int>("mode");   // -1: no file
        QTest::addColumn<bool>("warned");
        QTest::newRow("no file") << -1 << false;
        QTest::newRow("0600") << 0600 << false;
        QTest::newRow("0644") << 0644 << true;
        QTest::newRow("0640") << 0640 << true;
    }
    void settingsFileReadableByOthers()
    {
        QFETCH(int, mode);
        QFETCH(bool, warned);
        const QString ini = apppaths::dataDir() + "database.ini";
        QDir().mkpath(apppaths::dataDir());
        QFile::remove(ini);
        // The file is written and then given owner read and write, plus only the group and other
        // read bits that the row's mode asks for.
        if (mode >= 0) {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[database]\nbackend=sqlite\n");
            f.close();
            QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
            // 040 is the group read bit and 004 the other read bit, so 0640 and 0644 each let
            // someone besides the owner read the file, while 0600 lets no one.
            if (mode & 040)
                p |= QFileDevice::ReadGroup;
            if (mode & 004)
                p |= QFileDevice::ReadOther;
            QVERIFY(QFile::setPermissions(ini, p));
        }
        const QString warning = startup::settingsFileWarning();
        // A warning is expected only when group or others can read the file; a missing file gives
        // none.
        QCOMPARE(!warning.isEmpty(), warned);
        if (warned)
            QVERIFY2(warning.contains("data/database.ini") && warning.contains("chmod 600"), qPrintable(warning));
        // The file is removed again so that one row's file does not carry over into the next.
        QFile::remove(ini);
    }
};

QTEST_MAIN(TestPrivateFiles)
#include "tst_privatefiles.moc"
