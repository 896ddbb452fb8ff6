// Neither settings file shows a secret in its message. Each line is written twice under
// the file's section, in data/database.ini and in data/payment.ini alike: a name the file
// does not know is refused at its first line, a known one at its second. The message names
// the line and its name; it shows the value only for a name the file knows that holds no
// secret. Names are read through white space of any kind and full-width forms, so a
// password written that way is the password.

#include "core/database/apppaths.h"
#include "core/database/dbsettings.h"
#include "tests/common/testenv.h"
#include "trading/wxpay.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestSettingSecrets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testenv::init();
        QDir().mkpath(apppaths::dataDir());
    }
    void cleanup()
    {
        QFile::remove(apppaths::dataDir() + QStringLiteral("database.ini"));
        QFile::remove(apppaths::dataDir() + QStringLiteral("payment.ini"));
    }

    void noSecretShown_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("dbShows");    // after "第N行：" in the database.ini message
        QTest::addColumn<QString>("payShows");   // the same in the payment.ini message
        QTest::addColumn<QString>("password");   // database.ini's password when the line is written once
        const QString stars = QStringLiteral("=******（");
        QTest::newRow("full-width space") << QByteArray("\xE3\x80\x80password=s3cret") << "password" + stars
                                          << "password" + stars << "s3cret";
        QTest::newRow("no-break space") << QByteArray("\xC2\xA0password=s3cret") << "password" + stars
                                        << "password" + stars << "s3cret";
        QTest::newRow("full-width letters") << QByteArray("ｐａｓｓｗｏｒｄ=s3cret") << "ｐａｓｓｗｏｒｄ" + stars
                                            << "ｐａｓｓｗｏｒｄ" + stars << "s3cret";
        QTest::newRow("full-width pwd") << QByteArray("ｐｗｄ=s3cret") << "ｐｗｄ=******（没有名称 pwd"
                                        << "ｐｗｄ=******（没有名称 pwd" << QString();
        QTest::newRow("密碼") << QByteArray("密碼=s3cret") << "密碼" + stars << "密碼" + stars << QString();
        QTest::newRow("mima") << QByteArray("mima=s3cret") << "mima" + stars << "mima" + stars << QString();
        QTest::newRow("secret") << QByteArray("Secret = s3cret") << "Secret" + stars << "Secret" + stars << QString();
        QTest::newRow("key") << QByteArray("key=s3cret") << "key" + stars << "key" + stars << QString();
        QTest::newRow("usr=admin password=") << QByteArray("usr=admin password=s3cret") << "usr" + stars
                                             << "usr" + stars << QString();
        // A known name that holds no secret, with a second setting on its line.
        QTest::newRow("port=5432 password=") << QByteArray("port=5432 password=s3cret") << "port" + stars
                                             << "port" + stars << QString();
        // The user is named in connection messages too: refused even written once.
        QTest::newRow("user=admin password=") << QByteArray("user=admin password=s3cret") << "user" + stars
                                              << "user" + stars << QString();
        // More than a name before the "=", or no "=" at all: nothing of the line is quoted.
        QTest::newRow("words before =") << QByteArray("password s3cret=x") << "这一行的名称不对"
                                        << "这一行的名称不对" << QString();
        QTest::newRow("full-width =") << QByteArray("password＝s3cret") << "应写成 名称=值" << "应写成 名称=值"
                                      << QString();
        QTest::newRow("no =") << QByteArray("passwords3cret") << "应写成 名称=值" << "应写成 名称=值" << QString();
        // A value of a known name that holds no secret stays in sight: it is what to correct.
        QTest::newRow("host shown") << QByteArray("host=s3cret:x") << "host=s3cret:x（" << "host=s3cret:x（"
                                    << QString();
    }
    void noSecretShown()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, dbShows);
        QFETCH(QString, payShows);
        QFETCH(QString, password);
        const QString data = apppaths::dataDir();
        testenv::writeFile(data + QStringLiteral("database.ini"), "[database]\n" + line + '\n' + line + '\n');
        testenv::writeFile(data + QStringLiteral("payment.ini"), "[gateway]\n" + line + '\n' + line + '\n');
        const QString db = DbSettings::load().problem;
        const QString pay = wxpay::GatewaySettings::load().problem;
        for (const auto &[message, shows] : {std::pair{db, dbShows}, std::pair{pay, payShows}}) {
            QVERIFY2(message.contains(QRegularExpression(QStringLiteral("第[23]行：") +
                                                         QRegularExpression::escape(shows))),
                     qPrintable(message));
            QCOMPARE(message.contains(QLatin1String("s3cret")), shows.contains(QLatin1String("s3cret")));
        }
        // Written once, a name that folds to "password" is the password.
        testenv::writeFile(data + QStringLiteral("database.ini"), "[database]\n" + line + '\n');
        const DbSettings once = DbSettings::load();
        QCOMPARE(once.problem.isEmpty(), !password.isEmpty() || line.startsWith("host="));
        QVERIFY2(!once.problem.contains(QLatin1String("s3cret")), qPrintable(once.problem));
        if (!password.isEmpty())
            QCOMPARE(once.password, password);
    }
};

QTEST_MAIN(TestSettingSecrets)
#include "tst_settingsecrets.moc"
