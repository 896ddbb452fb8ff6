// Program start.

#include "core/datamodule.h"
#include "core/startup.h"
#include "platform/application.h"

#include <QMainWindow>

int main(int argc, char *argv[])
{
    JxcApplication app(argc, argv);
    JxcApplication::setApplicationName(QStringLiteral("jxc"));

    auto *dataModule = new TF_DataModule(&app);
    try {
        startup::prepareDataFolder();
        dataModule->DataModuleCreate();
    } catch (const std::exception &e) {
        TF_DataModule::ApplicationEvents1Exception(QString::fromUtf8(e.what()));
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("进销存管理系统"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
