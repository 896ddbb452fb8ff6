/*
 * Hands out master-record codes and document numbers by reading the highest one stored and adding
 * one, and repairs a document number that several pending headers share. A document number is a
 * stem (prefix plus yyMMdd) followed by a five-digit counter, so within one stem text order is
 * number order and max() finds the highest. djhForStem runs the query and nextNumber does the
 * counting. fixDjhCollision draws its fresh numbers through getDjhByDate inside one transaction.
 */
#include "core/session/numbering.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/schema/doctables.h"
#include "core/session/session.h"
#include "platform/system/seams.h"

#include <QDate>

namespace {

// The counter is read at positions 8 to 12, after a two-character prefix and six date digits.
// Fewer than 13 characters, as max() gives on no rows, start the day at 10001; a highest counter
// of 10007 gives stem + "10008".
QString nextNumber(const QString &stem, const QString &highest)
{
    if (highest.size() < 13)
        return stem + QStringLiteral("10001");
    bool ok = false;
    int counter = highest.mid(8, 5).toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("单据编号格式不正确：") + highest);
    // A counter below 10000 is lifted so the next one is 10001 and keeps five digits.
    counter = qMax(counter, 10000);
    // A sixth counter digit would make a number the next call reads wrongly.
    if (counter >= 99999)
        throw DbError(QStringLiteral("当日单据编号已用完：") + stem);
    return stem + QString::number(counter + 1);
}

QString djhForStem(const QString &table, const QString &column, const QString &prefix,
                   const QString &stem)
{
    const QString like = stem + QLatin1Char('%');
    QString highest = db::getSqlValue(QStringLiteral("select max(") + column + QStringLiteral(") as sn from ") +
                                          table + QStringLiteral(" where ") + column + QStringLiteral(" like ?"),
                                      {like});
    // For registration prefixes the higher of this table's and jxc_ysyfk_dj's highest numbers is
    // used, so a number that jxc_ysyfk_dj holds is not drawn again.
    static const QStringList registrations = {QStringLiteral("YF"), QStringLiteral("FK"),
                                              QStringLiteral("YS"), QStringLiteral("SK")};
    if (registrations.contains(prefix)) {
        const QString other = db::getSqlValue(
            QStringLiteral("select max(gl_djh) as sn from jxc_ysyfk_dj where gl_djh like ?"), {like});
        if (!other.isEmpty() && highest < other)
            highest = other;
    }
    return nextNumber(stem, highest);
}

// The audit's repair knows the stock documents, not the registrations.
DocTables tablesOf(const QString &kind)
{
    static const QStringList kinds = {QStringLiteral("CJ"), QStringLiteral("CT"), QStringLiteral("XS"),
                                      QStringLiteral("XT"), QStringLiteral("SC"), QStringLiteral("ST"),
                                      QStringLiteral("LY"), QStringLiteral("LT"), QStringLiteral("PD")};
    // Any other kind throws before a transaction starts.
    if (!kinds.contains(kind))
        throw DbError(QStringLiteral("未知的单据类型：") + kind);
    return docTablesOf(kind);
}

} // namespace

// An empty value starts at 100001 and "100009" gives "100010"; text that is not a whole number
// throws rather than restart the series.
QString serialAfter(const QString &value)
{
    if (value.isEmpty())
        return QStringLiteral("100001");
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("编号不是整数：") + value);
    return QString::number(n + 1);
}

QString getNextSn(const QString &table, const QString &column)
{
    return serialAfter(db::getSqlValue(QStringLiteral("select max(") + column + QStringLiteral(") as sn from ") + table));
}

QString getNextSnZt(const QString &table, const QString &column)
{
    return serialAfter(db::getSqlValueZt(QStringLiteral("select max(") + column + QStringLiteral(") as sn from ") + table));
}

QString getDjh(const QString &table, const QString &column, const QString &prefix)
{
    return djhForStem(table, column, prefix, prefix + seams::today().toString(QStringLiteral("yyMMdd")));
}

QString getDjhByDate(const QString &table, const QString &column, const QString &prefix,
                     const QString &date)
{
    // Only the first ten characters are read, so a value with a time after the date also works; an
    // unreadable date throws.
    const QDate d = QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        throw DbError(QStringLiteral("日期格式不正确：") + date);
    return djhForStem(table, column, prefix, prefix + d.toString(QStringLiteral("yyMMdd")));
}

// True only when rows hold the number and none of them is the current operator's: no row at all,
// or one of curAdmin's own, gives false.
bool isDjhTaken(const QString &table, const QString &column, const QString &number)
{
    const QString sel = QStringLiteral("select ") + column + QStringLiteral(" as sn from ") + table +
                        QStringLiteral(" where ") + column + QStringLiteral("=?");
    if (db::getSqlValue(sel, {number}).isEmpty())
        return false;
    return db::getSqlValue(sel + QStringLiteral(" and a_name=?"), {number, curAdmin}).isEmpty();
}

