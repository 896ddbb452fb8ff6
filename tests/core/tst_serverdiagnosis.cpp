// The diagnosis of a failed connection against answers no server of its own would give:
// whoever is at the other end (a server that does not behave, someone in the path where the
// sslmode checks no certificate) can neither hold the start-up past one deadline nor make
// the diagnosis name a cause. Each row is a fake server on loopback playing a script of
// bytes; what ends in time, ends Unknown, and the message keeps the driver's words. A
// script that is never cut short runs until the test runner's time-out.

#include "core/database/serverfault.h"
#include "tests/common/fakepgserver.h"
#include "tests/common/testenv.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QtTest>
#include <memory>
#include <thread>
#include <tuple>

namespace {

const QString kPassword = QStringLiteral("fake-pw");

QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

// How the fake answers a SCRAM-SHA-256 login after its challenge.
enum class Scram {
    Proves,           // its signature from the right password, then "taken"
    WrongSignature,   // a server that does not know the password
    NoSignature,      // "taken" straight after the client's proof
    ChallengeAgain,   // its first message once more, for ever
    TooManyRounds     // asks for ten million iterations, then refuses the password
};

// The server's side of SCRAM up to its challenge and the client's proof; false when the
// client stops answering.
bool scramLogin(FakePgServer::Peer &peer, Scram how)
{
    char type = 0;
    QByteArray first, final;
    if (!peer.send(FakePgServer::auth(10, QByteArray("SCRAM-SHA-256") + '\0' + '\0')) ||
        !peer.readMessage(&type, &first))
        return false;
    const QByteArray clientFirstBare = first.mid(first.indexOf("n=,r="));
    const QByteArray nonce = clientFirstBare.mid(5) + "fakeserver";
    const QByteArray salt = "0123456789abcdef";
    const int iterations = how == Scram::TooManyRounds ? 10000000 : 4096;
    const QByteArray serverFirst = "r=" + nonce + ",s=" + salt.toBase64() + ",i=" + QByteArray::number(iterations);
    do {
        if (!peer.send(FakePgServer::auth(11, serverFirst)) || !peer.readMessage(&type, &final))
            return false;
    } while (how == Scram::ChallengeAgain);
    if (how == Scram::TooManyRounds)
        return peer.send(FakePgServer::error("28P01", "password authentication failed"));
    const QByteArray password = how == Scram::WrongSignature ? "another-pw" : kPassword.toUtf8();
    const QByteArray salted = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, 4096, 32);
    const QByteArray authMessage = clientFirstBare + ',' + serverFirst + ',' + final.left(final.indexOf(",p="));
    const QByteArray signature = hmac(hmac(salted, "Server Key"), authMessage);
    if (how != Scram::NoSignature && !peer.send(FakePgServer::auth(12, "v=" + signature.toBase64())))
        return false;
    return peer.send(FakePgServer::auth(0));
}

// Every script answers the start-up request; the TLS request first gets the row's answer.
FakePgServer::Script script(const QString &name)
{
    const QByteArray missing = FakePgServer::error("3D000", "database \"jxc\" does not exist");
    return [name, missing](FakePgServer::Peer &peer) {
        QByteArray startup;
        if (!peer.readPacket(&startup))
            return;
        if (name == QLatin1String("trust, database missing")) {
            peer.send(FakePgServer::auth(0) + missing);
        } else if (name == QLatin1String("trust, login taken")) {
            peer.send(FakePgServer::auth(0) + FakePgServer::message('Z', "I"));
        } else if (name == QLatin1String("SCRAM proven, database missing")) {
            if (scramLogin(peer, Scram::Proves))
                peer.send(missing);
        } else if (name == QLatin1String("wrong server signature")) {
            if (scramLogin(peer, Scram::WrongSignature))
                peer.send(missing);
        } else if (name == QLatin1String("no server signature")) {
            if (scramLogin(peer, Scram::NoSignature))
                peer.send(missing);
        } else if (name == QLatin1String("challenge repeated")) {
            scramLogin(peer, Scram::ChallengeAgain);
        } else if (name == QLatin1String("ten million iterations")) {
            scramLogin(peer, Scram::TooManyRounds);
        } else if (name == QLatin1String("one byte at a time")) {
            // A message far longer than any login's, one byte every 50 ms.
            for (const char c : FakePgServer::auth(3) + FakePgServer::message('N', QByteArray(60000, 'x')))
                if (!peer.send(QByteArray(1, c)))
                    return;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } else if (name == QLatin1String("notices without end")) {
            peer.send(FakePgServer::auth(0));
            while (peer.send(FakePgServer::message('N', "SNOTICE")))
                ;
        } else if (name == QLatin1String("notice before the login")) {
            peer.send(FakePgServer::message('N', "SNOTICE") + FakePgServer::auth(0) + missing);
        } else if (name == QLatin1String("key before the login")) {
            peer.send(FakePgServer::message('K', QByteArray(8, '\0')) + FakePgServer::auth(0) + missing);
        } else if (name == QLatin1String("a second password request")) {
            char type = 0;
            QByteArray password;
            if (peer.send(FakePgServer::auth(3)) && peer.readMessage(&type, &password))
                peer.send(FakePgServer::auth(3) + FakePgServer::auth(0) + missing);
        } else if (name == QLatin1String("unknown kind of login")) {
            peer.send(FakePgServer::auth(99) + missing);
        }
    };
}


