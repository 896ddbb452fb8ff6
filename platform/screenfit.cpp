/*
 * Keeps a top-level window inside the screen it is on. screenOf finds that screen, usableArea
 * takes its available geometry less the window frame, and fitToScreen shrinks the window to that
 * area without going below its minimum size hint.
 */
#include "platform/screenfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace screenfit {

namespace {
QScreen *screenOf(const QWidget *w)
{
    // The first created window up the parent chain decides the screen; when none has one yet, the
    // primary screen is used.
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (p->isWindow() && p->testAttribute(Qt::WA_WState_Created) && p->screen())
            return p->screen();
    }
    return QGuiApplication::primaryScreen();
}
} // namespace

QRect usableArea(const QWidget *window)
{
    QScreen *screen = screenOf(window);
    if (!screen)
        return {};
    QRect area = screen->availableGeometry();
    // Once shown, the frame's real size is known; before, a usual title bar and borders.
    int fw = kFrameWidth, fh = kFrameHeight;
    if (window->isVisible()) {
        const QRect frame = window->frameGeometry(), inner = window->geometry();
        fw = std::max(fw, frame.width() - inner.width());
        fh = std::max(fh, frame.height() - inner.height());
    }
    return QRect(area.topLeft(), QSize(area.width() - fw, area.height() - fh));
}

void fitToScreen(QWidget *window)
{
    const QRect area = usableArea(window);
    if (area.isEmpty())
        return;
    const QSize now = window->size();
    // Shrinking comes first and the minimum size hint last, so a window whose hint is larger than
    // the area stays at its hint.
    const QSize fitted = now.boundedTo(area.size()).expandedTo(window->minimumSizeHint());
    if (fitted != now)
        window->resize(fitted);
}

} // namespace screenfit
