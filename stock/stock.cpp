#include "stock/stock.h"

#include "shell/modules.h"
#include "stock/kcbj.h"
#include "stock/kccx.h"
#include "stock/kccx_mx.h"

namespace stock {

namespace {
template <class W>
void add(const char *className)
{
    modules::registerWindow(QString::fromLatin1(className), [](QWidget *owner) { return new W(owner); });
}
} // namespace

void registerWindows()
{
    add<TF_Kccx>("TF_Kccx");
    add<TF_Kccx_Mx>("TF_Kccx_Mx");
    add<TF_Kcbj>("TF_Kcbj");
}

} // namespace stock
