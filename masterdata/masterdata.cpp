#include "masterdata/masterdata.h"

#include "masterdata/dictwindows.h"
#include "masterdata/ghsgljm.h"
#include "masterdata/ghsgltype.h"
#include "masterdata/khbj.h"
#include "masterdata/khgltype.h"
#include "masterdata/partnerwindows.h"
#include "masterdata/price.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_dw.h"
#include "masterdata/spxxgl_jmmodi.h"
#include "masterdata/spxxgl_pfj.h"
#include "masterdata/spxxgl_pic.h"
#include "masterdata/spxxgl_sele.h"
#include "masterdata/spxxgl_tm.h"
#include "masterdata/tmdy.h"
#include "masterdata/zone.h"
#include "shell/modules.h"

namespace masterdata {

namespace {
template <class W>
void add(const char *className)
{
    modules::registerWindow(QString::fromLatin1(className), [](QWidget *owner) { return new W(owner); });
}
} // namespace

void registerWindows()
{
    add<TF_Color>("TF_Color");
    add<TF_Dwgl>("TF_Dwgl");
    add<TF_HJxx>("TF_HJxx");
    add<TF_Dept>("TF_Dept");
    add<TF_Zone>("TF_Zone");
    add<TF_Price>("TF_Price");
    add<TF_Khgl>("TF_Khgl");
    add<TF_Khgl_Add>("TF_Khgl_Add");
    add<TF_Khgl_Modi>("TF_Khgl_Modi");
    add<TF_Khgl_Type>("TF_Khgl_Type");
    add<TF_Khgl_Type_Sele>("TF_Khgl_Type_Sele");
    add<TF_Ghsgl>("TF_Ghsgl");
    add<TF_Ghsgl_Add>("TF_Ghsgl_Add");
    add<TF_Ghsgl_Modi>("TF_Ghsgl_Modi");
    add<TF_Ghsgl_Type>("TF_Ghsgl_Type");
    add<TF_Ghsgl_Jm>("TF_Ghsgl_Jm");
    add<TF_Khbj>("TF_Khbj");
    add<TF_Khbj_Sele>("TF_Khbj_Sele");
    add<TF_Spxxgl>("TF_Spxxgl");
    add<TF_Spxxgl_Add>("TF_Spxxgl_Add");
    add<TF_Spxxgl_Dw>("TF_Spxxgl_Dw");
    add<TF_Spxxgl_Tm>("TF_Spxxgl_Tm");
    add<TF_Spxxgl_Sele>("TF_Spxxgl_Sele");
    add<TF_Spxxgl_Pic>("TF_Spxxgl_Pic");
    add<TF_Spxxgl_JmModi>("TF_Spxxgl_JmModi");
    add<TF_Spxxgl_Pfj>("TF_Spxxgl_Pfj");
    add<TF_Tmdy>("TF_Tmdy");
}

} // namespace masterdata
