#pragma once
// The trading subsystem's part of program start.

namespace trading {

// Registers the kept windows of this folder with the module registry (shell/modules.h)
// under their class names: the purchase receipt window and its goods picker. A plain function the program
// main calls, since a static library drops objects that would register themselves.
void registerWindows();

} // namespace trading
