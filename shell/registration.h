#pragma once
// Registers the shell's own module windows with shell/modules.h. The program main calls
// it before the main window opens (a static library would drop objects that register
// themselves).

void registerShellWindows();
