#include "masterdata/masterdata.h"

#include "masterdata/dictwindows.h"
#include "masterdata/price.h"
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
}

} // namespace masterdata
