/*
 * Adds, changes, posts and unposts the receivable and payable registrations kept in jxc_ysyfk_dj.
 * Four kinds (YS, SK, YF, FK) are described in one table, and each kind names its party side, its
 * amount column and its texts. A registration is added and modified only while pending
 * (k_check=0). checkDJ copies it into the ledger table with a running balance and marks it
 * audited. unCheck deletes that ledger row and reopens it. Both take the posting locks in one
 * transaction, recompute the party's balances from the registration's date, and log the step.
 */
#include "stock/registration.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/balance.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "core/schema/schema.h"
#include "core/session/numbering.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "platform/data/displayformat.h"
#include "platform/data/textcut.h"
#include "platform/system/seams.h"
#include "platform/widgets/period.h"

#include <stdexcept>

namespace registration {

namespace {

// Dates are stored and compared as text in this form.
const QString dateFormat = QStringLiteral("yyyy-MM-dd");

// clang-format off
const RegKind kinds[] = {
    {"YS", "kh", true, "应收款", "增加应收款", 1, 7, "yskdjb.fr3", "应收款登记",
     "增加应收款", "修改应收款", "应收金额：", "应收金额", nullptr,
     "请选择客户！", "应收款不能为0！",
     "您确定要审核该应收款信息吗！", "您确定要取消审核该应收款信息吗！", "您确定要删除该应收款信息吗！",
     "增加应收款，客户：", "修改应收款，客户：", "审核应收款，客户：", "取消审核应收款，客户：", false},
    {"SK", "kh", false, "", "收款", -1, 8, "skdjb.fr3", "收款登记",
     "增加收款", "修改收款", "应收金额：", "收款金额", "收款方式",
     "请选择客户！", "收款不能为0！",
     "您确定要审核该收款信息吗！", "您确定要取消审核该收款信息吗！", "您确定要删除该应收款信息吗！",
     "增加收款，客户：", "修改收款，客户：", "审核收款，客户：", "取消审核收款，客户：", true},
    {"YF", "ghs", true, "应付款", "增加应付款", 1, 9, "yfkdjb.fr3", "应付款登记",
     "增加应付款", "修改应付款", "应付金额：", "应付金额", nullptr,
     "请选择供货商！", "应付款不能为0！",
     "您确定要审核该应付款信息吗！", "您确定要取消审核该应付款信息吗！", "您确定要删除该应付款信息吗！",
     "增加未审核应付款，供货商：", "修改未审核应付款，供货商：", "审核应付款，供货商：", "取消审核应付款，供货商：", false},
    {"FK", "ghs", false, "", "付款", -1, 10, "fkdjb.fr3", "付款登记",
     "增加付款", "修改付款", "付收金额：", "付款金额", "付款方式",
     "请选择供货商！", "付款不能为0！",
     "您确定要审核该付款信息吗！", "您确定要取消审核该付款信息吗！", "您确定要删除该付款信息吗！",
     "增加付款，供货商：", "修改付款，供货商：", "审核付款，供货商：", "取消审核付款，供货商：", true},
};
// clang-format on

QString u(const char *s) { return QString::fromUtf8(s); }
QString amountText(double v) { return db::numberText(v); }

// found stays false when no row matched; the other fields are then empty or zero.
struct Stored {
    QString party, date, name, number;
    double amount = 0;
    bool found = false;
};

// The registration of that id and kind with its party's name.
Stored readStored(const RegKind &k, qint64 id)
{
    // The left join still finds a registration whose party row is gone, with an empty name. The
    // k_djlx test means an id of another kind is not found.
    const RowSet r = db::readRows(QStringLiteral("select a.k_ghskh,a.k_rq,a.") + k.amountColumn() + QStringLiteral(",b.") +
                                      k.partyName() + QStringLiteral(",a.gl_djh from jxc_ysyfk_dj a left join ") +
                                      k.partyTable() + QStringLiteral(" b on a.k_ghskh=b.") + k.partyCode() +
                                      QStringLiteral(" where a.id=? and a.k_djlx=?"),
                                  {id, u(k.prefix)});
    Stored s;
    if (r.rowCount() == 0)
        return s;
    s.found = true;
    s.party = r.text(0, 0);
    s.date = r.text(0, 1);
    s.amount = r.value(0, 2).toDouble();
    s.name = r.text(0, 3);
    s.number = r.text(0, 4);
    return s;
}

// Locks the number and the registration's party (its party never changes), then reads
// the registration again under the locks.
Stored lockAndRead(const RegKind &k, qint64 id)
{
    // The first read only learns the number and party to lock. The second read, under the locks,
    // gives the state the caller acts on, since the row may have changed in between.
    const Stored before = readStored(k, id);
    if (!before.found)
        return before;
    postinglocks::lock({before.number, u(k.partyKind), {before.party}, {}, false});
    return readStored(k, id);
}

} // namespace

bool RegKind::customers() const { return qstrcmp(partyKind, "kh") == 0; }
// Increasing kinds (YS, YF) keep their amount in k_yfje, the others (SK, FK) in k_sfje.
QString RegKind::amountColumn() const { return increases ? QStringLiteral("k_yfje") : QStringLiteral("k_sfje"); }
QString RegKind::partyTable() const { return customers() ? QStringLiteral("jxc_khxx") : QStringLiteral("jxc_ghsxx"); }
QString RegKind::partyCode() const { return customers() ? QStringLiteral("kh_sn") : QStringLiteral("ghs_sn"); }
QString RegKind::partyName() const { return customers() ? QStringLiteral("kh_name") : QStringLiteral("ghs_name"); }

// An unknown prefix, such as "XX", throws std::out_of_range.
const RegKind &kindOf(const QString &prefix)
{
    for (const RegKind &k : kinds)
        if (prefix == QLatin1String(k.prefix))
            return k;
    throw std::out_of_range("registration kind");
}
// These indexes follow the order of the kinds table: YS, SK, YF, FK.
const RegKind &ys() { return kinds[0]; }
const RegKind &sk() { return kinds[1]; }
const RegKind &yf() { return kinds[2]; }
const RegKind &fk() { return kinds[3]; }

Sql listSql(const RegKind &k, const QDate &start, const QDate &end, bool partyOn, const QString &party)
{
    Sql s;
    // This is an inner join, so registrations whose party row is gone are left out of the list.
    s.text = QStringLiteral("select a.*,c.") + k.partyName() + QStringLiteral(" from jxc_ysyfk_dj a,") + k.partyTable() +
             QStringLiteral(" c where a.k_ghskh=c.") + k.partyCode() +
             QStringLiteral(" and a.k_djlx=? and a.k_rq>=? and a.k_rq<=?");
    s.params = {u(k.prefix), period::startValue(start), period::endValue(end)};
    if (partyOn) {
        s.text += QStringLiteral(" and a.k_ghskh=?");
        s.params << party;
    }
    // The newest registration comes first.
    s.text += QStringLiteral(" order by a.id desc");
    return s;
}

QString lastBalanceText(const RegKind &k, const QString &party)
{
    // The latest row is taken by date and, within a day, by id.
    const RowSet r = db::readRows(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
                                                 "order by k_rq desc,id desc LIMIT 1"),
                                  {u(k.partyKind), party});
    // A party with no ledger rows gets an empty string, not "0".
    if (r.rowCount() == 0)
        return QString();
    // The rounding is half away from zero to two places: -3.125 gives -3.13.
    return db::numberText(displayformat::roundHalfAway(r.value(0, 0).toDouble(), 2));
}

