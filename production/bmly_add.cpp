/*
 * TF_Bmly_Add is the goods picker of the issue window: a GoodsPickerWindow configured by one
 * static PickerWindowKind. It copies the chosen goods into the open TF_Bmly through F_Bmly, into
 * the pending list when addMode is "bmlysh". It sets the global F_Bmly_Add on construction and
 * clears it on destruction only while it still points there.
 */
#include "production/bmly_add.h"

#include "core/session/session.h"
#include "production/bmly.h"
#include "production/bmlypicker.h"

TF_Bmly_Add *F_Bmly_Add = nullptr;

const PickerWindowKind &TF_Bmly_Add::windowKind()
{
    // Built once, on the first call. The fields past the positional ones are then set by name,
    // among them the refusal and the question for short stock, and that the question is not
    // repeated.
    static const PickerWindowKind k = [] {
        PickerWindowKind w{&bmlypicker::pickerKind(),
                           QStringLiteral("领用商品添加"),
                           QStringLiteral("Q_GoodsJh"),
                           QStringLiteral("Q_Goods2"),
                           QString(),
                           QStringLiteral("记录数"),
                           QStringLiteral("记录数"),
                           QStringLiteral("g_jj"),
                           QStringLiteral("成本价"),
                           QStringLiteral("成本价"),
                           docframe::PriceRight::None,
                           QStringLiteral("把左侧选中的商品添加到当前的领用单据上!--快捷键 F8"),
                           QStringLiteral("TF_Bmly_Sele"),
                           QStringLiteral("bmly_add"),
                           QStringLiteral("bmly_modi"),
                           QString()};
        w.repeatQuestion = false;
        w.shortStockRefusal = QStringLiteral("领用数量不能大于库存数量，重新输入！");
        w.shortStockQuestion = QStringLiteral("领用数量不能大于库存数量，领用后将产生负库存，继续领用吗?");
        w.noteByPossk = false;
        return w;
    }();
    return k;
}

TF_Bmly_Add::TF_Bmly_Add(QWidget *parent) : GoodsPickerWindow(windowKind(), parent)
{
    setObjectName(QStringLiteral("TF_Bmly_Add"));
    F_Bmly_Add = this;
}

TF_Bmly_Add::~TF_Bmly_Add()
{
    if (F_Bmly_Add == this)
        F_Bmly_Add = nullptr;
}

// Only addMode "bmlysh" sends goods to the pending document; every other mode sends them to the
// document being entered.
bool TF_Bmly_Add::pendingTarget() { return addMode == QLatin1String("bmlysh"); }

QString TF_Bmly_Add::targetNumber() const
{
    return documentNumber(F_Bmly, F_Bmly ? F_Bmly->pending() : nullptr, pendingTarget());
}

// Issues have no counterparty, so the target party is always empty.
QString TF_Bmly_Add::targetParty() const { return QString(); }

void TF_Bmly_Add::copyIntoTarget()
{
    copyIntoDocument(F_Bmly, F_Bmly ? F_Bmly->pending() : nullptr, pendingTarget());
}
