/*
 * Writes rows straight into the business tables through db::insertRow and db::runSql, with no
 * posting logic, so a test can set up goods, parties, pending documents and ledger rows in the
 * state it needs. freshSession comes first: it replaces the database and resets the session
 * globals and the clock. Every document carries op in a_name. The production, department and
 * stocktaking line builders recompute their header's totals from all of the number's lines after
 * each insert. row and rows flatten query results into strings that tests compare.
 */
#include "stockfixture.h"

#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "testenv.h"

namespace stockfixture {

namespace {
// The same name freshSession gives curAdmin, so documents look made by the logged-in user.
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
    // The rowCount test makes an empty result give an empty string instead of reading a row that
    // is not there.
    for (int c = 0; r.rowCount() > 0 && c < r.columnCount(); ++c)
        texts << r.text(0, c);
    return texts.join(QLatin1Char('/'));
}

void goodsClass(int cid, int pid, const QString &sn, const QString &name)
{
    db::insertRow(QStringLiteral("jxc_goodsclass"),
                  {{"gc_cid", cid}, {"gc_pid", pid}, {"gc_sn", sn}, {"gc_name", name}, {"gc_jm", QString()}});
}

// The name is a fixed prefix plus the serial, and the short code is the serial itself, so every
// serial gives distinct values.
void goods(const QString &sn, double stock, double average)
{
    db::insertRow(QStringLiteral("jxc_goods"),
                  {{"g_sn", sn}, {"g_name", QStringLiteral("商品") + sn}, {"g_jm", sn}, {"dw_name", QStringLiteral("个")},
                   {"g_kc", stock}, {"g_pjjj", average}, {"g_cgpl", 0}, {"g_xspl", 0}, {"g_scjj", 0}});
}

// The amount and stock value are qty * cost: 10 at 2.5 gives 25. The running stock and average are
// the opening quantity and cost.
void opening(const QString &goodsSn, const QString &date, double qty, double cost)
{
    db::insertRow(QStringLiteral("jxc_goodslist"),
                  {{"gl_flag", "qc"}, {"gl_djh", ""}, {"gl_kdrq", date}, {"g_sn", goodsSn}, {"gl_sl", qty},
                   {"gl_dj", cost}, {"gl_zje", qty * cost}, {"gl_kc", qty}, {"gl_pjjj", cost},
                   {"gl_kczje", qty * cost}});
    // Overwrites whatever goods() stored. It matches no row, and changes nothing, when no goods
    // row has that serial, so goods must come first.
    db::runSql(QStringLiteral("update jxc_goods set g_kc=?,g_pjjj=? where g_sn=?"), {qty, cost, goodsSn});
}

qint64 ledgerRow(const QString &flag, const QString &number, const QString &date, const QString &goodsSn,
                 double qty, double amount, double price, qint64 id2)
{
    // Unlike opening, the amount and price go in as given and are not computed from qty. The
    // running columns are 0.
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
    // due and paid are stored as given, never checked against the lines' amounts. j_yhje is 0 and
    // the note is fixed.
    db::insertRow(QStringLiteral("jxc_jhd"), {{"gl_djh", number}, {"ghs_sn", supplierSn}, {"j_jhrq", date},
                                              {"j_yfje", due}, {"j_sfje", paid}, {"a_name", op}, {"j_status", 0},
                                              {"j_jsfs", jsfs}, {"j_yhje", 0}, {"j_note", QStringLiteral("备注")}});
}

void purchaseLine(const QString &number, const QString &goodsSn, double qty, double price, double factor)
{
    // Amount is qty * price and base quantity is qty * factor: 3 at 12 with factor 6 give jh_zje
    // 36 and jh_zsl 18.
    db::insertRow(QStringLiteral("jxc_jhsp"), {{"gl_djh", number}, {"g_sn", goodsSn}, {"jh_sl", qty}, {"jh_dj", price},
                                               {"jh_zje", qty * price}, {"jh_zsl", qty * factor},
                                               {"g_zhxs", factor}, {"a_name", op}});
}

void purchaseReturn(const QString &number, const QString &supplierSn, const QString &date, double due, double paid)
{
    // th_jsfs is fixed at 1, where purchase and sale take jsfs as a parameter.
    db::insertRow(QStringLiteral("jxc_thd"), {{"gl_djh", number}, {"ghs_sn", supplierSn}, {"th_thrq", date},
                                              {"th_yfje", due}, {"th_sfje", paid}, {"a_name", op}, {"th_status", 0},
                                              {"th_jsfs", 1}});
}

void purchaseReturnLine(const QString &number, const QString &goodsSn, double qty, double price, double factor)
{
    db::insertRow(QStringLiteral("jxc_thsp"), {{"gl_djh", number}, {"g_sn", goodsSn}, {"th_sl", qty}, {"th_dj", price},
                                               {"th_zje", qty * price}, {"th_zsl", qty * factor}, {"g_zhxs", factor},
                                               {"a_name", op}});
}

void sale(const QString &number, const QString &customerSn, const QString &date, double due, double paid, int jsfs)
{
    db::insertRow(QStringLiteral("jxc_lsxsd"), {{"gl_djh", number}, {"kh_sn", customerSn}, {"ls_xsrq", date},
                                                {"ls_yfje", due}, {"ls_sfje", paid}, {"a_name", op}, {"ls_status", 0},
                                                {"ls_jsfs", jsfs}, {"ls_yhje", 0}});
}

void saleLine(const QString &number, const QString &goodsSn, double qty, double price, double cost,
              const QString &giftTag, double factor)
{
    // Only the quantity scales by factor: qty 2, factor 10, price 5, cost 4 give ls_zsl 20, ls_zje
    // 10 and ls_zcb 8. ls_dzl is 1, and giftTag goes into t_zp as given.
    db::insertRow(QStringLiteral("jxc_lsxssp"),
                  {{"gl_djh", number}, {"g_sn", goodsSn}, {"ls_sl", qty}, {"ls_dj", price}, {"ls_zje", qty * price},
                   {"ls_zsl", qty * factor}, {"g_zhxs", factor}, {"ls_cbj", cost}, {"ls_zcb", qty * cost}, {"ls_dzl", 1},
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
    // No factor is taken: th_zsl equals qty and g_zhxs is 1.
    db::insertRow(QStringLiteral("jxc_xsthsp"),
                  {{"gl_djh", number}, {"g_sn", goodsSn}, {"th_sl", qty}, {"th_dj", price}, {"th_zje", qty * price},
                   {"th_zsl", qty}, {"g_zhxs", 1}, {"th_cbj", cost}, {"th_zcb", qty * cost}, {"a_name", op}});
}

void department(const QString &sn)
{
    db::insertRow(QStringLiteral("jxc_dept"), {{"de_sn", sn}, {"de_name", QStringLiteral("部门") + sn}});
}

namespace {
// Example: "ST01" gives -1, "SC01" gives 1. The sign goes into the flag columns and multiplies the
// header totals.
int returnSign(const QString &number) { return number.startsWith(QLatin1String("ST")) || number.startsWith(QLatin1String("LT")) ? -1 : 1; }
}

void productionDoc(const QString &number, const QString &deptSn, const QString &date)
{
    // Both amounts start at 0 and are set by productionLine.
    db::insertRow(QStringLiteral("jxc_scrkd"),
                  {{"gl_djh", number}, {"de_sn", deptSn}, {"ghs_sn", ""}, {"sc_rq", date}, {"sc_yfje", 0}, {"sc_sfje", 0},
                   {"sc_status", 0}, {"sc_checker", ""}, {"sc_chkrq", ""}, {"sc_flag", returnSign(number)},
                   {"sc_note", QStringLiteral("备注")}, {"a_name", op}});
}

qint64 productionLine(const QString &number, const QString &goodsSn, double qty, double price, double factor)
{
    const qint64 id = db::insertRow(QStringLiteral("jxc_scrksp"),
                                    {{"gl_djh", number}, {"g_sn", goodsSn}, {"sc_sl", qty}, {"sc_dj", price},
                                     {"sc_zje", qty * price}, {"sc_zsl", qty * factor}, {"g_zhxs", factor},
                                     {"sc_flag", returnSign(number)}, {"a_name", op}, {"t_ph", QStringLiteral("行备注")}});
    // Sums every line of the number, so each call yields the full total whatever order the lines
    // come in. The ? values bind in order, hence number and sign appear twice. An "ST01" line of 2
    // at 5 gives both amounts -10. With no header row the update changes nothing.
    db::runSql(QStringLiteral("update jxc_scrkd set sc_yfje=(select sum(sc_zje) from jxc_scrksp where gl_djh=?)*?,"
                              "sc_sfje=(select sum(sc_zje) from jxc_scrksp where gl_djh=?)*? where gl_djh=?"),
               {number, returnSign(number), number, returnSign(number), number});
    return id;
}

void departmentDoc(const QString &number, const QString &deptSn, const QString &date)
{
    db::insertRow(QStringLiteral("jxc_bmlyd"),
                  {{"gl_djh", number}, {"de_sn", deptSn}, {"ly_rq", date}, {"ly_sl", 0}, {"ly_zje", 0}, {"ly_status", 0},
                   {"ly_checker", ""}, {"ly_chkrq", ""}, {"ly_flag", returnSign(number)},
                   {"ly_note", QStringLiteral("备注")}, {"a_name", op}});
}

qint64 departmentLine(const QString &number, const QString &goodsSn, double qty, double price, double factor,
                      qint64 issueLine, const QString &issueNumber)
{
    // issueLine and issueNumber go into id2 and gl_djh2, and stay 0 and empty for an issue.
    // ly_hhsl and ly_qxsl start at 0.
    const qint64 id = db::insertRow(QStringLiteral("jxc_bmlysp"),
                                    {{"gl_djh", number}, {"g_sn", goodsSn}, {"ly_sl", qty}, {"ly_dj", price},
                                     {"ly_zje", qty * price}, {"ly_zsl", qty * factor}, {"g_zhxs", factor},
                                     {"ly_flag", returnSign(number)}, {"ly_hhsl", 0}, {"ly_qxsl", 0},
                                     {"id2", issueLine}, {"gl_djh2", issueNumber}, {"a_name", op},
                                     {"t_ph", QStringLiteral("行备注")}});
    // Only the amount is signed: an "LT" line of 3 at 4, factor 2, leaves ly_sl 6 and ly_zje -12.
    db::runSql(QStringLiteral("update jxc_bmlyd set ly_sl=(select sum(ly_zsl) from jxc_bmlysp where gl_djh=?),"
                              "ly_zje=(select sum(ly_zje) from jxc_bmlysp where gl_djh=?)*? where gl_djh=?"),
               {number, number, returnSign(number), number});
    return id;
}

void stocktaking(const QString &number, const QString &date)
{
    db::insertRow(QStringLiteral("jxc_kcpd"), {{"gl_djh", number}, {"pd_rq", date}, {"pd_sl", 0}, {"kc_sl", 0},
                                               {"pd_status", 0}, {"pd_checker", ""}, {"pd_chkrq", ""},
                                               {"pd_note", QStringLiteral("备注")}, {"a_name", op}});
}

qint64 stocktakingLine(const QString &number, const QString &goodsSn, double counted, double book)
{
    const qint64 id = db::insertRow(QStringLiteral("jxc_kcpdsp"), {{"gl_djh", number}, {"g_sn", goodsSn}, {"pd_sl", counted},
                                                                   {"kc_sl", book}, {"a_name", op}});
    db::runSql(QStringLiteral("update jxc_kcpd set pd_sl=(select sum(pd_sl) from jxc_kcpdsp where gl_djh=?),"
                              "kc_sl=(select sum(kc_sl) from jxc_kcpdsp where gl_djh=?) where gl_djh=?"),
               {number, number, number});
    return id;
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
    // Example: rows (A,1) and (B,2) give "A:1/B:2". No rows give an empty string.
    return out.join(QLatin1Char('/'));
}

void saleDefaults()
{
    // Only assigns globals and SysPara fields in memory; no parameter is written to the database.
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
