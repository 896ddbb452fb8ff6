#pragma once
// The entry page of a stock-document window without the window: the number of the
// document being entered, its lines (stored the moment they are picked, under the number
// and the operator), the number check before lines are written, the renumbering on a date
// change, and the operator's unsaved lines.
//
// Why the number check: the number of a document being entered is not reserved. Two
// operators who open the window on the same day see the same number, and if both stored
// lines under it the audit of one document would post the other operator's lines as well.
// So before any lines are written under the entry number (barcode, picker, line dialog,
// import, kit) the number is checked: when it already has lines and none of them is the
// operator's, a fresh number is drawn from the line table. The check and the write run in
// one transaction holding the number's lock, so two workstations take turns.

#include "docframe/dockinds.h"

#include <QDate>
#include <QString>
#include <functional>

namespace docframe::entry {

// The number a new document gets at activation: getDjhByDate on the header table for
// the document date (CJ, XS), else getDjh (today).
QString activationNumber(const DocWindowKind &k, const QDate &date);

// The number lines may be written under: the same one, or, when other operators' lines
// hold it and none of the operator's, a fresh one of the line table for that date.
QString numberForNewLines(const DocWindowKind &k, const QString &number, const QDate &date);

// Writes lines through write(number) under the checked number, in one transaction with
// the check; returns the number used (the caller shows it when it changed). A line whose
// goods another workstation deleted meanwhile (checked under the goods' lock after the
// write) throws recordguard::Gone and rolls back everything write() did.
QString writeLines(const DocWindowKind &k, const QString &number, const QDate &date,
                   const std::function<void(const QString &number)> &write);

// The date of the document being entered changed: a number of the new date (checked as
// above) and the operator's own lines moved to it; other operators' lines stay. Returns
// the new number.
QString moveOwnLines(const DocWindowKind &k, const QString &oldNumber, const QDate &newDate);

// The select of the entry grid: the operator's lines of the number with their goods'
// name, short code, model (gg_name), colour, maker, stock and unit note, in entry order.
QString entryLinesSql(const DocWindowKind &k);
int ownLineCount(const DocWindowKind &k, const QString &number);
// Closing without saving: the operator's lines of the number go; others' stay.
void deleteOwnLines(const DocWindowKind &k, const QString &number);
// One entry line by id; a stocktaking's line takes every line of its goods under its
// number with it.
void deleteLine(const DocWindowKind &k, qint64 id);

// The log text of a save without audit: "增加未审核进货单CJ16110310001，共2种商品".
QString saveLogText(const DocWindowKind &k, const QString &number, int lines);

} // namespace docframe::entry
