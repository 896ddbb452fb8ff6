#include "core/posting/balance.h"

#include "core/database/amountsbyid.h"
#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/walkrows.h"
#include "platform/data/displayformat.h"

#include <algorithm>
#include <array>
#include <vector>

QString getBalanceBefore(const QString &party, const QString &kind, const QString &rowId,
                         const QString &date)
{
    QString sql = QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq<=?");
    db::Params params{kind, party, date};
    if (!rowId.isEmpty() && rowId != QLatin1String("0")) {
        sql += QStringLiteral(" and id<?");
        params << rowId.toLongLong();
    }
    sql += QStringLiteral(" order by k_rq desc,id desc LIMIT 1");
    const QString v = db::getSqlValue(sql, params);
    return v.isEmpty() ? QStringLiteral("0") : v;
}

QString getBalance(const QString &party, const QString &kind)
{
    const RowSet rs = db::readRows(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
                                                  "order by k_rq desc,id desc LIMIT 1"), {kind, party});
    if (rs.rowCount() == 0)
        return QStringLiteral("0");
    return db::numberText(displayformat::roundHalfAway(rs.value(0, 0).toDouble(), 2));
}

namespace {

struct BalanceRow {
    qint64 id;
    double qc, yf, sf, lj;
    bool ljNull, changed;
};

BalanceRow readBalanceRow(const QSqlQuery &it, int at)
{
    const QVariant lj = it.value(at + 4);
    return {it.value(at).toLongLong(), it.value(at + 1).toDouble(), it.value(at + 2).toDouble(),
            it.value(at + 3).toDouble(), lj.toDouble(), lj.isNull(), false};
}

const char *const kBalanceColumns = "id,k_qcje,k_yfje,k_sfje,k_ljje";

std::vector<BalanceRow> readBalanceRows(const QString &where, const db::Params &params, qsizetype limit)
{
    std::vector<BalanceRow> rows;
    // Sized first, and the server's decimals read as doubles, as in the stock-ledger re-run.
    rows.reserve(limit > 0 ? size_t(limit)
                           : size_t(db::getSqlValue(QStringLiteral("select count(*)") + where, params).toLongLong()));
    db::forEachRow(QStringLiteral("select ") + QLatin1String(kBalanceColumns) + where +
                       QStringLiteral(" order by k_rq,id") +
                       (limit > 0 ? QStringLiteral(" LIMIT ") + QString::number(limit) : QString()),
                   params, [&](const QSqlQuery &it) { rows.push_back(readBalanceRow(it, 0)); }, true);
    return rows;
}

// The first rows a re-run until settled reads; the rest only when none of them holds its
// balance. A closing's opening row holds its balance at once.
constexpr qsizetype kSettlingRows = 4;

struct BalanceWalk {
    size_t walked = 0;      // rows decided; the ones after are left as stored
    qsizetype changed = 0;  // of those, the ones whose balance changed
    bool settled = false;   // ended at a row that already held its balance
    double last = 0;        // the balance after the last row decided
};

// Each running balance at the stored decimals, as the server keeps it: in doubles
// 1000.1 - 986.5 leaves 13.599999999999909, which SQLite would keep. A running balance
// follows from the one before it alone: a row that already holds its balance settles the
// re-run until settled.
BalanceWalk walkBalances(BalanceRow *rows, size_t count, double start, bool untilSettled)
{
    BalanceWalk w;
    double previous = start;
    for (size_t i = 0; i < count; ++i) {
        BalanceRow &r = rows[i];
        previous = displayformat::roundHalfAway(r.qc + previous + r.yf - r.sf, db::storedDecimals);
        w.walked = i + 1;
        if (r.ljNull || r.lj != previous) {
            r.lj = previous;
            r.changed = true;
            ++w.changed;
        } else if (untilSettled) {
            w.settled = true;
            break;
        }
    }
    w.last = previous;
    return w;
}

void writeBalances(const BalanceRow *rows, const BalanceWalk &w, AmountsById &update)
{
    for (size_t i = 0; i < w.walked; ++i)
        if (rows[i].changed)
            update.write(rows[i].id, &rows[i].lj);
}

} // namespace

