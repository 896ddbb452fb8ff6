#include "trading/trading.h"

#include "shell/modules.h"
#include "trading/cgjh.h"

namespace trading {

void registerWindows()
{
    modules::registerWindow(QStringLiteral("TF_Cgjh"), [](QWidget *owner) { return new TF_Cgjh(owner); });
}

} // namespace trading
