/*
 * Fills the stock ledger and the receivable ledger with generated rows. Each table gets one
 * prepared statement that is reused for every row, and each function works inside one transaction
 * that is committed once all rows are in. Running values go in as 0 so that a later recompute
 * fills them.
 */
#include "tests/common/bigledger.h"

#include "core/database/db.h"
#include "core/database/transaction.h"

#include <QtGlobal>

namespace bigledger {

void fill(int goods, int rows, int busy)
{
    Transaction tx;
    db::Statement g(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,gc_sn,dw_name,g_kc,g_pjjj,g_jj,g_zdkc,g_jy) "
                                   "values (?,?,?,'1000','个',?,5,6,?,0)"));
    for (int i = 0; i < goods; ++i)
        g.exec({QStringLiteral("G%1").arg(i), QStringLiteral("商品%1").arg(i), QStringLiteral("SP%1").arg(i),
                double(i % 50) - 5, i % 20});
    db::Statement r(QStringLiteral("insert into jxc_goodslist (g_sn,gl_kdrq,gl_flag,gl_djh,gl_sl,gl_zje,gl_dj,gl_kc,"
                                   "gl_pjjj,gl_kczje) values (?,?,?,?,?,?,?,0,0,0)"));
    const int others = rows - busy;
    for (int i = 0; i < rows; ++i) {
        const bool isBusy = i < busy;
        // Busy rows all go to G0; the rest go round G1 … G<goods-1>. With goods 5 and busy 4, row
        // 4 gets G1, row 7 gets G4 and row 8 gets G1 again.
        const QString goodsSn = isBusy ? QStringLiteral("G0") : QStringLiteral("G%1").arg(1 + (i - busy) % (goods - 1));
        // Each group is spread evenly over `days`: with busy 4, rows 0–3 fall on days 0, 912, 1825
        // and 2737. The product is taken in 64 bits because i times 3650 passes the int range once
        // i passes about 588 000. qMax keeps the divisor at least 1 when every row is busy.
        const int day = isBusy ? int(qint64(i) * days / busy) : int(qint64(i - busy) * days / qMax(1, others));
        const QString date = firstDay().addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
        // Row 0 is a receipt of 10 at 6 (amount 60), and rows 1 and 2 are sales of 3 at 9 (amount
        // 27).
        const bool receipt = i % 3 == 0;
        const double qty = receipt ? 10 : 3;
        r.exec({goodsSn, date, receipt ? QStringLiteral("cj") : QStringLiteral("xs"), QStringLiteral("D%1").arg(i), qty,
                qty * (receipt ? 6.0 : 9.0), receipt ? 6.0 : 9.0});
    }
    tx.commit();
}

void partyRows(int parties, int rows)
{
    Transaction tx;
    db::Statement c(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lwje,kh_forbid) values (?,?,?,0,0)"));
    db::Statement k(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_type,k_ghskh,k_rq,k_djlx,k_djtxt,k_yfje,k_sfje,"
                                   "k_qcje,k_yhje,k_ljje,k_flag) values (?,'kh',?,?,'XS','商品销售',100,90,0,0,0,1)"));
    for (int p = 0; p < parties; ++p) {
        // Party 0 uses the customer already there, so it gets no customer insert of its own.
        const QString sn = p == 0 ? QStringLiteral("100001") : QStringLiteral("C%1").arg(p);
        if (p > 0)
            c.exec({sn, QStringLiteral("客户%1").arg(p), QStringLiteral("KH%1").arg(p)});
        // Dates advance one day per five rows: row 7 lands on day 1, 2010-01-02. The document
        // number P<party>_<row> differs for every row.
        for (int i = 0; i < rows; ++i)
            k.exec({QStringLiteral("P%1_%2").arg(p).arg(i), sn,
                    firstDay().addDays(i / 5).toString(QStringLiteral("yyyy-MM-dd"))});
    }
    tx.commit();
}

} // namespace bigledger
