/*
 * Sets up the purchase goods picker: a fixed PickerWindowKind handed to GoodsPickerWindow, plus
 * the choice of target receipt that each override makes from addMode. The base window calls
 * targetNumber, targetParty and copyIntoTarget; each passes F_Cgjh and its pending page on to the
 * shared helpers, which decide between the receipt being entered and the pending one.
 */
#include "trading/cgjh_add.h"

#include "core/database/listquery.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "platform/grid/datagrid.h"
#include "trading/cgjh.h"
#include "trading/tradepickers.h"

TF_Cgjh_Add *F_Cgjh_Add = nullptr;

const PickerWindowKind &TF_Cgjh_Add::windowKind()
{
    // Built once, on the first call; the constructor needs it while the base class is being built,
    // before the body runs.
    static const PickerWindowKind k{&goodspicker::purchasePicker(),
                                    QStringLiteral("增加商品(采购进货)"),
                                    QStringLiteral("Q_GoodsJh"),
                                    QStringLiteral("Q_Goods2"),
                                    QStringLiteral("只显示当前供货商的商品信息"),
                                    QStringLiteral("合计："),
                                    QStringLiteral("合计数量"),
                                    QStringLiteral("g_jj"),
                                    QStringLiteral("参考进价"),
                                    QStringLiteral("进价"),
                                    docframe::PriceRight::Cost,
                                    QStringLiteral("把左侧选中的的商品添加到当前的采购单据上!--快捷键 F8"),
                                    QStringLiteral("TF_Cgjh_Sele"),
                                    QStringLiteral("cgjh_add"),
                                    QStringLiteral("cgjh_modi"),
                                    QStringLiteral("cgjh")};
    return k;
}

TF_Cgjh_Add::TF_Cgjh_Add(QWidget *parent) : GoodsPickerWindow(windowKind(), parent)
{
    setObjectName(QStringLiteral("TF_Cgjh_Add"));
    F_Cgjh_Add = this;
}

TF_Cgjh_Add::~TF_Cgjh_Add()
{
    if (F_Cgjh_Add == this)
        F_Cgjh_Add = nullptr;
}

// Only "cgjh_wsh" selects the pending receipt; any other addMode value, empty included, targets
// the receipt being entered.
bool TF_Cgjh_Add::pendingTarget() const { return addMode == QLatin1String("cgjh_wsh"); }

QString TF_Cgjh_Add::targetNumber() const
{
    // F_Cgjh is null when no receipt window exists, so both the window and its pending page are
    // passed as null.
    return documentNumber(F_Cgjh, F_Cgjh ? F_Cgjh->pending() : nullptr, pendingTarget());
}

QString TF_Cgjh_Add::targetParty() const
{
    // The entry's supplier is the session's curGhsSn, while a pending receipt's supplier is read
    // from its ghs_sn field.
    if (!pendingTarget())
        return curGhsSn;
    return pendingParty(F_Cgjh ? F_Cgjh->pending() : nullptr, QStringLiteral("ghs_sn"));
}

void TF_Cgjh_Add::copyIntoTarget()
{
    copyIntoDocument(F_Cgjh, F_Cgjh ? F_Cgjh->pending() : nullptr, pendingTarget());
}
