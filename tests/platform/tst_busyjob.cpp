// A long job beside the user-interface thread: its waiting window while it runs, nothing
// at all for a short one, and its failure handed to the caller.

#include "platform/system/busyjob.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QProgressDialog>
#include <QSemaphore>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

class TestBusyJob : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testenv::init(); }
    void cleanup() { busyjob::setShowDelay(500); }

    // The job cannot end before the window was seen: it waits for the look at the screen.
    void longJobShowsItsWindowUntilItEnds()
    {
        busyjob::setShowDelay(0);
        QSemaphore looked;
        QString text;
        bool modal = false;
        QTimer::singleShot(0, qApp, [&] {
            if (auto *w = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget())) {
                text = w->labelText();
                modal = w->windowModality() == Qt::ApplicationModal;
            }
            looked.release();
        });
        busyjob::run(QStringLiteral("正在检查数据库文件 jxc.mdb，请稍候……"), [&] { looked.acquire(); });
        QCOMPARE(text, QStringLiteral("正在检查数据库文件 jxc.mdb，请稍候……"));
        QVERIFY(modal);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A job that ends within the delay is only waited for: no event of the caller's thread
    // (a test's timer, a window's) runs in between.
    void shortJobHandlesNoEvents()
    {
        busyjob::setShowDelay(600000);
        bool fired = false;
        QTimer::singleShot(0, qApp, [&] { fired = true; });
        bool ran = false;
        busyjob::run(QStringLiteral("x"), [&] { ran = true; });
        QVERIFY(ran);
        QVERIFY(!fired);
        QTRY_VERIFY(fired);
    }

    void failureReachesTheCaller_data()
    {
        QTest::addColumn<int>("delay");
        QTest::newRow("short") << 600000;
        QTest::newRow("with its window") << 0;
    }
    void failureReachesTheCaller()
    {
        QFETCH(int, delay);
        busyjob::setShowDelay(delay);
        const bool windowed = delay == 0;
        QSemaphore looked;
        if (windowed)
            QTimer::singleShot(0, qApp, [&] { looked.release(); });
        try {
            busyjob::run(QStringLiteral("x"), [&] {
                if (windowed)
                    looked.acquire();
                throw std::runtime_error("数据库文件已损坏");
            });
            QFAIL("no failure");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("数据库文件已损坏"));
        }
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestBusyJob)
#include "tst_busyjob.moc"
