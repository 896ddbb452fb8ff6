#include "trading/trading.h"

#include "shell/modules.h"
#include "trading/cgjh.h"
#include "trading/lineimportwindow.h"

namespace trading {

void registerWindows()
{
    modules::registerClass<TF_Cgjh>("TF_Cgjh");
    modules::registerClass<TF_Cgjh_Import>("TF_Cgjh_Import");
    modules::registerClass<TF_Spxs_Import>("TF_Spxs_Import");
}

} // namespace trading