namespace {

int textLimit(const char *column)
{
    return schema::textLength(docTable, QString::fromLatin1(column));
}

// What the dialog's fields never let through (a party from the picker, a note of limited
// length) would otherwise end in the database's own check error; a caller without the
// dialog is refused in its words before anything is written.
void checkTexts(const RegKind &k, const QString *party, const QString &note)
{
    // The party is checked only when one is given; modifyRegistration passes none because it never
    // changes the party.
    if (party && textcut::charCount(*party) > textLimit("k_ghskh"))
        throw DbError(u(k.noParty));
    const int noteLimit = textLimit("k_note");
    // The note is measured after trimming, as it is stored.
    if (textcut::charCount(note.trimmed()) > noteLimit)
        throw DbError(QStringLiteral("备注不能超过%1个字符！").arg(noteLimit));
}

} // namespace

QString addRegistration(const RegKind &k, const QString &party, const QString &partyName, const QDate &date,
                        double amount, const QString &note, qint64 *id)
{
    checkTexts(k, &party, note);
    return runTransaction([&]() -> QString {
        Transaction tx;
        // The day's numbers are drawn one workstation at a time: the lock of the kind and day
        // is held until this registration is committed, so the next one counts it.
        const QString day = date.toString(dateFormat);
        postinglocks::Records lock;
        // The lock name is the kind's prefix followed by the date's yyMMdd digits, so only
        // registrations of the same kind and day wait on each other.
        lock.number = u(k.prefix) + date.toString(QStringLiteral("yyMMdd"));
        lock.partyKind = u(k.partyKind);
        lock.parties = {party};
        postinglocks::lock(lock);
        // The party was chosen from a list another workstation may have deleted it from since.
        recordguard::require(recordguard::checkParty(u(k.partyKind), party));
        // The number is drawn from gl_djh values in the ledger table for this prefix and day.
        const QString number = getDjhByDate(ledgerTable, QStringLiteral("gl_djh"), u(k.prefix), day);
        // The amount goes into k_yfje or k_sfje by kind, with the other set to zero. k_ljje starts
        // at 0 and gets its value when the registration is posted by checkDJ.
        const qint64 newId = db::insertRow(docTable, {{"gl_djh", number},
                                 {"k_rq", day},
                                 {"k_ghskh", party},
                                 {"k_type", u(k.partyKind)},
                                 {"k_djlx", u(k.prefix)},
                                 {"k_djtxt", u(k.djtxt)},
                                 {"k_fkfs", u(k.fkfs)},
                                 {"k_flag", k.flag},
                                 {"k_yfje", k.increases ? amount : 0.0},
                                 {"k_sfje", k.increases ? 0.0 : amount},
                                 {"k_qcje", 0},
                                 {"k_yhje", 0},
                                 {"k_ljje", 0},
                                 {"k_note", note.trimmed()},
                                 {"k_check", 0},
                                 {"k_checker", QString()},
                                 {"k_chkrq", QString()},
                                 {"a_name", curAdmin},
                                 {"u_sn", QString()}});
        writeLog(u(k.logAdd) + partyName + QStringLiteral("，金额：") + amountText(amount));
        tx.commit();
        // The new id is handed back only when asked for, and only after the commit.
        if (id)
            *id = newId;
        return number;
    });
}

