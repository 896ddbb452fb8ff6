/*
 * Hooks the trading windows into the module registry under their class names, so a lookup by name
 * such as modules::window("TF_Spxs") constructs that class. It also hands the document frame the
 * customer return's query row.
 */
#include "trading/trading.h"

#include "docframe/kitissue.h"
#include "docframe/lineimportwindow.h"
#include "shell/modules.h"
#include "trading/cgjh.h"
#include "trading/cgjh_add.h"
#include "trading/cgjh_sele.h"
#include "trading/cgth.h"
#include "trading/cgth_add.h"
#include "trading/cgth_sele.h"
#include "trading/spxs.h"
#include "trading/spxs_add.h"
#include "trading/spxs_add2.h"
#include "trading/spxs_sele.h"
#include "trading/spxs_sele2.h"
#include "trading/wxcx.h"
#include "trading/xsth.h"
#include "trading/xsth_add.h"
#include "trading/xsth_sele.h"
#include "trading/xsthquery.h"

namespace trading {

void registerKinds()
{
    docframe::query::registerQueryKind(xsth::query::queryRow());
}

void registerWindows()
{
    // The query kinds go in first, before any window is registered.
    registerKinds();
    modules::registerClass<TF_Cgjh>("TF_Cgjh");
    modules::registerClass<TF_Cgjh_Sele>("TF_Cgjh_Sele");
    modules::registerClass<TF_Cgjh_Add>("TF_Cgjh_Add");
    modules::registerClass<TF_Spxs>("TF_Spxs");
    modules::registerClass<TF_Cgjh_Import>("TF_Cgjh_Import");
    modules::registerClass<TF_Spxs_Import>("TF_Spxs_Import");
    modules::registerClass<TF_Wxcx>("TF_Wxcx");
    modules::registerClass<TF_Spxs_Add>("TF_Spxs_Add");
    modules::registerClass<TF_Spxs_Sele>("TF_Spxs_Sele");
    // The sale selection window, and the return selection window below, also register a price
    // caller right after their class.
    TF_Spxs_Sele::registerPriceCaller();
    modules::registerClass<TF_Spxs_Add2>("TF_Spxs_Add2");
    modules::registerClass<TF_Spxs_Sele2>("TF_Spxs_Sele2");
    // The kit issue dialog registers itself through its own function.
    kitissue::registerDialog();
    modules::registerClass<TF_Cgth>("TF_Cgth");
    modules::registerClass<TF_Cgth_Add>("TF_Cgth_Add");
    modules::registerClass<TF_Cgth_Sele>("TF_Cgth_Sele");
    modules::registerClass<TF_Xsth>("TF_Xsth");
    modules::registerClass<TF_Xsth_Add>("TF_Xsth_Add");
    modules::registerClass<TF_Xsth_Sele>("TF_Xsth_Sele");
    TF_Xsth_Sele::registerPriceCaller();
}

} // namespace trading
