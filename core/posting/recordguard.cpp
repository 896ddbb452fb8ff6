/*
 * Re-checks, inside the caller's transaction, that the records a write names still exist. Each
 * check first takes a lock through postinglocks: the goods or party rows, or the table lock for
 * small code lists. It reads only after that, so a delete committed by another workstation is
 * seen, or that delete waits. Checks return a refusal text or empty text, and require() turns a
 * refusal into a Gone exception. AddedLines notes the highest line id before a write, so its check
 * afterwards looks only at the lines that write added.
 */
#include "core/posting/recordguard.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "platform/data/rowset.h"

namespace recordguard {

QString goodsGoneText() { return QStringLiteral("该商品已被删除！"); }

QString partyGoneText(const QString &partyKind)
{
    return partyKind == QLatin1String("ghs") ? QStringLiteral("该供货商已被删除！") : QStringLiteral("该客户已被删除！");
}

QString checkGoods(const QStringList &goods)
{
    // Empty numbers and duplicates are dropped so that the count comparison below means something.
    // For example, {"A","A",""} becomes {"A"}, and one row found passes.
    QStringList named;
    for (const QString &g : goods)
        if (!g.isEmpty() && !named.contains(g))
            named << g;
    // With nothing named, no lock is taken and no query runs.
    if (named.isEmpty())
        return QString();
    // The lock comes before the select, so a delete that ran first has already committed when the
    // rows are read.
    postinglocks::lockGoodsRows(named);
    const QSet<QString> found = db::textsOf(QStringLiteral("select g_sn from jxc_goods where g_sn in (") +
                                                QStringList(named.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                                                QLatin1Char(')'),
                                            QVariantList(named.cbegin(), named.cend()));
    // Passes only when every distinct named number has a row. A single missing goods refuses the
    // whole write.
    return found.size() == named.size() ? QString() : goodsGoneText();
}

QString checkGoodsOf(const QString &select, const QVariantList &params)
{
    // The set removes duplicate numbers before checkGoods sees them.
    const QSet<QString> named = db::textsOf(select, params);
    return checkGoods(QStringList(named.cbegin(), named.cend()));
}

QString checkParty(const QString &partyKind, const QString &party)
{
    postinglocks::lockPartyRow(partyKind, party);
    // Any partyKind other than "ghs" is checked against the customer table. An empty party is not
    // skipped.
    const bool supplier = partyKind == QLatin1String("ghs");
    const QString found = db::getSqlValue(supplier ? QStringLiteral("select count(*) from jxc_ghsxx where ghs_sn=?")
                                                   : QStringLiteral("select count(*) from jxc_khxx where kh_sn=?"),
                                          {party});
    return found.toInt() > 0 ? QString() : partyGoneText(partyKind);
}

QString departmentGoneText() { return QStringLiteral("该部门已被删除！"); }

// An empty code passes with no lock taken. Otherwise the whole jxc_dept table is locked, because
// its delete takes that table lock.
QString checkDepartment(const QString &department)
{
    if (department.isEmpty())
        return QString();
    postinglocks::lockTables({QStringLiteral("jxc_dept")});
    const QString found = db::getSqlValue(QStringLiteral("select count(*) from jxc_dept where de_sn=?"), {department});
    return found.toInt() > 0 ? QString() : departmentGoneText();
}

// Must be built before the write inserts its lines: checkGoods treats every line of the number
// with an id above this one as added.
AddedLines::AddedLines(const QString &lineTable)
    : m_table(lineTable),
      m_before(db::getSqlValue(QStringLiteral("select max(id) from ") + lineTable).toLongLong())
{
}

QString AddedLines::checkGoods(const QString &number) const
{
    return checkGoodsOf(QStringLiteral("select g_sn from ") + m_table + QStringLiteral(" where id>? and gl_djh=?"),
                        {m_before, number});
}

void require(const QString &refusal)
{
    if (!refusal.isEmpty())
        throw Gone(refusal);
}

QString changedText() { return QStringLiteral("该记录已被其他工作站修改，请重新打开后再保存！"); }

namespace {

// The key the row of that id holds now, compared with the one the window loaded. Read
// after the lock: on PostgreSQL a row re-keyed by the transaction the lock waited for is
// read as it was committed.
QString keyRefusal(const QString &table, qint64 id, const QString &keyColumn, const QString &key,
                   const QString &goneText)
{
    // Reads the row by id after the caller has taken the lock, and only the key column.
    const RowSet r = db::readRows(QStringLiteral("select ") + keyColumn + QStringLiteral(" from ") + table +
                                      QStringLiteral(" where id=?"),
                                  {id});
    if (r.rowCount() == 0)
        return goneText;
    // A row that still exists with an empty loaded key passes without comparing the key.
    return key.isEmpty() || r.text(0, 0) == key ? QString() : changedText();
}

} // namespace

QString checkOpenedGoods(qint64 id, const QString &sn, const QStringList &alsoLocked)
{
    // sn and alsoLocked go in one call, so they are all locked together in one number order.
    postinglocks::lockGoodsRows(QStringList{sn} + alsoLocked);
    return keyRefusal(QStringLiteral("jxc_goods"), id, QStringLiteral("g_sn"), sn, goodsGoneText());
}

QString checkOpenedGoodsSn(const QString &sn)
{
    // An empty number is refused as gone, whereas checkGoods would skip it and pass.
    if (sn.isEmpty())
        return goodsGoneText();
    return checkGoods({sn});
}

QString checkOpenedParty(const QString &partyKind, qint64 id, const QString &sn)
{
    postinglocks::lockPartyRow(partyKind, sn);
    const bool supplier = partyKind == QLatin1String("ghs");
    return keyRefusal(supplier ? QStringLiteral("jxc_ghsxx") : QStringLiteral("jxc_khxx"), id,
                      supplier ? QStringLiteral("ghs_sn") : QStringLiteral("kh_sn"), sn, partyGoneText(partyKind));
}

QString checkOpenedRow(const QString &table, qint64 id, const QString &keyColumn, const QString &key,
                       const QString &goneText)
{
    postinglocks::lockTables({table});
    return keyRefusal(table, id, keyColumn, key, goneText);
}

QString checkOpenedLine(const QString &table, qint64 id, const QList<Loaded> &loaded)
{
    if (!Transaction::active())
        throw DbError(QStringLiteral("记录加锁须在事务之中"));
    // id is read first, so loaded column c sits at result index c+1.
    QStringList columns{QStringLiteral("id")};
    for (const Loaded &l : loaded)
        columns << l.column;
    const RowSet r = db::readRows(QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") +
                                      table + QStringLiteral(" where id=?") +
                                      (db::isPostgres() ? QStringLiteral(" for update") : QString()),
                                  {id});
    // A missing row gives changedText(), not a gone text. Every loaded column must match as exact
    // text.
    if (r.rowCount() == 0)
        return changedText();
    for (int c = 0; c < loaded.size(); ++c)
        if (r.text(0, c + 1) != loaded.at(c).value)
            return changedText();
    return QString();
}

void lockGoodsInOrder(const QString &select, const QVariantList &params)
{
    if (!db::isPostgres())
        return;   // SQLite: BEGIN IMMEDIATE already made this the only writer
    const RowSet rows = db::readRows(select, params);
    // For example, 2500 numbers are locked as 1000, 1000 and 500, in the select's own order. On
    // SQLite the select never runs.
    constexpr int kSlice = 1000;
    for (int from = 0; from < rows.rowCount(); from += kSlice) {
        QStringList slice;
        for (int i = from; i < rows.rowCount() && i < from + kSlice; ++i)
            slice << rows.text(i, 0);
        postinglocks::lockGoodsRows(slice);
    }
}

void holdOperator(const QString &name)
{
    if (!Transaction::active())
        throw DbError(QStringLiteral("记录加锁须在事务之中"));
    // The rows read are discarded; the lock is all that matters. An operator with no row holds
    // nothing and is not refused.
    if (db::isPostgres())
        db::readRows(QStringLiteral("select id from jxc_admin where a_name=? order by id for key share"), {name});
}

QString lockOperatorAlone(const QString &code)
{
    if (!Transaction::active())
        throw DbError(QStringLiteral("记录加锁须在事务之中"));
    // The name returned comes from the row as it stands once the lock is held.
    const QString lock = db::isPostgres() ? QStringLiteral(" for update") : QString();
    return db::getSqlValue(QStringLiteral("select a_name from jxc_admin where a_sn=?") + lock, {code});
}

} // namespace recordguard
