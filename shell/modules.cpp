/*
 * Keeps two registries keyed by window class name: the makers the subsystems register, and the
 * windows made from them. window() makes a window on its first request and returns the same one
 * afterwards, exec() shows it modally, and reset() empties both.
 */
#include "shell/modules.h"

#include "platform/widgets/screenfit.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

namespace modules {

namespace {
QHash<QString, Maker> &makers()
{
    static QHash<QString, Maker> m;
    return m;
}
QHash<QString, QPointer<QDialog>> &windows()
{
    static QHash<QString, QPointer<QDialog>> w;
    return w;
}
} // namespace

void registerWindow(const QString &className, Maker maker) { makers().insert(className, std::move(maker)); }

bool isAvailable(const QString &className) { return makers().contains(className); }

QStringList registeredClasses()
{
    QStringList names = makers().keys();
    names.sort();
    return names;
}

QDialog *window(const QString &className, QWidget *owner)
{
    // operator[] adds a null entry for an unknown name. Because a QPointer turns null once its
    // dialog is destroyed, a deleted window is made again on the next request.
    QPointer<QDialog> &w = windows()[className];
    if (!w) {
        auto it = makers().constFind(className);
        if (it == makers().constEnd())
            return nullptr;
        // The owner given on the first request becomes the parent; owners passed later are not
        // used.
        w = it.value()(owner);
    }
    // Made for a roomy desktop; the screen it opens on may be smaller.
    if (w)
        screenfit::fitToScreen(w);
    return w;
}

bool exec(const QString &className, QWidget *owner)
{
    QDialog *w = window(className, owner);
    if (!w)
        return false;
    w->exec();
    return true;
}

void reset()
{
    makers().clear();
    windows().clear();
}

} // namespace modules
