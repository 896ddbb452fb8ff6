/*
 * Supplies the goods picker for customer returns. It builds its picker description once and aims
 * at one of two targets: the return being entered in F_Xsth, or the pending return shown there
 * when addMode is "xsth_wsh". The number, customer and goods list follow that choice, and chosen
 * goods are copied into F_Xsth.
 */
#include "trading/xsth_add.h"

#include "core/session/session.h"
#include "docframe/docpending.h"
#include "trading/xsth.h"
#include "trading/xsthpicker.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

TF_Xsth_Add *F_Xsth_Add = nullptr;

const PickerWindowKind &TF_Xsth_Add::windowKind()
{
    // Built on the first call only; every later call returns the same description.
    static const PickerWindowKind k = [] {
        PickerWindowKind w{&xsthpicker::returnPicker(),
                           QStringLiteral("增加商品(销售退货)"),
                           QStringLiteral("Q_GoodsTh"),
                           QStringLiteral("Q_Goods2"),
                           QString(),
                           QStringLiteral("商品数："),
                           QStringLiteral("商品数："),
                           QStringLiteral("g_sj"),
                           QStringLiteral("预设售价"),
                           QStringLiteral("价格"),
                           docframe::PriceRight::Sale,
                           QStringLiteral("把左侧选中的商品添加到当前的退货单据上!--快捷键 F8"),
                           QStringLiteral("TF_Xsth_Sele"),
                           QStringLiteral("xsth_add"),
                           QStringLiteral("xsth_modi"),
                           QString()};
        w.repeatQuestion = false;
        return w;
    }();
    return k;
}

TF_Xsth_Add::TF_Xsth_Add(QWidget *parent) : GoodsPickerWindow(windowKind(), parent)
{
    setObjectName(QStringLiteral("TF_Xsth_Add"));
    // Cleared in the destructor only while it still points at this window.
    F_Xsth_Add = this;
    chkGhs()->hide();
}

TF_Xsth_Add::~TF_Xsth_Add()
{
    if (F_Xsth_Add == this)
        F_Xsth_Add = nullptr;
}

// resetEntry sets addMode to "xsth", so a fresh entry targets the return being entered.
bool TF_Xsth_Add::pendingTarget() const { return addMode == QLatin1String("xsth_wsh"); }

QString TF_Xsth_Add::targetNumber() const
{
    return documentNumber(F_Xsth, F_Xsth ? F_Xsth->pending() : nullptr, pendingTarget());
}

// An entered return uses the window's customer; a pending one uses its own kh_sn.
QString TF_Xsth_Add::targetParty() const
{
    if (!pendingTarget())
        return curKhSn;
    return pendingParty(F_Xsth ? F_Xsth->pending() : nullptr, QStringLiteral("kh_sn"));
}

goodspicker::Sql TF_Xsth_Add::listSql(bool, const QString &classSn, const QString &orderBy) const
{
    return xsthpicker::goodsListSql(partySn(), classSn, orderBy);
}

void TF_Xsth_Add::copyIntoTarget()
{
    // Without an open return window nothing is copied.
    if (!F_Xsth)
        return;
    // The due label carries its own "￥"; the window's separate sign stays hidden.
    copyIntoDocument(F_Xsth, F_Xsth->pending(), pendingTarget());
    // Goods now sit on the return, so the customer button is locked, as updateTotals does while
    // lines exist.
    F_Xsth->btnSeleGhs()->setEnabled(false);
}
