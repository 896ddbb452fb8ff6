#include "trading/trading.h"

#include "shell/modules.h"
#include "trading/cgjh.h"
#include "trading/cgjh_sele.h"

namespace trading {

void registerWindows()
{
    modules::registerClass<TF_Cgjh>("TF_Cgjh");
    modules::registerClass<TF_Cgjh_Sele>("TF_Cgjh_Sele");
}

} // namespace trading
