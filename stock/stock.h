#pragma once
// The stock subsystem's part of program start.

namespace stock {

// Registers the kept windows of this folder with the module registry (shell/modules.h)
// under their class names: the stock query with its per-goods ledger, the stock alarm, and the
// ledger detail and summary reports, the receipt, return, issue and return-to-stock
// statistics and the supplier and customer statements, the receivable and payable
// registrations and ledgers, the stocktaking with its picker, count dialog and count import.
// A plain function the program main calls, since a static library drops objects that
// would register themselves.
void registerWindows();
// Hands the document frame what the stocktaking shows in its pending and query pages in
// place of party lists. registerWindows calls it; the tests, which drive the frame
// without the windows, call it alone.
void registerKinds();

} // namespace stock
