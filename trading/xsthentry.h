#pragma once
// The customer return being entered, without the window: the amount due, the save of the
// pending return (amounts stored negative, always settled by remainder), the totals of a
// pending return after its lines changed, the amounts after a line was deleted, and the
// print variables of the return on the entry page.

#include "core/posting/printvars.h"

#include <QDate>
#include <QString>

namespace xsth {

// The amount due: the sum of the amounts of every line of the number, all operators',
// without the discount goods; empty text when there are none.
QString dueText(const QString &number);

struct Header {
    QString number;
    QDate date;
    QString customerSn;
    double due = 0;        // as shown (positive)
    double received = 0;   // as shown (positive)
    QString note;
};

// Writes the pending return in one transaction: th_yfje = −due, th_sfje = −received
// (rounded to 2 places half away from zero with cs_zjews on), th_jsfs 1, and, when the
// save does not audit, the log "增加未审核顾客退货单…" for `lines` goods. Returns the
// received amount as shown.
double save(const Header &h, int lines, bool writeSaveLog);

// After the lines of a pending return changed: th_yfje = −(sum of its lines), and th_sfje
// the same unless the return settles by remainder (th_jsfs 1) with cs_xsje on.
void updateCheckShdjYfje(const QString &number);

// The entry page's amounts after a line of `amount` was deleted: due and received both
// become the previous due less the line.
struct Amounts {
    double due = 0;
    double received = 0;
};
Amounts afterLineDeleted(double previousDue, double amount);

// The variables of the return being entered (print mode "1"): khName (the customer edit,
// trimmed), khLxr, khTele, khAddress of the chosen customer, jhDate, Note, and yf / sf,
// the amounts due and received in capitals.
struct EntryPrint {
    QString customerName;
    QString customerSn;
    QDate date;
    QString note;
    double due = 0;
    double received = 0;
};
PrintVars entryPrintVars(const EntryPrint &e);

} // namespace xsth