// The catalogue query's answer: its three columns described, a row of them, the end.
QByteArray rowDescription()
{
    QByteArray fields = FakePgServer::int16(3);
    for (const auto &[name, type, size] : {std::tuple{"has_database_privilege", 16, 1}, {"datconnlimit", 23, 4},
                                           {"count", 20, 8}})
        fields += QByteArray(name) + '\0' + FakePgServer::int32(0) + FakePgServer::int16(0) + FakePgServer::int32(quint32(type)) + FakePgServer::int16(quint16(size)) +
                  FakePgServer::int32(quint32(-1)) + FakePgServer::int16(0);
    return FakePgServer::message('T', fields);
}

QByteArray dataRow(const QList<QByteArray> &values)
{
    QByteArray row = FakePgServer::int16(quint16(values.size()));
    for (const QByteArray &v : values)
        row += FakePgServer::int32(quint32(v.size())) + v;
    return FakePgServer::message('D', row);
}

QByteArray done(const QByteArray &tag)
{
    return FakePgServer::message('C', tag + '\0') + FakePgServer::message('Z', "I");
}

// A server that asks the program's own login for a kind of login it does not make (GSSAPI),
// so that the diagnosis asks the catalogue on "postgres", where the fake takes the login and
// answers the query as the row says.
FakePgServer::Script lookUpScript(const QString &answer)
{
    return [answer](FakePgServer::Peer &peer) {
        QByteArray startup;
        if (!peer.readStartup(&startup))
            return;
        if (!FakePgServer::asksForDatabase(startup, "postgres")) {
            peer.send(FakePgServer::auth(7));
            return;
        }
        char type = 0;
        QByteArray message;
        if (answer == QLatin1String("an endless password exchange")) {
            // The client library computes the key for as many iterations as it is asked,
            // inside one call: some hours for these.
            QByteArray first;
            if (!peer.send(FakePgServer::auth(10, QByteArray("SCRAM-SHA-256") + '\0' + '\0')) ||
                !peer.readMessage(&type, &first))
                return;
            peer.send(FakePgServer::auth(11, "r=" + first.mid(first.indexOf("n=,r=") + 5) + "fake,s=" +
                                                 QByteArray("0123456789abcdef").toBase64() + ",i=2147483647"));
            peer.ignoreUntilGone();
            return;
        }
        if (!peer.send(FakePgServer::auth(0) + FakePgServer::message('Z', "I")))
            return;
        if (answer == QLatin1String("never answers")) {
            peer.ignoreUntilGone();
            return;
        }
        do {   // the first statement: up to its Sync, or a simple one
            if (!peer.readMessage(&type, &message))
                return;
        } while (type != 'S' && type != 'Q');
        const QByteArray parsedAndBound = FakePgServer::message('1', "") + FakePgServer::message('2', "");
        if (answer == QLatin1String("in order, no such database")) {
            peer.send(parsedAndBound + rowDescription() + done("SELECT 0"));
        } else if (answer == QLatin1String("in order, at its limit")) {
            peer.send(parsedAndBound + rowDescription() + dataRow({"t", "0", "0"}) + done("SELECT 1"));
        } else if (answer == QLatin1String("one byte at a time")) {
            for (const char c : parsedAndBound + rowDescription() + dataRow({"t", QByteArray(60000, '1'), "0"}))
                if (!peer.send(QByteArray(1, c)))
                    return;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } else if (answer == QLatin1String("a row before its description")) {
            peer.send(parsedAndBound + dataRow({"f", "-1", "1"}) + rowDescription() + done("SELECT 0"));
        } else if (answer == QLatin1String("no description")) {
            peer.send(parsedAndBound + done("SELECT 0"));
        } else if (answer == QLatin1String("a second answer")) {
            peer.send(parsedAndBound + rowDescription() + FakePgServer::message('C', "SELECT 0" + QByteArray(1, '\0')) +
                      rowDescription() + dataRow({"f", "-1", "1"}) + done("SELECT 1"));
        }
        peer.ignoreUntilGone();
    };
}

} // namespace

