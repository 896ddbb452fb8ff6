#include "stockfixture.h"

#include "core/session.h"
#include "core/syspara.h"
#include "platform/messages.h"
#include "platform/seams.h"
#include "testenv.h"

namespace stockfixture {

namespace {
const QString op = QStringLiteral("admin");
}

void freshSession()
{
    testenv::freshBusinessDatabase();
    loadSysPara();
    curAdmin = QStringLiteral("admin");
    curRole = QStringLiteral("100001");
    retValue.clear();
    unChkResult.clear();
    seams::setFixedNow(QDateTime(QDate(2016, 11, 3), QTime(9, 30, 0)));
    msg::clearShown();
}

QString row(const QString &sql, const db::Params &p)
{
    const RowSet r = db::readRows(sql, p);
    QStringList texts;
    for (int c = 0; r.rowCount() > 0 && c < r.columnCount(); ++c)
        texts << r.text(0, c);
    return texts.join(QLatin1Char('/'));
}

void goodsClass(int cid, int pid, const QString &sn, const QString &name)
{
    db::insertRow(QStringLiteral("jxc_goodsclass"),
                  {{"gc_cid", cid}, {"gc_pid", pid}, {"gc_sn", sn}, {"gc_name", name}, {"gc_jm", QString()}});
}

void goods(const QString &sn, double stock, double average)
{
    db::insertRow(QStringLiteral("jxc_goods"),
                  {{"g_sn", sn}, {"g_name", QStringLiteral("商品") + sn}, {"g_jm", sn}, {"dw_name", QStringLiteral("个")},
                   {"g_kc", stock}, {"g_pjjj", average}, {"g_cgpl", 0}, {"g_xspl", 0}, {"g_scjj", 0}});
}

void opening(const QString &goodsSn, const QString &date, double qty, double cost)
{
    db::insertRow(QStringLiteral("jxc_goodslist"),
                  {{"gl_flag", "qc"}, {"gl_djh", ""}, {"gl_kdrq", date}, {"g_sn", goodsSn}, {"gl_sl", qty},
                   {"gl_dj", cost}, {"gl_zje", qty * cost}, {"gl_kc", qty}, {"gl_pjjj", cost},
                   {"gl_kczje", qty * cost}});
    db::runSql(QStringLiteral("update jxc_goods set g_kc=?,g_pjjj=? where g_sn=?"), {qty, cost, goodsSn});
}

qint64 ledgerRow(const QString &flag, const QString &number, const QString &date, const QString &goodsSn,
                 double qty, double amount, double price, qint64 id2)
{
    return db::insertRow(QStringLiteral("jxc_goodslist"),
                         {{"gl_flag", flag}, {"gl_djh", number}, {"gl_kdrq", date}, {"g_sn", goodsSn}, {"gl_sl", qty},
                          {"gl_zje", amount}, {"gl_dj", price}, {"gl_kc", 0}, {"gl_pjjj", 0}, {"gl_kczje", 0},
                          {"id2", id2}});
}

void supplier(const QString &sn)
{
    db::insertRow(QStringLiteral("jxc_ghsxx"), {{"ghs_sn", sn}, {"ghs_name", QStringLiteral("供货商") + sn},
                                                {"ghs_lwje", 0}, {"ghs_forbid", 0}});
}

void customer(const QString &sn, const QString &address)
{
    db::insertRow(QStringLiteral("jxc_khxx"), {{"kh_sn", sn}, {"kh_name", QStringLiteral("客户") + sn},
                                               {"kh_address", address}, {"kh_lwje", 0}, {"kh_forbid", 0}});
}

void purchase(const QString &number, const QString &supplierSn, const QString &date, double due, double paid, int jsfs)
{
    db::insertRow(QStringLiteral("jxc_jhd"), {{"gl_djh", number}, {"ghs_sn", supplierSn}, {"j_jhrq", date},
                                              {"j_yfje", due}, {"j_sfje", paid}, {"a_name", op}, {"j_status", 0},
                                              {"j_jsfs", jsfs}, {"j_yhje", 0}, {"j_note", QStringLiteral("备注")}});
}

void purchaseLine(const QString &number, const QString &goodsSn, double qty, double price, double factor)
{
    db::insertRow(QStringLiteral("jxc_jhsp"), {{"gl_djh", number}, {"g_sn", goodsSn}, {"jh_sl", qty}, {"jh_dj", price},
                                               {"jh_zje", qty * price}, {"jh_zsl", qty * factor},
                                               {"g_zhxs", factor}, {"a_name", op}});
}

void purchaseReturn(const QString &number, const QString &supplierSn, const QString &date, double due, double paid)
{
    db::insertRow(QStringLiteral("jxc_thd"), {{"gl_djh", number}, {"ghs_sn", supplierSn}, {"th_thrq", date},
                                              {"th_yfje", due}, {"th_sfje", paid}, {"a_name", op}, {"th_status", 0},
                                              {"th_jsfs", 1}});
}

void purchaseReturnLine(const QString &number, const QString &goodsSn, double qty, double price)
{
    db::insertRow(QStringLiteral("jxc_thsp"), {{"gl_djh", number}, {"g_sn", goodsSn}, {"th_sl", qty}, {"th_dj", price},
                                               {"th_zje", qty * price}, {"th_zsl", qty}, {"g_zhxs", 1}, {"a_name", op}});
}

void sale(const QString &number, const QString &customerSn, const QString &date, double due, double paid, int jsfs)
{
    db::insertRow(QStringLiteral("jxc_lsxsd"), {{"gl_djh", number}, {"kh_sn", customerSn}, {"ls_xsrq", date},
                                                {"ls_yfje", due}, {"ls_sfje", paid}, {"a_name", op}, {"ls_status", 0},
                                                {"ls_jsfs", jsfs}, {"ls_yhje", 0}});
}

void saleLine(const QString &number, const QString &goodsSn, double qty, double price, double cost,
              const QString &giftTag)
{
    db::insertRow(QStringLiteral("jxc_lsxssp"),
                  {{"gl_djh", number}, {"g_sn", goodsSn}, {"ls_sl", qty}, {"ls_dj", price}, {"ls_zje", qty * price},
                   {"ls_zsl", qty}, {"g_zhxs", 1}, {"ls_cbj", cost}, {"ls_zcb", qty * cost}, {"ls_dzl", 1},
                   {"t_zp", giftTag}, {"a_name", op}});
}

void customerReturn(const QString &number, const QString &customerSn, const QString &date, double due, double paid)
{
    db::insertRow(QStringLiteral("jxc_xsthd"), {{"gl_djh", number}, {"kh_sn", customerSn}, {"th_xsrq", date},
                                                {"th_yfje", due}, {"th_sfje", paid}, {"a_name", op}, {"th_status", 0},
                                                {"th_jsfs", 1}});
}

void customerReturnLine(const QString &number, const QString &goodsSn, double qty, double price, double cost)
{
    db::insertRow(QStringLiteral("jxc_xsthsp"),
                  {{"gl_djh", number}, {"g_sn", goodsSn}, {"th_sl", qty}, {"th_dj", price}, {"th_zje", qty * price},
                   {"th_zsl", qty}, {"g_zhxs", 1}, {"th_cbj", cost}, {"th_zcb", qty * cost}, {"a_name", op}});
}

QString rows(const QString &sql, const db::Params &p)
{
    const RowSet r = db::readRows(sql, p);
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < r.columnCount(); ++c)
            cells << r.text(i, c);
        out << cells.join(QLatin1Char(':'));
    }
    return out.join(QLatin1Char('/'));
}

void saleDefaults()
{
    menuOpen = QStringLiteral("0");
    SysPara.cs_shdj = QStringLiteral("False");
    SysPara.cs_djrq = QStringLiteral("0");
    SysPara.cs_xsje = QStringLiteral("0");
    SysPara.cs_kc = QStringLiteral("False");
    SysPara.cs_zjews = QStringLiteral("False");
    SysPara.cs_djzddy = QStringLiteral("False");
    showSalePrice = true;
}

} // namespace stockfixture
