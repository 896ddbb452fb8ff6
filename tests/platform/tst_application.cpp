// Errors that escape an event handler reach the installed error handler through notify().

#include "platform/system/application.h"
#include "platform/system/messages.h"
#include "tests/common/testenv.h"

#include <QTimer>
#include <QtTest>
#include <stdexcept>

class TestApplication : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testenv::init(); }

    // The handler receives the exception's what() text unchanged.
    void escapedErrorReachesHandler()
    {
        QStringList handled;
        JxcApplication::setErrorHandler([&](const QString &m) { handled << m; });
        // The throw happens inside a timer event delivered through the application's notify().
        QTimer::singleShot(0, qApp, [] { throw std::runtime_error("Table 'X' not found"); });
        QTRY_COMPARE(handled.size(), 1);
        QCOMPARE(handled.first(), QStringLiteral("Table 'X' not found"));
        // The program goes on: later events are delivered as usual.
        bool later = false;
        QTimer::singleShot(0, qApp, [&] { later = true; });
        QTRY_VERIFY(later);
    }

    // With no handler installed, handleError shows exactly one message, of the plain kind.
    void withoutHandlerShowsPlainBox()
    {
        JxcApplication::setErrorHandler(nullptr);
        JxcApplication::handleError(QStringLiteral("boom"));
        QCOMPARE(msg::shown().size(), 1);
        QCOMPARE(msg::shown().first().kind, msg::Kind::Plain);
    }
};

// A custom main replaces QTEST_MAIN so that the application object is a JxcApplication, whose
// notify() catches the escaped errors.
int main(int argc, char **argv)
{
    JxcApplication app(argc, argv);
    TestApplication t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_application.moc"
