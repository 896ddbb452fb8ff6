/*
 * Wires this folder into program start. registerKinds gives the document frame the stocktaking's
 * page lists. registerWindows calls registerKinds, then registers each window class with the
 * module registry, using the class's own name as the key.
 */
#include "stock/stock.h"

#include "shell/modules.h"
#include "stock/jxchz.h"
#include "stock/jxcmx.h"
#include "stock/kcbj.h"
#include "stock/kccx.h"
#include "stock/kccx_mx.h"
#include "stock/kcpd.h"
#include "stock/kcpd_add.h"
#include "stock/kcpd_import.h"
#include "stock/kcpd_sele.h"
#include "stock/partyledgerwindow.h"
#include "stock/registrationwindow.h"
#include "stock/statswindows.h"
#include "stock/stocktakinglists.h"

namespace stock {

void registerKinds()
{
    docframe::stocktaking::setLists(stocktaking::pageLists());
}

void registerWindows()
{
    // Runs before any class is registered, so the frame already holds the stocktaking lists before
    // the registry holds a single window.
    registerKinds();
    modules::registerClass<TF_Kccx>("TF_Kccx");
    modules::registerClass<TF_Kccx_Mx>("TF_Kccx_Mx");
    modules::registerClass<TF_Kcbj>("TF_Kcbj");
    modules::registerClass<TF_Jxcmx>("TF_Jxcmx");
    modules::registerClass<TF_Jxchz>("TF_Jxchz");
    modules::registerClass<TF_Yskdj>("TF_Yskdj");
    modules::registerClass<TF_Ysksk>("TF_Ysksk");
    modules::registerClass<TF_Yskgl>("TF_Yskgl");
    modules::registerClass<TF_Yfkdj>("TF_Yfkdj");
    modules::registerClass<TF_Yfkfk>("TF_Yfkfk");
    modules::registerClass<TF_Yfkgl>("TF_Yfkgl");
    modules::registerClass<TF_Kcpd>("TF_Kcpd");
    modules::registerClass<TF_Kcpd_Add>("TF_Kcpd_Add");
    modules::registerClass<TF_Kcpd_Sele>("TF_Kcpd_Sele");
    modules::registerClass<TF_Kcpd_Import>("TF_Kcpd_Import");
    // These statistics windows are registered under the same strings they pass to StatsWindow as
    // their class name. A name changed in one place must be changed in the other.
    modules::registerClass<TF_Rktj>("TF_Rktj");
    modules::registerClass<TF_Rkthtj>("TF_Rkthtj");
    modules::registerClass<TF_Cktj>("TF_Cktj");
    modules::registerClass<TF_Cktktj>("TF_Cktktj");
    modules::registerClass<TF_Shdzd>("TF_Shdzd");
    modules::registerClass<TF_Fhdzd>("TF_Fhdzd");
    modules::registerClass<TF_Xsmltj>("TF_Xsmltj");
    modules::registerClass<TF_Fhcb>("TF_Fhcb");
}

} // namespace stock
