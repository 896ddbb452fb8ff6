/*
 * Makes the shell's own windows available to shell/modules.h by name. Each class name is paired
 * with a factory that builds a new window of that class, owned by the given widget, so module code
 * can open a window knowing only its name.
 */
#include "shell/registration.h"

#include "shell/admin.h"
#include "shell/backup.h"
#include "shell/bbsj.h"
#include "shell/modules.h"
#include "shell/nzjs.h"
#include "shell/pwdmodi.h"
#include "shell/role.h"
#include "shell/sjql.h"
#include "shell/ztgl.h"

// The string is the key modules.h finds the window by, spelled as the class name; a window not
// registered here cannot be opened by name.
void registerShellWindows()
{
    // Operators, roles and the password change.
    modules::registerWindow(QStringLiteral("TF_Admin"), [](QWidget *owner) { return new TF_Admin(owner); });
    modules::registerWindow(QStringLiteral("TF_Role"), [](QWidget *owner) { return new TF_Role(owner); });
    modules::registerWindow(QStringLiteral("TF_PwdModi"), [](QWidget *owner) { return new TF_PwdModi(owner); });
    // Backup and account sets.
    modules::registerWindow(QStringLiteral("TF_Backup"), [](QWidget *owner) { return new TF_Backup(owner); });
    modules::registerWindow(QStringLiteral("TF_Ztgl"), [](QWidget *owner) { return new TF_Ztgl(owner); });
    // Data clearing with the set-up wizard, year-end closing, report design.
    modules::registerWindow(QStringLiteral("TF_Sjql"), [](QWidget *owner) { return new TF_Sjql(owner); });
    modules::registerWindow(QStringLiteral("TF_Nzjs"), [](QWidget *owner) { return new TF_Nzjs(owner); });
    modules::registerWindow(QStringLiteral("TF_Bbsj"), [](QWidget *owner) { return new TF_Bbsj(owner); });
}
