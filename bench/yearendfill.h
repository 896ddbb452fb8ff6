#pragma once
// The books a year-end closing benchmark closes (bench_yearend, bench_synccommits).

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/balance.h"
#include "core/posting/ledger.h"

#include <QDate>

namespace yearendfill {

// Documents of two lines each, one every few hours over the years from 2015 (three: to
// 2017), alternately receipts and sales; one in twenty is audited a week after its date,
// so some of the last days of a year are audited in the next. The running values are
// left as they come; wholeBooks() re-runs them as the program's postings leave them.
inline int fill(int goods, int documents, int parties, int years = 3)
{
    Transaction tx;
    db::Statement g(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_pjjj) values (?,?,0,5)"));
    for (int i = 0; i < goods; ++i)
        g.exec({QStringLiteral("G%1").arg(i), QStringLiteral("商品%1").arg(i)});
    db::Statement s(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_lwje) values (?,?,0)"));
    db::Statement k(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_lwje) values (?,?,0)"));
    for (int i = 0; i < parties; ++i) {
        s.exec({QString::number(200000 + i), QStringLiteral("供货商%1").arg(i)});
        k.exec({QString::number(300000 + i), QStringLiteral("客户%1").arg(i)});
    }
    db::Statement jhd(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,j_jhrq,j_yfje,j_sfje,j_status,j_chkrq) values (?,?,?,?,0,1,?)"));
    db::Statement jhsp(QStringLiteral("insert into jxc_jhsp (gl_djh,g_sn,jh_sl,jh_dj,jh_zje) values (?,?,10,6,60)"));
    db::Statement xsd(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ls_xsrq,ls_yfje,ls_sfje,ls_status,ls_chkrq) values (?,?,?,?,0,1,?)"));
    db::Statement xssp(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_dj,ls_zje) values (?,?,3,9,27)"));
    db::Statement gl(QStringLiteral("insert into jxc_goodslist (g_sn,gl_kdrq,gl_flag,gl_djh,gl_sl,gl_zje,gl_dj,gl_kc,gl_pjjj,"
                                    "gl_kczje,gl_chkrq) values (?,?,?,?,?,?,?,?,6,?,?)"));
    db::Statement ys(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_yfje,k_sfje,k_qcje,k_ljje,k_type,k_ghskh) "
                                    "values (?,?,?,0,0,?,?,?)"));
    int ledgerRows = 0;
    for (int i = 0; i < documents; ++i) {
        const QDate day = QDate(2015, 1, 1).addDays(qint64(i) * 365 * years / documents);
        const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
        const QString audited = (i % 20 == 0 ? day.addDays(7) : day).toString(QStringLiteral("yyyy-MM-dd"));
        const bool receipt = i % 2 == 0;
        const QString number = (receipt ? QStringLiteral("CJ") : QStringLiteral("XS")) + day.toString(QStringLiteral("yyMMdd")) +
                               QString::number(10001 + i % 80000);
        const QString party = QString::number((receipt ? 200000 : 300000) + i % parties);
        const double due = receipt ? 120 : 54;
        (receipt ? jhd : xsd).exec({number, party, date, due, audited});
        for (int line = 0; line < 2; ++line) {
            const QString goodsSn = QStringLiteral("G%1").arg((i * 7 + line * 13) % goods);
            (receipt ? jhsp : xssp).exec({number, goodsSn});
            gl.exec({goodsSn, date, receipt ? QStringLiteral("cj") : QStringLiteral("xs"), number, receipt ? 10 : 3,
                     receipt ? 60 : 27, receipt ? 6 : 9, i, i * 6.0, audited});
            ++ledgerRows;
        }
        ys.exec({number, date, due, due * i, receipt ? QStringLiteral("ghs") : QStringLiteral("kh"), party});
    }
    tx.commit();
    return ledgerRows;
}

// Every goods' and party's running values as the postings leave them: a closing relies on
// the rows after the year being whole.
inline void wholeBooks()
{
    Transaction tx;
    const RowSet firstRows = db::readRows(QStringLiteral("select min(id) from jxc_goodslist group by g_sn"));
    for (int i = 0; i < firstRows.rowCount(); ++i)
        recalcGoodsList(firstRows.text(i, 0), QStringLiteral("0"));
    const RowSet parties = db::readRows(QStringLiteral("select distinct k_type,k_ghskh from jxc_ysyfk"));
    for (int i = 0; i < parties.rowCount(); ++i)
        recalcBalance(parties.text(i, 1), parties.text(i, 0), QString(""));
    tx.commit();
}


} // namespace yearendfill
