#include "production/production.h"

#include "production/scrk.h"
#include "production/sctk.h"
#include "shell/modules.h"

namespace production {

void registerWindows()
{
    modules::registerClass<TF_Scrk>("TF_Scrk");
    modules::registerClass<TF_Sctk>("TF_Sctk");
}

} // namespace production
