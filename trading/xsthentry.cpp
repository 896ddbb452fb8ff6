/*
 * Return-entry helpers without a window, each bound to the "XT" document window kind: save passes
 * the Header's fields to the shared return save, updateCheckShdjYfje passes cs_xsje to the shared
 * totals update, and entryPrintVars reads the customer's contact columns and adds the named print
 * variables.
 */
#include "trading/xsthentry.h"

#include "core/database/db.h"
#include "core/session/session.h"
#include "docframe/tradeentry.h"
#include "platform/data/rowset.h"
#include "trading/cgjhprint.h"
#include "trading/returnentry.h"

namespace xsth {

namespace {
const docframe::DocWindowKind &kind() { return docframe::docWindowKind(QStringLiteral("XT")); }
} // namespace

QString dueText(const QString &number) { return docframe::trade::dueText(kind(), number); }

double save(const Header &h, int lines, bool writeSaveLog)
{
    return trading::returns::save(kind(), {h.number, h.date, h.customerSn, h.due, h.received, h.note}, lines,
                                  writeSaveLog);
}

void updateCheckShdjYfje(const QString &number) { trading::returns::updateTotals(kind(), number, SysPara.cs_xsje); }

Amounts afterLineDeleted(double previousDue, double amount)
{
    // Due and received both become the remainder; a previous due of 150 less a 40 line gives 110
    // and 110.
    const double left = previousDue - amount;
    return {left, left};
}

PrintVars entryPrintVars(const EntryPrint &e)
{
    PrintVars out;
    const auto set = [&](const char *name, const QString &value) {
        out.values.append({QString::fromLatin1(name), reportText(value)});
    };
    // No matching customer gives zero rows, and the customer lambda then returns empty text for
    // each contact field.
    const RowSet c = db::readRows(QStringLiteral("select kh_lxr,kh_tele,kh_address from jxc_khxx where kh_sn=?"),
                                  {e.customerSn});
    const auto customer = [&](const char *column) {
        return c.rowCount() > 0 ? c.text(0, QString::fromLatin1(column)) : QString();
    };
    set("khName", e.customerName.trimmed());
    set("khLxr", customer("kh_lxr"));
    set("khTele", customer("kh_tele"));
    set("khAddress", customer("kh_address"));
    set("jhDate", e.date.toString(QStringLiteral("yyyy-MM-dd")));
    set("Note", e.note);
    set("yf", cgjh::capitalOfAmount(e.due));
    set("sf", cgjh::capitalOfAmount(e.received));
    return out;
}

} // namespace xsth
