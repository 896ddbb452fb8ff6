/*
 * Base of the small entry dialogs: each show reruns the subclass's FormActivate. Keys are handled
 * as in handleEntryKeys, with btnOKClick acting as the save.
 */
#include "shell/entrydialog.h"

#include <QKeyEvent>

EntryDialog::EntryDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void EntryDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void EntryDialog::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (QWidget *from = focusWidget()) {
            // The next field that takes the focus by Tab (labels and disabled fields are
            // passed over).
            for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
                if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() && isAncestorOf(w)) {
                    w->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
        }
        // Enter is consumed here even when no field follows, so the dialog's default button does
        // not fire.
        break;
    case Qt::Key_F5:
        btnOKClick();
        break;
    case Qt::Key_Escape:
        reject();
        break;
    default:
        // Keys other than Enter, F5 and Esc keep QDialog's own handling.
        QDialog::keyPressEvent(e);
    }
}
