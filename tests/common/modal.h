#pragma once
// Driving modal windows in tests: a window's exec() runs its own loop, so what the user
// would do in it is queued before, and runs once the window is up.

#include "shell/modules.h"

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace testenv {

// The kept module window of that class name, made on first use as the main window makes
// it (nullptr when it is not registered or not a W).
template <class W>
W *moduleWindow(const char *className)
{
    return qobject_cast<W *>(modules::window(QString::fromLatin1(className), nullptr));
}

// Runs f on the modal window once it is shown (nullptr if none came up).
inline void whenModal(std::function<void(QWidget *)> f)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, f] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w && ++*tries < 200)
            return;   // not up yet
        timer->stop();
        timer->deleteLater();
        f(w);
    });
    timer->start(5);
}

// Runs act on the modal window once it is shown, which must be a W; closes it when act
// left it open. W is given: testenv::inModal<TF_Price>([](TF_Price *p) { ... });
template <class W>
void inModal(std::function<void(W *)> act)
{
    whenModal([act](QWidget *w) {
        auto *window = qobject_cast<W *>(w);
        QVERIFY(window);
        act(window);
        if (window->isVisible())
            window->reject();
    });
}

// Closes every modal window that comes up while it lives, noting each one's object name.
class ModalCloser
{
public:
    ModalCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                m_closed << w->objectName();
                w->hide();
            }
        });
        m_timer.start(5);
    }
    const QStringList &closed() const { return m_closed; }

private:
    QTimer m_timer;
    QStringList m_closed;
};

} // namespace testenv
