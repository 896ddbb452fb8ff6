// A file chosen or found by name is read only when it is a regular file, at once and up to
// its bound: a pipe, a link to one or to a device, a folder and a larger file are told
// apart without being read, and the settings reader refuses them the same way.

#include "platform/data/regularfile.h"
#include "platform/data/settingsfile.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <sys/stat.h>

using regularfile::Fault;

class TestRegularFile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        testenv::init();
        QVERIFY(m_dir.isValid());
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
        testenv::writeFile(path("small"), "0123456789");
        QVERIFY(QFile::link(path("small"), path("link to small")));
        QVERIFY(QFile::link(path("pipe"), path("link to pipe")));
        QVERIFY(QFile::link("/dev/zero", path("link to zero")));
        QVERIFY(QFile::link(path("nowhere"), path("dangling link")));
        QVERIFY(QDir().mkdir(path("folder")));
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QByteArray>("bytes");
        const auto row = [](const char *tag, const char *name, qint64 limit, Fault f, const QByteArray &bytes = {}) {
            QTest::newRow(tag) << QString(name) << limit << int(f) << bytes;
        };
        row("regular file", "small", 10, Fault::None, "0123456789");
        row("link to a regular file", "link to small", 10, Fault::None, "0123456789");
        row("one byte over the bound", "small", 9, Fault::TooLarge);
        row("no bound", "small", std::numeric_limits<qint64>::max(), Fault::None, "0123456789");
        row("named pipe", "pipe", 10, Fault::NotRegular);
        row("link to a pipe", "link to pipe", 10, Fault::NotRegular);
        row("link to /dev/zero", "link to zero", 10, Fault::NotRegular);
        row("folder", "folder", 10, Fault::NotRegular);
        row("missing", "nothing here", 10, Fault::Missing);
        row("link that leads nowhere", "dangling link", 10, Fault::Missing);
        row("below a file", "small/x", 10, Fault::Missing);
    }
    void kinds()
    {
        QFETCH(QString, name);
        QFETCH(qint64, limit);
        QFETCH(int, fault);
        QFETCH(QByteArray, bytes);
        regularfile::File f(path(name), limit);
        QCOMPARE(int(f.fault()), fault);
        QCOMPARE(f.readAll(), bytes);
        QCOMPARE(int(f.fault()), fault);
        if (f.fault() == Fault::TooLarge)
            QCOMPARE(f.size(), qint64(10));   // the size is known for the refusal
    }

    // What is read is the file that was opened, up to the bound it was opened with.
    void grownAfterOpening()
    {
        testenv::writeFile(path("growing"), "abc");
        regularfile::File f(path("growing"), 5);
        QCOMPARE(int(f.fault()), int(Fault::None));
        testenv::writeFile(path("growing"), "abcdef");
        QCOMPARE(f.readAll(), QByteArray());
        QCOMPARE(int(f.fault()), int(Fault::TooLarge));
    }

    void megabytes()
    {
        QCOMPARE(regularfile::megabytes(qint64(4) << 20), QStringLiteral("4 MB"));
        QCOMPARE(regularfile::megabytes(qint64(1536) << 10), QStringLiteral("1.5 MB"));
    }

    // The settings reader takes a pipe or a device in the file's place for no file, at once.
    void settingsFileIsNoPipe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("named pipe") << "pipe";
        QTest::newRow("link to /dev/zero") << "link to zero";
        QTest::newRow("folder") << "folder";
    }
    void settingsFileIsNoPipe()
    {
        QFETCH(QString, name);
        const settingsfile::Contents c = settingsfile::read(path(name), "database", {"backend"}, {"backend"});
        QCOMPARE(c.fault.rule, QStringLiteral("这不是一个文件（设置文件应是文本文件）"));
    }
};

QTEST_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
