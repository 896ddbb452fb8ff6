/*
 * Catches exceptions that escape event delivery and passes their text to a replaceable error
 * handler, or to a plain box when none is set; also installs Qt's Chinese base texts once per run.
 */
#include "platform/system/application.h"

#include "platform/system/messages.h"
#include "platform/system/seams.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>

namespace {
// Empty until setErrorHandler is called; shared by every caller of handleError.
JxcApplication::ErrorHandler g_handler;
}

JxcApplication::JxcApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool JxcApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const seams::ExitRequested &) {
        // Test-mode exit requests pass through to the test instead of being shown as errors.
        throw;
    } catch (const std::exception &e) {
        handleError(QString::fromUtf8(e.what()));
    } catch (...) {
        handleError(QStringLiteral("unknown error"));
    }
    // A caught error counts as an unhandled event.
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

bool JxcApplication::installChineseQtTexts()
{
    static QTranslator *texts = nullptr;
    // Set only after a successful load, so a failed attempt is retried on the next call.
    if (texts)
        return true;
    auto *t = new QTranslator(qApp);
    if (!t->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    installTranslator(t);
    texts = t;
    return true;
}
