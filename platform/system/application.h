#pragma once
// The application object. Errors that escape an event handler land in notify() and go to
// the application-wide error handler that the data module installs.

#include <QApplication>
#include <functional>

class JxcApplication : public QApplication
{
public:
    JxcApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    using ErrorHandler = std::function<void(const QString &message)>;
    static void setErrorHandler(ErrorHandler handler);
    // Hands a caught error to the installed handler (shows it plainly when none is set).
    static void handleError(const QString &message);
    // Qt's own texts (message-box buttons, file dialogs) in Chinese like the rest, from
    // Qt's translations (qtbase_zh_CN); false when they are not installed.
    static bool installChineseQtTexts();
};
