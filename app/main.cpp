// Program start: one copy only, the splash, the main window and the data module, then
// the message loop.

#include "core/apppaths.h"
#include "core/datamodule.h"
#include "core/startup.h"
#include "masterdata/masterdata.h"
#include "platform/application.h"
#include "platform/messages.h"
#include "platform/singleinstance.h"
#include "shell/loading.h"
#include "shell/mainform.h"
#include "shell/registration.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QStatusBar>
#include <QTranslator>

int main(int argc, char *argv[])
{
    JxcApplication app(argc, argv);
    JxcApplication::setApplicationName(QStringLiteral("jxc"));
    // Qt's own texts (message-box buttons, file dialogs) in Chinese like the rest.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        JxcApplication::installTranslator(&qtTexts);

    // A second start ends at once, silently; the first copy is not disturbed.
    SingleInstance guard(apppaths::tmpDir(), QStringLiteral("kovantu"));
    if (!guard.isFirst())
        return 0;

    {
        TF_Loading splash;
        F_Loading = &splash;
        splash.exec();
        splash.repaint();
        splash.hide();
        F_Loading = nullptr;
        if (!splash.driverProblem().isEmpty()) {
            msg::showInfo(splash.driverProblem());
            return 1;
        }
    }

    masterdata::registerWindows();
    registerShellWindows();
    auto *mainForm = new TF_MainForm;
    auto *dataModule = new TF_DataModule(&app);
    try {
        startup::prepareDataFolder();
        dataModule->DataModuleCreate();
    } catch (const std::exception &e) {
        TF_DataModule::ApplicationEvents1Exception(QString::fromUtf8(e.what()));
    }
    // Told once a run, where it stays in sight without stopping anyone.
    mainForm->statusBar()->showMessage(startup::settingsFileWarning());
    int code = 0;
    if (mainForm->start())
        code = app.exec();
    delete mainForm;
    return code;
}
