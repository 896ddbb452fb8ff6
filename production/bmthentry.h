#pragma once
// The department return (LT) without the window: the outstanding lines of audited
// department issues and what is left of them to return, the return's lines written from
// an issue ("整单退回"), the declaration of an issue's remainder as consumed ("取消退回"),
// the return's totals and its save.
//
// Return tracking: each line of an audited issue (jxc_bmlysp, ly_flag 1) carries its
// returned quantity ly_hhsl (raised by the audit of a return) and its consumed quantity
// ly_qxsl (set by "取消退回"), both in the line's own unit. A return line (ly_flag -1)
// carries the issue number in gl_djh2 and the issue line's id in id2. The quantity still
// out on an issue line, the one every proposal and bound here uses, is
//     ly_sl - ly_hhsl - ly_qxsl
// (consumed goods do not come back); an issue line is outstanding while it is above 0.
// One return holds at most one line per issue line: its audit matches ledger rows to
// lines by the issue line's id.

#include "docframe/docquery.h"
#include "platform/data/rowset.h"
#include "production/prodentry.h"

#include <QDate>
#include <QString>
#include <optional>

namespace production::bmth {

// The quantity still out on the issue line of alias, b.ly_sl-b.ly_hhsl-b.ly_qxsl at the
// stored decimals.
QString remainderExpr(const QString &alias);

// The outstanding lines of the audited issues of a department, with the goods' name, short
// code and model (g_name, g_jm, gg_name) before the line's columns, and the remainder as
// sysl; goods disabled and the discount goods left out; by issue number, then goods. An
// empty class code lists every class, else only goods of that class (equal code).
QString outstandingLinesSql(bool byClass);
RowSet outstandingLines(const QString &deptSn, const QString &classCode = QString());

// One issue line as the return line dialog shows it.
struct IssueLine {
    qint64 id = 0;
    QString issueNumber, goodsSn, unit, barcode, note;
    double issued = 0, returned = 0, consumed = 0, cost = 0, factor = 1;
    // At the stored decimals, as the lists show it (0.3 - 0.1 is 0.2, not 0.19999999999999998).
    double remainder() const;
};
std::optional<IssueLine> issueLine(qint64 id);
// The line's remainder; 0 for a line that does not exist.
double remainder(qint64 issueLineId);

// Whether a line of the return number (other than exceptLineId) already returns that issue
// line; and the refusal shown when a second one is collected.
bool holdsIssueLine(const QString &returnNumber, qint64 issueLineId, qint64 exceptLineId = -1);
QString secondLineText(const QString &goodsSn);

// "整单退回": return lines for every outstanding line of the issue, in line order, each
// with its remainder at the issue line's cost, unit, factor and barcode, under curAdmin.
// replaceOwn: the operator's lines of the return number go first (the window's); rounded:
// the amounts at 2 places (the window's), else unrounded (the picker's). Refused, with
// nothing written, when the return already holds a line for one of those issue lines:
// the text is returned, empty when the lines were written. Runs inside the caller's
// transaction when there is one.
QString returnWholeIssue(const QString &returnNumber, const QString &issueNumber, bool replaceOwn, bool rounded);

// "取消退回": every outstanding line of the issue gets ly_qxsl = ly_sl - ly_hhsl (its
// remainder declared consumed), under the posting locks, and the step is logged. Returns
// the lines changed.
int declareConsumed(const QString &issueNumber);

// The fourth page's list of audited issues with outstanding lines in the period, by key
// (number or note, sanitised) and department ("-1" all), newest first: zsl issued, hhsl
// returned (base units), dtsl their difference, zje the header amount.
using docframe::query::Sql;
Sql pendingIssuesSql(const QDate &from, const QDate &to, const QString &key, const QString &deptSn);
// The outstanding lines of one issue with their goods' texts.
Sql issueLinesSql(const QString &issueNumber);

// After the lines of a pending return changed: its header total, stored negative.
void updatePendingTotal(const QString &number);
// Writes the pending return's header (status 0, ly_flag -1, the total stored negative, the
// note sanitised) and, when the save does not audit, the save log for `lines` goods; one
// transaction.
void save(const Header &h, int lines, bool writeSaveLog);

} // namespace production::bmth
