// Program start: one copy only, the splash, the main window and the data module, then
// the message loop.

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/schema/startup.h"
#include "masterdata/masterdata.h"
#include "platform/system/application.h"
#include "platform/system/messages.h"
#include "platform/system/singleinstance.h"
#include "production/production.h"
#include "shell/loading.h"
#include "shell/mainform.h"
#include "shell/registration.h"
#include "stock/stock.h"
#include "trading/trading.h"

#include <QStatusBar>

int main(int argc, char *argv[])
{
    JxcApplication app(argc, argv);
    JxcApplication::setApplicationName(QStringLiteral("jxc"));
    JxcApplication::installChineseQtTexts();
    // A test seam: boxes are answered at once and their texts written to standard output.
    if (qEnvironmentVariableIsSet("JXC_SCRIPTED_MESSAGES"))
        msg::setEcho(true);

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

    registerShellWindows();
    masterdata::registerWindows();
    trading::registerWindows();
    production::registerWindows();
    stock::registerWindows();
    auto *mainForm = new TF_MainForm;
    auto *dataModule = new TF_DataModule(&app);
    // Until the message loop runs, no event handler catches an error: everything up to the
    // main window's first showing hands its errors to the same error handler here. Without
    // its default books the program cannot go on, so it ends then, with a code.
    int code = 1;
    try {
        startup::prepareDataFolder();
        dataModule->DataModuleCreate();
        // Told once a run, where it stays in sight without stopping anyone.
        mainForm->statusBar()->showMessage(startup::settingsFileWarning());
        code = mainForm->start() ? app.exec() : 0;
    } catch (const std::exception &e) {
        JxcApplication::handleError(QString::fromUtf8(e.what()));
        code = 1;
    }
    delete mainForm;
    db::closeAll();
    return code;
}
