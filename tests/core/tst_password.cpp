// Operator passwords: salted hashes, the empty password, and plain text left by older
// databases turned into a hash at the next good check.

#include "core/database/db.h"
#include "core/session/password.h"
#include "tests/common/testenv.h"

#include <QPasswordDigestor>
#include <QtTest>

class TestPassword : public QObject
{
    Q_OBJECT

    static QString stored(const QString &name = QStringLiteral("admin"))
    {
        return db::getSqlValue(QStringLiteral("select a_pwd from jxc_admin where a_name=?"), {name});
    }

private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init() { testenv::freshBusinessDatabase(); }

    void hashes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sameAfterTrim");
        QTest::addColumn<QString>("other");
        QTest::newRow("latin") << "secret" << "  secret " << "Secret";
        QTest::newRow("kept signs") << "a(b)+c-d/e" << "a(b)+c-d/e" << "a（b）+c-d/e";
        QTest::newRow("sanitised quote") << "it's" << "it‘s" << "its";
        QTest::newRow("chinese") << "密码123" << " 密码123" << "密码12";
    }
    void hashes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sameAfterTrim);
        QFETCH(QString, other);
        const QString h = password::hashPassword(typed);
        QVERIFY(password::isHash(h));
        QVERIFY(h.size() <= 128);
        QVERIFY(!h.contains(typed));
        QVERIFY(h != password::hashPassword(typed));   // salted: never the same twice
        QVERIFY(password::matches(typed, h));
        QVERIFY(password::matches(sameAfterTrim, h));
        QVERIFY(!password::matches(other, h));
        QVERIFY(!password::matches(QString(), h));
    }

    void emptyMeansNoPassword()
    {
        QCOMPARE(password::hashPassword(QStringLiteral("   ")), QString());
        QVERIFY(password::matches(QString(), QString()));
        QVERIFY(password::matches(QStringLiteral("  "), QString()));
        QVERIFY(!password::matches(QStringLiteral("x"), QString()));
        // The seeded admin has none.
        QVERIFY(password::checkOperator(QStringLiteral("admin"), QString()));
        QCOMPARE(stored(), QString());
    }

    void damagedHashNeverMatches()
    {
        for (const char *bad : {"pbkdf2-sha256$", "pbkdf2-sha256$x$a$b", "pbkdf2-sha256$0$AAAA$AAAA",
                                "pbkdf2-sha256$10$AAAA"})
            QVERIFY(!password::matches(QString(), QString::fromLatin1(bad)));
    }

    // The round count is read from the row: only counts near ours are worked through, so
    // a crafted row (10^9 rounds) is refused at once rather than holding the login up.
    void roundCounts_data()
    {
        QTest::addColumn<int>("rounds");
        QTest::addColumn<bool>("match");
        QTest::newRow("lowest taken") << 1000 << true;
        QTest::newRow("ours") << 100000 << true;
        QTest::newRow("too few") << 999 << false;
        QTest::newRow("one more than the highest") << 1000001 << false;
        QTest::newRow("10^9") << 1000000000 << false;
    }
    void roundCounts()
    {
        QFETCH(int, rounds);
        QFETCH(bool, match);
        const QByteArray salt("0123456789abcdef");
        // A right key for the rounds where it takes no long to make one.
        const QByteArray key = rounds <= 100000
            ? QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "secret", salt, rounds, 32)
            : QByteArray(32, 'k');
        const QString h = QStringLiteral("pbkdf2-sha256$%1$%2$%3")
                              .arg(rounds)
                              .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
        QCOMPARE(password::matches(QStringLiteral("secret"), h), match);
    }

    // The key is PBKDF2-HMAC-SHA256's as Qt derives it, whatever the length of the
    // password (one longer than a hash block is hashed first) and of the salt (with the
    // block's number, one block or two).
    void keyIsStandardPbkdf2_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("saltBytes");
        QTest::newRow("short") << "secret" << 16;
        QTest::newRow("64 bytes") << QString(64, QLatin1Char('p')) << 16;
        QTest::newRow("65 bytes") << QString(65, QLatin1Char('p')) << 16;
        QTest::newRow("chinese, 90 bytes") << QString(30, QChar(0x5BC6)) << 16;
        // With the block's number, 55 bytes still take their length into the same block;
        // 56 need a block of their own for it.
        QTest::newRow("salt of 51 bytes") << "secret" << 51;
        QTest::newRow("salt of 52 bytes") << "secret" << 52;
        QTest::newRow("salt of three blocks") << "secret" << 130;
        QTest::newRow("no salt") << "secret" << 0;
    }
    void keyIsStandardPbkdf2()
    {
        QFETCH(QString, typed);
        QFETCH(int, saltBytes);
        QByteArray salt(saltBytes, Qt::Uninitialized);
        for (int i = 0; i < saltBytes; ++i)
            salt[i] = char(i * 37 + 11);
        const int rounds = 1000;
        const QByteArray key =
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, typed.toUtf8(), salt, rounds, 32);
        const QString h = QStringLiteral("pbkdf2-sha256$%1$%2$%3")
                              .arg(rounds)
                              .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
        QVERIFY(password::matches(typed, h));
        QVERIFY(!password::matches(typed + QLatin1Char('x'), h));
    }

    void plainTextIsRehashedAtTheNextGoodCheck()
    {
        // An older database stores the sanitised text itself.
        db::runSql(QStringLiteral("update jxc_admin set a_pwd=? where a_name='admin'"), {QStringLiteral("it‘s")});
        QVERIFY(!password::checkOperator(QStringLiteral("admin"), QStringLiteral("its")));
        QCOMPARE(stored(), QStringLiteral("it‘s"));   // a wrong try changes nothing
        QVERIFY(password::checkOperator(QStringLiteral("admin"), QStringLiteral("it's")));
        QVERIFY(password::isHash(stored()));
        QVERIFY(password::checkOperator(QStringLiteral("admin"), QStringLiteral("it's")));
        QVERIFY(!password::checkOperator(QStringLiteral("nobody"), QString()));
    }

    void setOperatorPassword()
    {
        password::setOperatorPassword(QStringLiteral("admin"), QStringLiteral("新密码"));
        QVERIFY(password::isHash(stored()));
        QVERIFY(password::checkOperator(QStringLiteral("admin"), QStringLiteral("新密码")));
        QVERIFY(!password::checkOperator(QStringLiteral("admin"), QString()));
        password::setOperatorPassword(QStringLiteral("admin"), QString());
        QCOMPARE(stored(), QString());
    }

    void cleanupTestCase() { testenv::dropAll(); }
};

QTEST_MAIN(TestPassword)
#include "tst_password.moc"
