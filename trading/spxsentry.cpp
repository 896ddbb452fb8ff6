/*
 * Implements sale entry apart from its window, with everything except the barcode and print parts
 * delegating to docframe::trade under the "XS" document kind. findBarcode resolves a scanned code
 * to goods, unit and customer price, and insertScannedLine writes it as one line. dueText,
 * updateCheckShdjYfje and save pass straight through. entryPrintVariables gathers company,
 * customer and amount values for printing. kitUse tells kitissue how to write component lines into
 * jxc_lsxssp.
 */
#include "trading/spxsentry.h"

#include "core/database/db.h"
#include "core/posting/balance.h"
#include "core/session/lookups.h"
#include "core/session/session.h"
#include "core/text/capitals.h"
#include "docframe/linedialog.h"
#include "docframe/tradeentry.h"
#include "platform/data/displayformat.h"

namespace spxs {

namespace {
const docframe::DocWindowKind &kind() { return docframe::docWindowKind(QStringLiteral("XS")); }
} // namespace

QString priceColumn(const QString &khTypeSn)
{
    // For example, "1003" gives g_sj3, while "1000", "1006", "2001" and "10031" all give g_sj.
    if (khTypeSn.size() == 4 && khTypeSn.startsWith(QLatin1String("100")) && khTypeSn.at(3) >= QLatin1Char('1') &&
        khTypeSn.at(3) <= QLatin1Char('5'))
        return QStringLiteral("g_sj") + khTypeSn.at(3);
    return QStringLiteral("g_sj");
}

std::optional<Scanned> findBarcode(const QString &code, const QString &customerSn)
{
    const QString sn = docframe::trade::goodsOfCode(code);
    // An unknown code, or goods whose row is missing, gives no result.
    if (sn.isEmpty())
        return std::nullopt;
    const QString price = priceColumn(getKhTypeSn(customerSn));
    const RowSet g = db::readRows(QStringLiteral("select dw_name,g_kc,g_pjjj,") + price +
                                      QStringLiteral(" from jxc_goods where g_sn=?"),
                                  {sn});
    if (g.rowCount() == 0)
        return std::nullopt;
    Scanned s;
    s.goodsSn = sn;
    s.unit = g.text(0, QStringLiteral("dw_name"));
    s.stock = g.number(0, QStringLiteral("g_kc"));
    s.avgCost = g.number(0, QStringLiteral("g_pjjj"));
    s.price = g.number(0, price);
    // A non-empty quote replaces the level price.
    const QString quote = getLastPrice(customerSn, sn);
    if (!quote.isEmpty())
        s.price = quote.toDouble();
    // The columns are requested with dw_name first, so index 0 reads the unit. When the code
    // belongs to an auxiliary unit, that unit's factor and its own level price replace the quote.
    const RowSet u = docframe::trade::unitOfCode(sn, code, QStringLiteral("dw_name,g_zhxs,") + price);
    if (u.rowCount() > 0) {
        s.unit = u.text(0, 0);
        s.factor = u.number(0, QStringLiteral("g_zhxs"));
        s.price = u.number(0, price);
    }
    return s;
}

void insertScannedLine(const QString &number, const Scanned &s, const QString &code)
{
    // The unit cost is factor × average cost; for example, factor 12 at 2.5 gives 30. With
    // quantity 1, the amount and total cost are the price and that cost after lineAmount, and the
    // base quantity ls_zsl is the factor.
    const double cost = s.factor * s.avgCost;
    db::insertRow(QStringLiteral("jxc_lsxssp"),
                  {{"gl_djh", number}, {"ls_dj", s.price}, {"ls_sl", 1}, {"ls_zje", linedialog::lineAmount(s.price)}, {"ls_dzl", 1},
                   {"ls_zhje", s.price}, {"g_sn", s.goodsSn}, {"a_name", curAdmin}, {"t_zp", QString()},
                   {"g_zhxs", s.factor}, {"ls_zsl", s.factor}, {"dw_name", s.unit}, {"g_sptm", code},
                   {"ls_cbj", cost}, {"ls_zcb", linedialog::lineAmount(cost)}});
}

QString dueText(const QString &number) { return docframe::trade::dueText(kind(), number); }

void updateCheckShdjYfje(const QString &number) { docframe::trade::updateHeaderTotals(kind(), number); }

double save(const Header &h, int lines, bool writeSaveLog)
{
    // Header fields are passed positionally, in the order docframe::trade::save takes them.
    return docframe::trade::save(kind(), {h.number, h.date, h.customerSn, h.due, h.received, h.jsfs, h.note}, lines,
                                writeSaveLog);
}

PrintVars entryPrintVariables(const EntryPrint &e)
{
    PrintVars out;
    out.clearFirst = true;
    // Every value goes through reportText, and clearFirst is set on the result.
    const auto set = [&out](const char *name, const QString &v) { out.values.append({QString::fromLatin1(name), reportText(v)}); };
    const auto plain = [](double v) { return db::numberText(v); };
    // The amount is formatted to two decimals before it is turned into capital text.
    const auto capital = [](double v) { return capitals::amountToCapital(displayformat::formatNumber(v, QStringLiteral("#.00"))); };
    set("comName", SysPara.c_name);
    set("comTele", SysPara.c_tele);
    set("comAddress", SysPara.c_address);
    set("khName", e.customerName.trimmed());
    const RowSet c = db::readRows(QStringLiteral("select kh_lxr,kh_tele,kh_address,kh_note from jxc_khxx where kh_sn=?"),
                                  {e.customerSn});
    // A customer with no stored row prints empty contact fields.
    const auto col = [&c](const char *f) { return c.rowCount() > 0 ? c.text(0, QString::fromLatin1(f)) : QString(); };
    set("khLxr", col("kh_lxr"));
    set("khTele", col("kh_tele"));
    set("khAddress", col("kh_address"));
    set("khNote", col("kh_note"));
    set("jhDate", e.date.toString(QStringLiteral("yyyy-MM-dd")));
    set("Note", e.note);
    set("xxyh", QString());
    set("xxyf", plain(e.due));
    set("xxsf", plain(e.received));
    set("yf", capital(e.due));
    set("sf", capital(e.received));
    set("ljqkje", plain(getBalance(e.customerSn, QStringLiteral("kh")).toDouble() + e.due - e.received));
    return out;
}

const kitissue::Use &kitUse()
{
    static const kitissue::Use u{
        QStringLiteral("spxs"), QStringLiteral("jxc_lsxssp"),
        QStringLiteral("配料库存数量小于出库数量，出库后将产生负库存，继续出库吗?"), QStringLiteral("】 配料出库。"),
        [](const QString &number, const kitissue::Component &c) {
            // The base sale price, whatever the customer.
            const double amount = linedialog::lineAmount(c.salePrice * c.qty);
            return db::Fields{{QStringLiteral("gl_djh"), number},
                              {QStringLiteral("ls_dj"), c.salePrice},
                              {QStringLiteral("ls_sl"), c.qty},
                              {QStringLiteral("ls_zje"), amount},
                              {QStringLiteral("g_sn"), c.goodsSn},
                              {QStringLiteral("a_name"), curAdmin},
                              {QStringLiteral("ls_dzl"), 1},
                              {QStringLiteral("ls_zhje"), amount},
                              {QStringLiteral("t_ph"), QString()},
                              {QStringLiteral("t_zp"), QString()},
                              {QStringLiteral("ls_zsl"), c.qty},
                              {QStringLiteral("g_zhxs"), 1},
                              {QStringLiteral("dw_name"), c.unit},
                              {QStringLiteral("g_sptm"), c.barcode},
                              {QStringLiteral("ls_cbj"), c.avgCost},
                              {QStringLiteral("ls_zcb"), linedialog::lineAmount(c.qty * c.avgCost)}};
        }};
    return u;
}

} // namespace spxs
