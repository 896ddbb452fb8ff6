// A settings file's line shown in a message never shows a password: not when its name is
// misspelt, not when it is written without "=", and not when the rule names the key.

#include "platform/data/settingsfile.h"
#include "tests/common/testenv.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testenv::init(); }

    void passwordLinesMasked_data()
    {
        QTest::addColumn<QByteArray>("line");   // the line after "[database]"
        QTest::addColumn<QString>("shown");     // how the message names it
        QTest::newRow("password twice") << QByteArray("password=s3cret") << "password=******";
        QTest::newRow("pasword") << QByteArray("pasword=s3cret") << "pasword=******";
        QTest::newRow("passowrd") << QByteArray("Passowrd = s3cret") << "Passowrd ******";
        QTest::newRow("passwd") << QByteArray("passwd=s3cret") << "passwd=******";
        QTest::newRow("paswd") << QByteArray("paswd=s3cret") << "paswd=******";
        QTest::newRow("pwd") << QByteArray("PWD=s3cret") << "PWD=******";
        QTest::newRow("db_pass") << QByteArray("db_pass=s3cret") << "db_pass=******";
        QTest::newRow("密码") << QByteArray("密码=s3cret") << "密码=******";
        QTest::newRow("no =") << QByteArray("password s3cret") << "password ******";
        QTest::newRow("colon") << QByteArray("password:s3cret") << "password:******";
        QTest::newRow("name glued to the value") << QByteArray("passwords3cret") << "******";
        QTest::newRow("a word between name and =") << QByteArray("pasword s3cret=x") << "pasword ******";
        // Names far from it stay readable, so the operator sees what to correct.
        QTest::newRow("hots") << QByteArray("hots=s3cret") << "hots=s3cret";
        QTest::newRow("port") << QByteArray("port s3cret") << "port s3cret";
    }
    void passwordLinesMasked()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/database.ini");
        // A known password line given twice, or an unknown or malformed line: each is refused.
        const QByteArray first = line.startsWith("password=") ? line + '\n' : QByteArray();
        testenv::writeFile(path, "[database]\n" + first + line + '\n');
        const settingsfile::Contents c =
            settingsfile::read(path, QStringLiteral("database"), {QStringLiteral("host"), QStringLiteral("password")});
        QVERIFY(c.fault.isValid());
        const QString message = c.fault.describe();
        QVERIFY2(message.startsWith(QStringLiteral("第%1行：").arg(first.isEmpty() ? 2 : 3) + shown + QStringLiteral("（")),
                 qPrintable(message));
        QCOMPARE(message.contains(QLatin1String("s3cret")), shown.contains(QLatin1String("s3cret")));
    }
};

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
