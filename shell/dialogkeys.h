#pragma once
// The keys of the small entry dialogs (key preview): Enter moves to the next field, F5
// runs the dialog's save, Esc closes it. Call from keyPressEvent; true when the key was
// taken.

#include <functional>

class QDialog;
class QKeyEvent;

bool handleEntryKeys(QDialog *dialog, QKeyEvent *event, const std::function<void()> &save);
