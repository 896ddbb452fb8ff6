#include "platform/system/busyjob.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <exception>
#include <memory>

namespace busyjob {

namespace {
int g_showDelay = 500;
} // namespace

void setShowDelay(int ms) { g_showDelay = ms; }

void run(const QString &text, const std::function<void()> &job)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        job();
        return;
    }
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&job, &failure] {
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    worker->start();
    // A short job is only waited for: no event is handled in between, as before it ran on
    // a thread of its own.
    if (!worker->wait(g_showDelay)) {
        QEventLoop loop;
        QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        QProgressDialog window(text, QString(), 0, 0);
        window.setWindowTitle(QStringLiteral("请稍候"));
        // No cancel: the job cannot be stopped half-way, and closing the window would not
        // end it. On top, as the login it may be shown over.
        window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
        window.setCancelButton(nullptr);
        window.setWindowModality(Qt::ApplicationModal);
        window.setMinimumDuration(0);
        window.show();
        if (!worker->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        window.hide();
        worker->wait();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace busyjob
