#pragma once
// The trading subsystem's part of program start.

namespace trading {

// Registers the kept windows of this folder with the module registry (shell/modules.h)
// under their class names: the purchase receipt window and its goods picker, the sale
// window, the line imports and the payment log. A plain function the program
// main calls, since a static library drops objects that would register themselves.
void registerWindows();
// Hands the document frame what this folder's kinds show in its pages (the customer
// return's query row). registerWindows calls it; the tests, which drive the frame without
// the windows, call it alone.
void registerKinds();

} // namespace trading