bool modifyRegistration(const RegKind &k, qint64 id, const QString &partyName, const QDate &date, double amount,
                        const QString &note)
{
    checkTexts(k, nullptr, note);
    return runTransaction([&]() -> bool {
        Transaction tx;
        // Only the amount, note, date and a_name change; the number, party and kind stay as they
        // are.
        QString sql = QStringLiteral("update jxc_ysyfk_dj set a_name=?,u_sn='',") + k.amountColumn() +
                      QStringLiteral("=?,k_note=?,k_rq=?");
        // Kinds that decrease the balance also clear k_fkfs.
        if (!k.increases)
            sql += QStringLiteral(",k_fkfs=''");
        sql += QStringLiteral(" where id=? and k_djlx=? and k_check=0");
        // No row updated means the id is missing, of another kind or already audited. The call
        // returns false and nothing is logged.
        if (db::runSql(sql, {curAdmin, amount, note.trimmed(), date.toString(dateFormat), id, u(k.prefix)}) == 0)
            return false;
        writeLog(u(k.logModi) + partyName + QStringLiteral("，金额：") + amountText(amount));
        tx.commit();
        return true;
    });
}

bool deleteRegistration(qint64 id)
{
    // Only a pending registration can be deleted; the result is true when a row went.
    return db::runSql(QStringLiteral("delete from jxc_ysyfk_dj where id=? and k_check=0"), {id}) > 0;
}

