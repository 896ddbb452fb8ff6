#include "platform/system/application.h"

#include "platform/system/messages.h"
#include "platform/system/seams.h"

#include <exception>

namespace {
JxcApplication::ErrorHandler g_handler;
}

JxcApplication::JxcApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool JxcApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const seams::ExitRequested &) {
        throw;
    } catch (const std::exception &e) {
        handleError(QString::fromUtf8(e.what()));
    } catch (...) {
        handleError(QStringLiteral("unknown error"));
    }
    return false;
}

void JxcApplication::setErrorHandler(ErrorHandler handler) { g_handler = std::move(handler); }

void JxcApplication::handleError(const QString &message)
{
    if (g_handler)
        g_handler(message);
    else
        msg::showPlain(msg::captionInfo, message);
}
