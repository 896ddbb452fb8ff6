/*
 * Configures the shared goods picker for the production receipt and rework windows and sends its
 * basket to one of them. The static pendingTarget, reworkTarget and targetWindow read addMode and
 * newGoodsSn to pick the window, F_Scrk or F_Sctk, and whether its pending page or its entry
 * document is the target. targetNumber and copyIntoTarget both resolve the target this way, so
 * they always agree.
 */
#include "production/scrk_add.h"

#include "core/session/session.h"
#include "docframe/docpending.h"
#include "production/prodpicker.h"
#include "production/scrk.h"
#include "production/sctk.h"

TF_Scrk_Add *F_Scrk_Add = nullptr;

const PickerWindowKind &TF_Scrk_Add::windowKind()
{
    // Built once, on the first call; repeatQuestion is set after the aggregate because the
    // initializer list does not cover it.
    static const PickerWindowKind k = [] {
        PickerWindowKind w{&production::pickerKind(false),
                           QStringLiteral("添加商品"),
                           QStringLiteral("Q_GoodsJh"),
                           QStringLiteral("Q_Goods2"),
                           QString(),
                           QStringLiteral("记录数"),
                           QStringLiteral("记录数"),
                           QStringLiteral("g_pjjj"),
                           QStringLiteral("成本价"),
                           QStringLiteral("成本价"),
                           docframe::PriceRight::Cost,
                           QStringLiteral("把左侧选中的的商品添加到当前的生产单据上!--快捷键 F8"),
                           QStringLiteral("TF_Scrk_Sele"),
                           QStringLiteral("scrk_add"),
                           QStringLiteral("scrk_modi"),
                           QString()};
        w.repeatQuestion = false;
        return w;
    }();
    return k;
}

TF_Scrk_Add::TF_Scrk_Add(QWidget *parent) : GoodsPickerWindow(windowKind(), parent)
{
    setObjectName(QStringLiteral("TF_Scrk_Add"));
    F_Scrk_Add = this;
}

TF_Scrk_Add::~TF_Scrk_Add()
{
    if (F_Scrk_Add == this)
        F_Scrk_Add = nullptr;
}

bool TF_Scrk_Add::pendingTarget()
{
    // Any other addMode, "scrk" included, targets the document being entered.
    return addMode == QLatin1String("scrk_wsh") || addMode == QLatin1String("sctk_wsh");
}

bool TF_Scrk_Add::reworkTarget()
{
    // A pending target takes its kind from addMode, an entry target from newGoodsSn; so addMode
    // "scrk_wsh" with newGoodsSn "sctk" still goes to F_Scrk.
    if (pendingTarget())
        return addMode == QLatin1String("sctk_wsh");
    return newGoodsSn == QLatin1String("sctk");
}

ProdDocWindow *TF_Scrk_Add::targetWindow()
{
    if (reworkTarget())
        return F_Sctk;
    return F_Scrk;
}

QString TF_Scrk_Add::targetNumber() const
{
    ProdDocWindow *w = targetWindow();
    // The target window is not open: no number.
    if (!w)
        return QString();
    return pendingTarget() ? w->pending()->selectedNumber() : w->number();
}

QString TF_Scrk_Add::targetParty() const { return QString(); }

void TF_Scrk_Add::copyIntoTarget()
{
    ProdDocWindow *w = targetWindow();
    if (!w)
        return;
    // The kind follows the target, not windowKind's fixed pickerKind(false), so rework lines get
    // their own flag.
    const goodspicker::PickerKind &k = production::pickerKind(reworkTarget());
    if (pendingTarget()) {
        const QString number = targetNumber();
        // No pending document selected leaves an empty number, and nothing is copied.
        if (!number.isEmpty())
            goodspicker::copyBasketTo(k, number, w->pending()->selectedHeaderId());
        return;
    }
    // The copy hands its insert function to the window's writeEntryLines, which runs it.
    goodspicker::copyBasketVia(k, [w](const std::function<void(const QString &)> &insert) { w->writeEntryLines(insert); });
}
