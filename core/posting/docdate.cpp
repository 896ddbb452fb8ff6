/*
 * Re-dates a pending document by giving its header and lines a new number of the new day.
 * proposeDjhForDate asks the day's numbering among the kind's lines for the next number, and
 * saveDocDate moves the document in one transaction. saveDocDate first takes the posting locks,
 * then checks that a chosen party still exists. If the wanted number is held, it takes a fresh
 * number of the date instead. The header moves only while its status column is 0, and the lines
 * follow the header that moved.
 */
#include "core/posting/docdate.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "core/schema/doctables.h"
#include "core/schema/stockdocs.h"
#include "core/session/numbering.h"

namespace {

// The number column that getDjhByDate and isDjhTaken look numbers up by in the lines table.
const QString kDjh = QStringLiteral("gl_djh");

// True when any row of the table carries the number; an empty result counts as no row.
bool isStored(const QString &table, const QString &number)
{
    return !db::getSqlValue(QStringLiteral("select gl_djh from ") + table + QStringLiteral(" where gl_djh=?"), {number})
                .isEmpty();
}

} // namespace

QString proposeDjhForDate(const QString &number, const QDate &date)
{
    // The first two characters select the kind's tables, e.g. "PD" for stocktaking as tested
    // below.
    const QString prefix = number.left(2);
    const DocTables t = docTablesOf(prefix);
    if (!t.isValid())
        return number;
    // The date in the same "yyyy-MM-dd" form that saveDocDate receives as newDate.
    return getDjhByDate(t.lines, kDjh, prefix, date.toString(QStringLiteral("yyyy-MM-dd")));
}

QString saveDocDate(const QString &oldNumber, const QString &newNumber, const QString &newDate,
                    const QString &partyCode, qint64 headerId)
{
    const QString prefix = oldNumber.left(2);
    const DocTables t = docTablesOf(prefix);
    // An unknown kind throws before any lock or write.
    if (!t.isValid())
        throw DbError(QStringLiteral("未知的单据类型：") + prefix);
    return runTransaction([&]() -> QString {
        Transaction tx;
        // The audit's locks in the documented order, so an audit of the document runs wholly
        // before or after this: the barrier and the number, then the parties (the document's
        // and the one chosen, in one call by code), then the goods of its lines.
        const StockDocKind &kind = stockDocKindOrThrow(prefix);
        postinglocks::Records first;
        first.number = oldNumber;
        first.stocktaking = kind.prefix == QLatin1String("PD");
        postinglocks::lock(first);
        // A party is set and locked only when a code is given and the kind has a party column.
        const bool choosesParty = !partyCode.isEmpty() && !kind.party.isEmpty();
        if (choosesParty) {
            postinglocks::Records parties;
            parties.partyKind = kind.partyKind;
            // The party the header holds now and the one chosen are locked in a single call.
            parties.parties = db::textsOf(QStringLiteral("select ") + kind.party + QStringLiteral(" from ") + t.header +
                                              QStringLiteral(" where gl_djh=?"),
                                          {oldNumber})
                                  .values();
            parties.parties << partyCode;
            postinglocks::lock(parties);
        }
        postinglocks::lockDocument(prefix, oldNumber);
        // A party chosen from a list another workstation may have deleted it from since.
        if (choosesParty)
            recordguard::require(recordguard::checkParty(kind.partyKind, partyCode));
        QString number = newNumber;
        // Another operator's document, or (for a new number) any other document, holds it.
        const bool taken = isDjhTaken(t.lines, kDjh, number) ||
                           (number != oldNumber && (isStored(t.lines, number) || isStored(t.header, number)));
        if (taken)
            number = getDjhByDate(t.lines, kDjh, prefix, newDate);
        // Without headerId every header of the number moves. A count of 0 means it was audited or
        // deleted meanwhile, and the lines are left untouched.
        if (headerId < 0) {
            const int headers = db::runSql(QStringLiteral("update ") + t.header + QStringLiteral(" set gl_djh=?,") + t.date +
                                               QStringLiteral("=? where gl_djh=? and ") + t.status + QStringLiteral("=0"),
                                           {number, newDate, oldNumber});
            if (headers == 0)
                return QString();
            db::runSql(QStringLiteral("update ") + t.lines + QStringLiteral(" set gl_djh=? where gl_djh=?"), {number, oldNumber});
        } else {
            // The chosen draft and its operator's lines; other operators' drafts of the number
            // keep it and theirs.
            const QString op = db::getSqlValue(QStringLiteral("select a_name from ") + t.header + QStringLiteral(" where id=?"),
                                               {headerId});
            const int headers = db::runSql(QStringLiteral("update ") + t.header + QStringLiteral(" set gl_djh=?,") + t.date +
                                               QStringLiteral("=? where id=? and gl_djh=? and ") + t.status + QStringLiteral("=0"),
                                           {number, newDate, headerId, oldNumber});
            if (headers == 0)
                return QString();
            // Headers still holding oldNumber after the move belong to other operators. E.g. two
            // drafts of one number leave a count of 1, so only op's lines move.
            const bool shared = db::getSqlValue(QStringLiteral("select count(*) from ") + t.header +
                                                    QStringLiteral(" where gl_djh=?"),
                                                {oldNumber}).toInt() > 0;
            if (shared)
                db::runSql(QStringLiteral("update ") + t.lines + QStringLiteral(" set gl_djh=? where gl_djh=? and a_name=?"),
                           {number, oldNumber, op});
            else
                db::runSql(QStringLiteral("update ") + t.lines + QStringLiteral(" set gl_djh=? where gl_djh=?"), {number, oldNumber});
        }
        const QString partyColumn = kind.party;
        // The party goes onto the header under its new number, and only onto the chosen header
        // when headerId is given.
        if (!partyCode.isEmpty() && !partyColumn.isEmpty())
            db::runSql(QStringLiteral("update ") + t.header + QStringLiteral(" set ") + partyColumn +
                           QStringLiteral("=? where gl_djh=? and ") + t.status + QStringLiteral("=0") +
                           (headerId < 0 ? QString() : QStringLiteral(" and id=?")),
                       headerId < 0 ? db::Params{partyCode, number} : db::Params{partyCode, number, headerId});
        tx.commit();
        return number;
    });
}
