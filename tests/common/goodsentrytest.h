#pragma once
// Set-up shared by the goods entry tests: a fresh session (parameters loaded, the
// administrator logged in), only the master-data windows registered (made anew), no
// openers joined, the hand-over strings empty, two amount and quantity decimals, and the
// entry's parameters at their usual values (serial numbering, auxiliary units, colour,
// shelf and origin shown).

#include "core/session/session.h"
#include "masterdata/goodsentry.h"
#include "masterdata/goodssides.h"
#include "masterdata/masterdata.h"
#include "masterdata/openers.h"
#include "masterdata/spxxgl_add.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"

namespace testenv {

// A goods of the default class (1000) in unit 台, as the entry window would hand it over.
inline goodsentry::NewGoods newGoods(const QString &sn, const QString &name = QStringLiteral("螺丝"))
{
    goodsentry::NewGoods g;
    g.className = QStringLiteral("默认类别");
    g.classCid = 2;
    g.classSn = QStringLiteral("1000");
    g.sn = sn;
    g.name = name;
    g.dwName = QStringLiteral("台");
    return g;
}

inline void freshGoodsEntry()
{
    stockfixture::freshSession();
    modules::reset();
    masterdata::registerWindows();
    masterdata::resetOpeners();
    goodssides::resetOwners();
    callForm.clear();
    seleMode.clear();
    newGoodsSn.clear();
    curGoodsSn.clear();
    amountDecimals = 2;
    qtyDecimals = 2;
    SysPara.cs_spbh = QStringLiteral("1");
    SysPara.cs_pyjm = QStringLiteral("0");
    SysPara.cs_fzdw = QStringLiteral("1");
    SysPara.cs_ys = SysPara.cs_huojia = SysPara.cs_chandi = QStringLiteral("1");
}

// The kept goods entry window, shown afresh (its activation runs).
inline TF_Spxxgl_Add *shownGoodsEntry()
{
    auto *w = moduleWindow<TF_Spxxgl_Add>("TF_Spxxgl_Add");
    w->hide();
    w->show();
    return w;
}

} // namespace testenv
