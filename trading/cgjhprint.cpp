/*
 * Builds the header print variables for a purchase document from values the caller passes in.
 * Supplier contact details are read from jxc_ghsxx, and each amount is given as a number and in
 * capitals.
 */
#include "trading/cgjhprint.h"

#include "core/database/db.h"
#include "core/text/capitals.h"
#include "platform/data/displayformat.h"

namespace cgjh {

QString capitalOfAmount(double amount)
{
    // Formatting with "#.00" first means the capitals always receive two decimals.
    return capitals::amountToCapital(displayformat::formatNumber(amount, QStringLiteral("#.00")));
}

PrintVars entryPrintVars(const EntryPrint &e)
{
    PrintVars out;
    // Every value passes through reportText before it is stored.
    const auto set = [&](const char *name, const QString &value) {
        out.values.append({QString::fromLatin1(name), reportText(value)});
    };
    const RowSet s = db::readRows(QStringLiteral("select ghs_lxr,ghs_tele,ghs_address from jxc_ghsxx where ghs_sn=?"),
                                  {e.supplierSn});
    const auto supplier = [&](const char *column) {
        // With no supplier row, contact, telephone and address print empty instead of failing.
        return s.rowCount() > 0 ? s.text(0, QString::fromLatin1(column)) : QString();
    };
    set("ghsName", e.supplierName.trimmed());
    set("ghsLxr", supplier("ghs_lxr"));
    set("ghsTele", supplier("ghs_tele"));
    set("ghsAddress", supplier("ghs_address"));
    set("jhDate", e.date.toString(QStringLiteral("yyyy-MM-dd")));
    set("Note", e.note);
    set("xxyh", QString());
    set("xxyf", db::numberText(e.due));
    set("xxsf", db::numberText(e.paid));
    set("yf", capitalOfAmount(e.due));
    set("sf", capitalOfAmount(e.paid));
    return out;
}

} // namespace cgjh
