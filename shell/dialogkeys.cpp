/*
 * Maps Enter, F5 and Esc for an entry dialog and reports whether the key was taken, so the caller
 * handles every other key itself.
 */
#include "shell/dialogkeys.h"

#include <QDialog>
#include <QKeyEvent>

bool handleEntryKeys(QDialog *dialog, QKeyEvent *event, const std::function<void()> &save)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (QWidget *from = dialog->focusWidget()) {
            // The next field that takes the focus by Tab (labels and disabled fields are
            // passed over).
            for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
                if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() &&
                    dialog->isAncestorOf(w)) {
                    w->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
        }
        return true;
    case Qt::Key_F5:
        save();
        return true;
    case Qt::Key_Escape:
        dialog->reject();
        return true;
    default:
        return false;
    }
}
