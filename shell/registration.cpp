#include "shell/registration.h"

#include "shell/admin.h"
#include "shell/backup.h"
#include "shell/modules.h"
#include "shell/pwdmodi.h"
#include "shell/role.h"
#include "shell/ztgl.h"

void registerShellWindows()
{
    // Operators, roles and the password change.
    modules::registerWindow(QStringLiteral("TF_Admin"), [](QWidget *owner) { return new TF_Admin(owner); });
    modules::registerWindow(QStringLiteral("TF_Role"), [](QWidget *owner) { return new TF_Role(owner); });
    modules::registerWindow(QStringLiteral("TF_PwdModi"), [](QWidget *owner) { return new TF_PwdModi(owner); });
    // Backup and account sets.
    modules::registerWindow(QStringLiteral("TF_Backup"), [](QWidget *owner) { return new TF_Backup(owner); });
    modules::registerWindow(QStringLiteral("TF_Ztgl"), [](QWidget *owner) { return new TF_Ztgl(owner); });
}
