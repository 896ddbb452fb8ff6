#include "shell/registration.h"

#include "shell/backup.h"
#include "shell/modules.h"
#include "shell/ztgl.h"

void registerShellWindows()
{
    // Backup and account sets.
    modules::registerWindow(QStringLiteral("TF_Backup"), [](QWidget *owner) { return new TF_Backup(owner); });
    modules::registerWindow(QStringLiteral("TF_Ztgl"), [](QWidget *owner) { return new TF_Ztgl(owner); });
}
