/*
 * Configures the shared goods picker as the stocktaking picker and aims it at the stocktaking
 * window F_Kcpd: at the lines being entered, or, when addMode is "kcpd_wsh", at the document
 * selected on that window's pending page.
 */
#include "stock/kcpd_add.h"

#include "core/session/session.h"
#include "docframe/docpending.h"
#include "stock/kcpd.h"
#include "stock/stocktaking.h"

TF_Kcpd_Add *F_Kcpd_Add = nullptr;

const PickerWindowKind &TF_Kcpd_Add::windowKind()
{
    // Built once, on first use; its add and modify modes are the jobs that TF_Kcpd_Sele::writeLine
    // handles for basket rows.
    static const PickerWindowKind k = [] {
        PickerWindowKind w;
        w.picker = &kcpd::picker();
        w.caption = QStringLiteral("盘点商品添加");
        w.allListQuery = QStringLiteral("Q_GoodsJh");
        w.classListQuery = QStringLiteral("Q_Goods2");
        w.allListFooter = QStringLiteral("记录数：");
        w.classListFooter = QStringLiteral("记录数：");
        w.basketPriceCaption = QStringLiteral("库存数量");
        w.priceRight = docframe::PriceRight::None;
        w.selectHint = QStringLiteral("把左侧选中的的商品添加到当前的盘点单据上!--快捷键 F8");
        w.lineDialog = QStringLiteral("TF_Kcpd_Sele");
        w.addLineMode = QStringLiteral("kcpd_add");
        w.modifyLineMode = QStringLiteral("kcpd_modi");
        w.counts = true;
        return w;
    }();
    return k;
}

TF_Kcpd_Add::TF_Kcpd_Add(QWidget *parent) : GoodsPickerWindow(windowKind(), parent)
{
    setObjectName(QStringLiteral("TF_Kcpd_Add"));
    F_Kcpd_Add = this;
}

TF_Kcpd_Add::~TF_Kcpd_Add()
{
    // Cleared only while it still names this window, so a newer picker's registration survives
    // this one's destruction.
    if (F_Kcpd_Add == this)
        F_Kcpd_Add = nullptr;
}

bool TF_Kcpd_Add::pendingTarget() const { return addMode == QLatin1String("kcpd_wsh"); }

QString TF_Kcpd_Add::targetNumber() const
{
    // Passes no pending page while the stocktaking window is closed.
    return documentNumber(F_Kcpd, F_Kcpd ? F_Kcpd->pending() : nullptr, pendingTarget());
}

void TF_Kcpd_Add::copyIntoTarget() { copyIntoDocument(F_Kcpd, F_Kcpd ? F_Kcpd->pending() : nullptr, pendingTarget()); }
