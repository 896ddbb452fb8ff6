#include "platform/widgets/screenfit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QVariant>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace screenfit {

namespace {
QScreen *screenOf(const QWidget *w)
{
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

namespace {
// A window's layout settles only when it is shown (texts filled in by its activation,
// panels shown or hidden): it is fitted again then.
class FitOnShow : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            fitSize(w);
            // What the activation hides once shown may let it shrink further.
            QTimer::singleShot(0, w, [w] { fitSize(w); });
        }
        return false;
    }
    static void fitSize(QWidget *window);
};
} // namespace

void fitToScreen(QWidget *window)
{
    if (!window->property("screenfit").toBool()) {
        window->setProperty("screenfit", true);
        window->installEventFilter(new FitOnShow(window));
    }
    FitOnShow::fitSize(window);
}

void FitOnShow::fitSize(QWidget *window)
{
    // A minimum the layout set for an earlier state (a panel since hidden) is renewed first.
    if (QLayout *l = window->layout())
        l->activate();
    const QRect area = usableArea(window);
    if (area.isEmpty())
        return;
    const QSize now = window->size();
    const QSize fitted = now.boundedTo(area.size()).expandedTo(window->minimumSizeHint());
    if (fitted != now)
        window->resize(fitted);
}

} // namespace screenfit
