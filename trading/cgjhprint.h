#pragma once
// The purchase receipt being entered, printed before it is saved: its header variables
// from the window's controls (print mode "1").

#include "core/posting/printvars.h"

#include <QDate>
#include <QString>

namespace cgjh {

struct EntryPrint {
    QString supplierName;   // the supplier field as shown
    QString supplierSn;     // curGhsSn: contact, telephone and address
    QDate date;
    QString note;
    double due = 0;
    double paid = 0;
};

// ghsName (trimmed), ghsLxr, ghsTele, ghsAddress, jhDate, Note, xxyh (empty), xxyf and
// xxsf (the amounts in their shortest form), yf and sf (the amounts in capitals).
PrintVars entryPrintVars(const EntryPrint &e);

// An amount in capitals as a printed document shows it: the amount as "#.00" text
// (".50" for half a yuan), then in capitals.
QString capitalOfAmount(double amount);

} // namespace cgjh
