/*
 * Clears the module registry, then registers the shell, master-data, trading, production and stock
 * windows in that order.
 */
#include "tests/common/allwindows.h"

#include "masterdata/masterdata.h"
#include "production/production.h"
#include "shell/modules.h"
#include "shell/registration.h"
#include "stock/stock.h"
#include "trading/trading.h"

namespace testenv {

void registerEveryWindow()
{
    // Reset first, so each call starts from an empty registry rather than whatever earlier
    // registrations left.
    modules::reset();
    registerShellWindows();
    masterdata::registerWindows();
    trading::registerWindows();
    production::registerWindows();
    stock::registerWindows();
}

} // namespace testenv
