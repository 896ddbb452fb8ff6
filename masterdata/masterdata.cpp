/*
 * Registers the window classes of this folder with the module registry. Each class is paired with
 * the exact string that lookups through modules::window use; khgltype.cpp, for one, asks for
 * "TF_Khgl_Type_Sele" and "TF_Khgl_Modi" by name and casts the result. A name registered here must
 * match those lookups character for character. The callers shown check for a null window and then
 * do nothing, so a mismatch shows up only as a button that does nothing.
 */
#include "masterdata/masterdata.h"

#include "masterdata/cgjh_goods_add.h"
#include "masterdata/dictwindows.h"
#include "masterdata/ghsgljm.h"
#include "masterdata/ghsgltype.h"
#include "masterdata/importwindow.h"
#include "masterdata/khbj.h"
#include "masterdata/khgltype.h"
#include "masterdata/partnerwindows.h"
#include "masterdata/price.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_dw.h"
#include "masterdata/spxxgl_jmmodi.h"
#include "masterdata/spxxgl_modi.h"
#include "masterdata/spxxgl_pfj.h"
#include "masterdata/spxxgl_pic.h"
#include "masterdata/spxxgl_plimport.h"
#include "masterdata/spxxgl_sele.h"
#include "masterdata/spxxgl_tm.h"
#include "masterdata/tmdy.h"
#include "masterdata/zone.h"
#include "shell/modules.h"

namespace masterdata {

// Each line binds a class to a name once. The order of the calls carries no meaning.
void registerWindows()
{
    modules::registerClass<TF_Color>("TF_Color");
    modules::registerClass<TF_Dwgl>("TF_Dwgl");
    modules::registerClass<TF_HJxx>("TF_HJxx");
    modules::registerClass<TF_Dept>("TF_Dept");
    modules::registerClass<TF_Zone>("TF_Zone");
    modules::registerClass<TF_Price>("TF_Price");
    modules::registerClass<TF_Khgl>("TF_Khgl");
    modules::registerClass<TF_Khgl_Add>("TF_Khgl_Add");
    modules::registerClass<TF_Khgl_Modi>("TF_Khgl_Modi");
    modules::registerClass<TF_Khgl_Type>("TF_Khgl_Type");
    modules::registerClass<TF_Khgl_Type_Sele>("TF_Khgl_Type_Sele");
    modules::registerClass<TF_Ghsgl>("TF_Ghsgl");
    modules::registerClass<TF_Ghsgl_Add>("TF_Ghsgl_Add");
    modules::registerClass<TF_Ghsgl_Modi>("TF_Ghsgl_Modi");
    modules::registerClass<TF_Ghsgl_Type>("TF_Ghsgl_Type");
    modules::registerClass<TF_Ghsgl_Jm>("TF_Ghsgl_Jm");
    // The customer quote list and its entry dialog, declared in khbj.h.
    modules::registerClass<TF_Khbj>("TF_Khbj");
    modules::registerClass<TF_Khbj_Sele>("TF_Khbj_Sele");
    modules::registerClass<TF_Spxxgl>("TF_Spxxgl");
    modules::registerClass<TF_Spxxgl_Add>("TF_Spxxgl_Add");
    modules::registerClass<TF_Spxxgl_Modi>("TF_Spxxgl_Modi");
    modules::registerClass<TF_Cgjh_Goods_Add>("TF_Cgjh_Goods_Add");
    modules::registerClass<TF_Spxxgl_Dw>("TF_Spxxgl_Dw");
    modules::registerClass<TF_Spxxgl_Tm>("TF_Spxxgl_Tm");
    modules::registerClass<TF_Spxxgl_Sele>("TF_Spxxgl_Sele");
    modules::registerClass<TF_Spxxgl_Pic>("TF_Spxxgl_Pic");
    modules::registerClass<TF_Spxxgl_PlImport>("TF_Spxxgl_PlImport");
    modules::registerClass<TF_Spxxgl_JmModi>("TF_Spxxgl_JmModi");
    modules::registerClass<TF_Spxxgl_Pfj>("TF_Spxxgl_Pfj");
    modules::registerClass<TF_Tmdy>("TF_Tmdy");
    modules::registerClass<TF_Spxxgl_Import>("TF_Spxxgl_Import");
    modules::registerClass<TF_Ghsgl_Import>("TF_Ghsgl_Import");
    modules::registerClass<TF_Khgl_Import>("TF_Khgl_Import");
}

} // namespace masterdata