void fixDjhCollision(const QString &number, const QString &kind, qint64 keepId)
{
    const DocTables t = tablesOf(kind);
    // Every step below shares one transaction, and each early return commits it first.
    runTransaction([&] {
        Transaction tx;
        const QString count = db::getSqlValue(QStringLiteral("select count(*) from ") + t.header +
                                                  QStringLiteral(" where gl_djh=?"), {number});
        if (count.toInt() <= 1) {
            tx.commit();
            return;
        }

        bool renumberAll = false;
        // When an audited header holds the number, its operator's pending copies are deleted. If
        // no pending copy is left the repair ends; otherwise every pending group moves, the first
        // included.
        const QString auditor = db::getSqlValue(QStringLiteral("select a_name from ") + t.header + QStringLiteral(" where ") +
                                                    t.status + QStringLiteral("=1 and gl_djh=? order by id desc") +
                                                    QStringLiteral(" LIMIT 1"),
                                                {number});
        if (!auditor.isEmpty()) {
            db::runSql(QStringLiteral("delete from ") + t.header + QStringLiteral(" where ") + t.status +
                           QStringLiteral("=0 and gl_djh=? and a_name=?"),
                       {number, auditor});
            if (db::getSqlValue(QStringLiteral("select count(*) from ") + t.header + QStringLiteral(" where ") +
                                    t.status + QStringLiteral("=0 and gl_djh=?"),
                                {number}).toInt() == 0) {
                tx.commit();
                return;
            }
            renumberAll = true;
        }

        // The operator whose draft was entered first keeps the number, unless one draft was
        // chosen: then its operator does, and that very header is the one that survives.
        const QString keeper = keepId < 0 ? QString()
                                          : db::getSqlValue(QStringLiteral("select a_name from ") + t.header +
                                                                QStringLiteral(" where id=? and gl_djh=? and ") + t.status +
                                                                QStringLiteral("=0"),
                                                            {keepId, number});
        // One row per operator with pending copies, ordered by that operator's earliest header id,
        // which is the header that stays unless keepId replaces it.
        const RowSet found = db::readRows(QStringLiteral("select a_name,min(id) as rid from ") + t.header +
                                              QStringLiteral(" where ") + t.status +
                                              QStringLiteral("=0 and gl_djh=? group by a_name order by min(id)"),
                                          {number});
        QList<std::pair<QString, QString>> groups;   // operator, the header that stays
        for (int g = 0; g < found.rowCount(); ++g) {
            // If keepId is not a pending header of this number, keeper is empty and the order of
            // entry decides.
            if (!keeper.isEmpty() && found.text(g, 0) == keeper)
                groups.prepend({keeper, QString::number(keepId)});
            else
                groups.append({found.text(g, 0), found.text(g, 1)});
        }
        // Group 0 keeps the number unless an audited header holds it.
        for (int g = renumberAll ? 0 : 1; g < groups.size(); ++g) {
            const QString op = groups.at(g).first;
            const QString rid = groups.at(g).second;
            // The fresh number takes the surviving header's own date.
            const QString date = db::getSqlValue(QStringLiteral("select ") + t.date + QStringLiteral(" from ") +
                                                     t.header + QStringLiteral(" where id=?"), {rid}).left(10);
            // Count on the header table too: a header whose lines are gone must not give its
            // new number out a second time.
            QString fresh = getDjhByDate(t.lines, QStringLiteral("gl_djh"), kind, date);
            const QString fromHeaders = getDjhByDate(t.header, QStringLiteral("gl_djh"), kind, date);
            if (fresh < fromHeaders)
                fresh = fromHeaders;
            // Once this header holds the fresh number, the next group of the same date, which
            // counts headers too, draws a higher one.
            db::runSql(QStringLiteral("update ") + t.header + QStringLiteral(" set gl_djh=? where id=?"), {fresh, rid});
            // All of this operator's lines of the old number move, whichever of its headers they
            // were entered under.
            db::runSql(QStringLiteral("update ") + t.lines + QStringLiteral(" set gl_djh=? where gl_djh=? and a_name=?"),
                       {fresh, number, op});
            // The operator's other pending headers of the old number go, leaving rid as its one
            // copy.
            db::runSql(QStringLiteral("delete from ") + t.header + QStringLiteral(" where ") + t.status +
                           QStringLiteral("=0 and gl_djh=? and a_name=? and id<>?"),
                       {number, op, rid});
        }
        tx.commit();
    });
}
