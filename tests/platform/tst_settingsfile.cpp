// The settings reader takes names, headers and comment marks through white space of any
// kind and full-width forms, and its message about a line quotes a value only for a name
// the caller lists as holding no secret. (What each settings file shows is tested with the
// file's own reader in tests/trading/tst_settingsecrets.cpp.)

#include "platform/data/settingsfile.h"
#include "tests/common/testenv.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testenv::init(); }

    void namesFolded_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("fault");   // empty: read, with host=h and password=p
        QTest::newRow("full-width header and names")
            << QByteArray("\xE3\x80\x80[ｄａｔａｂａｓｅ]\nＨＯＳＴ=h\n\xC2\xA0password\xE3\x80\x80=p\n") << QString();
        QTest::newRow("comments behind white space or full-width marks")
            << QByteArray("\xE3\x80\x80; a note\n；another\n＃a third\n[database]\nhost=h\npassword=p\n") << QString();
        QTest::newRow("a value keeps its full-width forms")
            << QByteArray("[database]\nhost=h\npassword=ｐ\n") << "password";
        QTest::newRow("unknown header quoted") << QByteArray("[db]\nhost=h\n") << "第1行：[db]（节名应写成 [database]）";
        QTest::newRow("header holding more than a name")
            << QByteArray("[pass word=s3cret]\nhost=h\n") << "第1行：节名应写成 [database]";
        QTest::newRow("known name without a secret") << QByteArray("[database]\nhost=h\nhost=s3cret\n")
                                                     << "第3行：host=s3cret（host 已经写在第2行，只能写一次）";
        QTest::newRow("known name holding one") << QByteArray("[database]\npassword=p\nPassword=s3cret\n")
                                                << "第3行：Password=******（password 已经写在第2行，只能写一次）";
        QTest::newRow("a line without = naming a shown key") << QByteArray("[database]\nhost h\n")
                                                             << "第2行：host h（应写成 名称=值）";
        QTest::newRow("a line without = naming a secret") << QByteArray("[database]\npassword s3cret\n")
                                                          << "第2行：应写成 名称=值";
    }
    void namesFolded()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, fault);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/database.ini");
        testenv::writeFile(path, file);
        const settingsfile::Contents c = settingsfile::read(path, QStringLiteral("database"),
                                                            {QStringLiteral("host"), QStringLiteral("password")},
                                                            {QStringLiteral("host")});
        if (fault == QLatin1String("password")) {
            QCOMPARE(c.value(QStringLiteral("password")), QStringLiteral("ｐ"));
            return;
        }
        QCOMPARE(c.fault.describe(), fault);
        if (fault.isEmpty()) {
            QCOMPARE(c.value(QStringLiteral("host")), QStringLiteral("h"));
            QCOMPARE(c.value(QStringLiteral("password")), QStringLiteral("p"));
        }
    }
};

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
