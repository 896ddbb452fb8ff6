#pragma once
// Set-up shared by the master-data window tests: a fresh business database with its seed
// rows, only this folder's windows registered (made anew), no openers joined, the
// hand-over strings empty and no message recorded.

#include "core/session/session.h"
#include "masterdata/masterdata.h"
#include "masterdata/openers.h"
#include "platform/system/messages.h"
#include "shell/modules.h"
#include "tests/common/testenv.h"

namespace testenv {

inline void freshMasterdata()
{
    freshBusinessDatabase();
    modules::reset();
    masterdata::registerWindows();
    masterdata::resetOpeners();
    callForm.clear();
    seleMode.clear();
    retValue.clear();
    msg::clearShown();
}

} // namespace testenv
