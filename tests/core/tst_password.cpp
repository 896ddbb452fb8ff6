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

    // A new hash is made with the program's own rounds and names them, so a hash made at
    // the tests' lowered rounds still checks as the rounds it names (the test environment
    // lowers them for every other test).
    void newHashesTakeTheProgramsRounds()
    {
        password::setHashRoundsForTests(0);
        const QString h = password::hashPassword(QStringLiteral("secret"));
        password::setHashRoundsForTests(1);
        const QStringList parts = h.split(QLatin1Char('$'));
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(0), QStringLiteral("pbkdf2-sha256"));
        QCOMPARE(parts.at(1), QStringLiteral("100000"));
        QCOMPARE(QByteArray::fromBase64(parts.at(3).toLatin1()),
                 QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "secret",
                                                    QByteArray::fromBase64(parts.at(2).toLatin1()), 100000, 32));
        QVERIFY(password::matches(QStringLiteral("secret"), h));
        const QString lowered = password::hashPassword(QStringLiteral("secret"));
        QCOMPARE(lowered.section(QLatin1Char('$'), 1, 1), QStringLiteral("1000"));
        QVERIFY(password::matches(QStringLiteral("secret"), lowered));
        QVERIFY(!password::matches(QStringLiteral("Secret"), lowered));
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