void recalcBalance(const QString &party, const QString &kind, const QString &date, ledger::Reach reach)
{
    runTransaction([&] {
        Transaction tx;
        postinglocks::lockParty(kind, party);
        const double start = displayformat::roundHalfAway(
            db::getSqlValue(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
                                           "and k_rq<? order by k_rq desc,id desc LIMIT 1"),
                            {kind, party, date})
                .toDouble(),
            db::storedDecimals);

        const QString rowsFromDate = QStringLiteral(" from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq>=?");
        const db::Params params{kind, party, date};
        const bool untilSettled = reach == ledger::Reach::UntilSettled;
        std::vector<BalanceRow> rows;
        BalanceWalk w;
        if (untilSettled) {
            rows = readBalanceRows(rowsFromDate, params, kSettlingRows);
            w = walkBalances(rows.data(), rows.size(), start, true);
            if (!w.settled && qsizetype(rows.size()) == kSettlingRows)
                rows.clear();
        }
        if (rows.empty()) {
            rows = readBalanceRows(rowsFromDate, params, 0);
            w = walkBalances(rows.data(), rows.size(), start, untilSettled);
        }
        AmountsById update(QStringLiteral("jxc_ysyfk"), {QStringLiteral("k_ljje")}, w.changed);
        writeBalances(rows.data(), w, update);
        update.finish();
        double balance = w.walked > 0 ? w.last : start;
        // Settled, the last row holds the balance a whole re-run would end on.
        if (w.settled)
            balance = db::getSqlValue(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
                                                     "order by k_rq desc,id desc LIMIT 1"),
                                      {kind, party})
                          .toDouble();
        if (kind == QLatin1String("kh"))
            db::runSql(QStringLiteral("update jxc_khxx set kh_lwje=? where kh_sn=?"), {balance, party});
        else if (kind == QLatin1String("ghs"))
            db::runSql(QStringLiteral("update jxc_ghsxx set ghs_lwje=? where ghs_sn=?"), {balance, party});
        tx.commit();
    });
}

