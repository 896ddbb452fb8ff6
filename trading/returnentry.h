#pragma once
// What the two return windows (purchase return CT, customer return XT) share on their
// entry pages, without the window: the save of the pending return and the totals of a
// pending return after its lines changed. A return stores its header amounts negative
// (the window shows and takes them positive) and always settles by remainder (th_jsfs 1).

#include "docframe/dockinds.h"

#include <QDate>
#include <QString>

namespace trading::returns {

struct Header {
    QString number;
    QDate date;
    QString partySn;   // supplier (CT) or customer (XT)
    double due = 0;    // as shown (positive)
    double paid = 0;   // paid or received, as shown (positive)
    QString note;
};

// Writes the pending return in one transaction: due and paid stored as −due and −paid
// (paid rounded to 2 places half away from zero with cs_zjews on), the note trimmed,
// status 0, settlement 1, and, when the save does not audit, the log line for `lines`
// goods. Returns the paid amount as shown. A party deleted meanwhile: recordguard::Gone
// as docframe::trade::save.
double save(const docframe::DocWindowKind &k, const Header &h, int lines, bool writeSaveLog);

// After the lines of a pending return changed: the amount due = −(sum of its lines), and
// the amount paid the same unless the return settles by remainder (th_jsfs 1) with the
// kind's "amount paid starts at zero" parameter on (cs_cgje, cs_xsje).
void updateTotals(const docframe::DocWindowKind &k, const QString &number, const QString &paidStartsAtZero);

} // namespace trading::returns
