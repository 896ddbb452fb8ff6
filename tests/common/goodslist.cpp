/*
 * Builds a stock list of any length from the row number alone, so every call with the same count
 * gives the same rows and the same text for the print.
 */
#include "tests/common/goodslist.h"

#include <QStringList>

namespace goodslist {

RowSet rows(int count)
{
    static const QStringList classes = {"饮料", "休闲食品", "日用百货", "粮油调味", "烟酒"};
    static const QStringList units = {"瓶", "箱", "件", "千克", "包"};
    static const QStringList specs = {"500ml", "12×330ml", "", "1kg", "散装"};
    RowSet rs;
    // The second list pairs with the column names one to one: the five text columns get false and
    // the six amount and stock columns true.
    rs.setColumns({"g_sn", "g_name", "gc_name", "dw_name", "gg_name", "g_kc", "g_pjjj", "g_hyj", "g_jj", "hsje", "g_zdkc"},
                  {false, false, false, false, false, true, true, true, true, true, true});
    for (int i = 1; i <= count; ++i) {
        QString name = QString("商品%1").arg(i);
        if (i % 37 == 0)
            name += "（特级加长名称的进口礼盒装样品）";
        if (i % 1013 == 0)
            name += "另附说明：本品需冷藏保存，开封后请尽快食用完毕";
        // Stock ranges from -20 to 479 and is negative when (i*7)%500 is under 20; row 1 gives
        // 7-20 = -13.
        const double kc = (i * 7) % 500 - 20;
        // Row 1 costs 1*1.25+0.5 = 1.75 and sells at 1.75*1.3 = 2.275; the cost repeats every 97
        // rows.
        const double cost = (i % 97) * 1.25 + 0.5;
        const double price = cost * 1.3;
        // Numbers are padded to six digits (row 12 gives G000012), and the last cell is empty on
        // every 11th row.
        rs.appendRow({QString("G%1").arg(i, 6, 10, QChar('0')), name, classes[i % 5], units[i % 5], specs[(i / 5) % 5],
                      kc, cost, kc * cost, price, kc * price, i % 11 == 0 ? QVariant() : QVariant(i % 50)});
    }
    return rs;
}

} // namespace goodslist
