#pragma once
// The production subsystem's part of program start.

namespace production {

// Registers the kept windows of this folder with the module registry (shell/modules.h)
// under their class names: the production receipt and defective-rework windows, their
// picker and line dialog, the department issue window. A plain
// function the program main calls, since a static library drops objects that would
// register themselves.
void registerWindows();
// Hands the document frame what this folder's kinds show in its pages (the query rows of
// the production receipt, the defective rework, the department issue and its return).
// registerWindows calls it; the tests, which drive the frame without the windows, call
// it alone.
void registerKinds();

} // namespace production
