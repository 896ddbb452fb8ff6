#pragma once
// The department return picker's and line dialog's work without the windows. The picker
// lists the outstanding lines of a department's audited issues, not goods; a basket row of
// a return points back at the issue line it returns (ghs_sn the issue line's id, t_zp the
// issue number) and always keeps that line's unit, factor, barcode and cost. One return
// holds at most one line per issue line, so collecting an issue line the basket or the
// return already holds is refused.

#include "docframe/goodspicker.h"
#include "docframe/linedialog.h"
#include "production/bmthentry.h"

namespace production::bmth {

// The picker row of the return: lines of jxc_bmlysp with ly_flag -1, the issue line's id
// and number copied into id2 and gl_djh2, the basket's own select and quick add.
const goodspicker::PickerKind &pickerKind();

// The list of a picker tab: the department's outstanding issue lines, every class (classSn
// empty) or one class; none without a department.
goodspicker::Sql pickerListSql(const QString &deptSn, const QString &classSn);

// The operator's basket holds a row of that issue line (other than exceptRowId).
bool basketHolds(qint64 issueLineId, qint64 exceptRowId = -1);
// Why that issue line may not be collected into the return number (the basket or the
// return holds it already); empty when it may.
QString collectRefusal(qint64 issueLineId, const QString &returnNumber);
// Why the basket may not be copied into the return number (the return holds one of its
// issue lines already); empty when it may.
QString copyRefusal(const QString &returnNumber);
// Why the whole of an issue may not be returned while the basket holds one of its lines;
// empty when it may.
QString wholeIssueBasketRefusal(const QString &issueNumber);

// The quick add: a basket row of the issue line's whole remainder, nothing for a line that
// no longer exists.
void quickAdd(qint64 issueLineId);
// Copies the operator's basket into return lines under number, in the order collected.
void insertBasketLines(const QString &number);

// The line dialog's confirmed line: the issue line's cost, unit, factor and barcode, the
// amount of the quantity at that cost, the note made safe.
linedialog::Line returnLine(const IssueLine &issue, double qty, const QString &note);
// A basket row of the issue line's return line l, with the link back to the issue line.
void addBasketRow(const IssueLine &issue, const linedialog::Line &l);
// Writes it for the dialog's job: "bmly_add" a new basket row, "bmly_modi" the basket row
// id, "bmly" and "bmly_modi2" the return line id. Other jobs write nothing.
void writeLine(const QString &mode, const IssueLine &issue, const linedialog::Line &l, qint64 id);

} // namespace production::bmth
