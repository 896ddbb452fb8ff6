#pragma once
// The master-data subsystem's part of program start.

namespace masterdata {

// Registers the kept windows of this folder with the module registry (shell/modules.h)
// under their class names: the dictionary lists, the department list the main window
// opens, the zone list, the price-level picker, the customer and supplier lists with
// their dialogs, the customer quotes, the goods catalogue with its photo, short-code and
// batch price-level dialogs, the goods entry window with its auxiliary-unit, extra-barcode
// and component dialogs, the barcode labels and the three spreadsheet import wizards. A
// plain function the program main calls, since a static library drops objects that would
// register themselves.
void registerWindows();

} // namespace masterdata