class TestServerDiagnosis : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testenv::init(); }

    void onlyAnOrderlyServerNamesACause_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("cause");   // proven; Unknown otherwise
        // The fake plays by the rules: the cause stands.
        QTest::newRow("trust, database missing") << "trust, database missing" << int(serverfault::Cause::NoDatabase);
        QTest::newRow("SCRAM proven, database missing")
            << "SCRAM proven, database missing" << int(serverfault::Cause::NoDatabase);
        // What the password exchange asks is seen before anything is computed: said as such.
        QTest::newRow("ten million iterations") << "ten million iterations" << int(serverfault::Cause::SlowLogin);
        // The login the driver failed goes through now: its link broke half-way, which is
        // inferred, so the driver's words stay beside the sentence.
        QTest::newRow("trust, login taken") << "trust, login taken" << int(serverfault::Cause::LinkLost);
        for (const char *name : {"wrong server signature", "no server signature", "challenge repeated",
                                 "one byte at a time", "notices without end", "notice before the login",
                                 "key before the login", "a second password request", "unknown kind of login"})
            QTest::newRow(name) << name << int(serverfault::Cause::Unknown);
    }
    void onlyAnOrderlyServerNamesACause()
    {
        QFETCH(QString, name);
        QFETCH(int, cause);
        const bool namesTheCause =
            cause != int(serverfault::Cause::Unknown) && cause != int(serverfault::Cause::LinkLost);
        FakePgServer fake(script(name));
        QVERIFY(fake.port() > 0);
        DbSettings s;
        s.backend = Backend::Postgres;
        s.port = fake.port();
        s.password = kPassword;
        s.sslMode = QStringLiteral("disable");
        const serverfault::Finding found = serverfault::diagnose(s, QStringLiteral("jxc"));
        QCOMPARE(int(found.cause), cause);
        QCOMPARE(found.proven, namesTheCause);
        if (!namesTheCause)
            QVERIFY(serverfault::message(found, s, QStringLiteral("jxc"), QStringLiteral("driver words"))
                        .endsWith(QStringLiteral("\r\n\r\n") + serverfault::quoted(QStringLiteral("driver words"))));
    }

    // The catalogue look-up on "postgres" ends at the diagnosis's deadline too, and believes
    // only an answer in the protocol's order; otherwise the driver's words tell. The fakes
    // that never answer or drip would hold the diagnosis for ever without the deadline: a
    // hang there is caught by the test runner's time-out.
    void theLookUpEndsInTime_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("cause");
        QTest::newRow("in order, no such database")
            << "in order, no such database" << int(serverfault::Cause::NoDatabase);
        QTest::newRow("in order, at its limit")
            << "in order, at its limit" << int(serverfault::Cause::TooManyConnections);
        for (const char *answer : {"never answers", "one byte at a time", "a row before its description",
                                   "no description", "a second answer", "an endless password exchange"})
            QTest::newRow(answer) << answer << int(serverfault::Cause::Unknown);
    }
    void theLookUpEndsInTime()
    {
        QFETCH(QString, answer);
        QFETCH(int, cause);
        FakePgServer fake(lookUpScript(answer));
        QVERIFY(fake.port() > 0);
        DbSettings s;
        s.backend = Backend::Postgres;
        s.port = fake.port();
        s.password = kPassword;
        s.sslMode = QStringLiteral("disable");
        const serverfault::Finding found = serverfault::diagnose(s, QStringLiteral("jxc"));
        QCOMPARE(int(found.cause), cause);
        const bool known = found.cause != serverfault::Cause::Unknown;
        QCOMPARE(found.proven, known);
        if (!known)
            QVERIFY(serverfault::message(found, s, QStringLiteral("jxc"), QStringLiteral("driver words"))
                        .endsWith(QStringLiteral("\r\n\r\n") + serverfault::quoted(QStringLiteral("driver words"))));
    }

    // A "yes" to TLS with anything after it in the clear: no TLS is started on top of it.
    void bytesAfterTheTlsYes()
    {
        std::atomic<int> helloBytes{0};
        auto fake = std::make_unique<FakePgServer>([&helloBytes](FakePgServer::Peer &peer) {
            QByteArray request;
            char byte = 0;
            if (!peer.readPacket(&request) ||
                !peer.send("S" + FakePgServer::error("3D000", "database \"jxc\" does not exist")))
                return;
            while (peer.read(&byte, 1))   // a TLS client hello, had TLS been started
                ++helloBytes;
        });
        DbSettings s;
        s.backend = Backend::Postgres;
        s.port = fake->port();
        s.sslMode = QStringLiteral("prefer");
        const serverfault::Finding found = serverfault::diagnose(s, QStringLiteral("jxc"));
        fake.reset();   // all it was sent is counted
        QCOMPARE(found.cause, serverfault::Cause::Unknown);
        QVERIFY(!found.proven);
        QCOMPARE(helloBytes.load(), 0);
    }
};

QTEST_MAIN(TestServerDiagnosis)
#include "tst_serverdiagnosis.moc"
