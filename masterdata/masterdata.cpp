#include "masterdata/masterdata.h"

#include "masterdata/dictwindows.h"
#include "masterdata/price.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_jmmodi.h"
#include "masterdata/spxxgl_pfj.h"
#include "masterdata/spxxgl_pic.h"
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
    add<TF_Spxxgl>("TF_Spxxgl");
    add<TF_Spxxgl_Pic>("TF_Spxxgl_Pic");
    add<TF_Spxxgl_JmModi>("TF_Spxxgl_JmModi");
    add<TF_Spxxgl_Pfj>("TF_Spxxgl_Pfj");
    add<TF_Tmdy>("TF_Tmdy");
}

} // namespace masterdata