bool isAudited(qint64 id)
{
    // An audited row is found by its non-empty gl_djh.
    return !db::getSqlValue(QStringLiteral("select gl_djh from jxc_ysyfk_dj where k_check=1 and id=?"), {id}).isEmpty();
}

Result checkDJ(const RegKind &k, qint64 id)
{
    const auto r = postinglocks::runPostingOrTell([&]() -> Result {
        Transaction tx;
        const Stored s = lockAndRead(k, id);
        if (!s.found)
            return Result::Missing;
        if (isAudited(id))
            return Result::AlreadyInState;
        const double previous =
            getBalanceBefore(s.party, u(k.partyKind), QStringLiteral("0"), s.date).toDouble();
        // The registration's own columns become the ledger row; k_ljje is added after them.
        const RowSet reg = db::readRows(QStringLiteral("select gl_djh,k_rq,k_ghskh,a_name,u_sn,k_fkfs,k_yfje,k_sfje,"
                                                       "k_yhje,k_qcje,k_type,k_djlx,k_djtxt,k_note,k_flag "
                                                       "from jxc_ysyfk_dj where id=?"),
                                        {id});
        db::Fields row;
        for (int c = 0; c < reg.columnCount(); ++c)
            row.append({reg.columnName(c), reg.value(0, c)});
        const double yf = reg.value(0, QStringLiteral("k_yfje")).toDouble();
        const double sf = reg.value(0, QStringLiteral("k_sfje")).toDouble();
        // Previous balance 100 with a receipt of 30 in k_sfje gives 70; an increase of 30 would
        // give 130.
        row.append({QStringLiteral("k_ljje"), k.increases ? previous + yf : previous - sf});
        db::insertRow(ledgerTable, row);
        // Later ledger rows of the party are recomputed from this date so their balances include
        // the new row.
        recalcBalance(s.party, u(k.partyKind), s.date);
        // Only where it is still pending: otherwise everything above is rolled back.
        if (db::runSql(QStringLiteral("update jxc_ysyfk_dj set k_check=1,k_checker=?,k_chkrq=? "
                                      "where id=? and k_check=0"),
                       {curAdmin, seams::today().toString(dateFormat), id}) == 0)
            return Result::AlreadyInState;
        writeLog(u(k.logAudit) + s.name + QStringLiteral("，金额：") + amountText(s.amount));
        tx.commit();
        return Result::Done;
    });
    // When the posting run does not take place, the result is Busy.
    return r ? *r : Result::Busy;
}

Result unCheck(const RegKind &k, qint64 id)
{
    const auto r = postinglocks::runPostingOrTell([&]() -> Result {
        Transaction tx;
        const Stored s = lockAndRead(k, id);
        if (!s.found)
            return Result::Missing;
        if (!isAudited(id))
            return Result::AlreadyInState;
        // Its own ledger row: the one of its number, kind, party, date and amounts (rows an
        // older registration that shared the number posted stay).
        db::runSql(QStringLiteral("delete from jxc_ysyfk where id=(select l.id from jxc_ysyfk l,jxc_ysyfk_dj d "
                                  "where d.id=? and l.gl_djh=d.gl_djh and l.k_djlx=d.k_djlx and l.k_ghskh=d.k_ghskh "
                                  "and l.k_rq=d.k_rq and l.k_yfje=d.k_yfje and l.k_sfje=d.k_sfje order by l.id LIMIT 1)"),
                   {id});
        // The party's balances are recomputed from the registration's date without the deleted
        // row.
        recalcBalance(s.party, u(k.partyKind), s.date);
        // If another workstation reopened the registration first, nothing changes and the result
        // is AlreadyInState.
        if (db::runSql(QStringLiteral("update jxc_ysyfk_dj set k_check=0,k_checker='',k_chkrq='' "
                                      "where id=? and k_check=1"),
                       {id}) == 0)
            return Result::AlreadyInState;
        writeLog(u(k.logUnaudit) + s.name + QStringLiteral("，金额：") + amountText(s.amount));
        tx.commit();
        return Result::Done;
    });
    return r ? *r : Result::Busy;
}

} // namespace registration
