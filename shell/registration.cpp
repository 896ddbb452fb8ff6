#include "shell/registration.h"

#include "shell/admin.h"
#include "shell/modules.h"
#include "shell/pwdmodi.h"
#include "shell/role.h"

void registerShellWindows()
{
    // Operators, roles and the password change.
    modules::registerWindow(QStringLiteral("TF_Admin"), [](QWidget *owner) { return new TF_Admin(owner); });
    modules::registerWindow(QStringLiteral("TF_Role"), [](QWidget *owner) { return new TF_Role(owner); });
    modules::registerWindow(QStringLiteral("TF_PwdModi"), [](QWidget *owner) { return new TF_PwdModi(owner); });
}
