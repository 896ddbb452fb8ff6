#pragma once
// The sale being entered, without the window: barcode entry (the customer's price level,
// quote and the auxiliary unit's own price), the amount due, the save, and the print
// variables of the document on the entry page.

#include "core/posting/printvars.h"
#include "docframe/kitissue.h"

#include <QDate>
#include <QString>
#include <optional>

namespace spxs {

// The sale price column of a customer type: g_sj for "1000" (and anything that is not
// one of the five levels), g_sj1 … g_sj5 for "1001" … "1005".
QString priceColumn(const QString &khTypeSn);

// What a scanned code stands for in a sale to a customer: the goods, the unit of the
// line, its factor to the base unit, the price, and the goods' stock and average cost.
struct Scanned {
    QString goodsSn;
    QString unit;
    double factor = 1;
    double price = 0;
    double stock = 0;
    double avgCost = 0;
    // The stock test of a scan compares the stock with one, whatever the unit.
    bool stockShort() const { return stock < 1; }
};
// The price is the customer type's level, replaced by the customer's quote
// (getLastPrice) when there is one; an auxiliary unit's barcode gives that unit's name,
// factor and its own level price, which replaces the quote.
std::optional<Scanned> findBarcode(const QString &code, const QString &customerSn);
// Writes one line of quantity 1: unit cost = factor × average cost; the amount and the
// cost rounded to 2 places with cs_zjews on.
void insertScannedLine(const QString &number, const Scanned &s, const QString &code);

// The amount due: every operator's lines of the number without the discount goods; empty
// text without lines.
QString dueText(const QString &number);

struct Header {
    QString number;
    QDate date;
    QString customerSn;
    double due = 0;
    double received = 0;
    int jsfs = 1;
    QString note;
};
// Writes the pending sale in one transaction (docframe/tradeentry.h): header, discount
// balancing through settleByPaid, save log "增加未审核销售单…". Returns the received
// amount as stored (rounded with cs_zjews).
double save(const Header &h, int lines, bool writeSaveLog);

// After the lines of a pending sale changed: ls_yfje from its lines without the discount
// line, ls_sfje from all lines, only ls_yfje when it settles by remainder (ls_jsfs 1) and
// cs_xsje is on.
void updateCheckShdjYfje(const QString &number);

// The variables of the document being entered (print mode "1"): the company, the
// customer as typed (khName) and as stored (contact, telephone, address, note), the date,
// note, amounts due and received with their capitals, and ljqkje = the customer's balance
// + due − received.
struct EntryPrint {
    QString customerName;
    QString customerSn;
    QDate date;
    QString note;
    double due = 0;
    double received = 0;
};
PrintVars entryPrintVariables(const EntryPrint &e);

// The kit sale: lines at the component's base sale price g_sj with its average cost;
// amount and cost rounded to 2 places with cs_zjews on.
const kitissue::Use &kitUse();

} // namespace spxs
