#include "stock/stock.h"

#include "shell/modules.h"
#include "stock/jxchz.h"
#include "stock/jxcmx.h"
#include "stock/kcbj.h"
#include "stock/kccx.h"
#include "stock/kccx_mx.h"

namespace stock {

void registerWindows()
{
    modules::registerClass<TF_Kccx>("TF_Kccx");
    modules::registerClass<TF_Kccx_Mx>("TF_Kccx_Mx");
    modules::registerClass<TF_Kcbj>("TF_Kcbj");
    modules::registerClass<TF_Jxcmx>("TF_Jxcmx");
    modules::registerClass<TF_Jxchz>("TF_Jxchz");
}

} // namespace stock
