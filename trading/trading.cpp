#include "trading/trading.h"

#include "shell/modules.h"
#include "trading/cgjh.h"
#include "trading/wxcx.h"

namespace trading {

void registerWindows()
{
    modules::registerClass<TF_Cgjh>("TF_Cgjh");
    modules::registerClass<TF_Wxcx>("TF_Wxcx");
}

} // namespace trading
