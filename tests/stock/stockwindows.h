#pragma once
// The start the stock window tests share: a fresh session on 2016-11-20 with the stock
// windows registered, both price rights, two decimals, no recorded previews; and the
// class tree 饮料 1001 (with 果汁 100101 under it) and 文具 1002.

#include "core/session/session.h"
#include "platform/report/report.h"
#include "platform/system/seams.h"
#include "shell/modules.h"
#include "stock/stock.h"
#include "tests/common/stockfixture.h"

namespace stockwindows {

inline void freshSession()
{
    stockfixture::freshSession();
    seams::setFixedNow(QDateTime(QDate(2016, 11, 20), QTime(9, 30)));
    modules::reset();
    stock::registerWindows();
    showCostPrice = showSalePrice = true;
    qtyDecimals = 2;
    amountDecimals = 2;
    report::recorded().clear();
}

inline void classes()
{
    stockfixture::goodsClass(3, 1, QStringLiteral("1001"), QStringLiteral("饮料"));
    stockfixture::goodsClass(4, 3, QStringLiteral("100101"), QStringLiteral("果汁"));
    stockfixture::goodsClass(5, 1, QStringLiteral("1002"), QStringLiteral("文具"));
}

} // namespace stockwindows
