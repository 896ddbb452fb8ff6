#include "trading/trading.h"

#include "shell/modules.h"
#include "trading/cgjh.h"

namespace trading {

void registerWindows()
{
    modules::registerClass<TF_Cgjh>("TF_Cgjh");
}

} // namespace trading
