#pragma once
// The shell's own module windows, registered with shell/modules.h by class name.

// The program main calls this once before the main window opens.
void registerShellWindows();
