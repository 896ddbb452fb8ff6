/*
 * Moves a pending document to a new date and renumbers it where needed. proposeDjhForDate suggests
 * a number for a date, and saveDocDate rewrites the header's number and date, the lines' number
 * and optionally the party, all in one transaction. Both look up the document kind by the number's
 * two-letter prefix.
 */
#include "core/docdate.h"

#include "core/db.h"
#include "core/doctables.h"
#include "core/numbering.h"
#include "core/stockdocs.h"
#include "core/transaction.h"

namespace {

const QString kDjh = QStringLiteral("gl_djh");

// True when any row of the table already carries the number.
bool isStored(const QString &table, const QString &number)
{
    return !db::getSqlValue(QStringLiteral("select gl_djh from ") + table + QStringLiteral(" where gl_djh=?"), {number})
                .isEmpty();
}

} // namespace

QString proposeDjhForDate(const QString &number, const QDate &date)
{
    const QString prefix = number.left(2);
    const DocTables t = docTablesOf(prefix);
    // For an unknown prefix, the number is offered unchanged.
    if (!t.isValid())
        return number;
    return getDjhByDate(t.lines, kDjh, prefix, date.toString(QStringLiteral("yyyy-MM-dd")));
}

QString saveDocDate(const QString &oldNumber, const QString &newNumber, const QString &newDate,
                    const QString &partyCode)
{
    const QString prefix = oldNumber.left(2);
    const DocTables t = docTablesOf(prefix);
    if (!t.isValid())
        throw DbError(QStringLiteral("未知的单据类型：") + prefix);
    Transaction tx;
    QString number = newNumber;
    // Another operator's document, or (for a new number) any other document, holds it.
    const bool taken = isDjhTaken(t.lines, kDjh, number) ||
                       (number != oldNumber && (isStored(t.lines, number) || isStored(t.header, number)));
    // A taken number is replaced by a fresh one for the new date, so the number saved can differ
    // from the caller's.
    if (taken)
        number = getDjhByDate(t.lines, kDjh, prefix, newDate);
    const int headers = db::runSql(QStringLiteral("update ") + t.header + QStringLiteral(" set gl_djh=?,") + t.date +
                                       QStringLiteral("=? where gl_djh=? and ") + t.status + QStringLiteral("=0"),
                                   {number, newDate, oldNumber});
    // Only a header with status 0 is moved; when there is none, the lines and party are left alone
    // and the empty result tells the caller.
    if (headers == 0)
        return QString();
    // The lines follow the header to its new number.
    db::runSql(QStringLiteral("update ") + t.lines + QStringLiteral(" set gl_djh=? where gl_djh=?"), {number, oldNumber});
    const QString partyColumn = stockDocKindOrThrow(prefix).party;
    if (!partyCode.isEmpty() && !partyColumn.isEmpty())
        db::runSql(QStringLiteral("update ") + t.header + QStringLiteral(" set ") + partyColumn +
                       QStringLiteral("=? where gl_djh=? and ") + t.status + QStringLiteral("=0"),
                   {partyCode, number});
    tx.commit();
    return number;
}
