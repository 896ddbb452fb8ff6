#pragma once
// The module windows the main window opens. The subsystems above the shell (master data,
// trading, production, stock) register a maker for each of their windows under its class
// name ("TF_Cgjh"); the program main has them all register before the main window opens.
// A window is made on first use, owned by the main window, and kept for the rest of the
// run, so a second click shows the same window with the state it kept.

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

namespace modules {

using Maker = std::function<QDialog *(QWidget *owner)>;

void registerWindow(const QString &className, Maker maker);
bool isAvailable(const QString &className);
// Every class name a maker is registered under, sorted.
QStringList registeredClasses();
// The kept window, made on first use; nullptr when no maker is registered.
QDialog *window(const QString &className, QWidget *owner);
// Shows the kept window modally when its maker is registered; false when none is.
bool exec(const QString &className, QWidget *owner);
// Registers the window class W (a QDialog made with its owner) under its class name.
template <class W>
void registerClass(const char *className)
{
    registerWindow(QString::fromLatin1(className), [](QWidget *owner) -> QDialog * { return new W(owner); });
}
// Forgets every maker and window (tests).
void reset();

} // namespace modules