namespace {

// The parties a set re-run takes in one pass, well within what either backend binds to one
// statement.
constexpr qsizetype kPartiesPerPass = 1000;

struct PartyWalk {
    const BalanceStart *start;
    double before = 0;             // the balance before its date
    size_t first = 0, count = 0;   // its rows in the pass's row array
    bool allRead = true;           // every row from its date on was read
    bool readAgain = false;        // its rows are the ones read whole, after a first few
    BalanceWalk end;
};

// The balance before each party's date. One statement for all.
void readBalancesBefore(std::vector<PartyWalk> &walks)
{
    db::Params values;
    for (size_t i = 0; i < walks.size(); ++i)
        values << qint64(i) << walks[i].start->kind << walks[i].start->party << walks[i].start->date;
    const QString text = dialect::memoType();
    db::forEachRow(QStringLiteral("with ") +
                       db::columnsTable(QStringLiteral("v"),
                                       {QStringLiteral("n"), QStringLiteral("t"), QStringLiteral("p"), QStringLiteral("d")},
                                       {dialect::intType(), text, text, text}, &values) +
                       QStringLiteral(" select v.n,(select k_ljje from jxc_ysyfk where k_type=v.t and k_ghskh=v.p and "
                                      "k_rq<v.d order by k_rq desc,id desc LIMIT 1) from v where v.n is not null"),
                   values,
                   [&](const QSqlQuery &it) {
                       walks[size_t(it.value(0).toLongLong())].before =
                           displayformat::roundHalfAway(it.value(1).toDouble(), db::storedDecimals);
                   },
                   true);
}

// The rows of the walks, at most `limit` of each (0: all), into rows (walkrows.h).
void readPartyRows(const std::vector<PartyWalk *> &walks, qsizetype limit, std::vector<BalanceRow> &rows)
{
    const QString text = dialect::memoType();
    walkrows::read<PartyWalk, BalanceRow>(
        {QLatin1String(kBalanceColumns), QStringLiteral("jxc_ysyfk"),
         QStringLiteral("k_type=%1 and k_ghskh=%2 and k_rq>=%3"), QStringLiteral("k_rq"), {text, text, text}},
        walks, limit, rows,
        [](const PartyWalk &w) { return db::Params{w.start->kind, w.start->party, w.start->date}; }, readBalanceRow);
}

void recalcBalancesPass(const BalanceStart *starts, qsizetype n, ledger::Reach reach)
{
    std::vector<PartyWalk> walks(static_cast<size_t>(n));
    std::vector<PartyWalk *> all;
    for (qsizetype i = 0; i < n; ++i) {
        walks[size_t(i)].start = starts + i;
        all.push_back(&walks[size_t(i)]);
    }
    readBalancesBefore(walks);

    // As recalcBalance: a re-run until settled reads the first few rows of each party, and
    // only the parties none of whose rows settles it are read whole and walked again.
    const bool untilSettled = reach == ledger::Reach::UntilSettled;
    std::vector<BalanceRow> rows, moreRows;
    std::vector<PartyWalk *> again;
    readPartyRows(all, untilSettled ? kSettlingRows : 0, rows);
    for (PartyWalk &w : walks) {
        w.end = walkBalances(rows.data() + w.first, w.count, w.before, untilSettled);
        if (!w.allRead && !w.end.settled) {
            w.readAgain = true;
            again.push_back(&w);
        }
    }
    if (!again.empty()) {
        readPartyRows(again, 0, moreRows);
        for (PartyWalk *w : again)
            w->end = walkBalances(moreRows.data() + w->first, w->count, w->before, untilSettled);
    }

    qsizetype changed = 0;
    for (const PartyWalk &w : walks)
        changed += w.end.changed;
    AmountsById update(QStringLiteral("jxc_ysyfk"), {QStringLiteral("k_ljje")}, changed);
    for (const PartyWalk &w : walks)
        writeBalances((w.readAgain ? moreRows.data() : rows.data()) + w.first, w.end, update);
    update.finish();

    // Each party's record from its last row (0 with none), whether its walk settled or
    // ended there.
    for (const auto &[kind, table, code, balance] :
         {std::array<const char *, 4>{"ghs", "jxc_ghsxx", "ghs_sn", "ghs_lwje"},
          std::array<const char *, 4>{"kh", "jxc_khxx", "kh_sn", "kh_lwje"}}) {
        db::Params codes;
        for (const PartyWalk &w : walks)
            if (w.start->kind == QLatin1String(kind))
                codes << w.start->party;
        if (codes.isEmpty())
            continue;
        const QString list = db::inList(&codes);
        codes.prepend(QString::fromLatin1(kind));
        db::runSql(QStringLiteral("update %1 set %2=coalesce((select k_ljje from jxc_ysyfk where k_type=? and "
                                  "k_ghskh=%1.%3 order by k_rq desc,id desc LIMIT 1),0) where %3 in (")
                           .arg(QLatin1String(table), QLatin1String(balance), QLatin1String(code)) +
                       list + QLatin1Char(')'),
                   codes);
    }
}

} // namespace

void recalcBalances(const QVector<BalanceStart> &starts, ledger::Reach reach)
{
    if (starts.isEmpty())
        return;
    runTransaction([&] {
        Transaction tx;
        for (const QString &kind : {QStringLiteral("ghs"), QStringLiteral("kh")}) {
            postinglocks::Records r;
            r.partyKind = kind;
            for (const BalanceStart &s : starts)
                if (s.kind == kind)
                    r.parties << s.party;
            if (!r.parties.isEmpty())
                postinglocks::lock(r);
        }
        const qsizetype perPass = db::rowsPerStatement(4, kPartiesPerPass);   // kind, party, date and its place
        for (qsizetype at = 0; at < starts.size(); at += perPass)
            recalcBalancesPass(starts.constData() + at, std::min(perPass, starts.size() - at), reach);
        tx.commit();
    });
}
