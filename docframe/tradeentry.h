#pragma once
// What the purchase receipt (CJ) and the sale (XS) share on their entry pages, without
// the window: finding the goods a scanned code stands for, the amount due, and the save
// of a pending document that is settled by an amount paid or received.

#include "docframe/dockinds.h"
#include "platform/data/rowset.h"

#include <QDate>
#include <QString>

namespace docframe::trade {

// The goods a scanned code stands for: its goods number or main barcode, and with
// auxiliary units on (cs_fzdw) an auxiliary unit's or an extra barcode; the first in goods
// order. Never the discount goods "00000000" (the balancing would overwrite its line).
// Empty when nothing matches.
QString goodsOfCode(const QString &code);
// With auxiliary units on: the goods' unit row whose barcode the code is, with the
// columns asked for ("dw_name,g_zhxs,g_sj"); no rows otherwise.
RowSet unitOfCode(const QString &goodsSn, const QString &code, const QString &columns);

// The amount due: the sum of the amounts of every line of the number, all operators',
// without the discount goods; empty text when there are none.
QString dueText(const DocWindowKind &k, const QString &number);

struct Header {
    QString number;
    QDate date;
    QString partySn;
    double due = 0;
    double paid = 0;   // paid (CJ) or received (XS)
    int jsfs = 1;      // 0 按实付款结算, 1 余款记入应收帐 / 应付帐
    QString note;
};

// Writes the pending document in one transaction: the header (the paid amount rounded to
// 2 places half away from zero with cs_zjews on), under index 0 the balancing when the
// amount paid differs from the amount due (settleByPaid: a discount line under cs_xsjgts
// "1"; under "0" the lines carry the spread and the header due = paid = their sum, or,
// where no share exists, a discount line as under "1"), and,
// when the save does not audit, the save log for `lines` goods. Returns the paid amount
// as stored. Kinds CJ and XS. A party deleted meanwhile on another workstation (checked
// under its lock) throws recordguard::Gone and writes nothing.
double save(const DocWindowKind &k, const Header &h, int lines, bool writeSaveLog);

// After the lines of a pending document changed: its amount due from its lines without
// the discount line, its amount paid from all lines, the discount line included (settled
// by the amount paid, the lines add up to it, so paid moves by exactly the change); only
// the amount due when the document settles by remainder (index 1) and the kind's "amount
// paid starts at zero" parameter is on (cs_cgje, cs_xsje). Kinds CJ and XS.
void updateHeaderTotals(const DocWindowKind &k, const QString &number);

} // namespace docframe::trade
