/*
 * Defines the sale goods picker and the helpers that find the sale window's pending sale. The
 * helpers reach the pending page as a child of F_Spxs, so without a sale window they return null
 * or empty. The picker's kind is built once on first use and shared. addMode "sh" points the
 * number, the customer and the copy at the selected pending sale; any other value points them at
 * F_Spxs's entry and curKhSn.
 */
#include "trading/spxs_add.h"

#include "core/database/listquery.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "platform/grid/datagrid.h"
#include "trading/spxs.h"
#include "trading/tradepickers.h"

TF_Spxs_Add *F_Spxs_Add = nullptr;

namespace spxs {

// Looks up the first DocPending child of the live sale window.
DocPending *pendingPage() { return F_Spxs ? F_Spxs->findChild<DocPending *>() : nullptr; }

QString pendingNumber()
{
    const DocPending *p = pendingPage();
    return p ? p->selectedNumber() : QString();
}

QString pendingCustomer()
{
    const DocPending *p = pendingPage();
    if (!p)
        return QString();
    const int r = p->listGrid()->currentRow();
    // A negative current row means no selection and gives an empty customer.
    return r < 0 ? QString() : p->listQuery()->rows().text(r, QStringLiteral("kh_sn"));
}

} // namespace spxs

const PickerWindowKind &TF_Spxs_Add::windowKind()
{
    // The lambda runs once, at the first call, so every picker shares this one kind.
    static const PickerWindowKind k = [] {
        PickerWindowKind w{&goodspicker::salePicker(),
                           QStringLiteral("增加商品(商品销售)"),
                           QStringLiteral("Q_GoodsXs"),
                           QStringLiteral("Q_Goods2"),
                           QStringLiteral("只显示当前客户的商品信息"),
                           QStringLiteral("商品数："),
                           QStringLiteral("商品数："),
                           QStringLiteral("g_sj"),
                           QStringLiteral("预设售价"),
                           QStringLiteral("单价"),
                           docframe::PriceRight::Sale,
                           QStringLiteral("把左侧选中的商品添加到当前的销售单据上!--快捷键 F8"),
                           QStringLiteral("TF_Spxs_Sele"),
                           QStringLiteral("spxs_add"),
                           QStringLiteral("spxs_modi"),
                           QString()};
        // Set after the brace list, since that list does not cover the discount flag.
        w.discountColumns = true;
        return w;
    }();
    return k;
}

TF_Spxs_Add::TF_Spxs_Add(QWidget *parent) : GoodsPickerWindow(windowKind(), parent)
{
    setObjectName(QStringLiteral("TF_Spxs_Add"));
    F_Spxs_Add = this;
}

TF_Spxs_Add::~TF_Spxs_Add()
{
    if (F_Spxs_Add == this)
        F_Spxs_Add = nullptr;
}

bool TF_Spxs_Add::pendingTarget() const { return addMode == QLatin1String("sh"); }

QString TF_Spxs_Add::targetNumber() const
{
    if (pendingTarget())
        return spxs::pendingNumber();
    return F_Spxs ? F_Spxs->number() : QString();
}

// The pending sale's customer or curKhSn, whichever decides prices in a direct add.
QString TF_Spxs_Add::targetParty() const { return pendingTarget() ? spxs::pendingCustomer() : curKhSn; }

// copyIntoDocument is given the pending page and the target flag so it can write the pending sale
// or the entry of F_Spxs.
void TF_Spxs_Add::copyIntoTarget() { copyIntoDocument(F_Spxs, spxs::pendingPage(), pendingTarget()); }
