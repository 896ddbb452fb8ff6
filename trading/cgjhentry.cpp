/*
 * Handles the purchase receipt (kind "CJ") without its window. A scanned code is resolved to
 * goods, unit, factor and price, and written as a quantity-1 line. The line goes through
 * docframe::entry::writeLines, which chooses the number it is stored under. The amount due, the
 * save and the header totals pass straight through to the shared trade helpers with this kind.
 */
#include "trading/cgjhentry.h"

#include "core/database/db.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "docframe/docentry.h"
#include "docframe/linedialog.h"
#include "docframe/tradeentry.h"
#include "trading/purchaseline.h"

namespace cgjh {

namespace {
// Looked up by its code on every call.
const docframe::DocWindowKind &kind() { return docframe::docWindowKind(QStringLiteral("CJ")); }
} // namespace

std::optional<Scanned> findBarcode(const QString &code)
{
    const QString sn = docframe::trade::goodsOfCode(code);
    // An empty goods number means the code matched nothing.
    if (sn.isEmpty())
        return std::nullopt;
    const QString price = purchaseline::priceColumn();
    const RowSet g = db::readRows(QStringLiteral("select dw_name,") + price + QStringLiteral(" from jxc_goods where g_sn=?"), {sn});
    if (g.rowCount() == 0)
        return std::nullopt;
    // Defaults come from the goods row: its own unit, factor 1 and the configured price column. A
    // matching unit row replaces all three.
    Scanned s{sn, g.text(0, 0), 1, g.number(0, price)};
    // The unit row's columns start with dw_name, so text(0, 0) is the unit's name.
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
    // With quantity 1 the base quantity jh_zsl equals the factor: a unit of factor 12 stores
    // jh_zsl 12.
    db::insertRow(QStringLiteral("jxc_jhsp"),
                  {{"gl_djh", number}, {"jh_dj", s.price}, {"jh_sl", 1}, {"jh_zje", linedialog::lineAmount(s.price)},
                   {"g_sn", s.goodsSn}, {"a_name", curAdmin}, {"g_zhxs", s.factor}, {"jh_zsl", s.factor},
                   {"dw_name", s.unit}, {"g_sptm", code}});
}

std::optional<QString> addScannedLine(const QString &number, const QDate &date, const QString &code)
{
    const std::optional<Scanned> s = findBarcode(code);
    if (!s)
        return std::nullopt;
    // The lambda takes the number writeLines hands it, which may differ from the one passed in.
    // That used number is what is returned.
    return docframe::entry::writeLines(kind(), number, date,
                                      [&](const QString &used) { insertScannedLine(used, *s, code); });
}

QString dueText(const QString &number) { return docframe::trade::dueText(kind(), number); }

double save(const Header &h, int lines, bool writeSaveLog)
{
    return docframe::trade::save(kind(), {h.number, h.date, h.supplierSn, h.due, h.paid, h.jsfs, h.note}, lines,
                                writeSaveLog);
}

void updateCheckShdjYfje(const QString &number) { docframe::trade::updateHeaderTotals(kind(), number); }

} // namespace cgjh
