#pragma once
// What the window benchmarks share: the offscreen platform without its chatter, and
// showing a window until its first paint.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

namespace windowpaint {

// Before the QApplication: offscreen unless QT_QPA_PLATFORM says otherwise, and without
// the offscreen platform's note on every window that it cannot pass size hints on.
inline void useOffscreen()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (!text.contains(QLatin1String("propagateSizeHints")))
            previous(type, context, text);
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Notes the first paint of a window.
class PaintWatch : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Shows the window and runs the event loop until it has painted (at most 20 s).
inline void showUntilPainted(QWidget *w)
{
    PaintWatch watch;
    w->installEventFilter(&watch);
    w->show();
    QElapsedTimer guard;
    guard.start();
    while (!watch.painted && w->isVisible() && guard.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    w->removeEventFilter(&watch);
}

} // namespace windowpaint
