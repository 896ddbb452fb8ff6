// Operator passwords: salted hashes, the empty password, and plain text left by older
// databases turned into a hash at the next good check.

#include "core/db.h"
#include "core/password.h"
#include "tests/common/testenv.h"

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
